#pragma once

// A temporary folder for the files a test writes and reads back.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace orv::test {

struct TempFiles {
    QTemporaryDir dir;

    /// Writes content byte for byte to name in the folder; its path.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    /// A file's bytes, or "<missing>".
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

}  // namespace orv::test
