#include "ptyserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace orv::sim {

namespace {
qint64 monotonicUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

/// Whether a program still holds the lock file that serial port programs
/// (Qt's among them) make beside a device they open: LCK..pts_3 for
/// /dev/pts/3, in the first of the usual lock folders. A program closes the
/// device before it removes its lock, and the system gives a freed
/// pseudo-terminal's number to the next one made; a program that opens the new
/// one in between finds the old lock and is refused.
bool lockedName(const char* device)
{
    QString name = QString::fromLocal8Bit(device);
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString lock = QStringLiteral("LCK..") + name;
    for (const QString& dir :
         {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
          QStringLiteral("/var/spool/uucp"), QDir::tempPath()}) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + lock))
            return true;
    }
    return false;
}

/// How many pseudo-terminals whose names are locked are passed over before
/// one is taken all the same.
constexpr int MaxLockedNames = 16;
}  // namespace

PtyServer::PtyServer(Line::Config config) : line_(std::move(config)) {}

PtyServer::~PtyServer()
{
    stop();
    if (thread_.joinable())
        thread_.join();
    closePty();
    for (int fd : {wakeRead_, wakeWrite_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool PtyServer::open(QString* error)
{
    int pipefd[2];
    if (pipe(pipefd) != 0) {
        if (error)
            *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    wakeRead_ = pipefd[0];
    wakeWrite_ = pipefd[1];
    fcntl(wakeRead_, F_SETFL, fcntl(wakeRead_, F_GETFL) | O_NONBLOCK);
    fcntl(wakeWrite_, F_SETFL, fcntl(wakeWrite_, F_GETFL) | O_NONBLOCK);
    if (!link_.isEmpty()) {
        // Only a link (or nothing) is replaced: a file of the user's never is.
        struct stat st {};
        if (::lstat(QFile::encodeName(link_).constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            if (error)
                *error = QStringLiteral("%1 exists and is not a symbolic link").arg(link_);
            return false;
        }
    }
    return openPty(error);
}

bool PtyServer::openPty(QString* error)
{
    auto fail = [error](const char* what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
        return false;
    };
    // A pseudo-terminal whose name a program still holds locked is passed
    // over (kept open meanwhile, so that the next one gets another number);
    // the passed-over ones are closed once one is taken.
    QList<int> passedOver;
    auto closePassedOver = [&passedOver] {
        for (const int fd : std::as_const(passedOver))
            ::close(fd);
        passedOver.clear();
    };
    const char* name = nullptr;
    for (;;) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0) {
            const bool failed = fail("posix_openpt");
            closePassedOver();
            return failed;
        }
        if (grantpt(master_) != 0 || unlockpt(master_) != 0 || !(name = ptsname(master_))) {
            const bool failed = fail(name ? "grantpt" : "ptsname");
            closePassedOver();
            return failed;
        }
        if (passedOver.size() >= MaxLockedNames || !lockedName(name))
            break;
        passedOver << master_;
    }
    closePassedOver();
    path_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        return fail("open slave");
    termios tio{};
    if (tcgetattr(slave_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave_, TCSANOW, &tio);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!link_.isEmpty()) {
        // A new link beside the old one, renamed over it: the name is never
        // missing or half made while the line is plugged in.
        const QByteArray link = QFile::encodeName(link_);
        const QByteArray fresh = link + ".new";
        ::unlink(fresh.constData());
        if (::symlink(name, fresh.constData()) != 0 || ::rename(fresh.constData(), link.constData()) != 0)
            return fail("symlink");
    }
    return true;
}

void PtyServer::closePty()
{
    // The device name goes first, as a stable name goes when its adapter is pulled.
    if (!link_.isEmpty()) {
        const QByteArray link = QFile::encodeName(link_);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QString::fromLocal8Bit(target, int(n)) == path_)
            ::unlink(link.constData());
    }
    for (int* fd : {&master_, &slave_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PtyServer::stop()
{
    stopping_ = true;
    if (wakeWrite_ >= 0) {
        const char b = 1;
        [[maybe_unused]] auto n = ::write(wakeWrite_, &b, 1);
    }
}

void PtyServer::pull()
{
    pulling_ = true;
    if (wakeWrite_ >= 0) {
        const char b = 1;
        [[maybe_unused]] auto n = ::write(wakeWrite_, &b, 1);
    }
}

void PtyServer::drainWake()
{
    char buf[64];
    while (::read(wakeRead_, buf, sizeof buf) > 0) {
    }
}

void PtyServer::startThread()
{
    thread_ = std::thread([this] { run(); });
}

void PtyServer::run()
{
    for (;;) {
        const Served how = serve();
        if (how == Served::Stopped)
            break;
        closePty();
        if (how == Served::HungUp && replugAfterMs_ < 0)
            break;
        if (onPlug)
            onPlug(QString());
        if (!awaitReplug())
            break;
        QString error;
        if (!openPty(&error))
            break;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            line_.replug();
        }
        if (onPlug)
            onPlug(path_);
    }
    closePty();
}

bool PtyServer::awaitReplug()
{
    const qint64 dueUs = replugAfterMs_ >= 0 ? monotonicUs() + qint64(replugAfterMs_) * 1000 : -1;
    for (;;) {
        if (stopping_)
            return false;
        if (pulling_.exchange(false))
            return true;
        int timeoutMs = -1;
        if (dueUs >= 0) {
            const qint64 leftUs = dueUs - monotonicUs();
            if (leftUs <= 0)
                return true;
            timeoutMs = int((leftUs + 999) / 1000);
        }
        pollfd wake{wakeRead_, POLLIN, 0};
        if (::poll(&wake, 1, timeoutMs) < 0 && errno != EINTR)
            return false;
        drainWake();
    }
}

PtyServer::Served PtyServer::serve()
{
    QList<Timed> pending;
    char buf[4096];
    bool hangingUp = false;
    while (!stopping_) {
        if (pulling_.exchange(false))
            return Served::Pulled;
        int timeoutMs = hangingUp ? 5 : -1;  // hanging up: look again until the program has read all
        if (!pending.isEmpty()) {
            const qint64 leftUs = pending.first().atUs - monotonicUs();
            timeoutMs = leftUs <= 0 ? 0 : int((leftUs + 999) / 1000);
        }
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int rc = ::poll(fds, 2, timeoutMs);
        if (rc < 0 && errno != EINTR)
            break;
        if (stopping_)
            break;
        if (rc > 0 && (fds[1].revents & POLLIN))
            drainWake();
        if (pulling_.exchange(false))
            return Served::Pulled;
        if (rc > 0 && (fds[0].revents & POLLIN)) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                const QList<Timed> out = line_.receive(QByteArray(buf, int(n)), monotonicUs());
                pending.append(out);
                std::stable_sort(pending.begin(), pending.end(),
                                 [](const Timed& a, const Timed& b) { return a.atUs < b.atUs; });
            }
        }
        // Send what has fallen due in one write.
        const qint64 now = monotonicUs();
        QByteArray due;
        while (!pending.isEmpty() && pending.first().atUs <= now)
            due.append(pending.takeFirst().byte);
        qsizetype off = 0;
        while (off < due.size()) {
            const ssize_t w = ::write(master_, due.constData() + off, size_t(due.size() - off));
            if (w > 0) {
                off += w;
            } else if (w < 0 && errno == EAGAIN) {
                pollfd out{master_, POLLOUT, 0};
                ::poll(&out, 1, 100);
            } else {
                break;
            }
        }
        // A pulled line: once nothing is left to send and the program has
        // read what was sent (closing the master side discards what the slave
        // side has not read yet), both ends of the pseudo-terminal go, and the
        // device with them.
        if (pending.isEmpty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            hangingUp = line_.hungUp();
            int unread = 0;
            if (hangingUp && (::ioctl(slave_, FIONREAD, &unread) != 0 || unread == 0))
                return Served::HungUp;
        }
    }
    takeInLast();
    return Served::Stopped;
}

void PtyServer::takeInLast()
{
    if (master_ < 0)
        return;
    // Bytes written on the other side reach the master a moment later: read
    // until the line has been quiet for QuietMs, for LastMs at the most.
    constexpr int QuietMs = 20;
    constexpr qint64 LastMs = 200;
    const qint64 endUs = monotonicUs() + LastMs * 1000;
    char buf[4096];
    while (monotonicUs() < endUs) {
        pollfd in{master_, POLLIN, 0};
        if (::poll(&in, 1, QuietMs) <= 0 || !(in.revents & POLLIN))
            return;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        // Only what was received counts now: no answer goes out any more.
        line_.receive(QByteArray(buf, int(n)), monotonicUs());
    }
}

}  // namespace orv::sim
