// Ports that do not open, on real devices: the message says why and what to
// do. Runs the program's own port and link on pseudo-terminals made
// unreachable in each way a user meets: no such device, a device the user may
// not use, a device another program holds.
//
// The program is also its own helper: "--open DEVICE" opens DEVICE as the
// program does and prints the message shown (run as another user where the
// case needs one), "--hold DEVICE" holds DEVICE open as another program would
// until its input closes. A serial program that locks its device with flock
// is played by util-linux's flock(1).

#include "link/devices.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "ptypair.h"
#include "scriptedprompter.h"
#include "skip.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>

#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

/// Opens device as port 1 the way a click on the port option does; the
/// message shown, empty when it opened.
QString openMessage(const QString& device, OpenFailure* failure = nullptr)
{
    LinkState state;
    ScriptedPrompter prompter;
    QtEventPump pump;
    QtSerialPort port;
    PortMap ports;
    ports.setDevice(1, device);
    Link link(state, port, prompter, pump, ports);
    state.loading = false;
    link.restorecomm();
    if (failure)
        *failure = link.lastError().failure;
    link.closecomm();
    return prompter.shown.value(0);
}

/// The user the permission cases run as: "nobody", which is in no group that
/// owns a device.
constexpr uid_t OtherUid = 65534;
constexpr gid_t OtherGid = 65534;

/// Runs this program as the other user with "--open device"; what it printed,
/// or a null string when it could not run.
QString openAsOtherUser(const QString& device)
{
    QProcess p;
    p.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(OtherGid) != 0 || ::setuid(OtherUid) != 0)
            ::_exit(97);
    });
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), device});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A pseudo-terminal whose device node belongs to owner:group with mode.
bool ownDevice(const sim::PtyPair& pty, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray path = QFile::encodeName(pty.path);
    return ::chown(path.constData(), owner, group) == 0 && ::chmod(path.constData(), mode) == 0;
}

const QString InUse = QStringLiteral(
    "Unable to open comm port\r%1 is in use by another program.\rClose that program, then choose the port again.");

/// Starts holder on device: the program's own "--hold DEVICE", or flock(1)
/// holding the device's flock. Either prints "holding" once it holds the
/// device and lets go when its input closes (also when the test fails
/// half-way: the QProcess closes it on destruction).
bool startHolder(QProcess& holder, const QString& kind, const QString& device)
{
    if (kind == QLatin1String("lock file"))
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), device});
    else
        holder.start(QStringLiteral("flock"),
                     {device, QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo holding; exec cat")});
    return holder.waitForReadyRead(30000) && holder.readLine() == QByteArray("holding\n");
}

/// What `flock -n device true` ends with: 0 when it took the lock, 1 when
/// another holds it.
int flockExit(const QString& device)
{
    QProcess p;
    p.start(QStringLiteral("flock"), {QStringLiteral("-n"), device, QStringLiteral("true")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

QStringList presentNames()
{
    QStringList names;
    for (const PortInfo& p : presentPorts())
        names << p.device;
    return names;
}

}  // namespace

class TestOpenErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingDevice();
    void noPermission_data();
    void noPermission();
    void heldByAnotherProgram_data();
    void heldByAnotherProgram();
    void othersFindItLocked();
    void secondPortOfThisProgram();
    void lockOfAnEndedProgramNotRemovable();
    void openedForExclusiveUse();
    void anOpenableDeviceSaysNothing();
    void lockOfAKilledProgram();
    void unusableDeviceName_data();
    void unusableDeviceName();
};

void TestOpenErrors::missingDevice()
{
    OpenFailure failure = OpenFailure::None;
    const QString device = QStringLiteral("/nonexistent/orv-openerrors-port");
    const QString shown = openMessage(device, &failure);
    QCOMPARE(failure, OpenFailure::Missing);
    const QStringList present = presentNames();
    QCOMPARE(shown, QStringLiteral("Unable to open comm port\rThere is no device /nonexistent/orv-openerrors-port.\r")
                        + (present.isEmpty() ? QStringLiteral("No serial ports are present.")
                                             : QStringLiteral("Ports present: ") + present.join(QStringLiteral(", "))));
}

void TestOpenErrors::noPermission_data()
{
    QTest::addColumn<int>("gid");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("advice");  // %1: the device
    // The group may read and write: joining it is the answer.
    QTest::newRow("group dialout")
        << 20 << 0660
        << "No permission to use %1: it belongs to the group dialout, which you are not a "
           "member of.\rJoin the group with \"sudo usermod -aG dialout $USER\", then log out "
           "and log in again.";
    // Joining would not help: the group may not read it, or it is the superuser's.
    QTest::newRow("group may only write") << 20 << 0620
                                          << "No permission to use %1.\rAsk the administrator of this computer for "
                                             "access to it.";
    QTest::newRow("superuser's group") << 0 << 0660
                                       << "No permission to use %1.\rAsk the administrator of this computer for access "
                                          "to it.";
}

void TestOpenErrors::noPermission()
{
    if (::geteuid() != 0)
        ORV_SKIP("needs root: the device is handed to a group and opened as another user (nobody)");
    QFETCH(int, gid);
    QFETCH(int, mode);
    QFETCH(QString, advice);
    if (gid != 0 && !::getgrgid(gid_t(gid)))
        ORV_SKIP("this system has no group dialout (gid 20)");
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QVERIFY(ownDevice(pty, 0, gid_t(gid), mode_t(mode)));
    const QString shown = openAsOtherUser(pty.path);
    QVERIFY2(!shown.isNull(), "the helper did not run as the other user");
    QCOMPARE(shown, QStringLiteral("Unable to open comm port\r") + advice.arg(pty.path));
}

void TestOpenErrors::heldByAnotherProgram_data()
{
    QTest::addColumn<QString>("holder");
    // A program that opens its ports as this one does: its lock file.
    QTest::newRow("lock file") << QStringLiteral("lock file");
    // A serial program that takes the device's flock (as terminal programs do).
    QTest::newRow("flock") << QStringLiteral("flock");
}

void TestOpenErrors::heldByAnotherProgram()
{
    // Another program holds the device: its lock stops the open, also for root.
    QFETCH(QString, holder);
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QProcess other;
    QVERIFY(startHolder(other, holder, pty.path));
    OpenFailure failure = OpenFailure::None;
    const QString shown = openMessage(pty.path, &failure);
    QCOMPARE(failure, OpenFailure::Busy);
    QCOMPARE(shown, InUse.arg(pty.path));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(30000));
    // Closed by the other program, the device opens.
    QCOMPARE(openMessage(pty.path), QString());
}

void TestOpenErrors::othersFindItLocked()
{
    // While the port is open the device's flock is taken: another serial
    // program that asks for it is refused, until the port closes.
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QCOMPARE(flockExit(pty.path), 0);
    QtSerialPort port;
    port.setDevice(pty.path);
    QVERIFY(port.open());
    QCOMPARE(flockExit(pty.path), 1);
    port.close();
    QCOMPARE(flockExit(pty.path), 0);
}

void TestOpenErrors::secondPortOfThisProgram()
{
    // Two ports of one program on one device: the second is refused as busy
    // while the first holds it, and opens once the first has closed.
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QtSerialPort first;
    first.setDevice(pty.path);
    QVERIFY(first.open());
    OpenFailure failure = OpenFailure::None;
    QCOMPARE(openMessage(pty.path, &failure), InUse.arg(pty.path));
    QCOMPARE(failure, OpenFailure::Busy);
    QVERIFY(first.isOpen());
    QCOMPARE(flockExit(pty.path), 1);  // the refused one took nothing from the first
    first.close();
    QCOMPARE(openMessage(pty.path), QString());
}

void TestOpenErrors::lockOfAnEndedProgramNotRemovable()
{
    // The lock file of a program that has ended, which this user may not
    // remove (the superuser's, in a shared lock folder): nothing holds the
    // device, so the user is told neither that it is in use nor that the
    // device is barred, but what stands in the way.
    if (::geteuid() != 0)
        ORV_SKIP("needs root: the lock file is the superuser's and the device is opened as another user (nobody)");
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QVERIFY(ownDevice(pty, 0, 0, 0666));
    QProcess holder;
    QVERIFY(startHolder(holder, QStringLiteral("lock file"), pty.path));
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    // Its open device stayed for exclusive use, since this test keeps the
    // line open; a device's last close ends that.
    QCOMPARE(::ioctl(pty.slave, TIOCNXCL), 0);
    QString lockName = pty.path.mid(QStringLiteral("/dev/").size());
    lockName = QStringLiteral("LCK..") + lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString left;
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
        const QString file = QString::fromLatin1(folder) + QLatin1Char('/') + lockName;
        if (QFile::exists(file)) {
            left = file;
            break;
        }
    }
    QVERIFY2(!left.isEmpty(), "the killed program left no lock file");
    const QFileInfo folder(QFileInfo(left).path());
    if (!(folder.permissions() & QFileDevice::WriteOther)
        || !(QFile::permissions(folder.filePath()) & QFileDevice::ExeOther))
        ORV_SKIP("the lock folder is not shared with other users here");
    const QString shown = openAsOtherUser(pty.path);
    QFile::remove(left);
    QVERIFY2(!shown.isNull(), "the helper did not run as the other user");
    QCOMPARE(shown, QStringLiteral("Unable to open comm port\rCannot open %1: the lock file %2 of a program that has "
                                   "ended cannot be removed")
                        .arg(pty.path, left));
}

void TestOpenErrors::openedForExclusiveUse()
{
    // A program holds the device for exclusive use (TIOCEXCL). The system lets
    // root open it all the same, so as root the open is made as another user.
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QVERIFY(ownDevice(pty, ::geteuid(), ::getegid(), 0666));
    QCOMPARE(::ioctl(pty.slave, TIOCEXCL), 0);
    const QString expected = QStringLiteral("Unable to open comm port\r%1 is in use by another program.\rClose that "
                                            "program, then choose the port again.")
                                 .arg(pty.path);
    if (::geteuid() == 0) {
        QCOMPARE(openAsOtherUser(pty.path), expected);
        QCOMPARE(openMessage(pty.path), QString());  // root is not stopped
    } else {
        QCOMPARE(openMessage(pty.path), expected);
    }
    QCOMPARE(::ioctl(pty.slave, TIOCNXCL), 0);
}

void TestOpenErrors::anOpenableDeviceSaysNothing()
{
    sim::PtyPair pty;
    QVERIFY(pty.open());
    OpenFailure failure = OpenFailure::Other;
    QCOMPARE(openMessage(pty.path, &failure), QString());
    QCOMPARE(failure, OpenFailure::None);
}

void TestOpenErrors::lockOfAKilledProgram()
{
    // A program killed while it holds the device (as a killed orvctl) leaves
    // its lock file behind, naming a process that is gone: the next open
    // finds it stale and opens the device.
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), pty.path});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine(), QByteArray("holding\n"));
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QString lockName = pty.path.mid(QStringLiteral("/dev/").size());
    lockName = QStringLiteral("LCK..") + lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList left;
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
        const QString file = QString::fromLatin1(folder) + QLatin1Char('/') + lockName;
        if (QFile::exists(file))
            left << file;
    }
    QVERIFY2(!left.isEmpty(), "the killed program left no lock file");
    OpenFailure failure = OpenFailure::Other;
    QCOMPARE(openMessage(pty.path, &failure), QString());
    QCOMPARE(failure, OpenFailure::None);
}

void TestOpenErrors::unusableDeviceName_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a NUL") << QStringLiteral("/dev/tt") + QChar(0) + QStringLiteral("yS0")
                           << QStringLiteral("it holds a control character");
    QTest::newRow("an escape") << QStringLiteral("/dev/tty\x1bS0") << QStringLiteral("it holds a control character");
    QTest::newRow("4097 characters") << QStringLiteral("/dev/") + QString(4092, QLatin1Char('x'))
                                     << QStringLiteral("it is longer than 4096 characters");
}

void TestOpenErrors::unusableDeviceName()
{
    // A name no device can have is not opened at all: a NUL would cut it short
    // for the system, and the serial port's lock file with it (a lock named
    // after the part before the NUL, which every later open then trips over).
    QFETCH(QString, device);
    QFETCH(QString, reason);
    OpenFailure failure = OpenFailure::None;
    QCOMPARE(openMessage(device, &failure), QStringLiteral("Unable to open comm port\rCannot open ") + device
                                                + QStringLiteral(": The device name is not usable: ") + reason);
    QCOMPARE(failure, OpenFailure::Other);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--open")) {
        std::fputs(openMessage(args[2]).toUtf8().constData(), stdout);
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--hold")) {
        QtSerialPort port;
        port.setDevice(args[2]);
        if (!port.open())
            return 1;
        std::fputs("holding\n", stdout);
        std::fflush(stdout);
        // Until the test closes this program's input.
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        return 0;
    }
    TestOpenErrors t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_openerrors.moc"
