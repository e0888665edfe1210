#include "disk/inputfile.h"

#include "disk/pathkind.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv::disk {

namespace {
#ifdef Q_OS_UNIX
PathKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return PathKind::Regular;
    if (S_ISDIR(mode))
        return PathKind::Directory;
    if (S_ISFIFO(mode))
        return PathKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return PathKind::Device;
    if (S_ISSOCK(mode))
        return PathKind::Socket;
    return PathKind::Other;
}
#endif
}  // namespace

bool openInput(QFile& file, QString* reason)
{
    const QString path = file.fileName();
    const PathKind kind = pathKind(path);
    if (kind != PathKind::Regular && kind != PathKind::Missing) {
        *reason = notAFileReason(kind);
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0')) {
        *reason = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    // Not waiting, and not taking a terminal as the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        *reason = S_ISREG(st.st_mode) ? QString::fromLocal8Bit(std::strerror(error)) : notAFileReason(kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    // A regular file never waits; reads go on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
#else
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    return true;
#endif
}

}  // namespace orv::disk
