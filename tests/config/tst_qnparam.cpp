// The QN/QNR Setup screen as a widget against the simulated reader.

#include "config/ui/qnparamscreen.h"
#include "setuptest.h"

#include <QLabel>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
// The tests compare this message whole, so the carriage return between its two sentences counts: a
// line feed in its place would fail them.
const QString Confirm = QStringLiteral("This will delete all data in the reader\rDo you wish to continue?");

// Gives the tests the typed screen, so they can call its own accessors. The lookup result is
// passed on unchecked, which is why startUp verifies it before using it.
QnParamScreen* screen(Rig& rig)
{
    return rig.find<QnParamScreen>(QStringLiteral("qnparam"));
}

// Hands back a bool instead of checking for itself, because QVERIFY leaves the function with a
// plain return and so belongs in a void test. The caller wraps the result in QVERIFY, and the &&
// stops at the first field that could not be filled.
[[nodiscard]] bool fillGeneral(Rig& rig, const QString& record, const QString& relay, const QString& red)
{
    return type(rig, "Text2", record) && type(rig, "Text3", relay) && type(rig, "Text5", red);
}
}  // namespace

// Qt Test runs the private slots in the order they are declared, and uses a slot ending in _data
// as the table of rows for the slot of the same name. Each test builds its own rig, so no typed
// text, chosen option or reader state passes from one to the next.
class TestQnParam : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUp();
    void accessibleNames();

    void general_data();
    void general();
    void generalCancelSendsNothing();
    void generalStopsAtUnacknowledged();
    void generalNeedsReader();

    void setMode_data();
    void setMode();
    void logging_data();
    void logging();
    void loggingNotAcknowledged();
    void password();
};

void TestQnParam::startUp()
{
    Rig rig;
    QVERIFY(screen(rig));
    // Of the four mode buttons (7, 8, 9 and 5) none is checked at the start. setMode relies on
    // this for its row with no option, which simply leaves the choice out.
    for (const char* o : {"Option7", "Option8", "Option9", "Option5", "Option3", "Option14"})
        QVERIFY2(!rig.find<QRadioButton>(QString::fromLatin1(o))->isChecked(), o);
    // These two defaults matter to loggingNotAcknowledged, which clicks both Set buttons without
    // choosing an option and expects the RS232 message to say Off.
    QVERIFY(rig.find<QRadioButton>("Option4")->isChecked());
    QVERIFY(rig.find<QRadioButton>("Option13")->isChecked());
    for (const char* f : {"Text2", "Text3", "Text5", "Text15", "Text16"})
        QVERIFY2(rig.find<QLineEdit>(QString::fromLatin1(f))->text().isEmpty(), f);
    QCOMPARE(screen(rig)->headingLabel()->text(), QStringLiteral("QN/QNR Setup"));
    // Typing after the checks on empty fields shows that recordLengthText follows the field's
    // current content.
    QVERIFY(type(rig, "Text2", "12"));
    QCOMPARE(screen(rig)->recordLengthText(), QStringLiteral("12"));
}

void TestQnParam::accessibleNames()
{
    Rig rig;
    // Accessible names repeat (three buttons are called Set, and On and Off occur twice each), so
    // the controls are looked up by object name and the accessible name is only compared.
    const QList<std::pair<const char*, const char*>> names = {
        {"Option7", "W Mode"},      {"Option8", "QN Mode"},
        {"Option9", "QNR Mode"},    {"Option5", "Accum Mode"},
        {"Command11", "Set Mode"},  {"Option3", "On"},
        {"Option4", "Off"},         {"Command15", "Set"},
        {"Option13", "On"},         {"Option14", "Off"},
        {"Command16", "Set"},       {"Text2", "Record Length"},
        {"Text3", "Relay Time"},    {"Text5", "Red Led Time"},
        {"Command2", "Set"},        {"Text15", "Current Password"},
        {"Text16", "New Password"}, {"Command5", "Set Password"},
    };
    for (const auto& [object, name] : names) {
        QWidget* w = rig.find(QString::fromLatin1(object));
        QVERIFY2(w, object);
        QCOMPARE(accessibleName(w), QString::fromLatin1(name));
        // The test is on the Tab bit alone: a control that takes focus only by mouse click would
        // fail, while one with strong focus passes because that policy includes Tab.
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, object);
    }
}

// Each row gives the three texts typed and the exact commands they must turn into. Record length
// 8, relay time 3 and red led time 15 become \08, "03 and '15: one leading character for the
// setting, then the value padded to two digits.
void TestQnParam::general_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QList<int>>("gapsMs");  // time between the frames of the three commands
    const QList<QByteArray> example = {"V", "\\08", "\"03", "'15"};
    QTest::newRow("off") << false << 0 << "8"
                         << "3"
                         << "15" << example << QList<int>{100, 100};
    // An empty gap list switches the timing check off. Here each command waits for the reader's
    // acknowledgement, so there is no fixed pause to compare.
    QTest::newRow("on, reader 5") << true << 5 << "8"
                                  << "3"
                                  << "15" << example << QList<int>{};
    QTest::newRow("on, 127: no presence check")
        << true << 127 << "8"
        << "3"
        << "15" << QList<QByteArray>{"\\08", "\"03", "'15"} << QList<int>{100, 100};
    // The smallest value accepted in each field. The row after it holds the largest, and the
    // refusals just outside both ends are in TestRefusals.
    QTest::newRow("lowest") << false << 0 << "4"
                            << "1"
                            << "1" << QList<QByteArray>{"V", "\\04", "\"01", "'01"} << QList<int>{100, 100};
    QTest::newRow("highest") << false << 0 << "40"
                             << "99"
                             << "15" << QList<QByteArray>{"V", "\\40", "\"99", "'15"} << QList<int>{100, 100};
    // The commands are built from the number and not from the typed text: 008 still gives \08, and
    // 00003 gives "03.
    QTest::newRow("leading zeros typed") << false << 0 << "008"
                                         << "00003"
                                         << "015" << example << QList<int>{100, 100};
}

// Sets all three values in one click and checks, in turn, the prompts, the commands received, the
// raw bytes written, the timing and the effect on the simulated reader.
void TestQnParam::general()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, record);
    QFETCH(QString, relay);
    QFETCH(QString, red);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<int>, gapsMs);
    // The simulated reader has address 5 in each row, while the screen may use 0 or 127. The
    // checks at the end therefore also show that commands sent with Network Mode Off, or to 127,
    // reach it.
    ScreenRig rig(readers(net, {5}), address);
    rig.line.reader(5).accessRecords = {"0000000000001"};
    // 13 matches the stored record's length and differs from the record lengths in the table, so
    // the later comparison cannot pass unless the new length really arrived.
    rig.line.reader(5).recordSize = 13;
    QVERIFY(fillGeneral(rig, record, relay, red));
    QList<qint64> at;
    // Notes when each frame arrives, leaving out frames of a single byte such as a bare V, since
    // only the three setting commands are timed.
    rig.line.onFrame = [&](const QByteArray& frame) {
        if (frame.size() > 1)
            at.append(rig.pump.nowMs());
    };
    rig.clearWritten();
    // One reply is enough for two prompts: the first is a question, the second only reports the
    // result.
    rig.prompter.replies = {true};
    QVERIFY(rig.click(QStringLiteral("Command2")));
    QCOMPARE(rig.prompter.shown, (QStringList{Confirm, "Parameters have been set"}));
    QCOMPARE(rig.line.commands(), commands);
    QByteArray line;
    for (const QByteArray& c : commands) {
        line += framed(net, address, c);
        // With Network Mode On the program itself writes ACKB after the presence check. It does
        // not do so after the setting commands.
        if (net && c == "V")
            line += ACKB;
    }
    QCOMPARE(hex(rig.written()), hex(line));
    if (!gapsMs.isEmpty()) {
        // Counting back from the end picks the last three frames, so anything noted earlier does
        // not shift the comparison.
        const int first = int(at.size()) - 3;
        QCOMPARE(at[first + 1] - at[first], qint64(gapsMs[0]));
        QCOMPARE(at[first + 2] - at[first + 1], qint64(gapsMs[1]));
        QCOMPARE(rig.pump.nowMs(), at.last());  // no pause after the last one
    }
    // The reader takes the record length and loses its data.
    QCOMPARE(rig.line.reader(5).recordSize, record.toInt());
    QVERIFY(rig.line.reader(5).accessRecords.isEmpty());
}

// Saying no to the question must leave the line untouched, without even the V of the presence
// check. This fixes the order: ask first, then look for the reader.
void TestQnParam::generalCancelSendsNothing()
{
    for (bool net : {false, true}) {
        ScreenRig rig(readers(net, {5}), 5);
        QVERIFY(fillGeneral(rig, "8", "3", "15"));
        rig.clearWritten();
        rig.prompter.replies = {false};
        QVERIFY(rig.click(QStringLiteral("Command2")));
        QCOMPARE(rig.prompter.shown, QStringList{Confirm});
        QCOMPARE(hex(rig.written()), QByteArray());
    }
}

void TestQnParam::generalStopsAtUnacknowledged()
{
    // The reader acknowledges the presence check and the first command only.
    sim::Faults f;
    // The count includes the presence check: V is 1, \08 is 2 and "03 is 3. The refused command
    // still appears in the log because it was received, but '15 must not follow it.
    f.refuseNth = 3;
    ScreenRig rig(readers(true, {5}, f), 5);
    QVERIFY(fillGeneral(rig, "8", "3", "15"));
    rig.prompter.replies = {true};
    QVERIFY(rig.click(QStringLiteral("Command2")));
    QCOMPARE(rig.prompter.shown, (QStringList{Confirm, "Error communicating with reader"}));
    QCOMPARE(rig.line.commands(), (QList<QByteArray>{"V", "\\08", "\"03"}));
}

// The silent reader receives the V but does not answer, so the click ends there in both network
// modes and none of the settings goes out.
void TestQnParam::generalNeedsReader()
{
    sim::Faults f;
    f.silent = true;
    for (bool net : {false, true}) {
        ScreenRig rig(readers(net, {5}, f), 5);
        QVERIFY(fillGeneral(rig, "8", "3", "15"));
        rig.prompter.replies = {true};
        QVERIFY(rig.click(QStringLiteral("Command2")));
        QCOMPARE(rig.prompter.shown, (QStringList{Confirm, "Reader is not Connected"}));
        QCOMPARE(rig.line.commands(), QList<QByteArray>{"V"});
    }
}

void TestQnParam::setMode_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("option");  // empty: none chosen
    // A plain literal streamed into a row is stored as a QString, so the cells of this column must
    // be written as QByteArray or the row would not match the column type.
    QTest::addColumn<QByteArray>("line");
    // With Network Mode On a frame is the address plus 80 hex, 02, the text and 03. Address 5
    // gives 85 and 127 gives ff, and 56 is the letter V. With it off, the text is simply followed
    // by a carriage return.
    const QByteArray presenceOn = QByteArray::fromHex("85025603") + ACKB;
    QTest::newRow("QNR, off") << false << 0 << "Option9" << QByteArray("V\r|4\r");
    QTest::newRow("W, off") << false << 0 << "Option7" << QByteArray("V\r|1\r");
    // 7c is the bar and 33 the digit 3. Across the rows, W sends 1, QN 3, QNR 4 and Accum 5.
    QTest::newRow("QN, on") << true << 5 << "Option8" << presenceOn + QByteArray::fromHex("85027c3303");
    QTest::newRow("Accum, on") << true << 5 << "Option5" << presenceOn + QByteArray::fromHex("85027c3503");
    QTest::newRow("none chosen: the bar alone") << false << 0 << "" << QByteArray("V\r|\r");
    QTest::newRow("127: no presence check") << true << 127 << "Option9" << QByteArray::fromHex("ff027c3403");
}

void TestQnParam::setMode()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, option);
    QFETCH(QByteArray, line);
    ScreenRig rig(readers(net, {5}), address);
    if (!option.isEmpty())
        QVERIFY(choose(rig, option.toLatin1().constData()));
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command11")));
    QCOMPARE(rig.prompter.shown, QStringList{" Mode Set in Reader "});
    QCOMPARE(hex(rig.written()), hex(line));
}

void TestQnParam::logging_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // Three link settings times four option choices make twelve rows. The mode text only goes into
    // the row name, so that a failure tells which combination it was.
    for (const auto& [net, address] : {std::pair{false, 0}, std::pair{true, 5}, std::pair{true, 127}}) {
        const char* mode = !net ? "off" : address == 127 ? "on, 127" : "on, reader 5";
        QTest::addRow("RS232 on, %s", mode) << net << address << "Command15"
                                            << "Option3" << QByteArray("s1") << " RS232 Logging Option is On ";
        QTest::addRow("RS232 off, %s", mode) << net << address << "Command15"
                                             << "Option4" << QByteArray("s0") << " RS232 Logging Option is Off ";
        QTest::addRow("bad on, %s", mode) << net << address << "Command16"
                                          << "Option13" << QByteArray(":1") << " Bad Logging Option Set ";
        QTest::addRow("bad off, %s", mode) << net << address << "Command16"
                                           << "Option14" << QByteArray(":0") << " Bad Logging Option Reset ";
    }
}

void TestQnParam::logging()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, button);
    QFETCH(QString, option);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    ScreenRig rig(readers(net, {5}), address);
    QVERIFY(choose(rig, option.toLatin1().constData()));
    rig.clearWritten();
    // Taken just before the click, so any wait inside the handler shows up as a difference.
    const qint64 t0 = rig.pump.nowMs();
    QVERIFY(rig.click(button));
    QCOMPARE(rig.prompter.shown, QStringList{message});
    QCOMPARE(hex(rig.written()), hex(framed(net, address, text)));  // no presence check
    if (!net || address == 127)
        QCOMPARE(rig.pump.nowMs(), t0);  // nothing awaited, no pause
    // The text splits into a key and a value: for s1 the reader must hold 1 under s, and for :0 it
    // must hold 0 under the colon.
    const QByteArray key = text.left(1);
    QCOMPARE(rig.line.reader(5).settings[key], text.right(1));
}

void TestQnParam::loggingNotAcknowledged()
{
    // With no reader attached, Network Mode Off still reports the option set;
    // Network Mode On waits for the acknowledgement and reports its absence.
    sim::Faults f;
    f.silent = true;
    ScreenRig off(readers(false, {5}, f), 0);
    QVERIFY(off.click(QStringLiteral("Command15")));
    QCOMPARE(off.prompter.shown, QStringList{" RS232 Logging Option is Off "});
    ScreenRig on(readers(true, {5}, f), 5);
    QVERIFY(on.click(QStringLiteral("Command16")));
    QCOMPARE(on.prompter.shown, QStringList{"Error communicating with reader"});
}

// Both fields take the text, yet the button only shows a notice and writes nothing to the line.
void TestQnParam::password()
{
    ScreenRig rig(readers(false, {5}), 0);
    QVERIFY(type(rig, "Text15", "abc"));
    QVERIFY(type(rig, "Text16", "12345"));
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command5")));
    QCOMPARE(rig.prompter.shown, QStringList{"This feature is not yet operational"});
    QCOMPARE(hex(rig.written()), QByteArray());
}

// Supplies main with the application object that the widgets need before any rig is built.
QTEST_MAIN(TestQnParam)
#include "tst_qnparam.moc"
