// The access list download from the QN/QNR Utilities screen, against the
// simulated reader on virtual time.

#include "accessfixture.h"
#include "files/accesslist.h"
#include "specialfiles.h"
#include "transfer/accessdownload.h"

#include <QRandomGenerator>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {
// QCOMPARE takes the blanks on both sides as part of the text, so they must match the program's
// message exactly. Rows about skipped lines append "\r" and a further sentence to this constant.
const QString Complete = QStringLiteral("        Download Complete         ");
const QString TimedOut = QStringLiteral("Reader timed out");
const QString NotSet = QStringLiteral("Record Size must be set in QN Setup Screen prior to downloading");
// The "\r" is the line break inside the one message, so both sentences arrive as a single entry in
// the prompter's list.
const QString TooBig =
    QStringLiteral("Record size set in QN Setup Screen is > 18\r18 is the maximum size that can be downloaded");

// At record size 10 these two cover both ways an ID is fitted: "1234" is padded with six blanks
// and "ABCDEFGHIJKL" is cut to "ABCDEFGHIJ". The last columns, 5 and 12, go out as the three
// digits "005" and "012". Many tests spell out these bytes, so a change here changes their
// expected values too.
QByteArray twoRecords()
{
    return access::formLine("1234", "SMITH", "5") + access::formLine("ABCDEFGHIJKL", "JONES", "12");
}

// Record i has the ID "IDi" and the number i, so a command shows its own place in the file: the
// third is "AC003" followed by "ID3" and seven blanks at record size 10.
QByteArray numbered(int n)
{
    QByteArray content;
    for (int i = 1; i <= n; ++i)
        content += access::formLine("ID" + QByteArray::number(i), "NAME", QByteArray::number(i));
    return content;
}
}  // namespace

// Each test builds its own rig with its own virtual clock, so none depends on what another left
// behind. A click on a button returns only when the whole transfer has ended. Anything that must
// happen in the middle is therefore hooked to the line or scheduled on the pump before the click,
// and the checks come after it.
class TestAccessDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test pairs a slot with its table by name: it runs frames_data() first and then frames()
    // once for each row. Both names have to change together, or the test runs without its data and
    // the fetches fail.
    void frames_data();
    void frames();
    void preconditions_data();
    void preconditions();
    void recordSizeOfText_data();
    void recordSizeOfText();
    void recordLengthTexts_data();
    void recordLengthTexts();
    void dialog();
    void errorCountAndProgress_data();
    void errorCountAndProgress();
    void readerRefusesAnotherRecordSize_data();
    void readerRefusesAnotherRecordSize();
    void timeoutKeepsRecordsSent_data();
    void timeoutKeepsRecordsSent();
    void busyGuard();
    void linesAreRecords();
    void lineEndsAndBlankLines_data();
    void lineEndsAndBlankLines();
    void badFiles_data();
    void badFiles();
    void unreadableFile();
    void noFileRefused_data();
    void noFileRefused();
    void closingTheWindowEndsQuietly();
    void lostPortEndsAtOnce_data();
    void lostPortEndsAtOnce();

private:
    // Lives as long as the test object, so the folder that HOME points to stays in place for all
    // the tests and is removed at the end.
    QTemporaryDir home_;
};

// Qt Test runs this once before the first test, so HOME is already changed when the first window
// is built. dialog() relies on it when it expects the start folder under home_.
void TestAccessDownload::initTestCase()
{
    // The dialogs start in the access folder under the home folder: keep it here.
    qputenv("HOME", home_.path().toLocal8Bit());
}

// The expected bytes are written out whole. With Network Mode off a command is its text and a CR,
// with no ACKs. With it on, the program sends one ACK after the reply to "V", two before the
// records, one after each record and two at the end. For address 127 there is no "V" and so no ACK
// for it, the records start with "AN" instead of "AC", and a warning comes first.
void TestAccessDownload::frames_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QList<int>>("readers");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("off") << false << 0 << QList<int>{0} << QByteArray("V\r") + "AC0051234      \r" + "AC012ABCDEFGHIJ\r"
                         << QStringList{Complete};
    QTest::newRow("on, reader 5") << true << 5 << QList<int>{5}
                                  << onFrame(5, "V") + ACK + ACK + ACK + onFrame(5, "AC0051234      ") + ACK
                                         + onFrame(5, "AC012ABCDEFGHIJ") + ACK + ACK + ACK
                                  << QStringList{Complete};
    // Address 127 makes the first byte of each frame 0x80 + 127 = 0xFF. Both readers on the line,
    // 3 and 5, have to end up with the two records.
    QTest::newRow("on, all readers") << true << 127 << QList<int>{3, 5}
                                     << ACK + ACK + onFrame(127, "AN0051234      ") + ACK
                                            + onFrame(127, "AN012ABCDEFGHIJ") + ACK + ACK + ACK
                                     << QStringList{"Warning - you are downloading to all readers", Complete};
}

void TestAccessDownload::frames()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QList<int>, readers);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, messages);
    AccessFixture f(orv::test::readers(net, readers), address);
    f.rig.prompter.files << f.file("list.txt", twoRecords());
    QList<qint64> frameTimes;
    // Must be set before the click, because the click does not return until the download is over.
    // The presence check "V" holds no "A", so only record frames are timed, whether they start
    // with "AC" or "AN".
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.contains("A"))
            frameTimes << f.rig.pump.nowMs();
    };
    QVERIFY(f.click("Command7"));

    QCOMPARE(hex(f.rig.written()), hex(line));
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(f.rig.prompter.unexpected, QStringList());
    // The reader keeps the ten ID characters followed by the number as one byte, so the digits
    // "005" become \x05 and "012" become \x0C.
    for (int a : readers) {
        QCOMPARE(f.rig.line.reader(a).accessRecords,
                 (QList<QByteArray>{QByteArray("1234      \x05"), QByteArray("ABCDEFGHIJ\x0C")}));
    }
    // Every record waits its 250 ms before the next one goes out.
    QCOMPARE(frameTimes.size(), 2);
    QVERIFY(frameTimes[1] - frameTimes[0] >= 250);
    // The label is hidden at the end but keeps its last text, which is why the final counts can
    // still be read here.
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00002  Errors: 00000"));
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.downloading);
}

// The dialogs column shows how far each click got. A closed port, a running transfer or a bad
// record length stops it before the file dialog, giving 0. The address and the reader's presence
// are looked at only after a file is chosen, giving 1.
void TestAccessDownload::preconditions_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<int>("busy");  // 0 idle, 1 downloading, 2 uploading
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("choose");  // a file is chosen in the dialog (else Cancel)
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("dialogs");

    const QByteArray none;
    QTest::newRow("port closed") << "10" << false << 0 << false << "0" << false << true
                                 << QStringList{"Comm port is not open"} << none << 0;
    QTest::newRow("download running") << "10" << true << 1 << false << "0" << false << true << QStringList{} << none
                                      << 0;
    QTest::newRow("upload running") << "10" << true << 2 << false << "0" << false << true << QStringList{} << none << 0;
    QTest::newRow("blank length") << "  " << true << 0 << false << "0" << false << true << QStringList{NotSet} << none
                                  << 0;
    QTest::newRow("length 0") << "0" << true << 0 << false << "0" << false << true << QStringList{NotSet} << none << 0;
    QTest::newRow("pasted text") << "ab" << true << 0 << false << "0" << false << true << QStringList{NotSet} << none
                                 << 0;
    // 19 is the first size over the limit and 18, two rows down, the last one allowed: that row
    // gets as far as the dialog and ends there only because of the Cancel.
    QTest::newRow("length 19") << "19" << true << 0 << false << "0" << false << true << QStringList{TooBig} << none
                               << 0;
    QTest::newRow("pasted huge number") << "99999999999999999999" << true << 0 << false << "0" << false << true
                                        << QStringList{TooBig} << none << 0;
    QTest::newRow("length 18, cancel, off")
        << "18" << true << 0 << false << "0" << false << false << QStringList{} << none << 1;
    // No "V" goes out here, which shows that the presence check waits for a file to be chosen. The
    // two ACKs are sent on Cancel all the same.
    QTest::newRow("cancel, on: two ACKs")
        << "10" << true << 0 << true << "5" << false << false << QStringList{} << ACK + ACK << 1;
    QTest::newRow("on, address 128") << "10" << true << 0 << true << "128" << false << true
                                     << QStringList{"A Network address has not been set"} << none << 1;
    // With Network Mode off the missing address gives two messages in this order, and not even the
    // "V" is written. With it on, as in the row above, only the address message appears.
    QTest::newRow("off, no address: then not connected")
        << "10" << true << 0 << false << "" << false << true
        << QStringList{"A Network address has not been set", "Reader is not Connected"} << none << 1;
    QTest::newRow("reader does not answer") << "10" << true << 0 << false << "0" << true << true
                                            << QStringList{"Reader is not Connected"} << QByteArray("V\r") << 1;
}

// Sets up one state, clicks once and checks everything the click could have changed: messages,
// dialogs, bytes on the line, the reader's records, the label and the downloading flag.
void TestAccessDownload::preconditions()
{
    QFETCH(QString, length);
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
    QVERIFY(f.setRecordLength(length));
    QVERIFY(f.rig.setAddressText(address));
    if (!portOpen)
        f.rig.link.closecomm();
    // The flags are set by hand to stand for a transfer already running. The refused click must
    // leave them alone: the check further down wants downloading still true when busy is 1, since
    // clearing it would release the guard of the other transfer.
    f.rig.state.downloading = busy == 1;
    f.rig.state.uploading = busy == 2;
    // An answer is queued even for rows that expect no dialog. A dialog opened by mistake would
    // then go through and be caught by the dialog count. An empty optional stands for Cancel.
    f.rig.prompter.files << (choose ? std::optional<QString>(f.file("list.txt", twoRecords())) : std::nullopt);
    // Drops whatever the setup above wrote, so the comparison covers the bytes of this one click.
    f.rig.clearWritten();
    QVERIFY(f.click("Command7"));

    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(f.rig.prompter.dialogs.size(), dialogs);
    QCOMPARE(hex(f.rig.written()), hex(line));
    QCOMPARE(f.rig.state.downloading, busy == 1);
    QVERIFY(f.rig.line.reader(5).accessRecords.isEmpty());
    QVERIFY(f.label28()->isHidden());
}

// Calls the parser directly, without the field's limit of three characters, so long texts reach it
// whole. Blanks, tabs and line ends around the digits are ignored. Anything else that is not
// purely digits gives 0, the same result as an empty text. "018" is read as decimal 18.
void TestAccessDownload::recordSizeOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("size");  // -1: too big for any record size
    QTest::newRow("whole number") << "10" << qint64(10);
    QTest::newRow("blanks around") << " 10 " << qint64(10);
    QTest::newRow("tab and line end around") << "\t7\n" << qint64(7);
    QTest::newRow("leading zero") << "018" << qint64(18);
    QTest::newRow("exponent") << "1e3" << qint64(0);
    QTest::newRow("letters after") << "10abc" << qint64(0);
    QTest::newRow("fraction") << "10.5" << qint64(0);
    QTest::newRow("negative") << "-3" << qint64(0);
    QTest::newRow("plus sign") << "+5" << qint64(0);
    QTest::newRow("inner blank") << "1 0" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("blanks") << "   " << qint64(0);
    QTest::newRow("zero") << "0" << qint64(0);
    // 99999999999 does not fit in 32 bits and thirty nines do not fit in 64. Neither may wrap
    // round to a small or negative number that would pass as a valid size, so the test asks only
    // for a result above the maximum.
    QTest::newRow("eleven digits") << "99999999999" << qint64(-1);
    QTest::newRow("thirty digits") << QString(30, QLatin1Char('9')) << qint64(-1);
}

void TestAccessDownload::recordSizeOfText()
{
    QFETCH(QString, text);
    QFETCH(qint64, size);
    const qint64 got = AccessDownload::recordSize(text);
    if (size < 0)
        QVERIFY2(got > access::MaxRecordSize, qPrintable(QString::number(got)));
    else
        QCOMPARE(got, size);
}

// Sends the texts through the real field and button, so the field's own limit and the lower bound
// of 4 take part as well, which the direct parser test does not cover.
void TestAccessDownload::recordLengthTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<QByteArray>>("commands");  // the record commands the reader gets

    // Only a whole number the QN/QNR Setup screen can set (4 up) is a size;
    // text that holds none is no size set there.
    const QList<QByteArray> none;
    QTest::newRow("1e3") << "1e3" << NotSet << none;
    QTest::newRow("10abc") << "10abc" << NotSet << none;
    QTest::newRow("10.5") << "10.5" << NotSet << none;
    QTest::newRow("-3") << "-3" << NotSet << none;
    QTest::newRow("empty") << "" << NotSet << none;
    QTest::newRow("3: below what a reader is set to") << "3" << NotSet << none;
    // The field holds three characters: this arrives as 999.
    QTest::newRow("99999999999") << "99999999999" << TooBig << none;
    QTest::newRow(" 10") << " 10" << Complete << QList<QByteArray>{"AC0051234      ", "AC012ABCDEFGHIJ"};
    // The smallest size that runs: "1234" just fits and "ABCDEFGHIJKL" is cut to "ABCD". The row
    // for 3 above is a whole number too, yet counts as not set.
    QTest::newRow("4") << "4" << Complete << QList<QByteArray>{"AC0051234", "AC012ABCD"};
    // At the largest size both IDs are padded to 18 characters: 4 + 14 and 12 + 6.
    QTest::newRow("18") << "18" << Complete
                        << QList<QByteArray>{"AC0051234" + QByteArray(14, ' '),
                                             "AC012ABCDEFGHIJKL" + QByteArray(6, ' ')};
}

// The simulated reader stays at record size 10, so it refuses the records of the 4 and 18 rows.
// The download still ends with the Complete message, and the test compares the commands sent, not
// the records held.
void TestAccessDownload::recordLengthTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QList<QByteArray>, commands);
    AccessFixture f(readers(false));
    QVERIFY(f.setRecordLength(text));
    const bool runs = message == Complete;
    if (runs)
        f.rig.prompter.files << f.file("list.txt", twoRecords());
    QVERIFY(f.click("Command7"));

    QCOMPARE(f.rig.prompter.shown, QStringList{message});
    QCOMPARE(f.rig.prompter.dialogs.size(), runs ? 1 : 0);
    QList<QByteArray> sent;
    // The "V" of the presence check is among the commands too; the prefix leaves only the records
    // to compare.
    for (const QByteArray& c : f.rig.line.commands()) {
        if (c.startsWith("AC"))
            sent << c;
    }
    QCOMPARE(sent, commands);
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(f.label28()->isHidden());
}

// Cancels the dialog at once, because only the request passed to it matters: title, filter,
// suggested name and start folder.
void TestAccessDownload::dialog()
{
    AccessFixture f(readers(false));
    f.rig.prompter.files << std::nullopt;
    QVERIFY(f.click("Command7"));
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    const FileDialogSpec& d = f.rig.prompter.dialogs.first();
    QVERIFY(!d.save);
    QCOMPARE(d.title, QStringLiteral("Download Access List File"));
    QCOMPARE(d.defaultExt, QStringLiteral("txt"));
    QCOMPARE(d.fileName, QStringLiteral("defaccess.txt"));
    QCOMPARE(d.filter, QStringLiteral("Text (*.txt)"));
    QCOMPARE(d.initialDir, home_.path() + QStringLiteral("/orv/access"));
    QVERIFY(d.mustExist);
    // The temporary home starts out empty, so the start folder has to be created along the way for
    // this to hold.
    QVERIFY(QDir(d.initialDir).exists());
}

void TestAccessDownload::errorCountAndProgress_data()
{
    QTest::addColumn<bool>("net");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

// Of five records the reader refuses the second and the fourth. A refusal is counted but neither
// stops the download nor makes it send the record again, so the reader ends with three records and
// the message is still Complete.
void TestAccessDownload::errorCountAndProgress()
{
    QFETCH(bool, net);
    AccessFixture f(readers(net, {2}), 2);
    f.rig.line.faults().negativeEvery = 2;  // records 2 and 4 are refused
    f.rig.prompter.files << f.file("five.txt", numbered(5));
    // What the label shows when each next record reaches the reader.
    QStringList progress;
    // Samples the label at the moment each record arrives. The "hidden: " prefix makes the
    // comparison fail if the label is not showing during the download.
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.contains("AC"))
            progress << (f.label28()->isHidden() ? QStringLiteral("hidden: ") : QString()) + f.label28()->text();
    };
    QVERIFY(f.click("Command7"));

    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    QCOMPARE(f.rig.line.commands().count(), 6);  // the presence check and every record once
    // The count goes up as a record is written, its error once its reply is read.
    QCOMPARE(progress.mid(1),
             (QStringList{"Records Downloaded: 00001  Errors: 00000", "Records Downloaded: 00002  Errors: 00000",
                          "Records Downloaded: 00003  Errors: 00001", "Records Downloaded: 00004  Errors: 00001"}));
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00005  Errors: 00002"));
    QCOMPARE(f.rig.line.reader(2).accessRecords.size(), 3);
    if (net) {
        // One ACK after each record's reply, refused or not.
        QCOMPARE(f.rig.written().count(ACK), 1 + 2 + 5 + 2);
    }
}

// The size set in the program stays at 10 while the reader's own size varies, to the same value, a
// smaller one and a larger one. A mismatch makes every record an error, giving 2 of 2, and leaves
// the reader's list empty.
void TestAccessDownload::readerRefusesAnotherRecordSize_data()
{
    // The field holds 10: each record carries ten ID characters.
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("readerSize");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QList<QByteArray>>("held");
    const QList<QByteArray> stored{QByteArray("1234      \x05"), QByteArray("ABCDEFGHIJ\x0c")};
    const QString refused = QStringLiteral("Records Downloaded: 00002  Errors: 00002");
    QTest::newRow("off: the reader's size") << false << 10 << "Records Downloaded: 00002  Errors: 00000" << stored;
    QTest::newRow("off: the reader's size is 8") << false << 8 << refused << QList<QByteArray>();
    QTest::newRow("off: the reader's size is 12") << false << 12 << refused << QList<QByteArray>();
    QTest::newRow("on: the reader's size") << true << 10 << "Records Downloaded: 00002  Errors: 00000" << stored;
    QTest::newRow("on: the reader's size is 8") << true << 8 << refused << QList<QByteArray>();
}

void TestAccessDownload::readerRefusesAnotherRecordSize()
{
    // A reader's slots have the record size set in it: an ID of another
    // length is answered "N" and not stored, cut or padded.
    QFETCH(bool, net);
    QFETCH(int, readerSize);
    AccessFixture f(readers(net, {2}), 2);
    // Has to follow the fixture's constructor, which sets each reader's record size to 10 and
    // would overwrite this one.
    f.rig.line.reader(2).recordSize = readerSize;
    f.rig.prompter.files << f.file("two.txt", twoRecords());
    QVERIFY(f.click("Command7"));
    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    // QTEST compares with the column of that name in the current row, so no QFETCH is needed for
    // it.
    QTEST(f.label28()->text(), "progress");
    QTEST(f.rig.line.reader(2).accessRecords, "held");
}

void TestAccessDownload::timeoutKeepsRecordsSent_data()
{
    QTest::addColumn<bool>("net");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

// The reader stores the third record but does not answer it. The download gives up after the time
// limit, records 4 and 5 are not sent, and the three already delivered stay in the reader.
void TestAccessDownload::timeoutKeepsRecordsSent()
{
    QFETCH(bool, net);
    AccessFixture f(readers(net, {1}), 1);
    // Commands are counted from the presence check: the third record gets no answer.
    f.rig.line.faults().refuseNth = 4;
    f.rig.prompter.files << f.file("five.txt", numbered(5));
    QList<qint64> recordTimes;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.contains("AC"))
            recordTimes << f.rig.pump.nowMs();
    };
    QVERIFY(f.click("Command7"));

    QCOMPARE(f.rig.prompter.shown, QStringList{TimedOut});
    QCOMPARE(recordTimes.size(), 3);
    // 5000 ms from just before the third frame, its 250 ms pause included.
    QCOMPARE(f.rig.pump.nowMs() - recordTimes[2], qint64(5000));
    QCOMPARE(f.rig.line.reader(1).accessRecords.size(), 3);
    QVERIFY(f.label28()->isHidden());
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(!f.rig.state.Timer4.active());
    // With Network Mode on the two closing ACKs still go out after a timeout. There is no third
    // one, since the last record had no reply to acknowledge.
    if (net)
        QVERIFY(f.rig.written().endsWith(onFrame(1, "AC003ID3       ") + ACK + ACK));
    else
        QVERIFY(f.rig.written().endsWith("AC003ID3       \r"));
}

// Tries every way to disturb a running download from inside it and then checks that it went on as
// if nothing had happened, with each record sent once and in order.
void TestAccessDownload::busyGuard()
{
    AccessFixture f(readers(false));
    f.rig.prompter.files << f.file("three.txt", numbered(3));
    const qint64 t0 = f.rig.pump.nowMs();
    // 300 ms falls inside the download, since three records with a pause of 250 ms each take at
    // least 750 ms. It is scheduled before the click because the click returns only at the end. A
    // failing QVERIFY in here leaves just the lambda, not the test.
    f.rig.pump.at(t0 + 300, [&] {
        QVERIFY(f.rig.state.downloading);
        QVERIFY(!f.label28()->isHidden());
        QVERIFY(f.click("Command7"));                                   // a second download: nothing
        QVERIFY(f.click("Command10"));                                  // an upload: nothing, not even its dialog
        QVERIFY(f.click("Command17"));                                  // a clear: refused
        QTest::mouseClick(f.rig.window->menuEntry(9), Qt::LeftButton);  // Diagnostics
    });
    QVERIFY(f.click("Command7"));

    // The order shows when each came: the refused clear, then the refused change of screen, then
    // the end of the download. The second download and the upload add no message, and the dialog
    // count of 1 shows they opened nothing.
    QCOMPARE(
        f.rig.prompter.shown,
        (QStringList{"Please wait until upload/download complete",
                     "You are currently downloading and the download must finish before changing screens", Complete}));
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    QCOMPARE(f.rig.line.commands(), (QList<QByteArray>{"V", "AC001ID1       ", "AC002ID2       ", "AC003ID3       "}));
    QCOMPARE(f.rig.state.cur_screen, 9);
    QCOMPARE(f.rig.window->currentScreen(), f.screen);
    // Once it is done, the menu changes screens again.
    QTest::mouseClick(f.rig.window->menuEntry(9), Qt::LeftButton);
    QCOMPARE(f.rig.state.cur_screen, 13);
}

// The number goes in front of the ID and the ID is padded on the right to ten characters. The
// leading blank of " 987" counts as one of the ten, so six more follow it.
void TestAccessDownload::linesAreRecords()
{
    // One record per line with its columns as they stand: a comma in a name,
    // a leading blank in an ID and quotes are all part of their line.
    AccessFixture f(readers(false));
    f.rig.prompter.files << f.file("odd.txt", access::formLine("55", "SMITH, JOHN", "4")
                                                  + access::formLine(" 987", "LEE", "7")
                                                  + access::formLine("\"12\"", "O'NEIL", "9"));
    QVERIFY(f.click("Command7"));
    QCOMPARE(f.rig.line.commands(),
             (QList<QByteArray>{"V", "AC00455        ", "AC007 987      ", "AC009\"12\"      "}));
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00003  Errors: 00000"));
}

// Each written-out line is 72 characters: 40 for the ID, 30 for the name and 2 for the number, for
// example 4 + 36 + 5 + 25 + 2. The expected bytes are the same in all rows of one mode, because
// line ends and blank lines must not change what is sent.
void TestAccessDownload::lineEndsAndBlankLines_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("line");  // what goes out after the presence check
    QTest::addColumn<QString>("message");
    const QByteArray a = "1234" + QByteArray(36, ' ') + "SMITH" + QByteArray(25, ' ') + "05";
    const QByteArray b = "ABCDEFGHIJKL" + QByteArray(28, ' ') + "JONES" + QByteArray(25, ' ') + "12";
    const QByteArray off = "AC0051234      \r"
                           "AC012ABCDEFGHIJ\r";
    const QByteArray on =
        ACK + ACK + onFrame(6, "AC0051234      ") + ACK + onFrame(6, "AC012ABCDEFGHIJ") + ACK + ACK + ACK;
    QTest::newRow("LF line ends") << false << a + "\n" + b + "\n" << off << Complete;
    QTest::newRow("LF line ends, on") << true << a + "\n" + b + "\n" << on << Complete;
    // A CR LF pair counts as one line end, so the extra pair makes exactly one blank line, and the
    // message uses the singular.
    QTest::newRow("blank line at the end") << false << a + "\r\n" + b + "\r\n\r\n"
                                           << off << Complete + "\r1 blank line was not sent";
    // The three blank lines are an empty one, one of 72 blanks and one with just a tab. The last
    // record has no line end after it and still has to be sent.
    QTest::newRow("blank lines amid, LF, on")
        << true << a + "\n\n" + QByteArray(72, ' ') + "\n\t\n" + b << on << Complete + "\r3 blank lines were not sent";
    QTest::newRow("mixed line ends") << false << a + "\r" + b + "\n" << off << Complete;
}

void TestAccessDownload::lineEndsAndBlankLines()
{
    // Files from a Unix editor and hand-edited files with empty lines: every
    // line is one record, and a line with nothing in it sends nothing.
    QFETCH(bool, net);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    AccessFixture f(readers(net, {6}), 6);
    f.rig.prompter.files << f.file("list.txt", content);
    QVERIFY(f.click("Command7"));
    // The presence check is put in front here, so that the table holds only what differs between
    // the rows.
    const QByteArray check = net ? onFrame(6, "V") + ACK : QByteArray("V\r");
    QCOMPARE(hex(f.rig.written()), hex(check + line));
    QCOMPARE(f.rig.prompter.shown, QStringList{message});
    QCOMPARE(f.rig.line.reader(6).accessRecords,
             (QList<QByteArray>{QByteArray("1234      \x05"), QByteArray("ABCDEFGHIJ\x0C")}));
    QCOMPARE(f.label28()->text(), QStringLiteral("Records Downloaded: 00002  Errors: 00000"));
}

// These rows state no expected result; badFiles() works it out from the content. They cover bytes
// that are not text, a line far wider than a record, each kind of line end, files with nothing to
// send and a very long list.
void TestAccessDownload::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    QByteArray garbage(20000, '\0');
    for (char& c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("1 MB line") << QByteArray(1024 * 1024, '7') + "\r\n" + access::formLine("2", "", "3");
    QTest::newRow("CR-only line ends") << QByteArray("11\r22\r33\r");
    QTest::newRow("LF-only line ends") << QByteArray("11\n22\n33\n");
    QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n\n\t\r");
    QTest::newRow("empty file") << QByteArray();
    QByteArray many;
    // The remainder keeps the number within 0 to 99, so it fits the two columns it has in the
    // file.
    for (int i = 0; i < 100000; ++i)
        many += access::formLine(QByteArray::number(i), "N", QByteArray::number(i % 100));
    QTest::newRow("100,000 lines") << many;
}

// Expected commands come from the same splitting and formatting functions the program has, so this
// tests that the download sends each line once, in order, whatever the file holds. The formatting
// itself is pinned by the tests with bytes written out.
void TestAccessDownload::badFiles()
{
    QFETCH(QByteArray, content);
    // The engine alone: painting the progress label 100,000 times would only
    // measure the text renderer.
    LineRig rig(readers(false));
    rig.line.reader(0).recordSize = 10;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    rig.prompter.files << path;
    QString progress;
    // The label is replaced by a callback that keeps the latest text. It writes to a local
    // variable, which is declared before the download so that it outlives it.
    AccessDownload download(rig.state, rig.link, ProgressLabel{[&](const QString& t) { progress = t; }, {}});
    download.run(QStringLiteral("10"));

    qsizetype skipped = 0;
    const QList<QByteArray> lines = access::splitLines(content, access::LineWidth, &skipped);
    QList<QByteArray> expected{"V"};
    for (const QByteArray& l : lines)
        expected << access::recordCommand(l, 10, false);
    const QList<QByteArray> commands = rig.line.commands();
    QCOMPARE(commands.size(), expected.size());
    QCOMPARE(commands, expected);
    // A file that yields no records is no error: it ends with the Complete message as well, with
    // the number of blank lines added if there were some.
    QCOMPARE(rig.prompter.shown,
             QStringList{skipped == 0   ? Complete
                         : skipped == 1 ? Complete + "\r1 blank line was not sent"
                                        : Complete + QStringLiteral("\r%1 blank lines were not sent").arg(skipped)});
    // No errors are expected, because the reader's record size was set to the same 10 that is
    // passed to run().
    QCOMPARE(progress, AccessDownload::progressText(int(lines.size()), 0));
}

// The path is never created, so reading fails after the dialog has accepted it. The bytes show
// that the reader had already answered the presence check by then, and that no record went out.
void TestAccessDownload::unreadableFile()
{
    AccessFixture f(readers(true, {4}), 4);
    const QString path = f.dir.filePath(QStringLiteral("gone.txt"));
    f.rig.prompter.files << path;  // chosen, then gone before it is read
    QVERIFY(f.click("Command7"));
    QCOMPARE(f.rig.prompter.shown.size(), 1);
    // Only the start is compared, since the reason after the "\r" is the system's own wording.
    QVERIFY2(f.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to read file ") + path + QLatin1Char('\r')),
             qPrintable(f.rig.prompter.shown[0]));
    QCOMPARE(hex(f.rig.written()), hex(onFrame(4, "V") + ACK + ACK + ACK));
    QVERIFY(!f.rig.state.downloading);
}

// Pairs each kind of special path with both the access list and the schedule download, as the two
// buttons must refuse it with the same message and the same bytes on the line.
void TestAccessDownload::noFileRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const std::pair<const char*, const char*> downloads[] = {{"access list", "Command7"}, {"schedule", "Command4"}};
    for (const auto& [what, button] : downloads) {
        for (const SpecialKind& k : SpecialKinds)
            QTest::newRow(qPrintable(QStringLiteral("%1 from a %2").arg(QLatin1String(what), QLatin1String(k.name))))
                << QString::fromLatin1(button) << QString::fromLatin1(k.name) << QString::fromLatin1(k.reason);
    }
}

// A download from what is no file names what it is and sends no record; a
// named pipe never holds the window waiting for a writer.
void TestAccessDownload::noFileRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    AccessFixture f(readers(true, {4}), 4);
    const QString path = makeSpecial(f.dir, kind);
    if (path.isEmpty())
        QSKIP("this system cannot make that kind of path here");
    // Has to exist before the click, because a download stuck on a pipe would keep the click from
    // returning. If it had to step in, the check after the click fails.
    const Watchdog watchdog(path);
    f.rig.prompter.files << path;
    QVERIFY(f.click(qPrintable(button)));
    // Comes before the checks, since a failing check returns from the test at once and would skip
    // it.
    unlockSpecial(f.dir);
    QVERIFY(!watchdog.fired());
    QCOMPARE(f.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to read file ") + path + QLatin1Char('\r') + reason});
    QCOMPARE(hex(f.rig.written()), hex(onFrame(4, "V") + ACK + ACK + ACK));
    QVERIFY(!f.rig.state.downloading);
}

// Quits the program 300 ms into a download of three records. From then on nothing more may be
// written, not even the closing ACKs, and no message may appear, neither Complete nor a timeout.
void TestAccessDownload::closingTheWindowEndsQuietly()
{
    AccessFixture f(readers(true, {1}), 1);
    f.rig.prompter.files << f.file("three.txt", numbered(3));
    qsizetype writtenAtClose = -1;
    f.rig.pump.at(f.rig.pump.nowMs() + 300, [&] {
        writtenAtClose = f.rig.port.written().size();
        // Quitting at once (a second close request or signal while it stops).
        f.rig.window->quitNow();
    });
    QVERIFY(f.click("Command7"));
    // The start value of -1 makes this fail if the scheduled quit never ran, in which case the
    // checks below would prove nothing.
    QVERIFY(writtenAtClose > 0);
    QCOMPARE(f.rig.port.written().size(), writtenAtClose);
    QCOMPARE(f.rig.prompter.shown, QStringList());
    QVERIFY(!f.rig.state.downloading);
}

// The marker is the text that shows the operation has reached the wanted point. 100 ms later is
// still inside the 250 ms record pause. For the upload the reply comes at 10 ms a character, so 25
// ms after the command it is only partly in.
void TestAccessDownload::lostPortEndsAtOnce_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<int>("charDelayMs");
    // The adapter goes afterMs after the marker is on the line.
    QTest::newRow("download, in the record pause") << QByteArray("Command7") << false << QByteArray("AC") << 100 << 0;
    QTest::newRow("download to a reader, in the pause")
        << QByteArray("Command7") << true << QByteArray("AC") << 100 << 0;
    QTest::newRow("upload, inside a reply") << QByteArray("Command10") << false << QByteArray("u\r") << 25 << 10;
    QTest::newRow("clear, in the pause") << QByteArray("Command17") << true << QByteArray("cd") << 100 << 0;
}

// A port that fails in the middle of a transfer or a clear ends it at once
// with the reason, not after the reader's time limit as a silent reader.
void TestAccessDownload::lostPortEndsAtOnce()
{
    QFETCH(QByteArray, button);
    QFETCH(bool, net);
    QFETCH(QByteArray, marker);
    QFETCH(int, afterMs);
    QFETCH(int, charDelayMs);
    AccessFixture f(readers(net, {1}), 1);
    // Gives the upload something to send back, so that the port can fail while a reply is coming
    // in.
    f.rig.line.reader(1).accessRecords = {QByteArray("1234      ") + char(5), QByteArray("5678      ") + char(6)};
    f.rig.line.faults().charDelayMs = charDelayMs;
    f.rig.prompter.files << f.file("three.txt", numbered(3));
    qint64 unpluggedAt = -1;
    qsizetype writtenThen = -1;
    // Looks at the written bytes each virtual millisecond until the marker is there, then
    // schedules the unplugging. It is a std::function because it has to name itself to be
    // scheduled again, and it is captured by reference, so it must stay alive until the click has
    // returned.
    std::function<void()> watch = [&] {
        if (!f.rig.port.written().contains(marker)) {
            f.rig.pump.at(f.rig.pump.nowMs() + 1, watch);
            return;
        }
        f.rig.pump.at(f.rig.pump.nowMs() + afterMs, [&] {
            unpluggedAt = f.rig.pump.nowMs();
            writtenThen = f.rig.port.written().size();
            f.rig.port.unplug();
        });
    };
    f.rig.pump.soon(watch);
    QVERIFY(f.click(button.constData()));
    QVERIFY(unpluggedAt >= 0);
    // The difference between a lost port and a silent reader is time: a few milliseconds here
    // against the 5000 ms a missing reply takes.
    QVERIFY2(f.rig.pump.nowMs() - unpluggedAt < 20, qPrintable(QString::number(f.rig.pump.nowMs() - unpluggedAt)));
    QCOMPARE(f.rig.prompter.shown, QStringList{"The comm port was lost\rsim1 stopped working: Input/output error"});
    // Nothing may be written after the loss, so the closing ACKs of Network Mode are left out too.
    // The flags below must all be down, or the next transfer would be refused as if this one were
    // still running.
    QCOMPARE(f.rig.port.written().size(), writtenThen);
    QVERIFY(!f.rig.state.comopen);
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(!f.rig.state.uploading);
    QVERIFY(!f.rig.state.line_claimed);
    QVERIFY(f.label28()->isHidden());
}

// Supplies main() with an application object and runs the slots in the order they are declared.
// The class is defined in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestAccessDownload)
#include "tst_accessdownload.moc"
