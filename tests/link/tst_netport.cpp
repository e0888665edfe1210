// The port on a serial server, against an in-process TCP server: connections
// that cannot be made say why (and the connect runs the event loop for at
// most its time-out), a dropped connection is a lost port, reported once, and
// the program's port picks its line by the device string. A server that
// streams fills the port's bound and no more; a Telnet server toggling options
// in a loop gets each change answered once and then loses the port.

#include "cputime.h"
#include "link/lineport.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "link/porttap.h"
#include "link/qteventpump.h"
#include "link/receivebuffer.h"
#include "link/rfc2217.h"
#include "scriptedprompter.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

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

/// Byte i of the streams the servers below send.
char streamByte(qint64 i)
{
    return char((i ^ (i >> 8) ^ (i >> 16)) & 0xFF);
}

QByteArray streamBytes(qint64 from, qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = streamByte(from + i);
    return b;
}

/// The server's answers to the line requests of "9600,N,8,1".
QByteArray settingsAnswers()
{
    return QByteArray::fromHex("fffa2c6500002580fff0 fffa2c6608fff0 fffa2c6701fff0 fffa2c6801fff0");
}

/// What a client sends first over RFC 2217 at "9600,N,8,1".
QByteArray clientHello()
{
    return rfc2217::greeting() + rfc2217::lineRequests(*LineSettings::parse(QStringLiteral("9600,N,8,1")));
}

/// A server's toggles of COM-PORT-OPTION (ours) and BINARY (its own).
QByteArray toggleCycle()
{
    return QByteArray::fromHex("fffd2c fffe2c fffb00 fffc00");
}

/// The client's answers to toggleCycle() sent again and again: each change
/// once, 16 in all, then nothing.
QByteArray togglesAnswered()
{
    return QByteArray::fromHex("fffc2c fffe00"
                               "fffb2c fffc2c fffd00 fffe00 fffb2c fffc2c fffd00 fffe00 fffb2c fffc2c fffd00 fffe00"
                               "fffb2c fffc2c");
}

/// Rows for raw TCP and for Telnet.
void addLineKinds()
{
    QTest::addColumn<bool>("telnet");
    QTest::newRow("tcp") << false;
    QTest::newRow("rfc2217") << true;
}

/// The accepted end of a server, sending total stream bytes (escaped over
/// Telnet) as fast as the connection takes them, a few blocks ahead.
class Streamer : public QObject {
public:
    Streamer(QTcpSocket* peer, qint64 total, bool telnet) : peer_(peer), total_(total), telnet_(telnet)
    {
        connect(peer_, &QTcpSocket::bytesWritten, this, &Streamer::topUp);
        topUp();
    }
    bool done() const { return sent_ == total_ && peer_->bytesToWrite() == 0; }

private:
    void topUp()
    {
        while (sent_ < total_ && peer_->bytesToWrite() < 4 * Block) {
            const qint64 n = qMin(Block, total_ - sent_);
            const QByteArray data = streamBytes(sent_, n);
            peer_->write(telnet_ ? rfc2217::escape(data) : data);
            sent_ += n;
        }
    }
    static constexpr qint64 Block = 64 * 1024;
    QTcpSocket* peer_;
    qint64 total_;
    bool telnet_;
    qint64 sent_ = 0;
};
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
    void receiveBufferKeepsTheNewest_data();
    void receiveBufferKeepsTheNewest();
    void streamIntoIdlePortIsBounded_data();
    void streamIntoIdlePortIsBounded();
    void burstDrainsInBlocks_data();
    void burstDrainsInBlocks();
    void clearcommEndsOnAStream();
    void togglingServerIsNotUsable_data();
    void togglingServerIsNotUsable();
    void latencyInTheDevice_data();
    void latencyInTheDevice();
    void allowance_data();
    void allowance();
    void latencyIsMeasured_data();
    void latencyIsMeasured();
    void serverThatDoesNotNegotiate_data();
    void serverThatDoesNotNegotiate();
    void bannerIsDiscarded_data();
    void bannerIsDiscarded();
    void acceptAndCloseFailsTheOpen_data();
    void acceptAndCloseFailsTheOpen();

private:
    /// Opens port on device, the server's accepted end in *peer; an RFC 2217
    /// server answers the line requests at once.
    static bool openOn(NetPort& port, QTcpServer& server, bool telnet, QTcpSocket** peer);
};

void TestNetPort::addresses_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("written");
    QTest::newRow("tcp") << "tcp://10.0.0.7:4001" << true << false << "10.0.0.7" << 4001 << "10.0.0.7:4001";
    QTest::newRow("rfc2217 name") << "rfc2217://serial-server.local:7000" << true << true << "serial-server.local"
                                  << 7000 << "serial-server.local:7000";
    QTest::newRow("upper case") << "RFC2217://host:1" << true << true << "host" << 1 << "host:1";
    QTest::newRow("ipv6") << "tcp://[::1]:2000" << true << false << "::1" << 2000 << "[::1]:2000";
    // HOST:PORT as written stay so for messages: case, brackets, no slash.
    QTest::newRow("host as written") << " rfc2217://Serial-Server:4001/ " << true << true << "serial-server" << 4001
                                     << "Serial-Server:4001";
    QTest::newRow("no port") << "tcp://host" << false << false << "" << 0 << "";
    QTest::newRow("port 0") << "tcp://host:0" << false << false << "" << 0 << "";
    QTest::newRow("port too big") << "tcp://host:65536" << false << false << "" << 0 << "";
    QTest::newRow("no host") << "rfc2217://:4000" << false << false << "" << 0 << "";
    QTest::newRow("path") << "tcp://host:4000/dev/ttyS0" << false << false << "" << 0 << "";
    QTest::newRow("other scheme") << "telnet://host:23" << false << false << "" << 0 << "";
    QTest::newRow("device path") << "/dev/ttyUSB0" << false << false << "" << 0 << "";
}

void TestNetPort::addresses()
{
    QFETCH(QString, device);
    QFETCH(bool, valid);
    QFETCH(bool, rfc2217);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, written);
    const std::optional<NetAddress> a = NetAddress::parse(device);
    QCOMPARE(a.has_value(), valid);
    if (!a)
        return;
    QCOMPARE(a->kind == NetAddress::Kind::Rfc2217, rfc2217);
    QCOMPARE(a->host, host);
    QCOMPARE(int(a->port), port);
    QCOMPARE(a->written, written);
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
    QTest::newRow("unknown host") << "tcp://no-such-host.invalid:4000"
                                  << "9600,N,8,1"
                                  << "Unknown host no-such-host.invalid";
    QTest::newRow("no port") << "rfc2217://127.0.0.1"
                             << "9600,N,8,1"
                             << "Not a network address (tcp://HOST:PORT or rfc2217://HOST:PORT): rfc2217://127.0.0.1";
    QTest::newRow("bad settings") << "tcp://127.0.0.1:4000"
                                  << "9600,X,8,1"
                                  << "Bad line settings \"9600,X,8,1\"";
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

bool TestNetPort::openOn(NetPort& port, QTcpServer& server, bool telnet, QTcpSocket** peer)
{
    *peer = nullptr;
    const QMetaObject::Connection accept = connect(&server, &QTcpServer::newConnection, &server, [&] {
        *peer = server.nextPendingConnection();
        if (telnet)
            (*peer)->write(settingsAnswers());
    });
    port.setDevice(QStringLiteral("%1://127.0.0.1:%2").arg(telnet ? "rfc2217" : "tcp").arg(server.serverPort()));
    const bool opened = port.open();
    if (opened && !*peer)
        (void)QTest::qWaitFor([&] { return *peer != nullptr; }, 10000);
    disconnect(accept);
    return opened && *peer;
}

void TestNetPort::receiveBufferKeepsTheNewest_data()
{
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<int>("takeFirst");  // bytes taken after the first arrival
    QTest::addColumn<QByteArray>("held");
    QTest::addColumn<qint64>("dropped");
    // A buffer of 8 bytes.
    QTest::newRow("fits") << QList<QByteArray>{"abc", "defgh"} << 0 << QByteArray("abcdefgh") << qint64(0);
    QTest::newRow("one over") << QList<QByteArray>{"abc", "defghi"} << 0 << QByteArray("bcdefghi") << qint64(1);
    QTest::newRow("taken makes room") << QList<QByteArray>{"abc", "defghi"} << 2 << QByteArray("cdefghi") << qint64(0);
    QTest::newRow("one arrival over") << QList<QByteArray>{"abcdefghijk"} << 0 << QByteArray("defghijk") << qint64(3);
    QTest::newRow("pushes all out") << QList<QByteArray>{"abc", "0123456789"} << 1 << QByteArray("23456789")
                                    << qint64(2 + 2);
    QTest::newRow("many small") << QList<QByteArray>{"ab", "cd", "ef", "gh", "ij", "kl"} << 0 << QByteArray("efghijkl")
                                << qint64(4);
}

void TestNetPort::receiveBufferKeepsTheNewest()
{
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(int, takeFirst);
    QFETCH(QByteArray, held);
    QFETCH(qint64, dropped);
    ReceiveBuffer buffer(8);
    QByteArray taken;
    for (qsizetype i = 0; i < arrivals.size(); ++i) {
        buffer.append(arrivals[i]);
        QVERIFY(buffer.held() <= 8);
        if (i == 0)
            taken = buffer.take(takeFirst);
    }
    QCOMPARE(taken, arrivals[0].left(takeFirst));
    QCOMPARE(buffer.held(), held.size());
    QCOMPARE(buffer.takeDropped(), dropped);
    QCOMPARE(buffer.takeDropped(), 0);
    QCOMPARE(buffer.takeByte(), int(held[0]));
    QCOMPARE(buffer.take(100), held.mid(1));
    QCOMPARE(buffer.takeByte(), -1);
    QCOMPARE(buffer.take(1), QByteArray());
    // A discard is not a drop.
    buffer.append("xyz");
    buffer.discard();
    QCOMPARE(buffer.held(), 0);
    QCOMPARE(buffer.takeDropped(), 0);
}

void TestNetPort::streamIntoIdlePortIsBounded_data()
{
    addLineKinds();
}

// A server streams into a port nothing reads: the port holds the newest
// ReadBufferLimit bytes, never more, and counts every byte it dropped; a
// block read gives the held bytes in order.
void TestNetPort::streamIntoIdlePortIsBounded()
{
    QFETCH(bool, telnet);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    NetPort port;
    QTcpSocket* peer = nullptr;
    QVERIFY2(openOn(port, server, telnet, &peer), qPrintable(port.errorString()));
    QCOMPARE(port.serverSettings(), telnet ? QStringLiteral("9600,N,8,1") : QString());

    const qint64 total = 5 * ReadBufferLimit + 12345;
    qint64 most = 0;
    qint64 dropped = 0;
    int arrivals = 0;
    connect(&port, &SerialPort::readyRead, this, [&] {
        most = qMax(most, port.held());
        // Taken now and then while the stream runs: each take counts anew.
        if (++arrivals % 7 == 0)
            dropped += port.takeDropped();
    });
    Streamer streamer(peer, total, telnet);
    // Every byte sent is held or counted as dropped.
    auto accounted = [&] {
        const qint64 held = port.bytesWaiting();
        dropped += port.takeDropped();
        return held + dropped;
    };
    QTRY_VERIFY_WITH_TIMEOUT(streamer.done() && accounted() == total, 120000);
    QVERIFY2(most <= ReadBufferLimit, qPrintable(QString::number(most)));
    QCOMPARE(port.held(), ReadBufferLimit);
    QCOMPARE(port.takeDropped(), 0);
    QCOMPARE(port.bytesWaiting(), int(ReadBufferLimit));
    // The newest bytes, in order, in two block reads.
    const QByteArray first = port.read(1000);
    QCOMPARE(first.size(), 1000);
    const QByteArray rest = port.read(2 * ReadBufferLimit);
    QCOMPARE(rest.size(), ReadBufferLimit - 1000);
    QVERIFY(first + rest == streamBytes(total - ReadBufferLimit, ReadBufferLimit));
    QCOMPARE(port.held(), 0);
    QCOMPARE(port.read(10), QByteArray());
    QCOMPARE(port.readByte(), -1);
}

void TestNetPort::burstDrainsInBlocks_data()
{
    addLineKinds();
}

// A 64 MiB burst read as it comes: every byte arrives, in order, none is
// dropped, and each read takes a block (all the port holds).
void TestNetPort::burstDrainsInBlocks()
{
    QFETCH(bool, telnet);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    NetPort port;
    QTcpSocket* peer = nullptr;
    QVERIFY2(openOn(port, server, telnet, &peer), qPrintable(port.errorString()));

    const qint64 total = qint64(64) << 20;
    qint64 got = 0;
    qint64 reads = 0;
    bool inOrder = true;
    qint64 leftOver = 0;
    connect(&port, &SerialPort::readyRead, this, [&] {
        const QByteArray block = port.read(ReadBufferLimit);
        if (block.isEmpty())
            return;
        ++reads;
        leftOver = qMax(leftOver, port.held());
        if (inOrder && block != streamBytes(got, block.size()))
            inOrder = false;
        got += block.size();
    });
    Streamer streamer(peer, total, telnet);
    QTRY_VERIFY_WITH_TIMEOUT(got == total || !inOrder || !port.isOpen(), 300000);
    QVERIFY(inOrder);
    QCOMPARE(got, total);
    QCOMPARE(port.takeDropped(), 0);
    QCOMPARE(leftOver, 0);
    // Byte by byte this would be 64 Mi reads; the socket hands over blocks of
    // up to 64 KiB, and a read takes what came.
    QVERIFY2(reads <= total / 4096, qPrintable(QString::number(reads)));
}

// A server (on a thread of its own, so that it keeps sending while the link
// drains) that streams without a pause: emptying the receive side ends after
// a full read buffer instead of reading for ever.
void TestNetPort::clearcommEndsOnAStream()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0);
    QVERIFY(::listen(listener, 1) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
    std::atomic<qint64> sent{0};
    std::thread server([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        const QByteArray block(64 * 1024, 'x');
        for (;;) {
            const ssize_t n = ::send(peer, block.constData(), size_t(block.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ::close(peer);
    });

    LinkState state;
    state.loading = false;
    QtEventPump pump;
    test::ScriptedPrompter prompter;
    LinePort port;
    PortMap ports;
    ports.setDevice(1, QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(addr.sin_port)));
    // The port closes first, which ends the server's sending.
    const auto finish = qScopeGuard([&] {
        port.close();
        ::shutdown(listener, SHUT_RDWR);
        server.join();
        ::close(listener);
    });
    Link link(state, port, prompter, pump, ports);
    QVERIFY2(link.opencomm(), qPrintable(port.errorString()));
    QTRY_VERIFY(sent > 4 * ReadBufferLimit);
    link.clearcomm();
    QVERIFY(state.comopen);
    // The stream goes on, and the port with it.
    QTRY_VERIFY(port.bytesWaiting() > 0);
    QVERIFY(prompter.shown.isEmpty());
}

void TestNetPort::togglingServerIsNotUsable_data()
{
    QTest::addColumn<bool>("duringOpen");
    QTest::newRow("during the open") << true;
    QTest::newRow("after the open") << false;
}

// A Telnet server that turns COM-PORT-OPTION and BINARY off and on in a loop.
// During the open it sends a flood of such toggles; after the open it answers
// every byte it gets with one more round, so that each of the client's answers
// brings new requests (a write that waited for its bytes to leave would never
// end). The client answers each change once, 16 in all, and gives the server
// up: the open fails, or the open port is lost, with the same text.
void TestNetPort::togglingServerIsNotUsable()
{
    QFETCH(bool, duringOpen);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QByteArray received;
    bool hello = false;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        peer = server.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, this, [&] {
            received += peer->readAll();
            if (!hello) {
                if (received.size() < clientHello().size())
                    return;
                hello = true;
                if (duringOpen) {
                    QByteArray flood;
                    for (int i = 0; i < 1000; ++i)
                        flood += toggleCycle();
                    peer->write(flood);
                } else {
                    peer->write(settingsAnswers());
                }
                return;
            }
            peer->write(toggleCycle());
        });
    });
    const QString where = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    const QString unusable = where + QStringLiteral(" is not a usable RFC 2217 server");
    NetPort port;
    QSignalSpy failed(&port, &SerialPort::failed);
    port.setDevice(QStringLiteral("rfc2217://") + where);
    QElapsedTimer t;
    t.start();
    const bool opened = port.open();
    QByteArray expected = clientHello();
    if (duringOpen) {
        QVERIFY(!opened);
        QCOMPARE(port.errorString(), unusable);
        // Well before the open would have stopped waiting for the settings.
        QVERIFY2(t.elapsed() < 3 * (NetPort::ConnectTimeoutMs + NetPort::SettingsAnswerMs),
                 qPrintable(QString::number(t.elapsed())));
    } else {
        QVERIFY2(opened, qPrintable(port.errorString()));
        QCOMPARE(port.serverSettings(), QStringLiteral("9600,N,8,1"));
        QCOMPARE(failed.size(), 0);
        port.write("V\r");
        expected += "V\r";
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(port.errorString(), unusable);
    }
    QVERIFY(!port.isOpen());
    // An open that fails says so by its result alone.
    QCOMPARE(failed.size(), duringOpen ? 0 : 1);
    expected += togglesAnswered();
    QVERIFY(peer);
    QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 20000);
    received += peer->readAll();
    QCOMPARE(received.toHex(' '), expected.toHex(' '));
    QCOMPARE(failed.size(), duringOpen ? 0 : 1);
}

void TestNetPort::latencyInTheDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("latency");  // -1: none given; -2: not a valid device
    QTest::addColumn<QString>("written");
    QTest::newRow("none") << "tcp://host:4001" << -1 << "host:4001";
    QTest::newRow("tcp") << "tcp://host:4001?latency=300" << 300 << "host:4001";
    QTest::newRow("rfc2217, slash") << "rfc2217://Server:7000/?latency=0" << 0 << "Server:7000";
    QTest::newRow("ipv6") << "tcp://[::1]:2000?latency=10000" << 10000 << "[::1]:2000";
    QTest::newRow("leading zeros") << "tcp://host:1?latency=0042" << 42 << "host:1";
    QTest::newRow("too much") << "tcp://host:1?latency=10001" << -2 << "";
    QTest::newRow("too many digits") << "tcp://host:1?latency=000001" << -2 << "";
    QTest::newRow("empty value") << "tcp://host:1?latency=" << -2 << "";
    QTest::newRow("no value") << "tcp://host:1?latency" << -2 << "";
    QTest::newRow("negative") << "tcp://host:1?latency=-5" << -2 << "";
    QTest::newRow("plus") << "tcp://host:1?latency=+5" << -2 << "";
    QTest::newRow("blank") << "tcp://host:1?latency= 5" << -2 << "";
    QTest::newRow("not decimal") << "tcp://host:1?latency=0x10" << -2 << "";
    // The same text by the rules of URLs.
    QTest::newRow("encoded digit") << "tcp://host:1?latency=%33" << 3 << "host:1";
    QTest::newRow("upper case") << "tcp://host:1?LATENCY=5" << -2 << "";
    QTest::newRow("twice") << "tcp://host:1?latency=5&latency=6" << -2 << "";
    QTest::newRow("another setting") << "tcp://host:1?latency=5&mode=raw" << -2 << "";
    QTest::newRow("other query") << "rfc2217://host:1?baud=9600" << -2 << "";
    QTest::newRow("empty query") << "tcp://host:1?" << -2 << "";
    QTest::newRow("fragment") << "tcp://host:1?latency=5#x" << -2 << "";
    QTest::newRow("path and latency") << "tcp://host:1/dev?latency=5" << -2 << "";
}

void TestNetPort::latencyInTheDevice()
{
    QFETCH(QString, device);
    QFETCH(int, latency);
    QFETCH(QString, written);
    const std::optional<NetAddress> a = NetAddress::parse(device);
    QCOMPARE(a.has_value(), latency != -2);
    if (!a)
        return;
    QCOMPARE(a->latencyMs.value_or(-1), latency);
    QCOMPARE(a->written, written);
}

void TestNetPort::allowance_data()
{
    QTest::addColumn<int>("roundTrip");
    QTest::addColumn<int>("allowance");
    QTest::addColumn<int>("quiet");
    QTest::newRow("none") << 0 << 10 << 50;
    QTest::newRow("loopback") << 1 << 20 << 50;
    QTest::newRow("8 ms") << 8 << 20 << 50;
    QTest::newRow("9 ms") << 9 << 30 << 60;
    QTest::newRow("proxy, 300 ms") << 300 << 390 << 780;
    QTest::newRow("a little over") << 304 << 390 << 780;
    QTest::newRow("just over") << 305 << 400 << 800;
    QTest::newRow("satellite") << 700 << 890 << 1000;
    QTest::newRow("at the most") << 9000 << 10000 << 1000;
    QTest::newRow("beyond") << 50000 << 10000 << 1000;
}

void TestNetPort::allowance()
{
    QFETCH(int, roundTrip);
    QFETCH(int, allowance);
    QFETCH(int, quiet);
    QCOMPARE(NetPort::allowanceFor(roundTrip), allowance);
    QCOMPARE(NetPort::quietMs(allowance), quiet);
}

void TestNetPort::latencyIsMeasured_data()
{
    QTest::addColumn<bool>("telnet");
    QTest::addColumn<int>("answerAfterMs");  // the RFC 2217 server's answer to the settings
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("set");      // -1: none
    QTest::addColumn<int>("latency");  // -1: the allowance for the round trip measured
    QTest::newRow("rfc2217, measured") << true << 200 << "" << -1 << -1;
    QTest::newRow("rfc2217, from the device") << true << 0 << "?latency=777" << -1 << 777;
    QTest::newRow("rfc2217, set") << true << 0 << "?latency=777" << 55 << 55;
    QTest::newRow("tcp, measured") << false << 0 << "" << -1 << -1;
    QTest::newRow("tcp, from the device") << false << 0 << "?latency=300" << -1 << 300;
    QTest::newRow("tcp, set to nothing") << false << 0 << "?latency=300" << 0 << 0;
}

// The round trip an open measures: over RFC 2217 from the settings requests
// to the server's answer, over raw TCP the connect. The allowance is that of
// the round trip, unless the device or setLatencyMs gives one; the open says
// which, after its own event on the line's trace.
void TestNetPort::latencyIsMeasured()
{
    QFETCH(bool, telnet);
    QFETCH(int, answerAfterMs);
    QFETCH(QString, query);
    QFETCH(int, set);
    QFETCH(int, latency);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QByteArray got;
    bool answered = false;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        peer = server.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, this, [&] {
            got += peer->readAll();
            if (telnet && !answered && got.size() >= clientHello().size()) {
                answered = true;
                QTimer::singleShot(answerAfterMs, peer, [&] { peer->write(settingsAnswers()); });
            }
        });
    });
    NetPort port;
    PortTap tap(port);
    QList<LineEvent> events;
    connect(&tap, &PortTap::lineEvent, this, [&](const LineEvent& e) { events << e; });
    if (set >= 0)
        tap.setLatencyMs(set);
    const QString device =
        QStringLiteral("%1://127.0.0.1:%2").arg(telnet ? "rfc2217" : "tcp").arg(server.serverPort()) + query;
    tap.setDevice(device);
    QVERIFY2(tap.open(), qPrintable(port.errorString()));
    const int rtt = port.roundTripMs();
    QVERIFY2(rtt >= answerAfterMs, qPrintable(QString::number(rtt)));
    QCOMPARE(tap.latencyMs(), latency >= 0 ? latency : NetPort::allowanceFor(rtt));
    if (answerAfterMs > 0)
        QVERIFY(tap.latencyMs() >= answerAfterMs + answerAfterMs / 4);
    QString text = QStringLiteral("line latency %1 ms: round trip measured %2 ms").arg(tap.latencyMs()).arg(rtt);
    if (set >= 0)
        text = QStringLiteral("line latency %1 ms as set, round trip measured %2 ms").arg(set).arg(rtt);
    else if (!query.isEmpty())
        text =
            QStringLiteral("line latency %1 ms from the device name, round trip measured %2 ms").arg(latency).arg(rtt);
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0].note, QStringLiteral("open %1 9600,N,8,1").arg(device));
    QCOMPARE(events[1].note, text);
}

void TestNetPort::serverThatDoesNotNegotiate_data()
{
    QTest::addColumn<QByteArray>("atConnect");  // sent by the server as it accepts
    QTest::addColumn<QByteArray>("toHello");    // sent by the server in answer to the client's first bytes
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("text");  // the open's error, or the note after the latency's; %1 HOST:PORT
    QTest::newRow("mute") << QByteArray() << QByteArray() << false << "%1 does not answer as an RFC 2217 server";
    QTest::newRow("plain text") << QByteArray("login: ") << QByteArray("\r\nlogin incorrect\r\nlogin: ") << false
                                << "%1 does not answer as an RFC 2217 server";
    QTest::newRow("refuses com-port-option")
        << QByteArray() << QByteArray::fromHex("fffe2c fffb00 fffd00 fffb03 fffd03") << true
        << "%1 does not take line settings: the server's own are used";
    QTest::newRow("telnet, no settings answered")
        << QByteArray::fromHex("fffb01") << QByteArray::fromHex("fffd2c fffb00 fffd00") << true
        << "%1 did not answer the line settings: the server's own are used";
}

// rfc2217:// to a server that is not Telnet (mute, or plain text) fails the
// open after the settings' wait; a Telnet server that refuses the option (at
// once) or does not answer the settings (after the wait) keeps the port.
void TestNetPort::serverThatDoesNotNegotiate()
{
    QFETCH(QByteArray, atConnect);
    QFETCH(QByteArray, toHello);
    QFETCH(bool, opens);
    QFETCH(QString, text);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QByteArray received;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        peer = server.nextPendingConnection();
        if (!atConnect.isEmpty())
            peer->write(atConnect);
        connect(peer, &QTcpSocket::readyRead, this, [&] {
            const bool first = received.isEmpty();
            received += peer->readAll();
            if (first && !toHello.isEmpty())
                peer->write(toHello);
        });
    });
    const QString where = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    NetPort port;
    QSignalSpy failed(&port, &SerialPort::failed);
    QSignalSpy noted(&port, &SerialPort::noted);
    port.setDevice(QStringLiteral("rfc2217://") + where);
    QElapsedTimer t;
    t.start();
    const bool opened = port.open();
    const qint64 ms = t.elapsed();
    QCOMPARE(opened, opens);
    QCOMPARE(failed.size(), 0);
    QTRY_VERIFY(received.startsWith(clientHello()));
    if (!opens) {
        QCOMPARE(port.errorString(), text.arg(where));
        QVERIFY(!port.isOpen());
        QVERIFY2(ms >= NetPort::SettingsAnswerMs - 5, qPrintable(QString::number(ms)));
        QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
        return;
    }
    QVERIFY(port.isOpen());
    QCOMPARE(port.serverSettings(), QString());
    // The note on the settings, then the latency's (what the server sent at
    // once is the negotiation, not data).
    QCOMPARE(noted.size(), 2);
    QCOMPARE(noted[0].at(0).toString(), text.arg(where));
    QVERIFY2(noted[1].at(0).toString().startsWith(QStringLiteral("line latency ")),
             qPrintable(noted[1].at(0).toString()));
    QCOMPARE(port.bytesWaiting(), 0);
    // Data still passes.
    port.write("V\r");
    QTRY_VERIFY(received.endsWith("V\r"));
    peer->write("W READER\r");
    QTRY_COMPARE(port.bytesWaiting(), 9);
    QCOMPARE(port.read(100), QByteArray("W READER\r"));
}

void TestNetPort::bannerIsDiscarded_data()
{
    QTest::addColumn<bool>("telnet");
    QTest::addColumn<int>("bannerAfterMs");
    QTest::newRow("tcp, at once") << false << 0;
    QTest::newRow("tcp, a little later") << false << 30;
    QTest::newRow("rfc2217, at once") << true << 0;
    QTest::newRow("rfc2217, a little later") << true << 30;
}

// A server that greets each connection with a banner: the open waits for the
// connection to become quiet and discards the banner, so the first reply read
// is the reader's answer to the first command; the banner is a note on the
// line's trace.
void TestNetPort::bannerIsDiscarded()
{
    QFETCH(bool, telnet);
    QFETCH(int, bannerAfterMs);
    const QByteArray banner = "\r\nser2net port 2000 device /dev/ttyUSB0 [9600N81]\r\n";
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QByteArray received;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        peer = server.nextPendingConnection();
        QTimer::singleShot(bannerAfterMs, peer, [&] { peer->write(telnet ? settingsAnswers() + banner : banner); });
        connect(peer, &QTcpSocket::readyRead, this, [&] {
            received += peer->readAll();
            if (received.endsWith("V\r"))
                peer->write("W READER 1\r");
        });
    });
    NetPort port;
    PortTap tap(port);
    QList<LineEvent> events;
    connect(&tap, &PortTap::lineEvent, this, [&](const LineEvent& e) {
        if (e.dir == LineEvent::Dir::Event)
            events << e;
    });
    const QString device = QStringLiteral("%1://127.0.0.1:%2").arg(telnet ? "rfc2217" : "tcp").arg(server.serverPort());
    tap.setDevice(device);
    QVERIFY2(tap.open(), qPrintable(port.errorString()));
    QCOMPARE(tap.bytesWaiting(), 0);
    QCOMPARE(events.size(), 3);
    QCOMPARE(events[0].note, QStringLiteral("open %1 9600,N,8,1").arg(device));
    QVERIFY2(events[1].note.startsWith(QStringLiteral("line latency ")), qPrintable(events[1].note));
    QCOMPARE(events[2].note,
             QStringLiteral("%1 bytes discarded: received before the first command").arg(banner.size()));
    tap.write("V\r");
    QTRY_COMPARE(tap.bytesWaiting(), 11);
    QCOMPARE(tap.read(100), QByteArray("W READER 1\r"));
}

void TestNetPort::acceptAndCloseFailsTheOpen_data()
{
    addLineKinds();
}

// A server that accepts and closes at once (its device is taken, or it is
// shutting down) fails the open, over raw TCP as over RFC 2217, with the same
// text and kind of failure and no failed().
void TestNetPort::acceptAndCloseFailsTheOpen()
{
    QFETCH(bool, telnet);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    connect(&server, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        peer->close();
        peer->deleteLater();
    });
    LinePort port;
    QSignalSpy failed(&port, &SerialPort::failed);
    port.setDevice(QStringLiteral("%1://127.0.0.1:%2").arg(telnet ? "rfc2217" : "tcp").arg(server.serverPort()));
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QCOMPARE(port.errorString(), QStringLiteral("The server closed the connection"));
    QCOMPARE(port.openFailure(), OpenFailure::Other);
    QTest::qWait(50);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(port.bytesWaiting(), 0);
}

QTEST_GUILESS_MAIN(TestNetPort)
#include "tst_netport.moc"
