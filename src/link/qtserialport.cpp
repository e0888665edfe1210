#include "link/qtserialport.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace orv {

namespace {
#ifdef Q_OS_UNIX
/// The lock files QSerialPort may have made for device: "LCK.." and the name
/// below /dev/ with its slashes as underscores, in each folder it uses for them.
QStringList lockFiles(const QString& device)
{
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name = QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList files;
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                               "/var/lock/lockdev", "/run/lock"})
        files << QString::fromLatin1(folder) + QLatin1Char('/') + name;
    return files;
}

/// The lock files of device that are there, each with whether it names a
/// process that is running (on this computer): another program holds the device.
QList<std::pair<QString, bool>> presentLocks(const QString& device)
{
    QList<std::pair<QString, bool>> present;
    for (const QString& file : lockFiles(device)) {
        if (!QFileInfo::exists(file))
            continue;
        QLockFile lock(file);
        qint64 pid = 0;
        QString host;
        QString app;
        const bool live =
            lock.getLockInfo(&pid, &host, &app) && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        present.append({file, live});
    }
    return present;
}

/// The system's reason why device does not open for reading and writing: 0
/// when it opens (it is closed again at once).
int openErrno(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}
#endif

/// Why QSerialPort could not open device. It reports a device that the user
/// may not use and one that another program holds alike (PermissionError: the
/// system's EACCES, the EBUSY of a device opened for exclusive use, or a lock
/// file it cannot take), so the cause is looked up: the user may not read and
/// write the device (PermissionDenied); a lock file of a running program, or
/// the system's EBUSY (Busy). A lock file that names no running program and
/// still could not be taken (one this user may not remove) is neither: its
/// name goes to *staleLock.
OpenFailure classify(QSerialPort::SerialPortError error, const QString& device, QString* staleLock)
{
    switch (error) {
    case QSerialPort::NoError:
        return OpenFailure::None;
    case QSerialPort::DeviceNotFoundError:
        return OpenFailure::Missing;
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return OpenFailure::PermissionDenied;
        const QList<std::pair<QString, bool>> locks = presentLocks(device);
        for (const auto& [file, live] : locks) {
            if (live)
                return OpenFailure::Busy;
        }
        switch (openErrno(device)) {
        case EBUSY:
            return OpenFailure::Busy;
        case EACCES:
        case EPERM:
            return OpenFailure::PermissionDenied;
        default:
            if (!locks.isEmpty())
                *staleLock = locks.first().first;
            return OpenFailure::Other;
        }
#else
        Q_UNUSED(staleLock)
        return OpenFailure::Busy;
#endif
    }
    default:
        return OpenFailure::Other;
    }
}

/// Whether the open device behind handle has failed: hung up, in error, or
/// readable with nothing to read (the end of file of a line that has gone).
/// QSerialPort reports a read that found nothing ("Resource temporarily
/// unavailable") as an error of the device too, and the event loop can wake
/// the port's reader for bytes that another read has taken already; on a line
/// that is still there that is no failure.
bool deviceFailed(qintptr handle)
{
#ifdef Q_OS_UNIX
    pollfd p{int(handle), POLLIN, 0};
    int rc = 0;
    do {
        rc = ::poll(&p, 1, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return true;
    if (rc == 0)
        return false;  // nothing to read, no hang-up, no error
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    int waiting = 0;
    return ::ioctl(int(handle), FIONREAD, &waiting) != 0 || waiting == 0;
#else
    Q_UNUSED(handle);
    return true;
#endif
}
}  // namespace

QtSerialPort::QtSerialPort(QObject* parent) : SerialPort(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        bound();
        Q_EMIT readyRead();
    });
    connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (lost_ || !port_.isOpen())
            return;
        if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && !deviceFailed(port_.handle())) {
            // A read or write that found the line empty or busy, not a failed
            // device: go on. Some QSerialPort versions stop their reader at such
            // an error; setting the buffer size starts it again.
            port_.clearError();
            port_.setReadBufferSize(port_.readBufferSize());
            return;
        }
        if (e == QSerialPort::ResourceError || e == QSerialPort::PermissionError || e == QSerialPort::WriteError) {
            error_ = port_.errorString();
        } else if (e == QSerialPort::ReadError) {
            // A line that has hung up (an unplugged adapter, the far end of a
            // pseudo-terminal gone) reads as end of file: QSerialPort then reports
            // a read error with a stale reason on every turn of the event loop,
            // for as long as the port stays open. It is a lost line.
            error_ = QStringLiteral("The device stopped delivering data (unplugged or closed)");
        } else {
            return;
        }
        // The first failure ends the port: nothing reads, writes or counts on
        // the dead device from here on (it would fail again on every call and
        // wake every wait). QSerialPort is inside its own read or write here,
        // so the device itself is closed once that has returned.
        lost_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (lost_)
                    port_.close();
            },
            Qt::QueuedConnection);
        Q_EMIT failed();
    });
}

void QtSerialPort::setDevice(const QString& device)
{
    device_ = device;
}

QString QtSerialPort::device() const
{
    return device_;
}

void QtSerialPort::setSettings(const QString& settings)
{
    settings_ = settings;
}

QString QtSerialPort::settings() const
{
    return settings_;
}

bool QtSerialPort::open()
{
    if (port_.isOpen())
        port_.close();
    lost_ = false;
    dropped_ = 0;
    error_.clear();
    failure_ = OpenFailure::None;
    const std::optional<LineSettings> line = LineSettings::parse(settings_);
    if (!line) {
        error_ = QStringLiteral("Bad line settings \"%1\"").arg(settings_);
        failure_ = OpenFailure::Other;
        return false;
    }
    port_.setPortName(device_);
    const QSerialPort::Parity parity = line->parity == 'E'   ? QSerialPort::EvenParity
                                       : line->parity == 'O' ? QSerialPort::OddParity
                                                             : QSerialPort::NoParity;
    const bool configured = port_.setBaudRate(line->baud) && port_.setParity(parity)
                            && port_.setDataBits(QSerialPort::DataBits(line->dataBits))
                            && port_.setStopBits(line->stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
                            && port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured || !port_.open(QIODevice::ReadWrite)) {
        error_ = port_.errorString();
        QString staleLock;
        failure_ = configured ? classify(port_.error(), device_, &staleLock) : OpenFailure::Other;
        if (!staleLock.isEmpty())
            error_ = QStringLiteral("the lock file %1 of a program that has ended cannot be removed").arg(staleLock);
        if (failure_ == OpenFailure::None)
            failure_ = OpenFailure::Other;
        port_.close();
        return false;
    }
#ifdef Q_OS_UNIX
    // The lock other serial programs take on a device they use: the device is
    // refused while one of them holds it, and they are refused while this port
    // holds it (until it closes; the lock goes with the descriptor).
    int rc = 0;
    do {
        rc = ::flock(int(port_.handle()), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        port_.close();
        error_ = QStringLiteral("The device is locked by another program");
        failure_ = OpenFailure::Busy;
        return false;
    }
#endif
    return true;
}

QString QtSerialPort::applied() const
{
    const QSerialPort::Parity p = port_.parity();
    const char parity = p == QSerialPort::EvenParity  ? 'E'
                        : p == QSerialPort::OddParity ? 'O'
                        : p == QSerialPort::NoParity  ? 'N'
                                                      : '?';
    return QStringLiteral("%1,%2,%3,%4")
        .arg(port_.baudRate())
        .arg(QLatin1Char(parity))
        .arg(int(port_.dataBits()))
        .arg(port_.stopBits() == QSerialPort::TwoStop ? 2 : 1);
}

void QtSerialPort::close()
{
    // A lost device is closed by the call its failure queued.
    if (port_.isOpen() && !lost_)
        port_.close();
}

bool QtSerialPort::isOpen() const
{
    return port_.isOpen() && !lost_;
}

QString QtSerialPort::errorString() const
{
    return error_;
}

int QtSerialPort::bytesWaiting()
{
    if (!isOpen())
        return 0;
    // QSerialPort only counts what the event loop has already read: pull what
    // the OS holds now, since callers count right after a pause.
    port_.waitForReadyRead(0);
    bound();
    return lost_ ? 0 : int(port_.bytesAvailable());
}

void QtSerialPort::discardInput()
{
    if (!isOpen())
        return;
    port_.clear(QSerialPort::Input);
    port_.readAll();
}

void QtSerialPort::fetch()
{
    if (port_.bytesAvailable() == 0)
        port_.waitForReadyRead(0);
    bound();
}

void QtSerialPort::bound()
{
    // QSerialPort reads what the OS holds into a buffer of its own, as much as
    // there is: kept to the bound here after every read of the device, so it
    // never holds more than the bound and one read of the OS's buffer.
    if (!port_.isOpen())
        return;
    const qint64 over = port_.bytesAvailable() - ReadBufferLimit;
    if (over > 0)
        dropped_ += port_.skip(over);
}

int QtSerialPort::readByte()
{
    if (!isOpen())
        return -1;
    fetch();
    if (lost_)
        return -1;
    char c = 0;
    if (!port_.getChar(&c))
        return -1;
    return static_cast<unsigned char>(c);
}

QByteArray QtSerialPort::read(qint64 max)
{
    if (!isOpen() || max <= 0)
        return {};
    fetch();
    if (lost_)
        return {};
    return port_.read(qMin(max, port_.bytesAvailable()));
}

qint64 QtSerialPort::takeDropped()
{
    return std::exchange(dropped_, 0);
}

void QtSerialPort::write(const QByteArray& bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    port_.write(bytes);
    // write() only queues: push the bytes to the OS now, so that the pause
    // after the write runs while the frame is on the line.
    while (!lost_ && port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(1000))
            break;
    }
}

}  // namespace orv
