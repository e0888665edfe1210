/*
 * Builds a screen with a "Log" box of two buttons and, below it, a progress label that starts
 * hidden and is hidden again by beforeShow().
 */
#include "transfer/pxutilscreen.h"

#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

PxUtilScreen::PxUtilScreen(Services& services, QWidget* parent)
    : Screen(services, QStringLiteral("pxutil"), QStringLiteral("PX/GX Utilities"), parent)
{
    auto* log = kit::group(this, QStringLiteral("Log"), "logGroup");
    auto* row = new QHBoxLayout(log);
    row->addWidget(kit::button(log, "Command84", QStringLiteral("Upload"), QStringLiteral("Upload the reader's log")));
    row->addWidget(kit::button(log, "Command83", QStringLiteral("Clear"), QStringLiteral("Clear the reader's log")));
    auto* line = new QHBoxLayout;
    line->addWidget(log);
    // The stretch takes the spare width, so the box stays at the left at its own size.
    line->addStretch(1);
    body()->addLayout(line);

    progress_ = kit::valueLabel(this, "Label45(72)", QStringLiteral("Progress"));
    progress_->hide();
    body()->addWidget(progress_);
    // Spare height goes below the label, which keeps the content at the top.
    body()->addStretch(1);
}

void PxUtilScreen::beforeShow()
{
    progress_->hide();
}

}  // namespace orv
