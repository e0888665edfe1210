#include "link/netport.h"

#include <QEventLoop>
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
        || url.hasQuery() || url.hasFragment() || !(url.path().isEmpty() || url.path() == QLatin1String("/")))
        return std::nullopt;
    NetAddress a;
    a.kind = url.scheme() == Rfc2217Scheme ? Kind::Rfc2217 : Kind::Raw;
    a.host = url.host();
    a.port = quint16(url.port());
    const QString text = device.trimmed();
    a.written = text.mid(text.indexOf(QLatin1String("://")) + 3);
    if (a.written.endsWith(QLatin1Char('/')))
        a.written.chop(1);
    return a;
}

NetPort::NetPort(QObject* parent) : SerialPort(parent)
{
    // The socket's own buffer stays small too: it takes no more from the OS
    // until pull() has taken what it holds.
    socket_.setReadBufferSize(SocketChunk);
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        if (isOpen() && pull())
            Q_EMIT readyRead();
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        if (isOpen())
            lose(QStringLiteral("The server closed the connection"));
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A wait that ran out (the waiting count looks without waiting) is no failure.
        if (e == QAbstractSocket::SocketTimeoutError || !isOpen())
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
    lost_ = false;
    socket_.abort();
    error_.clear();
    in_.reset();
    decoder_.reset();
    client_ = rfc2217::Client();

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
    // for at most ConnectTimeoutMs.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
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
    open_ = true;
    if (address_.kind == NetAddress::Kind::Rfc2217) {
        socket_.write(rfc2217::greeting() + rfc2217::lineRequests(*line));
        socket_.flush();
        waitFor([this] { return client_.settingsAnswered() || client_.comPortRefused(); }, SettingsAnswerMs);
        if (attempt != opening_)
            return isOpen();
    }
    return isOpen();
}

void NetPort::waitFor(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection data = connect(&socket_, &QTcpSocket::readyRead, &loop, [&] {
        if (done())
            loop.quit();
    });
    const QMetaObject::Connection gone = connect(this, &SerialPort::failed, &loop, &QEventLoop::quit);
    if (isOpen() && !done()) {
        deadline.start(ms);
        loop.exec();
    }
    disconnect(data);
    disconnect(gone);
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
            }
        },
        Qt::QueuedConnection);
    Q_EMIT failed();
}

void NetPort::close()
{
    ++opening_;
    const bool lost = lost_;
    open_ = false;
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
