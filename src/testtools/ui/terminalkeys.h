#pragma once

#include "testtools/terminal.h"

#include <QObject>

class QKeyEvent;
class QWidget;

namespace orv {

struct Services;

/// Puts a terminal's key rules on the widget that holds its keyboard focus:
/// every key and character of that widget goes through TerminalKeyboard, what
/// it sends goes to the line at once, and what it shows is handed on through
/// typed(). The widget's own shortcuts (select all, paste, undo, Tab) never
/// act; only the keys that move its caret do. Ctrl+Tab and Ctrl+Shift+Tab
/// move the focus on, so the window's buttons stay reachable by keyboard.
/// A key that sends while the port is closed (lost with a pulled adapter,
/// missing at start-up) opens it again first (Link::checkcom) and goes out
/// once it is open; when it does not open, the link's message says why, once
/// for the attempt.
class TerminalKeys : public QObject {
    Q_OBJECT
public:
    TerminalKeys(KeyboardState& state, Echo echo, Services& services, QWidget* box);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    /// A piece to show for what was typed (a character, a caret pair or "\n").
    void typed(const QString& piece);
    /// F8 on the full-screen terminal.
    void printRequested();

private:
    void apply(const KeyResult& result);
    /// Opens the closed port again for a key; false (and a message shown by
    /// the link) when it does not open, false at once while an attempt runs.
    bool reopen();
    bool keyPress(QKeyEvent* event);

    TerminalKeyboard keyboard_;
    Services& svc_;
    QWidget* box_;
    /// An attempt to open the port runs (its message may be up): for every
    /// terminal of the program, since they share the port.
    static inline bool reopening_ = false;
};

}  // namespace orv
