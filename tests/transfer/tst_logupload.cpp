// The log upload and clear log from both utility screens (QN/QNR Utilities:
// Command8, Command9; PX/GX Utilities: Command84, Command83), against the
// simulated reader on virtual time.

#include "accessfixture.h"
#include "fulldisk.h"
#include "linerig.h"
#include "rig.h"
#include "tempfiles.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "widgets/screen.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace orv;
using namespace orv::test;

namespace {
// These texts are compared whole with what the prompter showed, so the padding spaces in Cleared
// count as part of the message.
const QString Complete = QStringLiteral("Upload Complete");
const QString Timeout = QStringLiteral("Reader Timeout");
const QString Cleared = QStringLiteral("        Reader Log Data Cleared         ");
const QString WaitMessage = QStringLiteral("Please wait until upload/download complete");

/// One of the two utility screens, with its log buttons and progress label.
struct UtilScreen {
    // The screen's object name: LogFixture opens the rig on it, and the tests look the screen up
    // by it again through window->screen().
    const char* container;
    const char* upload;
    const char* clear;
    const char* label;
    // True where the upload writes "V" and waits for the reader before "lr". The clear is the
    // other way round: there Qnr checks presence and Px does not, so this flag must not be used to
    // build the expected bytes of a clear.
    bool uploadChecksPresence;
};
const UtilScreen Qnr{"qnrutil", "Command8", "Command9", "Label28", false};
const UtilScreen Px{"pxutil", "Command84", "Command83", "Label45(72)", true};

// A click on one screen's log buttons with its files in a temporary folder. The folder belongs to
// the base class, so it is made before the rig and removed after it. One fixture serves one reader
// setup; a test that needs two makes two.
struct LogFixture : TempFiles {
    LogFixture(const UtilScreen& s, sim::Line::Config config, int address = 0)
        : screen(s),
          rig(std::move(config), address, QString::fromLatin1(s.container))
    {
    }
    // Held by reference, so the screen must outlive the fixture. Qnr and Px do, being constants of
    // the whole program.
    const UtilScreen& screen;
    ScreenRig rig;

    // The upload runs inside the click on virtual time, so when this returns the transfer is over
    // and the tests can check its results at once. True tells that the click was made, not that an
    // upload ran: a refused one returns true as well.
    [[nodiscard]] bool clickUpload() { return rig.click(QString::fromLatin1(screen.upload)); }
    [[nodiscard]] bool clickClear() { return rig.click(QString::fromLatin1(screen.clear)); }
    QLabel* label() const { return rig.find<QLabel>(QString::fromLatin1(screen.label)); }
};

/// The records of the tests' logs, each as the reader keeps it (an empty one
/// is an empty line).
QList<QByteArray> records(bool net)
{
    // The byte that ends a reply on this kind of line: 0x03 in Network Mode On, CR in Off. Records
    // that hold it are the hard case, because the reader sends it doubled inside a record.
    const char end = net ? 0x03 : 0x0D;
    // Six records: a plain one, the terminator in the middle, the terminator as the last byte,
    // bytes above 0x7F, an empty one that must not be taken for the end of the log, and a plain
    // one after it to show the upload went on.
    return {QByteArray("0101 IN  1234"),
            QByteArray("CR") + end + QByteArray("INSIDE"),
            QByteArray("ENDS IN ") + end,
            QByteArray("\x80\xFF"
                       "HIGH"),
            QByteArray(),
            QByteArray("END OF DAY")};
}

// The file expected for these records. An empty record gives a bare CR LF, and a terminator byte
// inside a record stands there once, not doubled as on the line.
QByteArray linesOf(const QList<QByteArray>& recs)
{
    QByteArray out;
    for (const QByteArray& r : recs)
        out += r + "\r\n";
    return out;
}

/// What the program writes for a whole upload of n records (n + 1 "l").
QByteArray uploadLine(const UtilScreen& s, bool net, int address, int n)
{
    // The extra "l" is the request that the reader answers with the end of its log. For example
    // Qnr, network off, one record gives "lr", "l", "l", each with its CR; Px puts "V" in front.
    QByteArray out;
    if (!net) {
        if (s.uploadChecksPresence)
            out += "V\r";
        out += "lr\r";
        for (int i = 0; i <= n; ++i)
            out += "l\r";
        return out;
    }
    // The presence check is an exchange of its own, closed by its own ACK before the two ACKs that
    // open the transfer.
    if (s.uploadChecksPresence)
        out += onFrame(address, "V") + ACK;
    out += ACK + ACK + onFrame(address, "lr");
    // Each answered "l" is acknowledged, the one that finds the end of the log too, while "lr" is
    // followed directly by the first "l". With the two closing ACKs a complete upload therefore
    // ends in three ACKs.
    for (int i = 0; i <= n; ++i)
        out += onFrame(address, "l") + ACK;
    return out + ACK + ACK;
}

// Pointers rather than copies, so that the reference a LogFixture keeps refers to the constant
// itself and not to a temporary.
QList<const UtilScreen*> bothScreens()
{
    return {&Qnr, &Px};
}
}  // namespace

// QTest keeps table cells in QVariant, which needs the type declared. The macro specialises a Qt
// template and so has to stand outside the namespace, before the first addColumn of this type.
Q_DECLARE_METATYPE(const UtilScreen*)

class TestLogUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void upload_data();
    void upload();
    void emptyLog_data();
    void emptyLog();
    void dialog_data();
    void dialog();
    void refusals_data();
    void refusals();
    void refusedPresenceLeavesNothingBusy();
    void startNotAcknowledged_data();
    void startNotAcknowledged();
    void silenceKeepsRecords_data();
    void silenceKeepsRecords();
    void cancelKeepsRecords_data();
    void cancelKeepsRecords();
    void replyThatIsNoRecordEnds_data();
    void replyThatIsNoRecordEnds();
    void fileCannotBeCreated_data();
    void fileCannotBeCreated();
    void fullDisk_data();
    void fullDisk();
    void targetIsAFolder_data();
    void targetIsAFolder();
    void clear_data();
    void clear();
    void clearPresenceCheck_data();
    void clearPresenceCheck();
    void clearTimesOut();
    void clearRefusedWhileUploading_data();
    void clearRefusedWhileUploading();

private:
    // Serves as HOME for the whole run. It is a member so that the folder lasts until the last
    // test has finished.
    QTemporaryDir home_;
};

// Runs once before the first test, so whatever looks up the home directory later finds the
// temporary folder and not the user's own files.
void TestLogUpload::initTestCase()
{
    qputenv("HOME", home_.path().toLocal8Bit());
}

// Four rows, both screens with Network Mode Off and On. Several other tests call this for their
// own rows, so a column added here must be fetched or tolerated by them too.
void TestLogUpload::upload_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::addColumn<bool>("net");
    for (const UtilScreen* s : bothScreens()) {
        for (bool net : {false, true})
            QTest::addRow("%s, network %s", s->container, net ? "on" : "off") << s << net;
    }
}

// Every record one line, as the reader keeps it: a terminator byte inside a
// record or at its end (sent doubled) is kept once.
void TestLogUpload::upload()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    const int address = net ? 5 : 0;
    LogFixture f(*screen, readers(net, {address}), address);
    const QList<QByteArray> recs = records(net);
    f.rig.line.reader(address).log = recs;
    // The file exists beforehand with other text, so the comparison below also shows that the
    // upload replaces it and does not append.
    const QString path = f.file("log.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    QStringList progress;
    // Notes the label's text whenever a record request reaches the reader, which is before that
    // record is counted. On a direct line the frame must equal "l" CR exactly; on a network the
    // 0x02 in front of the "l" keeps longer commands out.
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.endsWith(net ? QByteArray("\x02l\x03") : QByteArray("l\r")) && (net || fr == "l\r"))
            progress << f.label()->text();
    };
    QVERIFY(f.clickUpload());

    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    // Compared as hex so that a failure prints control and high bytes legibly.
    QCOMPARE(hex(f.read(path)), hex(linesOf(recs)));
    QCOMPARE(hex(f.rig.written()), hex(uploadLine(*screen, net, address, recs.size())));
    QCOMPARE(f.rig.state.uploadfile, path);
    // Six records take seven requests: the first sees the bare caption, the next six see the
    // counts 1 to 6. The seventh finds the end of the log and so adds no count.
    QStringList expected{"Records Uploaded:"};
    for (int i = 1; i <= recs.size(); ++i)
        expected << upload::progressText(i);
    QCOMPARE(progress, expected);
    QVERIFY(f.label()->isHidden());
    QVERIFY(!f.rig.state.uploading);
    QVERIFY(!f.rig.state.line_claimed);
}

void TestLogUpload::emptyLog_data()
{
    upload_data();
}

void TestLogUpload::emptyLog()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    LogFixture f(*screen, readers(net, {3}), 3);
    const QString path = f.file("log.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.shown, QStringList{Complete});
    // An empty log still counts as a complete upload: the old contents go and a file of no bytes
    // remains.
    QCOMPARE(f.read(path), QByteArray());
    QCOMPARE(hex(f.rig.written()), hex(uploadLine(*screen, net, 3, 0)));
}

void TestLogUpload::dialog_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::addColumn<QString>("title");
    QTest::newRow("qnr") << &Qnr << QStringLiteral("Upload Access Log");
    QTest::newRow("px") << &Px << QStringLiteral("Upload Reader Log");
}

void TestLogUpload::dialog()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(QString, title);
    LogFixture f(*screen, readers(true, {4}), 4);
    // No value stands for a cancelled dialog.
    f.rig.prompter.files << std::nullopt;
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    const FileDialogSpec& d = f.rig.prompter.dialogs.first();
    QVERIFY(d.save);
    QCOMPARE(d.title, title);
    QCOMPARE(d.defaultExt, QStringLiteral("txt"));
    QCOMPARE(d.fileName, QStringLiteral("uploadlog.txt"));
    QCOMPARE(d.filter, QStringLiteral("Text (*.txt)"));
    QCOMPARE(d.initialDir, QString());
    QVERIFY(d.overwritePrompt);
    QVERIFY(f.rig.prompter.shown.isEmpty());
    // Not even the presence check of Px has gone out: the file is asked for before the reader is
    // spoken to, so a cancel costs the line nothing.
    QVERIFY(f.rig.written().isEmpty());
    QVERIFY(!f.rig.state.uploading);
    QVERIFY(!f.rig.state.line_claimed);
}

void TestLogUpload::refusals_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::addColumn<int>("busy");  // 0 idle, 1 downloading, 2 uploading
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("dialogs");
    for (const UtilScreen* s : bothScreens()) {
        const QByteArray n(s->container);
        // The port test comes first, before the busy test and the dialog.
        QTest::newRow(n + ": port closed")
            << s << 0 << false << false << 0 << QStringList{"Comm port is not open"} << 0;
        // Two grounds for refusal at once: the message for the closed port, where a running upload
        // alone gives none, shows which test comes first.
        QTest::newRow(n + ": port closed while uploading")
            << s << 2 << false << false << 0 << QStringList{"Comm port is not open"} << 0;
        QTest::newRow(n + ": download running") << s << 1 << true << false << 0 << QStringList{} << 0;
        QTest::newRow(n + ": upload running") << s << 2 << true << false << 0 << QStringList{} << 0;
        // The address is tested after the file dialog, hence one dialog in these rows against none
        // in those above. 127 addresses all readers at once, so there is no single log to upload.
        QTest::newRow(n + ": on, address 127")
            << s << 0 << true << true << 127 << QStringList{"You cannot upload from address 127"} << 1;
        QTest::newRow(n + ": on, address 128")
            << s << 0 << true << true << 128 << QStringList{"A Network address has not been set"} << 1;
    }
}

void TestLogUpload::refusals()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(int, busy);
    QFETCH(bool, portOpen);
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QStringList, messages);
    QFETCH(int, dialogs);
    LogFixture f(*screen, readers(net, {0}), address);
    // The reader has records to give, so an upload that wrongly went ahead would leave bytes on
    // the line and a file on the disk.
    f.rig.line.reader(0).log = records(net);
    if (!portOpen)
        f.rig.link.closecomm();
    // The flags are set by hand with no transfer behind them, which tests the guard alone.
    f.rig.state.downloading = busy == 1;
    f.rig.state.uploading = busy == 2;
    const QString path = f.dir.filePath(QStringLiteral("log.txt"));
    f.rig.prompter.files << path;
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(f.rig.prompter.dialogs.size(), dialogs);
    QCOMPARE(hex(f.rig.written()), QByteArray());
    QVERIFY(!QFile::exists(path));
    // A refused click must leave the flag as it found it: clearing it would mark an upload that is
    // still running as finished.
    QCOMPARE(f.rig.state.uploading, busy == 2);
    QVERIFY(f.label()->isHidden());
}

// PX/GX checks the reader is there; a refusal leaves no transfer marked busy,
// so the next click runs. QN/QNR makes no presence check: with no reader it
// writes "lr" and "l" and times out after 250 ms.
void TestLogUpload::refusedPresenceLeavesNothingBusy()
{
    LogFixture px(Px, readers(false));
    px.rig.line.reader(0).log = {QByteArray("ONE")};
    // The first command on the line is the "V" of the presence check, so that is the one left
    // unanswered.
    px.rig.line.faults().refuseNth = 1;
    const QString path = px.dir.filePath(QStringLiteral("log.txt"));
    // The path is queued twice because the dialog comes before the presence check: the refused
    // click uses up one answer and the second click needs another.
    px.rig.prompter.files << path << path;
    QVERIFY(px.clickUpload());
    QCOMPARE(px.rig.prompter.shown, QStringList{"Reader is not Connected"});
    QCOMPARE(hex(px.rig.written()), hex("V\r"));
    QVERIFY(!px.rig.state.uploading && !px.rig.state.downloading && !px.rig.state.line_claimed);
    QVERIFY(!QFile::exists(path));
    px.rig.clearWritten();  // and the messages shown
    QVERIFY(px.clickUpload());
    QCOMPARE(px.rig.prompter.shown, QStringList{Complete});
    QCOMPARE(px.read(path), QByteArray("ONE\r\n"));
    QCOMPARE(hex(px.rig.written()), hex(uploadLine(Px, false, 0, 1)));

    sim::Faults silent;
    silent.silent = true;
    LogFixture qnr(Qnr, readers(false, {0}, silent));
    qnr.rig.prompter.files << qnr.dir.filePath(QStringLiteral("log.txt"));
    const qint64 t0 = qnr.rig.pump.nowMs();
    QVERIFY(qnr.clickUpload());
    // With no record received and no file there before, the message says that none was written.
    // Where an older file exists it names that file instead, as startNotAcknowledged expects.
    QCOMPARE(qnr.rig.prompter.shown, QStringList{Timeout + "\rNo file was written"});
    QCOMPARE(hex(qnr.rig.written()), hex("lr\rl\r"));
    // Two commands went out but just one limit passed: on a direct line "lr" is not waited for,
    // and the whole wait belongs to the "l".
    QCOMPARE(qnr.rig.pump.nowMs() - t0, qint64(LogUpload::CharLimitMs));
}

void TestLogUpload::startNotAcknowledged_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::addColumn<int>("lrCommand");  // "lr" is this command on the line
    // The presence check of Px is command 1 and moves "lr" to 2; Qnr starts with "lr".
    QTest::newRow("qnr") << &Qnr << 1;
    QTest::newRow("px") << &Px << 2;
}

void TestLogUpload::startNotAcknowledged()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(int, lrCommand);
    LogFixture f(*screen, readers(true, {5}), 5);
    f.rig.line.reader(5).log = records(true);
    f.rig.line.faults().refuseNth = lrCommand;
    const QString path = f.file("log.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.shown, QStringList{Timeout + "\rThe file " + path + " was left as it was"});
    // The start failed before any record came, so the old log must survive unchanged.
    QCOMPARE(f.read(path), QByteArray("old contents\r\n"));
    QByteArray line = screen->uploadChecksPresence ? onFrame(5, "V") + ACK : QByteArray();
    // No "l" follows an unacknowledged "lr", yet the two closing ACKs are still sent.
    line += ACK + ACK + onFrame(5, "lr") + ACK + ACK;
    QCOMPARE(hex(f.rig.written()), hex(line));
    QVERIFY(!f.rig.state.uploading);
}

void TestLogUpload::silenceKeepsRecords_data()
{
    upload_data();
}

void TestLogUpload::silenceKeepsRecords()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    LogFixture f(*screen, readers(net, {2}), 2);
    const QList<QByteArray> recs = records(net);
    f.rig.line.reader(2).log = recs;
    // The fourth "l" goes unanswered: after "V" (PX/GX) and "lr".
    f.rig.line.faults().refuseNth = (screen->uploadChecksPresence ? 2 : 1) + 4;
    const QString path = f.file("log.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    qint64 lastRequest = 0;
    // This matches "lr" as well, which does no harm: each later "l" overwrites the time, so the
    // value left is that of the request nobody answered.
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.contains('l'))
            lastRequest = f.rig.pump.nowMs();
    };
    QVERIFY(f.clickUpload());
    // The bare message, without a word on the file, because three records had arrived and were
    // saved.
    QCOMPARE(f.rig.prompter.shown, QStringList{Timeout});
    QCOMPARE(hex(f.read(path)), hex(linesOf(recs.mid(0, 3))));
    QCOMPARE(f.rig.pump.nowMs() - lastRequest, qint64(LogUpload::CharLimitMs));
    QVERIFY(f.label()->isHidden());
    QVERIFY(!f.rig.state.uploading);
    // The unanswered "l" gets no ACK of its own, so two ACKs follow it and not the three of a
    // completed upload.
    if (net)
        QVERIFY(f.rig.written().endsWith(onFrame(2, "l") + ACK + ACK));
}

void TestLogUpload::cancelKeepsRecords_data()
{
    upload_data();
}

// Esc on either screen while the third record is asked for: that record
// comes, the file holds the three, the closing bytes follow, and the panel
// says how far it got.
void TestLogUpload::cancelKeepsRecords()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    LogFixture f(*screen, readers(net, {2}), 2);
    const QList<QByteArray> recs = records(net);
    f.rig.line.reader(2).log = recs;
    const QString path = f.file("log.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    int asked = 0;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        // Takes the framing off before comparing: on a network two bytes in front and one behind,
        // so 82 02 6C 03 leaves 6C, the "l"; on a direct line just the CR. Comparing the whole
        // rest keeps "lr" out of the count. Esc arrives while the third request is still
        // unanswered.
        if ((net ? fr.mid(2).chopped(1) : fr.chopped(1)) == "l" && ++asked == 3)
            QTest::keyClick(f.rig.window->windowHandle(), Qt::Key_Escape);
    };
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.shown, QStringList{QStringLiteral("Upload cancelled after 3 records")});
    QCOMPARE(hex(f.read(path)), hex(linesOf(recs.mid(0, 3))));
    auto* counts = f.rig.window->screen(QString::fromLatin1(screen->container))
                       ->findChild<QLabel*>(QStringLiteral("transferCounts"));
    // isVisibleTo asks whether the label would show if the window did, so the check does not
    // depend on the window being on screen.
    QVERIFY(counts && counts->isVisibleTo(f.rig.window));
    QCOMPARE(counts->text(), QStringLiteral("3 records: cancelled"));
    QVERIFY(f.label()->isHidden());
    QVERIFY(!f.rig.state.uploading);
    // One ACK for the third record and two to close: the record under way was accepted before the
    // upload stopped. A direct line has no closing bytes.
    QVERIFY(f.rig.written().endsWith(net ? onFrame(2, "l") + ACK + ACK + ACK : QByteArray("l\r")));
}

void TestLogUpload::replyThatIsNoRecordEnds_data()
{
    upload_data();
}

// A reply with a NUL in its text is no log record (a device streaming bytes
// answers each "l" with such replies): the upload ends there as when the
// reader stops answering, the records before it kept. A NUL in front of a
// record is noise on the line, and the record is written as it came.
void TestLogUpload::replyThatIsNoRecordEnds()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    LogFixture f(*screen, readers(net, {2}), 2);
    // The length is given because the constructor would otherwise stop at the first NUL: 2 NULs
    // and 14 characters make 16.
    const QList<QByteArray> before = {QByteArray("0101 IN  1234"), QByteArray("\0\0NOISE IN FRONT", 16)};
    // Here the NUL is the third of six bytes, behind other data, which is what sets this reply
    // apart from the record with NULs in front. "AFTER" is there to show that nothing beyond the
    // bad reply is fetched.
    f.rig.line.reader(2).log = before + QList<QByteArray>{QByteArray("\x93\x11\0\xfe\x07z", 6), "AFTER"};
    const QString path = f.file("log.txt", "old contents\r\n");
    f.rig.prompter.files << path;
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.shown, QStringList{Timeout});
    QCOMPARE(hex(f.read(path)), hex(linesOf(before)));
    QVERIFY(f.label()->isHidden());
    QVERIFY(!f.rig.state.uploading);
    // Three requests are due, two for the good records and one for the bad reply. Four in a row
    // would mean the upload had gone on.
    QVERIFY(!f.rig.written().contains(net ? onFrame(2, "l") + ACK + onFrame(2, "l") + ACK + onFrame(2, "l") + ACK
                                                + onFrame(2, "l")
                                          : QByteArray("l\rl\rl\rl\r")));
}

void TestLogUpload::fileCannotBeCreated_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::newRow("qnr") << &Qnr;
    QTest::newRow("px") << &Px;
}

void TestLogUpload::fileCannotBeCreated()
{
    QFETCH(const UtilScreen*, screen);
    LogFixture f(*screen, readers(false));
    f.rig.line.reader(0).log = records(false);
    // The parent folder is missing, so the file cannot be opened for writing.
    const QString path = f.dir.filePath(QStringLiteral("no such folder/log.txt"));
    f.rig.prompter.files << path;
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.shown.size(), 1);
    const QString shown = f.rig.prompter.shown[0];
    // Just the beginning is compared, since the reason after the CR is the system's own wording.
    QVERIFY2(shown.startsWith(QStringLiteral("Unable to write file ") + path + QLatin1Char('\r')), qPrintable(shown));
    // The system's reason follows.
    QVERIFY(shown.size() > QStringLiteral("Unable to write file \r").size() + path.size());
    // The failure comes after the presence check of Px but before "lr", so the reader never starts
    // sending its log.
    QCOMPARE(hex(f.rig.written()), hex(screen->uploadChecksPresence ? "V\r" : ""));
    QVERIFY(f.label()->isHidden());
    QVERIFY(!f.rig.state.uploading);
}

void TestLogUpload::fullDisk_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::addColumn<bool>("net");
    for (const UtilScreen* s : bothScreens()) {
        for (bool net : {false, true})
            QTest::addRow("%s, network %s", s->container, net ? "on" : "off") << s << net;
    }
}

// A disk that takes no more bytes: the old log is left byte for byte, and the
// upload says why instead of completing; the progress shows no record.
void TestLogUpload::fullDisk()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    FullDisk disk;
    QVERIFY(disk.isValid());
    const QByteArray before = "old log\r\n\x80\xFF\r\n";
    const QString path = disk.file(QStringLiteral("log.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(before), before.size());
    }
    // Filled after the old log is in place; the other way round there would be no room to write
    // it.
    disk.fill();
    const int address = net ? 5 : 0;
    LogFixture f(*screen, readers(net, {address}), address);
    f.rig.line.reader(address).log = records(net);
    f.rig.prompter.files << path;
    QVERIFY(f.clickUpload());
    // The messages are copied and the disk emptied before the checks, because a failing QCOMPARE
    // returns at once and would skip the emptying.
    const QStringList shown = f.rig.prompter.shown;
    disk.empty();

    QCOMPARE(shown, QStringList{"Unable to write file " + path + "\r" + disk.reason()});
    QCOMPARE(hex(f.read(path)), hex(before));
    // No partly written or temporary file may stay beside the old log.
    QCOMPARE(disk.entries(), QStringList{"log.txt"});
    // Hiding the label keeps its text, so it can still be read here: the count for zero records,
    // though the reader had some to give.
    QCOMPARE(f.label()->text(), QStringLiteral("Records Uploaded: 00000"));
    QVERIFY(f.label()->isHidden());
    QVERIFY(!f.rig.state.uploading);
}

void TestLogUpload::targetIsAFolder_data()
{
    fileCannotBeCreated_data();
}

// A folder as the log file is refused before anything goes to the reader.
void TestLogUpload::targetIsAFolder()
{
    QFETCH(const UtilScreen*, screen);
    LogFixture f(*screen, readers(false));
    f.rig.line.reader(0).log = records(false);
    const QString path = f.dir.filePath(QStringLiteral("log.txt"));
    // Takes the name of the log file with a folder, so the path exists but cannot be written as a
    // file.
    QVERIFY(QDir().mkdir(path));
    f.rig.prompter.files << path;
    QVERIFY(f.clickUpload());
    QCOMPARE(f.rig.prompter.shown, QStringList{"Unable to write file " + path + "\rIt is a folder, not a file"});
    // Empty for Px too: this refusal comes before the presence check, unlike the missing folder,
    // which is noticed after "V".
    QCOMPARE(hex(f.rig.written()), hex(""));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(!f.rig.state.uploading);
    QVERIFY(!f.rig.state.line_claimed);
}

void TestLogUpload::clear_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("elapsedMs");  // 0: not fixed
    // Network Mode Off: "cl" CR, and the message 250 ms on without reading.
    QTest::newRow("qnr off") << &Qnr << false << 0 << QStringList{Cleared} << QByteArray("V\rcl\r") << 0;
    // Px sends no "V" before the clear, so the time from click to message is exactly the fixed 250
    // ms.
    QTest::newRow("px off") << &Px << false << 0 << QStringList{Cleared} << QByteArray("cl\r") << 250;
    // One reader: the answer is awaited, then one ACK.
    QTest::newRow("qnr on, reader 3") << &Qnr << true << 3 << QStringList{Cleared}
                                      << onFrame(3, "V") + ACK + ACK + ACK + onFrame(3, "cl") + ACK << 0;
    QTest::newRow("px on, reader 3") << &Px << true << 3 << QStringList{Cleared} << ACK + ACK + onFrame(3, "cl") + ACK
                                     << 0;
    // All readers: the warning (the clear goes ahead), no answer awaited.
    for (const UtilScreen* s : bothScreens())
        QTest::newRow(QByteArray(s->container) + " on, all readers")
            << s << true << 127 << QStringList{"Warning - you are clearing all readers", Cleared}
            << ACK + ACK + onFrame(127, "cl") + ACK << 250;
}

void TestLogUpload::clear()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, line);
    QFETCH(int, elapsedMs);
    // Two readers with logs, so that a clear meant for reader 3 can be seen to spare reader 4.
    LogFixture f(*screen, readers(net, {3, 4}), address);
    f.rig.line.reader(3).log = records(net);
    f.rig.line.reader(4).log = records(net);
    const qint64 t0 = f.rig.pump.nowMs();
    QVERIFY(f.clickClear());
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(hex(f.rig.written()), hex(line));
    if (elapsedMs > 0)
        QCOMPARE(f.rig.pump.nowMs() - t0, qint64(elapsedMs));
    // A direct line's one reader takes every command; all readers take one to 127.
    QVERIFY(f.rig.line.reader(3).log.isEmpty());
    // Reader 4 loses its log just in the rows for address 127.
    QCOMPARE(f.rig.line.reader(4).log.isEmpty(), net && address == 127);
    // The reader's log is gone: an upload now finds it empty.
    if (address != 127) {
        // Left out for 127, from which an upload is refused.
        f.rig.prompter.files << f.dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(f.clickUpload());
        // The last message, because those of the clear are still in the list before it.
        QCOMPARE(f.rig.prompter.shown.last(), Complete);
        QCOMPARE(f.read(f.dir.filePath(QStringLiteral("log.txt"))), QByteArray());
    }
}

void TestLogUpload::clearPresenceCheck_data()
{
    QTest::addColumn<const UtilScreen*>("screen");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("cleared");
    // QN/QNR checks the reader first; PX/GX sends at once, and a direct line
    // awaits no answer.
    QTest::newRow("qnr") << &Qnr << QStringList{"Reader is not Connected"} << QByteArray("V\r") << false;
    // The clear is reported and carried out although the reader stays silent, since this path
    // reads no answer. With Qnr the check fails first, "cl" is never sent and the log survives.
    QTest::newRow("px") << &Px << QStringList{Cleared} << QByteArray("cl\r") << true;
}

// A reader that obeys but never answers.
void TestLogUpload::clearPresenceCheck()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, line);
    QFETCH(bool, cleared);
    sim::Faults silent;
    silent.silent = true;
    LogFixture f(*screen, readers(false, {0}, silent));
    f.rig.line.reader(0).log = records(false);
    QVERIFY(f.clickClear());
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(hex(f.rig.written()), hex(line));
    QCOMPARE(f.rig.line.reader(0).log.isEmpty(), cleared);
}

void TestLogUpload::clearTimesOut()
{
    // Px on a network is the case that reaches this wait: it sends "cl" without a presence check
    // but does await one reader's answer.
    LogFixture f(Px, readers(true, {3}), 3);
    f.rig.line.faults().silent = true;
    const qint64 t0 = f.rig.pump.nowMs();
    QVERIFY(f.clickClear());
    QCOMPARE(f.rig.prompter.shown, QStringList{"Reader timed out"});
    // No ACK after "cl", as there was no answer to acknowledge.
    QCOMPARE(hex(f.rig.written()), hex(ACK + ACK + onFrame(3, "cl")));
    QCOMPARE(f.rig.pump.nowMs() - t0, qint64(5000));
}

void TestLogUpload::clearRefusedWhileUploading_data()
{
    upload_data();
}

// A clear pressed while an upload runs is refused with its message, a second
// upload click does nothing and the menu keeps the screen; the upload goes on
// and keeps every record.
void TestLogUpload::clearRefusedWhileUploading()
{
    QFETCH(const UtilScreen*, screen);
    QFETCH(bool, net);
    LogFixture f(*screen, readers(net, {1}), 1);
    const QList<QByteArray> recs = records(net);
    f.rig.line.reader(1).log = recs;
    const QString path = f.dir.filePath(QStringLiteral("log.txt"));
    f.rig.prompter.files << path;
    bool clicked = false;
    // Queued before the click and run from within it, 150 ms of virtual time into the upload, so
    // the three clicks inside are nested in the outer one.
    f.rig.pump.at(f.rig.pump.nowMs() + 150, [&] {
        // A failed QVERIFY in here leaves just the lambda. The clicked flag, checked after the
        // upload, also catches a callback that never ran.
        QVERIFY(f.rig.state.uploading);
        clicked = f.clickClear();
        QVERIFY(f.clickUpload());
        QTest::mouseClick(f.rig.window->menuEntry(0), Qt::LeftButton);  // Communication
    });
    QVERIFY(f.clickUpload());
    QVERIFY(clicked);
    // The clear and the menu each give one message, in the order clicked; the second upload click
    // gives none, and the first upload still completes.
    QCOMPARE(f.rig.prompter.shown,
             (QStringList{WaitMessage, "You are currently uploading and the upload must finish before changing screens",
                          Complete}));
    QCOMPARE(f.rig.window->currentScreen(), f.rig.window->screen(QString::fromLatin1(screen->container)));
    // One dialog in all: the second upload click was turned away before asking for a file.
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    QCOMPARE(hex(f.read(path)), hex(linesOf(recs)));
    QCOMPARE(f.rig.line.reader(1).log, recs);
    // Beyond the refusal message, no clear command may have slipped in between the record
    // requests.
    QVERIFY(!f.rig.written().contains("cl"));
}

// The full application is needed here, as the tests click on real widgets.
QTEST_MAIN(TestLogUpload)
#include "tst_logupload.moc"
