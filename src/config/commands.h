#pragma once

// The one-shot reader commands: every command text the setup and diagnostic
// screens send, and how each button sends it. Pure: no port, no widgets.
//
// What is here:
//  - SendWay (SendAck, Send, Direct, Request) and Step: one command text with
//    its way of sending, whether it depends on the step before (ifOk), and for
//    Request the reply limits (numchars, timeoutMs). Steps = one button's list.
//  - Field kinds: twoDigitField, threeDigitField, zeroFilled(value, width),
//    charCode, flagDigit, idField, weekdayDigit; toAnsi for the
//    characters of a field (Windows-1252, ansiCode of text/ansichars.h).
//  - modeCommand(ReaderMode) and modeCommand(std::nullopt) (the bare bar).
//  - Diagnostics: diagButtons() (object name, caption, steps of each button),
//    readerIdentification().
//  - W Setup: wsetupButtons() (object, caption, code, field kind, field name)
//    and wsetupText(code, field, fieldText).
//  - QN/QNR Setup: qnSetMode, rs232Logging, badLogging, qnGeneral.
//  - Date and time (QN/QNR, PX, GX Setup): setDateTimeText, setDateTime,
//    readDateTime.
//  - PX Setup: vormGeneral, keltGeneral, keltRs232Logging, duplicateRead,
//    commaDelimited, keltIds, pxSetMode.
//  - GX Setup: gxGeneral, gxAges.
//  - Barcode/Mag Setup: symbologies(), trackCommands, trackOptions().
//
// Texts carry no framing (address byte, STX, ETX, CR): Link::frame() adds it.
// A lead NUL, where a command has one, is the text's first byte.

#include "text/ansichars.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv::cmd {

/// How a button sends a command text.
enum class SendWay {
    SendAck,  ///< Link::send_command(text, true): ACK awaited in Network Mode On
    Send,     ///< Link::send_command(text, false): nothing awaited
    Direct,   ///< framed and written by the handler; getack in Network Mode On
              ///< unless the address is 127
    Request,  ///< written like Direct, then the reply read with getinput
};

/// One command of a button.
struct Step {
    QByteArray text;
    SendWay way = SendWay::SendAck;
    /// Sent only when the step before succeeded (cmd_ok after SendAck; the
    /// acknowledgement arrived, where one is awaited, after Direct).
    bool ifOk = false;
    /// Request only: reply characters at most, and milliseconds allowed per character.
    int numchars = 0;
    int timeoutMs = 0;

    bool operator==(const Step& o) const
    {
        return text == o.text && way == o.way && ifOk == o.ifOk && numchars == o.numchars && timeoutMs == o.timeoutMs;
    }
};
using Steps = QList<Step>;

// --- field kinds -------------------------------------------------------------

/// A two-character field: blank after trimming gives "00", exactly one
/// character gets "0" in front, anything else is used unchanged.
QByteArray twoDigitField(const QString& text);
/// A three-character field: blank gives "000", one character gets "00" in
/// front, two get "0" in front, three are unchanged.
QByteArray threeDigitField(const QString& text);
/// value (>= 0) in decimal, zero-filled to width. The caller has range-tested
/// the value; a value needing more digits keeps all of them.
QByteArray zeroFilled(qint64 value, int width);
/// The text in the ANSI code page; a character without a code becomes "?".
QByteArray toAnsi(const QString& text);
/// The decimal ANSI code of c, zero-filled to 3 digits ("A" -> "065"); nothing
/// when c has no code in the code page.
std::optional<QByteArray> charCode(QChar c);
/// "1" for on, "0" for off.
QByteArray flagDigit(bool on);
/// The text followed by five blanks, cut to 5 characters.
QByteArray idField(const QString& text);
/// Day of the week of date: "1" Monday up to "7" Sunday.
QByteArray weekdayDigit(const QDate& date);

// --- mode command ----------------------------------------------------------

enum class ReaderMode { W = 1, PX = 2, QN = 3, QNR = 4, Accumulate = 5 };
/// The vertical bar and the mode digit; without a mode the bar alone.
QByteArray modeCommand(std::optional<ReaderMode> mode);

// --- Diagnostics -------------------------------------------------------------

/// One button of a screen with fixed commands.
struct Button {
    const char* object;   ///< control name, e.g. "Command22"
    const char* caption;  ///< e.g. "Test Display"
    Steps steps;
};

/// "V": the identification request (55 characters, 250 ms each).
Step readerIdentification();
/// Every Diagnostics button, "Reader Identification" first, in screen order.
const QList<Button>& diagButtons();

// --- W Setup -------------------------------------------------------------------

/// The parameter a W Setup command takes from its field.
enum class Field { None, TwoDigit, ThreeDigit, CharCode };

struct WSetupButton {
    const char* object;   ///< e.g. "Command53"
    const char* caption;  ///< e.g. "Good Read Red Led Time"
    QByteArray code;      ///< with its lead NUL, e.g. NUL "LRE"
    Field field = Field::None;
    const char* fieldObject = nullptr;  ///< e.g. "Text12"
};

/// The 30 W Setup buttons, in screen order. Every one is sent SendAck.
const QList<WSetupButton>& wsetupButtons();

/// The button of a table by its object name ("Command18"); the tables name
/// every button a screen builds, so a missing one is a programming error.
template <class B>
const B& buttonNamed(const QList<B>& table, const char* object)
{
    for (const B& b : table) {
        if (qstrcmp(b.object, object) == 0)
            return b;
    }
    Q_UNREACHABLE();
}
/// code followed by the field written by its kind. For Field::CharCode the
/// first character's code; nothing when the field is blank or the character
/// has no code (the screen refuses those first).
std::optional<QByteArray> wsetupText(const QByteArray& code, Field field, const QString& fieldText);

// --- QN/QNR Setup (every step Direct) ---------------------------------------

/// "Set Mode": the mode command; without a chosen mode the bar alone.
Steps qnSetMode(std::optional<ReaderMode> mode);
/// "s1" / "s0" (also the Kelt PX RS232 logging).
Steps rs232Logging(bool on);
/// ":1" / ":0".
Steps badLogging(bool on);
/// Backslash + record length (2 digits), then if ok double quote + relay time
/// (2 digits), then if ok apostrophe + red LED time (2 digits).
Steps qnGeneral(int recordLength, int relayTime, int redLedTime);

// --- date and time (QN/QNR, PX, GX Setup) -----------------------------------

/// "+" yy MM dd HH mm ss and the weekday digit: 14 characters.
QByteArray setDateTimeText(const QDateTime& when);
/// The set command, Direct.
Steps setDateTime(const QDateTime& when);
/// "t", Request 20/100.
Step readDateTime();

// --- PX Setup (every step Direct) --------------------------------------------

/// Vorm: backslash + record length (3 digits) + time-stamping flag, then if ok
/// "r" + max records (5 digits).
Steps vormGeneral(int recordLength, bool timeStamping, qint64 maxRecords);
/// Kelt: backslash + record length (3 digits) + flags of time stamping, ID 1
/// on and ID 2 on.
Steps keltGeneral(int recordLength, bool timeStamping, bool id1On, bool id2On);
/// "s1" / "s0".
Steps keltRs232Logging(bool on);
/// "d1" / "d0".
Steps duplicateRead(bool on);
/// "y1" / "y0".
Steps commaDelimited(bool on);
/// NUL "1" + ID field of id1, then if ok NUL "2" + ID field of id2.
Steps keltIds(const QString& id1, const QString& id2);
/// The mode command with digit 1 (W chosen) or 2 (PX).
Steps pxSetMode(bool wMode);

// --- GX Setup (every step SendAck, later ones if ok) ---------------------------

/// NUL "+1"/"+0" (logging), then if ok NUL "=1"/"=0" (print).
Steps gxGeneral(bool logging, bool print);
/// NUL "(" + age 1 (2 digits), then if ok NUL "(" + age 2 (2 digits).
Steps gxAges(int age1, int age2);

// --- Barcode/Mag Setup (every step SendAck, later ones if ok) ----------------

/// A check box of the Barcode/Mag Setup screen and its two command texts.
struct OnOff {
    const char* object;   ///< e.g. "Check3"
    const char* caption;  ///< e.g. "Code 39"
    QByteArray on;
    QByteArray off;
};
/// The seven symbologies in sending order (Check3 .. Check9).
const QList<OnOff>& symbologies();
/// The five track options in sending order (Check14, 15, 10, 11, 12).
const QList<OnOff>& trackOptions();
/// One command per box, in table order, the first plain and the rest if ok.
Steps onOffSteps(const QList<OnOff>& boxes, const QList<bool>& checked);

enum class Tracks { Track2, Track1, Both };
/// The track switched off first, then if ok the other on; Both (or none chosen)
/// sends NUL "M2O" then NUL "M1O".
Steps trackCommands(Tracks choice);

}  // namespace orv::cmd
