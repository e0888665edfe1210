// The schedule download from the QN/QNR Utilities screen (Command4), against
// the simulated reader on virtual time.

#include "accessfixture.h"
#include "files/schedule.h"

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {
// The padding spaces belong to the message. The tests compare the whole text, so trimming them
// here would make every completed download fail.
const QString Complete = QStringLiteral("        Download Complete         ");
const QString TimedOut = QStringLiteral("Reader timed out");
const QString ToAll = QStringLiteral("Warning - you are downloading to all readers");
// Seven days of eight digits each, 7 x 8 = 56; each group of eight becomes the tail of one SA
// command.
const QByteArray Zeros56 = "00000000000000000000000000000000000000000000000000000000";
// Schedule 05 with associated number 07, then the 56 digits: 08001700 for day 1, 09001800 for day
// 2, four empty days and 12342359 for day 7. The sixth group, for example, goes out as
// SA005600000000, and the 07 is widened to three digits in SS005007.
const QByteArray Week = "05 07 08001700090018000000000000000000000000000000000012342359";

// Schedule 1 of a new file, then schedule 5 with a week in it.
QByteArray twoLines()
{
    return "01 00 " + Zeros56 + "\r\n" + Week + "\r\n";
}

// The commands of twoLines(), in order.
const QList<QByteArray> TwoLineCommands = {"SA001100000000", "SA001200000000", "SA001300000000", "SA001400000000",
                                           "SA001500000000", "SA001600000000", "SA001700000000", "SS001000",
                                           "SA005108001700", "SA005209001800", "SA005300000000", "SA005400000000",
                                           "SA005500000000", "SA005600000000", "SA005712342359", "SS005007"};

// What the reader keeps for schedule 5 of twoLines().
const QByteArray KeptWeek = "08001700090018000000000000000000000000000000000012342359007";

// Searches the whole frame rather than its start, because in Network Mode On an address and STX
// come before the text. The presence check "V" and bare ACKs do not match, so hooks using this see
// schedule commands only.
bool isCommand(const QByteArray& frame)
{
    return frame.contains("SA") || frame.contains("SS");
}
}  // namespace

// Each test builds its own AccessFixture, queues the answer to the file dialog and clicks
// Command4. The click returns only when the download has ended, so whatever must happen during the
// run (frame hooks, timed callbacks, faults) has to be set up before it.
class TestScheduleDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void frames_data();
    void frames();
    void fullFile_data();
    void fullFile();
    void preconditions_data();
    void preconditions();
    void dialog();
    void errorsAndFinalLine();
    void timeout_data();
    void timeout();
    void lineEndsAndBlankLines();
    void busyGuard();
    void unreadableFile();
    void closingTheWindowEndsQuietly();
    void lostPortEndsAtOnce();

private:
    QTemporaryDir home_;
};

void TestScheduleDownload::initTestCase()
{
    // QtTest calls this before the first test, so every fixture sees the temporary home. dialog()
    // relies on it when it expects the start folder below home_.
    qputenv("HOME", home_.path().toLocal8Bit());
}

void TestScheduleDownload::frames_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("readers");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("messages");

    // In Network Mode Off the program sends the presence check and the commands, each ended by CR,
    // and no ACK at all.
    QByteArray off = "V\r";
    // The first ACK answers the reply to the presence check and two more come before the first
    // command. The two that close the transfer are added in the row below.
    QByteArray on5 = onFrame(5, "V") + ACK + ACK + ACK;
    QByteArray all = ACK + ACK;
    for (const QByteArray& cmd : TwoLineCommands) {
        off += cmd + CR;
        on5 += onFrame(5, cmd) + ACK;
        // An ACK follows every command to address 127 as well, although no reader replies there.
        all += onFrame(127, cmd) + ACK;
    }
    QTest::newRow("off") << false << 0 << QList<int>{0} << off << QStringList{Complete};
    QTest::newRow("on, reader 5") << true << 5 << QList<int>{5} << on5 + ACK + ACK << QStringList{Complete};
    // No reader answers the global address: no presence check, a warning.
    QTest::newRow("on, all readers") << true << 127 << QList<int>{3, 5} << all + ACK + ACK
                                     << QStringList{ToAll, Complete};
}

void TestScheduleDownload::frames()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QList<int>, readers);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, messages);
    // The qualified name is needed: the fetched local variable readers hides the function of that
    // name.
    AccessFixture f(orv::test::readers(net, readers), address);
    f.rig.prompter.files << f.file("schedule.txt", twoLines());
    QList<qint64> times;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (isCommand(fr))
            times << f.rig.pump.nowMs();
    };
    QVERIFY(f.click("Command4"));

    QCOMPARE(hex(f.rig.written()), hex(line));
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(f.rig.prompter.unexpected, QStringList());
    // Each simulated reader keeps schedules by number, as the 56 digits followed by the
    // three-digit associated number. With address 127 both readers must hold the same two entries.
    for (int a : readers) {
        const auto& kept = f.rig.line.reader(a).schedules;
        QCOMPARE(kept.size(), std::size_t(2));
        QCOMPARE(kept.at(1), Zeros56 + "000");
        QCOMPARE(kept.at(5), KeptWeek);
    }
    // 50 ms after every command; 250 ms more after a schedule command to all.
    QCOMPARE(times.size(), 16);
    for (int i = 1; i < times.size(); ++i) {
        const qint64 gap = times[i] - times[i - 1];
        // Index 7 is SS001000, the only SS command with another command after it, so only the gap
        // at i == 8 must reach 50 + 250 = 300 ms.
        QVERIFY2(gap >= (address == 127 && i == 8 ? 300 : 50), qPrintable(QString::number(gap)));
    }
    // SA and SS commands both count as records: 2 schedules x 8 commands = 16. The label keeps its
    // last text after it is hidden.
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00016  Errors: 00000"));
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(!f.rig.state.line_claimed);
}

void TestScheduleDownload::fullFile_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::newRow("off") << false << 0;
    QTest::newRow("on, reader 9") << true << 9;
    QTest::newRow("on, all readers") << true << 127;
}

// A new file: 99 schedules, 792 commands, each counted.
void TestScheduleDownload::fullFile()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    // 127 is no reader's own address, so reader 9 stands on the line to receive what is sent to
    // all.
    AccessFixture f(readers(net, {address == 127 ? 9 : address}), address);
    f.rig.prompter.files << f.file("schedule.txt", schedule::newFile());
    QVERIFY(f.click("Command4"));

    // Only the last message is compared, because a download to all readers shows its warning
    // first.
    QCOMPARE(f.rig.prompter.shown.last(), Complete);
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00792  Errors: 00000"));
    const QList<QByteArray>& cmds = f.rig.line.commands();
    QCOMPARE(cmds.count(QByteArray("SA099700000000")), 1);
    QCOMPARE(cmds.last(), QByteArray("SS099000"));
    QCOMPARE(cmds.size(), address == 127 ? 792 : 793);  // the presence check first
    QCOMPARE(f.rig.line.reader(address == 127 ? 9 : address).schedules.size(), std::size_t(99));
}

void TestScheduleDownload::preconditions_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<int>("busy");  // 0 idle, 1 downloading, 2 uploading
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("choose");  // a file is chosen in the dialog (else Cancel)
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("line");
    // Tells how far the click got. A closed port or a running transfer stops it before the file
    // dialog (0); the address and the presence check are looked at only after a file has been
    // chosen (1).
    QTest::addColumn<int>("dialogs");

    const QByteArray none;
    QTest::newRow("port closed") << false << 0 << false << "0" << false << true << QStringList{"Comm port is not open"}
                                 << none << 0;
    QTest::newRow("download running") << true << 1 << false << "0" << false << true << QStringList{} << none << 0;
    QTest::newRow("upload running") << true << 2 << false << "0" << false << true << QStringList{} << none << 0;
    QTest::newRow("cancel, off") << true << 0 << false << "0" << false << false << QStringList{} << none << 1;
    QTest::newRow("cancel, on: two ACKs")
        << true << 0 << true << "5" << false << false << QStringList{} << ACK + ACK << 1;
    QTest::newRow("on, address 128") << true << 0 << true << "128" << false << true
                                     << QStringList{"A Network address has not been set"} << none << 1;
    QTest::newRow("reader does not answer, off") << true << 0 << false << "0" << true << true
                                                 << QStringList{"Reader is not Connected"} << QByteArray("V\r") << 1;
    // Without a reply there is nothing to acknowledge, and no closing ACKs follow either: the
    // addressed "V" is all that is written.
    QTest::newRow("reader does not answer, on")
        << true << 0 << true << "5" << true << true << QStringList{"Reader is not Connected"} << onFrame(5, "V") << 1;
}

void TestScheduleDownload::preconditions()
{
    QFETCH(bool, portOpen);
    QFETCH(int, busy);
    QFETCH(bool, net);
    QFETCH(QString, address);
    QFETCH(bool, silent);
    QFETCH(bool, choose);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, line);
    QFETCH(int, dialogs);
    AccessFixture f(readers(net, {5}), 5);
    f.rig.line.faults().silent = silent;
    QVERIFY(f.rig.setAddressText(address));
    if (!portOpen)
        f.rig.link.closecomm();
    // Only the flags are set, no transfer really runs; the guard is expected to go by them alone.
    f.rig.state.downloading = busy == 1;
    f.rig.state.uploading = busy == 2;
    f.rig.prompter.files << (choose ? std::optional<QString>(f.file("schedule.txt", twoLines())) : std::nullopt);
    // Must come after the setup above, so that the line column is compared only with bytes caused
    // by the click.
    f.rig.clearWritten();
    QVERIFY(f.click("Command4"));

    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(f.rig.prompter.dialogs.size(), dialogs);
    QCOMPARE(hex(f.rig.written()), hex(line));
    // A refused click must leave the flag of the download already running as it was, while a click
    // that fails later must not leave it set.
    QCOMPARE(f.rig.state.downloading, busy == 1);
    QVERIFY(f.rig.line.reader(5).schedules.empty());
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.line_claimed);
}

void TestScheduleDownload::dialog()
{
    AccessFixture f(readers(false));
    f.rig.prompter.files << std::nullopt;
    QVERIFY(f.click("Command4"));
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    const FileDialogSpec& d = f.rig.prompter.dialogs.first();
    QVERIFY(!d.save);
    QCOMPARE(d.title, QStringLiteral("Download Schedule File"));
    QCOMPARE(d.fileName, QStringLiteral("schedule.txt"));
    QCOMPARE(d.defaultExt, QStringLiteral("txt"));
    QCOMPARE(d.filter, QStringLiteral("Text (*.txt)"));
    QVERIFY(d.mustExist);
    QCOMPARE(d.initialDir, home_.path() + QStringLiteral("/orv/access"));
}

// A command the reader does not acknowledge counts one error and the download
// goes on; the final progress line counts the last reply too.
void TestScheduleDownload::errorsAndFinalLine()
{
    AccessFixture f(readers(true, {2}), 2);
    // Tuesday of schedule 1 holds letters, schedule 5's associated number too:
    // the reader refuses both, and the file's fields are sent as they stand.
    const QByteArray file = "01 00 00000000ab00" + Zeros56.mid(12) + "\r\n" + "05 x7" + Week.mid(5) + "\r\n";
    f.rig.prompter.files << f.file("schedule.txt", file);
    QStringList progress;
    // The hook runs as a command reaches the reader, before its reply has been handled, so each
    // entry shows the label as the previous commands left it.
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (isCommand(fr))
            progress << f.label28()->text();
    };
    QVERIFY(f.click("Command4"));

    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    QVERIFY(f.rig.line.commands().contains(QByteArray("SA0012ab000000")));
    // The associated number is padded to three characters without being checked, so "x7" becomes
    // "0x7" after schedule 005.
    QCOMPARE(f.rig.line.commands().last(), QByteArray("SS0050x7"));
    QCOMPARE(progress.size(), 16);
    // The label as each next command reaches the reader: the count of the
    // commands before it, with the error of the second.
    QCOMPARE(progress[2], QStringLiteral("Records Downloaded: 00002  Errors: 00000"));
    // An error appears one command later than its record: at index 2 the label already counts the
    // second command but not its refusal, and here it does. The last refusal can therefore show
    // only in the final text, which goes from 15 and 1 to 16 and 2.
    QCOMPARE(progress[3], QStringLiteral("Records Downloaded: 00003  Errors: 00001"));
    QCOMPARE(progress[15], QStringLiteral("Records Downloaded: 00015  Errors: 00001"));
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00016  Errors: 00002"));
    // One ACK after each reply, refused or not.
    QCOMPARE(f.rig.written().count(ACK), 1 + 2 + 16 + 2);
}

void TestScheduleDownload::timeout_data()
{
    QTest::addColumn<bool>("net");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestScheduleDownload::timeout()
{
    QFETCH(bool, net);
    AccessFixture f(readers(net, {1}), 1);
    f.rig.line.faults().refuseNth = 4;  // counted from the presence check: the third command
    f.rig.prompter.files << f.file("schedule.txt", twoLines());
    QList<qint64> times;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (isCommand(fr))
            times << f.rig.pump.nowMs();
    };
    QVERIFY(f.click("Command4"));

    QCOMPARE(f.rig.prompter.shown, QStringList{TimedOut});
    QCOMPARE(times.size(), 3);
    // An exact comparison is possible because the time is virtual. It also shows that the command
    // is not repeated and that nothing else delays the end.
    QCOMPARE(f.rig.pump.nowMs() - times[2], qint64(5000));
    // The unanswered third command is counted as a record, but the time-out does not count as an
    // error.
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00003  Errors: 00000"));
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(!f.rig.state.Timer4.active());
    // The missing reply gets no ACK, so just the two closing ACKs follow the command in Network
    // Mode On, and nothing follows it otherwise.
    if (net)
        QVERIFY(f.rig.written().endsWith(onFrame(1, "SA001300000000") + ACK + ACK));
    else
        QVERIFY(f.rig.written().endsWith("SA001300000000\r"));
}

// A line end is CR LF, CR or LF; a blank line is no schedule and is not sent.
void TestScheduleDownload::lineEndsAndBlankLines()
{
    AccessFixture f(readers(false));
    const QByteArray one = "01 00 " + Zeros56;
    // The first CR ends schedule 1 and the CR LF after it ends an empty line; the line of two
    // spaces is the second blank one. The last line has no line end and must still be sent.
    f.rig.prompter.files << f.file("schedule.txt", one + "\r\r\n" + Week + "\n  \n" + "09 00 0800");
    QVERIFY(f.click("Command4"));

    QCOMPARE(f.rig.prompter.shown, QStringList{Complete + "\r2 blank lines were not sent"});
    const QList<QByteArray> cmds = f.rig.line.commands().mid(1);
    QCOMPARE(cmds.size(), 24);
    // The line holds only 4 of the 56 digits. Day 1 takes "0800", days 2 to 7 go out with no
    // digits, and the SS command is complete, which leaves the seven errors expected below.
    const QList<QByteArray> short9 = {"SA00910800", "SA0092", "SA0093", "SA0094",
                                      "SA0095",     "SA0096", "SA0097", "SS009000"};
    QCOMPARE(cmds.mid(8), TwoLineCommands.mid(8) + short9);
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00024  Errors: 00007"));
}

// A second click while the download runs starts nothing.
void TestScheduleDownload::busyGuard()
{
    AccessFixture f(readers(false));
    f.rig.prompter.files << f.file("schedule.txt", twoLines());
    int clicks = 0;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        // The counter is raised inside the condition, so the first two SA001 frames each queue one
        // click. Matching the start of the frame works because Network Mode is off and no address
        // precedes the text.
        if (fr.startsWith("SA001") && clicks < 2 && ++clicks)
            f.rig.pump.soon([&] { QTest::mouseClick(f.button("Command4"), Qt::LeftButton); });
    };
    QVERIFY(f.click("Command4"));
    QCOMPARE(clicks, 2);
    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    QCOMPARE(f.rig.line.commands().size(), 17);
}

void TestScheduleDownload::unreadableFile()
{
    AccessFixture f(readers(true, {4}), 4);
    const QString path = f.dir.filePath(QStringLiteral("gone.txt"));
    f.rig.prompter.files << path;  // chosen, then gone before it is read
    QVERIFY(f.click("Command4"));
    QCOMPARE(f.rig.prompter.shown.size(), 1);
    // Only the start is compared, since the reason after the CR comes from the system.
    QVERIFY2(f.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to read file ") + path + QLatin1Char('\r')),
             qPrintable(f.rig.prompter.shown[0]));
    // The file is read after the presence check, so the line already carries "V" and its ACKs, but
    // no schedule command.
    QCOMPARE(hex(f.rig.written()), hex(onFrame(4, "V") + ACK + ACK + ACK));
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(f.label28()->isHidden());
}

// Closing the window while commands go out ends the download at once and
// writes nothing more.
void TestScheduleDownload::closingTheWindowEndsQuietly()
{
    AccessFixture f(readers(true, {1}), 1);
    f.rig.prompter.files << f.file("schedule.txt", twoLines());
    qsizetype writtenAtClose = -1;
    // With at least 50 ms between commands, sixteen of them need 750 ms or more, so 300 ms falls
    // inside the download.
    f.rig.pump.at(f.rig.pump.nowMs() + 300, [&] {
        writtenAtClose = f.rig.port.written().size();
        // Quitting at once (a second close request or signal while it stops).
        f.rig.window->quitNow();
    });
    QVERIFY(f.click("Command4"));
    QVERIFY(writtenAtClose > 0);
    // Not even the closing ACKs may go out once the window is closing.
    QCOMPARE(f.rig.port.written().size(), writtenAtClose);
    QCOMPARE(f.rig.prompter.shown, QStringList());
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(f.rig.line.commands().size() < 17);
}

void TestScheduleDownload::lostPortEndsAtOnce()
{
    AccessFixture f(readers(true, {1}), 1);
    f.rig.prompter.files << f.file("schedule.txt", twoLines());
    qint64 unpluggedAt = -1;
    qsizetype writtenThen = -1;
    // Polls once per virtual millisecond by queueing itself again until the third command has been
    // written. It captures itself by reference, so the variable must outlive the click.
    std::function<void()> watch = [&] {
        if (!f.rig.port.written().contains("SA0013")) {
            f.rig.pump.at(f.rig.pump.nowMs() + 1, watch);
            return;
        }
        // 20 ms is less than the 50 ms kept between commands, so the port goes before the fourth
        // command is written.
        f.rig.pump.at(f.rig.pump.nowMs() + 20, [&] {
            unpluggedAt = f.rig.pump.nowMs();
            writtenThen = f.rig.port.written().size();
            f.rig.port.unplug();
        });
    };
    f.rig.pump.soon(watch);
    QVERIFY(f.click("Command4"));
    QVERIFY(unpluggedAt >= 0);
    // The loss itself must end the download; waiting for the reader would take the 5000 ms of the
    // time-out.
    QVERIFY(f.rig.pump.nowMs() - unpluggedAt < 20);
    QCOMPARE(f.rig.prompter.shown, QStringList{"The comm port was lost\rsim1 stopped working: Input/output error"});
    QCOMPARE(f.rig.port.written().size(), writtenThen);
    QVERIFY(!f.rig.state.comopen);
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(!f.rig.state.line_claimed);
    QVERIFY(f.label28()->isHidden());
}

// The tests click real widgets, so they need the full application object that this macro creates.
// The class is declared in a source file, which is why its moc output is included below.
QTEST_MAIN(TestScheduleDownload)
#include "tst_scheduledownload.moc"
