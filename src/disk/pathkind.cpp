/*
 * Classifies what a path names and puts refusals and failures into words, with a write loop for
 * callers that hold a descriptor. Kinds come from stat, and the write check accepts or refuses a
 * path by its kind. Nothing is remembered between calls, so an answer holds only for the moment of
 * asking, and a caller that goes on to open the path has to check what it got.
 */
#include "disk/pathkind.h"

#include "disk/inputfile.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace orv::disk {

PathKind pathKind(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st = {};
    const QByteArray name = encodeFileName(path);
    if (name.isEmpty() || name.contains('\0'))
        return PathKind::Missing;
    // stat follows links, so a link to a regular file counts as Regular and a dangling one fails
    // with ENOENT.
    if (::stat(name.constData(), &st) != 0) {
        switch (errno) {
        case ELOOP:
            return PathKind::Loop;
        case EACCES:
            return PathKind::Denied;
        case ENOTDIR:
        case ENOENT:
        default:
            // Other errors, such as a name that is too long, also count as Missing, which leaves
            // it to a later open to report the exact reason.
            return PathKind::Missing;
        }
    }
    if (S_ISREG(st.st_mode))
        return PathKind::Regular;
    if (S_ISDIR(st.st_mode))
        return PathKind::Directory;
    if (S_ISFIFO(st.st_mode))
        return PathKind::Fifo;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return PathKind::Device;
    if (S_ISSOCK(st.st_mode))
        return PathKind::Socket;
    return PathKind::Other;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return PathKind::Missing;
    if (info.isDir())
        return PathKind::Directory;
    return info.isFile() ? PathKind::Regular : PathKind::Other;
#endif
}

QString notAFileReason(PathKind kind)
{
    // There is no default label, so a compiler can warn when a new PathKind is left out.
    switch (kind) {
    case PathKind::Missing:
    case PathKind::Regular:
        return {};
    case PathKind::Directory:
        return QStringLiteral("It is a folder, not a file");
    case PathKind::Fifo:
        return QStringLiteral("It is a named pipe (FIFO), not a file");
    case PathKind::Device:
        return QStringLiteral("It is a device, not a file");
    case PathKind::Socket:
        return QStringLiteral("It is a socket, not a file");
    case PathKind::Loop:
        return QStringLiteral("Its symbolic links lead in a loop");
    case PathKind::Denied:
        return QStringLiteral("Permission denied");
    case PathKind::Other:
        break;
    }
    return QStringLiteral("It is not a regular file");
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString writeRefusal(const QString& path)
{
    // Has to come before the kind is looked up: pathKind calls such names Missing, which is
    // accepted below.
    if (path.isEmpty() || encodeFileName(path).contains('\0'))
        return systemReason(ENOENT);
    const PathKind kind = pathKind(path);
    return kind == PathKind::Regular || kind == PathKind::Missing ? QString() : notAFileReason(kind);
}

// If write() takes 6 of 10 bytes, done becomes 6 and the next call offers the last 4. Empty input
// returns 0 without a call, and *error is set only on failure.
qsizetype writeAll(int fd, const QByteArray& bytes, QString* error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so ENOSPC stands in for it; without the break the loop
        // could repeat forever.
        if (n <= 0) {
            *error = systemReason(n < 0 ? errno : ENOSPC);
            break;
        }
        done += n;
    }
    return done;
}

QString cannotRead(const QString& path, const QString& reason)
{
    // The two parts are separated by a carriage return, not a line feed, which matters to code
    // that splits or shows the message.
    return QStringLiteral("Unable to read file ") + path + QLatin1Char('\r') + reason;
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Unable to write file ") + path + QLatin1Char('\r') + reason;
}

}  // namespace orv::disk
