#pragma once

#include "widgets/screen.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orv {

/// The W Hardware Test screen: Start, Stop, Profiles and Clear, the list of
/// steps run (Label27), the received-data box Text29, the Continuous Test
/// Delay Text28 and the "Current Profile:" label Label45(57). Each showing
/// empties Text29 and names the current profile; Timer3 runs while it is shown.
class HwTestScreen : public Screen {
    Q_OBJECT
public:
    explicit HwTestScreen(Services& services, QWidget* parent = nullptr);

    /// Empties Text29 and names the current profile in Label45(57).
    void afterShow() override;
    /// F1 runs "F1  Start", F2 "F2  Stop".
    void functionKey(int key) override;

    QPlainTextEdit* receiveBox() const { return text29_; }

private:
    QLabel* label27_;
    QPlainTextEdit* text29_;
    QLineEdit* text28_;
    QLabel* profileLabel_;
};

}  // namespace orv
