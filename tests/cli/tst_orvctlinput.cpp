// orvctl's file arguments as the built program meets them: what stands in the
// way of reading a file is named (never "no such file" for a file that is
// there), a named pipe is never waited on.

#include "orvctlrun.h"
#include "ptypair.h"
#include "specialfiles.h"
#include "tempfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace orv::test;

namespace {

using Run = orv::test::OrvctlRun;

/// orvctl with args; killed (status -1) if it has not ended after 30 s, so a
/// program waiting on a pipe fails the test instead of hanging it.
Run orvctl(const QStringList& args)
{
    return orv::test::runOrvctl(QStringLiteral(ORVCTL_PATH), args, 30000);
}

}  // namespace

class TestOrvctlInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noFileRefused_data();
    void noFileRefused();
    void unusablePortName();
    void nameThatIsNotUtf8();
    void interruptedLeavesNoLock();
};

void TestOrvctlInput::noFileRefused_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QStringList access{QStringLiteral("access"), QStringLiteral("download"), QStringLiteral("--record-size"),
                             QStringLiteral("8")};
    const QStringList schedule{QStringLiteral("schedule"), QStringLiteral("download")};
    for (const QStringList& command : {access, schedule}) {
        for (const SpecialKind& k : SpecialKinds)
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2 from a %3").arg(command[0], command[1], QLatin1String(k.name))))
                << command << QString::fromLatin1(k.name) << QString::fromLatin1(k.reason);
    }
}

// A usage error (status 2) naming the path and what it is, before the port is
// opened (the port named does not exist, which would be status 3).
void TestOrvctlInput::noFileRefused()
{
    QFETCH(QStringList, command);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempFiles files;
    const QString path = makeSpecial(files.dir, kind);
    if (path.isEmpty())
        QSKIP("this system cannot make that kind of path here");
    QStringList args{QStringLiteral("--port"), QStringLiteral("/nonexistent/tty")};
    args << command.mid(0, 2) << path << command.mid(2);
    const Run r = orvctl(args);
    unlockSpecial(files.dir);
    QCOMPARE(QString::fromLocal8Bit(r.err),
             QStringLiteral("orvctl: ") + path + QStringLiteral(": ") + reason + QLatin1Char('\n'));
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
}

// A --port that no device can be named is a usage error, before any open.
void TestOrvctlInput::unusablePortName()
{
    const Run r = orvctl({QStringLiteral("--port"), QStringLiteral("/dev/tty\x1bS0"), QStringLiteral("identify")});
    QCOMPARE(QString::fromLocal8Bit(r.err),
             QStringLiteral("orvctl: --port: the device name is not usable: it holds a control character\n"));
    QCOMPARE(r.status, 2);
}

// A file whose name is not UTF-8 is found and sent: the name keeps its bytes
// from the command line to the open (the shell makes the byte; QProcess would
// pass the arguments as UTF-8).
void TestOrvctlInput::nameThatIsNotUtf8()
{
    TempFiles files;
    const QByteArray raw = QFile::encodeName(files.dir.path()) + "/list\xff.txt";
    QFile file(files.dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("1234\r\n"), qint64(6));
    file.close();
    QCOMPARE(::rename(QFile::encodeName(file.fileName()).constData(), raw.constData()), 0);
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" --port /nonexistent/tty schedule download \"$1\"$(printf '\\377').txt"),
             QStringLiteral(ORVCTL_PATH), files.dir.path() + QStringLiteral("/list")});
    QVERIFY(p.waitForFinished(30000));
    // Found and read: the port is what fails, after the file was checked.
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 3);
    QVERIFY2(err.startsWith("orvctl: Unable to open comm port"), err.constData());
}

// SIGTERM (as SIGINT and SIGHUP) in the middle of a run ends what runs: the
// port is closed and its lock file removed, so that no lock is left behind
// (one left by another user, who ran orvctl with sudo, keeps everyone else
// off the device: "Permission error while locking the device").
void TestOrvctlInput::interruptedLeavesNoLock()
{
    orv::sim::PtyPair pty;
    QVERIFY(pty.open());
    QString name = pty.path.mid(QStringLiteral("/dev/").size());
    name = QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    auto lockFiles = [&name] {
        QStringList found;
        for (const char* folder : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
            const QString file = QString::fromLatin1(folder) + QLatin1Char('/') + name;
            if (QFile::exists(file) && !found.contains(QFileInfo(file).canonicalFilePath()))
                found << QFileInfo(file).canonicalFilePath();
        }
        return found;
    };
    // Nobody answers on the line: the presence checks of 126 readers take minutes.
    QProcess p;
    p.start(QStringLiteral(ORVCTL_PATH), {QStringLiteral("--port"), pty.path, QStringLiteral("--network"),
                                          QStringLiteral("on"), QStringLiteral("--address"), QStringLiteral("1-126"),
                                          QStringLiteral("--quiet"), QStringLiteral("identify")});
    QVERIFY(p.waitForStarted(30000));
    const qint64 pid = p.processId();
    // The lock files that name orvctl's process (another program's stale lock
    // of an earlier device of that name may be there too).
    auto orvctlLocks = [&] {
        QStringList found;
        for (const QString& file : lockFiles()) {
            QFile lock(file);
            if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == QByteArray::number(pid))
                found << file;
        }
        return found;
    };
    auto heldByOrvctl = [&] { return !orvctlLocks().isEmpty(); };
    QElapsedTimer waited;
    waited.start();
    while (!heldByOrvctl() && waited.elapsed() < 30000 && p.state() == QProcess::Running)
        QTest::qWait(20);
    QVERIFY2(heldByOrvctl(), "orvctl took no lock on the device");
    p.terminate();
    const bool ended = p.waitForFinished(30000);
    if (!ended)
        p.kill();
    const QStringList left = orvctlLocks();
    for (const QString& file : left)
        QFile::remove(file);
    QVERIFY(ended);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(left, QStringList());
}

QTEST_GUILESS_MAIN(TestOrvctlInput)
#include "tst_orvctlinput.moc"
