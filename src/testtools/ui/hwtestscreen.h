#pragma once

#include "testtools/hardwaretest.h"
#include "widgets/screen.h"

class QLabel;
class QLineEdit;

namespace orv {

class ProfileEditor;
class ReceiveBox;

/// The W Hardware Test screen: Start, Stop, Profiles and Clear, the list of
/// steps run (Label27), the received-data box Text29, the Continuous Test
/// Delay Text28, the "Current Profile:" label Label45(57) and, beside the
/// buttons, which pass a running test is in. Each showing
/// empties Text29 and names the current profile; Timer3 runs while it is shown
/// and fills Text29.
class HwTestScreen : public Screen {
    Q_OBJECT
public:
    HwTestScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// Empties Text29 and names the current profile in Label45(57).
    void afterShow() override;
    /// F1 runs "F1  Start", F2 "F2  Stop"; Esc runs Stop while a test runs
    /// and does nothing otherwise.
    void functionKey(int key) override;

    /// Start: runs the test with the delay and the current profile (ignored
    /// while one runs).
    void Command25_Click();
    /// Stop: the test ends after the step in progress.
    void Command93_Click();
    /// Clear: empties Text29.
    void Command94_Click();
    /// The receive tick while this screen is shown: drains what waits on the
    /// port into Text29 (standing aside while the full-screen terminal is the
    /// active window).
    void Timer3_Timer();
    /// Profiles: stops the test, then opens the profile editor.
    void Command19_Click();
    /// The test: the delay, port and address checks, the profile read
    /// afresh, the passes; what the test reports.
    HardwareTest::Result hardtest();

    /// "Current Profile:   " and the path.
    static QString profileCaption(const QString& path);
    /// Names the current profile in the label.
    void showProfile();

    ReceiveBox* receiveBox() const { return receivedData_; }
    QLabel* stepsLabel() const { return testSteps_; }
    QLabel* profileLabel() const { return currentProfile_; }
    /// Beside the buttons: "Running: pass n" while a test runs, empty otherwise.
    QLabel* statusLabel() const { return testStatus_; }
    /// The profile editor, once Profiles has opened it.
    ProfileEditor* editor() const { return editor_; }
    /// A test runs (from any Start).
    bool running() const;

private:
    void buildButtons();
    void buildDisplays();
    void buildDelay();
    /// The hooks by which the test paints this screen (none once it is gone).
    HardwareTest::Hooks displayHooks();

    QLabel* testSteps_ = nullptr;         // Label27
    ReceiveBox* receivedData_ = nullptr;  // Text29
    QLineEdit* testDelay_ = nullptr;      // Text28
    QLabel* currentProfile_ = nullptr;    // Label45(57)
    QLabel* testStatus_ = nullptr;
    ProfileEditor* editor_ = nullptr;
};

}  // namespace orv
