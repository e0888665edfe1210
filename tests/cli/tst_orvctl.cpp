// orvctl end to end: the built program run against orv-sim on a pseudo-terminal,
// with the frames the reader received, the records it holds at the end, the
// rows printed and the exit status; the pacing of a download also in-process,
// timed exactly on virtual time.

#include "cli/runner.h"
#include "files/accesslist.h"
#include "fulldisk.h"
#include "link/devices.h"
#include "link/lineport.h"
#include "link/qteventpump.h"
#include "orvctlrun.h"
#include "pathidentity.h"
#include "ser2net.h"
#include "simclock.h"
#include "simoptions.h"
#include "simprocess.h"
#include "simserialport.h"
#include "skip.h"
#include "specialfiles.h"
#include "tempfiles.h"
#include "text/oemglyphs.h"
#include "transfer/transfertexts.h"
#include "virtualpump.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace orv;
using namespace orv::test;

namespace {

/// One run of orvctl.
using Run = orv::test::OrvctlRun;

Run orvctl(const QStringList& args)
{
    return orv::test::runOrvctl(QStringLiteral(ORVCTL_PATH), args, 90000);
}

/// orvctl on the simulator's line, in the given mode, with JSON rows.
Run onSim(SimProcess& sim, bool net, QStringList args)
{
    args.prepend(QStringLiteral("--json"));
    args.prepend(net ? QStringLiteral("on") : QStringLiteral("off"));
    args.prepend(QStringLiteral("--network"));
    args.prepend(sim.device);
    args.prepend(QStringLiteral("--port"));
    args << QStringLiteral("--quiet");
    return orvctl(args);
}

QStringList simOptions(bool net, QStringList more = {})
{
    if (net)
        more.prepend(QStringLiteral("--network"));
    more << QStringLiteral("--dump-records");
    return more;
}

// Frames as orv-sim logs them: hex, upper case, blank-separated.
QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}
/// A command text framed for the mode (reader address 1 in Network Mode On).
QString framed(bool net, const QByteArray& text, int address = 1)
{
    return net ? hex(char(0x80 + address) + QByteArray(1, 0x02) + text + QByteArray(1, 0x03)) : hex(text + '\r');
}
const QString Ack = QStringLiteral("06");

/// The presence check as the reader sees it: "V", and in Network Mode On the ACK after its answer.
QStringList presence(bool net, int address = 1)
{
    return net ? QStringList{framed(net, "V", address), Ack} : QStringList{framed(net, "V")};
}

QString message(const QJsonObject& row)
{
    return row.value(QStringLiteral("message")).toString();
}

const QByteArray TwoRecords = "1234                                    Jane Doe                      05\r\n"
                              "42                                                                    01\r\n";

/// What a run of orvctl's runner on virtual time gives: its row, and the
/// access records the reader at address 1 holds at the end.
struct VirtualRun {
    cli::Row row;
    QList<QByteArray> held;
};

/// orvctl's runner in-process on virtual time: orvctl's command line (its
/// port the simulated line) against the reader that orv-sim's options make,
/// on a simulated line. Each pause and wait moves the clock by exactly its
/// length, so the row's time is the program's own.
VirtualRun onVirtualTime(const QStringList& readerOptions, const QStringList& args)
{
    VirtualRun run;
    QCommandLineParser parser;
    sim::addSimOptions(parser);
    QString error;
    std::optional<sim::Line::Config> config;
    if (sim::readCommandLine(parser, QStringList{QStringLiteral("orv-sim")} + readerOptions).kind
        == sim::CommandLineOutcome::Kind::Run)
        config = sim::simConfig(parser, {}, &error);
    const QStringList command{QStringLiteral("orvctl"), QStringLiteral("--port"), QStringLiteral("sim1")};
    const cli::ParseOutcome parsed = cli::parseInvocation(command + args);
    if (!config || parsed.kind != cli::ParseOutcome::Kind::Run || parsed.invocation.addresses.size() != 1) {
        qWarning("bad options: %s %s", qPrintable(error), qPrintable(parsed.text));
        return run;
    }
    sim::Line line(*config);
    VirtualPump pump;
    sim::SimSerialPort port(
        line, [&pump] { return pump.nowUs(); }, false);
    pump.addWakeSource([&port] { return port.nextDueUs(); });
    cli::ProgressBar progress(false, pump);
    cli::Runner runner(parsed.invocation, port, pump, progress);
    if (!runner.open(&error)) {
        qWarning("%s", qPrintable(error));
        return run;
    }
    run.row = runner.run(parsed.invocation.addresses.first());
    runner.close();
    run.held = line.reader(parsed.invocation.addresses.first()).accessRecords;
    return run;
}

}  // namespace

class TestOrvctl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commands_data();
    void commands();
    void batch();
    void verify_data();
    void verify();
    void usage_data();
    void usage();
    void confirmations();
    void pacing();
    void pacingOnVirtualTime_data();
    void pacingOnVirtualTime();
    void trace();
    void serialServerUrls();
    void uploadFileFaults_data();
    void uploadFileFaults();
    void traceCannotBeWritten_data();
    void traceCannotBeWritten();
    void clockRows_data();
    void clockRows();
    void openErrors();
    void serverClosingAtOnce();
    void latencyGiven();
    void interrupted_data();
    void interrupted();
    void replugInBatch_data();
    void replugInBatch();
    void waitForPortAtStart();
    void openFailureReasons_data();
    void openFailureReasons();
    void jsonLayout_data();
    void jsonLayout();
    void ports();
    void sendShowsTheReply_data();
    void sendShowsTheReply();
    void progressOnATerminal();
};

void TestOrvctl::commands_data()
{
    QTest::addColumn<bool>("net");
    QTest::newRow("Network Mode Off") << false;
    QTest::newRow("Network Mode On") << true;
}

// Every command once, in one mode, against one reader at address 1 (0 on a
// direct line): the exact frames it received, what it holds, the rows.
void TestOrvctl::commands()
{
    QFETCH(bool, net);
    TempFiles files;
    const QString address = net ? QStringLiteral("1") : QStringLiteral("0");
    SimProcess sim(
        simOptions(net, {QStringLiteral("--address"), address, QStringLiteral("--records"), QStringLiteral("77:2"),
                         QStringLiteral("--log"), QStringLiteral("IN 0001,OUT%0D2")}));
    QVERIFY(!sim.device.isEmpty());
    const QStringList at{QStringLiteral("--address"), address};
    const int a = address.toInt();
    QStringList expected;

    // identify: the presence check, then the identification request.
    Run r = onSim(sim, net, at + QStringList{QStringLiteral("identify")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("address")).toInt(), a);
    QCOMPARE(r.rows[0].value(QStringLiteral("command")).toString(), QStringLiteral("identify"));
    QCOMPARE(r.rows[0].value(QStringLiteral("ident")).toString(), QStringLiteral("ORV SIMULATED READER W 1.00"));
    expected << presence(net, a) << presence(net, a);
    if (net)
        expected << Ack;

    // clock set to a Monday, then read back.
    r = onSim(sim, net,
              at
                  + QStringList{QStringLiteral("clock"), QStringLiteral("set"), QStringLiteral("--time"),
                                QStringLiteral("2001-03-05 14:07:09")});
    QCOMPARE(r.status, 0);
    QCOMPARE(message(r.rows[0]), QStringLiteral("Date/Time set in reader"));
    expected << framed(net, "+0103051407091", a);
    r = onSim(sim, net, at + QStringList{QStringLiteral("clock"), QStringLiteral("get")});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.rows[0].value(QStringLiteral("time")).toString().startsWith(QStringLiteral("03/05/2001  14:07:")),
             r.out);
    expected << presence(net, a) << framed(net, "t", a);
    if (net)
        expected << Ack << Ack;

    // send with an escape: "D1234ABCD".
    r = onSim(sim, net, at + QStringList{QStringLiteral("send"), QStringLiteral("D\\x31234ABCD")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.rows[0].value(QStringLiteral("ok")).toBool(), true);
    expected << framed(net, "D1234ABCD", a);

    // access clear, then a download of two records with verify.
    r = onSim(sim, net, at + QStringList{QStringLiteral("access"), QStringLiteral("clear")});
    QCOMPARE(r.status, 0);
    QCOMPARE(message(r.rows[0]), transfertext::AccessListCleared.trimmed());
    expected << presence(net, a);
    if (net)
        expected << Ack << Ack << framed(net, "cd", a) << Ack;
    else
        expected << framed(net, "cd");
    const QString list = files.file(QStringLiteral("list.txt"), TwoRecords);
    r = onSim(sim, net,
              at
                  + QStringList{QStringLiteral("access"), QStringLiteral("download"), list,
                                QStringLiteral("--record-size"), QStringLiteral("8"), QStringLiteral("--verify")});
    QCOMPARE(r.status, 0);
    QCOMPARE(message(r.rows[0]), transfertext::DownloadComplete.trimmed() + QStringLiteral("\nverified"));
    QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(), 2);
    QCOMPARE(r.rows[0].value(QStringLiteral("errors")).toInt(), 0);
    QCOMPARE(r.rows[0].value(QStringLiteral("verified")).toBool(), true);
    expected << presence(net, a);
    if (net)
        expected << Ack << Ack << framed(net, "AC0051234    ", a) << Ack << framed(net, "AC00142      ", a) << Ack
                 << Ack << Ack;
    else
        expected << framed(net, "AC0051234    ") << framed(net, "AC00142      ");
    // The verify's upload: presence, "ur", "u" per record and the END.
    expected << presence(net, a);
    if (net)
        expected << Ack << Ack << framed(net, "ur", a) << framed(net, "u", a) << Ack << framed(net, "u", a) << Ack
                 << framed(net, "u", a) << Ack << Ack << Ack;
    else
        expected << framed(net, "ur") << framed(net, "u") << framed(net, "u") << framed(net, "u");

    // access upload writes the list in the file format.
    const QString up = files.dir.filePath(QStringLiteral("up.txt"));
    r = onSim(sim, net, at + QStringList{QStringLiteral("access"), QStringLiteral("upload"), up});
    QCOMPARE(r.status, 0);
    QCOMPARE(message(r.rows[0]), transfertext::UploadComplete);
    QCOMPARE(files.read(up),
             QByteArray("1234") + QByteArray(66, ' ') + "05\r\n" + "42" + QByteArray(68, ' ') + "01\r\n");
    expected << presence(net, a);
    if (net)
        expected << Ack << Ack << framed(net, "ur", a) << framed(net, "u", a) << Ack << framed(net, "u", a) << Ack
                 << framed(net, "u", a) << Ack << Ack << Ack;
    else
        expected << framed(net, "ur") << framed(net, "u") << framed(net, "u") << framed(net, "u");

    // schedule download: one line, seven days and the schedule.
    QByteArray line = "05 07 ";
    for (int d = 0; d < 7; ++d)
        line += "08001700";
    const QString sched = files.file(QStringLiteral("sched.txt"), line.leftJustified(62, ' ') + "\r\n");
    r = onSim(sim, net, at + QStringList{QStringLiteral("schedule"), QStringLiteral("download"), sched});
    QVERIFY2(r.status == 0, r.out);
    QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(), 8);
    expected << presence(net, a);
    if (net)
        expected << Ack << Ack;
    for (int d = 1; d <= 7; ++d) {
        expected << framed(net, "SA005" + QByteArray::number(d) + "08001700", a);
        if (net)
            expected << Ack;
    }
    expected << framed(net, "SS005007", a);
    if (net)
        expected << Ack << Ack << Ack;

    // log upload keeps a CR inside a record; log clear.
    const QString log = files.dir.filePath(QStringLiteral("log.txt"));
    r = onSim(sim, net, at + QStringList{QStringLiteral("log"), QStringLiteral("upload"), log});
    QCOMPARE(r.status, 0);
    QCOMPARE(files.read(log), QByteArray("IN 0001\r\nOUT\r2\r\n"));
    expected << presence(net, a);
    if (net)
        expected << Ack << Ack << framed(net, "lr", a) << framed(net, "l", a) << Ack << framed(net, "l", a) << Ack
                 << framed(net, "l", a) << Ack << Ack << Ack;
    else
        expected << framed(net, "lr") << framed(net, "l") << framed(net, "l") << framed(net, "l");
    r = onSim(sim, net, at + QStringList{QStringLiteral("log"), QStringLiteral("clear")});
    QCOMPARE(r.status, 0);
    QCOMPARE(message(r.rows[0]), transfertext::LogCleared.trimmed());
    expected << presence(net, a);
    if (net)
        expected << Ack << Ack << framed(net, "cl", a) << Ack;
    else
        expected << framed(net, "cl");

    sim.finish();
    QCOMPARE(sim.rx, expected);
    QCOMPARE(sim.records, (QList<QByteArray>{QByteArray("1234    \x05"), QByteArray("42      \x01")}));
    QCOMPARE(sim.schedules,
             (QList<QByteArray>{QByteArray("5 08001700080017000800170008001700080017000800170008001700007")}));
}

// Three addresses, one of them silent: two ok rows, one failed, exit status 1;
// the table and the JSON rows say the same. scan lists the two readers.
void TestOrvctl::batch()
{
    TempFiles files;
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1,3")}));
    const QString list = files.file(QStringLiteral("list.txt"), TwoRecords);
    const QStringList download{QStringLiteral("--address"),
                               QStringLiteral("1-3"),
                               QStringLiteral("access"),
                               QStringLiteral("download"),
                               list,
                               QStringLiteral("--record-size"),
                               QStringLiteral("8")};
    Run r = onSim(sim, true, download);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.rows.size(), 3);
    QList<bool> ok;
    for (const QJsonObject& row : r.rows)
        ok << row.value(QStringLiteral("ok")).toBool();
    QCOMPARE(ok, (QList<bool>{true, false, true}));
    QCOMPARE(r.rows[1].value(QStringLiteral("address")).toInt(), 2);
    QCOMPARE(message(r.rows[1]), QStringLiteral("Reader is not Connected"));

    // The same as a table: a heading and one line per address.
    r = orvctl({QStringLiteral("--port"), sim.device, QStringLiteral("--network"), QStringLiteral("on"),
                QStringLiteral("--address"), QStringLiteral("2,3"), QStringLiteral("identify")});
    QCOMPARE(r.status, 1);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("ADDR  COMMAND"));
    QVERIFY2(lines[1].startsWith("   2  identify           FAILED        0       0     0."), lines[1]);
    QVERIFY2(lines[1].endsWith("  Reader is not Connected"), lines[1]);
    QVERIFY2(lines[2].startsWith("   3  identify           ok"), lines[2]);
    QVERIFY(lines[2].endsWith("  ORV SIMULATED READER W 1.00"));
    QVERIFY(r.err.isEmpty());

    // scan lists the readers found (status 0); --all every address checked.
    const QStringList scan{QStringLiteral("scan"), QStringLiteral("--from"), QStringLiteral("0"),
                           QStringLiteral("--to"), QStringLiteral("4")};
    const auto addresses = [](const Run& run) {
        QList<int> list;
        for (const QJsonObject& row : run.rows)
            list << row.value(QStringLiteral("address")).toInt();
        return list;
    };
    r = onSim(sim, true, scan);
    QCOMPARE(r.status, 0);
    QCOMPARE(addresses(r), (QList<int>{1, 3}));
    r = onSim(sim, true, scan + QStringList{QStringLiteral("--all")});
    QCOMPARE(r.status, 0);
    QCOMPARE(addresses(r), (QList<int>{0, 1, 2, 3, 4}));
    ok.clear();
    for (const QJsonObject& row : r.rows)
        ok << row.value(QStringLiteral("ok")).toBool();
    QCOMPARE(ok, (QList<bool>{false, true, false, true, false}));
    // None found: status 1; the table has its heading only.
    r = orvctl({QStringLiteral("--port"), sim.device, QStringLiteral("--network"), QStringLiteral("on"),
                QStringLiteral("scan"), QStringLiteral("--from"), QStringLiteral("4"), QStringLiteral("--to"),
                QStringLiteral("6")});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, orv::cli::tableHeader().toUtf8() + '\n');
    sim.finish();
    QCOMPARE(sim.records.size(), 4);
}

void TestOrvctl::verify_data()
{
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<QString>("recordSize");
    QTest::addColumn<QList<int>>("counts");  // missing, extra, changed
    QTest::addColumn<QStringList>("first");
    // One refused record is one missing, the other still matches.
    QTest::newRow("a record refused") << QStringList{QStringLiteral("--negative"), QStringLiteral("2")}
                                      << QStringLiteral("8") << QList<int>{1, 0, 0}
                                      << QStringList{QStringLiteral("first missing: \"42      \" 001")};
    // The reader's record size is 8: it refuses IDs of ten characters.
    QTest::newRow("another record size") << QStringList{} << QStringLiteral("10") << QList<int>{2, 0, 0}
                                         << QStringList{QStringLiteral("first missing: \"1234      \" 005")};
    QTest::newRow("a record held before")
        << QStringList{QStringLiteral("--records"), QStringLiteral("77:2")} << QStringLiteral("8")
        << QList<int>{0, 1, 0} << QStringList{QStringLiteral("first extra: \"77      \" 002")};
}

// --verify reads the list back and finds, by ID, what the reader does not hold
// as sent: the counts in the row's keys, the first of each kind in its message.
void TestOrvctl::verify()
{
    QFETCH(QStringList, simOptions);
    QFETCH(QString, recordSize);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, first);
    TempFiles files;
    SimProcess sim(::simOptions(true, QStringList{QStringLiteral("--address"), QStringLiteral("1")} + simOptions));
    const QString list = files.file(QStringLiteral("list.txt"), TwoRecords);
    const Run r =
        onSim(sim, true,
              {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("access"), QStringLiteral("download"),
               list, QStringLiteral("--record-size"), recordSize, QStringLiteral("--verify")});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.rows.size(), 1);
    const QJsonObject& row = r.rows[0];
    QCOMPARE(row.value(QStringLiteral("verified")).toBool(true), false);
    QCOMPARE((QList<int>{row.value(QStringLiteral("missing")).toInt(-1), row.value(QStringLiteral("extra")).toInt(-1),
                         row.value(QStringLiteral("changed")).toInt(-1)}),
             counts);
    QCOMPARE(row.value(QStringLiteral("differences")).toInt(-1), counts.at(0) + counts.at(1) + counts.at(2));
    QStringList lines = message(row).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 2, qPrintable(message(row)));
    lines.removeFirst();  // how the download ended
    QCOMPARE(lines, QStringList{QStringLiteral("verify: %1 missing, %2 extra, %3 changed")
                                    .arg(counts.at(0))
                                    .arg(counts.at(1))
                                    .arg(counts.at(2))}
                        + first);
}

void TestOrvctl::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    const QString missing = QStringLiteral("/nonexistent/list.txt");
    QTest::newRow("unknown command") << QStringList{QStringLiteral(
        "frobnicate")} << QStringLiteral("orvctl: unknown command 'frobnicate' (orvctl --help lists the commands)");
    QTest::newRow("unknown subcommand")
        << QStringList{QStringLiteral("access"), QStringLiteral("erase")}
        << QStringLiteral("orvctl: unknown command 'access erase' (orvctl --help lists the commands)");
    QTest::newRow("bad address list")
        << QStringList{QStringLiteral("--address"), QStringLiteral("5-3"), QStringLiteral("identify")}
        << QStringLiteral("orvctl: --address 5-3: reader addresses 0 to 127, as 5, 3,5,9, 1-20 or a mix");
    QTest::newRow("address 128")
        << QStringList{QStringLiteral("--address"), QStringLiteral("1,128"), QStringLiteral("identify")}
        << QStringLiteral("orvctl: --address 1,128: reader addresses 0 to 127, as 5, 3,5,9, 1-20 or a mix");
    QTest::newRow("baud not in the list")
        << QStringList{QStringLiteral("--baud"), QStringLiteral("9601"), QStringLiteral("identify")}
        << QStringLiteral("orvctl: --baud 9601: the line speeds are 1200, 2400, 4800, 9600 and 19200");
    QTest::newRow("missing file") << QStringList{QStringLiteral("access"), QStringLiteral("download"), missing,
                                                 QStringLiteral("--record-size"), QStringLiteral("8")}
                                  << QStringLiteral("orvctl: /nonexistent/list.txt: no such file");
    QTest::newRow("missing schedule file")
        << QStringList{QStringLiteral("schedule"), QStringLiteral("download"), missing}
        << QStringLiteral("orvctl: /nonexistent/list.txt: no such file");
    QTest::newRow("no record size")
        << QStringList{QStringLiteral("access"), QStringLiteral("download"), missing}
        << QStringLiteral("orvctl: access download needs --record-size N, the reader's record length (4 to 18)");
    QTest::newRow("record size 19") << QStringList{QStringLiteral("access"), QStringLiteral("download"), missing,
                                                   QStringLiteral("--record-size"), QStringLiteral("19")}
                                    << QStringLiteral("orvctl: --record-size 19: a record length from 4 to 18");
    QTest::newRow("pace answer, direct line")
        << QStringList{QStringLiteral("access"),        QStringLiteral("download"), missing,
                       QStringLiteral("--record-size"), QStringLiteral("8"),        QStringLiteral("--pace"),
                       QStringLiteral("answer")}
        << QStringLiteral("orvctl: --pace answer needs --network on (a direct line keeps the fixed pause)");
    QTest::newRow("bad escape")
        << QStringList{QStringLiteral("send"), QStringLiteral("A\\x4")}
        << QStringLiteral("orvctl: TEXT: bad escape at '\\x4': \\xNN takes two hex digits, \\\\ is a backslash");
    QTest::newRow("bad time")
        << QStringList{QStringLiteral("clock"), QStringLiteral("set"), QStringLiteral("--time"),
                       QStringLiteral("2001-02-30 10:00:00")}
        << QStringLiteral("orvctl: --time '2001-02-30 10:00:00': a date and time as \"YYYY-MM-DD HH:MM:SS\"");
    QTest::newRow("no command") << QStringList{}
                                << QStringLiteral("orvctl: no command given (orvctl --help lists the commands)");
    QTest::newRow("trace limit without a trace")
        << QStringList{QStringLiteral("--trace-max"), QStringLiteral("5"), QStringLiteral("identify")}
        << QStringLiteral("orvctl: --trace-max needs --trace FILE");
    QTest::newRow("trace limit 0") << QStringList{
        QStringLiteral("--trace"), QStringLiteral("t.jsonl"), QStringLiteral("--trace-max"), QStringLiteral("0"),
        QStringLiteral("identify")} << QStringLiteral("orvctl: --trace-max 0: megabytes from 1 to 100000");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("identify"), QStringLiteral("now")}
                                    << QStringLiteral("orvctl: unexpected argument 'now' after identify");
    QTest::newRow("download reaching 127")
        << QStringList{QStringLiteral("--network"),
                       QStringLiteral("on"),
                       QStringLiteral("--address"),
                       QStringLiteral("125-127"),
                       QStringLiteral("access"),
                       QStringLiteral("download"),
                       missing,
                       QStringLiteral("--record-size"),
                       QStringLiteral("8")}
        << QStringLiteral("orvctl: address 127 sends to every reader on the line; add --yes to do so");
    QTest::newRow("clear at 127") << QStringList{QStringLiteral("--network"), QStringLiteral("on"),
                                                 QStringLiteral("--address"), QStringLiteral("127"),
                                                 QStringLiteral("access"),    QStringLiteral("clear")}
                                  << QStringLiteral(
                                         "orvctl: address 127 sends to every reader on the line; add --yes to do so");
    for (const char* ms : {"10001", "-1", "fast"}) {
        QTest::newRow(qPrintable(QStringLiteral("latency %1").arg(QLatin1String(ms))))
            << QStringList{QStringLiteral("--latency"), QLatin1String(ms), QStringLiteral("identify")}
            << QStringLiteral("orvctl: --latency %1: milliseconds from 0 to 10000").arg(QLatin1String(ms));
    }
    QTest::newRow("wait-port 0") << QStringList{QStringLiteral("--wait-port"), QStringLiteral("0"),
                                                QStringLiteral("identify")}
                                 << QStringLiteral("orvctl: --wait-port 0: seconds from 1 to 3600");
    QTest::newRow("retries 11") << QStringList{QStringLiteral("--retries"), QStringLiteral("11"),
                                               QStringLiteral("identify")}
                                << QStringLiteral("orvctl: --retries 11: a number from 0 to 10");
    const auto url = [](const char* port, const char* problem) {
        return QStringLiteral("orvctl: --port %1: %2; a serial server is tcp://HOST:PORT or rfc2217://HOST:PORT")
            .arg(QLatin1String(port), QLatin1String(problem));
    };
    QTest::newRow("URL without port") << QStringList{QStringLiteral("--port"), QStringLiteral("tcp://x"),
                                                     QStringLiteral("identify")}
                                      << url("tcp://x", "no port (HOST:PORT, PORT 1 to 65535)");
    QTest::newRow("URL port 0") << QStringList{QStringLiteral("--port"), QStringLiteral("rfc2217://h:0"),
                                               QStringLiteral("identify")}
                                << url("rfc2217://h:0", "no port (HOST:PORT, PORT 1 to 65535)");
    QTest::newRow("URL with a query") << QStringList{QStringLiteral("--port"), QStringLiteral("tcp://h:1?bad"),
                                                     QStringLiteral("identify")}
                                      << url("tcp://h:1?bad", "'?bad' is not understood");
    QTest::newRow("URL without host") << QStringList{QStringLiteral("--port"), QStringLiteral("tcp://:2000"),
                                                     QStringLiteral("identify")}
                                      << url("tcp://:2000", "no host");
    QTest::newRow("URL with a path") << QStringList{QStringLiteral("--port"), QStringLiteral("tcp://h:2000/x"),
                                                    QStringLiteral("identify")}
                                     << url("tcp://h:2000/x", "only HOST:PORT may follow the scheme");
}

// A usage error: status 2, one line on standard error, nothing on the line
// (the port named does not exist, which would be status 3).
void TestOrvctl::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    const Run r = orvctl(QStringList{QStringLiteral("--port"), QStringLiteral("/nonexistent/tty")} + args);
    QCOMPARE(r.status, 2);
    QCOMPARE(QString::fromUtf8(r.err), line + QLatin1Char('\n'));
    QVERIFY(r.out.isEmpty());
}

// --yes: clearing every reader and replacing a file need it; without it
// nothing is sent or written and the row carries the question. Also: a port
// that cannot be opened is status 3, and each command has its help.
void TestOrvctl::confirmations()
{
    TempFiles files;
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1,2"), QStringLiteral("--records"),
                                     QStringLiteral("77:2")}));
    const QStringList all{QStringLiteral("--address"), QStringLiteral("127"), QStringLiteral("access"),
                          QStringLiteral("clear")};
    // Refused as the command line is read: no row, nothing on the line.
    Run r = onSim(sim, true, all);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, QByteArray("orvctl: address 127 sends to every reader on the line; add --yes to do so\n"));
    QCOMPARE(r.rows.size(), 0);
    QCOMPARE(sim.received(0), QStringList{});

    const QString existing = files.file(QStringLiteral("up.txt"), "keep me\r\n");
    const QStringList upload{QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("access"),
                             QStringLiteral("upload"), existing};
    r = onSim(sim, true, upload);
    QCOMPARE(r.status, 1);
    QCOMPARE(message(r.rows[0]), existing + QStringLiteral(" already exists.\nDo you want to replace it?"));
    QCOMPARE(files.read(existing), QByteArray("keep me\r\n"));
    r = onSim(sim, true, QStringList{QStringLiteral("--yes")} + upload);
    QCOMPARE(r.status, 0);
    QCOMPARE(files.read(existing), QByteArray("77") + QByteArray(68, ' ') + "02\r\n");

    r = onSim(sim, true, QStringList{QStringLiteral("--yes")} + all);
    QCOMPARE(r.status, 0);
    QCOMPARE(message(r.rows[0]),
             QStringLiteral("Warning - you are clearing all readers\n") + transfertext::AccessListCleared.trimmed());
    sim.finish();
    QVERIFY(sim.rx.contains(QStringLiteral("FF 02 63 64 03")));
    QCOMPARE(sim.records, QList<QByteArray>{});

    r = orvctl({QStringLiteral("log"), QStringLiteral("upload"), QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("Usage: orvctl [options] log upload FILE"));
}

// --pace answer sends each record as soon as the reader has stored the last
// one, and goes over to the fixed pause at the first negative answer.
void TestOrvctl::pacing()
{
    TempFiles files;
    QByteArray content;
    for (int i = 0; i < 12; ++i)
        content += QByteArray::number(1000 + i).leftJustified(70, ' ') + "01\r\n";
    const QString list = files.file(QStringLiteral("list.txt"), content);
    const QStringList download{QStringLiteral("--address"),
                               QStringLiteral("1"),
                               QStringLiteral("access"),
                               QStringLiteral("download"),
                               list,
                               QStringLiteral("--record-size"),
                               QStringLiteral("8"),
                               QStringLiteral("--pace"),
                               QStringLiteral("answer")};
    {
        SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--store-ms"),
                                         QStringLiteral("20")}));
        const Run r = onSim(sim, true, download);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.rows[0].value(QStringLiteral("fixed_pause_after")).toInt(), 0);
        // Paced by a 20 ms store it takes a quarter of a second (the case on
        // virtual time below has the exact figure); at the fixed pause the
        // twelve pauses alone would take 3 s, on a precise timer that never
        // fires early. The bound between leaves ten times the time for a
        // loaded machine.
        QVERIFY2(r.rows[0].value(QStringLiteral("seconds")).toDouble() < 2.5, r.out);
        sim.finish();
        QCOMPARE(sim.records.size(), 12);
    }
    {
        SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--store-ms"),
                                         QStringLiteral("20"), QStringLiteral("--negative"), QStringLiteral("3")}));
        const Run r = onSim(sim, true, download);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.rows[0].value(QStringLiteral("errors")).toInt(), 4);
        QCOMPARE(r.rows[0].value(QStringLiteral("fixed_pause_after")).toInt(), 3);
        // Nine records after the third at the fixed pause: at least their nine
        // pauses of 250 ms (paced on, it would take a quarter of a second).
        QVERIFY2(r.rows[0].value(QStringLiteral("seconds")).toDouble() > 2.2, r.out);
    }
}

// The same on virtual time, where each pause and wait takes exactly its
// length: the time of a download paced by the reader's answers, of one that
// goes over to the fixed pause, and of one at the fixed pause throughout.
void TestOrvctl::pacingOnVirtualTime_data()
{
    QTest::addColumn<QStringList>("reader");
    QTest::addColumn<QString>("pace");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("fixedPauseAfter");  // -1: no pacing by answer asked for
    QTest::addColumn<int>("ms");
    // The reader thinks 1 ms before each answer (the presence check's too),
    // and stores a record in 20 ms more; the fixed pause is 250 ms a record.
    const QStringList reader{QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1"),
                             QStringLiteral("--store-ms"), QStringLiteral("20")};
    const int presence = 1;
    const int paced = 1 + 20;
    const int fixed = 250;
    QTest::newRow("paced by the answers") << reader << "answer" << 0 << 0 << presence + 12 * paced;
    QTest::newRow("fixed pause from the third, negative, answer")
        << reader + QStringList{QStringLiteral("--negative"), QStringLiteral("3")} << "answer" << 4 << 3
        << presence + 3 * paced + 9 * fixed;
    QTest::newRow("fixed pause throughout") << reader << "fixed" << 0 << -1 << presence + 12 * fixed;
}

void TestOrvctl::pacingOnVirtualTime()
{
    QFETCH(QStringList, reader);
    QFETCH(QString, pace);
    QFETCH(int, errors);
    QFETCH(int, fixedPauseAfter);
    QFETCH(int, ms);
    TempFiles files;
    QByteArray content;
    for (int i = 0; i < 12; ++i)
        content += QByteArray::number(1000 + i).leftJustified(70, ' ') + "01\r\n";
    const QString list = files.file(QStringLiteral("list.txt"), content);
    const VirtualRun run =
        onVirtualTime(reader, {QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address"),
                               QStringLiteral("1"), QStringLiteral("access"), QStringLiteral("download"), list,
                               QStringLiteral("--record-size"), QStringLiteral("8"), QStringLiteral("--pace"), pace});
    QCOMPARE(run.row.errors.value_or(-1), errors);
    QCOMPARE(run.row.ok, errors == 0);
    QCOMPARE(run.row.extra.value(QStringLiteral("fixed_pause_after")).toInt(-1), fixedPauseAfter);
    QCOMPARE(run.held.size(), 12 - errors);
    QCOMPARE(qRound(run.row.seconds * 1000), ms);
}

// --trace writes the line as JSON lines: the presence query goes out, its answer comes in.
void TestOrvctl::trace()
{
    TempFiles files;
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("5")}));
    const QString path = files.dir.filePath(QStringLiteral("trace.jsonl"));
    const Run r = onSim(sim, true,
                        {QStringLiteral("--address"), QStringLiteral("5"), QStringLiteral("--trace"), path,
                         QStringLiteral("identify")});
    QCOMPARE(r.status, 0);
    QStringList seen;
    QList<QByteArray> lines = files.read(path).split('\n');
    // The header names the program; the events follow.
    const QJsonObject header = QJsonDocument::fromJson(lines.takeFirst()).object();
    QCOMPARE(header.value(QStringLiteral("program")).toString(), QStringLiteral("orvctl"));
    QVERIFY(!header.value(QStringLiteral("version")).toString().isEmpty());
    QVERIFY(header.contains(QStringLiteral("started")));
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        seen << o.value(QStringLiteral("dir")).toString() + QLatin1Char(' ')
                    + o.value(QStringLiteral("hex")).toString();
    }
    QVERIFY2(seen.size() > 3, qPrintable(seen.join(QLatin1Char('|'))));
    QCOMPARE(seen[1], QStringLiteral("tx 85025603"));
    QVERIFY(seen[2].startsWith(QStringLiteral("rx 0602")));
    QVERIFY(seen.contains(QStringLiteral("event ")));
}

void TestOrvctl::serialServerUrls()
{
    // The same port forms as the window: a serial server on the network.
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1")}));
    QVERIFY(!sim.device.isEmpty());
    for (bool rfc2217 : {false, true}) {
        // A server of its own for each: the device is free for its first client.
        Ser2Net server(sim.device);
        if (!server.ok())
            ORV_SKIP(qPrintable(server.error()));
        const QString url = rfc2217 ? server.rfc2217Url() : server.tcpUrl();
        const Run r = orvctl({QStringLiteral("--port"), url, QStringLiteral("--network"), QStringLiteral("on"),
                              QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--json"),
                              QStringLiteral("--quiet"), QStringLiteral("identify")});
        QVERIFY2(r.status == 0, (r.out + r.err).constData());
        QCOMPARE(r.rows.size(), 1);
        QVERIFY2(r.rows[0].value(QStringLiteral("ok")).toBool(), r.out.constData());
        QVERIFY2(message(r.rows[0]).contains(QStringLiteral("ORV SIMULATED READER")), r.out.constData());
    }
}

void TestOrvctl::uploadFileFaults_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // empty: the full disk's
    for (const char* command : {"access", "log"}) {
        QTest::addRow("%s upload, full disk", command) << command << "full"
                                                       << "";
        for (const SpecialKind& k : SpecialKinds)
            QTest::addRow("%s upload, %s", command, k.name) << command << k.name << k.reason;
    }
}

// An upload whose file cannot be written fails (status 1) and says why; it
// counts no record, since none is in the file. A disk that takes no more bytes
// leaves the old file byte for byte; a chosen file that is not a file is
// refused before anything is sent, and stays what it was.
void TestOrvctl::uploadFileFaults()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    FullDisk disk;
    QVERIFY(disk.isValid());
    TempFiles files;
    const bool full = kind == QLatin1String("full");
    if (full && !disk.fullForChildren())
        QSKIP("the disk cannot be made full for orvctl here (it takes root to mount a small one)");
    const QByteArray before = "keep me\r\n\xC8\xFF\r\n";
    QString path;
    if (full) {
        path = disk.fillAfter(QStringLiteral("up.txt"), before);
        QVERIFY(!path.isEmpty());
        reason = disk.reason();
    } else if ((path = makeSpecial(files.dir, kind, QStringLiteral("up.txt"))).isEmpty()) {
        QSKIP("this kind of path cannot be made here (no folder is closed to the superuser)");
    }
    const QString was = pathIdentity(path);
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--records"),
                                     QStringLiteral("77:2"), QStringLiteral("--log"), QStringLiteral("IN 0001")}));
    QVERIFY(!sim.device.isEmpty());
    const Run r = onSim(sim, true,
                        {QStringLiteral("--yes"), QStringLiteral("--address"), QStringLiteral("1"), command,
                         QStringLiteral("upload"), path});
    const QStringList entries = disk.entries();
    disk.empty();
    unlockSpecial(files.dir);

    QCOMPARE(r.status, 1);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("ok")).toBool(true), false);
    QCOMPARE(message(r.rows[0]), "Unable to write file " + path + "\n" + reason);
    if (full) {
        QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(-1), 0);
        QCOMPARE(files.read(path), before);
        QCOMPARE(entries, QStringList{"up.txt"});
    } else {
        QCOMPARE(pathIdentity(path), was);
        // Nothing went to the reader: the next frame it receives is the next run's.
        const Run next =
            onSim(sim, true, {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("identify")});
        QCOMPARE(next.status, 0);
        QCOMPARE(sim.received(1).value(0), presence(true).value(0));
    }
}

void TestOrvctl::traceCannotBeWritten_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");  // empty: the full disk's
    QTest::newRow("disk full from the start") << "full"
                                              << "";
    QTest::newRow("disk full part way") << "fills"
                                        << "";
    QTest::newRow("folder") << "folder"
                            << "It is a folder, not a file";
    QTest::newRow("named pipe") << "fifo"
                                << "It is a named pipe (FIFO), not a file";
    QTest::newRow("device") << "device"
                            << "It is a device, not a file";
}

// A trace that cannot be written ends orvctl with status 3 and the reason; a
// named pipe does not hold it up; the trace holds whole lines only.
void TestOrvctl::traceCannotBeWritten()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    FullDisk disk;
    QVERIFY(disk.isValid());
    const bool full = target == QLatin1String("full") || target == QLatin1String("fills");
    if (full && !disk.fullForChildren())
        QSKIP("the disk cannot be made full for orvctl here (it takes root to mount a small one)");
    const QString path = disk.file(QStringLiteral("trace.jsonl"));
    if (target == QLatin1String("fills")) {
        // The old trace's page is what the new one gets: room for some lines, not all.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write("x") == 1);
    } else if (target == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (target == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (target == QLatin1String("device")) {
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
            QSKIP("making a device node needs root");
    }
    if (full) {
        disk.fill();
        reason = disk.reason();
    }
    // Enough records that their lines outgrow the room left.
    QStringList held;
    for (int i = 1; i <= 100; ++i)
        held << QString::number(1000 + i) + QStringLiteral(":1");
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--records"),
                                     held.join(QLatin1Char(','))}));
    QVERIFY(!sim.device.isEmpty());
    TempFiles files;
    const Run r =
        onSim(sim, true,
              {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--trace"), path,
               QStringLiteral("access"), QStringLiteral("upload"), files.dir.filePath(QStringLiteral("up.txt"))});
    QByteArray trace;
    if (full) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        trace = f.readAll();
    }
    disk.empty();

    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.endsWith("orvctl: Unable to write file " + QFile::encodeName(path) + ": " + reason.toUtf8() + "\n"),
             r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    if (target == QLatin1String("fills")) {
        // Some lines went, then the trace stopped at a whole line.
        QVERIFY2(trace.size() > 100, trace.constData());
        QVERIFY2(trace.endsWith('\n'), trace.right(200).constData());
        for (const QByteArray& line : trace.split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonParseError e{};
            QJsonDocument::fromJson(line, &e);
            QVERIFY2(e.error == QJsonParseError::NoError, line.constData());
        }
        // The upload ended there: not every record was asked for.
        QVERIFY(!r.rows.isEmpty());
        QCOMPARE(r.rows[0].value(QStringLiteral("ok")).toBool(true), false);
    } else {
        QCOMPARE(trace, QByteArray());
        // Nothing was sent.
        QCOMPARE(r.rows.size(), 0);
    }
}

void TestOrvctl::clockRows_data()
{
    QTest::addColumn<QStringList>("reader");  // orv-sim's options
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("time");  // the row's "time", when read
    const QStringList net{QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address")};
    const QStringList get{QStringLiteral("clock"), QStringLiteral("get")};
    const QStringList set{QStringLiteral("clock"), QStringLiteral("set"), QStringLiteral("--time"),
                          QStringLiteral("2001-03-05 14:07:09")};
    const QStringList reader{QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1")};
    QTest::newRow("get") << reader << net + QStringList{QStringLiteral("1")} + get << true
                         << QStringList{"03/05/2001  14:07:09"} << "03/05/2001  14:07:09";
    QTest::newRow("get at 127") << reader << net + QStringList{QStringLiteral("127")} + get << false
                                << QStringList{"Cannot read from address 127"} << QString();
    QTest::newRow("get, no reader") << reader << net + QStringList{QStringLiteral("2")} + get << false
                                    << QStringList{"Reader is not Connected"} << QString();
    QTest::newRow("set") << reader << net + QStringList{QStringLiteral("1")} + set << true
                         << QStringList{"Date/Time set in reader"} << QString();
    QTest::newRow("set, not acknowledged")
        << reader + QStringList{QStringLiteral("--no-ack")} << net + QStringList{QStringLiteral("1")} + set << false
        << QStringList{"Error communicating with reader"} << QString();
}

// The clock commands' rows come from how the reading or setting ended.
void TestOrvctl::clockRows()
{
    QFETCH(QStringList, reader);
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    QFETCH(QString, time);
    if (args.contains(QStringLiteral("get"))) {
        // The simulated reader's clock at a known time.
        sim::setPcClock([] { return QDateTime(QDate(2001, 3, 5), QTime(14, 7, 9)); });
    }
    const VirtualRun run = onVirtualTime(reader, args);
    sim::setPcClock({});
    QCOMPARE(run.row.ok, ok);
    QCOMPARE(run.row.messages, messages);
    QCOMPARE(run.row.extra.value(QStringLiteral("time")).toString(), time);
}

// A port that cannot be opened: the window's advice on standard error, exit
// status 3, and with --json one row for the first address.
void TestOrvctl::openErrors()
{
    const QString device = QStringLiteral("/nonexistent/tty");
    QStringList present;
    for (const PortInfo& p : presentPorts())
        present << p.device;
    const QString advice = msg::noSuchDevice(device, present);
    Run r = orvctl({QStringLiteral("--port"), device, QStringLiteral("identify")});
    QCOMPARE(r.status, 3);
    QCOMPARE(QString::fromLocal8Bit(r.err), QStringLiteral("orvctl: Unable to open comm port: ")
                                                + QString(advice).replace(QLatin1Char('\r'), QLatin1Char(' '))
                                                + QLatin1Char('\n'));
    QVERIFY(r.out.isEmpty());

    r = orvctl({QStringLiteral("--port"), device, QStringLiteral("--json"), QStringLiteral("--network"),
                QStringLiteral("on"), QStringLiteral("--address"), QStringLiteral("5,6"), QStringLiteral("clock"),
                QStringLiteral("get")});
    QCOMPARE(r.status, 3);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("address")).toInt(), 5);
    QCOMPARE(r.rows[0].value(QStringLiteral("command")).toString(), QStringLiteral("clock get"));
    QCOMPARE(r.rows[0].value(QStringLiteral("ok")).toBool(), false);
    QVERIFY2(message(r.rows[0]).contains(QStringLiteral("There is no device /nonexistent/tty.")), r.out.constData());
}

// A server that takes the connection and closes it at once did not open the
// line: the same status (3) and text over raw TCP and RFC 2217, and nothing
// is reported as a lost port.
void TestOrvctl::serverClosingAtOnce()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* c = server.nextPendingConnection()) {
            c->close();
            c->deleteLater();
        }
    });
    for (const char* scheme : {"tcp", "rfc2217"}) {
        const QString url = QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server.serverPort());
        QProcess p;
        p.start(QStringLiteral(ORVCTL_PATH), {QStringLiteral("--port"), url, QStringLiteral("identify")});
        // The server answers on this loop while orvctl runs.
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
        QCOMPARE(p.exitCode(), 3);
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()),
                 QStringLiteral("orvctl: Unable to open comm port: Cannot open %1: The server closed the connection\n")
                     .arg(url));
    }
}

// --latency reaches the port before it opens.
void TestOrvctl::latencyGiven()
{
    struct Port : sim::SimSerialPort {
        using SimSerialPort::SimSerialPort;
        void setLatencyMs(std::optional<int> ms) override
        {
            given = ms;
            openWhenGiven = isOpen();
        }
        std::optional<int> given;
        bool openWhenGiven = true;
    };
    QCommandLineParser parser;
    sim::addSimOptions(parser);
    QString error;
    QVERIFY(sim::readCommandLine(parser, {QStringLiteral("orv-sim")}).kind == sim::CommandLineOutcome::Kind::Run);
    const std::optional<sim::Line::Config> config = sim::simConfig(parser, {}, &error);
    QVERIFY2(config, qPrintable(error));
    for (const std::optional<int> ms : {std::optional<int>(), std::optional<int>(0), std::optional<int>(300)}) {
        QStringList args{QStringLiteral("orvctl"), QStringLiteral("--port"), QStringLiteral("sim1")};
        if (ms)
            args << QStringLiteral("--latency") << QString::number(*ms);
        const cli::ParseOutcome parsed = cli::parseInvocation(args << QStringLiteral("identify"));
        QCOMPARE(parsed.kind, cli::ParseOutcome::Kind::Run);
        sim::Line line(*config);
        VirtualPump pump;
        Port port(
            line, [&pump] { return pump.nowUs(); }, false);
        cli::ProgressBar progress(false, pump);
        cli::Runner runner(parsed.invocation, port, pump, progress);
        QVERIFY2(runner.open(&error), qPrintable(error));
        QCOMPARE(port.given, ms);
        if (ms)
            QVERIFY(!port.openWhenGiven);
        runner.close();
    }
}

void TestOrvctl::interrupted_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("status");
    QTest::newRow("download, SIGINT") << false << SIGINT << 130;
    QTest::newRow("download, SIGTERM") << false << SIGTERM << 143;
    QTest::newRow("download, SIGHUP") << false << SIGHUP << 129;
    QTest::newRow("upload, SIGINT") << true << SIGINT << 130;
}

// A signal in the middle of a batch's transfer: the record in flight is
// answered and acknowledged, the two closing ACKs go, one last row says
// interrupted with the counts, the next address gets no row, and an upload
// leaves the earlier file as it was.
void TestOrvctl::interrupted()
{
    QFETCH(bool, upload);
    QFETCH(int, signal);
    QFETCH(int, status);
    TempFiles files;
    QStringList readerOptions{QStringLiteral("--address"), QStringLiteral("1,2")};
    QStringList held;
    for (int i = 1; i <= 40; ++i)
        held << QStringLiteral("%1:1").arg(1000 + i);
    // Uploads run without pauses: the reader's answers are slowed instead.
    if (upload)
        readerOptions << QStringLiteral("--records") << held.join(QLatin1Char(',')) << QStringLiteral("--char-delay")
                      << QStringLiteral("2");
    SimProcess sim(simOptions(true, readerOptions));
    QVERIFY(!sim.device.isEmpty());
    QByteArray list;
    for (int i = 1; i <= 40; ++i)
        list += access::formLine("ID" + QByteArray::number(i), "NAME", "01");
    const QByteArray earlier = "an earlier upload\r\n";
    const QString file =
        upload ? files.file(QStringLiteral("up.txt"), earlier) : files.file(QStringLiteral("list.txt"), list);
    QStringList args{QStringLiteral("--port"),    sim.device,
                     QStringLiteral("--network"), QStringLiteral("on"),
                     QStringLiteral("--address"), QStringLiteral("1,2"),
                     QStringLiteral("--json"),    QStringLiteral("--quiet"),
                     QStringLiteral("--yes")};
    if (upload)
        args << QStringLiteral("access") << QStringLiteral("upload") << file;
    else
        args << QStringLiteral("access") << QStringLiteral("download") << file << QStringLiteral("--record-size")
             << QStringLiteral("8");
    // With several addresses an upload writes FILE-N: the one of address 1.
    const QString written = upload ? cli::fileForAddress(file, 1, true) : file;
    if (upload)
        files.file(QFileInfo(written).fileName(), earlier);
    QProcess p;
    p.start(QStringLiteral(ORVCTL_PATH), args);
    QVERIFY(p.waitForStarted(30000));
    // The presence check, the opening ACKs and a few records.
    const QStringList rx = sim.received(12);
    QVERIFY2(rx.size() >= 12, qPrintable(rx.join(QLatin1Char('|'))));
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(::kill(pid_t(p.processId()), signal) == 0);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    const QByteArray out = p.readAllStandardOutput();
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    const QJsonObject row = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(row.value(QStringLiteral("address")).toInt(), 1);
    QCOMPARE(row.value(QStringLiteral("ok")).toBool(), false);
    QVERIFY2(message(row).endsWith(QStringLiteral("Interrupted")), out.constData());
    const int records = row.value(QStringLiteral("records")).toInt();
    QVERIFY2(records >= 3 && records < 40, out.constData());
    sim.finish();
    // The last record's frame, the ACK of its answer, the two closing ACKs.
    QByteArray last;
    if (upload) {
        QVERIFY2(message(row).startsWith(QStringLiteral("Upload stopped\nThe file %1 was left as it was").arg(written)),
                 out.constData());
        last = "u";
        QCOMPARE(files.read(written), earlier);
    } else {
        QVERIFY2(message(row).startsWith(transfertext::DownloadStopped), out.constData());
        last = access::recordCommand(list.split('\n').at(records - 1).trimmed(), 8, false);
        QCOMPARE(sim.records.size(), records);
    }
    const QByteArray tail = "\x81\x02" + last + "\x03\x06\x06\x06";
    QVERIFY2(sim.in.endsWith(tail), sim.in.right(40).toHex(' ').constData());
}

void TestOrvctl::replugInBatch_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<bool>>("ok");  // the rows of addresses 1, 2 and 3
    QTest::addColumn<QList<int>>("tries");
    QTest::newRow("ridden out") << QStringList{QStringLiteral("--wait-port"), QStringLiteral("5"),
                                               QStringLiteral("--retries"), QStringLiteral("1")}
                                << 0 << QList<bool>{true, true, true} << QList<int>{1, 2, 1};
    // Without them the address the line went at fails, and the next one at
    // once, the device not back yet.
    QTest::newRow("neither") << QStringList{} << 1 << QList<bool>{true, false, false} << QList<int>{1, 1, 1};
}

// The line is pulled after the first address's answers and comes back 1.5 s
// later under the same name: with --wait-port and --retries the batch waits
// for it and runs the address it lost again.
void TestOrvctl::replugInBatch()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QList<bool>, ok);
    QFETCH(QList<int>, tries);
    TempFiles files;
    const QString name = files.dir.filePath(QStringLiteral("reader-line"));
    SimProcess sim({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1,2,3"),
                    QStringLiteral("--link"), name, QStringLiteral("--replug-after"), QStringLiteral("1500"),
                    QStringLiteral("--hang-up-after"), QStringLiteral("2")});
    QVERIFY(!sim.device.isEmpty());
    const QString trace = files.dir.filePath(QStringLiteral("trace.txt"));
    const Run r = orvctl(QStringList{QStringLiteral("--port"), name, QStringLiteral("--network"), QStringLiteral("on"),
                                     QStringLiteral("--address"), QStringLiteral("1-3"), QStringLiteral("--json"),
                                     QStringLiteral("--quiet"), QStringLiteral("--trace"), trace}
                         + options + QStringList{QStringLiteral("identify")});
    QCOMPARE(r.status, status);
    QCOMPARE(r.rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(r.rows[i].value(QStringLiteral("address")).toInt(), i + 1);
        QVERIFY2(r.rows[i].value(QStringLiteral("ok")).toBool() == ok[i], r.out.constData());
        QCOMPARE(r.rows[i].value(QStringLiteral("tries")).toInt(), tries[i]);
    }
    if (!options.isEmpty()) {
        const QByteArray seen = files.read(trace);
        QVERIFY2(seen.contains("The port did not open (Cannot open " + name.toLocal8Bit()),
                 seen.right(2000).constData());
        QVERIFY(seen.contains("The port is back"));
        QVERIFY(seen.contains("identify at address 2 failed; trying again (try 2 of 2)"));
    }
}

// A device that is missing when orvctl starts is tried again with
// --wait-port until it appears.
void TestOrvctl::waitForPortAtStart()
{
    TempFiles files;
    const QString name = files.dir.filePath(QStringLiteral("reader-line"));
    // No --replug-after: the line comes back at the second signal.
    SimProcess sim({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1"),
                    QStringLiteral("--link"), name});
    QVERIFY(!sim.device.isEmpty());
    // orv-sim takes SIGUSR1 once it runs: a reader that answers shows it does.
    QVERIFY2(sim.open(true, QStringLiteral("1")), qPrintable(sim.openFailure()));
    QVERIFY(sim.link->setnetaddr() && sim.link->reader_connected());
    sim.link->closecomm();
    QVERIFY(sim.proc.processId() > 0);
    QVERIFY(::kill(pid_t(sim.proc.processId()), SIGUSR1) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(name), 10000);
    const QString trace = files.dir.filePath(QStringLiteral("trace.txt"));
    QProcess p;
    p.start(QStringLiteral(ORVCTL_PATH),
            {QStringLiteral("--port"), name, QStringLiteral("--network"), QStringLiteral("on"),
             QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--json"), QStringLiteral("--quiet"),
             QStringLiteral("--trace"), trace, QStringLiteral("--wait-port"), QStringLiteral("20"),
             QStringLiteral("identify")});
    QVERIFY(p.waitForStarted(30000));
    // It has tried at least once before the device comes.
    QTRY_VERIFY_WITH_TIMEOUT(files.read(trace).contains("The port did not open (Cannot open"), 10000);
    QCOMPARE(p.state(), QProcess::Running);
    QCOMPARE(sim.proc.state(), QProcess::Running);
    QVERIFY(::kill(pid_t(sim.proc.processId()), SIGUSR1) == 0);
    QVERIFY(p.waitForFinished(30000));
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY2(p.exitCode() == 0, (out + p.readAllStandardError()).constData());
    QVERIFY2(out.contains("\"ok\":true"), out.constData());

    // A signal while it waits ends the wait: the status says which.
    const QString never = files.dir.filePath(QStringLiteral("never-there"));
    const QString trace2 = files.dir.filePath(QStringLiteral("trace2.txt"));
    QProcess waiting;
    waiting.start(QStringLiteral(ORVCTL_PATH),
                  {QStringLiteral("--port"), never, QStringLiteral("--trace"), trace2, QStringLiteral("--wait-port"),
                   QStringLiteral("60"), QStringLiteral("identify")});
    QVERIFY(waiting.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(files.read(trace2).contains("The port did not open (Cannot open"), 10000);
    QCOMPARE(waiting.state(), QProcess::Running);
    QVERIFY(::kill(pid_t(waiting.processId()), SIGTERM) == 0);
    QVERIFY(waiting.waitForFinished(30000));
    QCOMPARE(waiting.exitCode(), 143);
}

void TestOrvctl::openFailureReasons_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("failure");  // OpenFailure of a simulated port; -1: the real port
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "sim9" << int(OpenFailure::Missing) << "no-device";
    QTest::newRow("busy") << "sim9" << int(OpenFailure::Busy) << "busy";
    QTest::newRow("permission") << "sim9" << int(OpenFailure::PermissionDenied) << "no-permission";
    QTest::newRow("other") << "sim9" << int(OpenFailure::Other) << "open-failed";
    QTest::newRow("missing device, real port") << "/nonexistent/tty" << -1 << "no-device";
    // Port 1 on the loopback: nothing listens there.
    QTest::newRow("server refusing") << "tcp://127.0.0.1:1" << -1 << "unreachable";
}

// Why a port did not open, as the word for scripts.
void TestOrvctl::openFailureReasons()
{
    QFETCH(QString, device);
    QFETCH(int, failure);
    QFETCH(QString, reason);
    struct Port : sim::SimSerialPort {
        using SimSerialPort::SimSerialPort;
        OpenFailure openFailure() const override { return failure; }
        OpenFailure failure = OpenFailure::Other;
    };
    QCommandLineParser parser;
    sim::addSimOptions(parser);
    QString error;
    QVERIFY(sim::readCommandLine(parser, {QStringLiteral("orv-sim")}).kind == sim::CommandLineOutcome::Kind::Run);
    const std::optional<sim::Line::Config> config = sim::simConfig(parser, {}, &error);
    QVERIFY2(config, qPrintable(error));
    const cli::ParseOutcome parsed =
        cli::parseInvocation({QStringLiteral("orvctl"), QStringLiteral("--port"), device, QStringLiteral("identify")});
    QCOMPARE(parsed.kind, cli::ParseOutcome::Kind::Run);
    sim::Line line(*config);
    QtEventPump pump;
    cli::ProgressBar progress(false, pump);
    std::unique_ptr<SerialPort> port;
    if (failure < 0) {
        port = std::make_unique<LinePort>();
    } else {
        auto simPort = std::make_unique<Port>(
            line, [&pump] { return pump.nowMs() * 1000; }, false);
        simPort->failure = OpenFailure(failure);
        port = std::move(simPort);
    }
    cli::Runner runner(parsed.invocation, *port, pump, progress);
    QVERIFY(!runner.open(&error));
    QVERIFY2(error.startsWith(QStringLiteral("Unable to open comm port\r")), qPrintable(error));
    QCOMPARE(runner.openFailureReason(), reason);
}

void TestOrvctl::jsonLayout_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("line");
    const QStringList at{QStringLiteral("--address")};
    QTest::newRow("identify, bytes above 0x7F")
        << at + QStringList{QStringLiteral("1"), QStringLiteral("identify")}
        // The message as the window shows the reply: bytes above 0x7F as the PC's glyphs.
        << QByteArray(R"({"address":1,"command":"identify","result":"ok","ok":true,"reason":"","message":")")
               + receivedText("ORV READER \xE9\xFF").toUtf8()
               + R"(","records":0,"errors":0,"timeouts":0,"seconds":S,"tries":1,"ident":"ORV READER )"
               + QString::fromLatin1("\xE9\xFF").toUtf8() + R"(","ident_hex":"4f52562052454144455220e9ff"})";
    QTest::newRow("identify, no reader")
        << at + QStringList{QStringLiteral("2"), QStringLiteral("identify")}
        << QByteArray(
               R"({"address":2,"command":"identify","result":"failed","ok":false,"reason":"not-connected",)"
               R"("message":"Reader is not Connected","records":0,"errors":0,"timeouts":0,"seconds":S,"tries":1,)"
               R"("ident":null,"ident_hex":null})");
    QTest::newRow("clock get at 127")
        << at + QStringList{QStringLiteral("127"), QStringLiteral("clock"), QStringLiteral("get")}
        << QByteArray(R"({"address":127,"command":"clock get","result":"refused","ok":false,)"
                      R"("reason":"global-address","message":"Cannot read from address 127","records":0,"errors":0,)"
                      R"("timeouts":0,"seconds":S,"tries":1,"time":null})");
    QTest::newRow("log upload of an empty log")
        << at + QStringList{QStringLiteral("1"), QStringLiteral("log"), QStringLiteral("upload"), QStringLiteral("F")}
        << QByteArray(
               R"({"address":1,"command":"log upload","result":"ok","ok":true,"reason":"",)"
               R"("message":"Upload Complete","records":0,"errors":0,"timeouts":0,"seconds":S,"tries":1,"file":"F"})");
}

// The JSON row of each kind of end on a real line: every key there, in its
// place, with its type; the reason a word; the identification as it came.
void TestOrvctl::jsonLayout()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, line);
    TempFiles files;
    const QString file = files.dir.filePath(QStringLiteral("up.txt"));
    args.replaceInStrings(QRegularExpression(QStringLiteral("^F$")), file);
    line.replace("\"F\"", "\"" + QFile::encodeName(file) + "\"");
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--ident"),
                                     QString::fromUtf8("ORV READER \xC3\xA9\xC3\xBF")}));
    QVERIFY(!sim.device.isEmpty());
    const Run r = onSim(sim, true, args);
    QCOMPARE(r.rows.size(), 1);
    // The seconds as they came, the rest exactly.
    QByteArray out = r.out.trimmed();
    static const QRegularExpression seconds(QStringLiteral(R"("seconds":([0-9.]+),)"));
    const QRegularExpressionMatch m = seconds.match(QString::fromLatin1(out));
    QVERIFY2(m.hasMatch(), out.constData());
    out = out.left(m.capturedStart(1)) + "S" + out.mid(m.capturedEnd(1));
    QCOMPARE(out, line);
    QCOMPARE(r.status, r.rows[0].value(QStringLiteral("ok")).toBool() ? 0 : 1);
}

// orvctl ports lists the ports present as the program finds them, and opens
// none (the port named does not exist): status 0, with or without ports.
void TestOrvctl::ports()
{
    const QList<PortInfo> present = presentPorts();
    const QStringList none{QStringLiteral("--port"), QStringLiteral("/nonexistent/tty"), QStringLiteral("ports")};
    Run r = orvctl(none);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(QString::fromUtf8(r.out), cli::portsTable(present).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    r = orvctl(none + QStringList{QStringLiteral("--json")});
    QCOMPARE(r.status, 0);
    QByteArray json;
    for (const PortInfo& p : present)
        json += cli::portJson(p) + '\n';
    QCOMPARE(r.out, json);
}

void TestOrvctl::sendShowsTheReply_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("received");  // by the reader
    const QStringList at1{QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("send")};
    const QStringList at0{QStringLiteral("send")};
    const QString ident = QStringLiteral("ORV SIMULATED READER W 1.00");
    QTest::newRow("On, acknowledged") << true << at1 + QStringList{QStringLiteral("D1234ABCD")} << "ok"
                                      << ""
                                      << "\\x06" << QStringList{framed(true, "D1234ABCD")};
    QTest::newRow("On, what came during the wait") << true << at1 + QStringList{QStringLiteral("V")} << "ok"
                                                   << ""
                                                   << "\\x06\\x02" + ident + "\\x03" << QStringList{framed(true, "V")};
    QTest::newRow("On, --reply") << true << at1 + QStringList{QStringLiteral("V"), QStringLiteral("--reply")} << "ok"
                                 << "" << ident << QStringList{framed(true, "V"), Ack, Ack};
    QTest::newRow("On, no reader") << true
                                   << QStringList{QStringLiteral("--address"), QStringLiteral("2"),
                                                  QStringLiteral("send"), QStringLiteral("V")}
                                   << "failed"
                                   << "no-ack"
                                   << "" << QStringList{framed(true, "V", 2)};
    QTest::newRow("Off, no wait") << false << at0 + QStringList{QStringLiteral("V")} << "ok"
                                  << ""
                                  << "" << QStringList{framed(false, "V")};
    QTest::newRow("Off, --reply") << false << at0 + QStringList{QStringLiteral("V"), QStringLiteral("--reply")} << "ok"
                                  << "" << ident << QStringList{framed(false, "V")};
    QTest::newRow("Off, --reply, none comes")
        << false << at0 + QStringList{QStringLiteral("D1234ABCD"), QStringLiteral("--reply")} << "failed"
        << "timeout"
        << "" << QStringList{framed(false, "D1234ABCD")};
}

// send shows what the reader sent back, each byte readable: during the wait
// for the acknowledgement, or its framed reply with --reply.
void TestOrvctl::sendShowsTheReply()
{
    QFETCH(bool, net);
    QFETCH(QStringList, args);
    QFETCH(QString, result);
    QFETCH(QString, reason);
    QFETCH(QString, reply);
    QFETCH(QStringList, received);
    SimProcess sim(simOptions(net, {QStringLiteral("--address"), net ? QStringLiteral("1") : QStringLiteral("0")}));
    QVERIFY(!sim.device.isEmpty());
    const Run r = onSim(sim, net, args);
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("result")).toString(), result);
    QCOMPARE(r.rows[0].value(QStringLiteral("reason")).toString(), reason);
    QCOMPARE(r.rows[0].value(QStringLiteral("reply")).toString(), reply);
    if (!reply.isEmpty())
        QCOMPARE(message(r.rows[0]).split(QLatin1Char('\n')).first(), reply);
    QCOMPARE(r.status, result == QLatin1String("ok") ? 0 : 1);
    sim.finish();
    QCOMPARE(sim.rx, received);
}

// On a terminal the progress line names each reader of the batch and its
// place in it, and is cleared before the row (script(1) gives orvctl one).
void TestOrvctl::progressOnATerminal()
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script(1) is not installed");
    TempFiles files;
    QStringList held;
    for (int i = 1; i <= 3; ++i)
        held << QString::number(1000 + i) + QStringLiteral(":1");
    SimProcess sim(simOptions(true, {QStringLiteral("--address"), QStringLiteral("1,3"), QStringLiteral("--records"),
                                     held.join(QLatin1Char(','))}));
    QVERIFY(!sim.device.isEmpty());
    const QString command =
        QStringLiteral("%1 --port %2 --network on --address 1,3 access upload %3")
            .arg(QStringLiteral(ORVCTL_PATH), sim.device, files.dir.filePath(QStringLiteral("up.txt")));
    QProcess p;
    p.start(QStringLiteral("script"),
            {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"), command, QStringLiteral("/dev/null")});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(out.contains("\r\033[Kreader 1 (1 of 2) upload 0 records"), out.constData());
    QVERIFY2(out.contains("\r\033[Kreader 3 (2 of 2) upload 0 records"), out.constData());
    // The row of address 3 comes after its progress line was cleared.
    const qsizetype cleared = out.lastIndexOf("\r\033[K");
    QVERIFY(cleared > out.indexOf("reader 3 (2 of 2)"));
    QVERIFY2(out.indexOf("   3  access upload", cleared) > cleared, out.constData());
}

QTEST_GUILESS_MAIN(TestOrvctl)
#include "tst_orvctl.moc"
