#pragma once

#include "widgets/screen.h"

namespace orv {

class ReceiveBox;
class TerminalKeys;

/// The Terminal Mode screen: the typing box "Terminal" (Text7) above, where
/// every key goes out at once as one byte, the receive box "Reader" (Text1)
/// below, and the terminal's buttons. Showing it recomputes the address byte;
/// Timer3 runs while it (or the W Hardware Test screen) is shown.
class TermScreen : public Screen {
    Q_OBJECT
public:
    TermScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// Recomputes the address byte (an unusable address is reported; the
    /// screen opens anyway) and puts the keyboard focus in the typing box.
    void afterShow() override;
    /// The typing box sends every key: the menu keys do not act here.
    bool wantsEveryKey() const override { return true; }

    ReceiveBox* typingBox() const { return typingBox_; }
    ReceiveBox* receiveBox() const { return readerBox_; }

    /// The receive tick: drains what waits on the port into Text1, except while
    /// the W Hardware Test screen is shown (its own tick fills Text29). It
    /// stands aside while the full-screen terminal is the active window.
    void Timer3_Timer();

    void Command13_Click();
    void Command21_Click();
    void Command26_Click();

private:
    ReceiveBox* typingBox_;  // Text7
    ReceiveBox* readerBox_;  // Text1
};

}  // namespace orv
