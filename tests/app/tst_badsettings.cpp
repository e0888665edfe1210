// Both programs start on settings that cannot be used: a device name with a
// NUL or another control character, a name too long, a settings file that is
// too large, a named pipe or a folder. Each is left out with one line on
// stderr and the default used; nothing waits on the file. The built programs
// run with a home and configuration folder of their own. And the window, ended
// by a signal, closes its port and leaves no lock file behind.

#include "ptypair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

/// A home and configuration folders of the test's own, and the settings file
/// the programs read there.
struct Home {
    QTemporaryDir dir;
    QString config() const { return dir.filePath(QStringLiteral("config")); }
    QString settingsFile() const { return config() + QStringLiteral("/ORV/ORV.conf"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("system")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        return env;
    }
};

/// Makes the settings file as the case says: "fifo", "folder", or a file of content.
bool makeSettings(const Home& home, const QString& kind, const QByteArray& content)
{
    QDir().mkpath(home.config() + QStringLiteral("/ORV"));
    const QString path = home.settingsFile();
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

struct Started {
    bool started = false;  ///< reached its first output
    int status = -1;       ///< exit code, -1 when killed or crashed
    QByteArray err;
};

/// orvctl --help: it reads the settings (port 1's device is its --port
/// default), then prints its help. Killed after 30 s.
Started orvctlHelp(const Home& home)
{
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(QStringLiteral(ORVCTL_PATH), {QStringLiteral("--help")});
    Started s;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.started = p.readAllStandardOutput().startsWith("Usage:");
    s.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.err = p.readAllStandardError();
    return s;
}

/// The window with its simulated reader on port 1: started once it says so
/// (after the settings are read); then ended.
Started orvWindow(const Home& home)
{
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(QStringLiteral(ORV_PATH), {QStringLiteral("--simulate")});
    Started s;
    QByteArray out;
    while (!out.contains("Simulated reader on ") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    s.started = out.contains("Simulated reader on ");
    // The window has been built and shown when it still runs a moment later.
    if (s.started)
        s.started = !p.waitForFinished(1000);
    p.kill();
    p.waitForFinished();
    s.err = p.readAllStandardError();
    return s;
}

}  // namespace

class TestBadSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bothStart_data();
    void bothStart();
    void windowEndedBySignalLeavesNoLock();
};

void TestBadSettings::bothStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");  ///< after "PROGRAM: "; FILE stands for the settings file
    const QString badName =
        QStringLiteral("ports/1 in FILE ignored (it holds a control character); port 1 is /dev/ttyS0");
    const QString ignored = QStringLiteral("settings file FILE ignored (%1); the default devices are used");
    for (const char* program : {"orv", "orvctl"}) {
        const QString p = QString::fromLatin1(program);
        QTest::newRow(qPrintable(p + QStringLiteral(", a NUL in a device name")))
            << p << "file" << QByteArray("[ports]\n1=/dev/tt\\0yS0\n") << badName;
        QTest::newRow(qPrintable(p + QStringLiteral(", a control character in a device name")))
            << p << "file" << QByteArray("[ports]\n1=/dev/tty\x1bS0\n") << badName;
        QTest::newRow(qPrintable(p + QStringLiteral(", a device name too long")))
            << p << "file" << QByteArray("[ports]\n1=/dev/" + QByteArray(5000, 'x') + "\n")
            << QStringLiteral("ports/1 in FILE ignored (it is longer than 4096 characters); port 1 is /dev/ttyS0");
        QTest::newRow(qPrintable(p + QStringLiteral(", a 5 MB value")))
            << p << "file" << QByteArray("[ports]\n2=/dev/" + QByteArray(5 * 1024 * 1024, 'x') + "\n")
            << ignored.arg(QStringLiteral("It is larger than 65536 bytes"));
        QTest::newRow(qPrintable(p + QStringLiteral(", a named pipe")))
            << p << "fifo" << QByteArray() << ignored.arg(QStringLiteral("It is a named pipe (FIFO), not a file"));
        QTest::newRow(qPrintable(p + QStringLiteral(", a folder")))
            << p << "folder" << QByteArray() << ignored.arg(QStringLiteral("It is a folder, not a file"));
        QTest::newRow(qPrintable(p + QStringLiteral(", good settings")))
            << p << "file" << QByteArray("[ports]\n2=/dev/ttyUSB7\n") << QString();
    }
}

void TestBadSettings::bothStart()
{
    QFETCH(QString, program);
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    Home home;
    QVERIFY(makeSettings(home, kind, content));
    const Started s = program == QLatin1String("orv") ? orvWindow(home) : orvctlHelp(home);
    QVERIFY2(s.started, s.err.constData());
    if (program == QLatin1String("orvctl"))
        QCOMPARE(s.status, 0);
    const QString expected = warning.isEmpty()
                                 ? QString()
                                 : program + QStringLiteral(": ")
                                       + QString(warning).replace(QStringLiteral("FILE"), home.settingsFile())
                                       + QLatin1Char('\n');
    QCOMPARE(QString::fromLocal8Bit(s.err), expected);
}

void TestBadSettings::windowEndedBySignalLeavesNoLock()
{
    orv::sim::PtyPair pty;
    QVERIFY(pty.open());
    QString name = pty.path.mid(QStringLiteral("/dev/").size());
    name = QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    Home home;
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(QStringLiteral(ORV_PATH), {QStringLiteral("--port"), QStringLiteral("1=") + pty.path});
    QVERIFY(p.waitForStarted(30000));
    const qint64 pid = p.processId();
    // The lock files of the device that name the window's process.
    auto locks = [&] {
        QStringList found;
        for (const char* folder : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
            QFile lock(QString::fromLatin1(folder) + QLatin1Char('/') + name);
            if (lock.open(QIODevice::ReadOnly) && lock.readLine().trimmed() == QByteArray::number(pid))
                found << QFileInfo(lock.fileName()).canonicalFilePath();
        }
        found.removeDuplicates();
        return found;
    };
    QElapsedTimer waited;
    waited.start();
    while (locks().isEmpty() && waited.elapsed() < 30000 && p.state() == QProcess::Running)
        QTest::qWait(20);
    QVERIFY2(!locks().isEmpty(), "the window took no lock on its port");
    p.terminate();
    const bool ended = p.waitForFinished(30000);
    if (!ended)
        p.kill();
    const QStringList left = locks();
    for (const QString& file : left)
        QFile::remove(file);
    QVERIFY(ended);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(left, QStringList());
}

QTEST_GUILESS_MAIN(TestBadSettings)
#include "tst_badsettings.moc"
