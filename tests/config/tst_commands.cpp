/*
 * Pins down, byte for byte, the command texts that the cmd functions build and the way each step
 * is to be sent, without opening a line or a window. Most tests come in pairs: a _data slot fills
 * a table of inputs or finished results beside hand-written expectations, and the slot of the same
 * name runs once per row. The button tests look a button up in the program's own table by object
 * name or caption, then check what it would send. Bytes are mostly compared as spaced hex, so that
 * a leading NUL or a control byte stays visible when a row fails.
 */
#include "config/commands.h"
#include "link/framing.h"

#include <QTest>

using namespace orv;
using namespace orv::cmd;

// Registers SendWay with Qt's meta-type system, through which table columns store and fetch their
// values. The macro specialises a Qt template, so it stands outside any namespace and needs the
// full name.
Q_DECLARE_METATYPE(orv::cmd::SendWay)

namespace {

// Gives two lower-case digits per byte with a blank between, so expected hex in the tables must be
// lower case too: NUL followed by "LRE05" becomes "00 4c 52 45 30 35".
QByteArray hexOf(const QByteArray& b)
{
    return b.toHex(' ');
}

// Builds the NUL by count because a literal such as "\0DA1", passed as a C string, would end at
// its first byte and give an empty text.
QByteArray nul(const char* s)
{
    return QByteArray(1, '\0') + s;
}

// Compares the characters, not the pointers, and returns the first match or null. The result
// points into the table that diagButtons() gives, so callers must check for null and must not keep
// it beyond that table's life.
const Button* diagButton(const char* object)
{
    for (const Button& b : diagButtons())
        if (qstrcmp(b.object, object) == 0)
            return &b;
    return nullptr;
}

// Same lookup by caption. The first match wins, so a caption used twice would hide the second
// button from these tests.
const WSetupButton* wsetupButton(const char* caption)
{
    for (const WSetupButton& b : wsetupButtons())
        if (qstrcmp(b.caption, caption) == 0)
            return &b;
    return nullptr;
}

// Runs the button's own code and field kind over the typed text, as the table defines them. An
// unknown caption and a refused field come back as ordinary words, so a row fails on a comparison
// instead of reading a null pointer or an empty optional.
QByteArray wsetup(const char* caption, const QString& field = {})
{
    const WSetupButton* b = wsetupButton(caption);
    if (!b)
        return "no such button";
    return wsetupText(b->code, b->field, field).value_or("refused");
}

// The bar between steps keeps their boundaries in the comparison: the same bytes split differently
// over the steps would not match. Only the texts are covered; way and ifOk need checks of their
// own.
QByteArray texts(const Steps& steps)
{
    QByteArrayList parts;
    for (const Step& s : steps)
        parts << hexOf(s.text);
    return parts.join(" | ");
}

}  // namespace

// Qt Test pairs the slots by name: fooBar_data runs first and fills the rows that fooBar fetches,
// so renaming one without the other leaves its QFETCH without a column.
class TestCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workedExamples_data();
    void workedExamples();
    void fieldKinds_data();
    void fieldKinds();
    void charCodes_data();
    void charCodes();
    void diagnostics_data();
    void diagnostics();
    void wsetupTable_data();
    void wsetupTable();
    void wsetupRefusals();
    void multiCommandButtons_data();
    void multiCommandButtons();
    void dateTime_data();
    void dateTime();
};

void TestCommands::workedExamples_data()
{
    // got: the bytes built, in hex; expected: the bytes as the reference writes them.
    QTest::addColumn<QByteArray>("got");
    QTest::addColumn<QByteArray>("expected");
    // One command serves three rows: "5" is filled to "05", then the same bytes are framed for
    // both network modes.
    const QByteArray redLed5 = wsetup("Good Read Red Led Time", "5");
    QTest::newRow("Good Read Red Led Time 5") << hexOf(redLed5) << QByteArray("00 4c 52 45 30 35");
    QTest::newRow("... framed, Network Mode Off")
        << hexOf(frameCommand(redLed5, false, 0x80)) << QByteArray("00 4c 52 45 30 35 0d");
    // The address byte is 0x80 + 5 = 0x85, followed by STX, the unchanged text with its NUL, and
    // ETX. In the row above, the 0x80 passed in leaves no trace, and only a CR is added.
    QTest::newRow("... framed, Network Mode On, reader 5")
        << hexOf(frameCommand(redLed5, true, 0x85)) << QByteArray("85 02 00 4c 52 45 30 35 03");
    QTest::newRow("Keyboard Prefix A") << hexOf(wsetup("Keyboard Prefix", "A")) << QByteArray("00 4b 50 30 36 35");
    QTest::newRow("Set Reader Address 7")
        << hexOf(wsetup("Set Reader Address", "7")) << QByteArray("00 49 41 30 30 37");
    QTest::newRow("Set Date/Time Mon 5 Mar 2001 14:07:09")
        << setDateTimeText(QDateTime(QDate(2001, 3, 5), QTime(14, 7, 9))) << QByteArray("+0103051407091");
    QTest::newRow("Kelt ID 1 AB") << hexOf(keltIds("AB", "").at(0).text) << QByteArray("00 31 41 42 20 20 20");
    // Traced: 5c, then 12 as three digits (30 31 32), then one digit per flag: 31 for stamping, 31
    // for ID 1, 30 for ID 2.
    QTest::newRow("Kelt General 12, stamping, ID 1 on, ID 2 off")
        << hexOf(keltGeneral(12, true, true, false).at(0).text) << QByteArray("5c 30 31 32 31 31 30");
    QTest::newRow("QN General 8/3/15") << texts(qnGeneral(8, 3, 15)) << QByteArray("5c 30 38 | 22 30 33 | 27 31 35");
}

void TestCommands::workedExamples()
{
    QFETCH(QByteArray, got);
    QFETCH(QByteArray, expected);
    QCOMPARE(got, expected);
}

void TestCommands::fieldKinds_data()
{
    QTest::addColumn<QByteArray>("got");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two-digit 7") << twoDigitField("7") << QByteArray("07");
    QTest::newRow("two-digit blank") << twoDigitField("") << QByteArray("00");
    // Two blanks already fill the width, so filling by length alone would send them as they are;
    // the field must count as empty and give "00".
    QTest::newRow("two-digit blanks only") << twoDigitField("  ") << QByteArray("00");
    QTest::newRow("two-digit 12 unchanged") << twoDigitField("12") << QByteArray("12");
    QTest::newRow("three-digit 45") << threeDigitField("45") << QByteArray("045");
    QTest::newRow("three-digit 7") << threeDigitField("7") << QByteArray("007");
    QTest::newRow("three-digit blank") << threeDigitField(" ") << QByteArray("000");
    QTest::newRow("three-digit 126 unchanged") << threeDigitField("126") << QByteArray("126");
    QTest::newRow("zero-filled 3 to 2") << zeroFilled(3, 2) << QByteArray("03");
    QTest::newRow("zero-filled 2000 to 5") << zeroFilled(2000, 5) << QByteArray("02000");
    QTest::newRow("zero-filled 0 to 5") << zeroFilled(0, 5) << QByteArray("00000");
    // The width is a minimum. Cutting 150 to two digits would send a different number, so the
    // third digit stays, unlike an ID, which is cut to five.
    QTest::newRow("zero-filled keeps extra digits") << zeroFilled(150, 2) << QByteArray("150");
    QTest::newRow("flag on") << flagDigit(true) << QByteArray("1");
    QTest::newRow("flag off") << flagDigit(false) << QByteArray("0");
    QTest::newRow("ID blank is five blanks") << idField("") << QByteArray("     ");
    QTest::newRow("ID AB") << idField("AB") << QByteArray("AB   ");
    QTest::newRow("ID 12345") << idField("12345") << QByteArray("12345");
    QTest::newRow("ID cut to five") << idField("ABCDEFG") << QByteArray("ABCDE");
    // In UTF-8 this character would take two bytes, c3 a9, and the field would no longer be five
    // bytes of one character each.
    QTest::newRow("ID Latin-1 stays one byte") << idField(QStringLiteral("\u00e9")) << QByteArray("\xe9    ");
    // Monday counts as 1 and Sunday as 7, the numbering of QDate::dayOfWeek(), not one that starts
    // at Sunday with 0.
    QTest::newRow("weekday Monday") << weekdayDigit(QDate(2001, 3, 5)) << QByteArray("1");
    QTest::newRow("weekday Sunday") << weekdayDigit(QDate(2001, 3, 11)) << QByteArray("7");
}

void TestCommands::fieldKinds()
{
    QFETCH(QByteArray, got);
    QFETCH(QByteArray, expected);
    QCOMPARE(got, expected);
}

void TestCommands::charCodes_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("expected");  // empty: no code
    QTest::newRow("A") << "A" << QByteArray("065");
    QTest::newRow("digit 1") << "1" << QByteArray("049");
    QTest::newRow("blank") << " " << QByteArray("032");
    QTest::newRow("e acute (Latin-1 range)") << QStringLiteral("\u00e9") << QByteArray("233");
    QTest::newRow("y diaeresis 255") << QStringLiteral("\u00ff") << QByteArray("255");
    // The code is the character's place in Windows-1252, not its Unicode value: U+20AC is 8364 but
    // sits at 128 there, and U+2019 at 146.
    QTest::newRow("euro sign is 128") << QStringLiteral("\u20ac") << QByteArray("128");
    QTest::newRow("right quote is 146") << QStringLiteral("\u2019") << QByteArray("146");
    QTest::newRow("Cyrillic has no code") << QStringLiteral("\u0436") << QByteArray();
    // Taking the Unicode value here would give 128, the code that belongs to the euro sign, so the
    // character must have none.
    QTest::newRow("C1 control without a 1252 glyph") << QStringLiteral("\u0080") << QByteArray();
}

void TestCommands::charCodes()
{
    QFETCH(QString, character);
    QFETCH(QByteArray, expected);
    const auto got = charCode(character.at(0));
    // An empty expectation asks for no value at all; an optional that holds an empty text would
    // fail here.
    if (expected.isEmpty())
        QVERIFY(!got);
    else
        QCOMPARE(got.value_or("none"), expected);
}

void TestCommands::diagnostics_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("texts");
    QTest::addColumn<SendWay>("way");
    // Joins the expected texts in the same form as the texts() helper, so that a whole button
    // compares as one string. The caption doubles as the row's name and must therefore be
    // distinct.
    auto row = [](const char* object, const char* caption, QByteArrayList texts, SendWay way) {
        QByteArrayList hex;
        for (const QByteArray& t : texts)
            hex << hexOf(t);
        QTest::newRow(caption) << QByteArray(object) << QString::fromLatin1(caption) << hex.join(" | ") << way;
    };
    const SendWay A = SendWay::SendAck;
    row("Command18", "Reader Identification", {"V"}, SendWay::Request);
    row("Command14", "Reset Reader", {nul("U")}, SendWay::Send);
    row("Command22", "Test Display", {"D1234ABCD"}, A);
    row("Command23", "Test Clock Display", {"T5678"}, A);
    row("Command24", "Red Led On", {"}00"}, A);
    row("Command27", "Red Led Off", {"{00"}, A);
    row("Command28", "Green Led On", {"]00"}, A);
    row("Command29", "Green Led Off", {"[00"}, A);
    row("Command30", "Test Relay", {"!01"}, A);
    row("Command31", "Test Speaker", {"&50"}, A);
    row("Command33", "Blink Red Led", {")00"}, A);
    row("Command34", "Blink Green Led", {">50"}, A);
    row("Command35", "W Mode", {"|1"}, A);
    row("Command36", "QN Mode", {"|3"}, A);
    row("Command37", "QNR Mode", {"|4"}, A);
    row("Command38", "Accum Mode", {"|5"}, A);
    row("Command32", "Auto Sense Inputs", {nul("DA1"), nul("DA2")}, A);
    // The same text is expected twice. Merging the two steps into one would fail this row.
    row("Command39", "No Auto Sense Inputs", {nul("DA0"), nul("DA0")}, A);
    row("Command40", "Protocol Mode", {nul("ITP")}, A);
    row("Command41", "No Protocol Mode", {nul("ITN")}, A);
}

void TestCommands::diagnostics()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, caption);
    QFETCH(QByteArray, texts);
    QFETCH(SendWay, way);
    const Button* b = diagButton(object.constData());
    // QVERIFY leaves the slot on failure, so the null pointer is never followed below.
    QVERIFY(b);
    QCOMPARE(QString::fromLatin1(b->caption), caption);
    // The fetched column named texts hides the helper of that name inside this slot; the leading
    // :: reaches the helper.
    QCOMPARE(::texts(b->steps), texts);
    for (const Step& s : b->steps) {
        QCOMPARE(s.way, way);
        QVERIFY2(!s.ifOk, "a Diagnostics command never depends on the one before");
    }
    // Only the Reader Identification row is a Request. Its at(0) is in range because the
    // comparison of texts above has already established the single step.
    if (way == SendWay::Request) {
        QCOMPARE(b->steps.at(0).numchars, 55);
        QCOMPARE(b->steps.at(0).timeoutMs, 250);
    }
}

void TestCommands::wsetupTable_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QByteArray>("fieldObject");
    QTest::addColumn<QByteArray>("expected");
    // The defaults describe a button without a field: no field object, nothing typed, nothing
    // after the code. The param is written out by hand, so the filling of the field is really
    // tested and not repeated.
    auto row = [](const char* object, const char* caption, const char* code, const char* fieldObject = "",
                  const char* field = "", const char* param = "") {
        QTest::newRow(caption) << QString::fromLatin1(caption) << QString::fromLatin1(field) << QByteArray(object)
                               << QByteArray(fieldObject) << nul(code) + param;
    };
    row("Command42", "Sense 1 Auto", "DA1");
    row("Command46", "Sense 2 Auto", "DA2");
    row("Command44", "Sense Inputs Off", "DA0");
    row("Command43", "Sense Input Delay Time", "D", "Text10", "3", "03");
    row("Command45", "Keyboard Enable Beep", "KSE");
    row("Command47", "Keyboard Disable Beep", "KSD");
    // The typed 1 is sent as a character code, "049", and not as the number 1.
    row("Command48", "Keyboard Prefix", "KP", "Text11", "1", "049");
    row("Command49", "Power Up Red Led On", "LRO");
    row("Command50", "Power Up Red Led Off", "LRF");
    row("Command51", "Power Up Grn Led On", "LGO");
    row("Command52", "Power Up Grn Led Off", "LGF");
    row("Command53", "Good Read Red Led Time", "LRE", "Text12", "12", "12");
    row("Command54", "Good Read Grn Led Time", "LGE", "Text13", "", "00");
    // An empty time field is not refused but sent as "00".
    row("Command55", "Good Read Red Led Off", "LRD");
    row("Command56", "Good Read Grn Led Off", "LGD");
    row("Command57", "Good Read Relay Time", "RTE", "Text14", "5", "05");
    row("Command58", "No Relay for Good Read", "RTD");
    row("Command59", "Good Read Spkr On Time", "STE", "Text17", "49", "49");
    row("Command60", "No Spkr for Good Read", "STD");
    row("Command61", "Set Reader Address", "IA", "Text18", "126", "126");
    row("Command62", "C/R Terminator On", "ICE");
    row("Command63", "C/R Terminator Off", "ICD");
    row("Command64", "7 Bits Even", "IBE");
    row("Command65", "7 Bits Odd", "IBO");
    row("Command66", "8 Bits NP", "IBN");
    row("Command67", "1200 Baud", "IB3");
    row("Command68", "2400 Baud", "IB4");
    row("Command69", "4800 Baud", "IB5");
    row("Command70", "9600 Baud", "IB6");
    row("Command71", "19200 Baud", "IB7");
}

void TestCommands::wsetupTable()
{
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QByteArray, object);
    QFETCH(QByteArray, fieldObject);
    QFETCH(QByteArray, expected);
    const WSetupButton* b = wsetupButton(caption.toLatin1().constData());
    QVERIFY(b);
    QCOMPARE(QByteArray(b->object), object);
    // A button without a field may hold a null pointer here; it is compared as empty text, which
    // is what the row's default gives.
    QCOMPARE(QByteArray(b->fieldObject ? b->fieldObject : ""), fieldObject);
    QCOMPARE(hexOf(wsetupText(b->code, b->field, field).value_or("refused")), hexOf(expected));
}

void TestCommands::wsetupRefusals()
{
    // The table above has 30 rows, Command42 to Command71. This count makes an added button fail
    // until it has a row there too.
    QCOMPARE(wsetupButtons().size(), 30);
    QCOMPARE(wsetup("Keyboard Prefix", ""), QByteArray("refused"));
    // A blank does have a character code, "032", yet as a prefix it is refused just like an empty
    // field.
    QCOMPARE(wsetup("Keyboard Prefix", " "), QByteArray("refused"));
    QCOMPARE(wsetup("Keyboard Prefix", QStringLiteral("\u0436")), QByteArray("refused"));
    // An empty address, by contrast, is filled to "000" and accepted.
    QCOMPARE(hexOf(wsetup("Set Reader Address", "")), hexOf(nul("IA000")));
    QCOMPARE(hexOf(wsetup("Set Reader Address", "45")), hexOf(nul("IA045")));
}

void TestCommands::multiCommandButtons_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<SendWay>("way");
    const SendWay D = SendWay::Direct;
    const SendWay A = SendWay::SendAck;
    QTest::newRow("QN Set Mode QNR") << qnSetMode(ReaderMode::QNR) << QByteArrayList{"|4"} << D;
    // With no mode chosen the command still goes out, as the bare bar without a digit.
    QTest::newRow("QN Set Mode, none chosen") << qnSetMode(std::nullopt) << QByteArrayList{"|"} << D;
    QTest::newRow("RS232 logging on") << rs232Logging(true) << QByteArrayList{"s1"} << D;
    QTest::newRow("RS232 logging off") << rs232Logging(false) << QByteArrayList{"s0"} << D;
    QTest::newRow("bad logging on") << badLogging(true) << QByteArrayList{":1"} << D;
    QTest::newRow("bad logging off") << badLogging(false) << QByteArrayList{":0"} << D;
    QTest::newRow("QN General 4/1/1") << qnGeneral(4, 1, 1) << QByteArrayList{"\\04", "\"01", "'01"} << D;
    // The first text is 150 in three digits plus 1 for stamping; the second is 2000 filled to five
    // digits.
    QTest::newRow("Vorm 150, 2000, stamping")
        << vormGeneral(150, true, 2000) << QByteArrayList{"\\1501", "r02000"} << D;
    QTest::newRow("Vorm 4, empty max records, no stamping")
        << vormGeneral(4, false, 0) << QByteArrayList{"\\0040", "r00000"} << D;
    QTest::newRow("Kelt 30, all off") << keltGeneral(30, false, false, false) << QByteArrayList{"\\030000"} << D;
    QTest::newRow("Kelt logging on") << keltRs232Logging(true) << QByteArrayList{"s1"} << D;
    QTest::newRow("duplicate read on") << duplicateRead(true) << QByteArrayList{"d1"} << D;
    QTest::newRow("duplicate read off") << duplicateRead(false) << QByteArrayList{"d0"} << D;
    QTest::newRow("comma delimited on") << commaDelimited(true) << QByteArrayList{"y1"} << D;
    QTest::newRow("comma delimited off") << commaDelimited(false) << QByteArrayList{"y0"} << D;
    QTest::newRow("Kelt IDs AB and 12345")
        << keltIds("AB", "12345") << QByteArrayList{nul("1AB   "), nul("212345")} << D;
    QTest::newRow("Kelt IDs blank") << keltIds("", "") << QByteArrayList{nul("1     "), nul("2     ")} << D;
    QTest::newRow("PX mode W") << pxSetMode(true) << QByteArrayList{"|1"} << D;
    QTest::newRow("PX mode PX") << pxSetMode(false) << QByteArrayList{"|2"} << D;
    QTest::newRow("GX general both clear") << gxGeneral(false, false) << QByteArrayList{nul("+0"), nul("=0")} << A;
    QTest::newRow("GX general both set") << gxGeneral(true, true) << QByteArrayList{nul("+1"), nul("=1")} << A;
    // Both ages go out under the same character, so only the order of the two steps tells them
    // apart.
    QTest::newRow("GX ages 21, 18") << gxAges(21, 18) << QByteArrayList{nul("(21"), nul("(18")} << A;
    QTest::newRow("GX ages 7, 0") << gxAges(7, 0) << QByteArrayList{nul("(07"), nul("(00")} << A;
    // The flags follow the order of symbologies(): the first gives "AO" and the last "CO". A clear
    // flag still sends a command, ending in F, so that earlier settings are switched off.
    QTest::newRow("Barcode: Code 39 and Codabar")
        << onOffSteps(symbologies(), {true, false, false, false, false, false, true})
        << QByteArrayList{nul("AO"), nul("HF"), nul("GF"), nul("NF"), nul("EF"), nul("BF"), nul("CO")} << A;
    QTest::newRow("Barcode: all on") << onOffSteps(symbologies(), {true, true, true, true, true, true, true})
                                     << QByteArrayList{nul("AO"), nul("HO"), nul("GO"), nul("NO"),
                                                       nul("EO"), nul("BO"), nul("CO")}
                                     << A;
    // The unwanted track is switched off before the wanted one is switched on; the order is part
    // of what is checked.
    QTest::newRow("Track 2") << trackCommands(Tracks::Track2) << QByteArrayList{nul("M1F"), nul("M2O")} << A;
    QTest::newRow("Track 1") << trackCommands(Tracks::Track1) << QByteArrayList{nul("M2F"), nul("M1O")} << A;
    QTest::newRow("Tracks 1/2 or none") << trackCommands(Tracks::Both) << QByteArrayList{nul("M2O"), nul("M1O")} << A;
    // The on and off texts of an option share no common ending: E against D, 2 against 1, O
    // against F, and "M21" against "M11". Each option therefore needs both texts checked.
    QTest::newRow("track options all checked")
        << onOffSteps(trackOptions(), {true, true, true, true, true})
        << QByteArrayList{nul("M1SE"), nul("M1C2"), nul("M2SE"), nul("M2CO"), nul("M21")} << A;
    QTest::newRow("track options all clear")
        << onOffSteps(trackOptions(), {false, false, false, false, false})
        << QByteArrayList{nul("M1SD"), nul("M1C1"), nul("M2SD"), nul("M2CF"), nul("M11")} << A;
}

void TestCommands::multiCommandButtons()
{
    QFETCH(Steps, steps);
    QFETCH(QByteArrayList, expected);
    QFETCH(SendWay, way);
    // Must come before the loop: it ends the slot on a difference, which keeps expected.at(i) in
    // range.
    QCOMPARE(steps.size(), expected.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QCOMPARE(hexOf(steps.at(i).text), hexOf(expected.at(i)));
        QCOMPARE(steps.at(i).way, way);
        // Every later command of these buttons waits for the one before.
        QCOMPARE(steps.at(i).ifOk, i > 0);
    }
}

// Fixed moments keep the result independent of the clock. The text is a plus sign, then year,
// month, day, hour, minute and second in two digits each, then the weekday digit.
void TestCommands::dateTime_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Monday") << QDateTime(QDate(2001, 3, 5), QTime(14, 7, 9)) << QByteArray("+0103051407091");
    QTest::newRow("Sunday") << QDateTime(QDate(2001, 3, 11), QTime(0, 0, 0)) << QByteArray("+0103110000007");
    // Only the last two digits of the year are sent, 99 for 1999; the closing 5 is the weekday, a
    // Friday.
    QTest::newRow("end of the century year")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << QByteArray("+9912312359595");
}

void TestCommands::dateTime()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, expected);
    const Steps steps = setDateTime(when);
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).text, expected);
    // One sign, twelve digits of date and time and one weekday digit make 14; a part that lost its
    // leading zero would shorten the text.
    QCOMPARE(steps.at(0).text.size(), 14);
    QCOMPARE(steps.at(0).way, SendWay::Direct);
    // Setting the clock is a Direct step, while reading it is a Request with its own limits, 20
    // and 100 against the 55 and 250 of Reader Identification.
    const Step read = readDateTime();
    QCOMPARE(read.text, QByteArray("t"));
    QCOMPARE(read.way, SendWay::Request);
    QCOMPARE(read.numchars, 20);
    QCOMPARE(read.timeoutMs, 100);
}

// Creates no application object, so tests added here must not rely on one, for instance for
// widgets. The moc output is included below because a Q_OBJECT class defined in a .cpp file needs
// it in the same unit.
QTEST_APPLESS_MAIN(TestCommands)
#include "tst_commands.moc"
