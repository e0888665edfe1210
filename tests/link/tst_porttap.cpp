// The line tap and the trace of the line: the bytes it reports are those the
// reader read and sent, in order; the rows a monitor shows; a trace file that
// stays whole when the program is killed in the middle of a transfer.

#include "files/accesslist.h"
#include "linerig.h"
#include "link/linetrace.h"
#include "link/porttap.h"
#include "simprocess.h"
#include "transfer/accessdownload.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace orv;
using namespace orv::test;

namespace {
/// An access list of n records.
QString writeList(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    for (int i = 1; i <= n; ++i)
        f.write(access::formLine(QByteArray::number(1000 + i), "NAME", QByteArray::number(i % 10)));
    return path;
}

/// The event lines of a trace file, each parsed, after its header; a line
/// that is no JSON object, or a file without the header, fails the test.
QList<QJsonObject> readTrace(const QString& path, bool* whole)
{
    QFile f(path);
    QList<QJsonObject> lines;
    *whole = f.open(QIODevice::ReadOnly);
    const QByteArray all = f.readAll();
    *whole = *whole && (all.isEmpty() || all.endsWith('\n'));
    for (const QByteArray& line : all.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            *whole = false;
            continue;
        }
        lines << doc.object();
    }
    if (lines.isEmpty() || !lines.first().contains(QStringLiteral("started")))
        *whole = false;
    else
        lines.removeFirst();
    return lines;
}

QByteArray traceBytes(const QList<QJsonObject>& lines, const QString& dir)
{
    QByteArray bytes;
    for (const QJsonObject& o : lines) {
        if (o.value(QStringLiteral("dir")).toString() == dir)
            bytes += QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
    }
    return bytes;
}

/// Child mode: a download of many records with its trace, until killed.
int traceChild(const QString& tracePath, const QString& listPath)
{
    SimProcess sim({"--network", "--address", "5", "--baud", "19200"});
    TraceWriter trace(tracePath);
    if (!trace.open(nullptr))
        return 4;
    trace.follow(sim.tap);
    if (!sim.open(true, "5", 19200))
        return 3;
    sim.prompter.files << listPath;
    AccessDownload(sim.state, *sim.link, {}).run(QStringLiteral("8"));
    return 0;
}
}  // namespace

class TestPortTap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tapReportsWhatTheReaderReadAndSent();
    void answersShowWhenTheyCame();
    void lineText_data();
    void lineText();
    void rows_data();
    void rows();
    void rowsKeepTheNewest();
    void traceLineIsJson();
    void traceIsWholeAfterAKill();
};

void TestPortTap::tapReportsWhatTheReaderReadAndSent()
{
    QTemporaryDir dir;
    SimProcess sim({"--network", "--address", "5", "--baud", "19200", "--negative", "2"});
    QList<LineEvent> events;
    connect(&sim.tap, &PortTap::lineEvent, this, [&](const LineEvent& e) { events << e; });
    const QString tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
    TraceWriter trace(tracePath);
    QVERIFY(trace.open(nullptr));
    trace.follow(sim.tap);
    QVERIFY(sim.open(true, "5", 19200));

    sim.prompter.files << writeList(dir.filePath(QStringLiteral("list.txt")), 4);
    AccessDownload(sim.state, *sim.link, {}).run(QStringLiteral("8"));
    QCOMPARE(sim.prompter.shown, QStringList{"        Download Complete         "});
    // Whatever the reader sent last is read too, then the line ends. The
    // reader reports what it read as it reads it, then the answer as it starts
    // to send it: once it has reported all the program sent, the wait is for
    // the last bytes of its answers to come over the line. (What came is
    // compared byte for byte below.)
    const auto tapBytes = [&](LineEvent::Dir dir) {
        QByteArray bytes;
        for (const LineEvent& e : std::as_const(events)) {
            if (e.dir == dir)
                bytes += e.bytes;
        }
        return bytes;
    };
    (void)QTest::qWaitFor(
        [&] {
            drainPort(sim.tap);
            sim.readLines();
            return sim.in == tapBytes(LineEvent::Dir::Tx) && sim.out == tapBytes(LineEvent::Dir::Rx);
        },
        20000);
    sim.finish();

    QByteArray tx, rx;
    qint64 last = -1;
    bool ordered = true;
    for (const LineEvent& e : events) {
        ordered = ordered && e.t_us >= last;
        last = e.t_us;
        if (e.dir == LineEvent::Dir::Tx)
            tx += e.bytes;
        else if (e.dir == LineEvent::Dir::Rx)
            rx += e.bytes;
    }
    QVERIFY(ordered);
    QVERIFY(tx.size() > 40);
    QCOMPARE(hex(tx), hex(sim.in));
    QCOMPARE(hex(rx), hex(sim.out));
    QVERIFY(events.first().dir == LineEvent::Dir::Event);
    QVERIFY2(events.first().note.startsWith(QStringLiteral("open ")), qPrintable(events.first().note));
    QVERIFY(events.last().note.startsWith(QStringLiteral("close ")));

    bool whole = false;
    const QList<QJsonObject> lines = readTrace(tracePath, &whole);
    QVERIFY(whole);
    QCOMPARE(lines.size(), events.size());
    QCOMPARE(hex(traceBytes(lines, "tx")), hex(sim.in));
    QCOMPARE(hex(traceBytes(lines, "rx")), hex(sim.out));
}

void TestPortTap::answersShowWhenTheyCame()
{
    // Network Mode Off: each record goes out, the 250 ms pause runs, and only
    // then is the reader's answer read. The reader answers at once, so the
    // answer's time is a few ms after its record; stamped when it is read, it
    // would be the whole pause after it (a precise timer, never early).
    QTemporaryDir dir;
    QList<LineEvent> events;  // outlives the port, whose close is an event too
    SimProcess sim({"--baud", "19200"});
    connect(&sim.tap, &PortTap::lineEvent, this, [&](const LineEvent& e) { events << e; });
    QVERIFY(sim.open(false, "0", 19200));
    sim.prompter.files << writeList(dir.filePath(QStringLiteral("list.txt")), 5);
    AccessDownload(sim.state, *sim.link, {}).run(QStringLiteral("8"));
    QCOMPARE(sim.prompter.shown, QStringList{"        Download Complete         "});

    QList<qint64> answerMs;
    qint64 sentAt = -1;
    qint64 last = -1;
    for (const LineEvent& e : std::as_const(events)) {
        QVERIFY(e.t_us >= last);
        last = e.t_us;
        if (e.dir == LineEvent::Dir::Tx && e.bytes.startsWith("AC")) {
            sentAt = e.t_us;
        } else if (e.dir == LineEvent::Dir::Rx && sentAt >= 0) {
            answerMs << (e.t_us - sentAt) / 1000;
            sentAt = -1;
        }
    }
    QCOMPARE(answerMs.size(), 5);
    std::sort(answerMs.begin(), answerMs.end());
    // The median of five, against a bound far from both: a loaded machine may
    // take tens of ms to hand the answer over, a stamp at read time takes 250.
    QVERIFY2(answerMs[2] < 150, qPrintable(QStringLiteral("median answer after %1 ms").arg(answerMs[2])));
}

void TestPortTap::lineText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("identification request") << QByteArray("\x85\x02V\x03") << "<85> STX V ETX";
    QTest::newRow("acknowledgements") << QByteArray("\x06\x15") << "ACK NAK";
    QTest::newRow("status reply") << QByteArray("\x02\x04OK\x03") << "STX EOT OK ETX";
    QTest::newRow("record with a doubled CR") << QByteArray("1234 005\r\r") << "1234 005^M^M";
    QTest::newRow("NUL and high bytes") << QByteArray("\0U1\xff", 4) << "^@U1 <FF>";
}

void TestPortTap::lineText()
{
    QFETCH(QByteArray, bytes);
    QTEST(orv::lineText(bytes), "text");
}

void TestPortTap::rows_data()
{
    // Events: "t_ms dir hex", dir t (sent), r (received), e (event: hex is the note).
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("Network Mode On identification")
        << QStringList{"0.0 e open", "10.0 t 85025603", "12.1 r 06", "13.2 r 02",
                       "14.0 r 4f",  "16.0 r 4b03",     "16.5 t 06"}
        << QStringList{
               "12:00:00.000  +0.0ms  --    open",  "12:00:00.010  +10.0ms  TX  85 02 56 03  <85> STX V ETX",
               "12:00:00.012  +2.1ms  RX  06  ACK", "12:00:00.013  +1.1ms  RX  02 4F 4B 03  STX OK ETX",
               "12:00:00.016  +3.3ms  TX  06  ACK",
           };
    QTest::newRow("Network Mode Off upload record, doubled CR")
        << QStringList{"0.0 t 55310d", "30.0 r 31323334", "31.0 r 20303035", "32.0 r 0d0d", "32.5 r 31", "45.0 r 32"}
        << QStringList{
               "12:00:00.000  +0.0ms  TX  55 31 0D  U1^M",
               "12:00:00.030  +30.0ms  RX  31 32 33 34 20 30 30 35 0D 0D  1234 005^M^M",
               "12:00:00.032  +2.5ms  RX  31  1",
               "12:00:00.045  +12.5ms  RX  32  2",
           };
}

void TestPortTap::rows()
{
    QFETCH(QStringList, events);
    LineRows lineRows;
    for (const QString& e : events) {
        const QStringList f = e.split(QLatin1Char(' '));
        LineEvent ev;
        ev.t_us = qint64(f[0].toDouble() * 1000);
        ev.dir = f[1] == "t" ? LineEvent::Dir::Tx : f[1] == "r" ? LineEvent::Dir::Rx : LineEvent::Dir::Event;
        if (ev.dir == LineEvent::Dir::Event)
            ev.note = f[2];
        else
            ev.bytes = QByteArray::fromHex(f[2].toLatin1());
        lineRows.add(ev);
    }
    const QDateTime noon(QDate(2026, 12, 18), QTime(12, 0));
    QStringList shown;
    for (qsizetype i = 0; i < lineRows.size(); ++i)
        shown << rowText(lineRows.at(i), noon).simplified();
    QStringList expected;
    QFETCH(QStringList, rows);
    for (const QString& r : rows)
        expected << r.simplified();
    QCOMPARE(shown, expected);
}

void TestPortTap::rowsKeepTheNewest()
{
    LineRows rows(3);
    for (int i = 0; i < 5; ++i)
        rows.add(LineEvent{i * 10000, LineEvent::Dir::Tx, QByteArray(1, char('a' + i)), {}});
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.dropped(), 2);
    QCOMPARE(rows.at(0).bytes, QByteArray("c"));
    QCOMPARE(rows.at(2).bytes, QByteArray("e"));
}

void TestPortTap::traceLineIsJson()
{
    // An event's text as it stands: quotes, backslashes, control characters
    // and letters beyond ASCII (a device path may hold any of them).
    LineEvent e;
    e.t_us = 1234567;
    e.note = QStringLiteral("open /dev/\"weird\\port\"\t\u00e9\u20ac 9600,N,8,1");
    const QJsonObject o = QJsonDocument::fromJson(traceJson(e)).object();
    QCOMPARE(o.value("t_us").toDouble(), 1234567.0);
    QCOMPARE(o.value("dir").toString(), QStringLiteral("event"));
    QCOMPARE(o.value("hex").toString(), QString());
    QCOMPARE(o.value("note").toString(), e.note);

    LineEvent rx{42, LineEvent::Dir::Rx, QByteArray("\x06\x02OK\x03\xff", 6), {}};
    const QJsonObject r = QJsonDocument::fromJson(traceJson(rx)).object();
    QCOMPARE(r.value("dir").toString(), QStringLiteral("rx"));
    QCOMPARE(r.value("hex").toString(), QStringLiteral("06024f4b03ff"));
    QCOMPARE(r.value("note").toString(), QStringLiteral("ACK STX OK ETX <FF>"));
}

void TestPortTap::traceIsWholeAfterAKill()
{
    QTemporaryDir dir;
    const QString tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
    const QString list = writeList(dir.filePath(QStringLiteral("big.txt")), 400);
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_TRACE_CHILD"), tracePath);
    env.insert(QStringLiteral("ORV_TRACE_LIST"), list);
    child.setProcessEnvironment(env);
    child.start();
    QVERIFY(child.waitForStarted(30000));
    // Some records into the download, the program dies at once.
    QVERIFY(QTest::qWaitFor(
        [&] {
            QFile f(tracePath);
            return f.open(QIODevice::ReadOnly) && f.readAll().count("\"dir\":\"tx\"") >= 12;
        },
        30000));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));

    bool whole = false;
    const QList<QJsonObject> lines = readTrace(tracePath, &whole);
    QVERIFY(whole);
    QVERIFY(lines.size() >= 12);
    QCOMPARE(lines.first().value("dir").toString(), QStringLiteral("event"));
    // What was sent is whole frames: the presence check, its ACK, ACKs, records.
    const QByteArray tx = traceBytes(lines, "tx");
    QVERIFY(tx.startsWith(QByteArray("\x85\x02", 2)));
    int frames = 0;
    for (qsizetype i = 0; i < tx.size();) {
        if (tx[i] == 0x06) {
            ++i;
            continue;
        }
        QCOMPARE(hex(tx.mid(i, 2)), QByteArray("85 02"));
        const qsizetype end = tx.indexOf('\x03', i);
        QVERIFY2(end > i, qPrintable(QString::number(i)));
        i = end + 1;
        ++frames;
    }
    QVERIFY(frames >= 3);
}

int main(int argc, char** argv)
{
    const QString child = qEnvironmentVariable("ORV_TRACE_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return traceChild(child, qEnvironmentVariable("ORV_TRACE_LIST"));
    }
    QCoreApplication app(argc, argv);
    TestPortTap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_porttap.moc"
