#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace orv::test {

/// A folder whose disk can be made full. Where the test may mount (as root) it
/// is a small tmpfs of its own: fill() takes every free block, after which any
/// new data fails with "No space left on device", for this process and for the
/// programs it starts. Elsewhere fill() sets this process's file size limit to
/// zero instead (its signal ignored): a write that grows a file then fails with
/// "File too large"; that limit does not reach other programs, so a test that
/// needs a full disk in a child asks fullForChildren() first.
class FullDisk {
public:
    FullDisk()
    {
        path_ = dir_.path();
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=256k"), QStringLiteral("tmpfs"), path_})
                   == 0;
    }
    ~FullDisk()
    {
        restoreLimit();
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path_});
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return path_; }
    QString file(const QString& name) const { return path_ + QLatin1Char('/') + name; }
    /// A full disk is seen by the programs this test starts too.
    bool fullForChildren() const { return mounted_; }
    /// The system's reason a write fails with once the disk is full.
    QString reason() const
    {
        return mounted_ ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
    }

    /// Makes the disk full: files already there keep their bytes, no new byte fits.
    void fill()
    {
        if (mounted_) {
            QFile filler(file(QStringLiteral(".filler")));
            if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size()) {
                }
                // The last blocks: single bytes, until not one more fits.
                while (filler.write("x", 1) == 1) {
                }
            }
            return;
        }
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit none = saved_;
        none.rlim_cur = 0;
        limited_ = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    /// Writes the file name with bytes, then makes the disk full: the file a
    /// writer must keep as it was. Its path; empty when it could not be written.
    QString fillAfter(const QString& name, const QByteArray& bytes)
    {
        QFile old(file(name));
        if (!old.open(QIODevice::WriteOnly) || old.write(bytes) != bytes.size() || !old.flush())
            return {};
        old.close();
        fill();
        return old.fileName();
    }
    /// Gives the disk its room back.
    void empty()
    {
        restoreLimit();
        QFile::remove(file(QStringLiteral(".filler")));
    }
    /// The names in the folder, the filler left out (a writer must leave no
    /// temporary file behind).
    QStringList entries() const
    {
        QStringList names =
            QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    void restoreLimit()
    {
        if (limited_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        limited_ = false;
    }

    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
    bool limited_ = false;
    struct rlimit saved_ = {};
};

}  // namespace orv::test
