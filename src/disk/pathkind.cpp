#include "disk/pathkind.h"

#include "disk/inputfile.h"


#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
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
    if (::stat(name.constData(), &st) != 0) {
        switch (errno) {
        case ELOOP:
            return PathKind::Loop;
        case EACCES:
            return PathKind::Denied;
        case ENOTDIR:
        case ENOENT:
        default:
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

QString cannotRead(const QString& path, const QString& reason)
{
    return QStringLiteral("Unable to read file ") + path + QLatin1Char('\r') + reason;
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Unable to write file ") + path + QLatin1Char('\r') + reason;
}

}  // namespace orv::disk
