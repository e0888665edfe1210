#include "transfer/ui/pxutilscreen.h"

#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {
// The engine's progress on the label, shown and repainted at once: the
// handler does not return while the upload runs.
ProgressLabel onLabel(QLabel* label)
{
    ProgressLabel p;
    p.setText = [label](const QString& text) {
        label->setText(text);
        label->repaint();
    };
    p.setVisible = [label](bool visible) {
        label->setVisible(visible);
        if (visible)
            label->repaint();
    };
    return p;
}
}  // namespace

PxUtilScreen::PxUtilScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent),
      progress_(kit::valueLabel(this, "Label45(72)", QStringLiteral("Progress"))),
      logUpload_(services.state, services.link, onLabel(progress_)),
      logClear_(services.state, services.link)
{
    auto* log = kit::group(this, QStringLiteral("Log"), "logGroup");
    auto* row = new QHBoxLayout(log);
    upload_ = kit::button(log, "Command84", QStringLiteral("Upload"), QStringLiteral("Upload the reader's log"));
    clear_ = kit::button(log, "Command83", QStringLiteral("Clear"), QStringLiteral("Clear the reader's log"));
    row->addWidget(upload_);
    row->addWidget(clear_);
    auto* line = new QHBoxLayout;
    line->addWidget(log);
    line->addStretch(1);
    body()->addLayout(line);

    progress_->hide();
    body()->addWidget(progress_);
    body()->addStretch(1);

    connect(upload_, &QPushButton::clicked, this, [this] { logUpload_.run(LogUploadKind::px()); });
    connect(clear_, &QPushButton::clicked, this, [this] { logClear_.run(ClearKind::pxLog()); });
}

void PxUtilScreen::beforeShow()
{
    progress_->hide();
}

QPushButton* PxUtilScreen::button(const QString& name) const
{
    for (QPushButton* b : {upload_, clear_}) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

}  // namespace orv
