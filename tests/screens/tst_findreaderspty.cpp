// "Find Readers" against orv-sim on a real pseudo-terminal: the whole program
// as a user runs it (real QSerialPort adapter, Qt event pump), two readers on
// an RS-422 line at 19200 baud, every address checked in real time.

#include "app/program.h"
#include "screens/readerlist.h"
#include "cputime.h"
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
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    window.findChild<QPushButton*>(QStringLiteral("findReaders"))->click();
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    watch.stop();
    qInfo("full search: %.2f s, %.3f s CPU", seconds, cpu);

    // 125 silent addresses at 100 ms each, two readers answering twice.
    QVERIFY2(seconds >= 12.7 && seconds <= 20.0, qPrintable(QString::number(seconds)));
    // The waits sleep: next to no CPU for the 13 s.
    QVERIFY2(cpu <= 0.05 * seconds + 0.1, qPrintable(QString::number(cpu)));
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
