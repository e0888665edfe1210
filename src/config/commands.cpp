/*
 * Builds the command bytes for the readers and wraps them in Steps that say how each is sent;
 * nothing here talks to a device. The field helpers turn numbers and typed text into digits or
 * padded text, the button and box tables tie control names to commands, and the setup functions
 * return their commands in sending order. In those sequences ifOk marks a step that depends on the
 * one before it.
 */
#include "config/commands.h"

namespace orv::cmd {

namespace {

QByteArray nul(const char* code)
{
    // The zero byte is added by count, because a C string that begins with one would be taken as
    // empty. nul("DA1") is four bytes long.
    QByteArray t(1, '\0');
    t.append(code);
    return t;
}

Step step(QByteArray text, SendWay way, bool ifOk = false)
{
    // The reply size and timeout keep the defaults of Step; the builders of Request steps set them
    // afterwards.
    Step s;
    s.text = std::move(text);
    s.way = way;
    s.ifOk = ifOk;
    return s;
}

Step direct(QByteArray text, bool ifOk = false)
{
    return step(std::move(text), SendWay::Direct, ifOk);
}

QByteArray onOff(const char* code, bool on)
{
    return QByteArray(code) + flagDigit(on);
}

}  // namespace

// --- field kinds ---------------------------------------------------------------

QByteArray twoDigitField(const QString& text)
{
    // Blank text counts as zero, and "5" becomes "05". The length is taken untrimmed and longer
    // text is not cut, so two characters are the least this returns, not the most.
    if (text.trimmed().isEmpty())
        return QByteArrayLiteral("00");
    if (text.size() == 1)
        return '0' + toAnsi(text);
    return toAnsi(text);
}

QByteArray threeDigitField(const QString& text)
{
    // Works like twoDigitField with one more place: "7" becomes "007" and "42" becomes "042".
    if (text.trimmed().isEmpty())
        return QByteArrayLiteral("000");
    if (text.size() == 1)
        return "00" + toAnsi(text);
    if (text.size() == 2)
        return '0' + toAnsi(text);
    return toAnsi(text);
}

QByteArray zeroFilled(qint64 value, int width)
{
    // rightJustified() pads but does not cut here: 7 in width 3 gives "007", but 123 in width 2
    // stays "123" and shifts whatever follows it. Callers have to keep the value within the width.
    return QByteArray::number(value).rightJustified(width, '0');
}

QByteArray toAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Each QChar gives one byte, with '?' for one that has no code, so the length is kept; idField
    // relies on this for its fixed width.
    for (const QChar c : text)
        out.append(char(ansiCode(c).value_or('?')));
    return out;
}

std::optional<QByteArray> charCode(QChar c)
{
    const auto code = ansiCode(c);
    if (!code)
        return std::nullopt;
    // The code goes out as decimal digits, not as the byte itself: a code of 65 becomes "065".
    return zeroFilled(*code, 3);
}

QByteArray flagDigit(bool on)
{
    return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

QByteArray idField(const QString& text)
{
    // Padding before cutting gives five characters for any input: "AB" becomes "AB   " and
    // "ABCDEFG" becomes "ABCDE".
    return toAnsi((text + QStringLiteral("     ")).left(5));
}

QByteArray weekdayDigit(const QDate& date)
{
    // Qt counts from Monday as 1 to Sunday as 7.
    return QByteArray::number(date.dayOfWeek());
}

QByteArray modeCommand(std::optional<ReaderMode> mode)
{
    QByteArray t("|");
    // The digit is the enumerator's own value, so renumbering ReaderMode changes what is sent, and
    // a value above 9 would not give a digit. Without a mode the command is the bare "|".
    if (mode)
        t.append(char('0' + int(*mode)));
    return t;
}

// --- Diagnostics -----------------------------------------------------------------

Step readerIdentification()
{
    Step s = step(QByteArrayLiteral("V"), SendWay::Request);
    s.numchars = 55;
    s.timeoutMs = 250;
    return s;
}

const QList<Button>& diagButtons()
{
    auto ack = [](QByteArray t) { return step(std::move(t), SendWay::SendAck); };
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<Button> buttons = {
        {"Command18", "Reader Identification", {readerIdentification()}},
        {"Command14", "Reset Reader", {step(nul("U"), SendWay::Send)}},
        {"Command22", "Test Display", {ack("D1234ABCD")}},
        {"Command23", "Test Clock Display", {ack("T5678")}},
        {"Command24", "Red Led On", {ack("}00")}},
        {"Command27", "Red Led Off", {ack("{00")}},
        {"Command28", "Green Led On", {ack("]00")}},
        {"Command29", "Green Led Off", {ack("[00")}},
        {"Command30", "Test Relay", {ack("!01")}},
        {"Command31", "Test Speaker", {ack("&50")}},
        {"Command33", "Blink Red Led", {ack(")00")}},
        {"Command34", "Blink Green Led", {ack(">50")}},
        {"Command35", "W Mode", {ack(modeCommand(ReaderMode::W))}},
        {"Command36", "QN Mode", {ack(modeCommand(ReaderMode::QN))}},
        {"Command37", "QNR Mode", {ack(modeCommand(ReaderMode::QNR))}},
        {"Command38", "Accum Mode", {ack(modeCommand(ReaderMode::Accumulate))}},
        // The second command goes out whatever became of the first.
        {"Command32", "Auto Sense Inputs", {ack(nul("DA1")), ack(nul("DA2"))}},
        {"Command39", "No Auto Sense Inputs", {ack(nul("DA0")), ack(nul("DA0"))}},
        {"Command40", "Protocol Mode", {ack(nul("ITP"))}},
        {"Command41", "No Protocol Mode", {ack(nul("ITN"))}},
    };
    return buttons;
}

// --- W Setup -----------------------------------------------------------------------

const QList<WSetupButton>& wsetupButtons()
{
    // Where an entry names a Field, its code is only the start of the command and wsetupText adds
    // the rest: nul("D") with "5" typed becomes the zero byte and "D05".
    static const QList<WSetupButton> buttons = {
        {"Command42", "Sense 1 Auto", nul("DA1")},
        {"Command46", "Sense 2 Auto", nul("DA2")},
        {"Command44", "Sense Inputs Off", nul("DA0")},
        {"Command43", "Sense Input Delay Time", nul("D"), Field::TwoDigit, "Text10"},
        {"Command45", "Keyboard Enable Beep", nul("KSE")},
        {"Command47", "Keyboard Disable Beep", nul("KSD")},
        {"Command48", "Keyboard Prefix", nul("KP"), Field::CharCode, "Text11"},
        {"Command49", "Power Up Red Led On", nul("LRO")},
        {"Command50", "Power Up Red Led Off", nul("LRF")},
        {"Command51", "Power Up Grn Led On", nul("LGO")},
        {"Command52", "Power Up Grn Led Off", nul("LGF")},
        {"Command53", "Good Read Red Led Time", nul("LRE"), Field::TwoDigit, "Text12"},
        {"Command54", "Good Read Grn Led Time", nul("LGE"), Field::TwoDigit, "Text13"},
        {"Command55", "Good Read Red Led Off", nul("LRD")},
        {"Command56", "Good Read Grn Led Off", nul("LGD")},
        {"Command57", "Good Read Relay Time", nul("RTE"), Field::TwoDigit, "Text14"},
        {"Command58", "No Relay for Good Read", nul("RTD")},
        {"Command59", "Good Read Spkr On Time", nul("STE"), Field::TwoDigit, "Text17"},
        {"Command60", "No Spkr for Good Read", nul("STD")},
        {"Command61", "Set Reader Address", nul("IA"), Field::ThreeDigit, "Text18"},
        {"Command62", "C/R Terminator On", nul("ICE")},
        {"Command63", "C/R Terminator Off", nul("ICD")},
        {"Command64", "7 Bits Even", nul("IBE")},
        {"Command65", "7 Bits Odd", nul("IBO")},
        {"Command66", "8 Bits NP", nul("IBN")},
        {"Command67", "1200 Baud", nul("IB3")},
        {"Command68", "2400 Baud", nul("IB4")},
        {"Command69", "4800 Baud", nul("IB5")},
        {"Command70", "9600 Baud", nul("IB6")},
        {"Command71", "19200 Baud", nul("IB7")},
    };
    return buttons;
}

std::optional<QByteArray> wsetupText(const QByteArray& code, Field field, const QString& fieldText)
{
    switch (field) {
    case Field::None:
        return code;
    case Field::TwoDigit:
        return code + twoDigitField(fieldText);
    case Field::ThreeDigit:
        return code + threeDigitField(fieldText);
    case Field::CharCode: {
        // This test must come before at(0), which needs a character. Blank text gives no command
        // here, while the digit fields turn it into zeros.
        if (fieldText.trimmed().isEmpty())
            return std::nullopt;
        const auto digits = charCode(fieldText.at(0));
        if (!digits)
            return std::nullopt;
        return code + *digits;
    }
    }
    return std::nullopt;
}

// --- QN/QNR Setup ----------------------------------------------------------------

Steps qnSetMode(std::optional<ReaderMode> mode)
{
    return {direct(modeCommand(mode))};
}

Steps rs232Logging(bool on)
{
    return {direct(onOff("s", on))};
}

Steps badLogging(bool on)
{
    return {direct(onOff(":", on))};
}

Steps qnGeneral(int recordLength, int relayTime, int redLedTime)
{
    // The first step has no condition; the other two carry ifOk. The length takes two digits here,
    // so 8 gives "\08", while vormGeneral and keltGeneral write three after the same '\'.
    return {
        direct('\\' + zeroFilled(recordLength, 2)),
        direct('"' + zeroFilled(relayTime, 2), true),
        direct('\'' + zeroFilled(redLedTime, 2), true),
    };
}

// --- date and time -------------------------------------------------------------------

QByteArray setDateTimeText(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Tuesday 5 March 2024 at 14:07:09 gives "+2403051407092": two digits for each part, the year
    // without its century, and the weekday last. The date and time are used as when holds them,
    // with no change of time zone.
    return '+' + zeroFilled(d.year() % 100, 2) + zeroFilled(d.month(), 2) + zeroFilled(d.day(), 2)
           + zeroFilled(t.hour(), 2) + zeroFilled(t.minute(), 2) + zeroFilled(t.second(), 2) + weekdayDigit(d);
}

Steps setDateTime(const QDateTime& when)
{
    return {direct(setDateTimeText(when))};
}

Step readDateTime()
{
    Step s = step(QByteArrayLiteral("t"), SendWay::Request);
    s.numchars = 20;
    s.timeoutMs = 100;
    return s;
}

// --- PX Setup ------------------------------------------------------------------------

Steps vormGeneral(int recordLength, bool timeStamping, qint64 maxRecords)
{
    // A length of 8 with time stamping gives "\0081", and 500 records give "r00500".
    return {
        direct('\\' + zeroFilled(recordLength, 3) + flagDigit(timeStamping)),
        direct('r' + zeroFilled(maxRecords, 5), true),
    };
}

Steps keltGeneral(int recordLength, bool timeStamping, bool id1On, bool id2On)
{
    // The three flags are told apart only by position: length 12 with time stamping and the second
    // ID on gives "\012101".
    return {direct('\\' + zeroFilled(recordLength, 3) + flagDigit(timeStamping) + flagDigit(id1On) + flagDigit(id2On))};
}

Steps keltRs232Logging(bool on)
{
    return rs232Logging(on);
}

Steps duplicateRead(bool on)
{
    return {direct(onOff("d", on))};
}

Steps commaDelimited(bool on)
{
    return {direct(onOff("y", on))};
}

Steps keltIds(const QString& id1, const QString& id2)
{
    // Each command is the zero byte, the digit 1 or 2 and five characters of ID, so an ID of "12"
    // goes out first as "112   " after the zero byte.
    return {
        direct(nul("1") + idField(id1)),
        direct(nul("2") + idField(id2), true),
    };
}

Steps pxSetMode(bool wMode)
{
    return {direct(modeCommand(wMode ? ReaderMode::W : ReaderMode::PX))};
}

// --- GX Setup --------------------------------------------------------------------------

Steps gxGeneral(bool logging, bool print)
{
    // The leading zero byte matters: a plain '+' is how setDateTimeText starts its command.
    return {
        step(nul("+") + flagDigit(logging), SendWay::SendAck),
        step(nul("=") + flagDigit(print), SendWay::SendAck, true),
    };
}

Steps gxAges(int age1, int age2)
{
    // Both ages go out under the same code, so only the order of the steps tells them apart.
    return {
        step(nul("(") + zeroFilled(age1, 2), SendWay::SendAck),
        step(nul("(") + zeroFilled(age2, 2), SendWay::SendAck, true),
    };
}

// --- Barcode/Mag Setup -------------------------------------------------------------------

const QList<OnOff>& symbologies()
{
    // onOffSteps pairs these with the checked states by position, so a change of order here must
    // be made in the caller's list as well.
    static const QList<OnOff> boxes = {
        {"Check3", "Code 39", nul("AO"), nul("AF")}, {"Check4", "I 2 of 5", nul("HO"), nul("HF")},
        {"Check5", "2 of 5", nul("GO"), nul("GF")},  {"Check6", "Upca", nul("NO"), nul("NF")},
        {"Check7", "Ean13", nul("EO"), nul("EF")},   {"Check8", "Code128", nul("BO"), nul("BF")},
        {"Check9", "Codabar", nul("CO"), nul("CF")},
    };
    return boxes;
}

const QList<OnOff>& trackOptions()
{
    // On and off are stored as whole commands, since they do not differ by one fixed suffix: "M21"
    // stands against "M11", and "M2SE" against "M2SD".
    static const QList<OnOff> boxes = {
        {"Check14", "Track 1 Start/Stop", nul("M1SE"), nul("M1SD")},
        {"Check15", "Track 1 T2 Char Set", nul("M1C2"), nul("M1C1")},
        {"Check10", "Track 2 Start/Stop", nul("M2SE"), nul("M2SD")},
        {"Check11", "Track 2 \"C\" Start", nul("M2CO"), nul("M2CF")},
        {"Check12", "Xmit T2 First", nul("M21"), nul("M11")},
    };
    return boxes;
}

Steps onOffSteps(const QList<OnOff>& boxes, const QList<bool>& checked)
{
    Steps steps;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        // Every box sends a command, also when it is not checked. A state missing from the list
        // counts as off: seven boxes with three states give seven steps, the last four off.
        const bool on = i < checked.size() && checked.at(i);
        steps.append(step(on ? boxes.at(i).on : boxes.at(i).off, SendWay::SendAck, i > 0));
    }
    return steps;
}

Steps trackCommands(Tracks choice)
{
    // For a single track the other track's F command goes first and its own O command follows
    // under ifOk.
    switch (choice) {
    case Tracks::Track2:
        return {step(nul("M1F"), SendWay::SendAck), step(nul("M2O"), SendWay::SendAck, true)};
    case Tracks::Track1:
        return {step(nul("M2F"), SendWay::SendAck), step(nul("M1O"), SendWay::SendAck, true)};
    case Tracks::Both:
        break;
    }
    // Reached for Both, whose case leaves the switch, and for a value outside the enumeration.
    return {step(nul("M2O"), SendWay::SendAck), step(nul("M1O"), SendWay::SendAck, true)};
}

}  // namespace orv::cmd
