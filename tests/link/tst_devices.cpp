// The serial devices of this computer: stable names, matching names, and the
// group that owns a device.

#include "link/devices.h"
#include "ptypair.h"
#include "skip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

// Runs the lookups on real device nodes: pseudo-terminals take the place of serial adapters, so no
// hardware is needed. Both tests also pass paths that do not exist, for which the functions have
// to give a plain answer.
class TestDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stableNameFollowsTheSymlinks();
    void joinableGroup_data();
    void joinableGroup();
};

void TestDevices::stableNameFollowsTheSymlinks()
{
    // A folder of stable names as the system keeps it: symlinks to device nodes.
    sim::PtyPair a, b, c;
    QVERIFY(a.open() && b.open() && c.open());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString byId = dir.filePath(QStringLiteral("by-id"));
    QVERIFY(QDir().mkdir(byId));
    const QString nameA = byId + QStringLiteral("/usb-Maker_Adapter_A1-if00-port0");
    const QString nameB = byId + QStringLiteral("/usb-Maker_Adapter_B2-if00-port0");
    QVERIFY(QFile::link(a.path, nameA));
    // A relative link, as udev makes them.
    QVERIFY(QFile::link(QDir(byId).relativeFilePath(b.path), nameB));
    // A dangling link lies in the folder during the lookups below, which have to pass over it and
    // still find the two good names.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/gone"), byId + QStringLiteral("/usb-Unplugged")));

    QCOMPARE(stableName(a.path, byId), nameA);
    QCOMPARE(stableName(b.path, byId), nameB);
    QCOMPARE(stableName(c.path, byId), c.path);  // no stable name
    QCOMPARE(stableName(QStringLiteral("/nonexistent/ttyUSB9"), byId), QStringLiteral("/nonexistent/ttyUSB9"));
    QCOMPARE(stableName(a.path, dir.filePath(QStringLiteral("none"))), a.path);  // no folder of stable names

    QVERIFY(sameDevice(nameA, a.path));
    QVERIFY(sameDevice(b.path, nameB));
    QVERIFY(!sameDevice(nameA, b.path));
    // A network address is no file, so two of them have to match by their text alone.
    QVERIFY(sameDevice(QStringLiteral("tcp://host:4001"), QStringLiteral("tcp://host:4001")));
    // Missing paths have no node to compare, and that both fail to resolve must not make them the
    // same device. The next check reaches the same case through the dangling link.
    QVERIFY(!sameDevice(QStringLiteral("/nonexistent/x"), QStringLiteral("/nonexistent/y")));
    QVERIFY(!sameDevice(byId + QStringLiteral("/usb-Unplugged"), QStringLiteral("/nonexistent/y")));
}

void TestDevices::joinableGroup_data()
{
    QTest::addColumn<int>("gid");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("group");
    QTest::newRow("group may read and write") << 20 << 0660 << "dialout";
    // The group's octal digit needs both bits: 0620 gives it 2 (write), 0640 gives it 4 (read),
    // and 0660 gives it 4 + 2 = 6.
    QTest::newRow("group may only write") << 20 << 0620 << "";
    QTest::newRow("group may only read") << 20 << 0640 << "";
    // The mode alone would do here; it is gid 0 that makes the answer empty.
    QTest::newRow("superuser's group") << 0 << 0660 << "";
}

void TestDevices::joinableGroup()
{
    if (::geteuid() != 0)
        ORV_SKIP("needs root to hand a device node to another group");
    QFETCH(int, gid);
    QFETCH(int, mode);
    QFETCH(QString, group);
    if (gid != 0 && !::getgrgid(gid_t(gid)))
        ORV_SKIP("this system has no group dialout (gid 20)");
    sim::PtyPair pty;
    QVERIFY(pty.open());
    const QByteArray path = QFile::encodeName(pty.path);
    QCOMPARE(::chown(path.constData(), 0, gid_t(gid)), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    // The orv:: is needed: inside the class the plain name finds this test slot, which takes no
    // argument and hides the function under test.
    QCOMPARE(orv::joinableGroup(pty.path), group);
    QCOMPARE(orv::joinableGroup(QStringLiteral("/nonexistent/ttyUSB9")), QString());
}

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
