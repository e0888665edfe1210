// "Find Readers" against orv-sim on a real pseudo-terminal: the whole program
// as a user runs it (real QSerialPort adapter, Qt event pump), two readers on
// an RS-422 line at 19200 baud, every address checked in real time.

#include "app/program.h"
#include "cputime.h"
#include "screens/readerlist.h"
#include "simprocess.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {
/// The waits the search must make: 125 silent addresses at the presence
/// check's 100 ms each, less a millisecond each for the timer's rounding.
constexpr int SilentWaitsMs = 125 * (100 - 1);
/// After this long the search counts as hung and the window is closed: several
/// times what it takes on a quiet machine (12.7 s), room for a busy one.
constexpr int WatchdogMs = 60'000;
/// CPU per wall second above which the waits count as a spin.
constexpr double SpinCpuPerSecond = 0.2;
}  // namespace

class TestFindReadersPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsBothReaders();
};

void TestFindReadersPty::findsBothReaders()
{
    SimProcess sim({"--network", "--address", "3,7", "--baud", "19200", "--ident", "W READER 1"});
    QVERIFY(!sim.device.isEmpty());
    PortMap ports;
    ports.setDevice(1, sim.device);
    DesktopProgram desktop(ports);
    MainWindow& window = desktop.program.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(desktop.state.comopen);
    auto* on = window.findChild<QRadioButton*>(QStringLiteral("Option2"));
    auto* baud = window.findChild<QRadioButton*>(QStringLiteral("Option21"));
    QVERIFY(on && baud);
    on->click();
    baud->click();
    QVERIFY(desktop.state.comm.netModeOn);
    QCOMPARE(desktop.state.comm.baud, 19200);
    QVERIFY(desktop.state.comopen);

    int progressSeen = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto* p = window.findChild<QProgressDialog*>(QStringLiteral("findReadersProgress")); p && p->isVisible())
            progressSeen = qMax(progressSeen, p->value());
    });
    watch.start(200);
    // A search that does not end is ended as closing the window ends it.
    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        hung = true;
        window.close();
    });
    watchdog.start(WatchdogMs);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    window.findChild<QPushButton*>(QStringLiteral("findReaders"))->click();
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    watch.stop();
    watchdog.stop();
    qInfo("full search: %.2f s, %.3f s CPU", seconds, cpu);

    QVERIFY2(!hung, "the search did not end");
    // Every silent address was given its full wait.
    QVERIFY2(seconds * 1000 >= SilentWaitsMs, qPrintable(QString::number(seconds)));
    // The waits sleep: a spin would cost about a CPU second per second.
    QVERIFY2(cpu <= SpinCpuPerSecond * seconds, qPrintable(QString::number(cpu)));
    QVERIFY(progressSeen > 100);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("foundReaders"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Address 3: W READER 1"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Address 7: W READER 1"));
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTRY_VERIFY(!window.findChild<ReaderListDialog*>(QStringLiteral("findReadersResult")));
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Text6"))->text(), QStringLiteral("7"));
    QCOMPARE(desktop.state.comm.addressText, QStringLiteral("7"));
    window.close();
}

QTEST_MAIN(TestFindReadersPty)
#include "tst_findreaderspty.moc"
