// Every exchange with a reader against every way a reader or its line can fail,
// end to end: the real QSerialPort adapter and Qt event pump on a pseudo-terminal
// served by orv-sim at 19200 baud. Each cell runs one exchange as its button
// does and checks what the user is told, that it ends (a watchdog), that it
// does not end before the waits the program must make, that the waits do not
// spin, and that no data is lost: the upload file holds every record received,
// and the reader holds what it acknowledged.
//
// The machine may be small and busy: a cell's bound is what the exchange takes
// on a quiet machine with room to spare, and the watchdog allows several times
// that before it calls the exchange hung; the CPU check catches a spin (a busy
// wait costs about a CPU second per second), not a slow machine.
//
// The fault families are test functions of their own, so that CTest runs them
// side by side.

#include "config/commands.h"
#include "config/readerclock.h"
#include "config/readersearch.h"
#include "cputime.h"
#include "files/accesslist.h"
#include "fulldisk.h"
#include "link/exchange.h"
#include "ser2net.h"
#include "simline.h"
#include "simprocess.h"
#include "skip.h"
#include "testtools/hardwaretest.h"
#include "testtools/pollcycle.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "transfer/readerclear.h"
#include "transfer/scheduledownload.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {

// What the user is told, exactly as shown.
const QString NotConnected = QStringLiteral("Reader is not Connected");
const QString NoAck = QStringLiteral("Reader does not acknowledge command");
const QString CommError = QStringLiteral("Error communicating with reader\rMake sure reader is connected and powered");
const QString SetNoAck = QStringLiteral("Error communicating with reader");
const QString DateTimeSet = QStringLiteral("Date/Time set in reader");
const QString ErrorReading = QStringLiteral("error reading from reader");
const QString DownloadComplete = QStringLiteral("        Download Complete         ");
const QString TimedOut = QStringLiteral("Reader timed out");
const QString UploadComplete = QStringLiteral("Upload Complete");
const QString Timeout = QStringLiteral("Reader Timeout");
/// The second line of "Reader Timeout" when nothing had arrived; {upload} stands
/// for the upload file's path.
const QString UploadFileLeft = QStringLiteral("\rThe file {upload} was left as it was");
const QString Cleared = QStringLiteral("        Reader Access List Cleared         ");
const QString LogCleared = QStringLiteral("        Reader Log Data Cleared         ");
/// Stands for a message about the lost port: any message naming its device.
/// "The comm port was lost", then the device and why (the system's words vary).
const QString PortLost = QStringLiteral("The comm port was lost\r<device> stopped working: <reason>");
/// The upload file on a disk that takes no more bytes.
const QString DiskFull = QStringLiteral("Unable to write file {upload}\rNo space left on device");

const QByteArray Ident = "W READER 1";
/// The time the program's clock shows while the reader's clock is set.
const QDateTime SetAt(QDate(2001, 3, 5), QTime(14, 7, 9));
const QByteArray SetAtText = "03/05/2001  14:07:09";
/// Not compared (a count the loss of the line leaves open).
const QByteArray Unchecked = "<not compared>";

/// Records as the reader holds them (record size 8): the three the download
/// sends, and the two the reader holds from the start for upload and clear.
QByteArray record(const char* id, int schedule)
{
    return sim::storedRecord(id, schedule, 8);
}
const QList<QByteArray> Sent{record("101", 1), record("102", 2), record("103", 3)};
const QList<QByteArray> Held{record("201", 1), record("202", 2)};
const QByteArray HeldFile = access::uploadLine("201     ", 1) + access::uploadLine("202     ", 2);
const QByteArray FirstHeldFile = access::uploadLine("201     ", 1);
/// The schedule the schedule download sends, as the reader keeps it when
/// every command was stored, and after its Monday alone.
const QByteArray Week = "08001700090018000000000000000000000000000000000012342359";
const QList<QByteArray> Schedule{"2 " + Week + "003"};
const QList<QByteArray> Monday{"2 " + Week.left(8) + QByteArray(48, '0') + "000"};
/// The log the reader holds from the start (as orv-sim's option gives it): one
/// record with a CR inside, one ending in ETX, each the line's terminator in
/// one mode; and the log file each gives, the byte kept once. A stray byte in
/// front of a record's text is the reader's record as it came.
const QString HeldLog = QStringLiteral("IN%0D1,OUT%03");
const QByteArray LogFile = "IN\r1\r\nOUT\x03\r\n";
const QByteArray FirstLogFile = "IN\r1\r\n";
QByteArray junkLogFile(bool net)
{
    const QByteArray junk = net ? QByteArray("\x02") : QByteArray(1, '\0');
    return junk + "IN\r1\r\n" + junk + "OUT\x03\r\n";
}
/// The poll cycle's lines, joined by "|": three polls of reader 5 with Show
/// all Polls on.
QByteArray pollLines(const char* line)
{
    return QByteArray("Unit 005") + line + "|Unit 005" + line + "|Unit 005" + line;
}
const QByteArray PollAnswered = pollLines("^B^DOK^C");
const QByteArray PollTimeouts = pollLines(" TIMEOUT");
const QByteArray PollUnknown = pollLines("Unknown Response");
/// What the reader sends during the hardware test's two steps ("V" and
/// "T5678"), as the receive tick would show it.
QByteArray hwShown(bool net, const QByteArray& junk = {})
{
    return net ? "\x06" + junk + "\x02" + Ident + "\x03\x06" : junk + Ident + "\r";
}
/// Among a cell's faults: not orv-sim's, but a stop the program asks for
/// once the first record has gone or come.
const QString RequestStop = QStringLiteral("<request stop>");
/// The same for the window's Cancel, which keeps what went or came.
const QString RequestCancel = QStringLiteral("<request cancel>");
/// What the upload file held before the upload began.
const QByteArray Previous = "PREVIOUS FILE\r\n";

QByteArray progress(int sent, int errors)
{
    return AccessDownload::progressText(sent, errors).toLatin1();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

/// How much longer than its quiet-machine bound an exchange may take before
/// the watchdog calls it hung: room for a loaded two-core machine, also under
/// the sanitizers.
constexpr int LoadRoom = 4;
/// How much earlier than the sum of its waits an exchange may end: the
/// program's timers count whole milliseconds.
constexpr int TimerToleranceMs = 5;
/// CPU per wall second above which a wait counts as a spin, and the CPU the
/// work of an exchange may take besides (a few milliseconds, more under the
/// sanitizers).
constexpr double SpinCpuPerSecond = 0.2;
constexpr double WorkCpuSeconds = 0.1;

/// When an exchange ended, against its waits and its watchdog.
enum class Timing { InTime, TooEarly, Hung };

/// How one cell ended. The timing and the CPU are compared as verdicts; the
/// figures go along in the note for the reader of a failure.
struct Outcome {
    QStringList messages;
    QByteArray shown;          ///< identification, clock reading, progress, upload file, cmd_ok
    QList<QByteArray> stored;  ///< the reader's access records (its schedules for a schedule download) at the end
    Timing timing = Timing::InTime;
    bool calm = true;  ///< no spin: CPU per wall second of the wait under SpinCpuPerSecond
    QString note;

    bool operator==(const Outcome& o) const
    {
        return messages == o.messages && (shown == o.shown || shown == Unchecked || o.shown == Unchecked)
               && stored == o.stored && timing == o.timing && calm == o.calm;
    }
};

char* toString(const Outcome& o)
{
    QStringList messages;
    for (const QString& m : o.messages)
        messages << QLatin1Char('"') + QString(m).replace(QLatin1Char('\r'), QLatin1String("\\r")) + QLatin1Char('"');
    QStringList stored;
    for (const QByteArray& r : o.stored)
        stored << QString::fromLatin1(r.toHex(' '));
    const QString text =
        QStringLiteral("messages [%1], shown \"%2\", stored [%3], %4, %5 %6")
            .arg(messages.join(QLatin1String(", ")), QString::fromLatin1(o.shown.toPercentEncoding(" /:")),
                 stored.join(QLatin1String(" | ")),
                 QLatin1String(o.timing == Timing::InTime     ? "in time"
                               : o.timing == Timing::TooEarly ? "ended before its waits"
                                                              : "hung (the watchdog ended it)"),
                 QLatin1String(o.calm ? "calm" : "busy"), o.note);
    return qstrdup(text.toUtf8().constData());
}

/// A clock reading taken up to a few seconds after the set, while the
/// reader's clock ran on, reads as the time set.
QByteArray sameClock(const QByteArray& shown)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(shown), QStringLiteral("MM/dd/yyyy  HH:mm:ss"));
    const qint64 late = SetAt.secsTo(t);
    return t.isValid() && late >= 0 && late <= 4 ? SetAtText : shown;
}

}  // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // A reader that answers: as it should, negatively, or with line noise.
    void answering_data();
    void answering() { cell(); }
    // A reader that never answers, or never acknowledges.
    void unanswered_data();
    void unanswered() { cell(); }
    // Characters just under and just over the per-character limit.
    void slow_data();
    void slow() { cell(); }
    // A reader that stops working in the middle.
    void stopping_data();
    void stopping() { cell(); }
    // The line pulled in the middle: the pseudo-terminal goes away.
    void lost_data();
    void lost() { cell(); }
    // A stop asked for in the middle (a signal to orvctl, a Cancel).
    void requested_data();
    void requested() { cell(); }
    // The upload file on a full disk.
    void fullDisk_data();
    void fullDisk() { cell(); }

private:
    static void columns();
    static void row(const QString& tag, const QString& op, bool net, const QStringList& faults,
                    const QStringList& messages, const QByteArray& shown, const QList<QByteArray>& stored, int boundMs,
                    int waitsMs = 0, const QString& via = {}, bool fullDisk = false);
    void cell();

    QTemporaryDir dir_;
};

void TestFaultMatrix::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toLocal8Bit());
    // The first exchange of a process pays for loading code and making the
    // port's notifiers; that is no cost of waiting, so it is paid here.
    SimProcess sim({"--ident", QString::fromLatin1(Ident)});
    QVERIFY(sim.open(false, "0", 19200));
    QVERIFY(sim.link->reader_connected());
}

void TestFaultMatrix::columns()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QList<QByteArray>>("stored");
    // What the exchange takes at most on a quiet machine; the watchdog ends
    // it after LoadRoom times as long.
    QTest::addColumn<int>("boundMs");
    // The waits the program must make before it can end so (time-outs and
    // fixed pauses); 0 where they are not the point of the cell.
    QTest::addColumn<int>("waitsMs");
    // Empty: the simulator's pseudo-terminal; "tcp" or "rfc2217": the same
    // served by ser2net, reached by URL.
    QTest::addColumn<QString>("via");
    // The upload file is on a disk that takes no more bytes.
    QTest::addColumn<bool>("fullDisk");
}

void TestFaultMatrix::row(const QString& tag, const QString& op, bool net, const QStringList& faults,
                          const QStringList& messages, const QByteArray& shown, const QList<QByteArray>& stored,
                          int boundMs, int waitsMs, const QString& via, bool fullDisk)
{
    QTest::newRow(qPrintable(tag)) << op << net << faults << messages << shown << stored << boundMs << waitsMs << via
                                   << fullDisk;
}

void TestFaultMatrix::answering_data()
{
    columns();
    for (const bool net : {true, false}) {
        const QString m = QLatin1String(net ? " on" : " off");
        row("ident" + m, "ident", net, {}, {}, Ident, {}, 1500);
        // The acknowledgement's fixed pause of 200 ms.
        row("command" + m, "command", net, {}, {}, "cmd_ok", {}, 1500, net ? 200 : 0);
        row("clock" + m, "clock", net, {}, {DateTimeSet}, SetAtText, {}, 1500);
        // 250 ms after each of the three records.
        row("download" + m, "download", net, {}, {DownloadComplete}, progress(3, 0), Sent, 3000, 750);
        row("upload" + m, "upload", net, {}, {UploadComplete}, HeldFile, Held, 2000);
        row("clear" + m, "clear", net, {}, {Cleared}, "", {}, 1500);
        row("schedules" + m, "schedules", net, {}, {DownloadComplete}, progress(8, 0), Schedule, 2000);
        row("log upload" + m, "logupload", net, {}, {UploadComplete}, LogFile, {}, 2000);
        row("log clear" + m, "logclear", net, {}, {LogCleared}, "", {}, 1500);

        // Every second record refused: counted, and the reader holds the others.
        row("download" + m + " negative", "download", net, {"--negative", "2"}, {DownloadComplete}, progress(3, 1),
            {Sent[0], Sent[2]}, 3000, 750);

        // A stray byte in front of every answer's text: the text is the same.
        const QStringList junk{"--junk-before-reply"};
        // Identification shows what came, the stray byte included (Diagnostics
        // shows it in caret notation): the reader's reply, not a fault of ours.
        row("ident" + m + " junk", "ident", net, junk, {}, (net ? QByteArray("\x02") : QByteArray(1, '\0')) + Ident, {},
            1500);
        row("command" + m + " junk", "command", net, junk, {}, "cmd_ok", {}, 1500);
        row("clock" + m + " junk", "clock", net, junk, {DateTimeSet}, SetAtText, {}, 1500);
        row("download" + m + " junk", "download", net, junk, {DownloadComplete}, progress(3, 0), Sent, 3000, 750);
        row("upload" + m + " junk", "upload", net, junk, {UploadComplete}, HeldFile, Held, 2000);
        row("clear" + m + " junk", "clear", net, junk, {Cleared}, "", {}, 1500);
        row("schedules" + m + " junk", "schedules", net, junk, {DownloadComplete}, progress(8, 0), Schedule, 2000);
        row("log upload" + m + " junk", "logupload", net, junk, {UploadComplete}, junkLogFile(net), {}, 2000);
        row("log clear" + m + " junk", "logclear", net, junk, {LogCleared}, "", {}, 1500);
        // The profile's waits: 200 and 100 ms.
        row("hwtest" + m, "hwtest", net, {}, {}, hwShown(net), {}, 1500, 300);
        row("hwtest" + m + " junk", "hwtest", net, junk, {}, hwShown(net, QByteArray(1, '\0')), {}, 1500, 300);
    }
    row("search on", "search", true, {}, {}, "5:" + Ident, {}, 1500);
    row("search off", "search", false, {}, {}, "0:" + Ident, {}, 1500);
    row("poll on", "poll", true, {}, {}, PollAnswered, {}, 1500);
    // The stray byte comes first: the second byte is STX, so the line is black.
    row("poll on junk", "poll", true, {"--junk-before-reply"}, {}, pollLines("^@^B^DOK^C"), {}, 1500);
    // A reader on a direct line does not take the network poll frame.
    row("poll off", "poll", false, {}, {}, PollTimeouts, {}, 1500, 3 * 100);
}

void TestFaultMatrix::unanswered_data()
{
    columns();
    for (const bool net : {true, false}) {
        const QString m = QLatin1String(net ? " on" : " off");
        const QStringList silent{"--silent"};
        // The presence check gives a silent reader 100 ms.
        const int presence = 100;
        row("ident" + m + " silent", "ident", net, silent, {NotConnected}, "", {}, 1500, presence);
        // A direct line reads no acknowledgement.
        if (net)
            row("command on silent", "command", true, silent, {NoAck}, "", {}, 1500, 200);
        else
            row("command off silent", "command", false, silent, {}, "cmd_ok", {}, 1500);
        // In Network Mode On the set waits 200 ms for its acknowledgement first.
        row("clock" + m + " silent", "clock", net, silent,
            net ? QStringList{SetNoAck, NotConnected} : QStringList{DateTimeSet, NotConnected}, "", {}, 1500,
            (net ? 200 : 0) + presence);
        row("download" + m + " silent", "download", net, silent, {NotConnected}, "", {}, 1500, presence);
        row("upload" + m + " silent", "upload", net, silent, {NotConnected}, Previous, Held, 1500, presence);
        row("clear" + m + " silent", "clear", net, silent, {NotConnected}, "", Held, 1500, presence);
        row("schedules" + m + " silent", "schedules", net, silent, {NotConnected}, "", {}, 1500, presence);
        row("log upload" + m + " silent", "logupload", net, silent, {NotConnected}, Previous, {}, 1500, presence);
        row("log clear" + m + " silent", "logclear", net, silent, {NotConnected}, "", {}, 1500, presence);
        row("hwtest" + m + " silent", "hwtest", net, silent, {}, "", {}, 1500, 300);
    }
    // Addresses 0 to 6, 100 ms each.
    row("search on silent", "search", true, {"--silent"}, {}, "", {}, 1500, 7 * 100);
    row("poll on silent", "poll", true, {"--silent"}, {}, PollTimeouts, {}, 1500, 3 * 100);
    row("poll on no ack", "poll", true, {"--no-ack"}, {}, PollUnknown, {}, 1500);
    row("hwtest on no ack", "hwtest", true, {"--no-ack"}, {}, "\x02" + Ident + "\x03", {}, 1500);
    // Answers without their acknowledgement count as no answer.
    const QStringList noAck{"--no-ack"};
    row("ident on no ack", "ident", true, noAck, {NotConnected}, "", {}, 1500);
    row("command on no ack", "command", true, noAck, {NoAck}, "", {}, 1500, 200);
    row("clock on no ack", "clock", true, noAck, {SetNoAck, NotConnected}, "", {}, 1500, 200);
    row("download on no ack", "download", true, noAck, {NotConnected}, "", {}, 1500);
    row("upload on no ack", "upload", true, noAck, {NotConnected}, Previous, Held, 1500);
    row("clear on no ack", "clear", true, noAck, {NotConnected}, "", Held, 1500);
    row("schedules on no ack", "schedules", true, noAck, {NotConnected}, "", {}, 1500);
    row("log upload on no ack", "logupload", true, noAck, {NotConnected}, Previous, {}, 1500);
    row("log clear on no ack", "logclear", true, noAck, {NotConnected}, "", {}, 1500);
}

void TestFaultMatrix::slow_data()
{
    columns();
    // The presence check and the clock reading allow 100 ms per character,
    // the tightest limit; every exchange but a one-shot command meets one.
    // Characters 30 ms apart are well under it and 250 ms apart well over,
    // so that neither a reader sent late by a busy machine nor a program
    // woken late moves a cell across the limit.
    const QStringList under{"--char-delay", "30"};
    const QStringList over{"--char-delay", "250"};
    row("ident on under", "ident", true, under, {}, Ident, {}, 3500);
    row("ident off under", "ident", false, under, {}, Ident, {}, 3500);
    row("command on under", "command", true, under, {}, "cmd_ok", {}, 1500);
    row("clock on under", "clock", true, under, {DateTimeSet}, SetAtText, {}, 4000);
    row("download on under", "download", true, under, {DownloadComplete}, progress(3, 0), Sent, 4000);
    row("upload on under", "upload", true, under, {UploadComplete}, HeldFile, Held, 5000);
    row("clear on under", "clear", true, under, {Cleared}, "", {}, 3000);
    row("schedules on under", "schedules", true, under, {DownloadComplete}, progress(8, 0), Schedule, 6000);
    row("log upload on under", "logupload", true, under, {UploadComplete}, LogFile, {}, 5000);
    row("log clear on under", "logclear", true, under, {LogCleared}, "", {}, 3000);

    // The first character comes at once, the presence check waits 100 ms
    // for the second.
    const int gap = 100;
    row("ident on over", "ident", true, over, {NotConnected}, "", {}, 1500, gap);
    row("ident off over", "ident", false, over, {NotConnected}, "", {}, 1500, gap);
    row("command on over", "command", true, over, {}, "cmd_ok", {}, 1500, 200);
    row("clock on over", "clock", true, over, {DateTimeSet, NotConnected}, "", {}, 1500, gap);
    row("download on over", "download", true, over, {NotConnected}, "", {}, 1500, gap);
    row("upload on over", "upload", true, over, {NotConnected}, Previous, Held, 1500, gap);
    row("clear on over", "clear", true, over, {NotConnected}, "", Held, 1500, gap);
    row("schedules on over", "schedules", true, over, {NotConnected}, "", {}, 1500, gap);
    row("log upload on over", "logupload", true, over, {NotConnected}, Previous, {}, 1500, gap);
    row("log clear on over", "logclear", true, over, {NotConnected}, "", {}, 1500, gap);
    // A poll answer needs three bytes within 30 ms of its ACK. With its
    // characters a second apart, the first poll finds the ACK alone; the
    // rest of that answer keeps the reader busy through the next two polls,
    // which time out: 30 + 30 ms of pauses, then two waits of 100 ms.
    row("poll on over", "poll", true, {"--char-delay", "1000"}, {},
        "Unit 005Unknown Response|Unit 005 TIMEOUT|Unit 005 TIMEOUT", {}, 2000, 30 + 30 + 2 * 100);
}

void TestFaultMatrix::stopping_data()
{
    columns();
    // Answers counted: the presence check's, then each of the exchange. On a
    // direct line the clock set and "ur" bring no answer.
    auto after = [](int n) { return QStringList{"--stop-after", QString::number(n)}; };
    for (const bool net : {true, false}) {
        const QString m = QLatin1String(net ? " on" : " off");
        row("ident" + m + " stops", "ident", net, after(1), {CommError}, "", {}, 1500);
        row("clock" + m + " stops", "clock", net, after(net ? 2 : 1), {DateTimeSet, ErrorReading}, "", {}, 1500);
        // The record answered before the reader stopped is in the file.
        row("upload" + m + " stops", "upload", net, after(net ? 3 : 2), {Timeout}, FirstHeldFile, Held, 3000);
        row("log upload" + m + " stops", "logupload", net, after(net ? 3 : 2), {Timeout}, FirstLogFile, {}, 3000);
    }
    // The reader stops after the first record: it holds that one alone.
    // "Reader timed out" once a record has had no answer for 5000 ms.
    const int recordTimeout = 5000;
    row("download on stops", "download", true, after(2), {TimedOut}, progress(2, 0), {Sent[0]}, 7500, recordTimeout);
    row("schedules on stops", "schedules", true, after(2), {TimedOut}, progress(2, 0), Monday, 6500, recordTimeout);
    row("schedules off stops", "schedules", false, after(2), {TimedOut}, progress(2, 0), Monday, 6500, recordTimeout);
    // "ur" unacknowledged: nothing was received, so the previous file stays whole.
    row("upload on stops before ur", "upload", true, after(1), {Timeout + UploadFileLeft}, Previous, Held, 2000);
    row("clear on stops", "clear", true, after(1), {TimedOut}, "", Held, 7500, recordTimeout);
    // A direct line awaits nothing after "cd": the program cannot tell.
    row("clear off stops", "clear", false, after(1), {Cleared}, "", Held, 1500);
    row("log upload on stops before lr", "logupload", true, after(1), {Timeout + UploadFileLeft}, Previous, {}, 2000);
    row("log clear on stops", "logclear", true, after(1), {TimedOut}, "", {}, 7500, recordTimeout);
    row("log clear off stops", "logclear", false, after(1), {LogCleared}, "", {}, 1500);
    row("poll on stops", "poll", true, after(1), {}, "Unit 005^B^DOK^C|Unit 005 TIMEOUT|Unit 005 TIMEOUT", {}, 1500);
    row("hwtest on stops", "hwtest", true, after(1), {}, "\x06\x02" + Ident + "\x03", {}, 1500);
}

void TestFaultMatrix::lost_data()
{
    columns();
    // The line goes at the first command after n answers: the one that would
    // have come next is never received.
    auto after = [](int n) { return QStringList{"--hang-up-after", QString::number(n)}; };
    for (const bool net : {true, false}) {
        const QString m = QLatin1String(net ? " on" : " off");
        row("ident" + m + " lost", "ident", net, after(1), {PortLost}, "", {}, 1500);
        row("clock" + m + " lost", "clock", net, after(net ? 2 : 1), {DateTimeSet, PortLost}, "", {}, 1500);
        row("download" + m + " lost", "download", net, after(2), {PortLost}, Unchecked, {Sent[0]}, 2000);
        row("upload" + m + " lost", "upload", net, after(net ? 3 : 2), {PortLost}, FirstHeldFile, Held, 2500);
        row("clear" + m + " lost", "clear", net, after(1), {PortLost}, "", Held, 2000);
        row("schedules" + m + " lost", "schedules", net, after(2), {PortLost}, Unchecked, Monday, 2000);
        row("log upload" + m + " lost", "logupload", net, after(net ? 3 : 2), {PortLost}, FirstLogFile, {}, 2500);
        row("log clear" + m + " lost", "logclear", net, after(1), {PortLost}, "", {}, 2000);
    }
    // The reader at 5 answers the presence check; the line goes at the
    // identification request: said once, and the search ends there.
    row("search on lost", "search", true, after(1), {PortLost}, "", {}, 1500);
    // A serial server whose device goes: the server drops the connection,
    // which ends the transfer as a pulled adapter does.
    for (const char* name : {"tcp", "rfc2217"}) {
        const QString via = QLatin1String(name);
        row("download on lost " + via, "download", true, after(2), {PortLost}, Unchecked, {Sent[0]}, 3000, 0, via);
        row("upload off lost " + via, "upload", false, after(2), {PortLost}, FirstHeldFile, Held, 3500, 0, via);
    }
    row("poll on lost", "poll", true, after(1), {PortLost}, "Unit 005^B^DOK^C", {}, 2000);
    row("hwtest on lost", "hwtest", true, after(1), {PortLost}, "\x06\x02" + Ident + "\x03", {}, 2000);
}

void TestFaultMatrix::requested_data()
{
    columns();
    // Not the reader's: a stop is asked for once the first record has gone
    // (or come). That record is answered, then the transfer ends; an upload
    // leaves the earlier file whole.
    const QStringList ask{RequestStop};
    const QString stopped = QStringLiteral("Download stopped");
    const QString uploadStopped = QStringLiteral("Upload stopped") + UploadFileLeft;
    for (const bool net : {true, false}) {
        const QString m = QLatin1String(net ? " on" : " off");
        row("download" + m + " stop asked", "download", net, ask, {stopped}, progress(1, 0), {Sent[0]}, 2000);
        row("schedules" + m + " stop asked", "schedules", net, ask, {stopped}, progress(1, 0), Monday, 2000);
        row("upload" + m + " stop asked", "upload", net, ask, {uploadStopped}, Previous, Held, 2000);
        row("log upload" + m + " stop asked", "logupload", net, ask, {uploadStopped}, Previous, {}, 2000);
    }
    // The window's Cancel: the same end, but what came is in the file, and
    // the download's message names its total.
    const QStringList cancel{RequestCancel};
    const QString uploadCancelled = QStringLiteral("Upload cancelled after 1 record");
    for (const bool net : {true, false}) {
        const QString m = QLatin1String(net ? " on" : " off");
        row("download" + m + " cancelled", "download", net, cancel, {"Download cancelled after 1 of 3 records"},
            progress(1, 0), {Sent[0]}, 2000);
        row("schedules" + m + " cancelled", "schedules", net, cancel, {"Download cancelled after 1 of 8 records"},
            progress(1, 0), Monday, 2000);
        row("upload" + m + " cancelled", "upload", net, cancel, {uploadCancelled}, FirstHeldFile, Held, 2000);
        row("log upload" + m + " cancelled", "logupload", net, cancel, {uploadCancelled}, FirstLogFile, {}, 2000);
    }
}

void TestFaultMatrix::fullDisk_data()
{
    columns();
    // The records come and are taken, but none reaches the disk: the old file
    // stays whole, and the upload says why instead of completing.
    for (const bool net : {true, false}) {
        const QString m = QLatin1String(net ? " on" : " off");
        row("upload" + m + " full disk", "upload", net, {}, {DiskFull}, Previous, Held, 2000, 0, {}, true);
        row("log upload" + m + " full disk", "logupload", net, {}, {DiskFull}, Previous, {}, 2000, 0, {}, true);
    }
}

void TestFaultMatrix::cell()
{
    QFETCH(QString, op);
    QFETCH(bool, net);
    QFETCH(QStringList, faults);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, shown);
    QFETCH(QList<QByteArray>, stored);
    QFETCH(int, boundMs);
    QFETCH(int, waitsMs);
    QFETCH(QString, via);
    QFETCH(bool, fullDisk);

    std::unique_ptr<FullDisk> disk;
    if (fullDisk) {
        disk = std::make_unique<FullDisk>();
        QVERIFY(disk->isValid());
        // The limit a test can set without mounting would reach the test's own files too.
        if (!disk->fullForChildren())
            QSKIP("a small disk cannot be mounted here (it takes root): no full disk to write to");
    }
    const bool stopAsked = faults.removeAll(RequestStop) > 0;
    const bool cancelAsked = faults.removeAll(RequestCancel) > 0;
    QStringList options{"--baud", "19200", "--ident", QString::fromLatin1(Ident), "--dump-records"};
    if (net)
        options << "--network"
                << "--address"
                << "5";
    if (op == QLatin1String("upload") || op == QLatin1String("clear"))
        options << "--records"
                << "201:1,202:2";
    if (op.startsWith(QLatin1String("log")))
        options << "--log" << HeldLog;
    SimProcess sim(options + faults);
    std::unique_ptr<Ser2Net> server;
    if (via.isEmpty()) {
        QVERIFY2(sim.open(net, net ? "5" : "0", 19200), qPrintable(sim.openFailure()));
    } else {
        if (Ser2Net::program().isEmpty())
            ORV_SKIP("ser2net is not installed (scripts/deps.sh installs it with the test dependencies)");
        QVERIFY(!sim.device.isEmpty());
        server = std::make_unique<Ser2Net>(sim.device);
        QVERIFY2(server->ok(), qPrintable(server->error()));
        const QString url = via == QLatin1String("tcp") ? server->tcpUrl() : server->rfc2217Url();
        QVERIFY2(sim.openOn(url, net, net ? "5" : "0", 19200), qPrintable(sim.openFailure()));
    }
    Link& link = *sim.link;

    const QString list = dir_.filePath(QStringLiteral("list.txt"));
    const QString upload =
        disk ? disk->file(QStringLiteral("upload.txt")) : dir_.filePath(QStringLiteral("upload.txt"));
    const QString schedules = dir_.filePath(QStringLiteral("schedule.txt"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(access::formLine("101", "ANNA", "1") + access::formLine("102", "BERT", "2")
                + access::formLine("103", "CARL", "3"));
        QFile u(upload);
        QVERIFY(u.open(QIODevice::WriteOnly));
        u.write(Previous);
        QFile s(schedules);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("02 03 08001700090018000000000000000000000000000000000012342359\r\n");
    }
    if (disk)
        disk->fill();

    // An exchange that does not end long after its bound is ended as the
    // window's closing would end it.
    bool overrun = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        overrun = true;
        sim.pump.abort();
    });

    Outcome actual;
    QByteArray progressText;
    const ProgressLabel label{[&](const QString& t) { progressText = t.toLatin1(); },
                              {},
                              [&](int records, std::optional<int>) {
                                  if (stopAsked && records == 1)
                                      sim.state.stop_requested = true;
                                  if (cancelAsked && records == 1)
                                      sim.state.cancel_requested = true;
                              }};
    ReaderClock clock(sim.state, link);
    clock.setClock([] { return SetAt; });

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    watchdog.start(LoadRoom * boundMs);
    if (op == QLatin1String("ident")) {
        // As the "Reader Identification" button does.
        ReaderGuard guard;
        guard.globalMessage = QStringLiteral("Cannot read from unit 127");
        if (guardReader(link, guard) != GuardResult::Refused) {
            const cmd::Step request = cmd::readerIdentification();
            switch (requestReply(link, request.text, request.numchars, request.timeoutMs, 3)) {
            case RequestResult::Failed:
                link.commerror();
                break;
            case RequestResult::Replied:
            case RequestResult::Partial:
                actual.shown = sim.state.reply_buf;
                break;
            case RequestResult::Aborted:
                break;
            }
        }
    } else if (op == QLatin1String("search")) {
        // As "Find Readers" does, cancelled once address 6 is checked; what
        // it found as "address:identification".
        const ReaderSearch::Result found = ReaderSearch(link).run([](int a, const auto&) { return a <= 6; });
        for (const ReaderSearch::Found& f : found.found)
            actual.shown += QByteArray::number(f.address) + ':' + f.ident;
    } else if (op == QLatin1String("command")) {
        // "Test Clock Display"
        link.send_command("T5678", true);
        actual.shown = sim.state.cmd_ok ? "cmd_ok" : "";
    } else if (op == QLatin1String("clock")) {
        clock.setDateTime();
        if (!sim.pump.aborted())
            clock.readDateTime(true);
        actual.shown = sameClock(clock.readerText().toLatin1());
    } else if (op == QLatin1String("download")) {
        sim.prompter.files << list;
        AccessDownload(sim.state, link, label).run(QStringLiteral("8"));
        actual.shown = progressText;
    } else if (op == QLatin1String("upload")) {
        sim.prompter.files << upload;
        AccessUpload(sim.state, link, label).run();
        actual.shown = readAll(upload);
    } else if (op == QLatin1String("schedules")) {
        sim.prompter.files << schedules;
        ScheduleDownload(sim.state, link, label).run();
        actual.shown = progressText;
    } else if (op == QLatin1String("clear")) {
        ReaderClear(sim.state, link).run(ClearKind::accessList());
    } else if (op == QLatin1String("logupload")) {
        // As PX/GX Utilities' "Upload" does (with the presence check).
        sim.prompter.files << upload;
        LogUpload(sim.state, link, label).run(LogUploadKind::px());
        actual.shown = readAll(upload);
    } else if (op == QLatin1String("logclear")) {
        // As QN/QNR Utilities' "Clear" of the "Log" box does (with the presence check).
        ReaderClear(sim.state, link).run(ClearKind::qnrLog());
    } else if (op == QLatin1String("poll")) {
        // As "F1 Start" does with 5 thru 5, no delay, a 100 ms timeout and
        // Show all Polls on, stopped after three polls.
        QByteArrayList lines;
        int polls = 0;
        PollCycle::Hooks hooks;
        hooks.stopRequested = [&] { return polls >= 3; };
        hooks.showAllPolls = [] { return true; };
        hooks.line = [&](const QString& text, PollCycle::Colour) { lines << text.toLatin1(); };
        hooks.polled = [&](const PollCycle::Poll&) { ++polls; };
        PollCycle(sim.state, link, hooks).run({5, 5, 0, 100});
        actual.shown = lines.join('|');
    } else if (op == QLatin1String("hwtest")) {
        // As "F1  Start" does with a profile of two steps, run once; what the
        // reader sends is taken as it arrives, as the receive tick does.
        profile::Profile p;
        p.caption = {"Ident", "Clock"};
        p.command = {"V", "T5678"};
        p.wait = {"200", "100"};
        QVERIFY(link.setnetaddr());
        const QMetaObject::Connection tick =
            connect(&sim.port, &SerialPort::readyRead, this, [&] { actual.shown += drainPort(sim.port); });
        HardwareTest(sim.state, link, {}).run(p, 0);
        disconnect(tick);
    } else {
        QFAIL(qPrintable(QStringLiteral("no such exchange: ") + op));
    }
    const qint64 ms = wall.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    watchdog.stop();

    // What the waiting cost: no spin, beyond the work itself.
    actual.timing = overrun ? Timing::Hung : ms < waitsMs - TimerToleranceMs ? Timing::TooEarly : Timing::InTime;
    actual.calm = cpu <= SpinCpuPerSecond * double(ms) / 1000.0 + WorkCpuSeconds;
    actual.note = QStringLiteral("(%1 ms, %2 ms CPU)").arg(ms).arg(qRound(cpu * 1000));
    for (const QString& text : std::as_const(sim.prompter.shown))
        actual.messages << (!sim.port.device().isEmpty()
                                    && text.startsWith(QStringLiteral("The comm port was lost\r") + sim.port.device()
                                                       + QStringLiteral(" stopped working: "))
                                ? PortLost
                                : text);
    sim.finish();
    actual.stored = op == QLatin1String("schedules") ? sim.schedules : sim.records;

    for (QString& text : messages)
        text.replace(QLatin1String("{upload}"), upload);
    Outcome expected{messages, shown, stored, Timing::InTime, true, {}};
    QCOMPARE(actual, expected);
    // No new file is left beside the old one.
    if (disk)
        QCOMPARE(disk->entries(), QStringList{QStringLiteral("upload.txt")});
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
