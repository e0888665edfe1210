#pragma once

// What a path is, to check that a writer that refused it left it so.

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace orv::test {

/// The kind, file number and size of what the path names itself (a link not
/// followed), or "none" when nothing can be seen there.
inline QString pathIdentity(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("none");
    return QStringLiteral("mode %1 inode %2 size %3").arg(st.st_mode, 0, 8).arg(st.st_ino).arg(st.st_size);
}

}  // namespace orv::test
