// Access list download, upload and clear end to end: the real QSerialPort
// adapter and Qt event pump on a pseudo-terminal served by the orv-sim program,
// answering at 19200 baud. On the real line a time is bounded only by what the
// program must do, with room for a busy machine; the exact times of the same
// downloads are asserted on virtual time (the link on a simulated line).

#include "files/accesslist.h"
#include "linerig.h"
#include "link/exchange.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "simprocess.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/readerclear.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/resource.h>

using namespace orv;
using namespace orv::test;

namespace {

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// CPU seconds this thread has used.
double threadCpu()
{
    rusage ru{};
#ifdef RUSAGE_THREAD
    getrusage(RUSAGE_THREAD, &ru);
#else
    getrusage(RUSAGE_SELF, &ru);
#endif
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// An access list file of n records with IDs 1001, 1002, ...
void writeList(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    for (int i = 1; i <= n; ++i)
        f.write(access::formLine(QByteArray::number(1000 + i), "NAME", "1"));
}

// A download of n records (record size 8) to orv-sim at 19200 baud in Network
// Mode Off, through the real port and pump; progress holds the progress line.
struct DownloadRun {
    DownloadRun(const QTemporaryDir& dir, const QString& name, int n) : sim({"--baud", "19200"})
    {
        opened = sim.open(false, "0", 19200);
        writeList(dir.filePath(name), n);
        sim.prompter.files << dir.filePath(name);
    }
    void run() { AccessDownload(sim.state, *sim.link, label).run(QStringLiteral("8")); }

    SimProcess sim;
    bool opened = false;
    QString progress;
    const ProgressLabel label{[this](const QString& t) { progress = t; }, {}};
};

// Runs fn once, ms from now, on a timer that dies with the test that owns it.
void once(QTimer& timer, int ms, std::function<void()> fn)
{
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, std::move(fn));
    timer.start(ms);
}

// The number a progress line gives for the records sent.
int sentIn(const QString& progress)
{
    return progress.mid(QStringLiteral("Records Downloaded: ").size(), 5).toInt();
}

constexpr int PauseMs = AccessDownload::PauseMs;

// The same download of n records (record size 8) on virtual time: the link on
// a simulated line at 19200 baud, in Network Mode On at address 5 or Off.
// recordAt holds the virtual time each record reached the reader.
struct VirtualDownload {
    VirtualDownload(const QTemporaryDir& dir, const QString& name, int n, bool net, int negativeEvery = 0)
        : rig(config(net, negativeEvery))
    {
        if (net)
            (void)rig.setNetwork(true, 5);
        writeList(dir.filePath(name), n);
        rig.prompter.files << dir.filePath(name);
        rig.line.onFrame = [this](const QByteArray& frame) {
            if (frame.contains("AC"))
                recordAt << rig.pump.nowMs();
        };
        rig.clearWritten();
    }
    static sim::Line::Config config(bool net, int negativeEvery)
    {
        sim::Line::Config c = readers(net, {net ? 5 : 0});
        c.baud = 19200;
        c.faults.negativeEvery = negativeEvery;
        return c;
    }
    void run() { AccessDownload(rig.state, rig.link, label).run(QStringLiteral("8")); }

    LineRig rig;
    QList<qint64> recordAt;
    QString progress;
    const ProgressLabel label{[this](const QString& t) { progress = t; }, {}};
};

}  // namespace

class TestE2EAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void networkOnWithNegativeAnswers();
    void recordPausesOnVirtualTime_data();
    void recordPausesOnVirtualTime();
    void networkOffWithCrSchedule();
    void windowRunsDuringDownload();
    void closeEndsDownloadAtOnce();
    void closeEndsDownloadAtOnceOnVirtualTime();
    void lostPortEndsDownloadAtOnce();

private:
    QTemporaryDir dir_;
};

void TestE2EAccess::initTestCase()
{
    qputenv("HOME", dir_.path().toLocal8Bit());
}

void TestE2EAccess::networkOnWithNegativeAnswers()
{
    SimProcess sim({"--network", "--address", "5", "--baud", "19200", "--negative", "2"});
    QVERIFY(sim.open(true, "5", 19200));
    const QString list = dir_.filePath(QStringLiteral("list.txt"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 4; ++i)
            f.write(access::formLine("10" + QByteArray::number(i), "NAME", QByteArray::number(i)));
    }
    QString progress;
    const ProgressLabel label{[&](const QString& t) { progress = t; }, {}};

    sim.prompter.files << list;
    QElapsedTimer wall;
    wall.start();
    AccessDownload(sim.state, *sim.link, label).run(QStringLiteral("8"));
    const qint64 ms = wall.elapsed();
    QCOMPARE(sim.prompter.shown, QStringList{"        Download Complete         "});
    QCOMPARE(progress, QStringLiteral("Records Downloaded: 00004  Errors: 00002"));
    // At least the four record pauses: each ends on a deadline of the same
    // monotonic clock, so none ends early. At most four times that, for a busy
    // machine (the pauses are the time; the exact times hold on virtual time).
    QVERIFY2(ms >= 4 * PauseMs && ms < 4 * 4 * PauseMs, qPrintable(QString::number(ms)));
    // Presence check and its ACK, two ACKs, each record and its ACK, two ACKs.
    const QString rec1 = hexText(QByteArray("\x85\x02") + "AC001101     " + "\x03");
    const QStringList rx = sim.received(2 + 2 + 8 + 2);
    QCOMPARE(rx.mid(0, 5), (QStringList{"85 02 56 03", "06", "06", "06", rec1}));
    QCOMPARE(rx.size(), 14);

    // The reader took records 1 and 3; the upload gives them back.
    const QString up = dir_.filePath(QStringLiteral("up.txt"));
    sim.prompter.clear();
    sim.prompter.files << up;
    AccessUpload(sim.state, *sim.link, label).run();
    QCOMPARE(sim.prompter.shown, QStringList{"Upload Complete"});
    QCOMPARE(readAll(up), access::uploadLine("101     ", 1) + access::uploadLine("103     ", 3));
    QCOMPARE(progress, QStringLiteral("Records Uploaded: 00002"));

    sim.prompter.clear();
    ReaderClear(sim.state, *sim.link).run(ClearKind::accessList());
    QCOMPARE(sim.prompter.shown, QStringList{"        Reader Access List Cleared         "});
    sim.prompter.clear();
    sim.prompter.files << up;
    AccessUpload(sim.state, *sim.link, label).run();
    QCOMPARE(sim.prompter.shown, QStringList{"Upload Complete"});
    QCOMPARE(readAll(up), QByteArray());
}

void TestE2EAccess::recordPausesOnVirtualTime_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("negativeEvery");
    QTest::addColumn<QString>("progress");
    QTest::newRow("on, negative answers") << true << 4 << 2 << "Records Downloaded: 00004  Errors: 00002";
    QTest::newRow("off") << false << 8 << 0 << "Records Downloaded: 00008  Errors: 00000";
}

// The downloads the real line bounds, on virtual time: each record goes out
// exactly one pause after the one before (its reply came within the pause),
// and the download ends exactly one pause after the last record.
void TestE2EAccess::recordPausesOnVirtualTime()
{
    QFETCH(bool, net);
    QFETCH(int, records);
    QFETCH(int, negativeEvery);
    QFETCH(QString, progress);
    VirtualDownload d(dir_, QStringLiteral("virtual.txt"), records, net, negativeEvery);
    d.run();
    const qint64 ended = d.rig.pump.nowMs();
    QCOMPARE(d.rig.prompter.shown, QStringList{"        Download Complete         "});
    QCOMPARE(d.progress, progress);
    QCOMPARE(d.recordAt.size(), records);
    QList<qint64> expected;
    for (int i = 0; i < records; ++i)
        expected << d.recordAt.first() + i * PauseMs;
    QCOMPARE(d.recordAt, expected);
    QCOMPARE(ended - d.recordAt.last(), qint64(PauseMs));
}

void TestE2EAccess::networkOffWithCrSchedule()
{
    SimProcess sim({"--baud", "19200"});
    QVERIFY(sim.open(false, "0", 19200));
    const QString list = dir_.filePath(QStringLiteral("cr.txt"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(access::formLine("4321", "CR SCHEDULE", "13") + access::formLine("9", "NINE", "9"));
    }
    sim.prompter.files << list;
    AccessDownload(sim.state, *sim.link, {}).run(QStringLiteral("8"));
    QCOMPARE(sim.prompter.shown, QStringList{"        Download Complete         "});
    QCOMPARE(sim.received(3), (QStringList{"56 0D", hexText("AC0134321    \r"), hexText("AC0099       \r")}));

    // The schedule byte 13 is the line's own terminator: it comes doubled and survives.
    const QString up = dir_.filePath(QStringLiteral("upcr.txt"));
    sim.prompter.clear();
    sim.prompter.files << up;
    AccessUpload(sim.state, *sim.link, {}).run();
    QCOMPARE(sim.prompter.shown, QStringList{"Upload Complete"});
    QCOMPARE(readAll(up), access::uploadLine("4321    ", 13) + access::uploadLine("9       ", 9));
}

// The window's timers tick while records go out, and the progress line moves:
// every record pause waits on the event loop, not in a blocking sleep.
void TestE2EAccess::windowRunsDuringDownload()
{
    DownloadRun d(dir_, QStringLiteral("tick.txt"), 8);
    QVERIFY(d.opened);
    QStringList seen;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = qMax(longestGap, now - last);
        last = now;
        if (seen.isEmpty() || seen.last() != d.progress)
            seen << d.progress;
    });
    // The times the event loop was entered to wait, by the record last sent:
    // a pause on the event loop waits there at least once; a blocking sleep
    // never does, whatever the machine's load.
    QMap<int, int> loopWaits;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QVERIFY(dispatcher);
    const QMetaObject::Connection waits =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] { ++loopWaits[sentIn(d.progress)]; });

    clock.start();
    tick.start(50);
    d.run();
    const qint64 ms = clock.elapsed();
    tick.stop();
    QObject::disconnect(waits);
    QCOMPARE(d.sim.prompter.shown, QStringList{"        Download Complete         "});
    // At least the eight record pauses: each ends on a deadline of the same
    // monotonic clock, so none ends early.
    QVERIFY2(ms >= 8 * PauseMs, qPrintable(QString::number(ms)));
    for (int record = 1; record <= 8; ++record) {
        QVERIFY2(loopWaits.value(record) >= 1,
                 qPrintable(QStringLiteral("no wait on the event loop after record %1").arg(record)));
    }
    // The ticks saw the progress line move record by record: a pause is longer
    // than the tick, so every record's progress is there for at least one.
    QStringList progress;
    for (int record = 1; record <= 8; ++record)
        progress << AccessDownload::progressText(record, 0);
    while (!seen.isEmpty() && seen.first().isEmpty())
        seen.removeFirst();  // the presence check, before the first record
    QCOMPARE(seen, progress);
    // Ticks all along, to the end: no gap of a frozen window. The window has
    // 300 ms to answer; the bound leaves room beyond that for a busy machine.
    longestGap = qMax(longestGap, ms - last);
    QVERIFY2(longestGap < 1000, qPrintable(QStringLiteral("%1 ms without a tick in %2 ms").arg(longestGap).arg(ms)));
}

// A close request in the middle of a download (the window's close aborts the
// pump) ends it within 300 ms, with nothing more written or shown.
void TestE2EAccess::closeEndsDownloadAtOnce()
{
    DownloadRun d(dir_, QStringLiteral("close.txt"), 20);
    QVERIFY(d.opened);
    SimProcess& sim = d.sim;
    QElapsedTimer clock;
    qint64 closedAt = -1;
    int sentAtClose = -1;
    QTimer closer;
    once(closer, 700, [&] {
        closedAt = clock.elapsed();
        sentAtClose = sentIn(d.progress);
        sim.pump.abort();
    });

    clock.start();
    d.run();
    const qint64 ended = clock.elapsed();
    QVERIFY(closedAt >= 0);
    // The window answers a close within 300 ms; nothing is left to wait for
    // after it, so all of that is room for a busy machine.
    QVERIFY2(ended - closedAt < 300,
             qPrintable(QStringLiteral("closed at %1, ended at %2 ms").arg(closedAt).arg(ended)));
    QVERIFY(sim.prompter.shown.isEmpty());
    QVERIFY(!sim.state.downloading);
    QCOMPARE(sentIn(d.progress), sentAtClose);
    // The presence check and the records sent before the close, nothing after:
    // a frame written now reaches the reader right after those records.
    sim.port.write(QByteArrayLiteral("V\r"));
    const QStringList rx = sim.received(1 + sentAtClose + 1);
    QCOMPARE(rx.size(), 1 + sentAtClose + 1);
    QCOMPARE(rx.first(), QStringLiteral("56 0D"));
    QCOMPARE(rx.last(), QStringLiteral("56 0D"));
}

// The same close on virtual time: the download ends at the very moment of the
// close, in the middle of a record pause, and writes nothing more.
void TestE2EAccess::closeEndsDownloadAtOnceOnVirtualTime()
{
    VirtualDownload d(dir_, QStringLiteral("close.txt"), 20, false);
    const qint64 closedAt = d.rig.pump.nowMs() + 700;
    qsizetype writtenAtClose = -1;
    int sentAtClose = -1;
    d.rig.pump.at(closedAt, [&] {
        writtenAtClose = d.rig.port.written().size();
        sentAtClose = sentIn(d.progress);
        d.rig.pump.abort();
    });
    d.run();
    QVERIFY(sentAtClose > 0);
    QCOMPARE(d.rig.pump.nowMs(), closedAt);
    QVERIFY2(closedAt - d.recordAt.last() < PauseMs, "the close came inside a record pause");
    QCOMPARE(d.rig.port.written().size(), writtenAtClose);
    QCOMPARE(d.recordAt.size(), sentAtClose);
    QCOMPARE(sentIn(d.progress), sentAtClose);
    QVERIFY(d.rig.prompter.shown.isEmpty());
    QVERIFY(!d.rig.state.downloading);
}

// The far end vanishes mid-download (orv-sim killed, as a pulled USB adapter):
// the download ends at once saying the port was lost and why, without a busy
// loop on the dead port, and the port stays closed until reopened.
void TestE2EAccess::lostPortEndsDownloadAtOnce()
{
    DownloadRun d(dir_, QStringLiteral("lost.txt"), 20);
    QVERIFY(d.opened);
    SimProcess& sim = d.sim;
    QElapsedTimer clock;
    qint64 killedAt = -1;
    QTimer killer;
    once(killer, 700, [&] {
        killedAt = clock.elapsed();
        sim.proc.kill();
    });

    clock.start();
    const double cpu0 = threadCpu();
    d.run();
    const double cpu = threadCpu() - cpu0;
    const qint64 ended = clock.elapsed();
    QVERIFY(killedAt >= 0);
    // At once: long before the reader's time-out (which a lost port taken for
    // a silent reader would wait out), with room for a busy machine.
    QVERIFY2(ended - killedAt < Timer4Ms / 2,
             qPrintable(QStringLiteral("killed at %1, ended at %2 ms").arg(killedAt).arg(ended)));
    // A busy loop on the dead port costs about a CPU second per second (half
    // of one on a busy machine); waiting costs next to nothing.
    QVERIFY2(cpu / (ended / 1000.0) < 0.2, qPrintable(QStringLiteral("%1 s of CPU in %2 ms").arg(cpu).arg(ended)));
    QCOMPARE(sim.link->lastError().what, LinkError::What::Lost);
    QCOMPARE(
        sim.prompter.shown,
        QStringList{QStringLiteral("The comm port was lost\r") + sim.device
                    + QStringLiteral(" stopped working: The device stopped delivering data (unplugged or closed)")});
    QVERIFY(!sim.state.comopen);
    QVERIFY(!sim.state.downloading);

    sim.prompter.clear();
    sim.link->send_command("V", true);
    QCOMPARE(sim.prompter.shown, QStringList{"Comm port is not open"});
}

QTEST_GUILESS_MAIN(TestE2EAccess)
#include "tst_e2e_access.moc"
