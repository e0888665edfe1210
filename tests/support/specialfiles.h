#pragma once

// Paths that name no regular file, as a user may pick them: a named pipe, a
// folder, a device node, symbolic links in a loop, a file behind a folder that
// may not be searched. Each case of a table names its kind; the reason is the
// second line of "Unable to read file PATH" / "Unable to write file PATH".

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace orv::test {

/// The kinds of path a table runs through, with the reason the program gives.
struct SpecialKind {
    const char* name;
    const char* reason;
};
inline const SpecialKind SpecialKinds[] = {
    {"FIFO", "It is a named pipe (FIFO), not a file"},
    {"folder", "It is a folder, not a file"},
    {"device", "It is a device, not a file"},
    {"loop", "Its symbolic links lead in a loop"},
    {"permission", "Permission denied"},
};

/// The superuser may search and read everything: "permission" cannot be made.
inline bool permissionsBind()
{
#ifdef Q_OS_UNIX
    return ::geteuid() != 0;
#else
    return false;
#endif
}

/// Makes a path of the kind named in dir (called name there); empty, with a
/// warning, when this system cannot make one (the case is then skipped). The
/// device is a node of the null device of its own (the system's /dev/null
/// where no node can be made), so no test can replace the system's node.
inline QString makeSpecial(const QTemporaryDir& dir, const QString& kind, const QString& name = QStringLiteral("x.txt"))
{
#ifdef Q_OS_UNIX
    const QString path = dir.filePath(name);
    const QByteArray p = QFile::encodeName(path);
    if (kind == QLatin1String("FIFO"))
        return ::mkfifo(p.constData(), 0666) == 0 ? path : QString();
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path) ? path : QString();
    if (kind == QLatin1String("device")) {
        if (::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
            return path;
        // Only the superuser makes device nodes; nobody else can replace the
        // system's own, so a test may use it.
        return permissionsBind() ? QStringLiteral("/dev/null") : QString();
    }
    if (kind == QLatin1String("loop")) {
        const QString other = dir.filePath(name + QStringLiteral(".other"));
        if (!QFile::link(path, other) || !QFile::link(other, path))
            return {};
        return path;
    }
    if (kind == QLatin1String("permission")) {
        if (!permissionsBind())
            return {};
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QDir().mkdir(folder);
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("01\r\n") != 4)
            return {};
        file.close();
        // The folder may be read but not searched: the file in it cannot be reached.
        ::chmod(QFile::encodeName(folder).constData(), 0600);
        return file.fileName();
    }
#else
    Q_UNUSED(dir)
    Q_UNUSED(kind)
    Q_UNUSED(name)
#endif
    return {};
}

/// Adds one row per kind, with the columns "kind" (QString) and "reason" (QString).
inline void addSpecialRows(const QString& prefix = {})
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const SpecialKind& k : SpecialKinds)
        QTest::newRow(qPrintable(prefix + QString::fromLatin1(k.name)))
            << QString::fromLatin1(k.name) << QString::fromLatin1(k.reason);
}

/// A locked folder made by makeSpecial is opened again, so the temporary folder can go.
inline void unlockSpecial(const QTemporaryDir& dir)
{
#ifdef Q_OS_UNIX
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("locked"))).constData(), 0700);
#else
    Q_UNUSED(dir)
#endif
}

/// Keeps a test that opens a named pipe from hanging: should the test still
/// run after a while (the program waits in open() for a writer), a writer
/// opens the pipe and closes it, so the waiting open returns with nothing to
/// read and the test fails on what follows instead of hanging. fired() tells.
class Watchdog {
public:
    explicit Watchdog(const QString& path, std::chrono::milliseconds after = std::chrono::seconds(10))
        : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this, after] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_for(lock, after, [this] { return done_; }))
                return;
#ifdef Q_OS_UNIX
            // Only a waiting reader lets a writer open without waiting itself.
            while (!done_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    fired_ = true;
                    ::close(fd);
                }
                wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
            }
#endif
        });
    }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    bool fired() const
    {
        return fired_;
    }

private:
    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace orv::test
