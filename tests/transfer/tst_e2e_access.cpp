// Access list download, upload and clear end to end: the real QSerialPort
// adapter and Qt event pump on a pseudo-terminal served by the orv-sim program,
// answering at 19200 baud.

#include "files/accesslist.h"
#include "link/link.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "link/linkstate.h"
#include "simprocess.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/readerclear.h"

#include <QElapsedTimer>
#include <QFile>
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

}  // namespace

class TestE2EAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void networkOnWithNegativeAnswers();
    void networkOffWithCrSchedule();
    void windowRunsDuringDownload();
    void closeEndsDownloadAtOnce();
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
    QVERIFY2(ms >= 4 * 250 && ms < 4 * 250 + 1500, qPrintable(QString::number(ms)));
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

// The window's timers tick on time while records go out, and the progress line
// moves: the pauses and the reply waits run the event loop.
void TestE2EAccess::windowRunsDuringDownload()
{
    DownloadRun d(dir_, QStringLiteral("tick.txt"), 8);
    QVERIFY(d.opened);
    QStringList seen;
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0)
            worst = qMax(worst, now - last - tick.interval());
        last = now;
        if (seen.isEmpty() || seen.last() != d.progress)
            seen << d.progress;
    });

    clock.start();
    tick.start(50);
    d.run();
    const qint64 ms = clock.elapsed();
    tick.stop();
    QCOMPARE(d.sim.prompter.shown, QStringList{"        Download Complete         "});
    QVERIFY2(ms >= 8 * 250, qPrintable(QString::number(ms)));
    // One tick every 50 ms all along: no gap of a frozen window.
    QVERIFY2(last >= ms - 150, qPrintable(QStringLiteral("last tick %1 of %2 ms").arg(last).arg(ms)));
    QVERIFY2(worst < 150, qPrintable(QStringLiteral("a tick came %1 ms late").arg(worst)));
    // The ticks saw the progress line move record by record.
    QVERIFY2(seen.size() >= 6, qPrintable(seen.join(QLatin1String(" | "))));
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
    QVERIFY2(ended - closedAt < 300, qPrintable(QStringLiteral("closed at %1, ended at %2 ms").arg(closedAt).arg(ended)));
    QVERIFY(sim.prompter.shown.isEmpty());
    QVERIFY(!sim.state.downloading);
    QCOMPARE(sentIn(d.progress), sentAtClose);
    // The presence check and the records sent before the close, nothing after.
    QTest::qWait(300);
    QCOMPARE(sim.received(1 + sentAtClose + 1).size(), 1 + sentAtClose);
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
    QVERIFY2(ended - killedAt < 1000, qPrintable(QStringLiteral("killed at %1, ended at %2 ms").arg(killedAt).arg(ended)));
    QVERIFY2(cpu / (ended / 1000.0) < 0.2, qPrintable(QStringLiteral("%1 s of CPU in %2 ms").arg(cpu).arg(ended)));
    QCOMPARE(sim.link->lastError().what, LinkError::What::Lost);
    QCOMPARE(sim.prompter.shown,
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
