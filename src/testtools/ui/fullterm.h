#pragma once

#include "testtools/terminal.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QWindow;

namespace orv {

class ReceiveTimer;
struct Services;

/// The full-screen terminal `fullterm`: one display for what is typed (black)
/// and received (blue), wrapped at 79 columns and cleared after 30 lines, a
/// transcript of it all since the window was last activated from the main
/// window or cleared, and F8 to print that transcript. While it is the active
/// window it reads the port itself and the main window's receive tick stands
/// aside; a transfer or poll that holds the line keeps it from reading.
class FullTermWindow : public QWidget {
    Q_OBJECT
public:
    explicit FullTermWindow(Services& services, QWidget* parent = nullptr);
    ~FullTermWindow() override;

    /// Shows the window (loading it, maximized, if need be) and makes it the
    /// active one; an open window is raised as it is, a minimized one restored.
    static FullTermWindow* open(Services& services);

    const DumbTerminal& terminal() const { return term_; }
    const KeyboardState& keyboardState() const { return keys_; }
    QPlainTextEdit* display() const { return terminalDisplay_; }
    /// The display's columns and lines (the terminal wraps and clears at them).
    static constexpr int Columns = 80;
    static constexpr int Lines = 30;
    /// The window's size when it is not maximized: the display shows a whole
    /// screen of the terminal in its font, as far as the screen allows.
    QSize screenSize() const;

    /// Window life cycle, as the window system drives it.
    void Form_Load();
    /// Activated: screenactive; the display and transcript start empty when
    /// the activation comes from the main window.
    void Form_Activate(bool fromMainWindow);
    void Form_Unload();

    /// Receive tick: draws what waits on the port in blue.
    void Timer1_Timer();
    /// F8: prints the transcript and says in the window where it went; an
    /// empty transcript prints nothing and says so.
    void DOPRINT();
    /// The line under the display that tells how the last print went.
    QLabel* printState() const { return printState_; }
    /// Clear Screen.
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Display;

    void showPrintState(const QString& text);

    Services& svc_;
    KeyboardState keys_;
    DumbTerminal term_;
    QPlainTextEdit* terminalDisplay_;  // pop1
    QLabel* printState_;               // Label4
    std::unique_ptr<Display> display_;
    ReceiveTimer* receiveTimer_;  // Timer1
    QPointer<QWindow> lastFocus_;
    bool unloaded_ = false;
};

}  // namespace orv
