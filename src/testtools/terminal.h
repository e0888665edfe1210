#pragma once

#include "text/keyboardstate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <Qt>

namespace orv {

class Printer;

/// How a terminal shows what is typed: the embedded typing box starts a new
/// line for Enter, the full-screen terminal draws Enter as "^M" and knows F8.
enum class Echo { Embedded, FullScreen };

/// What one keyboard event does on a terminal.
struct KeyResult {
    bool swallow = false;  ///< the key or character is taken: the box must not act on it
    QByteArray send;       ///< bytes for the line (at most one)
    QString show;          ///< one piece to show: a character, a caret pair, or "\n"
    bool print = false;    ///< F8 of the full-screen terminal: print the transcript
};

/// The terminal's key rules: every key goes out at once as one byte, control
/// characters are shown in caret notation, F9 and Ctrl+2 send NUL, F10 the
/// address byte, and Alt with a code typed on the numeric keypad sends that
/// byte. A key arrives as keyDown (its code and the modifiers of that event),
/// then keyPress for the character it produced, if any; a character composed
/// by the system from an Alt code arrives as keyPress alone; keyUp on release.
class TerminalKeyboard {
public:
    TerminalKeyboard(KeyboardState& state, Echo echo) : st_(state), echo_(echo) {}

    /// A key goes down. Keys that only move about in a box (arrows, Home, End,
    /// Page Up/Down, Insert, Delete) come back not swallowed and send nothing.
    KeyResult keyDown(int key, Qt::KeyboardModifiers modifiers, bool comopen, quint8 unitaddr);
    /// A character, from a key or composed by the system. It goes out as its
    /// byte in the PC's ANSI code page (Windows-1252: "é" 0xE9, "€" 0x80) and
    /// shows as typed; a character that code page lacks sends nothing.
    KeyResult keyPress(QChar ch, bool comopen);
    /// A key comes up; releasing Alt sends the collected code.
    KeyResult keyUp(int key, bool comopen);
    /// The typing area lost the keyboard focus: a half-typed Alt code and the
    /// modifiers it saw held are forgotten (their release goes elsewhere).
    void focusLost();

    /// Keys that a box may act on by itself (moving the caret); they send nothing.
    static bool isNavigationKey(int key);
    /// Whether this terminal takes the key before the window's shortcuts: every
    /// key but a function key it sends and shows nothing for (F1 to F7, F11,
    /// F12 and up; F8 too on the embedded terminal).
    bool takesKey(int key) const;

private:
    KeyResult typedByte(quint8 byte, bool raw) const;

    KeyboardState& st_;
    Echo echo_;
};

/// What the full-screen terminal has shown since it was last activated or
/// cleared, as runs of typed and received text in order, so the printout can
/// print typed text bold and received text regular with every character as
/// itself. It keeps the most recent TextLimit characters (past it the oldest
/// quarter goes at once), so a reader that streams for hours does not grow
/// it without end.
class ScreenText {
public:
    enum class Kind { Typed, Received };
    static constexpr qsizetype TextLimit = 1 << 20;
    struct Run {
        Kind kind;
        QString text;
        bool operator==(const Run& o) const { return kind == o.kind && text == o.text; }
    };

    /// Appends text; it joins the last run when that is of the same kind.
    void append(Kind kind, const QString& text);
    void clear()
    {
        runs_.clear();
        size_ = 0;
    }
    bool isEmpty() const { return runs_.isEmpty(); }
    const QList<Run>& runs() const { return runs_; }
    /// All runs' text in order.
    QString text() const;

private:
    QList<Run> runs_;
    qsizetype size_ = 0;  ///< characters in all runs
};

/// Where the full-screen terminal's display is drawn.
class TerminalDisplay {
public:
    virtual ~TerminalDisplay() = default;
    /// Draws text at the current position, in the colour of its kind.
    virtual void draw(const QString& text, ScreenText::Kind kind) = 0;
    virtual void newLine() = 0;
    /// Empties the display (white background).
    virtual void clearDisplay() = 0;
};

/// The full-screen terminal's display rules: each piece (a character, or a
/// caret pair) is drawn after checkline, which starts a new line once 79 columns
/// are used and clears the display when the 31st line would begin; everything
/// drawn is recorded in screen_text.
class DumbTerminal {
public:
    static constexpr int LineColumns = 79;
    static constexpr int ScreenLines = 30;

    /// Draws one typed piece in black.
    void drawTyped(const QString& piece, TerminalDisplay& display);
    /// Draws a burst of received bytes in blue: control bytes (CR and LF too)
    /// as caret pairs, the others as their OEM glyphs. A burst is one run.
    void drawReceived(const QByteArray& burst, TerminalDisplay& display);
    /// Clear Screen and activation: empty display and screen_text, column 0, line 1.
    void clear(TerminalDisplay& display);

    const ScreenText& screen_text() const { return text_; }
    int col_count() const { return col_; }
    int line_count() const { return line_; }

private:
    /// Line wrap and 30-line clearing before a piece; flushes pending text first.
    void checkline(TerminalDisplay& display);

    ScreenText text_;
    int col_ = 0;
    int line_ = 1;
};

/// The printout of screen_text: "letter gothic" 12 pt bold, typed runs bold
/// and received runs regular, 80 characters a printed line, then the end of
/// the job. False when the printer failed (its errorString says why).
bool DOPRINT(const ScreenText& screen_text, Printer& printer);

/// The font the printout asks for.
inline const QString PrintFontFamily = QStringLiteral("letter gothic");
constexpr int PrintFontSize = 12;
constexpr int PrintLineChars = 80;

}  // namespace orv
