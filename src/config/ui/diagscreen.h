#pragma once

#include "config/commands.h"
#include "config/identification.h"
#include "widgets/screen.h"

class QLineEdit;
class QPushButton;

namespace orv {

/// The Diagnostics screen: exercises a reader's outputs, switches its mode and
/// protocol, resets it, and reads its identification string into Text4.
class DiagScreen : public Screen {
    Q_OBJECT
public:
    DiagScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// "Reader Identification": presence check, then "V" and the reply into
    /// Text4 (also a partial reply of at least 3 characters).
    void Command18_Click();

    QLineEdit* identification() const { return identification_; }

private:
    /// A button of fixed commands: runs its operation, which shows every message.
    void sendButton(const cmd::Button& button);

    QLineEdit* identification_ = nullptr;  // Text4
};

}  // namespace orv
