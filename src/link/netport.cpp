#include "link/netport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace orv {

namespace {
const QString TcpScheme = QStringLiteral("tcp");
const QString Rfc2217Scheme = QStringLiteral("rfc2217");

QString schemeOf(const QString& device)
{
    const qsizetype colon = device.indexOf(QLatin1String("://"));
    return colon > 0 ? device.left(colon).toLower() : QString();
}
}  // namespace

bool NetAddress::isNetDevice(const QString& device)
{
    const QString scheme = schemeOf(device.trimmed());
    return scheme == TcpScheme || scheme == Rfc2217Scheme;
}

std::optional<NetAddress> NetAddress::parse(const QString& device)
{
    if (!isNetDevice(device))
        return std::nullopt;
    const QUrl url(device.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() < 1 || url.port() > 65535 || !url.userInfo().isEmpty()
        || url.hasFragment() || !(url.path().isEmpty() || url.path() == QLatin1String("/")))
        return std::nullopt;
    NetAddress a;
    if (url.hasQuery()) {
        // One setting only, the latency, in plain decimal digits.
        static const QRegularExpression latency(QStringLiteral("^latency=([0-9]{1,5})$"));
        const QRegularExpressionMatch m = latency.match(url.query(QUrl::FullyEncoded));
        if (!m.hasMatch() || m.captured(1).toInt() > MaxLatencyMs)
            return std::nullopt;
        a.latencyMs = m.captured(1).toInt();
    }
    a.kind = url.scheme() == Rfc2217Scheme ? Kind::Rfc2217 : Kind::Raw;
    a.host = url.host();
    a.port = quint16(url.port());
    const QString text = device.trimmed();
    a.written = text.mid(text.indexOf(QLatin1String("://")) + 3);
    a.written.truncate(a.written.indexOf(QLatin1Char('?')) >= 0 ? a.written.indexOf(QLatin1Char('?'))
                                                                : a.written.size());
    if (a.written.endsWith(QLatin1Char('/')))
        a.written.chop(1);
    return a;
}

int NetPort::allowanceFor(int roundTripMs)
{
    const int rtt = qBound(0, roundTripMs, NetAddress::MaxLatencyMs);
    const int withQuarter = rtt + (rtt + 3) / 4;
    return qMin((withQuarter + 9) / 10 * 10 + 10, NetAddress::MaxLatencyMs);
}

int NetPort::quietMs(int latencyMs)
{
    return qBound(QuietMinMs, 2 * latencyMs, QuietMaxMs);
}

NetPort::NetPort(QObject* parent) : SerialPort(parent)
{
    // The socket's own buffer stays small too: it takes no more from the OS
    // until pull() has taken what it holds.
    socket_.setReadBufferSize(SocketChunk);
    // During the open's waits the socket is read too, but nothing is said
    // until the open is done.
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (live_ && !lost_ && pull() && isOpen())
            Q_EMIT readyRead();
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (live_ && !lost_)
            lose(QStringLiteral("The server closed the connection"));
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A wait that ran out (the waiting count looks without waiting) is no failure.
        if (e == QAbstractSocket::SocketTimeoutError || !live_ || lost_)
            return;
        lose(e == QAbstractSocket::RemoteHostClosedError
                 ? QStringLiteral("The server closed the connection")
                 : QStringLiteral("The connection failed: %1").arg(socket_.errorString()));
    });
}

void NetPort::setDevice(const QString& device)
{
    device_ = device;
}

QString NetPort::device() const
{
    return device_;
}

void NetPort::setSettings(const QString& settings)
{
    settings_ = settings;
}

QString NetPort::settings() const
{
    return settings_;
}

bool NetPort::open()
{
    const int attempt = ++opening_;
    open_ = false;
    live_ = false;
    lost_ = false;
    socket_.abort();
    error_.clear();
    in_.reset();
    decoder_.reset();
    client_ = rfc2217::Client();
    latency_ = 0;
    roundTrip_ = -1;

    const std::optional<LineSettings> line = LineSettings::parse(settings_);
    if (!line) {
        error_ = QStringLiteral("Bad line settings \"%1\"").arg(settings_);
        return false;
    }
    const std::optional<NetAddress> address = NetAddress::parse(device_);
    if (!address) {
        error_ = QStringLiteral("Not a network address (tcp://HOST:PORT or rfc2217://HOST:PORT): %1").arg(device_);
        return false;
    }
    address_ = *address;
    const QString where = QStringLiteral("%1:%2").arg(address_.host).arg(address_.port);

    // Connect with the event loop running (the window repaints meanwhile),
    // for at most ConnectTimeoutMs. The connect's time counts from the end of
    // the name's lookup: the handshake is one round trip.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    clock.start();
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection found = connect(&socket_, &QTcpSocket::hostFound, &loop, [&clock] { clock.start(); });
    const QMetaObject::Connection done = connect(&socket_, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    const QMetaObject::Connection failed = connect(&socket_, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    const QMetaObject::Connection gone =
        connect(&socket_, &QTcpSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::UnconnectedState)
                loop.quit();
        });
    socket_.connectToHost(address_.host, address_.port);
    if (socket_.state() != QAbstractSocket::ConnectedState && socket_.state() != QAbstractSocket::UnconnectedState) {
        deadline.start(ConnectTimeoutMs);
        loop.exec();
    }
    const auto elapsedMs = [&clock] { return int((clock.nsecsElapsed() + 999999) / 1000000); };
    const int connectMs = elapsedMs();
    disconnect(found);
    disconnect(done);
    disconnect(failed);
    disconnect(gone);
    // A close or another open during the wait decided the port's state.
    if (attempt != opening_)
        return isOpen();

    if (socket_.state() != QAbstractSocket::ConnectedState) {
        const bool timedOut = socket_.state() != QAbstractSocket::UnconnectedState && !deadline.isActive();
        if (timedOut)
            error_ = QStringLiteral("Connection to %1 timed out after %2 s").arg(where).arg(ConnectTimeoutMs / 1000);
        else if (socket_.error() == QAbstractSocket::ConnectionRefusedError)
            error_ = QStringLiteral("Connection refused by %1").arg(where);
        else if (socket_.error() == QAbstractSocket::HostNotFoundError)
            error_ = QStringLiteral("Unknown host %1").arg(address_.host);
        else
            error_ = QStringLiteral("Cannot connect to %1: %2").arg(where, socket_.errorString());
        socket_.abort();
        return false;
    }
    // Each frame goes out as it is written, not held back to be joined to the next.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    live_ = true;
    const auto fail = [this](const QString& reason) {
        error_ = reason;
        live_ = false;
        lost_ = false;
        socket_.abort();
        return false;
    };
    const std::optional<int> given = setLatency_ ? setLatency_ : address_.latencyMs;
    roundTrip_ = connectMs;
    if (address_.kind == NetAddress::Kind::Rfc2217) {
        socket_.write(rfc2217::greeting() + rfc2217::lineRequests(*line));
        socket_.flush();
        clock.start();
        waitFor([this] { return client_.settingsAnswered() || client_.comPortRefused(); },
                SettingsAnswerMs + given.value_or(0));
        if (attempt != opening_)
            return isOpen();
        if (lost_)
            return fail(error_);
        if (client_.settingsAnswered() || client_.comPortRefused()) {
            // The answer to the requests: the round trip of the line itself.
            roundTrip_ = elapsedMs();
        } else if (!client_.heardTelnet()) {
            return fail(notRfc2217(address_.written));
        }
        if (client_.comPortRefused())
            note(QStringLiteral("%1 does not take line settings: the server's own are used").arg(address_.written));
        else if (!client_.settingsAnswered())
            note(
                QStringLiteral("%1 did not answer the line settings: the server's own are used").arg(address_.written));
    }
    latency_ = address_.latencyMs ? *address_.latencyMs : allowanceFor(roundTrip_);

    // A banner, or anything else a fresh connection brings before the first
    // command, is not the reader's answer to it.
    const int quiet = quietMs(latencyMs());
    waitFor([] { return false; }, quiet + SettleMaxMs, quiet);
    if (attempt != opening_)
        return isOpen();
    if (lost_)
        return fail(error_);
    const qint64 early = in_.held() + in_.takeDropped();
    in_.discard();
    open_ = true;
    note(latencyText());
    if (early > 0)
        note(discardedText(early));
    return isOpen();
}

QString NetPort::latencyText() const
{
    const QString measured = QStringLiteral("round trip measured %1 ms").arg(roundTrip_);
    if (setLatency_)
        return QStringLiteral("line latency %1 ms as set, %2").arg(*setLatency_).arg(measured);
    if (address_.latencyMs)
        return QStringLiteral("line latency %1 ms from the device name, %2").arg(*address_.latencyMs).arg(measured);
    return QStringLiteral("line latency %1 ms: %2").arg(latency_).arg(measured);
}

void NetPort::waitFor(const std::function<bool()>& done, int ms, int quietMs)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    // After the port's own reading (connected first): done() sees what came.
    const QMetaObject::Connection data = connect(&socket_, &QTcpSocket::readyRead, &loop, [&] {
        if (lost_ || done())
            loop.quit();
        else if (quietMs > 0)
            quiet.start(quietMs);
    });
    const QMetaObject::Connection gone =
        connect(&socket_, &QTcpSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::UnconnectedState)
                loop.quit();
        });
    const QMetaObject::Connection closed = connect(&socket_, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    const QMetaObject::Connection lost = connect(this, &SerialPort::failed, &loop, &QEventLoop::quit);
    // What the socket took before the wait.
    if (live_ && !lost_)
        pull();
    if (live_ && !lost_ && !done()) {
        deadline.start(ms);
        if (quietMs > 0)
            quiet.start(quietMs);
        loop.exec();
    }
    disconnect(data);
    disconnect(gone);
    disconnect(closed);
    disconnect(lost);
}

void NetPort::lose(const QString& reason)
{
    // The first failure ends the port: nothing reads, writes or counts on the
    // dead connection from here on. The socket may be inside its own read or
    // write here, so it is closed once that has returned.
    lost_ = true;
    error_ = reason;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (lost_) {
                socket_.abort();
                open_ = false;
                live_ = false;
            }
        },
        Qt::QueuedConnection);
    // While the open runs, its result says so.
    if (open_)
        Q_EMIT failed();
}

void NetPort::close()
{
    ++opening_;
    const bool lost = lost_;
    open_ = false;
    live_ = false;
    if (!lost)
        socket_.abort();
}

bool NetPort::isOpen() const
{
    return open_ && !lost_;
}

QString NetPort::errorString() const
{
    return error_;
}

bool NetPort::pull()
{
    // The socket holds at most SocketChunk bytes (its read buffer size); it
    // takes more from the OS at the next turn of the event loop.
    const QByteArray raw = socket_.read(SocketChunk);
    if (raw.isEmpty())
        return false;
    bool came = false;
    if (address_.kind == NetAddress::Kind::Raw) {
        in_.append(raw);
        came = true;
    } else {
        QList<rfc2217::Event> events;
        decoded_.resize(0);
        decoder_.feed(raw, decoded_, events);
        in_.append(decoded_);
        came = !decoded_.isEmpty();
        const QByteArray answers = client_.handle(events);
        if (!answers.isEmpty()) {
            // At once, also when the server is given up below: the socket
            // then closes without sending what it still holds.
            socket_.write(answers);
            socket_.flush();
        }
        if (client_.misbehaving() && !lost_)
            lose(unusableServer(address_.written));
    }
    return came;
}

void NetPort::refresh()
{
    // The socket only counts what the event loop has already read: take what
    // the OS holds now, since callers count right after a pause.
    if (socket_.bytesAvailable() == 0)
        socket_.waitForReadyRead(0);
    pull();
}

int NetPort::bytesWaiting()
{
    if (!isOpen())
        return 0;
    refresh();
    return isOpen() ? int(in_.held()) : 0;
}

void NetPort::discardInput()
{
    if (!isOpen())
        return;
    refresh();
    in_.discard();
}

int NetPort::readByte()
{
    if (!isOpen())
        return -1;
    if (in_.held() == 0)
        refresh();
    return isOpen() ? in_.takeByte() : -1;
}

QByteArray NetPort::read(qint64 max)
{
    if (!isOpen() || max <= 0)
        return {};
    if (in_.held() < max)
        refresh();
    return isOpen() ? in_.take(max) : QByteArray();
}

qint64 NetPort::takeDropped()
{
    return in_.takeDropped();
}

void NetPort::write(const QByteArray& bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    socket_.write(address_.kind == NetAddress::Kind::Rfc2217 ? rfc2217::escape(bytes) : bytes);
    // write() only queues: push the bytes to the OS now, so that the pause
    // after the write runs while the frame is on its way. flush() never reads
    // (so nothing can refill the queue meanwhile) and never waits: each pass
    // hands the OS a part, and what the OS will not take yet goes when the
    // event loop runs.
    while (isOpen() && socket_.bytesToWrite() > 0 && socket_.flush()) {
    }
}

}  // namespace orv
