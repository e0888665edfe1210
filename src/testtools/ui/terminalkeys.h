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
    bool keyPress(QKeyEvent* event);

    TerminalKeyboard keyboard_;
    Services& svc_;
    QWidget* box_;
};

}  // namespace orv
