// The access list upload from the QN/QNR Utilities screen, against the
// simulated reader on virtual time.

#include "accessfixture.h"
#include "files/accesslist.h"
#include "fulldisk.h"
#include "linerig.h"
#include "pathidentity.h"
#include "specialfiles.h"
#include "transfer/accessupload.h"
#include "transfer/upload.h"

#include <QDir>

using namespace orv;
using namespace orv::test;

namespace {
// Message texts the tests compare with what the prompter recorded. A failure before any record is
// in the file adds a second line to Timeout, joined by a CR.
const QString Complete = QStringLiteral("Upload Complete");
const QString Timeout = QStringLiteral("Reader Timeout");

// Five distinct records, each a ten-character ID padded with spaces and then one schedule byte.
// For i = 3 that is "ID3", seven spaces and byte 3, which is ETX, so the network rows also meet a
// schedule that comes doubled.
QList<QByteArray> fiveRecords()
{
    QList<QByteArray> r;
    for (int i = 1; i <= 5; ++i)
        r << QByteArray("ID") + QByteArray::number(i) + QByteArray(7, ' ') + char(i);
    return r;
}

// The file text expected for these records. The last byte is split off as the schedule and the
// rest is the ID, so no record may be empty. The cast to unsigned char keeps a schedule such as
// 0xC8 at 200 instead of a negative number. The lines come from access::uploadLine itself, so
// tests using this check which records were written; the literal bytes in upload_data() and
// noisyLine() check the format.
QByteArray linesOf(const QList<QByteArray>& records)
{
    QByteArray out;
    for (const QByteArray& r : records)
        out += access::uploadLine(r.chopped(1), static_cast<unsigned char>(r.back()));
    return out;
}

/// Every file in a folder, hidden ones included: what an upload left there.
QStringList filesIn(const QTemporaryDir& dir)
{
    // QDir sorts by name unless told otherwise, so the result can be compared with a fixed list. A
    // temporary file left beside the target would show up here as an extra entry.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

/// A reader whose list never ends: every "u" gets the same record.
void neverEnds(sim::Line& line)
{
    line.table().add(QByteArrayLiteral("u"), [](sim::ReaderState&, const QByteArray&, const sim::CommandContext&) {
        return sim::Reply{true, QByteArray("LOOP      \x01")};
    });
}
}  // namespace

// Qt Test runs the private slots in the order declared, and runs a test once for each row of the
// slot with the same name plus _data. Most tests drive the real screen: they queue a file name for
// the dialog, click Command10, and check messages, file, line traffic and the uploading flag once
// the click returns, because the whole upload runs inside that click.
class TestAccessUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void upload_data();
    void upload();
    void emptyReader();
    void dialog();
    void refusals_data();
    void refusals();
    void startNotAcknowledged();
    void silenceKeepsRecordsReceived_data();
    void silenceKeepsRecordsReceived();
    void fileCannotBeCreated();
    void busyGuard();
    void closingTheWindowEndsQuietly();
    void endRule_data();
    void endRule();
    void noisyLine_data();
    void noisyLine();
    void failureBeforeFirstRecordLeavesFile_data();
    void failureBeforeFirstRecordLeavesFile();
    void recordBound_data();
    void recordBound();
    void fullDisk_data();
    void fullDisk();
    void targetNotAFile_data();
    void targetNotAFile();
    void targetThroughLink();
    void targetReplacedDuringUpload_data();
    void targetReplacedDuringUpload();

private:
    // A member, so that the folder HOME points to exists until the last test is done; it is
    // removed with the test object.
    QTemporaryDir home_;
};

void TestAccessUpload::initTestCase()
{
    // Runs before the first fixture is built, so code that looks up HOME finds this temporary
    // folder and not the user's own.
    qputenv("HOME", home_.path().toLocal8Bit());
}

// Each row gives the records in the reader, the exact file and the exact bytes sent. An ID is
// padded to 70 columns, so "1234" gets 66 spaces, and the schedule follows in decimal with at
// least two digits: 5 becomes 05, 13 stays 13, 200 stays 200.
void TestAccessUpload::upload_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("line");

    // Network Mode Off: a CR schedule comes doubled; "ur" and "u" go back to back.
    const QList<QByteArray> off{QByteArray("1234      \x05"), QByteArray("XY        \x0D"),
                                QByteArray("BIG       \xC8")};
    // Three records take four "u" requests: the last one fetches the END. The CR schedule of "XY"
    // must come out once, as 13.
    QTest::newRow("off") << false << off
                         << "1234" + QByteArray(66, ' ') + "05\r\n" + "XY" + QByteArray(68, ' ') + "13\r\n" + "BIG"
                                + QByteArray(67, ' ') + "200\r\n"
                         << QByteArray("V\r") + "ur\r" + "u\r" + "u\r" + "u\r" + "u\r";
    // Network Mode On: an ETX schedule comes doubled; one ACK after each reply.
    const QList<QByteArray> on{QByteArray("1234      \x05"), QByteArray("ABCDEFGHIJ\x03")};
    // Two records take three "u" requests, each followed by an ACK. The two further ACKs at the
    // end close the exchange, as they do after "V"; startNotAcknowledged() shows those two alone
    // when no reply came.
    QTest::newRow("on, reader 5") << true << on
                                  << "1234" + QByteArray(66, ' ') + "05\r\n" + "ABCDEFGHIJ" + QByteArray(60, ' ')
                                         + "03\r\n"
                                  << onFrame(5, "V") + ACK + ACK + ACK + onFrame(5, "ur") + onFrame(5, "u") + ACK
                                         + onFrame(5, "u") + ACK + onFrame(5, "u") + ACK + ACK + ACK;
}

// The complete successful path in both network modes: dialog, presence check, start of the list,
// records, END, file in place, label hidden and flag cleared.
void TestAccessUpload::upload()
{
    QFETCH(bool, net);
    QFETCH(QList<QByteArray>, records);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, line);
    AccessFixture f(readers(net, {5}), 5);
    f.rig.line.reader(5).accessRecords = records;
    const QString path = f.dir.filePath(QStringLiteral("up.txt"));
    f.rig.prompter.files << path;
    QStringList progress;
    // Samples the label each time a request for a record goes out. A frame ends in CR with Network
    // Mode Off and in ETX with it On. "ur" does not match, since its last character before the
    // terminator is "r".
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.endsWith("u\r") || fr.endsWith("u\x03"))
            progress << f.label28()->text();
    };
    QVERIFY(f.click("Command10"));

    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    QCOMPARE(f.read(path), file);
    QCOMPARE(hex(f.rig.written()), hex(line));
    QCOMPARE(f.rig.state.uploadfile, path);
    // The first request goes out under the bare caption, and each later one after the count has
    // moved on. Three records therefore give four samples: the caption, then the texts for 1, 2
    // and 3.
    QStringList expected{"Records Uploaded:"};
    for (int i = 1; i <= records.size(); ++i)
        expected << AccessUpload::progressText(i);
    QCOMPARE(progress, expected);
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.uploading);
}

// An END as the very first reply is a successful upload of nothing: the old contents are replaced
// by an empty file. A timeout at the same point must leave the file alone, see
// failureBeforeFirstRecordLeavesFile().
void TestAccessUpload::emptyReader()
{
    AccessFixture f(readers(false));
    const QString path = f.file("up.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    QVERIFY(QFile::exists(path));
    QCOMPARE(f.read(path), QByteArray());
    QCOMPARE(filesIn(f.dir), QStringList{"up.txt"});
}

void TestAccessUpload::dialog()
{
    AccessFixture f(readers(false));
    // An empty optional is the answer of a user who cancels the dialog.
    f.rig.prompter.files << std::nullopt;
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    const FileDialogSpec& d = f.rig.prompter.dialogs.first();
    QVERIFY(d.save);
    QCOMPARE(d.title, QStringLiteral("Upload Access List File"));
    QCOMPARE(d.defaultExt, QStringLiteral("txt"));
    QCOMPARE(d.fileName, QStringLiteral("uploadacc.txt"));
    QCOMPARE(d.filter, QStringLiteral("Text (*.txt)"));
    QCOMPARE(d.initialDir, QString());
    QVERIFY(d.overwritePrompt);
    // Cancelling comes before any traffic: not even the presence check "V" has been sent.
    QVERIFY(f.rig.written().isEmpty());
    QVERIFY(!f.rig.state.uploading);
}

// The rows follow the order of the checks. A running transfer refuses without a dialog or message;
// port, address and presence are checked only after a file was chosen, so those rows expect one
// dialog. Only the last row gets as far as sending anything.
void TestAccessUpload::refusals_data()
{
    QTest::addColumn<int>("busy");  // 0 idle, 1 downloading, 2 uploading
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("download running") << 1 << true << false << 0 << false << QStringList{} << QByteArray() << 0;
    QTest::newRow("upload running") << 2 << true << false << 0 << false << QStringList{} << QByteArray() << 0;
    QTest::newRow("port closed: after the dialog")
        << 0 << false << false << 0 << false << QStringList{"Comm port is not open"} << QByteArray() << 1;
    QTest::newRow("on, address 127") << 0 << true << true << 127 << false
                                     << QStringList{"You cannot upload from address 127"} << QByteArray() << 1;
    QTest::newRow("on, address 128") << 0 << true << true << 128 << false
                                     << QStringList{"A Network address has not been set"} << QByteArray() << 1;
    QTest::newRow("reader does not answer")
        << 0 << true << false << 0 << true << QStringList{"Reader is not Connected"} << QByteArray("V\r") << 1;
}

void TestAccessUpload::refusals()
{
    QFETCH(int, busy);
    QFETCH(bool, portOpen);
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(bool, silent);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, line);
    QFETCH(int, dialogs);
    AccessFixture f(readers(net, {0}), address);
    f.rig.line.faults().silent = silent;
    if (!portOpen)
        f.rig.link.closecomm();
    // The flags are set by hand, with no transfer behind them, so only the guard at the start of
    // the click is exercised.
    f.rig.state.downloading = busy == 1;
    f.rig.state.uploading = busy == 2;
    const QString path = f.dir.filePath(QStringLiteral("up.txt"));
    // Queued for every row, even those where no dialog may open; the dialog count tells the two
    // cases apart.
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(f.rig.prompter.dialogs.size(), dialogs);
    QCOMPARE(hex(f.rig.written()), hex(line));
    QVERIFY(!QFile::exists(path));
    // A refused click must leave the flag as it found it. Clearing it in the "upload running" row
    // would release the guard of the upload that is still going on.
    QCOMPARE(f.rig.state.uploading, busy == 2);
    QVERIFY(f.label28()->isHidden());
}

// With Network Mode On an unanswered "ur" ends the upload before any "u" is sent.
void TestAccessUpload::startNotAcknowledged()
{
    AccessFixture f(readers(true, {5}), 5);
    f.rig.line.reader(5).accessRecords = fiveRecords();
    f.rig.line.faults().refuseNth = 2;  // the presence check is the first command, "ur" the second
    const QString path = f.dir.filePath(QStringLiteral("up.txt"));
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));
    // Nothing came, so nothing was written: no empty file where none was.
    QCOMPARE(f.rig.prompter.shown, QStringList{Timeout + "\rNo file was written"});
    QVERIFY(!QFile::exists(path));
    QCOMPARE(filesIn(f.dir), QStringList());
    // After the unanswered "ur" only the two closing ACKs follow, with none for a reply.
    QCOMPARE(hex(f.rig.written()), hex(onFrame(5, "V") + ACK + ACK + ACK + onFrame(5, "ur") + ACK + ACK));
    QVERIFY(!f.rig.state.uploading);
}

void TestAccessUpload::silenceKeepsRecordsReceived_data()
{
    QTest::addColumn<bool>("net");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

// A reader that falls silent midway: the records already received replace the old file, and the
// message is the bare timeout, without a second line about the file.
void TestAccessUpload::silenceKeepsRecordsReceived()
{
    QFETCH(bool, net);
    AccessFixture f(readers(net, {2}), 2);
    f.rig.line.reader(2).accessRecords = fiveRecords();
    // Counting commands from 1, "V" is 1, "ur" is 2 and the "u" requests are 3, 4, 5 and 6. Three
    // records arrive before the silence, which is why mid(0, 3) is expected below.
    f.rig.line.faults().refuseNth = 6;  // "V", "ur", then the fourth "u"
    // Ten old lines, more than either upload writes, so any remainder of the old contents would
    // show in the comparison.
    const QString path = f.file("up.txt", linesOf(fiveRecords()) + linesOf(fiveRecords()));
    f.rig.prompter.files << path << path;
    qint64 lastRequest = 0;
    // Matches "ur" as well as "u", but each match overwrites the last, so what remains is the time
    // of the unanswered request. The clock is virtual, which is what allows an exact comparison
    // with 1000 ms.
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.contains('u'))
            lastRequest = f.rig.pump.nowMs();
    };
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown, QStringList{Timeout});
    QCOMPARE(f.read(path), linesOf(fiveRecords().mid(0, 3)));
    QCOMPARE(filesIn(f.dir), QStringList{"up.txt"});
    // One second without a character ends it.
    QCOMPARE(f.rig.pump.nowMs() - lastRequest, qint64(1000));
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.uploading);

    // The file was closed: a second upload creates it again.
    f.rig.clearWritten();
    // The refusal hits only the one numbered command, so this run gets all five records.
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    QCOMPARE(f.read(path), linesOf(fiveRecords()));
}

// A path in a folder that does not exist. The failure comes after the presence check and before
// the list is started, so the reader never gets an "ur" that nobody would follow up.
void TestAccessUpload::fileCannotBeCreated()
{
    AccessFixture f(readers(false));
    f.rig.line.reader(0).accessRecords = fiveRecords();
    const QString path = f.dir.filePath(QStringLiteral("no such folder/up.txt"));
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown.size(), 1);
    // Only the first line and its CR are compared; the reason after them is left open.
    QVERIFY2(f.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to write file ") + path + QLatin1Char('\r')),
             qPrintable(f.rig.prompter.shown[0]));
    QCOMPARE(hex(f.rig.written()), hex("V\r"));
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.uploading);
}

void TestAccessUpload::busyGuard()
{
    AccessFixture f(readers(false));
    f.rig.line.reader(0).accessRecords = fiveRecords();
    const QString path = f.dir.filePath(QStringLiteral("up.txt"));
    f.rig.prompter.files << path;
    // Runs from the pump 150 virtual ms on, while the outer click is still inside the upload. A
    // QVERIFY that fails in here marks the test as failed but returns from the lambda only, so the
    // outer upload still runs to its end.
    f.rig.pump.at(f.rig.pump.nowMs() + 150, [&] {
        QVERIFY(f.rig.state.uploading);
        QVERIFY(f.click("Command10"));
        QVERIFY(f.click("Command7"));
        QVERIFY(f.click("Command17"));
        QTest::mouseClick(f.rig.window->menuEntry(0), Qt::LeftButton);  // Communication
    });
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown,
             (QStringList{"Please wait until upload/download complete",
                          "You are currently uploading and the upload must finish before changing screens", Complete}));
    // Only the outer click opened a dialog. The second Command10 is refused without a message, so
    // the four clicks add just two texts before the completion.
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    QCOMPARE(f.read(path), linesOf(fiveRecords()));
    QCOMPARE(f.rig.window->currentScreen(), f.screen);
}

// Closing in the middle of an upload must let the outer click return with no message at all,
// neither completion nor timeout, and with the flag cleared.
void TestAccessUpload::closingTheWindowEndsQuietly()
{
    AccessFixture f(readers(true, {1}), 1);
    f.rig.line.reader(1).accessRecords = fiveRecords();
    const QString path = f.dir.filePath(QStringLiteral("up.txt"));
    f.rig.prompter.files << path;
    // Quitting at once (a second close request or signal while it stops).
    f.rig.pump.at(f.rig.pump.nowMs() + 150, [&] { f.rig.window->quitNow(); });
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown, QStringList());
    QVERIFY(!f.rig.state.uploading);
    // What came before the close is in the file.
    QVERIFY(f.read(path).startsWith(linesOf(fiveRecords().mid(0, 1))));
    QCOMPARE(filesIn(f.dir), QStringList{"up.txt"});
}

// The rule: skip leading bytes below 0x20, then the rest must be exactly "END". Space (0x20), DEL
// (0x7F) and 0xC8 are not skipped. The last needs an unsigned comparison, because as a signed char
// it is -56 and would pass for a control byte.
void TestAccessUpload::endRule_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("end");
    QTest::newRow("END") << QByteArray("END") << true;
    // The length is given because a plain C string would stop at the NUL and leave an empty array.
    // Elsewhere the literal is split after the escape, since "\x02END" would read the E as a
    // further hex digit.
    QTest::newRow("NUL before") << QByteArray("\0END", 4) << true;
    QTest::newRow("STX before (noise ahead of the frame)") << QByteArray("\x02"
                                                                         "END")
                                                           << true;
    QTest::newRow("several controls before") << QByteArray("\r\n\x1F\0END", 7) << true;
    QTest::newRow("a space before is a record") << QByteArray(" END") << false;
    QTest::newRow("DEL before is a record") << QByteArray("\x7F"
                                                          "END")
                                            << false;
    QTest::newRow("a letter before is a record") << QByteArray("XEND") << false;
    QTest::newRow("a byte above 127 before is a record") << QByteArray("\xC8"
                                                                       "END")
                                                         << false;
    // The trailing schedule byte is what separates a record with the ID END from the end marker:
    // four bytes, not three. Trimming control bytes from the back as well would end the list at
    // this record.
    QTest::newRow("ID END, schedule 0") << QByteArray("END\0", 4) << false;
    QTest::newRow("ID END, schedule 5, behind noise") << QByteArray("\0END\x05", 5) << false;
    QTest::newRow("ID ENDX") << QByteArray("ENDX") << false;
    QTest::newRow("lower case") << QByteArray("end") << false;
    QTest::newRow("EN") << QByteArray("EN") << false;
    // Skipping may use up the whole reply; nothing left is not an END.
    QTest::newRow("controls only") << QByteArray("\0\x02", 2) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// Tests the rule directly, without a reader or a screen.
void TestAccessUpload::endRule()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, end);
    QCOMPARE(upload::isEnd(reply), end);
}

void TestAccessUpload::noisyLine_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("junk");
    QTest::newRow("off, NUL") << false << QByteArray(1, '\0');
    QTest::newRow("off, LF of a CR LF") << false << QByteArray("\n");
    QTest::newRow("off, three controls") << false << QByteArray("\x11\0\x1F", 3);
    QTest::newRow("on, NUL after the ACK") << true << QByteArray(1, '\0');
    QTest::newRow("on, XOFF after the ACK") << true << QByteArray("\x13");
}

// Junk ahead of the reader's text must neither reach an ID nor hide the END, while a control byte
// in the last position still counts as the schedule.
void TestAccessUpload::noisyLine()
{
    QFETCH(bool, net);
    QFETCH(QByteArray, junk);
    sim::Faults faults;
    faults.junkBeforeText = junk;
    AccessFixture f(readers(net, {5}, faults), 5);
    // The last record has no ID at all: its one byte is the schedule, and it
    // stays the schedule although it is a control byte.
    const QList<QByteArray> records{QByteArray("1234      \x05"), QByteArray("\x01\x02X    \x07"), QByteArray("\x09")};
    f.rig.line.reader(5).accessRecords = records;
    const QString path = f.file("up.txt", "old\r\n");
    f.rig.prompter.files << path;
    int requests = 0;
    // Adds 1 for each "u" frame and 0 for any other, such as "V" or "ur".
    f.rig.line.onFrame = [&](const QByteArray& fr) { requests += fr.endsWith("u\r") || fr.endsWith("u\x03"); };
    QVERIFY(f.click("Command10"));

    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    // Control bytes ahead of an ID are noise, even where the reader holds them.
    QCOMPARE(f.read(path), "1234" + QByteArray(66, ' ') + "05\r\n" + "X" + QByteArray(69, ' ') + "07\r\n"
                               + QByteArray(70, ' ') + "09\r\n");
    // Three records and the END. If junk kept the END from being recognised, more requests would
    // follow and an extra line would be written.
    QCOMPARE(requests, 4);
    QVERIFY(!f.rig.state.uploading);
}

void TestAccessUpload::failureBeforeFirstRecordLeavesFile_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("refuse");  // the command left unanswered: "V" is 1, "ur" 2
    QTest::addColumn<bool>("existing");
    QTest::newRow("on, ur unanswered, existing file") << true << 2 << true;
    QTest::newRow("on, first u unanswered, existing file") << true << 3 << true;
    QTest::newRow("off, first u unanswered, existing file") << false << 3 << true;
    QTest::newRow("off, first u unanswered, no file") << false << 3 << false;
}

// The counterpart of silenceKeepsRecordsReceived(): with no record received there is nothing worth
// replacing the old file for. The message says which case applies, and no file appears where there
// was none.
void TestAccessUpload::failureBeforeFirstRecordLeavesFile()
{
    QFETCH(bool, net);
    QFETCH(int, refuse);
    QFETCH(bool, existing);
    AccessFixture f(readers(net, {5}), 5);
    f.rig.line.reader(5).accessRecords = fiveRecords();
    f.rig.line.faults().refuseNth = refuse;
    // The last good upload, with a CR LF and bytes above 127 that must survive as they are.
    const QByteArray before = linesOf(fiveRecords()) + "\xC8\xFF\r\n";
    const QString path = existing ? f.file("up.txt", before) : f.dir.filePath(QStringLiteral("up.txt"));
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));

    const QString second =
        existing ? "The file " + path + " was left as it was" : QStringLiteral("No file was written");
    QCOMPARE(f.rig.prompter.shown, QStringList{Timeout + "\r" + second});
    // "<missing>" is what the fixture's read() gives for a file that does not exist, which keeps
    // it apart from an empty one.
    QCOMPARE(f.read(path), existing ? before : QByteArray("<missing>"));
    QCOMPARE(filesIn(f.dir), existing ? QStringList{"up.txt"} : QStringList());
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.uploading);
}

void TestAccessUpload::recordBound_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<bool>("endless");  // else the reader holds exactly the bound
    QTest::newRow("off, never END") << false << true;
    QTest::newRow("on, never END") << true << true;
    QTest::newRow("off, exactly the bound, then END") << false << false;
}

// Works on AccessUpload directly instead of through the screen, because run() takes the bound as
// an argument and a small one keeps the test short.
void TestAccessUpload::recordBound()
{
    QFETCH(bool, net);
    QFETCH(bool, endless);
    constexpr int Bound = 25;
    LineRig rig(readers(net, {4}));
    QVERIFY(rig.setNetwork(net, 4));
    // "LOOP" padded to ten characters, then schedule 1: the same record that neverEnds() replies
    // with, so both variants expect the same file.
    const QByteArray loop("LOOP      \x01");
    if (endless)
        neverEnds(rig.line);
    else
        rig.line.reader(4).accessRecords = QList<QByteArray>(Bound, loop);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("up.txt"));
    rig.prompter.files << path;
    QStringList progress;
    // Only the callback for the text is supplied; the second one stays empty.
    AccessUpload upload(rig.state, rig.link, ProgressLabel{[&](const QString& t) { progress << t; }, {}});
    upload.run(Bound);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), linesOf(QList<QByteArray>(Bound, loop)));
    QCOMPARE(rig.prompter.shown,
             QStringList{endless ? QStringLiteral("Upload stopped after 25 records without an END from the reader\r"
                                                  "The records received are in the file")
                                 : Complete});
    QCOMPARE(progress.last(), QStringLiteral("Records Uploaded: 00025"));
    // One request past the bound tells a list of exactly that size from one without end.
    QCOMPARE(rig.line.commands().count("u"), Bound + 1);
    // Stopping at the bound closes the exchange just as an END does: one ACK for the last reply
    // and the two closing ones.
    if (net)
        QVERIFY(rig.written().endsWith(ACK + ACK + ACK));
    QVERIFY(!rig.state.uploading);
    QCOMPARE(filesIn(dir), QStringList{"up.txt"});
}

void TestAccessUpload::fullDisk_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<bool>("existing");
    QTest::newRow("off, existing file") << false << true;
    QTest::newRow("on, existing file") << true << true;
    QTest::newRow("off, no file") << false << false;
}

// A disk that takes no more bytes: the file is left byte for byte as it was,
// nothing is put in place, and the upload says why instead of completing; the
// progress shows the records in the file (none of this upload).
void TestAccessUpload::fullDisk()
{
    QFETCH(bool, net);
    QFETCH(bool, existing);
    FullDisk disk;
    QVERIFY(disk.isValid());
    const QByteArray before = linesOf(fiveRecords()) + "\xC8\xFF\r\n";
    const QString path = disk.file(QStringLiteral("up.txt"));
    // Written while the disk still has room. The block closes the file, and so flushes it, before
    // fill() takes the remaining space.
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(before), before.size());
    }
    disk.fill();
    AccessFixture f(readers(net, {5}), 5);
    f.rig.line.reader(5).accessRecords = fiveRecords();
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));
    // value(0) gives an empty string if nothing was shown, where an index would be out of range;
    // the comparison below then fails normally. The disk is emptied before the comparisons, since
    // each of them leaves the function when it fails.
    const QString shown = f.rig.prompter.shown.value(0);
    disk.empty();

    QCOMPARE(shown, "Unable to write file " + path + "\r" + disk.reason());
    QCOMPARE(f.rig.prompter.shown.size(), 1);
    QCOMPARE(f.read(path), existing ? before : QByteArray("<missing>"));
    // No partly written temporary file may stay behind on the full disk either.
    QCOMPARE(disk.entries(), existing ? QStringList{"up.txt"} : QStringList());
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Uploaded: 00000"));
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.uploading);
}

void TestAccessUpload::targetNotAFile_data()
{
    // Supplies the rows for the special kinds and also the columns "kind" and "reason", which the
    // row added below and the fetches in the test rely on.
    addSpecialRows();
    QTest::newRow("link to a folder") << "link"
                                      << "It is a folder, not a file";
}

// A chosen file that is not a file is refused before the reader is asked, and
// stays what it was.
void TestAccessUpload::targetNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    AccessFixture f(readers(false));
    f.rig.line.reader(0).accessRecords = fiveRecords();
    QString path = f.dir.filePath(QStringLiteral("up.txt"));
    // The link points to the temporary folder that contains it, so the chosen name exists but
    // leads to a folder.
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(f.dir.path(), path));
    else if ((path = makeSpecial(f.dir, kind, QStringLiteral("up.txt"))).isEmpty())
        QSKIP("this kind of path cannot be made here (no folder is closed to the superuser)");
    // Taken before the click, so that the comparison afterwards notices a target that was replaced
    // or changed.
    const QString was = pathIdentity(path);
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));
    // Comes before the checks, which return on failure, so the folder is unlocked whatever their
    // result.
    unlockSpecial(f.dir);

    QCOMPARE(f.rig.prompter.shown, QStringList{"Unable to write file " + path + "\r" + reason});
    // Not even "V" goes out here, unlike fileCannotBeCreated(), where the path fails only after
    // the presence check.
    QCOMPARE(hex(f.rig.written()), hex(""));
    QCOMPARE(pathIdentity(path), was);
    QVERIFY(!f.rig.state.uploading);
    QVERIFY(!f.rig.state.line_claimed);
}

// A symbolic link to a file: the file it leads to takes the upload, the link stays.
void TestAccessUpload::targetThroughLink()
{
    AccessFixture f(readers(false));
    f.rig.line.reader(0).accessRecords = fiveRecords();
    const QString target = f.file("real.txt", "old contents\r\n");
    const QString path = f.dir.filePath(QStringLiteral("up.txt"));
    QVERIFY(QFile::link(target, path));
    f.rig.prompter.files << path;
    QVERIFY(f.click("Command10"));
    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    // Had the upload put a plain file in place of the link, symLinkTarget() would be empty.
    QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    QCOMPARE(f.read(target), linesOf(fiveRecords()));
    QCOMPARE(filesIn(f.dir), (QStringList{"real.txt", "up.txt"}));
}

void TestAccessUpload::targetReplacedDuringUpload_data()
{
    QTest::addColumn<bool>("folder");  // else another program's file
    QTest::addColumn<QString>("reason");
    QTest::newRow("by a folder") << true
                                 << "The file was replaced while it was being written: it is a folder, not a file";
    QTest::newRow("by another file") << false << "The file was replaced by another program while it was being written";
}

// The chosen file replaced while the records come: what is there now stays, and
// the upload says the file could not be written instead of completing.
void TestAccessUpload::targetReplacedDuringUpload()
{
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    AccessFixture f(readers(false));
    f.rig.line.reader(0).accessRecords = fiveRecords();
    const QString path = f.file("up.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    // The swap happens 150 virtual ms into the upload, after the presence check and before the
    // file is put in place. The flag check confirms that the upload is really under way at that
    // moment.
    f.rig.pump.at(f.rig.pump.nowMs() + 150, [&] {
        QVERIFY(f.rig.state.uploading);
        QVERIFY(QFile::remove(path));
        if (folder)
            QVERIFY(QDir().mkdir(path));
        else
            f.file("up.txt", "another program's\r\n");
    });
    QVERIFY(f.click("Command10"));

    QCOMPARE(f.rig.prompter.shown, QStringList{"Unable to write file " + path + "\r" + reason});
    QCOMPARE(QFileInfo(path).isDir(), folder);
    if (!folder)
        QCOMPARE(f.read(path), QByteArray("another program's\r\n"));
    // Lists folders too, since in one row "up.txt" is a folder that filesIn() would not return.
    // Hidden entries are included so that a leftover temporary file would be seen.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"up.txt"});
    // Records did arrive, but none ended up in the chosen file, so the count goes back to zero.
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Uploaded: 00000"));
    QVERIFY(!f.rig.state.uploading);
}

// Supplies main(). The class with Q_OBJECT is declared in this source and not in a header, so its
// moc output has to be included below, after the class.
QTEST_MAIN(TestAccessUpload)
#include "tst_accessupload.moc"
