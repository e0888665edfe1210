/*
 * Lets the user start, stop and watch a hardware test, and choose the profile it runs. Start calls
 * hardtest, which hands the profile path and the delay to HardwareTest along with a set of hooks;
 * the test reports its passes and steps through those hooks, and they update the labels here. Stop
 * works the other way: it raises test_stop in the shared state, which the test reads back through
 * a hook. Received data comes in separately, on the shared timer's tick.
 */
#include "testtools/ui/hwtestscreen.h"

#include "link/receivetimer.h"
#include "testtools/hardwaretest.h"
#include "testtools/testresult.h"
#include "testtools/ui/profileeditor.h"
#include "testtools/ui/receivebox.h"
#include "text/numbers.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

HwTestScreen::HwTestScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    // The test steps and the received data take the room the window gives.
    growWithWindow();
    // The build calls add to the same body layout, so their order is the order on screen from top
    // to bottom.
    buildButtons();
    buildDisplays();
    buildDelay();
    currentProfile_ = kit::valueLabel(this, "Label45(57)", QStringLiteral("Current Profile"));
    // The caption stands without a path until afterShow calls showProfile, which fills it in from
    // the shared state.
    currentProfile_->setText(QStringLiteral("Current Profile:"));
    currentProfile_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(currentProfile_);

    if (svc.timer3)
        connect(svc.timer3, &ReceiveTimer::timeout, this, &HwTestScreen::Timer3_Timer);
}

void HwTestScreen::buildButtons()
{
    // Start, Stop and Profiles from the left, Clear at the far end (nullptr: the gap).
    struct Button {
        const char* object;
        const char* caption;
        void (HwTestScreen::*handler)();
    };
    const Button buttons[] = {{"Command25", "F1  Start", &HwTestScreen::Command25_Click},
                              {"Command93", "F2  Stop", &HwTestScreen::Command93_Click},
                              {"Command19", "Profiles", &HwTestScreen::Command19_Click},
                              {nullptr, nullptr, nullptr},
                              {"Command94", "Clear", &HwTestScreen::Command94_Click}};
    auto* row = new QHBoxLayout;
    for (const Button& b : buttons) {
        if (!b.object) {
            testStatus_ = kit::valueLabel(this, "TestStatus", QStringLiteral("Test status"));
            // Wide enough for any pass from the start, so that a longer count
            // never pushes Clear.
            testStatus_->setMinimumWidth(testStatus_->fontMetrics().horizontalAdvance(runningText(99999)));
            row->addSpacing(8);
            row->addWidget(testStatus_);
            row->addStretch(1);
            continue;
        }
        QPushButton* w = kit::button(this, b.object, QLatin1String(b.caption));
        // The handler pointer is copied into the lambda because the buttons array is local and
        // gone by the time a click arrives.
        onClick(w, [this, h = b.handler] { (this->*h)(); });
        row->addWidget(w);
    }
    body()->addLayout(row);
}

void HwTestScreen::buildDisplays()
{
    // The steps run beside what the reader sent, each under its caption.
    auto* grid = new QGridLayout;
    auto* stepsCaption = new QLabel(QStringLiteral("Test Steps"), this);
    testSteps_ = kit::valueLabel(this, "Label27", QStringLiteral("Test Steps"));
    testSteps_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    testSteps_->setMinimumWidth(150);
    auto* dataCaption = new QLabel(QStringLiteral("Received Data"), this);
    receivedData_ = new ReceiveBox(QStringLiteral("Text29"), QStringLiteral("Received Data"), this);
    receivedData_->setLineWrapMode(QPlainTextEdit::NoWrap);
    receivedData_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    receivedData_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dataCaption->setBuddy(receivedData_);
    grid->addWidget(stepsCaption, 0, 0);
    grid->addWidget(dataCaption, 0, 1);
    grid->addWidget(testSteps_, 1, 0);
    grid->addWidget(receivedData_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    body()->addLayout(grid, 1);
}

void HwTestScreen::buildDelay()
{
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Continuous Test Delay"), this);
    testDelay_ = kit::lineField(this, "Text28", caption->text(), 32767, false);
    testDelay_->setMaximumWidth(testDelay_->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
    testDelay_->setText(QStringLiteral("0"));
    caption->setBuddy(testDelay_);
    row->addWidget(caption);
    row->addWidget(testDelay_);
    row->addStretch(1);
    body()->addLayout(row);
}

// Reads the flag in the shared state, so the screen keeps no copy that could disagree with it.
bool HwTestScreen::running() const
{
    return svc.state.testing;
}

void HwTestScreen::Timer3_Timer()
{
    // The timer is shared with other screens and ticks for them too; without this check their data
    // would land in this box.
    if (svc.state.cur_screen == screencode::HardwareTest)
        receivedData_->receiveTick(svc);
}

QString HwTestScreen::profileCaption(const QString& path)
{
    return QStringLiteral("Current Profile:   ") + path;
}

void HwTestScreen::showProfile()
{
    currentProfile_->setText(profileCaption(svc.state.testprofilefile));
    // Draws the new path at once instead of waiting for the event loop to get round to a paint
    // event.
    currentProfile_->repaint();
}

void HwTestScreen::afterShow()
{
    receivedData_->clear();
    showProfile();
}

// F1 and F2 go through the buttons, so a key and a click take the same path. Escape counts as Stop
// only while a test runs; otherwise it does nothing here.
void HwTestScreen::functionKey(int key)
{
    if (key == Qt::Key_F1)
        clickButton(QStringLiteral("Command25"));
    else if (key == Qt::Key_F2 || (key == Qt::Key_Escape && running()))
        clickButton(QStringLiteral("Command93"));
}

void HwTestScreen::Command25_Click()
{
    hardtest();
}

// The screen can be destroyed while a test runs, so each hook that touches a widget first checks
// the QPointer. The stop and delay values are reached through the shared state instead, and those
// parts work whether or not the screen still exists.
HardwareTest::Hooks HwTestScreen::displayHooks()
{
    State& st = svc.state;
    const QPointer<HwTestScreen> self(this);
    HardwareTest::Hooks hooks;
    hooks.stopRequested = [&st] { return st.test_stop; };
    // Clearing test_stop here matters because Stop and Profiles set it even when no test is
    // running; a flag left over from then would otherwise still be up when the new test asks.
    hooks.accepted = [self, &st](int delayMs) {
        st.test_delay = delayMs;
        st.test_stop = false;
        if (self)
            self->testSteps_->clear();
    };
    hooks.portChecked = [self] {
        if (self)
            self->showProfile();
    };
    // The count lives inside the lambda and rises before it is shown, so the first pass reads
    // "Running: pass 1". Each hardtest call builds new hooks, which starts the count at 1 again.
    hooks.passStarted = [self, pass = 0]() mutable {
        ++pass;
        if (self) {
            self->testSteps_->clear();
            self->receivedData_->clear();
            self->testStatus_->setText(runningText(pass));
            self->testStatus_->repaint();
        }
    };
    // Steps pile up one per line under the earlier ones until the next pass clears the label.
    hooks.step = [self](const QByteArray& caption) {
        if (self) {
            self->testSteps_->setText(self->testSteps_->text() + QString::fromLatin1(caption) + QLatin1Char('\n'));
            self->testSteps_->repaint();
        }
    };
    hooks.stepDone = [self] {
        if (self)
            self->receivedData_->viewport()->update();
    };
    return hooks;
}

HardwareTest::Result HwTestScreen::hardtest()
{
    // The delay stays empty when the field is not a number that fieldNumber accepts up to
    // profile::MaxMs, and run receives it that way. Surrounding blanks don't matter: " 250 " gives
    // 250.
    std::optional<int> delay;
    if (const auto n = fieldNumber(testDelay_->text().trimmed(), profile::MaxMs))
        delay = int(*n);
    // Taken before run, because the screen may be gone when run returns; after that, members may
    // be touched only if this pointer is still set.
    const QPointer<HwTestScreen> self(this);
    HardwareTest::Result r = HardwareTest(svc.state, svc.link, displayHooks()).run({svc.state.testprofilefile, delay});
    // However the test ended, nothing runs now; a refused Start (also one
    // while the test runs) leaves the status as it is.
    if (self && !r.refused())
        testStatus_->clear();
    return r;
}

// Only raises the flag and returns at once; the test ends later, when it next asks stopRequested.
void HwTestScreen::Command93_Click()
{
    svc.state.test_stop = true;
}

void HwTestScreen::Command94_Click()
{
    receivedData_->clear();
}

void HwTestScreen::Command19_Click()
{
    // Opening the profiles also asks a running test to stop, but the editor is shown without
    // waiting for it to end.
    Command93_Click();
    if (!editor_) {
        editor_ = new ProfileEditor(svc, svc.window ? svc.window : this);
        // showProfile rereads the path from the shared state, so the path must be stored there
        // before profileChosen is emitted. With this screen as the connection's context, the link
        // goes when the screen does, even if the editor lives on under the main window.
        connect(editor_, &ProfileEditor::profileChosen, this, [this] { showProfile(); });
    }
    editor_->showEditor();
}

}  // namespace orv
