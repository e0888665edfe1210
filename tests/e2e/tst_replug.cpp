// A USB adapter pulled out and plugged in again, end to end: orv-sim serves
// its pseudo-terminal under a stable name (a symbolic link, as
// /dev/serial/by-id/... names an adapter), drops the pseudo-terminal and brings
// a new one up under the same name. The program talks to it through the real
// QSerialPort adapter and Qt event pump, by that name.
//
// The operation that runs when the line goes ends once with the lost-port
// message and keeps what it received; the port counts as closed; while the
// device is missing a command says once that the port cannot be opened, and
// nothing spins; once it is back, the next command (or a click on the port
// option) opens it again, without a restart.

#include "config/commands.h"
#include "cputime.h"
#include "files/accesslist.h"
#include "link/exchange.h"
#include "simline.h"
#include "simprocess.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace orv;
using namespace orv::test;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QByteArray Ident = "W READER 1";
const QString UploadComplete = QStringLiteral("Upload Complete");
const QString DownloadComplete = QStringLiteral("        Download Complete         ");
const QString UnableToOpen = QStringLiteral("Unable to open comm port");
const QByteArray Previous = "PREVIOUS FILE\r\n";

QByteArray record(const char* id, int schedule)
{
    return sim::storedRecord(id, schedule, 8);
}

/// The Diagnostics "Reader Identification" exchange: the identification, or
/// nothing when the guard or the request failed (its message was shown).
QByteArray identify(Link& link)
{
    ReaderGuard guard;
    guard.globalMessage = QStringLiteral("Cannot read from unit 127");
    if (guardReader(link, guard) == GuardResult::Refused)
        return {};
    const cmd::Step request = cmd::readerIdentification();
    if (requestReply(link, request.text, request.numchars, request.timeoutMs, 3) == RequestResult::Failed) {
        link.commerror();
        return {};
    }
    return link.state().reply_buf;
}

/// Messages with the lost-port message of the device given as "<lost>" (its
/// reason is the system's), and "Unable to open comm port" with whatever
/// reason follows it as that first line alone.
QStringList shown(const ScriptedPrompter& prompter, const QString& device)
{
    QStringList out;
    const QString lost = QStringLiteral("The comm port was lost\r") + device + QStringLiteral(" stopped working: ");
    for (const QString& text : prompter.shown) {
        if (text.startsWith(lost) && text.size() > lost.size())
            out << QStringLiteral("<lost>");
        else if (text.startsWith(UnableToOpen + QLatin1Char('\r')))
            out << UnableToOpen;
        else
            out << text;
    }
    return out;
}

}  // namespace

class TestReplug : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pulledMidTransfer_data();
    void pulledMidTransfer();
    void pulledWhileIdle_data();
    void pulledWhileIdle();
    void missingAtStart();

private:
    /// Waits on the event loop until the stable name is there again (or
    /// gone); the CPU the program used meanwhile goes to *cpu.
    static bool waitForName(const QString& name, bool present, int ms, double* cpuPerSecond = nullptr);
    /// Runs the event loop for ms while the name stays missing: false when
    /// it came back meanwhile. The CPU the program used goes to *cpu.
    static bool staysMissing(const QString& name, int ms, double* cpuPerSecond);
    /// How long a test waits for the port to close or the name to go or come
    /// back: each comes at once, or --replug-after ms after the line went.
    /// The wait ends as soon as it is so; the limit is one a busy machine
    /// under the sanitizers meets with ease.
    static constexpr int WaitMs = 15000;

    QTemporaryDir dir_;
};

void TestReplug::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toLocal8Bit());
}

/// CPU seconds per second the program may use while its device is gone. A
/// program that spins on a missing device uses about 1; the bound leaves
/// room for a sanitized build on a busy machine.
constexpr double MaxIdleCpu = 0.2;

bool TestReplug::waitForName(const QString& name, bool present, int ms, double* cpuPerSecond)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // Looked at ten times a second: the test's own looking stays small
    // beside the spin it must catch.
    while (QFileInfo::exists(name) != present && wall.elapsed() < ms)
        QTest::qWait(100);
    if (cpuPerSecond)
        *cpuPerSecond = (cpuSeconds() - cpu0) / qMax(0.001, double(wall.elapsed()) / 1000.0);
    return QFileInfo::exists(name) == present;
}

bool TestReplug::staysMissing(const QString& name, int ms, double* cpuPerSecond)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    bool missing = !QFileInfo::exists(name);
    while (missing && wall.elapsed() < ms) {
        QTest::qWait(100);
        missing = !QFileInfo::exists(name);
    }
    *cpuPerSecond = (cpuSeconds() - cpu0) / qMax(0.001, double(wall.elapsed()) / 1000.0);
    return missing;
}

void TestReplug::pulledMidTransfer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("answers");               ///< answers before the line goes
    QTest::addColumn<QByteArray>("file");           ///< the upload file after the loss
    QTest::addColumn<QList<QByteArray>>("stored");  ///< what the reader holds after the loss

    const QList<QByteArray> held{record("201", 1), record("202", 2)};
    const QByteArray firstHeld = access::uploadLine("201     ", 1);
    // Presence check and "ur" answered, then the first record: the file has it.
    QTest::newRow("upload on") << "upload" << true << 3 << firstHeld << held;
    QTest::newRow("upload off") << "upload" << false << 2 << firstHeld << held;
    // Presence check and the first record answered: the reader holds that one.
    QTest::newRow("download on") << "download" << true << 2 << Previous << QList<QByteArray>{record("101", 1)};
    QTest::newRow("download off") << "download" << false << 2 << Previous << QList<QByteArray>{record("101", 1)};
}

void TestReplug::pulledMidTransfer()
{
    QFETCH(QString, op);
    QFETCH(bool, net);
    QFETCH(int, answers);
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, stored);

    const QString name =
        dir_.filePath(QStringLiteral("usb-reader-")
                      + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QStringList options{
        "--baud", "19200",          "--ident", QString::fromLatin1(Ident), "--dump-records",        "--link",
        name,     "--replug-after", "1500",    "--hang-up-after",          QString::number(answers)};
    if (net)
        options << "--network"
                << "--address"
                << "5";
    if (op == QLatin1String("upload"))
        options << "--records"
                << "201:1,202:2";
    SimProcess sim(options);
    QVERIFY(!sim.device.isEmpty());
    QCOMPARE(QFileInfo(name).symLinkTarget(), sim.device);
    sim.device = name;
    QVERIFY(sim.open(net, net ? "5" : "0", 19200));
    sim.state.loading = false;  // start-up is over, as in the program
    Link& link = *sim.link;

    const QString upload = dir_.filePath(QStringLiteral("upload.txt"));
    const QString list = dir_.filePath(QStringLiteral("list.txt"));
    {
        QFile u(upload);
        QVERIFY(u.open(QIODevice::WriteOnly));
        u.write(Previous);
        QFile l(list);
        QVERIFY(l.open(QIODevice::WriteOnly));
        l.write(access::formLine("101", "ANNA", "1") + access::formLine("102", "BERT", "2")
                + access::formLine("103", "CARL", "3"));
    }
    const ProgressLabel label{[](const QString&) {}, {}};
    if (op == QLatin1String("upload")) {
        sim.prompter.files << upload;
        AccessUpload(sim.state, link, label).run();
    } else {
        sim.prompter.files << list;
        AccessDownload(sim.state, link, label).run(QStringLiteral("8"));
    }
    // Once, with the lost-port message; the port counts as closed.
    QCOMPARE(shown(sim.prompter, name), QStringList{"<lost>"});
    QVERIFY(!sim.state.comopen);
    QVERIFY(!sim.state.uploading && !sim.state.downloading);
    QCOMPARE(readAll(upload), file);

    // The device is missing: the next command tries it once and says so once.
    // (orv-sim brings it back 1500 ms after it went: the command comes right
    // after the operation ends, well inside that.)
    QVERIFY(waitForName(name, false, WaitMs));
    QCOMPARE(identify(link), QByteArray());
    QCOMPARE(shown(sim.prompter, name), (QStringList{"<lost>", UnableToOpen}));
    QVERIFY(!sim.state.comopen);

    // Nothing spins while it is missing; the same name comes back.
    double cpu = 0;
    QVERIFY(waitForName(name, true, WaitMs, &cpu));
    QVERIFY2(cpu < MaxIdleCpu, qPrintable(QStringLiteral("%1 s CPU per second while the device was missing").arg(cpu)));
    QCOMPARE(shown(sim.prompter, name), (QStringList{"<lost>", UnableToOpen}));

    // The next command opens it again and works, without a restart.
    QCOMPARE(identify(link), Ident);
    QVERIFY(sim.state.comopen);
    QCOMPARE(shown(sim.prompter, name), (QStringList{"<lost>", UnableToOpen}));

    // And the transfer runs whole on the line that came back.
    sim.prompter.shown.clear();
    if (op == QLatin1String("upload")) {
        sim.prompter.files << upload;
        AccessUpload(sim.state, link, label).run();
        QCOMPARE(sim.prompter.shown, QStringList{UploadComplete});
        QCOMPARE(readAll(upload), access::uploadLine("201     ", 1) + access::uploadLine("202     ", 2));
    } else {
        sim.prompter.files << list;
        AccessDownload(sim.state, link, label).run(QStringLiteral("8"));
        QCOMPARE(sim.prompter.shown, QStringList{DownloadComplete});
        // The reader kept through the replug what it held before.
        stored += {record("101", 1), record("102", 2), record("103", 3)};
    }
    sim.finish();
    QCOMPARE(sim.records, stored);
    QVERIFY(!QFileInfo::exists(name));
}

void TestReplug::pulledWhileIdle_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<bool>("byOption");  ///< reopened by a click on the port option, not by a command
    QTest::newRow("on, next command") << true << false;
    QTest::newRow("off, next command") << false << false;
    QTest::newRow("on, port option") << true << true;
}

void TestReplug::pulledWhileIdle()
{
    QFETCH(bool, net);
    QFETCH(bool, byOption);

    const QString name = dir_.filePath(QStringLiteral("usb-idle-%1-%2").arg(net).arg(byOption));
    // No --replug-after: the line comes back at the second signal.
    QStringList options{"--baud", "19200", "--ident", QString::fromLatin1(Ident), "--link", name};
    if (net)
        options << "--network"
                << "--address"
                << "5";
    SimProcess sim(options);
    QVERIFY(!sim.device.isEmpty());
    sim.device = name;
    QVERIFY(sim.open(net, net ? "5" : "0", 19200));
    sim.state.loading = false;  // start-up is over, as in the program
    Link& link = *sim.link;
    QCOMPARE(identify(link), Ident);

    // Pulled while nothing runs: the port closes, and nobody is told.
    QVERIFY(::kill(pid_t(sim.proc.processId()), SIGUSR1) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!sim.state.comopen, WaitMs);
    double cpu = 0;
    QVERIFY(waitForName(name, false, WaitMs));
    QTest::qWait(300);
    QVERIFY(staysMissing(name, 500, &cpu));
    QVERIFY2(cpu < MaxIdleCpu, qPrintable(QStringLiteral("%1 s CPU per second while the device was missing").arg(cpu)));
    QCOMPARE(sim.prompter.shown, QStringList());

    QVERIFY(::kill(pid_t(sim.proc.processId()), SIGUSR1) == 0);
    QVERIFY(waitForName(name, true, WaitMs));
    if (byOption) {
        // What a click on the chosen port option does.
        link.restorecomm();
        QVERIFY(sim.state.comopen);
    }
    QCOMPARE(identify(link), Ident);
    QVERIFY(sim.state.comopen);
    QCOMPARE(sim.prompter.shown, QStringList());
}

// The program started before the adapter was plugged in: the open finds no
// device. Every command that needs the port tries it again, says while it is
// missing that it cannot be opened, and once it is there opens it and goes on.
void TestReplug::missingAtStart()
{
    const QString name = dir_.filePath(QStringLiteral("usb-reader-plugged-late"));
    LinkState state;
    QtEventPump pump;
    ScriptedPrompter prompter;
    LinePort port;
    PortTap tap{port};
    PortMap ports;
    ports.setDevice(1, name);
    Link link(state, tap, prompter, pump, ports);
    state.comm.netModeOn = true;
    state.comm.addressText = QStringLiteral("5");
    state.comm.baud = 19200;
    state.net_mode = true;
    QVERIFY(!link.opencomm());
    state.loading = false;  // start-up is over, as in the program
    QCOMPARE(link.lastError().failure, OpenFailure::Missing);

    const QString missing = QStringLiteral("Unable to open comm port\rThere is no device %1.\r").arg(name);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(identify(link), QByteArray());
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY2(prompter.shown.constFirst().startsWith(missing), qPrintable(prompter.shown.constFirst()));
        QVERIFY(!state.comopen);
        prompter.clear();
    }

    SimProcess sim(
        {"--network", "--address", "5", "--baud", "19200", "--ident", QString::fromLatin1(Ident), "--link", name});
    QVERIFY2(!sim.device.isEmpty(), qPrintable(sim.openFailure()));
    QVERIFY(waitForName(name, true, WaitMs));
    QCOMPARE(identify(link), Ident);
    QVERIFY(state.comopen);
    QCOMPARE(prompter.shown, QStringList());
    link.closecomm();
}

QTEST_GUILESS_MAIN(TestReplug)
#include "tst_replug.moc"
