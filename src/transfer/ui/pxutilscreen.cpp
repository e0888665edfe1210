#include "transfer/ui/pxutilscreen.h"

#include "transfer/ui/labelprogress.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

PxUtilScreen::PxUtilScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent),
      progress_(kit::valueLabel(this, "Label45(72)", QStringLiteral("Progress"))),
      logUpload_(services.state, services.link, labelProgress(progress_)),
      logClear_(services.state, services.link)
{
    auto* log = kit::group(this, QStringLiteral("Log"), "logGroup");
    auto* row = new QHBoxLayout(log);
    logUploadButton_ =
        kit::button(log, "Command84", QStringLiteral("Upload"), QStringLiteral("Upload the reader's log"));
    logClearButton_ = kit::button(log, "Command83", QStringLiteral("Clear"), QStringLiteral("Clear the reader's log"));
    row->addWidget(logUploadButton_);
    row->addWidget(logClearButton_);
    auto* line = new QHBoxLayout;
    line->addWidget(log);
    line->addStretch(1);
    body()->addLayout(line);

    progress_->hide();
    body()->addWidget(progress_);
    body()->addStretch(1);

    // The upload and the clear keep the line themselves (their own busy test
    // says why a click does not start them).
    onClick(logUploadButton_, [this] { Command84_Click(); });
    onClick(logClearButton_, [this] { Command83_Click(); });
}

void PxUtilScreen::Command84_Click()
{
    logUpload_.run(LogUploadKind::px());
}

void PxUtilScreen::Command83_Click()
{
    logClear_.run(ClearKind::pxLog());
}

void PxUtilScreen::beforeShow()
{
    progress_->hide();
}

QPushButton* PxUtilScreen::button(const QString& name) const
{
    for (QPushButton* b : {logUploadButton_, logClearButton_}) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

}  // namespace orv
