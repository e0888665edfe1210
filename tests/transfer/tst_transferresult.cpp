// How each transfer and clear says it ended: the end, why it was refused, the
// counts and the text it showed, against the simulated reader on virtual time.

#include "files/accesslist.h"
#include "files/schedule.h"
#include "linerig.h"
#include "tempfiles.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "transfer/readerclear.h"
#include "transfer/scheduledownload.h"
#include "transfer/transfertexts.h"

#include <QTest>

using namespace orv;
using namespace orv::test;

// The data tables carry these types in their columns, so Qt's meta-type system has to know them.
// The macro must stand outside any namespace, which is why the names are spelled out with orv::.
Q_DECLARE_METATYPE(orv::TransferEnd)
Q_DECLARE_METATYPE(orv::Refusal)
Q_DECLARE_METATYPE(orv::sim::Faults)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
// Builds a list of n lines, ID1 to IDn, each with its own number as the last field; 0 gives an
// empty list. Nothing is put between the lines here, so formLine has to end each one itself: the
// tables below find the second record by searching for '\n'.
QByteArray numbered(int n)
{
    QByteArray content;
    for (int i = 1; i <= n; ++i)
        content += access::formLine("ID" + QByteArray::number(i), "NAME", QByteArray::number(i));
    return content;
}

// Zeros56 is only the tail of a schedule line and needs a prefix such as "01 00 " in front, while
// Week brings its own "05 07 ". A file of both lines is sent as 16 commands, 8 for each line.
const QByteArray Zeros56(56, '0');
const QByteArray Week = "05 07 08001700090018000000000000000000000000000000000012342359";

// Starts from default Faults and lets the caller change just the fields a row is about, so all the
// others keep their defaults.
sim::Faults faults(std::function<void(sim::Faults&)> set)
{
    sim::Faults f;
    set(f);
    return f;
}
}  // namespace

// Drives the transfers and clears through a LineRig, which joins the simulated reader, the port,
// the link, the state and a prompter that answers file questions from a queue and keeps the
// messages shown. Each test sets up the reader, queues the file answer if one is needed, runs one
// operation and then checks its TransferResult against the messages, the bytes written or the file
// left behind. A new rig is built for each data row, so no row depends on an earlier one.
class TestTransferResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots as tests and takes a slot named X_data as the table for X, so
    // the two names must stay in step.
    void ends_data();
    void ends();
    void counts_data();
    void counts();
    void refusalTexts_data();
    void refusalTexts();
    void stopRequest_data();
    void stopRequest();
    void stopBeforeClear();
    void cancelRequest_data();
    void cancelRequest();
    void totalIsWhatIsSent();
};

// One row for each way an operation can end, with the whole result expected. Some columns are
// filler for some operations: recordLength is read only by "download", maxRecords only by the two
// uploads, and chooseFile by neither of the clears.
void TestTransferResult::ends_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("net");
    QTest::addColumn<sim::Faults>("faults");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QString>("recordLength");
    QTest::addColumn<int>("maxRecords");
    QTest::addColumn<TransferEnd>("end");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("timeouts");
    QTest::addColumn<QString>("text");  // exact; "…" at the end: the start of it

    const sim::Faults none;
    // The blanks on both sides belong to the expected text, as ends() compares the whole string.
    const QString complete = QStringLiteral("        Download Complete         ");
    const QString lost = QStringLiteral("The comm port was lost\r…");
    // E returns its argument unchanged, so the column receives a plain TransferEnd.
    const auto E = [](TransferEnd e) { return e; };
    using TE = TransferEnd;
    using R = Refusal;
    // The 3 records are the three lines of numbered(3), which ends() writes to the list file.
    QTest::newRow("download complete") << "download" << false << none << true << "8" << 0 << E(TE::Complete) << R::None
                                       << 3 << 0 << 0 << complete;
    // A record the reader refuses is still counted as a record: 3 records with 1 error. It does
    // not change the end, which stays Complete.
    QTest::newRow("download, a record refused")
        << "download" << false << faults([](sim::Faults& f) { f.negativeEvery = 2; }) << true << "8" << 0
        << E(TE::Complete) << R::None << 3 << 1 << 0 << complete;
    // The reader gives three answers: the first goes to the presence check, the next two to
    // records 1 and 2. Record 3 is sent and never answered, yet it is counted, which makes 3
    // records and 1 timeout.
    QTest::newRow("download, reader stops")
        << "download" << true << faults([](sim::Faults& f) { f.stopAfter = 3; }) << true << "8" << 0 << E(TE::TimedOut)
        << R::None << 3 << 0 << 1 << QStringLiteral("Reader timed out");
    // The adapter is pulled while the second record travels.
    QTest::newRow("download, cable pulled") << "download" << false << faults([](sim::Faults& f) { f.hangUpAfter = -2; })
                                            << true << "8" << 0 << E(TE::PortLost) << R::None << 2 << 0 << 0 << lost;
    // No file is chosen, so nothing is sent and no message is shown. The empty text also makes
    // ends() skip its look at the last message.
    QTest::newRow("download cancelled") << "download" << false << none << false << "8" << 0 << E(TE::Cancelled)
                                        << R::None << 0 << 0 << 0 << QString();
    // The reader is healthy and a file is on offer, so the empty record size is the only reason
    // left to refuse.
    QTest::newRow("download without a record size")
        << "download" << false << none << true << "" << 0 << E(TE::Refused) << R::RecordSizeNotSet << 0 << 0 << 0
        << QStringLiteral("Record Size must be set in QN Setup Screen prior to downloading");
    // A reader that is silent from the start is a refusal with no timeout counted. TimedOut is for
    // a reader that answered the presence check and fell silent later.
    QTest::newRow("download, no reader") << "download" << true << faults([](sim::Faults& f) { f.silent = true; })
                                         << true << "8" << 0 << E(TE::Refused) << R::Reader << 0 << 0 << 0
                                         << QStringLiteral("Reader is not Connected");
    QTest::newRow("schedules complete") << "schedules" << false << none << true << "" << 0 << E(TE::Complete) << R::None
                                        << 16 << 0 << 0 << complete;
    // The 2 records are the ones ends() stores in the reader before the run.
    QTest::newRow("upload complete") << "upload" << true << none << true << "" << upload::MaxRecords << E(TE::Complete)
                                     << R::None << 2 << 0 << 0 << QStringLiteral("Upload Complete");
    // The single answer is used up by the presence check, so no record arrives and the count stays
    // 0. In the direct-line download a record counts once it is sent; here it counts once it has
    // come.
    QTest::newRow("upload, reader stops")
        << "upload" << false << faults([](sim::Faults& f) { f.stopAfter = 1; }) << true << "" << upload::MaxRecords
        << E(TE::TimedOut) << R::None << 0 << 0 << 1 << QStringLiteral("Reader Timeout\rNo file was written");
    // The reader holds two records and the bound is 1, so the upload stops before the reader can
    // say END. What came is kept, but the end is Bounded and not Complete.
    QTest::newRow("upload at its bound") << "upload" << false << none << true << "" << 1 << E(TE::Bounded) << R::None
                                         << 1 << 0 << 0
                                         << QStringLiteral(
                                                "Upload stopped after 1 records without an END from the reader\r"
                                                "The records received are in the file");
    QTest::newRow("upload cancelled") << "upload" << false << none << false << "" << upload::MaxRecords
                                      << E(TE::Cancelled) << R::None << 0 << 0 << 0 << QString();
    QTest::newRow("log upload complete") << "logupload" << false << none << true << "" << upload::MaxRecords
                                         << E(TE::Complete) << R::None << 2 << 0 << 0
                                         << QStringLiteral("Upload Complete");
    // A clear moves no records, so its counts stay 0 even when it succeeds, and it asks for no
    // file.
    QTest::newRow("access list clear") << "clear" << true << none << false << "" << 0 << E(TE::Complete) << R::None << 0
                                       << 0 << 0 << QStringLiteral("        Reader Access List Cleared         ");
    // The presence check takes the one answer, so it is the clear command itself that times out.
    QTest::newRow("log clear, reader stops")
        << "logclear" << true << faults([](sim::Faults& f) { f.stopAfter = 1; }) << false << "" << 0 << E(TE::TimedOut)
        << R::None << 0 << 0 << 1 << QStringLiteral("Reader timed out");
}

void TestTransferResult::ends()
{
    QFETCH(QString, op);
    QFETCH(bool, net);
    QFETCH(sim::Faults, faults);
    QFETCH(bool, chooseFile);
    QFETCH(QString, recordLength);
    QFETCH(int, maxRecords);
    QFETCH(TransferEnd, end);
    QFETCH(Refusal, refusal);
    QFETCH(int, records);
    QFETCH(int, errors);
    QFETCH(int, timeouts);
    QFETCH(QString, text);

    // A negative hangUpAfter: the port is unplugged at that progress line.
    const int unplugAt = -std::min(faults.hangUpAfter, 0);
    // The negative value is a signal to this test only and must not reach the simulated reader, so
    // it is set to 0 once unplugAt has been taken from it. With -2, unplugAt becomes 2 and the
    // reader gets 0. In the other rows unplugAt is 0, which the counter below never equals because
    // it is raised before it is compared.
    faults.hangUpAfter = std::max(faults.hangUpAfter, 0);
    // A reader on the network is given address 3, one on a direct line address 0. The rig's reader
    // and the address set below have to agree.
    const int address = net ? 3 : 0;
    LineRig rig(readers(net, {address}, faults));
    // Counts the lines shown on the label. A download's first line is already that of record 1, so
    // the second line comes with record 2, and pulling the port there leaves 2 records in the
    // result.
    int progressLines = 0;
    const ProgressLabel label{[&](const QString&) {
                                  if (++progressLines == unplugAt)
                                      rig.port.unplug();
                              },
                              {}};
    QVERIFY(rig.setNetwork(net, address));
    sim::ReaderState& reader = rig.line.reader(address);
    // Two access records and two log lines are why the complete uploads expect 2 and why a bound
    // of 1 is reached.
    reader.accessRecords = {sim::storedRecord("1234", 5, 8), sim::storedRecord("5678", 6, 8)};
    reader.log = {"LOG ONE", "LOG TWO"};
    TempFiles files;
    // The ending "upload" matches both "upload" and "logupload". Those get a path where no file
    // exists yet, while the downloads get a file that has been written.
    const QString path = op.endsWith(QLatin1String("upload")) ? files.dir.filePath(QStringLiteral("up.txt"))
                         : op == QLatin1String("schedules")
                             ? files.file(QStringLiteral("schedule.txt"), "01 00 " + Zeros56 + "\r\n" + Week + "\r\n")
                             : files.file(QStringLiteral("list.txt"), numbered(3));
    // The clears never ask for a file, so nothing is queued for them. For the others an empty
    // optional stands for a user who closes the file dialog without choosing.
    if (op != QLatin1String("clear") && op != QLatin1String("logclear"))
        rig.prompter.files << (chooseFile ? std::optional<QString>(path) : std::nullopt);

    TransferResult r;
    // Any op that is not named here falls through to the log clear, so a new one needs a branch of
    // its own. The clears take no label, having no progress to show.
    if (op == QLatin1String("download"))
        r = AccessDownload(rig.state, rig.link, label).run(recordLength);
    else if (op == QLatin1String("schedules"))
        r = ScheduleDownload(rig.state, rig.link, label).run();
    else if (op == QLatin1String("upload"))
        r = AccessUpload(rig.state, rig.link, label).run(maxRecords);
    else if (op == QLatin1String("logupload"))
        r = LogUpload(rig.state, rig.link, label).run(LogUploadKind::px(), maxRecords);
    else if (op == QLatin1String("clear"))
        r = ReaderClear(rig.state, rig.link).run(ClearKind::accessList());
    else
        r = ReaderClear(rig.state, rig.link).run(ClearKind::qnrLog());

    QCOMPARE(r.end, end);
    QCOMPARE(r.refusal, refusal);
    QCOMPARE(r.records, records);
    QCOMPARE(r.errors, errors);
    QCOMPARE(r.timeouts, timeouts);
    // 0x2026 is the "…" that marks an expected text as a beginning only. It is cut off before the
    // comparison, so "The comm port was lost\r…" asks for a text that starts with "The comm port
    // was lost\r".
    if (text.endsWith(QChar(0x2026)))
        QVERIFY2(r.text.startsWith(text.chopped(1)), qPrintable(r.text));
    else
        QCOMPARE(r.text, text);
    // The text given back is the one the window showed last.
    if (!r.text.isEmpty())
        QCOMPARE(rig.prompter.shown.last(), r.text);
    // Only Complete counts as complete: a Bounded upload does not, even though it wrote its file.
    QCOMPARE(r.complete(), end == TransferEnd::Complete);
    // Whatever happened, nothing holds the line afterwards.
    QVERIFY(!rig.state.lineBusy());
}

// Sets what the label was told as text beside what it was told as numbers, so the two callbacks
// can be checked against each other line by line.
void TestTransferResult::counts_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<sim::Faults>("faults");
    QTest::addColumn<QStringList>("lines");   // every count line the label showed
    QTest::addColumn<QStringList>("counts");  // the counts given with each, "records/errors"
    const sim::Faults none;
    // A record's line is shown before its answer is in, so an error appears one line late: record
    // 2 is refused and the line of record 3 is the first to say 1 error. The closing line repeats
    // the count, and an error on the last record could show only there.
    QTest::newRow("download, a record refused")
        << "download" << faults([](sim::Faults& f) { f.negativeEvery = 2; })
        << QStringList{"Records Downloaded: 00001  Errors: 00000", "Records Downloaded: 00002  Errors: 00000",
                       "Records Downloaded: 00003  Errors: 00001", "Records Downloaded: 00003  Errors: 00001"}
        << QStringList{"1/0", "2/0", "3/1", "3/1"};
    // The presence check takes the reader's first answer.
    QTest::newRow("download, reader stops")
        << "download" << faults([](sim::Faults& f) { f.stopAfter = 2; })
        << QStringList{"Records Downloaded: 00001  Errors: 00000", "Records Downloaded: 00002  Errors: 00000"}
        << QStringList{"1/0", "2/0"};
    // The first line of an upload has no count: nothing is given with it.
    QTest::newRow("upload") << "upload" << none
                            << QStringList{"Records Uploaded:", "Records Uploaded: 00001", "Records Uploaded: 00002"}
                            << QStringList{"1/-", "2/-"};
    // One answer goes to the presence check and one brings a log line, so the count reaches 1. No
    // further line is shown for the request that times out.
    QTest::newRow("log upload, reader stops")
        << "logupload" << faults([](sim::Faults& f) { f.stopAfter = 2; })
        << QStringList{"Records Uploaded:", "Records Uploaded: 00001"} << QStringList{"1/-"};
}

void TestTransferResult::counts()
{
    QFETCH(QString, op);
    QFETCH(sim::Faults, faults);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, counts);
    LineRig rig(readers(false, {0}, faults));
    QVERIFY(rig.setNetwork(false, 0));
    sim::ReaderState& reader = rig.line.reader(0);
    reader.accessRecords = {sim::storedRecord("1234", 5, 8), sim::storedRecord("5678", 6, 8)};
    reader.log = {"LOG ONE", "LOG TWO"};
    QStringList shown;
    QStringList given;
    // Only the two callbacks under test are set; setBegin and setEnd stay empty, which a transfer
    // has to accept.
    ProgressLabel label;
    label.setText = [&shown](const QString& t) { shown << t; };
    // Errors that were not given are written as "-", to keep them apart from a count of 0: a
    // download gives "1/0", an upload "1/-".
    label.setCounts = [&given](int records, std::optional<int> errors) {
        given << QStringLiteral("%1/%2").arg(records).arg(errors ? QString::number(*errors) : QStringLiteral("-"));
    };
    TempFiles files;
    TransferResult r;
    if (op == QLatin1String("download")) {
        rig.prompter.files << std::optional<QString>(files.file(QStringLiteral("list.txt"), numbered(3)));
        r = AccessDownload(rig.state, rig.link, label).run(QStringLiteral("8"));
    } else {
        rig.prompter.files << std::optional<QString>(files.dir.filePath(QStringLiteral("up.txt")));
        r = op == QLatin1String("upload") ? AccessUpload(rig.state, rig.link, label).run()
                                          : LogUpload(rig.state, rig.link, label).run(LogUploadKind::px());
    }
    // Comparing whole lists also catches a callback that came once too often or not at all. For
    // uploads the given list is one shorter than the shown one.
    QCOMPARE(shown, lines);
    QCOMPARE(given, counts);
    // The last counts given are those of the result.
    QCOMPARE(given.last(), QStringLiteral("%1/%2").arg(r.records).arg(
                               op == QLatin1String("download") ? QString::number(r.errors) : QStringLiteral("-")));
}

// Each row breaks one precondition and expects a single message, the same text in the result, and
// the refusal that goes with it.
void TestTransferResult::refusalTexts_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("text");  // the message shown, given back with the refusal
    const QString closed = QStringLiteral("Comm port is not open");
    const QString noAddress = QStringLiteral("A Network address has not been set");
    QTest::newRow("download, port closed") << "download" << false << "0" << false << Refusal::PortClosed << closed;
    QTest::newRow("log upload, port closed") << "logupload" << false << "0" << false << Refusal::PortClosed << closed;
    QTest::newRow("clear, port closed") << "clear" << false << "0" << false << Refusal::PortClosed << closed;
    // The access list upload answers a closed port with Refusal::Reader, where the other three
    // give PortClosed; the text is the same for all four.
    QTest::newRow("upload, port closed") << "upload" << false << "0" << false << Refusal::Reader << closed;
    // "x" is accepted as address text but is no number, so in Network Mode On there is no address
    // to send to.
    QTest::newRow("download, no address") << "download" << true << "x" << true << Refusal::Reader << noAddress;
    QTest::newRow("clear, no address") << "clear" << true << "x" << true << Refusal::Reader << noAddress;
    QTest::newRow("upload from 127") << "upload" << true << "127" << true << Refusal::Reader
                                     << QStringLiteral("You cannot upload from address 127");
    QTest::newRow("log upload from 127") << "logupload" << true << "127" << true << Refusal::Reader
                                         << QStringLiteral("You cannot upload from address 127");
}

void TestTransferResult::refusalTexts()
{
    QFETCH(QString, op);
    QFETCH(bool, net);
    QFETCH(QString, address);
    QFETCH(bool, portOpen);
    QFETCH(Refusal, refusal);
    QFETCH(QString, text);
    LineRig rig(readers(net, {3}));
    QVERIFY(rig.setNetwork(net, 3));
    // setNetwork has just set the valid address 3; the row's own text goes in after it, so that is
    // what the operation finds.
    QVERIFY(rig.setAddressText(address));
    // The port is closed only after the set-up, so the operation itself is the first to meet it
    // closed.
    if (!portOpen)
        rig.link.closecomm();
    TempFiles files;
    const QString path = op.endsWith(QLatin1String("upload")) ? files.dir.filePath(QStringLiteral("up.txt"))
                                                              : files.file(QStringLiteral("list.txt"), numbered(1));
    // With a file waiting in the queue, an operation that did ask for one would not end as
    // Cancelled, so a wrong order of checks cannot hide behind an unanswered question.
    if (op != QLatin1String("clear"))
        rig.prompter.files << std::optional<QString>(path);
    TransferResult r;
    if (op == QLatin1String("download"))
        r = AccessDownload(rig.state, rig.link, {}).run(QStringLiteral("8"));
    else if (op == QLatin1String("upload"))
        r = AccessUpload(rig.state, rig.link, {}).run();
    else if (op == QLatin1String("logupload"))
        r = LogUpload(rig.state, rig.link, {}).run(LogUploadKind::px());
    else
        r = ReaderClear(rig.state, rig.link).run(ClearKind::accessList());
    QCOMPARE(r.end, TransferEnd::Refused);
    QCOMPARE(r.refusal, refusal);
    QCOMPARE(r.text, text);
    // The whole list is compared, so a second message after the refusal would fail the test.
    QCOMPARE(rig.prompter.shown, QStringList{text});
    QVERIFY(!rig.state.lineBusy());
}

// Each row names the command that must be the last one sent before the stop takes hold. The
// download rows build it from the second record of the list, because stopRequest() asks for the
// stop at count 2.
void TestTransferResult::stopRequest_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("last");  // the record's command the stop came after
    QTest::addColumn<QString>("text");
    const QByteArray list = numbered(3);
    const QByteArray first = list.left(list.indexOf('\n') + 1);
    // Takes the second line with its line end. If the first line is 10 bytes and the next '\n' is
    // at index 19, the length is 19 + 1 - 10 = 10. The line end is trimmed off before the command
    // is built.
    const QByteArray second = list.mid(first.size(), list.indexOf('\n', first.size()) + 1 - first.size());
    const QByteArray scheduleLine = "01 00 " + Zeros56;
    QTest::newRow("download") << "download" << true << access::recordCommand(second.trimmed(), 8, false)
                              << transfertext::DownloadStopped;
    QTest::newRow("download, direct line")
        << "download" << false << access::recordCommand(second.trimmed(), 8, false) << transfertext::DownloadStopped;
    // The second command sent comes from the first schedule line, so the stop falls inside a line
    // and not between two.
    QTest::newRow("schedules") << "schedules" << true << schedule::dayCommand(scheduleLine, 2)
                               << transfertext::DownloadStopped;
    // An upload asks for each record with the same command, so the last frame does not say which
    // record it was; the count of 2 does. %1 is filled with the path once the test knows it.
    QTest::newRow("upload") << "upload" << true << QByteArray("u")
                            << QStringLiteral("Upload stopped\rThe file %1 was left as it was");
    QTest::newRow("log upload") << "logupload" << true << QByteArray("l")
                                << QStringLiteral("Upload stopped\rThe file %1 was left as it was");
}

// A stop asked for in the middle of a transfer: the record in flight has its
// answer read (and acknowledged), then the transfer ends as stopped with the
// two closing ACKs in Network Mode On; an upload leaves the earlier file as
// it was, byte for byte.
void TestTransferResult::stopRequest()
{
    QFETCH(QString, op);
    QFETCH(bool, net);
    QFETCH(QByteArray, last);
    QFETCH(QString, text);
    const int address = net ? 3 : 0;
    LineRig rig(readers(net, {address}));
    QVERIFY(rig.setNetwork(net, address));
    sim::ReaderState& reader = rig.line.reader(address);
    // With three records in the reader, a stop after the second comes before the upload could end
    // by itself.
    reader.accessRecords = {sim::storedRecord("1234", 5, 8), sim::storedRecord("5678", 6, 8),
                            sim::storedRecord("9999", 7, 8)};
    reader.log = {"LOG ONE", "LOG TWO", "LOG THREE"};
    const bool upload = op.endsWith(QLatin1String("upload"));
    // A download starts with an empty reader, so the size checked at the end counts only the
    // records this transfer sent.
    if (!upload)
        reader.accessRecords.clear();
    TempFiles files;
    const QByteArray earlier = "an earlier upload\r\n";
    const QString path = upload ? files.file(QStringLiteral("up.txt"), earlier)
                         : op == QLatin1String("schedules")
                             ? files.file(QStringLiteral("schedule.txt"), "01 00 " + Zeros56 + "\r\n" + Week + "\r\n")
                             : files.file(QStringLiteral("list.txt"), numbered(3));
    rig.prompter.files << std::optional<QString>(path);
    ProgressLabel label;
    // The stop is raised from inside the progress callback, while the transfer is running. For a
    // download that is before the answer to record 2 has been read, so the test also shows that
    // this answer is still waited for.
    label.setCounts = [&rig](int records, std::optional<int>) {
        if (records == 2)
            rig.state.stop_requested = true;
    };
    TransferResult r;
    if (op == QLatin1String("download"))
        r = AccessDownload(rig.state, rig.link, label).run(QStringLiteral("8"));
    else if (op == QLatin1String("schedules"))
        r = ScheduleDownload(rig.state, rig.link, label).run();
    else if (op == QLatin1String("upload"))
        r = AccessUpload(rig.state, rig.link, label).run();
    else
        r = LogUpload(rig.state, rig.link, label).run(LogUploadKind::px());

    QCOMPARE(r.end, TransferEnd::Stopped);
    QCOMPARE(r.records, 2);
    QCOMPARE(r.errors, 0);
    QCOMPARE(r.timeouts, 0);
    // arg() is called only where there is a %1 to fill, as Qt warns when the place marker is
    // missing.
    QCOMPARE(r.text, text.contains(QLatin1String("%1")) ? text.arg(path) : text);
    QCOMPARE(rig.prompter.shown.last(), r.text);
    // The last record's frame, the ACK of its reply, and the closing ACKs.
    const QByteArray frame = rig.link.frame(last);
    // Three ACK bytes: one for the last reply and two that close the transfer. On a direct line
    // none are sent, so the frame itself comes last.
    const QByteArray tail = net ? frame + QByteArray(3, 0x06) : frame;
    QVERIFY2(rig.written().endsWith(tail), hex(rig.written().right(40)).constData());
    if (upload)
        QCOMPARE(files.read(path), earlier);
    else if (op == QLatin1String("download"))
        QCOMPARE(reader.accessRecords.size(), 2);
    QVERIFY(!rig.state.lineBusy());
}

// A clear asked to stop while its reader is checked sends nothing more; once
// its command has gone it waits for the reader as always.
void TestTransferResult::stopBeforeClear()
{
    LineRig rig(readers(true, {3}));
    QVERIFY(rig.setNetwork(true, 3));
    // The request is already there when the clear starts. The presence check still runs to its
    // end, and the flag takes effect before the clear command would go out.
    rig.state.stop_requested = true;
    const TransferResult r = ReaderClear(rig.state, rig.link).run(ClearKind::accessList());
    QCOMPARE(r.end, TransferEnd::Stopped);
    QCOMPARE(r.text, transfertext::ClearStopped);
    QCOMPARE(rig.prompter.shown, QStringList{transfertext::ClearStopped});
    // The presence check and its ACK, and nothing after it.
    QCOMPARE(hex(rig.written()), hex(rig.link.frame("V") + QByteArray(1, 0x06)));
}

// Unlike a stop, a cancel keeps what came: the expected file holds the records uploaded so far.
// Downloads know their total beforehand, while uploads cannot, so theirs is an empty optional.
void TestTransferResult::cancelRequest_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("at");           // the count after which Cancel is clicked
    QTest::addColumn<QByteArray>("last");  // the command the cancel came after
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");  // what the upload's file holds afterwards
    QTest::addColumn<std::optional<int>>("total");
    const QByteArray list = numbered(3);
    // The second line of the list with its line end: with '\n' at 9 and 19 this is mid(10, 10).
    const QByteArray second =
        list.mid(list.indexOf('\n') + 1, list.indexOf('\n', list.indexOf('\n') + 1) - list.indexOf('\n'));
    const QByteArray scheduleLine = "01 00 " + Zeros56;
    const QByteArray earlier = "an earlier upload\r\n";
    // The same cards and numbers that cancelRequest() stores in the reader, in the form an upload
    // writes them to its file.
    const QByteArray two = access::uploadLine("1234", 5) + access::uploadLine("5678", 6);
    QTest::newRow("download") << "download" << true << 2 << access::recordCommand(second.trimmed(), 8, false)
                              << "Download cancelled after 2 of 3 records" << QByteArray() << std::optional<int>(3);
    QTest::newRow("download, direct line")
        << "download" << false << 2 << access::recordCommand(second.trimmed(), 8, false)
        << "Download cancelled after 2 of 3 records" << QByteArray() << std::optional<int>(3);
    // Two schedule lines are 16 commands; the cancel comes between two days.
    QTest::newRow("schedules") << "schedules" << true << 2 << schedule::dayCommand(scheduleLine, 2)
                               << "Download cancelled after 2 of 16 records" << QByteArray() << std::optional<int>(16);
    QTest::newRow("upload") << "upload" << true << 2 << QByteArray("u") << "Upload cancelled after 2 records" << two
                            << std::optional<int>();
    // A count of 1 has its own wording, "1 record" and not "1 records".
    QTest::newRow("upload, one record") << "upload" << false << 1 << QByteArray("u")
                                        << "Upload cancelled after 1 record" << access::uploadLine("1234", 5)
                                        << std::optional<int>();
    QTest::newRow("log upload") << "logupload" << true << 2 << QByteArray("l") << "Upload cancelled after 2 records"
                                << QByteArray("LOG ONE\r\nLOG TWO\r\n") << std::optional<int>();
    // Cancelled before the first record came: the earlier file stays.
    QTest::newRow("upload, before a record")
        << "upload" << true << 0 << QByteArray("ur")
        << "Upload cancelled after 0 records\rThe file %1 was left as it was" << earlier << std::optional<int>();
}

// The user's Cancel in the middle of a transfer: the record in flight has its
// answer read (and acknowledged), then the transfer ends as cancelled with the
// two closing ACKs in Network Mode On; what went stays in the reader, and an
// upload's file holds the records that came, byte for byte. The cancel is
// over once the transfer has ended.
void TestTransferResult::cancelRequest()
{
    QFETCH(QString, op);
    QFETCH(bool, net);
    QFETCH(int, at);
    QFETCH(QByteArray, last);
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    QFETCH(std::optional<int>, total);
    const int address = net ? 3 : 0;
    LineRig rig(readers(net, {address}));
    QVERIFY(rig.setNetwork(net, address));
    sim::ReaderState& reader = rig.line.reader(address);
    reader.accessRecords = {sim::storedRecord("1234", 5, 8), sim::storedRecord("5678", 6, 8),
                            sim::storedRecord("9999", 7, 8)};
    reader.log = {"LOG ONE", "LOG TWO", "LOG THREE"};
    const bool upload = op.endsWith(QLatin1String("upload"));
    if (!upload)
        reader.accessRecords.clear();
    TempFiles files;
    // An upload's file exists beforehand, so the test can tell whether it was replaced by the
    // records that came or left alone when none did.
    const QString path = upload ? files.file(QStringLiteral("up.txt"), "an earlier upload\r\n")
                         : op == QLatin1String("schedules")
                             ? files.file(QStringLiteral("schedule.txt"), "01 00 " + Zeros56 + "\r\n" + Week + "\r\n")
                             : files.file(QStringLiteral("list.txt"), numbered(3));
    rig.prompter.files << std::optional<QString>(path);
    // Starts at -1, which no row expects. Starting it empty would let the upload rows pass even if
    // setBegin were never called, as empty is the total they expect.
    std::optional<int> begun = -1;
    // A list and not a single value, so that a second call of setEnd would be noticed.
    QList<TransferEnd> ended;
    ProgressLabel label;
    // The first count a transfer gives is 1, so a cancel before any record cannot be raised from
    // setCounts and is raised here.
    label.setBegin = [&](std::optional<int> t) {
        begun = t;
        if (at == 0)
            rig.state.cancel_requested = true;
    };
    label.setCounts = [&rig, at](int records, std::optional<int>) {
        if (records == at)
            rig.state.cancel_requested = true;
    };
    label.setEnd = [&ended](TransferEnd e) { ended << e; };
    TransferResult r;
    if (op == QLatin1String("download"))
        r = AccessDownload(rig.state, rig.link, label).run(QStringLiteral("8"));
    else if (op == QLatin1String("schedules"))
        r = ScheduleDownload(rig.state, rig.link, label).run();
    else if (op == QLatin1String("upload"))
        r = AccessUpload(rig.state, rig.link, label).run();
    else
        r = LogUpload(rig.state, rig.link, label).run(LogUploadKind::px());

    // CancelledPartway is kept apart from Cancelled, which is the end when no file was chosen and
    // nothing was sent.
    QCOMPARE(r.end, TransferEnd::CancelledPartway);
    QCOMPARE(r.records, at);
    QCOMPARE(r.total, total);
    QCOMPARE(begun, total);
    QCOMPARE(ended, QList<TransferEnd>{TransferEnd::CancelledPartway});
    QCOMPARE(r.text, text.contains(QLatin1String("%1")) ? text.arg(path) : text);
    QCOMPARE(rig.prompter.shown.last(), r.text);
    // The last command's frame, the ACK of its reply (the start command's
    // own ACK is the reader's), and the closing ACKs.
    const QByteArray frame = rig.link.frame(last);
    // When the cancel comes before the first record there is no reply to acknowledge, which leaves
    // the two closing ACKs.
    const QByteArray tail = net ? frame + QByteArray(at == 0 ? 2 : 3, 0x06) : frame;
    QVERIFY2(rig.written().endsWith(tail), hex(rig.written().right(40)).constData());
    if (upload)
        QCOMPARE(files.read(path), file);
    else if (op == QLatin1String("download"))
        QCOMPARE(reader.accessRecords.size(), at);
    QVERIFY(!rig.state.lineBusy());
    QVERIFY(!rig.state.cancel_requested);
}

// A download's total is counted as its lines are sent: a blank line is no
// record, a comma in a name is part of its record, a schedule line is 8.
void TestTransferResult::totalIsWhatIsSent()
{
    LineRig rig(readers(false, {0}));
    QVERIFY(rig.setNetwork(false, 0));
    TempFiles files;
    // Two records with a line of blanks between them. Counting line ends would give too many, and
    // splitting at each comma would break "TWO, JR" apart.
    const QByteArray list = access::formLine("1", "ONE", "1") + "\r\n   \r\n" + access::formLine("2", "TWO, JR", "2");
    std::optional<int> begun;
    ProgressLabel label;
    label.setBegin = [&begun](std::optional<int> t) { begun = t; };
    rig.prompter.files << std::optional<QString>(files.file(QStringLiteral("list.txt"), list));
    const TransferResult r = AccessDownload(rig.state, rig.link, label).run(QStringLiteral("8"));
    QCOMPARE(r.end, TransferEnd::Complete);
    QCOMPARE(r.records, 2);
    QCOMPARE(r.total, std::optional<int>(2));
    QCOMPARE(begun, std::optional<int>(2));
    // The same rig and label serve a second transfer, which works only if the first has released
    // the line.
    rig.prompter.files << std::optional<QString>(
        files.file(QStringLiteral("schedule.txt"), "01 00 " + Zeros56 + "\r\n" + Week + "\r\n"));
    const TransferResult s = ScheduleDownload(rig.state, rig.link, label).run();
    // Two schedule lines of 8 commands each; records and total count commands, not lines.
    QCOMPARE(s.records, 16);
    QCOMPARE(s.total, std::optional<int>(16));
}

// No window is needed, so the tests run on a core application without a GUI. The moc file is
// included because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTransferResult)
#include "tst_transferresult.moc"
