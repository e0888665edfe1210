/*
 * Builds the form for a protocol test and fills its boxes again before each showing; no polling is
 * done here. beforeShow() looks the boxes up by object name and functionKey() clicks the buttons
 * by theirs, so the names given in the constructor must stay in step with both. The check box and
 * svc.state.show_all_polls mirror each other: a toggle writes the setting, and beforeShow() reads
 * it back.
 */
#include "testtools/prottestscreen.h"

#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

ProtTestScreen::ProtTestScreen(Services& services, QWidget* parent)
    : Screen(services, QStringLiteral("prottest"), QStringLiteral("Protocol Test"), parent)
{
    auto* top = new QHBoxLayout;
    auto* range = new QFormLayout;
    kit::field(this, range, "Text8", QStringLiteral("Addresses to Poll"), 5, true);
    kit::field(this, range, "Text9", QStringLiteral("thru"), 5, true);
    auto* timing = new QFormLayout;
    kit::field(this, timing, "Text24", QStringLiteral("Poll Delay (ms)"), 5, true);
    kit::field(this, timing, "Text25", QStringLiteral("Poll Timeout (ms)"), 5, true);
    top->addLayout(range);
    top->addSpacing(16);
    top->addLayout(timing);
    top->addStretch(1);
    body()->addLayout(top);

    check13_ = kit::check(this, "Check13", QStringLiteral("Show all Polls"));
    // The setting follows the box and outlives the screen's visits.
    connect(check13_, &QCheckBox::toggled, this, [this](bool on) { svc.state.show_all_polls = on; });
    body()->addWidget(check13_);

    protdisp_ = new QWidget(this);
    protdisp_->setObjectName(QStringLiteral("protdisp"));
    protdisp_->setAccessibleName(QStringLiteral("Poll display"));
    // A plain child widget does not paint its own background by default, so without this the white
    // set below would not show.
    protdisp_->setAutoFillBackground(true);
    QPalette pal = protdisp_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    protdisp_->setPalette(pal);
    protdisp_->setMinimumHeight(200);
    markPointerArea(protdisp_);
    // The stretch gives spare height to the display, while the rows above and below keep theirs.
    body()->addWidget(protdisp_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(kit::button(this, "Command86", QStringLiteral("F1 Start")));
    buttons->addWidget(kit::button(this, "Command87", QStringLiteral("F2 Stop")));
    buttons->addStretch(1);
    buttons->addWidget(kit::button(this, "Command92", QStringLiteral("Reset All Readers")));
    body()->addLayout(buttons);
}

void ProtTestScreen::beforeShow()
{
    const std::pair<const char*, const char*> boxes[] = {
        {"Text8", "0"}, {"Text9", "0"}, {"Text24", "100"}, {"Text25", "100"}};
    for (const auto& [name, value] : boxes) {
        if (auto* box = findChild<QLineEdit*>(QLatin1String(name)))
            box->setText(QLatin1String(value));
    }
    // If this changes the tick, the toggled handler writes back the same value, so the setting is
    // unaffected.
    check13_->setChecked(svc.state.show_all_polls);
}

void ProtTestScreen::functionKey(int key)
{
    if (key == Qt::Key_F1)
        clickButton(QStringLiteral("Command86"));
    else if (key == Qt::Key_F2)
        clickButton(QStringLiteral("Command87"));
}

}  // namespace orv
