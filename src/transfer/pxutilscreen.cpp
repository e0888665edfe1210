#include "transfer/pxutilscreen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& description)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setAccessibleDescription(description);
    b->setToolTip(description);
    b->setAutoDefault(false);
    return b;
}
}  // namespace

PxUtilScreen::PxUtilScreen(Services& services, QWidget* parent)
    : Screen(services, QStringLiteral("pxutil"), QStringLiteral("PX/GX Utilities"), parent)
{
    auto* log = new QGroupBox(QStringLiteral("Log"), this);
    log->setObjectName(QStringLiteral("logGroup"));
    log->setAccessibleName(log->title());
    auto* row = new QHBoxLayout(log);
    row->addWidget(makeButton(log, "Command84", QStringLiteral("Upload"), QStringLiteral("Upload the reader's log")));
    row->addWidget(makeButton(log, "Command83", QStringLiteral("Clear"), QStringLiteral("Clear the reader's log")));
    auto* line = new QHBoxLayout;
    line->addWidget(log);
    line->addStretch(1);
    body()->addLayout(line);

    progress_ = new QLabel(this);
    progress_->setObjectName(QStringLiteral("Label45(72)"));
    progress_->setAccessibleName(QStringLiteral("Progress"));
    progress_->hide();
    body()->addWidget(progress_);
    body()->addStretch(1);
}

void PxUtilScreen::beforeShow()
{
    progress_->hide();
}

}  // namespace orv
