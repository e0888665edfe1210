// The link end to end: the real QSerialPort adapter and Qt event pump on a
// pseudo-terminal served by the orv-sim program.

#include "link/link.h"
#include "link/linkstate.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "simprocess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <memory>

#include <termios.h>

using namespace orv;
using namespace orv::test;

namespace {
// The speed the OS holds for the open port. (A pseudo-terminal keeps the speed
// but always reports 8 data bits and no parity, so only the speed is read here.)
int baudByOs(qintptr handle)
{
    termios t{};
    if (handle < 0 || tcgetattr(int(handle), &t) != 0)
        return -1;
    const std::pair<speed_t, int> speeds[] = {
        {B1200, 1200}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600}, {B19200, 19200}};
    for (const auto& [code, rate] : speeds) {
        if (cfgetospeed(&t) == code)
            return rate;
    }
    return 0;
}
}  // namespace

class TestE2ELink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presenceNetworkOn();
    void presenceNetworkOff();
    void silentReaderAbout100ms();
    void sendCommandAcknowledged_data();
    void sendCommandAcknowledged();
    void getackAfterOwnFrame();
    void appliedSettingsAreTheString_data();
    void appliedSettingsAreTheString();
    void openFailureCarriesTheOsReason();
    void lostLineCarriesTheOsReason();
    void wakeupWithNothingToReadKeepsTheLine();
};

void TestE2ELink::presenceNetworkOn()
{
    SimProcess sim({"--network", "--address", "5", "--ident", "W READER 1.0"});
    QVERIFY(sim.open(true, "5"));
    QVERIFY(sim.link->reader_connected());
    QCOMPARE(sim.state.reply_buf, QByteArray("W READER 1.0"));
    QCOMPARE(sim.received(2), (QStringList{"85 02 56 03", "06"}));
    QVERIFY(sim.prompter.shown.isEmpty());
}

void TestE2ELink::presenceNetworkOff()
{
    SimProcess sim({"--ident", "W READER 1"});
    QVERIFY(sim.open(false, "0"));
    QVERIFY(sim.link->reader_connected());
    QCOMPARE(sim.state.reply_buf, QByteArray("W READER 1"));
    QCOMPARE(sim.received(1), QStringList{"56 0D"});
    // No ACK goes back in Network Mode Off: the next command is the next thing
    // the reader receives (an ACK would have come before it, in its frame).
    const bool again = sim.link->reader_connected();
    QCOMPARE(sim.received(2), (QStringList{"56 0D", "56 0D"}));
    QVERIFY(again);
}

void TestE2ELink::silentReaderAbout100ms()
{
    SimProcess sim({"--network", "--address", "5", "--silent"});
    QVERIFY(sim.open(true, "5"));
    QElapsedTimer t;
    t.start();
    QVERIFY(!sim.link->reader_connected());
    const qint64 ms = t.elapsed();
    // At least the 100 ms the presence check waits for the first character: the
    // wait ends on a deadline of the same monotonic clock, so never early. At
    // most ten times that, for a busy machine; the exact 100 ms holds on
    // virtual time.
    QVERIFY2(ms >= 100 && ms < 1000, qPrintable(QString::number(ms)));
}

void TestE2ELink::sendCommandAcknowledged_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("ok");
    QTest::newRow("ACK") << QStringList{"--network", "--address", "5"} << true;
    QTest::newRow("no ACK") << QStringList{"--network", "--address", "5", "--no-ack"} << false;
    QTest::newRow("other character first") << QStringList{"--network", "--address", "5", "--junk-before-ack"} << false;
    // A reader at 9600 baud answering with gaps still acknowledges within 200 ms.
    QTest::newRow("slow line") << QStringList{"--network", "--address", "5", "--baud", "9600"} << true;
}

void TestE2ELink::sendCommandAcknowledged()
{
    QFETCH(QStringList, options);
    QFETCH(bool, ok);
    SimProcess sim(options);
    QVERIFY(sim.open(true, "5"));
    sim.link->send_command("T5678", true);
    QCOMPARE(sim.state.cmd_ok, ok);
    QCOMPARE(sim.prompter.shown, ok ? QStringList() : QStringList{"Reader does not acknowledge command"});
    QCOMPARE(sim.received(1), QStringList{"85 02 54 35 36 37 38 03"});
}

void TestE2ELink::getackAfterOwnFrame()
{
    SimProcess sim({"--network", "--address", "5", "--baud", "9600"});
    QVERIFY(sim.open(true, "5"));
    QVERIFY(sim.link->setnetaddr());
    sim.link->emptyReceive();
    sim.link->write(sim.link->frame("s1"));
    QVERIFY(sim.link->getack());
}

void TestE2ELink::appliedSettingsAreTheString_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QString>("expected");
    for (int baud : {1200, 2400, 4800, 9600, 19200}) {
        for (char parity : {'N', 'E', 'O'}) {
            for (int bits : {7, 8}) {
                const QString text = QStringLiteral("%1,%2,%3,1").arg(baud).arg(QLatin1Char(parity)).arg(bits);
                QTest::newRow(qPrintable(text)) << baud << parity << bits << text;
            }
        }
    }
}

void TestE2ELink::appliedSettingsAreTheString()
{
    QFETCH(int, baud);
    QFETCH(char, parity);
    QFETCH(int, dataBits);
    QFETCH(QString, expected);
    SimProcess sim({});
    sim.state.comm.parity = parity;
    sim.state.comm.dataBits = dataBits;
    QVERIFY(sim.open(false, "0", baud));
    QCOMPARE(sim.state.comm.settingsString(), expected);
    QCOMPARE(sim.port.settings(), expected);
    QCOMPARE(sim.port.serial().applied(), expected);
    QCOMPARE(baudByOs(sim.port.serial().handle()), baud);
}

void TestE2ELink::openFailureCarriesTheOsReason()
{
    LinkState state;
    state.loading = false;
    QtEventPump pump;
    ScriptedPrompter prompter;
    QtSerialPort port;
    PortMap ports;
    ports.setDevice(1, QStringLiteral("/nonexistent/orv-e2e-port"));
    Link link(state, port, prompter, pump, ports);
    link.restorecomm();
    QVERIFY(!state.comopen);
    QStringList present;
    for (const PortInfo& p : presentPorts())
        present << p.device;
    QCOMPARE(prompter.shown, QStringList{"Unable to open comm port\rThere is no device /nonexistent/orv-e2e-port.\r"
                                         + (present.isEmpty() ? QStringLiteral("No serial ports are present.")
                                                              : QStringLiteral("Ports present: ")
                                                                    + present.join(QStringLiteral(", ")))});
    QCOMPARE(link.lastError().failure, OpenFailure::Missing);
    QCOMPARE(link.lastError().what, LinkError::What::Open);
    QCOMPARE(link.lastError().device, QStringLiteral("/nonexistent/orv-e2e-port"));
    QCOMPARE(link.lastError().reason, QStringLiteral("No such file or directory"));
    QCOMPARE(link.lastError().text(),
             QStringLiteral("Cannot open /nonexistent/orv-e2e-port: No such file or directory"));
}

void TestE2ELink::lostLineCarriesTheOsReason()
{
    SimProcess sim({});
    QVERIFY(sim.open(false, "0"));
    // The other end goes away as a pulled adapter does: the line reads as end of
    // file, and the port is closed once instead of failing on every event.
    sim.proc.kill();
    QVERIFY(sim.proc.waitForFinished(HelperWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!sim.state.comopen, 10000);
    QCOMPARE(sim.link->lastError().what, LinkError::What::Lost);
    QCOMPARE(sim.link->lastError().device, sim.device);
    QCOMPARE(sim.link->lastError().reason, QStringLiteral("The device stopped delivering data (unplugged or closed)"));
    QVERIFY(sim.prompter.shown.isEmpty());
}

void TestE2ELink::wakeupWithNothingToReadKeepsTheLine()
{
    SimProcess sim({"--ident", "ORV TEST"});
    QVERIFY(sim.open(false, "0"));
    // The event loop may wake the port's reader for bytes that another read
    // has taken already (or for none at all): the read then finds nothing
    // ("Resource temporarily unavailable"), which QSerialPort reports as an
    // error of the device. The line is not lost by it.
    QSocketNotifier* reader = nullptr;
    for (QSocketNotifier* n : sim.port.serial().findChildren<QSocketNotifier*>())
        reader = n->type() == QSocketNotifier::Read ? n : reader;
    QVERIFY(reader);
    for (int i = 0; i < 3; ++i) {
        QEvent wake(QEvent::SockAct);
        QCoreApplication::sendEvent(reader, &wake);
    }
    QCoreApplication::processEvents();
    QVERIFY(reader->isEnabled());
    QVERIFY(sim.state.comopen);
    QVERIFY(sim.port.isOpen());
    QVERIFY(sim.link->lastError().what != LinkError::What::Lost);
    // And the port still reads, by readyRead as by a count: the identification.
    int readyReads = 0;
    connect(&sim.port, &SerialPort::readyRead, this, [&] { ++readyReads; });
    sim.port.write(QByteArrayLiteral("V\r"));
    QTRY_VERIFY_WITH_TIMEOUT(readyReads > 0, 10000);
    QByteArray reply;
    QTRY_VERIFY_WITH_TIMEOUT((reply += drainPort(sim.port)).endsWith('\r'), 10000);
    QCOMPARE(reply, QByteArray("ORV TEST\r"));
    QVERIFY(sim.prompter.shown.isEmpty());
}

QTEST_MAIN(TestE2ELink)
#include "tst_e2e_link.moc"
