/*
 * Builds the PX/GX screen and ties its two buttons to the log upload and the log clear. The upload
 * reports through a progress object that writes to the label and is followed by the panel. Clears
 * are marked by clearing_ instead, which runningWork() and stopWork() hand to the panel so that it
 * can account for both kinds of work.
 */
#include "transfer/ui/pxutilscreen.h"

#include "transfer/ui/labelprogress.h"
#include "transfer/ui/transferpanel.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace orv {

// Members are initialised in the order the class declares them, so progress_ and panel_ must stay
// declared before logUpload_, whose progress argument uses both.
PxUtilScreen::PxUtilScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent),
      progress_(kit::valueLabel(this, "Label45(72)", QStringLiteral("Progress"))),
      panel_(new TransferPanel(services.state, services.pump, this)),
      logUpload_(services.state, services.link, panel_->follow(labelProgress(progress_))),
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
    body()->addWidget(panel_);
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
    // run() returns only when the clear has ended, so the flag is true for just that time; the
    // rollback restores it on every way out.
    const QScopedValueRollback<bool> clearing(clearing_, true);
    logClear_.run(ClearKind::pxLog());
}

void PxUtilScreen::beforeShow()
{
    // Text left on the label by an earlier transfer is thus not seen when the screen is shown
    // again.
    progress_->hide();
}

QString PxUtilScreen::runningWork() const
{
    return panel_->screenWork(clearing_);
}

void PxUtilScreen::stopWork()
{
    panel_->stopScreenWork(clearing_);
}

void PxUtilScreen::functionKey(int key)
{
    if (key == Qt::Key_Escape)
        panel_->cancel();
}

QPushButton* PxUtilScreen::button(const QString& name) const
{
    // The names compared are object names such as "Command84", not the captions.
    for (QPushButton* b : {logUploadButton_, logClearButton_}) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

}  // namespace orv
