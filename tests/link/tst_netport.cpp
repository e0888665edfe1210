// The port on a serial server, against an in-process TCP server: connections
// that cannot be made say why (and the connect runs the event loop for at
// most its time-out), a dropped connection is a lost port, reported once, and
// the program's port picks its line by the device string.

#include "cputime.h"
#include "link/lineport.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "link/qteventpump.h"
#include "scriptedprompter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orv;

namespace {
/// A loopback port where nothing listens.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
}  // namespace

class TestNetPort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addresses_data();
    void addresses();
    void openErrors_data();
    void openErrors();
    void refusedOpenTellsTheUser();
    void connectTimesOutRunningTheEventLoop();
    void droppedConnectionIsLostOnce();
    void linePortPicksTheLine();
};

void TestNetPort::addresses_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("tcp") << "tcp://10.0.0.7:4001" << true << false << "10.0.0.7" << 4001;
    QTest::newRow("rfc2217 name") << "rfc2217://serial-server.local:7000" << true << true << "serial-server.local" << 7000;
    QTest::newRow("upper case") << "RFC2217://host:1" << true << true << "host" << 1;
    QTest::newRow("ipv6") << "tcp://[::1]:2000" << true << false << "::1" << 2000;
    QTest::newRow("no port") << "tcp://host" << false << false << "" << 0;
    QTest::newRow("port 0") << "tcp://host:0" << false << false << "" << 0;
    QTest::newRow("port too big") << "tcp://host:65536" << false << false << "" << 0;
    QTest::newRow("no host") << "rfc2217://:4000" << false << false << "" << 0;
    QTest::newRow("path") << "tcp://host:4000/dev/ttyS0" << false << false << "" << 0;
    QTest::newRow("other scheme") << "telnet://host:23" << false << false << "" << 0;
    QTest::newRow("device path") << "/dev/ttyUSB0" << false << false << "" << 0;
}

void TestNetPort::addresses()
{
    QFETCH(QString, device);
    QFETCH(bool, valid);
    QFETCH(bool, rfc2217);
    QFETCH(QString, host);
    QFETCH(int, port);
    const std::optional<NetAddress> a = NetAddress::parse(device);
    QCOMPARE(a.has_value(), valid);
    if (!a)
        return;
    QCOMPARE(a->kind == NetAddress::Kind::Rfc2217, rfc2217);
    QCOMPARE(a->host, host);
    QCOMPARE(int(a->port), port);
}

void TestNetPort::openErrors_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("error");
    const quint16 p = closedPort();
    QTest::newRow("refused") << QStringLiteral("tcp://127.0.0.1:%1").arg(p) << "9600,N,8,1"
                             << QStringLiteral("Connection refused by 127.0.0.1:%1").arg(p);
    QTest::newRow("refused rfc2217") << QStringLiteral("rfc2217://127.0.0.1:%1").arg(p) << "9600,N,8,1"
                                     << QStringLiteral("Connection refused by 127.0.0.1:%1").arg(p);
    QTest::newRow("unknown host") << "tcp://no-such-host.invalid:4000" << "9600,N,8,1"
                                  << "Unknown host no-such-host.invalid";
    QTest::newRow("no port") << "rfc2217://127.0.0.1" << "9600,N,8,1"
                             << "Not a network address (tcp://HOST:PORT or rfc2217://HOST:PORT): rfc2217://127.0.0.1";
    QTest::newRow("bad settings") << "tcp://127.0.0.1:4000" << "9600,X,8,1" << "Bad line settings \"9600,X,8,1\"";
}

void TestNetPort::openErrors()
{
    QFETCH(QString, device);
    QFETCH(QString, settings);
    QFETCH(QString, error);
    NetPort port;
    port.setDevice(device);
    port.setSettings(settings);
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QCOMPARE(port.errorString(), error);
    QCOMPARE(port.bytesWaiting(), 0);
    QCOMPARE(port.readByte(), -1);
}

void TestNetPort::refusedOpenTellsTheUser()
{
    const quint16 p = closedPort();
    LinkState state;
    state.loading = false;
    QtEventPump pump;
    test::ScriptedPrompter prompter;
    LinePort port;
    PortMap ports;
    ports.setDevice(1, QStringLiteral("tcp://127.0.0.1:%1").arg(p));
    Link link(state, port, prompter, pump, ports);
    link.restorecomm();
    QVERIFY(!state.comopen);
    QCOMPARE(prompter.shown.size(), 1);
    QVERIFY2(prompter.shown[0].startsWith(QStringLiteral("Unable to open comm port\r")), qPrintable(prompter.shown[0]));
    QVERIFY2(prompter.shown[0].endsWith(QStringLiteral("Connection refused by 127.0.0.1:%1").arg(p)),
             qPrintable(prompter.shown[0]));
}

// A server whose queue of connections is full takes no more: the connect runs
// out after three seconds, and the event loop runs all along without spinning.
void TestNetPort::connectTimesOutRunningTheEventLoop()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
    const quint16 p = ntohs(addr.sin_port);
    // Fill the queue (never accepted).
    QList<QTcpSocket*> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers << new QTcpSocket(this);
        fillers.last()->connectToHost(QHostAddress::LocalHost, p);
    }
    QTest::qWait(200);

    NetPort port;
    port.setDevice(QStringLiteral("rfc2217://127.0.0.1:%1").arg(p));
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer t;
    t.start();
    const double cpu0 = test::cpuSeconds();
    const bool opened = port.open();
    const qint64 ms = t.elapsed();
    const double cpu = test::cpuSeconds() - cpu0;
    tick.stop();
    qDeleteAll(fillers);
    ::close(listener);
    if (opened) {
        QTest::qSkip("this system accepts connections beyond a full queue", __FILE__, __LINE__);
        return;
    }
    QCOMPARE(port.errorString(), QStringLiteral("Connection to 127.0.0.1:%1 timed out after 3 s").arg(p));
    // The connect waits its whole time-out on a precise timer, which never
    // fires early (a few ms for rounding). Without a time-out of its own the
    // system's connect would go on retrying for about two minutes; three
    // times the time-out leaves room for a loaded machine.
    const qint64 limit = NetPort::ConnectTimeoutMs;
    QVERIFY2(ms >= limit - 5 && ms < 3 * limit, qPrintable(QString::number(ms)));
    // The window answers within 300 ms while the connect waits: a 100 ms tick
    // comes at least once per 300 ms (30 times on a quiet machine, none when
    // the wait blocks the event loop).
    QVERIFY2(ticks >= limit / 300, qPrintable(QString::number(ticks)));
    // And the wait sleeps: a loop polling the socket costs about a CPU second
    // per second, a sleeping wait next to none.
    QVERIFY2(cpu < 0.2 * double(ms) / 1000, qPrintable(QStringLiteral("%1 s of CPU in %2 ms").arg(cpu).arg(ms)));
}

void TestNetPort::droppedConnectionIsLostOnce()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    NetPort port;
    port.setDevice(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QSignalSpy failed(&port, &SerialPort::failed);
    QVERIFY(port.open());
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    QVERIFY(peer);

    // Bytes pass unchanged both ways; the count takes what the OS holds,
    // with no turn of the event loop.
    port.write(QByteArray("\xFF\x02V\x03", 4));
    QTRY_COMPARE(peer->bytesAvailable(), qint64(4));
    QCOMPARE(peer->readAll(), QByteArray("\xFF\x02V\x03", 4));
    peer->write(QByteArray("\x06\xFF", 2));
    QVERIFY(peer->waitForBytesWritten(10000));
    QElapsedTimer t;
    t.start();
    while (port.bytesWaiting() < 2 && t.elapsed() < 10000)
        QThread::msleep(1);
    QCOMPARE(port.bytesWaiting(), 2);
    QCOMPARE(port.readByte(), 0x06);
    QCOMPARE(port.readByte(), 0xFF);
    QCOMPARE(port.readByte(), -1);

    peer->close();
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(!port.isOpen());
    QCOMPARE(port.errorString(), QStringLiteral("The server closed the connection"));
    QCOMPARE(port.bytesWaiting(), 0);
    port.write("V\r");
    QTest::qWait(100);
    QCOMPARE(failed.size(), 1);
    port.close();
    QVERIFY(!port.isOpen());
}

void TestNetPort::linePortPicksTheLine()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    LinePort port;
    QSignalSpy ready(&port, &SerialPort::readyRead);
    port.setSettings(QStringLiteral("19200,E,7,1"));
    port.setDevice(QStringLiteral("/dev/orv-test-no-such-device"));
    QCOMPARE(&port.active(), static_cast<SerialPort*>(&port.serial()));
    QVERIFY(!port.open());
    QVERIFY(!port.errorString().isEmpty());

    port.setDevice(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QCOMPARE(&port.active(), static_cast<SerialPort*>(&port.network()));
    QCOMPARE(port.device(), QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
    QCOMPARE(port.settings(), QStringLiteral("19200,E,7,1"));
    QVERIFY(port.open());
    QVERIFY(port.isOpen());
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    peer->write("A\r");
    QTRY_VERIFY(ready.size() >= 1);
    QCOMPARE(port.bytesWaiting(), 2);

    // Back to a device path: the connection closes.
    port.setDevice(QStringLiteral("/dev/orv-test-no-such-device"));
    QVERIFY(!port.network().isOpen());
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
}

QTEST_GUILESS_MAIN(TestNetPort)
#include "tst_netport.moc"
