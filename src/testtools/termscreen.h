#pragma once

#include "mainwin/screen.h"

class QPlainTextEdit;

namespace orv {

/// The Terminal Mode screen: the typing box "Terminal" (Text7) above, the
/// receive box "Reader" (Text1) below, and the terminal's buttons. Showing it
/// recomputes the address byte and switches Timer3 on (the main window does).
class TermScreen : public Screen {
    Q_OBJECT
public:
    explicit TermScreen(Services& services, QWidget* parent = nullptr);

    QPlainTextEdit* typingBox() const { return text7_; }
    QPlainTextEdit* receiveBox() const { return text1_; }

private:
    QPlainTextEdit* text7_;
    QPlainTextEdit* text1_;
};

}  // namespace orv
