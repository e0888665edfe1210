#include "testtools/terminal.h"

#include "testtools/printer.h"
#include "text/ansichars.h"
#include "text/oemglyphs.h"

namespace orv {

namespace {
QString caretPair(quint8 code)
{
    return QString(QLatin1Char('^')) + QChar(char16_t(code + 64));
}

/// The keypad digit a key stands for while Alt is held (either state of Num
/// Lock), or -1.
int keypadDigit(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::KeypadModifier))
        return -1;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Insert:
        return 0;
    case Qt::Key_End:
        return 1;
    case Qt::Key_Down:
        return 2;
    case Qt::Key_PageDown:
        return 3;
    case Qt::Key_Left:
        return 4;
    case Qt::Key_Clear:
        return 5;
    case Qt::Key_Right:
        return 6;
    case Qt::Key_Home:
        return 7;
    case Qt::Key_Up:
        return 8;
    case Qt::Key_PageUp:
        return 9;
    default:
        return -1;
    }
}
}  // namespace

// --- keys -----------------------------------------------------------------------------

bool TerminalKeyboard::isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Clear:
        return true;
    default:
        return false;
    }
}

bool TerminalKeyboard::takesKey(int key) const
{
    if (key < Qt::Key_F1 || key > Qt::Key_F35)
        return true;
    return key == Qt::Key_F9 || key == Qt::Key_F10 || (key == Qt::Key_F8 && echo_ == Echo::FullScreen);
}

KeyResult TerminalKeyboard::typedByte(quint8 byte, bool raw) const
{
    KeyResult r;
    r.swallow = true;
    r.send = QByteArray(1, char(byte));
    // Raw bytes, as every printable one, show as the character itself.
    if (!raw && byte == '\r' && echo_ == Echo::Embedded)
        r.show = QStringLiteral("\n");
    else if (!raw && byte < 32)
        r.show = caretPair(byte);
    else
        r.show = QString(oemGlyph(byte));
    return r;
}

KeyResult TerminalKeyboard::keyDown(int key, Qt::KeyboardModifiers modifiers, bool comopen, quint8 unitaddr)
{
    // A real key: a character composed from an earlier Alt code would have
    // arrived before it, so nothing is left to discard.
    st_.skip_keypress = false;
    // Ctrl as this event says, so a release missed elsewhere cannot stick.
    st_.ctrl_down = modifiers.testFlag(Qt::ControlModifier) || key == Qt::Key_Control;

    KeyResult r;
    if (key == Qt::Key_Alt) {
        st_.alt_down = true;
        st_.alt_code.clear();
        r.swallow = true;
        return r;
    }
    if (st_.alt_down) {
        const int digit = keypadDigit(key, modifiers);
        if (digit >= 0)
            st_.alt_code.append(QChar(char16_t('0' + digit)));
        r.swallow = true;
        return r;
    }
    if (!comopen) {
        r.swallow = true;
        return r;
    }
    const bool mainTwo = key == Qt::Key_2 && !modifiers.testFlag(Qt::KeypadModifier);
    if (key == Qt::Key_F8 && echo_ == Echo::FullScreen) {
        r.swallow = true;
        r.print = true;
    } else if ((mainTwo && st_.ctrl_down) || key == Qt::Key_F9) {
        r = typedByte(0, false);
    } else if (key == Qt::Key_F10) {
        r = typedByte(unitaddr, true);
    } else if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta) {
        r.swallow = true;
    }
    return r;
}

KeyResult TerminalKeyboard::keyPress(QChar ch, bool comopen)
{
    KeyResult r;
    r.swallow = true;
    if (st_.skip_keypress) {
        st_.skip_keypress = false;
        return r;
    }
    if (!comopen)
        return r;
    // A character goes out as the PC keyboard's byte for it, its ANSI code;
    // one with no byte in that code page is not sent.
    const std::optional<int> byte = ansiCode(ch);
    if (!byte)
        return r;
    r = typedByte(quint8(*byte), false);
    // It shows as typed ("é", not the OEM glyph of its byte).
    if (ch.unicode() >= 128 && ch.isPrint())
        r.show = QString(ch);
    return r;
}

KeyResult TerminalKeyboard::keyUp(int key, bool comopen)
{
    KeyResult r;
    if (key == Qt::Key_Control) {
        st_.ctrl_down = false;
        return r;
    }
    if (key != Qt::Key_Alt)
        return r;
    const bool collected = st_.alt_down && !st_.alt_code.isEmpty();
    st_.alt_down = false;
    const QString code = st_.alt_code;
    st_.alt_code.clear();
    r.swallow = true;
    // Alt alone (for instance on the way to another window) sends nothing,
    // and a code above 255 has no byte to send.
    if (!comopen || !collected)
        return r;
    bool ok = false;
    const int value = code.toInt(&ok);
    if (!ok || value > 255)
        return r;
    r = typedByte(quint8(value), true);
    st_.skip_keypress = true;
    return r;
}

void TerminalKeyboard::focusLost()
{
    st_.alt_down = false;
    st_.alt_code.clear();
    st_.ctrl_down = false;
}

// --- the recorded runs ------------------------------------------------------------

void ScreenText::append(Kind kind, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!runs_.isEmpty() && runs_.last().kind == kind)
        runs_.last().text.append(text);
    else
        runs_.append(Run{kind, text});
    size_ += text.size();
    if (size_ <= TextLimit)
        return;
    qsizetype drop = size_ - TextLimit * 3 / 4;
    size_ -= drop;
    qsizetype whole = 0;  // runs dropped entirely
    while (drop > 0 && runs_[whole].text.size() <= drop)
        drop -= runs_[whole++].text.size();
    runs_.remove(0, whole);
    if (drop > 0)
        runs_.first().text.remove(0, drop);
}

QString ScreenText::text() const
{
    QString all;
    for (const Run& run : runs_)
        all.append(run.text);
    return all;
}

// --- the full-screen display ----------------------------------------------------------

void DumbTerminal::checkline(TerminalDisplay& display)
{
    if (col_ < LineColumns)
        return;
    display.newLine();
    col_ = 0;
    if (++line_ > ScreenLines) {
        display.clearDisplay();
        line_ = 1;
    }
}

void DumbTerminal::drawTyped(const QString& piece, TerminalDisplay& display)
{
    if (piece.isEmpty())
        return;
    checkline(display);
    display.draw(piece, ScreenText::Kind::Typed);
    col_ += int(piece.size());
    text_.append(ScreenText::Kind::Typed, piece);
}

void DumbTerminal::drawReceived(const QByteArray& burst, TerminalDisplay& display)
{
    if (burst.isEmpty())
        return;
    const QString shown = receivedText(burst);
    text_.append(ScreenText::Kind::Received, shown);
    // The display is not repainted within one burst, so only what follows the
    // burst's last clearing can be seen: lines before it are never drawn, and
    // a burst of a megabyte costs no more drawing than one screen. Each line
    // drawn is a stretch of the shown text (a piece is one character, or two
    // for a control byte's caret pair); only where they start is kept.
    bool cleared = false;
    qsizetype starts[ScreenLines + 1];  // the rest of the current line, then each new line
    int lines = 1;
    starts[0] = 0;
    qsizetype at = 0;
    int col = col_;
    int line = line_;
    for (const char c : burst) {
        if (col >= LineColumns) {
            col = 0;
            if (++line > ScreenLines) {
                line = 1;
                cleared = true;
                lines = 0;
            }
            starts[lines++] = at;
        }
        const int width = static_cast<unsigned char>(c) < 32 ? 2 : 1;
        at += width;
        col += width;
    }
    col_ = col;
    line_ = line;
    // After a clearing, the first line is the top line of the empty display.
    if (cleared)
        display.clearDisplay();
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            display.newLine();
        const qsizetype end = i + 1 < lines ? starts[i + 1] : shown.size();
        if (end > starts[i])
            display.draw(shown.mid(starts[i], end - starts[i]), ScreenText::Kind::Received);
    }
}

void DumbTerminal::clear(TerminalDisplay& display)
{
    display.clearDisplay();
    text_.clear();
    col_ = 0;
    line_ = 1;
}

// --- the printout ------------------------------------------------------------------------

bool DOPRINT(const ScreenText& screen_text, Printer& printer)
{
    bool bold = true;
    printer.setFont(PrintFontFamily, PrintFontSize, bold);
    int column = 0;
    for (const ScreenText::Run& run : screen_text.runs()) {
        const bool runBold = run.kind == ScreenText::Kind::Typed;
        if (runBold != bold) {
            bold = runBold;
            printer.setFont(PrintFontFamily, PrintFontSize, bold);
        }
        for (qsizetype at = 0; at < run.text.size();) {
            const qsizetype take = qMin<qsizetype>(PrintLineChars - column, run.text.size() - at);
            printer.print(run.text.mid(at, take));
            at += take;
            column += int(take);
            if (column == PrintLineChars) {
                printer.newLine();
                column = 0;
            }
        }
    }
    return printer.endJob();
}

}  // namespace orv
