#include "testtools/ui/terminalkeys.h"

#include "widgets/services.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace orv {

namespace {
/// The characters of a key. Ctrl with a letter or one of @ [ \ ] ^ _ is its
/// control character (Ctrl+A is 1 ... Ctrl+_ is 31), whatever text the
/// platform gives the key.
QString keyText(const QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::KeypadModifier) && key >= Qt::Key_At && key <= Qt::Key_Underscore)
        return QString(QChar(char16_t(key - Qt::Key_At)));
    return event->text();
}

/// The next (or previous) widget that takes the focus by Tab.
QWidget* focusNeighbour(QWidget* from, bool forward)
{
    QWidget* w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    } while (w != from);
    return nullptr;
}
}  // namespace

TerminalKeys::TerminalKeys(KeyboardState& state, Echo echo, Services& services, QWidget* box)
    : QObject(box),
      keyboard_(state, echo),
      svc_(services),
      box_(box)
{
    box->installEventFilter(this);
}

bool TerminalKeys::reopen()
{
    // One attempt at a time: a key typed while an attempt runs or its message
    // is up is dropped, so a flood of keys is not a flood of messages; the
    // next key after it tries again.
    if (reopening_)
        return false;
    reopening_ = true;
    const bool open = svc_.link.checkcom();
    reopening_ = false;
    return open;
}

void TerminalKeys::apply(const KeyResult& result)
{
    // With the port closed (an adapter pulled out and back, a device missing
    // at start-up) a key that sends opens it again first; when it does not
    // open, the link has said why, and the key shows and sends nothing. Keys
    // that send nothing do nothing then.
    if (!svc_.state.comopen && (result.send.isEmpty() || !reopen()))
        return;
    if (!result.show.isEmpty())
        Q_EMIT typed(result.show);
    if (!result.send.isEmpty())
        svc_.link.write(result.send);
    if (result.print)
        Q_EMIT printRequested();
}

bool TerminalKeys::keyPress(QKeyEvent* event)
{
    const State& st = svc_.state;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        const bool forward = key == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        if (QWidget* next = focusNeighbour(box_, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // The keys are read as with the port open: what a key would send decides
    // whether the port is opened again for it (apply).
    // A character the system composed (from an Alt code, an input method)
    // comes with no key of its own.
    if (key == 0 || key == Qt::Key_unknown) {
        for (QChar ch : event->text())
            apply(keyboard_.keyPress(ch, true));
        return true;
    }
    const KeyResult down = keyboard_.keyDown(key, mods, true, st.unitaddr);
    apply(down);
    if (down.swallow)
        return true;
    if (TerminalKeyboard::isNavigationKey(key))
        return !st.comopen;  // moves the caret in the box while the port is open; sends nothing
    for (QChar ch : keyText(event))
        apply(keyboard_.keyPress(ch, true));
    return true;
}

bool TerminalKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The box takes every key itself: no shortcut of the window runs from it.
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool focusMove =
            (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && (ke->modifiers() & Qt::ControlModifier);
        // A function key this terminal gives no byte is left to the window's
        // shortcuts (the line monitor opens from here too); every key that
        // sends something, Ctrl+M included, stays with the terminal.
        if (!focusMove && keyboard_.takesKey(ke->key()))
            event->accept();
        return false;
    }
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->isAutoRepeat())
            return true;
        const KeyResult up = keyboard_.keyUp(ke->key(), true);
        apply(up);
        return true;
    }
    case QEvent::FocusOut:
        keyboard_.focusLost();
        return false;
    default:
        return false;
    }
}

}  // namespace orv
