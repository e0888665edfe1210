// orvctl on several lines at once (--port more than once, --site FILE): the
// built program against one orv-sim a line, each on its own pseudo-terminal,
// with the frames each reader received, the rows with their lines, the exit
// status, signals and the workers' end; the site file's errors; log upload
// into dated files; and the collection's systemd units.

#include "cli/batch.h"
#include "cli/results.h"
#include "fulldisk.h"
#include "orvctlrun.h"
#include "ser2net.h"
#include "simprocess.h"
#include "skip.h"
#include "tempfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>
#include <tuple>
#include <vector>

using namespace orv;
using namespace orv::test;

namespace {

using Run = orv::test::OrvctlRun;

// Ends a run the test started itself: the tests that signal orvctl or start a second run beside it
// need a QProcess to act on while it works, which orvctl() below does not give them. The limit is
// the same 90 s in both.
Run finished(QProcess& p, bool json)
{
    return orv::test::finishedRun(p, 90000, json);
}

// Blocks until the program has ended, so by the time a test looks at the frames, the files or the
// rows, the run is over. Tests that act in the middle of a run use finished() instead.
Run orvctl(const QStringList& args)
{
    return orv::test::runOrvctl(QStringLiteral(ORVCTL_PATH), args, 90000);
}

QString hex(const QByteArray& b)
{
    // Pairs of upper-case digits with a space between bytes, the form in which the frames from
    // SimProcess::received() are compared: the bytes 81 02 56 03 become "81 02 56 03".
    return QString::fromLatin1(b.toHex(' ').toUpper());
}
QString framed(const QByteArray& text, int address)
{
    // Address byte with the high bit set, 0x02, the text, 0x03. For "V" at address 1 that is 0x80
    // + 1 = 0x81, then 02, 56 and 03. Addresses 0 to 127 keep the sum within one byte.
    return hex(char(0x80 + address) + QByteArray(1, 0x02) + text + QByteArray(1, 0x03));
}
// Written as hex() would give it, so that a lone 0x06 can stand in one list with what framed()
// returns.
const QString Ack = QStringLiteral("06");

/// What a reader on a multidrop line receives when orvctl identifies it: the
/// presence check, the request, the ACK of the answer.
QStringList identified(int address)
{
    // Five entries a reader, which is where the counts passed to received() come from: 5 for one
    // reader, 10 for two on the same line. The sequences of several readers are joined in the
    // order of their addresses.
    return {framed("V", address), Ack, framed("V", address), Ack, Ack};
}

/// A site file in the folder: [site] named name, then the sections given.
QString siteFile(TempFiles& files, const QString& name, const QByteArray& sections)
{
    // The file name is fixed, so a second call with the same TempFiles uses the same path: run
    // orvctl with one site before making the next. The name given here also turns up as the first
    // folder under --log-dir.
    return files.file(QStringLiteral("site.ini"), "[site]\nname = " + name.toUtf8() + "\n\n" + sections);
}

/// One line's section: network on, the port and addresses given.
QByteArray section(const QString& title, const QString& port, const QString& addresses)
{
    // The title becomes the line's name in rows, messages, trace names and log folders. addresses
    // is passed on as written, so lists ("1,2") and ranges ("1-2") both work. The blank line at
    // the end lets sections be joined with a plain +.
    return "[" + title.toUtf8() + "]\nport = " + port.toUtf8()
           + "\nnetwork = on\nbaud = 9600\naddress = " + addresses.toUtf8() + "\n\n";
}

QString field(const QJsonObject& row, const char* key)
{
    // A key that is missing, or whose value is not a string, gives an empty string. The checks of
    // "reason" rely on this for rows that succeeded; numbers such as "address" have to be read
    // with toInt() instead.
    return row.value(QLatin1String(key)).toString();
}

/// The processes running now whose command line holds text.
QList<int> processesWith(const QByteArray& text)
{
    // Reads Linux's /proc. The arguments in a cmdline file are separated by NUL bytes, so text has
    // to lie within a single argument to be found.
    QList<int> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        // Only the folders with a number for a name are processes; /proc holds others, such as
        // "sys", which toInt() turns down.
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // A process may end between the listing and this open. The open then fails and the process
        // counts as gone, which is the right answer for noneLeft().
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text))
            found << pid;
    }
    return found;
}

/// Waits until no process has text on its command line; false if some still do after ms.
bool noneLeft(const QByteArray& text, int ms)
{
    QElapsedTimer t;
    t.start();
    // The processes are looked at before the clock, so there is at least one look even with ms at
    // 0, and a process that went during the last wait still counts as ended.
    while (!processesWith(text).isEmpty()) {
        if (t.elapsed() > ms)
            return false;
        // qWait() runs the event loop while it waits, so the QProcess objects of the test go on
        // being served, which a plain sleep would not do.
        QTest::qWait(50);
    }
    return true;
}

/// Readers at the given addresses, each holding n log records "IN 0001" ...
/// answered slowly enough (2 ms a character) that a signal finds the upload running.
QStringList slowLog(const QString& addresses, int n)
{
    // Numbers are padded to four digits, so each record is 7 characters long. At 2 ms a character
    // that is at least 14 ms a record, and 60 records keep an upload busy for 840 ms or more
    // before any framing is counted.
    QStringList records;
    for (int i = 1; i <= n; ++i)
        records << QStringLiteral("IN %1").arg(i, 4, 10, QLatin1Char('0'));
    // The records travel as one comma-separated argument, so a record made here must not hold a
    // comma itself.
    return {QStringLiteral("--network"),    QStringLiteral("--address"),    addresses,          QStringLiteral("--log"),
            records.join(QLatin1Char(',')), QStringLiteral("--char-delay"), QStringLiteral("2")};
}

}  // namespace

// Each test makes its own simulators, files and processes as locals, so no test depends on another
// having run. A failed QVERIFY or QCOMPARE returns from the test at once, and the destructors of
// those locals do the cleaning up. Where order matters within a test, it is because later steps
// use the files or frames that earlier ones left.
class TestOrvctlSite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workerArguments();
    void fourLines();
    void lineFailing();
    void serverLine();
    // Qt Test pairs a test with its rows by name: the slot ending in _data runs first, then the
    // test once for each row. Renaming one without the other leaves the test without its data.
    void sameLineTwice_data();
    void sameLineTwice();
    void siteErrors_data();
    void siteErrors();
    void interruptedBatch_data();
    void interruptedBatch();
    void datedLogs();
    void datedLogFaults();
    void overlappingRuns();
    void units();
};

// Checks the command line that a run builds for its workers, without starting any process: a full
// command is parsed, turned into one worker's arguments, and these are parsed again. Both
// directions matter, since a worker knows its line only from what it reads back.
void TestOrvctlSite::workerArguments()
{
    // Each worker gets its line's options and every other argument as given,
    // the line options of the run left out in both their forms, and what
    // follows "--" as it is.
    const cli::ParseOutcome parsed = cli::parseInvocation(
        {QStringLiteral("orvctl"), QStringLiteral("--port=/dev/ttyS1"), QStringLiteral("--port"),
         QStringLiteral("/dev/ttyS2"), QStringLiteral("--baud"), QStringLiteral("19200"), QStringLiteral("--network"),
         QStringLiteral("on"), QStringLiteral("--address=3,5"), QStringLiteral("--trace"), QStringLiteral("t.jsonl"),
         QStringLiteral("--retries"), QStringLiteral("2"), QStringLiteral("--json"), QStringLiteral("--yes"),
         QStringLiteral("send"), QStringLiteral("--no-ack"), QStringLiteral("--"), QStringLiteral("--port")});
    QCOMPARE(parsed.kind, cli::ParseOutcome::Kind::Run);
    // A reference into parsed, which therefore has to live as long as inv is used.
    const cli::Invocation& inv = parsed.invocation;
    QCOMPARE(inv.lines.size(), 2);
    // The second of the two ports. Settings that were never given are written out with their
    // values (parity N, 8 data bits), --quiet is added, and t.jsonl becomes t-2.jsonl, so that two
    // workers do not write to one trace. The last "--port" follows "--" and is text for the
    // reader, so it must survive although the run's own --port options are taken out.
    QCOMPARE(cli::workerArguments(inv, inv.lines[1]),
             (QStringList{QStringLiteral("--worker"),   QStringLiteral("/dev/ttyS2"), QStringLiteral("--port"),
                          QStringLiteral("/dev/ttyS2"), QStringLiteral("--baud"),     QStringLiteral("19200"),
                          QStringLiteral("--parity"),   QStringLiteral("N"),          QStringLiteral("--data-bits"),
                          QStringLiteral("8"),          QStringLiteral("--network"),  QStringLiteral("on"),
                          QStringLiteral("--quiet"),    QStringLiteral("--address"),  QStringLiteral("3,5"),
                          QStringLiteral("--trace"),    QStringLiteral("t-2.jsonl"),  QStringLiteral("--retries"),
                          QStringLiteral("2"),          QStringLiteral("--json"),     QStringLiteral("--yes"),
                          QStringLiteral("send"),       QStringLiteral("--no-ack"),   QStringLiteral("--"),
                          QStringLiteral("--port")}));
    // A worker reads them back as one line with the run's command.
    QStringList again = cli::workerArguments(inv, inv.lines[0]);
    // parseInvocation() takes the program's name as the first element, as in argv;
    // workerArguments() does not supply it.
    again.prepend(QStringLiteral("orvctl"));
    const cli::ParseOutcome worker = cli::parseInvocation(again);
    QCOMPARE(worker.kind, cli::ParseOutcome::Kind::Run);
    // With no list of lines the worker's settings stand in the invocation itself, in port, comm
    // and addresses, as the checks below read them.
    QVERIFY(worker.invocation.lines.isEmpty());
    QCOMPARE(worker.invocation.port, QStringLiteral("/dev/ttyS1"));
    QCOMPARE(worker.invocation.lineName, QStringLiteral("/dev/ttyS1"));
    QCOMPARE(worker.invocation.addresses, (QList<int>{3, 5}));
    QCOMPARE(worker.invocation.comm.baud, 19200);
    // Still the text to send. Had the "--" been lost on the way, this would have been read as an
    // option.
    QCOMPARE(worker.invocation.text, QByteArray("--port"));
    QCOMPARE(worker.invocation.trace, QStringLiteral("t-1.jsonl"));
    QCOMPARE(worker.invocation.retries, 2);
}

// Runs orvctl against the same four simulators in three ways: from a site file with JSON rows and
// traces, from the same file as a table, and with two --port options. The frames are compared
// after the first run only, while the simulators have received nothing else.
void TestOrvctlSite::fourLines()
{
    // Four lines, each with readers of its own; the same command on all.
    const QStringList addresses{QStringLiteral("1,2"), QStringLiteral("3"), QStringLiteral("4,5"), QStringLiteral("6")};
    // Held by pointer, so that the vector can grow without copying or moving a SimProcess that is
    // already running.
    std::vector<std::unique_ptr<SimProcess>> sims;
    for (const QString& a : addresses) {
        sims.push_back(
            std::make_unique<SimProcess>(QStringList{QStringLiteral("--network"), QStringLiteral("--address"), a}));
        // An empty device name means that orv-sim did not start; without this check the site file
        // would be written with an empty port.
        QVERIFY(!sims.back()->device.isEmpty());
    }
    TempFiles files;
    QByteArray sections;
    const QStringList names{QStringLiteral("north"), QStringLiteral("south"), QStringLiteral("east-wing"),
                            QStringLiteral("w")};
    for (int i = 0; i < 4; ++i)
        sections += section(names[i], sims[size_t(i)]->device, addresses[i]);
    const QString site = siteFile(files, QStringLiteral("hq"), sections);
    // A pattern more than a file name: each line writes to its own file with the line's name put
    // in before the suffix, so the line "north" traces to trace-north.jsonl.
    const QString trace = files.dir.filePath(QStringLiteral("trace.jsonl"));

    Run r = orvctl({QStringLiteral("--site"), site, QStringLiteral("--json"), QStringLiteral("--trace"), trace,
                    QStringLiteral("identify")});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    // One row a reader: 2 + 1 + 2 + 1 over the four lines.
    QCOMPARE(r.rows.size(), 6);
    // Each row names its line first; the rows of one line come in its order.
    QMap<QString, QList<int>> byLine;
    // Rows of different lines may come mixed, since the lines run at the same time. Grouping by
    // line drops that order and keeps the order within a line, which is the part that is fixed.
    for (qsizetype i = 0; i < r.rows.size(); ++i) {
        // The raw text is compared because a parsed QJsonObject sorts its keys and so cannot show
        // that "line" was written first.
        QVERIFY2(r.lines[i].startsWith("{\"line\":\"" + field(r.rows[i], "line").toUtf8() + "\",\"address\":"),
                 r.lines[i].constData());
        QCOMPARE(field(r.rows[i], "ident"), QStringLiteral("ORV SIMULATED READER W 1.00"));
        byLine[field(r.rows[i], "line")] << r.rows[i].value(QStringLiteral("address")).toInt();
    }
    QCOMPARE(byLine.value(QStringLiteral("north")), (QList<int>{1, 2}));
    QCOMPARE(byLine.value(QStringLiteral("south")), (QList<int>{3}));
    QCOMPARE(byLine.value(QStringLiteral("east-wing")), (QList<int>{4, 5}));
    QCOMPARE(byLine.value(QStringLiteral("w")), (QList<int>{6}));
    // Each reader got exactly its own frames, in order.
    const QList<QList<int>> perLine{{1, 2}, {3}, {4, 5}, {6}};
    // The whole list has to match, so a frame meant for another line's reader would show up here.
    // "north" with readers 1 and 2 expects ten entries, "south" with reader 3 expects five.
    for (int i = 0; i < 4; ++i) {
        QStringList expected;
        for (const int a : perLine[i])
            expected << identified(a);
        QCOMPARE(sims[size_t(i)]->received(int(expected.size())), expected);
    }
    // A trace a line, each event naming it: whole JSON lines only.
    for (const QString& name : names) {
        QFile file(files.dir.filePath(QStringLiteral("trace-%1.jsonl").arg(name)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // trimmed() takes off the last line end; otherwise split() would give an empty last
        // element, which is not valid JSON and would fail the check below.
        const QList<QByteArray> events = file.readAll().trimmed().split('\n');
        QVERIFY(events.size() > 2);
        for (const QByteArray& event : events) {
            QJsonParseError e{};
            const QJsonObject o = QJsonDocument::fromJson(event, &e).object();
            QCOMPARE(e.error, QJsonParseError::NoError);
            QCOMPARE(field(o, "line"), name);
        }
    }

    // The same as a table: LINE first, as wide as the longest name.
    r = orvctl({QStringLiteral("--site"), site, QStringLiteral("identify")});
    QCOMPARE(r.status, 0);
    // The header and the six rows.
    QCOMPARE(r.lines.size(), 7);
    // "east-wing" is the longest name with 9 characters; with two spaces after it the column takes
    // 11, so LINE is followed by 7 spaces.
    QCOMPARE(r.lines[0], "LINE       " + cli::tableHeader().toUtf8());
    QStringList rows;
    for (qsizetype i = 1; i < r.lines.size(); ++i)
        rows << QString::fromUtf8(r.lines[i].left(25));
    // Which line's rows are printed first depends on which worker answers first, so the table is
    // compared in sorted order. The first 25 characters hold the name, the address and the
    // command: 9 + 5 spaces + 1 digit + 2 spaces + 8 for "identify".
    rows.sort();
    QCOMPARE(rows,
             (QStringList{QStringLiteral("east-wing     4  identify"), QStringLiteral("east-wing     5  identify"),
                          QStringLiteral("north         1  identify"), QStringLiteral("north         2  identify"),
                          QStringLiteral("south         3  identify"), QStringLiteral("w             6  identify")}));

    // --port given more than once: each port a line with the common settings,
    // named by its port.
    r = orvctl({QStringLiteral("--port"), sims[1]->device, QStringLiteral("--port"), sims[3]->device,
                QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address"), QStringLiteral("3,6"),
                QStringLiteral("--json"), QStringLiteral("identify")});
    // Both ports get both addresses, 3 and 6, but each has only one of the two readers. That makes
    // 2 x 2 = 4 rows, two of them failed, and so status 1.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.rows.size(), 4);
    QMap<QString, QStringList> results;
    for (const QJsonObject& row : r.rows)
        results[field(row, "line")]
            << QStringLiteral("%1 %2").arg(row.value(QStringLiteral("address")).toInt()).arg(field(row, "reason"));
    // A row that succeeded has no reason, so field() gives an empty string and the entry ends in a
    // space: "3 " means that address 3 answered.
    QCOMPARE(results.value(sims[1]->device), (QStringList{QStringLiteral("3 "), QStringLiteral("6 not-connected")}));
    QCOMPARE(results.value(sims[3]->device), (QStringList{QStringLiteral("3 not-connected"), QStringLiteral("6 ")}));
}

// How the statuses of several lines become one: a port that does not open, a reader that does not
// answer, and a scan, where what counts is whether anything was found. The first simulator serves
// all three parts, so its frames are compared before the second part sends more.
void TestOrvctlSite::lineFailing()
{
    // One line's port is not there: that line fails, the other runs to its end.
    SimProcess sim({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1")});
    QVERIFY(!sim.device.isEmpty());
    TempFiles files;
    // A path in the test's own folder that is never created, so no device of the machine can
    // happen to have this name.
    const QString missing = files.dir.filePath(QStringLiteral("ttyUSB9"));
    const QString site = siteFile(files, QStringLiteral("hq"),
                                  section(QStringLiteral("a"), sim.device, QStringLiteral("1"))
                                      + section(QStringLiteral("b"), missing, QStringLiteral("1,2")));
    Run r = orvctl({QStringLiteral("--site"), site, QStringLiteral("--json"), QStringLiteral("identify")});
    // A port that did not open outweighs a reader that failed.
    QCOMPARE(r.status, 3);
    // One row for each line, although b has two addresses: a port that does not open gives a
    // single row, carrying the first address of the list, and not one for each reader.
    QCOMPARE(r.rows.size(), 2);
    // Keyed by line, since the failing line may well report before the one that has to wait for
    // its reader.
    QMap<QString, QJsonObject> rows;
    for (const QJsonObject& row : r.rows)
        rows[field(row, "line")] = row;
    QCOMPARE(rows.value(QStringLiteral("a")).value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(field(rows.value(QStringLiteral("b")), "reason"), QStringLiteral("no-device"));
    QCOMPARE(rows.value(QStringLiteral("b")).value(QStringLiteral("address")).toInt(), 1);
    QVERIFY2(r.err.startsWith("orvctl: b: Unable to open comm port: There is no device " + missing.toUtf8() + ". "),
             r.err.constData());
    // Exactly one line end, so the failure is reported once and the working line adds nothing to
    // the error output.
    QCOMPARE(r.err.count('\n'), 1);
    QCOMPARE(sim.received(5), identified(1));

    // A reader failing on one line gives 1 as on one line.
    const QString two =
        siteFile(files, QStringLiteral("hq"), section(QStringLiteral("a"), sim.device, QStringLiteral("1-2")));
    r = orvctl({QStringLiteral("--site"), two, QStringLiteral("--json"), QStringLiteral("identify")});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.rows.size(), 2);
    // Only address 1 exists on this line. Rows of one line keep the order of the addresses, so the
    // second row is the one for address 2.
    QCOMPARE(field(r.rows[1], "reason"), QStringLiteral("not-connected"));

    // A scan counts over the lines: a reader found on one of them is enough.
    SimProcess other({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("9")});
    QVERIFY(!other.device.isEmpty());
    const QString both = siteFile(files, QStringLiteral("hq"),
                                  section(QStringLiteral("a"), sim.device, QStringLiteral("1"))
                                      + section(QStringLiteral("b"), other.device, QStringLiteral("9")));
    // Columns: --from, --to, the status, the readers listed. From 0 to 2 line a has its reader at
    // 1 while line b, with its reader at 9, finds none, and the status is 0. From 3 to 4 neither
    // line finds one, and it is 1.
    const QList<std::tuple<QString, QString, int, QStringList>> scans{
        {QStringLiteral("0"), QStringLiteral("2"), 0, {QStringLiteral("a 1")}},
        {QStringLiteral("3"), QStringLiteral("4"), 1, {}},
    };
    for (const auto& [from, to, status, found] : scans) {
        r = orvctl({QStringLiteral("--site"), both, QStringLiteral("--json"), QStringLiteral("scan"),
                    QStringLiteral("--from"), from, QStringLiteral("--to"), to});
        QCOMPARE(r.status, status);
        QStringList listed;
        // Rows are listed without looking at "ok", so the comparison also shows that addresses
        // without an answer get no row in a scan.
        for (const QJsonObject& row : r.rows)
            listed << QStringLiteral("%1 %2").arg(field(row, "line")).arg(row.value(QStringLiteral("address")).toInt());
        QCOMPARE(listed, found);
    }
}

void TestOrvctlSite::serverLine()
{
    // A site with a local line and one behind a serial device server
    // (ser2net, RFC 2217): both at once, each reader with its own frames.
    SimProcess local({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1")});
    // Declared before the server, so it is destroyed after it: ser2net lets go of the device while
    // the simulator behind it still runs.
    SimProcess remote({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("2,3")});
    QVERIFY(!local.device.isEmpty() && !remote.device.isEmpty());
    Ser2Net server(remote.device);
    // A machine where ser2net cannot serve the device skips the test; that says nothing about
    // orvctl.
    if (!server.ok())
        ORV_SKIP(qPrintable(server.error()));
    TempFiles files;
    const QString site = siteFile(files, QStringLiteral("hq"),
                                  section(QStringLiteral("office"), local.device, QStringLiteral("1"))
                                      + section(QStringLiteral("gate"), server.rfc2217Url(), QStringLiteral("2,3")));
    const Run r = orvctl({QStringLiteral("--site"), site, QStringLiteral("--json"), QStringLiteral("identify")});
    QVERIFY2(r.status == 0, (r.out + r.err).constData());
    QStringList rows;
    for (const QJsonObject& row : r.rows)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(field(row, "line"))
                    .arg(row.value(QStringLiteral("address")).toInt())
                    .arg(field(row, "result"));
    // The local line and the remote one finish in no fixed order, hence the sorting.
    rows.sort();
    QCOMPARE(rows,
             (QStringList{QStringLiteral("gate 2 ok"), QStringLiteral("gate 3 ok"), QStringLiteral("office 1 ok")}));
    QCOMPARE(local.received(5), identified(1));
    // Ten entries, five for each reader, with address 2 complete before address 3 begins: on one
    // line the readers are asked one after the other.
    QCOMPARE(remote.received(10), identified(2) + identified(3));
}

void TestOrvctlSite::sameLineTwice_data()
{
    // Names the way in which the second line points at the first. The test turns it into
    // arguments, because the device's name is known only once the simulator runs.
    QTest::addColumn<QString>("how");
    QTest::newRow("the same device") << QStringLiteral("same");
    QTest::newRow("a link to it") << QStringLiteral("link");
    QTest::newRow("a path written otherwise") << QStringLiteral("dots");
    QTest::newRow("in the site file") << QStringLiteral("site");
    QTest::newRow("one server by two schemes") << QStringLiteral("server");
}

// Two lines that lead to one device have to be refused before anything is opened, however
// differently they are written. Each row builds its arguments and the exact message expected; the
// checks after that are common to all rows.
void TestOrvctlSite::sameLineTwice()
{
    QFETCH(QString, how);
    SimProcess sim({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1")});
    QVERIFY(!sim.device.isEmpty());
    TempFiles files;
    QString other = sim.device;
    if (how == QLatin1String("link")) {
        other = files.dir.filePath(QStringLiteral("by-id-reader"));
        // A symbolic link with a name that has nothing in common with the device's, so only
        // following the link shows that the two are one.
        QVERIFY(QFile::link(sim.device, other));
    } else if (how == QLatin1String("dots")) {
        // The same path with "/./" before the last part, as /dev/pts/./3 for /dev/pts/3: different
        // text, same file.
        other = QFileInfo(sim.device).path() + QStringLiteral("/./") + QFileInfo(sim.device).fileName();
    }
    QStringList args;
    QString expected;
    if (how == QLatin1String("site")) {
        args << QStringLiteral("--site")
             << siteFile(files, QStringLiteral("hq"),
                         section(QStringLiteral("a"), sim.device, QStringLiteral("1"))
                             + section(QStringLiteral("b"), sim.device, QStringLiteral("2")));
        expected = QStringLiteral("orvctl: %1: lines a and b are both %2: a line is opened by one worker only\n")
                       .arg(args.last(), sim.device);
    } else if (how == QLatin1String("server")) {
        // The two differ in scheme and in the case of the host name, but host and port are the
        // same. No such server has to exist, since the refusal comes before any connection.
        args << QStringLiteral("--port") << QStringLiteral("tcp://Reader-Server:4001") << QStringLiteral("--port")
             << QStringLiteral("rfc2217://reader-server:4001");
        expected = QStringLiteral("orvctl: --port: lines tcp://Reader-Server:4001 and rfc2217://reader-server:4001 are "
                                  "both rfc2217://reader-server:4001: a line is opened by one worker only\n");
    } else {
        args << QStringLiteral("--port") << sim.device << QStringLiteral("--port") << other;
        // The message repeats the second line's name as it was written, so for a link it shows the
        // link and not the device that it leads to.
        expected = QStringLiteral("orvctl: --port: lines %1 and %2 are both %2: a line is opened by one worker only\n")
                       .arg(sim.device, other);
    }
    const Run r = orvctl(args
                         + QStringList{QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--json"),
                                       QStringLiteral("identify")});
    QCOMPARE(r.status, 2);
    QCOMPARE(QString::fromUtf8(r.err), expected);
    QVERIFY(r.out.isEmpty());
    // Nothing was opened: the reader's next frame is the first it gets.
    QVERIFY(sim.open(true, QStringLiteral("1")));
    // The test now plays orvctl's part on the line. "V" is not a hex digit, so the escape \x02
    // ends before it and the bytes are 81 02 56 03.
    sim.link->write(QByteArray("\x81\x02V\x03"));
    // Compared with framed() for the same address: had orvctl sent anything before, that would be
    // the first entry here.
    QCOMPARE(sim.received(1), (QStringList{framed("V", 1)}));
}

// Each row is a site file with one mistake and the message it must give. Where the mistake belongs
// to a line of the file, the message starts with that line's number; where something is missing
// from the file as a whole, it has none.
void TestOrvctlSite::siteErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");  // after "orvctl: PATH"
    const QByteArray head = "[site]\nname = hq\n";
    const QByteArray line = "[a]\nport = /dev/ttyS0\n";
    QTest::newRow("unknown key") << head + line + "speed = 9600\n"
                                 << QStringLiteral(":5: unknown key 'speed' in [a] (port, network, baud, parity, "
                                                   "data-bits, address, name)");
    QTest::newRow("bad baud") << head + line + "baud = 9601\n"
                              << QStringLiteral(":5: baud 9601: the line speeds are 1200, 2400, 4800, 9600 and 19200");
    QTest::newRow("bad network") << head + line + "network = yes\n" << QStringLiteral(":5: network yes: on or off");
    QTest::newRow("bad parity") << head + line + "parity = M\n" << QStringLiteral(":5: parity M: N, E or O");
    QTest::newRow("bad data bits") << head + line + "data-bits = 9\n" << QStringLiteral(":5: data-bits 9: 7 or 8");
    QTest::newRow("bad address") << head + line + "address = 1-200\n"
                                 << QStringLiteral(":5: address 1-200: reader addresses 0 to 127, as 5, 3,5,9, 1-20 "
                                                   "or a mix");
    QTest::newRow("bad URL") << head + "[a]\nport = tcp://server\n"
                             << QStringLiteral(":4: port tcp://server: a serial server is tcp://HOST:PORT or "
                                               "rfc2217://HOST:PORT");
    QTest::newRow("key twice") << head + line + "port = /dev/ttyS1\n" << QStringLiteral(":5: port given twice in [a]");
    QTest::newRow("section twice") << head + line + line << QStringLiteral(":5: section [a] given twice");
    QTest::newRow("no key = value") << head + line + "baud 9600\n"
                                    << QStringLiteral(":5: 'baud 9600' is no [section], key = value or # comment");
    QTest::newRow("no port") << head + "[a]\nbaud = 9600\n" << QStringLiteral(":3: [a] has no port");
    QTest::newRow("no site") << line << QStringLiteral(":1: the file starts with [site] and its name");
    QTest::newRow("site unnamed") << "[site]\n" + line << QStringLiteral(": [site] has no name");
    QTest::newRow("no line") << head << QStringLiteral(": no line: a section with a port after [site]");
    QTest::newRow("site key unknown") << QByteArray("[site]\ntitle = x\n")
                                      << QStringLiteral(":2: unknown key 'title' in [site] (name)");
    // The name becomes part of a path under --log-dir, so one with a slash or a leading dot could
    // lead out of that folder.
    QTest::newRow("name that climbs")
        << head + line + "name = ../../etc\n"
        << QStringLiteral(":5: name '../../etc': letters, digits, '.', '_' and '-' only, not starting with '.', at "
                          "most 64 (it names a folder)");
    QTest::newRow("section with a slash")
        << head + "[a/b]\nport = /dev/ttyS0\n"
        << QStringLiteral(":3: section [a/b]: letters, digits, '.', '_' and '-' only, not starting with '.', at most "
                          "64 (it names the line)");
    QTest::newRow("two lines one name") << head + line + "[b]\nport = /dev/ttyS1\nname = a\n"
                                        << QStringLiteral(":5: [b]: the name a is another line's too");
    // In UTF-8 the byte E9 opens a sequence of three and must be followed by continuation bytes,
    // which "t" is not. The file as a whole is turned down, so there is no line number.
    QTest::newRow("not UTF-8") << head + line + "name = \xE9t\xE9\n" << QStringLiteral(": not a text file in UTF-8");
}

void TestOrvctlSite::siteErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    TempFiles files;
    const QString path = files.file(QStringLiteral("site.ini"), text);
    const Run r = orvctl({QStringLiteral("--site"), path, QStringLiteral("identify")});
    QCOMPARE(r.status, 2);
    // The error column starts with the colon that follows the path, so the whole output is
    // compared, down to the single line end.
    QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("orvctl: ") + path + error + QLatin1Char('\n'));
    QVERIFY(r.out.isEmpty());
}

void TestOrvctlSite::interruptedBatch_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("kill");   // the parent killed outright instead
    QTest::addColumn<bool>("twice");  // a second signal at once: every worker ends without its record
    // The columns are the signal, whether it kills the parent outright, and whether it is sent a
    // second time.
    QTest::newRow("SIGINT") << int(SIGINT) << false << false;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false << false;
    QTest::newRow("SIGINT twice") << int(SIGINT) << false << true;
    QTest::newRow("parent killed") << int(SIGKILL) << true << false;
}

// Stops a log upload on two lines half-way and looks at it from three sides: the workers have
// ended, the readers saw a proper end of the upload, and no file is left. The row with two signals
// and the one with the parent killed leave out what such an end cannot give.
void TestOrvctlSite::interruptedBatch()
{
    QFETCH(int, signal);
    QFETCH(bool, kill);
    QFETCH(bool, twice);
    SimProcess a(slowLog(QStringLiteral("1"), 60));
    SimProcess b(slowLog(QStringLiteral("2"), 60));
    QVERIFY(!a.device.isEmpty() && !b.device.isEmpty());
    TempFiles files;
    const QString site = siteFile(files, QStringLiteral("hq"),
                                  section(QStringLiteral("a"), a.device, QStringLiteral("1"))
                                      + section(QStringLiteral("b"), b.device, QStringLiteral("2")));
    const QString logs = files.dir.filePath(QStringLiteral("logs"));
    // Started here and not through orvctl(), because the process id is needed while the run is
    // going on.
    QProcess p;
    p.start(QStringLiteral(ORVCTL_PATH), {QStringLiteral("--site"), site, QStringLiteral("--log-dir"), logs,
                                          QStringLiteral("--json"), QStringLiteral("log"), QStringLiteral("upload")});
    QVERIFY(p.waitForStarted(30000));
    // Both uploads run: the presence check, the ACKs, the start and some records.
    QVERIFY(a.received(10).size() >= 10);
    QVERIFY(b.received(10).size() >= 10);
    // If the run had ended already, the signal would test nothing; the slow logs of 60 records are
    // there to keep it running up to this point.
    QCOMPARE(p.state(), QProcess::Running);
    // The :: is needed: the test data named kill and signal hide the library functions of the same
    // names within this test.
    QVERIFY(::kill(pid_t(p.processId()), signal) == 0);
    if (twice)
        QVERIFY(::kill(pid_t(p.processId()), signal) == 0);
    const Run r = finished(p, true);
    // No worker outlives the run: one killed outright ends with it too.
    QVERIFY2(noneLeft(a.device.toUtf8(), 20000), "a worker of line a still runs");
    // The workers can be found by the device because workerArguments() puts the port on their
    // command line. The parent's own command line holds the site file's path instead.
    QVERIFY2(noneLeft(b.device.toUtf8(), 20000), "a worker of line b still runs");
    a.finish();
    b.finish();
    // 128 + the signal's number, as a shell reports it: 130 for SIGINT (2), 143 for SIGTERM (15).
    // A parent killed outright cannot choose its status, and the run reports -1.
    QCOMPARE(r.status, kill ? -1 : 128 + signal);
    if (twice) {
        // Even a worker cut short has its row, but the way it took leave of its reader is not
        // checked: after the second signal it does not wait for the record in flight.
        QCOMPARE(r.rows.size(), 2);
        for (const QJsonObject& row : r.rows)
            QCOMPARE(field(row, "result"), QStringLiteral("interrupted"));
        return;
    }
    // Each upload ended as a stopped one does: its record in flight, the two
    // closing ACKs.
    QVERIFY2(a.in.endsWith("\x81\x02l\x03\x06\x06\x06"), a.in.right(20).toHex(' ').constData());
    // The end of what reader 2 received: its request "l", then three bytes 06, one for the record
    // that was still under way and two to close.
    QVERIFY2(b.in.endsWith("\x82\x02l\x03\x06\x06\x06"), b.in.right(20).toHex(' ').constData());
    if (kill)
        return;
    QCOMPARE(r.rows.size(), 2);
    for (const QJsonObject& row : r.rows) {
        QCOMPARE(field(row, "result"), QStringLiteral("interrupted"));
        QVERIFY2(field(row, "message").startsWith(QStringLiteral("Upload stopped\nNo file was written")),
                 qPrintable(field(row, "message")));
    }
    // Nothing was appended, and nothing is left beside the day's files.
    QDirIterator it(logs, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden files are included, so a temporary copy with a leading dot would be found too.
    // it.next() names the first file found in the failure message.
    QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
}

// Several runs write into one folder of logs, one after the other, and each step relies on what
// the steps before it left in the files. The order is therefore part of the test: a new file, an
// addition, a reader that is absent, a reader that stops half-way, and last the arguments that are
// refused.
void TestOrvctlSite::datedLogs()
{
    // %0D puts a carriage return inside the second record. It has to reach the file as it is,
    // apart from the CR LF that ends each record.
    SimProcess sim({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1,2"),
                    QStringLiteral("--log"), QStringLiteral("IN 0001,OUT%0D2")});
    QVERIFY(!sim.device.isEmpty());
    TempFiles files;
    const QString site =
        siteFile(files, QStringLiteral("hq"), section(QStringLiteral("north"), sim.device, QStringLiteral("1-2")));
    const QString logs = files.dir.filePath(QStringLiteral("logs"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QStringList args{QStringLiteral("--site"),    site,
                           QStringLiteral("--log-dir"), logs,
                           QStringLiteral("--json"),    QStringLiteral("log"),
                           QStringLiteral("upload")};
    // A new file a reader, in a folder of its own.
    Run r = orvctl(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.rows.size(), 2);
    const QString day = r.rows[0].value(QStringLiteral("file")).toString();
    // Taken from the file that the run reports, not from the clock, so that the paths below stay
    // right when the day changes during the run.
    const QString date = QFileInfo(day).completeBaseName();
    // The date is the PC's when the run started (a test near midnight may see the next).
    QVERIFY2(date == today || date == QDate::currentDate().toString(Qt::ISODate), qPrintable(day));
    for (int a = 1; a <= 2; ++a) {
        const QString path = QStringLiteral("%1/hq/north-%2/%3.txt").arg(logs).arg(a).arg(date);
        QCOMPARE(r.rows[a - 1].value(QStringLiteral("file")).toString(), path);
        QCOMPARE(r.rows[a - 1].value(QStringLiteral("records")).toInt(), 2);
        QCOMPARE(files.read(path), QByteArray("IN 0001\r\nOUT\r2\r\n"));
    }
    // The next run adds its records after the earlier ones, byte for byte.
    const QString first = QStringLiteral("%1/hq/north-1/%2.txt").arg(logs, date);
    // Bytes that are not UTF-8 and a last line without an end: both would change if orvctl read
    // the file as text and wrote it again. The new records follow directly, with no line end put
    // in between.
    const QByteArray earlier = "kept \xC8\xFF record\r\nno line end";
    // files.file() takes a name within its own folder, so the full path is made relative first.
    // This replaces what the first run wrote for reader 1; reader 2's file stays and simply holds
    // the records twice after the next run.
    files.file(QDir(files.dir.path()).relativeFilePath(first), earlier);
    r = orvctl(args);
    QCOMPARE(r.status, 0);
    QCOMPARE(files.read(first), earlier + "IN 0001\r\nOUT\r2\r\n");
    QCOMPARE(files.read(QStringLiteral("%1/hq/north-2/%2.txt").arg(logs, date)),
             QByteArray("IN 0001\r\nOUT\r2\r\nIN 0001\r\nOUT\r2\r\n"));
    // The day's file is alone in its folder, hidden files included: no working copy stays behind.
    QCOMPARE(QDir(QFileInfo(first).path()).entryList(QDir::Files | QDir::Hidden), QStringList{date + ".txt"});

    // A reader that does not answer adds nothing; the others go on.
    const QString three =
        siteFile(files, QStringLiteral("hq"), section(QStringLiteral("north"), sim.device, QStringLiteral("1,3")));
    r = orvctl({QStringLiteral("--site"), three, QStringLiteral("--log-dir"), logs, QStringLiteral("--json"),
                QStringLiteral("log"), QStringLiteral("upload")});
    QCOMPARE(r.status, 1);
    QCOMPARE(field(r.rows[1], "reason"), QStringLiteral("not-connected"));
    // The folder itself is not made either, so an address without a reader leaves no trace under
    // the logs.
    QVERIFY(!QFileInfo::exists(QStringLiteral("%1/hq/north-3").arg(logs)));
    QCOMPARE(files.read(first), earlier + "IN 0001\r\nOUT\r2\r\nIN 0001\r\nOUT\r2\r\n");

    // A reader that stops answering half-way: the records that came are added,
    // the row says it timed out.
    SimProcess stopping({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1"),
                         QStringLiteral("--log"), QStringLiteral("IN 0001,IN 0002,IN 0003"),
                         QStringLiteral("--stop-after"), QStringLiteral("3")});
    QVERIFY(!stopping.device.isEmpty());
    const QString other =
        siteFile(files, QStringLiteral("hq"), section(QStringLiteral("north"), stopping.device, QStringLiteral("1")));
    // Read again here, because the runs above have added to the file since it was written.
    const QByteArray before = files.read(first);
    r = orvctl({QStringLiteral("--site"), other, QStringLiteral("--log-dir"), logs, QStringLiteral("--json"),
                QStringLiteral("log"), QStringLiteral("upload")});
    QCOMPARE(r.status, 1);
    QCOMPARE(field(r.rows[0], "reason"), QStringLiteral("timeout"));
    // One of the reader's three records arrived before it fell silent. The row counts that one and
    // the file gains that one, although the run as a whole has failed.
    QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(), 1);
    QCOMPARE(files.read(first), before + "IN 0001\r\n");
    QCOMPARE(QDir(QFileInfo(first).path()).entryList(QDir::Files | QDir::Hidden), QStringList{date + ".txt"});

    // What --log-dir needs, and what it goes with.
    const QList<QPair<QStringList, QString>> usage{
        {{QStringLiteral("--port"), sim.device, QStringLiteral("--log-dir"), logs, QStringLiteral("log"),
          QStringLiteral("upload")},
         QStringLiteral("orvctl: --log-dir needs --site FILE: the site's and lines' names make the folders\n")},
        {{QStringLiteral("--site"), site, QStringLiteral("--log-dir"), logs, QStringLiteral("access"),
          QStringLiteral("upload"), QStringLiteral("x.txt")},
         QStringLiteral("orvctl: --log-dir goes with log upload only\n")},
        {{QStringLiteral("--site"), site, QStringLiteral("--log-dir"), logs, QStringLiteral("log"),
          QStringLiteral("upload"), QStringLiteral("x.txt")},
         QStringLiteral("orvctl: unexpected argument 'x.txt' after log upload\n")},
    };
    // These end with a usage error and its message alone, so the site file's present content,
    // rewritten by the steps above, does not matter.
    for (const auto& [command, error] : usage) {
        r = orvctl(command);
        QCOMPARE(r.status, 2);
        QCOMPARE(QString::fromUtf8(r.err), error);
    }
}

// When the day's file cannot take the new records, the ones collected earlier must stay untouched.
// This needs a disk that is full for orvctl itself, which is a process of its own.
void TestOrvctlSite::datedLogFaults()
{
    FullDisk disk;
    QVERIFY(disk.isValid());
    if (!disk.fullForChildren())
        QSKIP("the disk cannot be made full for orvctl here (it takes root to mount a small one)");
    SimProcess sim({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1"),
                    QStringLiteral("--log"), QStringLiteral("IN 0001,OUT 0002")});
    QVERIFY(!sim.device.isEmpty());
    TempFiles files;
    const QString site =
        siteFile(files, QStringLiteral("hq"), section(QStringLiteral("a"), sim.device, QStringLiteral("1")));
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    // The reader's folder is made while there is still room, so that the run fails on writing the
    // file and not on making the folder.
    QVERIFY(QDir().mkpath(disk.file(QStringLiteral("hq/a-1"))));
    // The day's file fills the disk but for a little: the copy with the new
    // records does not fit.
    const QByteArray earlier = "OLD 0001\r\n";
    const QString path = disk.fillAfter(QStringLiteral("hq/a-1/%1.txt").arg(date), earlier);
    QVERIFY(!path.isEmpty());
    const Run r = orvctl({QStringLiteral("--site"), site, QStringLiteral("--log-dir"), disk.path(),
                          QStringLiteral("--json"), QStringLiteral("log"), QStringLiteral("upload")});
    // Listed before disk.empty() makes room again, so it shows the folder just as orvctl left it.
    const QStringList entries =
        QDir(disk.file(QStringLiteral("hq/a-1"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    disk.empty();
    QCOMPARE(r.status, 1);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(field(r.rows[0], "reason"), QStringLiteral("write-failed"));
    QCOMPARE(field(r.rows[0], "message"), QStringLiteral("Unable to write file %1\n%2").arg(path, disk.reason()));
    // The count is of records added to the file, so it is 0 although the reader has two to give.
    QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(), 0);
    // The earlier records are there as they were, and nothing beside them.
    QCOMPARE(files.read(path), earlier);
    QCOMPARE(entries, QStringList{date + ".txt"});
}

void TestOrvctlSite::overlappingRuns()
{
    // A run still going when the next starts (a timer firing again): the
    // second finds the line in use and says so for that line.
    SimProcess sim(slowLog(QStringLiteral("1"), 60));
    QVERIFY(!sim.device.isEmpty());
    TempFiles files;
    const QString site =
        siteFile(files, QStringLiteral("hq"), section(QStringLiteral("a"), sim.device, QStringLiteral("1")));
    const QStringList args{QStringLiteral("--site"),    site,
                           QStringLiteral("--log-dir"), files.dir.filePath(QStringLiteral("logs")),
                           QStringLiteral("--json"),    QStringLiteral("log"),
                           QStringLiteral("upload")};
    QProcess first;
    first.start(QStringLiteral(ORVCTL_PATH), args);
    QVERIFY(first.waitForStarted(30000));
    // By the eighth entry the first run has the line open and is talking to the reader. Starting
    // the second run sooner could let it take the line first.
    QVERIFY(sim.received(8).size() >= 8);
    // Runs to its end while the first goes on in the background, which works because the first has
    // 60 slow records to fetch.
    const Run second = orvctl(args);
    // The same status as for a port that is not there: the line could not be opened. The reason
    // "busy" in the row is what tells the two apart.
    QCOMPARE(second.status, 3);
    QCOMPARE(second.rows.size(), 1);
    QCOMPARE(field(second.rows[0], "line"), QStringLiteral("a"));
    QCOMPARE(field(second.rows[0], "reason"), QStringLiteral("busy"));
    QVERIFY2(second.err.startsWith("orvctl: a: Unable to open comm port: " + sim.device.toUtf8()
                                   + " is in use by another program."),
             second.err.constData());
    const Run r = finished(first, true);
    QCOMPARE(r.status, 0);
    // All 60 records came, so the second attempt did not disturb the first. value() gives an empty
    // object if there is no row, so the check fails without reading past the end of the list.
    QCOMPARE(r.rows.value(0).value(QStringLiteral("records")).toInt(), 60);
}

void TestOrvctlSite::units()
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not installed (Debian package systemd): the units are not checked");
    // The units as installed, with the program they run at its path in this build.
    TempFiles files;
    for (const char* name : {"orv-collect.service", "orv-collect.timer"}) {
        QFile source(QStringLiteral(UNITS_DIR "/") + QLatin1String(name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        // The units name orvctl without a path. verify looks for the program that a unit runs, so
        // the one from this build is put in. The second form has the "-" with which systemd
        // ignores a failing status; the space at the end keeps longer program names from matching.
        text.replace("ExecStart=orvctl ", "ExecStart=" ORVCTL_PATH " ");
        text.replace("ExecStart=-orvctl ", "ExecStart=-" ORVCTL_PATH " ");
        files.file(QLatin1String(name), text);
    }
    QProcess p;
    // verify writes its findings to the error output; merged, they all arrive in one text to check
    // and to show.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Both units are passed together, so that the service which the timer starts is among the
    // files being checked.
    p.start(analyze, {QStringLiteral("verify"), QStringLiteral("--man=no"),
                      files.dir.filePath(QStringLiteral("orv-collect.service")),
                      files.dir.filePath(QStringLiteral("orv-collect.timer"))});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray said = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, said.constData());
    // A warning can come with status 0, so silence is required as well.
    QVERIFY2(said.trimmed().isEmpty(), said.constData());
}

// A main() with QCoreApplication, so no display is needed; it supplies the event loop on which
// QProcess and qWait() depend. The .moc file is included below because a class with Q_OBJECT is
// defined in this .cpp.
QTEST_GUILESS_MAIN(TestOrvctlSite)
#include "tst_orvctlsite.moc"
