// The PX Setup screen as a widget against the simulated reader.

#include "config/ui/pxsetupscreen.h"
#include "setuptest.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
// The line break is a carriage return, and the tests compare the whole text, so changing it on the
// screen means changing it here.
const QString Confirm = QStringLiteral("This will delete all data in the reader\rDo you wish to continue?");

/// What the program writes for these commands, the presence check included
/// where it is made (its reply is acknowledged in Network Mode On).
QByteArray lineFor(bool net, int address, const QList<QByteArray>& commands)
{
    QByteArray line;
    // For reader 5 and the list V, \012110 the result is the V frame, one ACK and the frame of the
    // setting. With the network off, or at 127 where no V is listed, no ACK is added.
    for (const QByteArray& c : commands) {
        line += framed(net, address, c);
        if (net && c == "V")
            line += ACKB;
    }
    return line;
}
}  // namespace

class TestPxSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUp();
    void accessibleNames();

    void vorm_data();
    void vorm();
    void kelt_data();
    void kelt();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void generalNeedsReader();
    void oneSetting_data();
    void oneSetting();
    void ids_data();
    void ids();
    void unacknowledgedStops_data();
    void unacknowledgedStops();
};

void TestPxSetup::startUp()
{
    Rig rig;
    // One option of each pair starts chosen: time stamping on in both groups, logging, duplicate
    // read and comma delimiting off, and PX rather than W. Tests that choose nothing rely on
    // these, such as the d0 row of unacknowledgedStops.
    for (const char* o : {"Option6", "Option12", "Option15", "Option33", "Option34", "Option37"})
        QVERIFY2(rig.find<QRadioButton>(QString::fromLatin1(o))->isChecked(), o);
    for (const char* o : {"Option10", "Option11", "Option26", "Option27", "Option35", "Option36"})
        QVERIFY2(!rig.find<QRadioButton>(QString::fromLatin1(o))->isChecked(), o);
    QVERIFY(!rig.find<QCheckBox>("Check1")->isChecked());
    QVERIFY(!rig.find<QCheckBox>("Check2")->isChecked());
    for (const char* f : {"Text19", "Text20", "Text21", "Text22", "Text23"})
        QVERIFY2(rig.find<QLineEdit>(QString::fromLatin1(f))->text().isEmpty(), f);
    // No command reads the IDs back: the button is there but does nothing.
    QVERIFY(!rig.find<QPushButton>("Command77")->isEnabled());
    QCOMPARE(rig.find<PxSetupScreen>("pxsetup")->headingLabel()->text(), QStringLiteral("PX Setup"));
}

void TestPxSetup::accessibleNames()
{
    Rig rig;
    // Record Length and the Time Stamping names occur in both groups, so the object name is what
    // tells Text21 from Text19 and Option6 from Option12.
    const QList<std::pair<const char*, const char*>> names = {
        {"Text21", "Record Length"},
        {"Text20", "Max Records"},
        {"Option6", "Time Stamping On"},
        {"Option10", "Time Stamping Off"},
        {"Command20", "Set"},
        {"Text19", "Record Length"},
        {"Option12", "Time Stamping On"},
        {"Option11", "Time Stamping Off"},
        {"Check1", "ID 1 On"},
        {"Check2", "ID 2 On"},
        {"Command72", "Set"},
        {"Option26", "RS232 Logging On"},
        {"Option15", "RS232 Logging Off"},
        {"Command73", "Set"},
        {"Option27", "Duplicate Read On"},
        {"Option33", "Duplicate Read Off"},
        {"Command74", "Set"},
        {"Option35", "Comma Delimited On"},
        {"Option34", "Comma Delimited Off"},
        {"Command75", "Set"},
        {"Text22", "ID 1"},
        {"Text23", "ID 2"},
        {"Command76", "Set"},
        {"Command77", "Read"},
        {"Option36", "W"},
        {"Option37", "PX"},
        {"Command80", "Set"},
    };
    for (const auto& [object, name] : names) {
        QWidget* w = rig.find(QString::fromLatin1(object));
        QVERIFY2(w, object);
        QCOMPARE(accessibleName(w), QString::fromLatin1(name));
    }
}

// The first text is a backslash, the record length in three digits and 1 or 0 for time stamping:
// 150 with stamping gives \1501, 12 without gives \0120. The second is r and five digits, so an
// empty field gives r00000. The pause is 100 ms for each of these two commands where no
// acknowledgement is awaited, hence 200 or 0; the V adds none.
void TestPxSetup::vorm_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("maxRecords");
    QTest::addColumn<bool>("stampOff");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<int>("pausedMs");
    QTest::newRow("off") << false << 0 << "150"
                         << "2000" << false << QList<QByteArray>{"V", "\\1501", "r02000"} << 200;
    QTest::newRow("on, reader 5") << true << 5 << "150"
                                  << "2000" << false << QList<QByteArray>{"V", "\\1501", "r02000"} << 0;
    // Nobody answers the global address, so a presence check there could not succeed and no V is
    // expected. The value 32767 fills all five digits.
    QTest::newRow("on, 127: no presence check, pauses")
        << true << 127 << "4"
        << "32767" << true << QList<QByteArray>{"\\0040", "r32767"} << 200;
    QTest::newRow("empty max records") << false << 0 << "12"
                                       << "" << true << QList<QByteArray>{"V", "\\0120", "r00000"} << 200;
}

void TestPxSetup::vorm()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, record);
    QFETCH(QString, maxRecords);
    QFETCH(bool, stampOff);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(int, pausedMs);
    ScreenRig rig(readers(net, {5}), address);
    // The planted record makes the erasing visible; with an empty log the last check would prove
    // nothing.
    rig.line.reader(5).log = {"a log record"};
    QVERIFY(type(rig, "Text21", record));
    QVERIFY(type(rig, "Text20", maxRecords));
    if (stampOff)
        QVERIFY(choose(rig, "Option10"));
    rig.clearWritten();
    // The answer has to be queued before the click, because the question comes up while the click
    // is handled. The closing message needs none.
    rig.prompter.replies = {true};
    // The total runs on from the start of the rig, so only the difference belongs to the click.
    const int slept = rig.pump.sleepsTotalMs();
    QVERIFY(rig.click(QStringLiteral("Command20")));
    QCOMPARE(rig.prompter.shown, (QStringList{Confirm, "Parameters have been set"}));
    QCOMPARE(hex(rig.written()), hex(lineFor(net, address, commands)));
    QCOMPARE(rig.pump.sleepsTotalMs() - slept, pausedMs);
    QVERIFY(rig.line.reader(5).log.isEmpty());  // setting them erased the reader
}

// The text is a backslash, the record length in three digits, then one digit each for time
// stamping, ID 1 and ID 2. \012110 is length 12 with stamping and ID 1 on; \012001 has only ID 2
// on.
void TestPxSetup::kelt_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("stampOff");
    QTest::addColumn<int>("id1");  // Qt::CheckState
    QTest::addColumn<int>("id2");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("off") << false << 0 << false << int(Qt::Checked) << int(Qt::Unchecked) << QByteArray("\\012110");
    QTest::newRow("on, reader 5") << true << 5 << false << int(Qt::Checked) << int(Qt::Unchecked)
                                  << QByteArray("\\012110");
    QTest::newRow("on, 127") << true << 127 << true << int(Qt::Unchecked) << int(Qt::Checked) << QByteArray("\\012001");
    // Box 1 is grey and still gives 0, the same text as the clear box in the row above.
    QTest::newRow("grey counts as clear")
        << false << 0 << true << int(Qt::PartiallyChecked) << int(Qt::Checked) << QByteArray("\\012001");
}

void TestPxSetup::kelt()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(bool, stampOff);
    QFETCH(int, id1);
    QFETCH(int, id2);
    QFETCH(QByteArray, text);
    ScreenRig rig(readers(net, {5}), address);
    QVERIFY(type(rig, "Text19", "12"));
    if (stampOff)
        QVERIFY(choose(rig, "Option11"));
    // The row holds the state as a plain int, so it is cast back here; all three states can be set
    // this way.
    QVERIFY(tick(rig, "Check1", Qt::CheckState(id1)));
    QVERIFY(tick(rig, "Check2", Qt::CheckState(id2)));
    rig.clearWritten();
    rig.prompter.replies = {true};
    QVERIFY(rig.click(QStringLiteral("Command72")));
    QCOMPARE(rig.prompter.shown, (QStringList{Confirm, "Parameters have been set"}));
    QList<QByteArray> commands{text};
    // The V goes first except at the global address, the same rule vorm_data writes out row by
    // row.
    if (!(net && address == 127))
        commands.prepend("V");
    QCOMPARE(hex(rig.written()), hex(lineFor(net, address, commands)));
    // The simulated reader keeps the value under the first character of the command, so mid(1)
    // leaves the six digits. The row for 127 checks that reader 5 obeys there too.
    QCOMPARE(rig.line.reader(5).settings["\\"], text.mid(1));
}

void TestPxSetup::cancelSendsNothing_data()
{
    QTest::addColumn<int>("address");
    QTest::newRow("reader 5") << 5;
    // The question comes before anything that depends on the address, so 127 gives no way around
    // it.
    QTest::newRow("127 still asks") << 127;
}

void TestPxSetup::cancelSendsNothing()
{
    QFETCH(int, address);
    ScreenRig rig(readers(true, {5}), address);
    // Both record lengths are filled in, so the refused question is the only reason left for
    // sending nothing.
    QVERIFY(type(rig, "Text21", "20"));
    QVERIFY(type(rig, "Text19", "20"));
    for (const char* button : {"Command20", "Command72"}) {
        rig.clearWritten();
        rig.prompter.replies = {false};
        QVERIFY(rig.click(QString::fromLatin1(button)));
        // Exactly one entry: after a refusal neither the success message nor an error may follow.
        QCOMPARE(rig.prompter.shown, QStringList{Confirm});
        QCOMPARE(hex(rig.written()), QByteArray());
    }
}

// Fixes the order of the steps: the question first, then the presence check, then the settings.
// With a silent reader the user has already agreed, yet only V goes out and the erasing command
// does not.
void TestPxSetup::generalNeedsReader()
{
    sim::Faults f;
    f.silent = true;
    ScreenRig rig(readers(false, {5}, f), 0);
    QVERIFY(type(rig, "Text21", "20"));
    QVERIFY(type(rig, "Text19", "20"));
    for (const char* button : {"Command20", "Command72"}) {
        rig.clearWritten();
        rig.prompter.replies = {true};
        QVERIFY(rig.click(QString::fromLatin1(button)));
        QCOMPARE(rig.prompter.shown, (QStringList{Confirm, "Reader is not Connected"}));
        QCOMPARE(rig.line.commands(), QList<QByteArray>{"V"});
    }
}

void TestPxSetup::oneSetting_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("text");
    // Eight settings crossed with three addressing cases give 24 rows. Each button has one row for
    // either option, including the one already chosen at the start.
    const struct {
        const char* button;
        const char* option;
        const char* text;
    } rows[] = {
        {"Command73", "Option26", "s1"}, {"Command73", "Option15", "s0"}, {"Command74", "Option27", "d1"},
        {"Command74", "Option33", "d0"}, {"Command75", "Option35", "y1"}, {"Command75", "Option34", "y0"},
        {"Command80", "Option36", "|1"}, {"Command80", "Option37", "|2"},
    };
    for (const auto& [net, address] : {std::pair{false, 0}, std::pair{true, 5}, std::pair{true, 127}}) {
        for (const auto& r : rows) {
            // The row name is put together printf style, for example "Command73 s1, off". Qt Test
            // stores a const char* as a QString, which suits the button and option columns; the
            // text column holds a QByteArray and needs the explicit conversion.
            QTest::addRow("%s %s, %s", r.button, r.text,
                          !net             ? "off"
                          : address == 127 ? "127"
                                           : "reader 5")
                << net << address << r.button << r.option << QByteArray(r.text);
        }
    }
}

void TestPxSetup::oneSetting()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, button);
    QFETCH(QString, option);
    QFETCH(QByteArray, text);
    ScreenRig rig(readers(net, {5}), address);
    QVERIFY(choose(rig, option.toLatin1().constData()));
    rig.clearWritten();
    const int slept = rig.pump.sleepsTotalMs();
    QVERIFY(rig.click(button));
    // No question is asked here, since the message is the only entry; the line below likewise
    // leaves no room for a presence check.
    QCOMPARE(rig.prompter.shown, QStringList{"Parameter has been set"});
    QCOMPARE(hex(rig.written()), hex(framed(net, address, text)));
    // The pause stands in for the acknowledgement where none is awaited.
    QCOMPARE(rig.pump.sleepsTotalMs() - slept, net && address != 127 ? 0 : 100);
}

// Each ID is sent as a zero byte, its number and the text filled up with spaces to five
// characters. "AB" becomes 1AB and three spaces, "12345" needs none, and an empty ID is five
// spaces. A space inside the ID stays where it is.
void TestPxSetup::ids_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("id1");
    QTest::addColumn<QString>("id2");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("off") << false << 0 << "AB"
                         << "12345" << NUL + "1AB   " << NUL + "212345";
    QTest::newRow("on, reader 5") << true << 5 << "AB"
                                  << "12345" << NUL + "1AB   " << NUL + "212345";
    QTest::newRow("on, 127") << true << 127 << ""
                             << "x y" << NUL + "1     " << NUL + "2x y  ";
}

void TestPxSetup::ids()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, id1);
    QFETCH(QString, id2);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    ScreenRig rig(readers(net, {5}), address);
    QVERIFY(type(rig, "Text22", id1));
    QVERIFY(type(rig, "Text23", id2));
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command76")));
    QCOMPARE(rig.prompter.shown, QStringList{"ID's have been set"});
    // The two frames follow each other directly: setting IDs makes no presence check in any mode.
    QCOMPARE(hex(rig.written()), hex(framed(net, address, first) + framed(net, address, second)));
    // mid(2) drops the zero byte and the ID number, so the stored value is compared with its
    // trailing spaces.
    QCOMPARE(rig.line.reader(5).settings[NUL + "2"], second.mid(2));
}

// The refusal counts every command on the line, the V included, so the second setting of Command20
// is number 3 and its first is number 2. The ID and duplicate read buttons send no V and count
// from 1. Each list ends with the refused command.
void TestPxSetup::unacknowledgedStops_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("refuse");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::newRow("Vorm: second") << "Command20" << 3 << QList<QByteArray>{"V", "\\0401", "r00010"};
    QTest::newRow("Vorm: first") << "Command20" << 2 << QList<QByteArray>{"V", "\\0401"};
    QTest::newRow("Kelt") << "Command72" << 2 << QList<QByteArray>{"V", "\\004100"};
    QTest::newRow("IDs: first") << "Command76" << 1 << QList<QByteArray>{NUL + "1ID1  "};
    QTest::newRow("IDs: second") << "Command76" << 2 << QList<QByteArray>{NUL + "1ID1  ", NUL + "2ID2  "};
    QTest::newRow("duplicate read") << "Command74" << 1 << QList<QByteArray>{"d0"};
}

void TestPxSetup::unacknowledgedStops()
{
    QFETCH(QString, button);
    QFETCH(int, refuse);
    QFETCH(QList<QByteArray>, commands);
    sim::Faults f;
    f.refuseNth = refuse;
    ScreenRig rig(readers(true, {5}, f), 5);
    // All fields are filled for every row, and each button uses only its own: 40 and 10 give \0401
    // and r00010, 4 gives \004100.
    QVERIFY(type(rig, "Text21", "40"));
    QVERIFY(type(rig, "Text20", "10"));
    QVERIFY(type(rig, "Text19", "4"));
    QVERIFY(type(rig, "Text22", "ID1"));
    QVERIFY(type(rig, "Text23", "ID2"));
    // Only Command20 and Command72 ask the question; for the other rows the answer stays unused.
    rig.prompter.replies = {true};
    QVERIFY(rig.click(button));
    QCOMPARE(rig.line.commands(), commands);
    // On a string list, endsWith compares the last entry. Checking only that one suits all rows,
    // since those that ask have the question in front of it.
    QVERIFY(rig.prompter.shown.endsWith(QStringLiteral("Error communicating with reader")));
    QVERIFY(!rig.prompter.shown.contains(QStringLiteral("Parameters have been set")));
    QVERIFY(!rig.prompter.shown.contains(QStringLiteral("ID's have been set")));
}

QTEST_MAIN(TestPxSetup)
#include "tst_pxsetup.moc"
