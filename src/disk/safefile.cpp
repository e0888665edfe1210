#include "disk/safefile.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"

#include <QIODevice>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::disk {

namespace {

/// The folder part of a path, for the new file beside it ("." for a bare name).
QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

qint64 modifiedNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

mode_t newFileMode()
{
    // The mode a plain create would give: what the user's umask leaves of rw-rw-rw-.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// Writes through to a SafeFile, for writers that want a QIODevice.
class Sink : public QIODevice {
public:
    explicit Sink(SafeFile& file) : file_(file) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* /*data*/, qint64 /*maxSize*/) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!file_.write(QByteArray::fromRawData(data, size))) {
            setErrorString(file_.errorString());
            return -1;
        }
        return size;
    }

private:
    SafeFile& file_;
};

}  // namespace

SafeFile::SafeFile(const QString& path) : path_(path) {}

SafeFile::~SafeFile()
{
    cancel();
}

bool SafeFile::fail(const QString& reason)
{
    if (!failed_)
        error_ = reason;
    failed_ = true;
    return false;
}

bool SafeFile::open()
{
    cancel();
    failed_ = false;
    error_.clear();
    size_ = 0;
    const QString refusal = writeRefusal(path_);
    if (!refusal.isEmpty())
        return fail(refusal);
    const QByteArray name = encodeFileName(path_);
    const PathKind kind = pathKind(path_);

    existed_ = kind == PathKind::Regular;
    target_ = name;
    mode_t mode = newFileMode();
    if (existed_) {
        // A link is followed: the file it leads to is replaced, the link stays.
        char resolved[PATH_MAX];
        if (::realpath(name.constData(), resolved) == nullptr)
            return fail(systemReason(errno));
        target_ = QByteArray(resolved);
        struct stat st = {};
        if (::stat(target_.constData(), &st) != 0)
            return fail(systemReason(errno));
        device_ = st.st_dev;
        inode_ = st.st_ino;
        modified_ = modifiedNs(st);
        mode = st.st_mode & 07777;
    }

    const QByteArray folder = folderOf(target_);
    const qsizetype slash = target_.lastIndexOf('/');
    QByteArray pattern = folder + '/' + '.' + target_.mid(slash + 1) + QByteArrayLiteral(".orv-XXXXXX");
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return fail(systemReason(errno));
    fd_ = fd;
    temporary_ = pattern;
    ::fchmod(fd_, mode);
    if (sink_)
        sink_->close();
    return true;
}

bool SafeFile::isOpen() const
{
    return fd_ >= 0;
}

bool SafeFile::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        return fail(error_.isEmpty() ? QStringLiteral("The file is not open") : error_);
    if (failed_)
        return false;
    QString error;
    const qsizetype n = writeAll(fd_, bytes, &error);
    size_ += n;
    return n == bytes.size() || fail(error);
}

bool SafeFile::commit()
{
    if (fd_ < 0)
        return fail(error_.isEmpty() ? QStringLiteral("The file is not open") : error_);
    bool ok = !failed_;
    if (ok && ::fsync(fd_) != 0)
        ok = fail(systemReason(errno));
    // close() can report a write the system held back (a full disk over NFS).
    if (::close(fd_) != 0 && ok)
        ok = fail(systemReason(errno));
    fd_ = -1;
    if (sink_)
        sink_->close();

    if (ok) {
        // The target must still be the file open() saw: a folder, a pipe or
        // another program's file put there meanwhile is not overwritten.
        struct stat st = {};
        const bool there = ::stat(target_.constData(), &st) == 0;
        if (existed_ && !there) {
            ok = fail(QStringLiteral("The file was removed while it was being written"));
        } else if (there && !S_ISREG(st.st_mode)) {
            QString what = notAFileReason(pathKind(decodeFileName(target_)));
            what[0] = what[0].toLower();
            ok = fail(QStringLiteral("The file was replaced while it was being written: ") + what);
        } else if (there && (!existed_ || st.st_dev != device_ || st.st_ino != inode_ || modifiedNs(st) != modified_)) {
            ok = fail(QStringLiteral("The file was replaced by another program while it was being written"));
        }
    }
    if (ok && ::rename(temporary_.constData(), target_.constData()) != 0)
        ok = fail(systemReason(errno));
    if (!ok) {
        removeTemporary();
        return false;
    }
    temporary_.clear();
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(folderOf(target_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void SafeFile::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (sink_)
        sink_->close();
    removeTemporary();
}

void SafeFile::removeTemporary()
{
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

QString SafeFile::message() const
{
    return cannotWrite(path_, error_);
}

QIODevice* SafeFile::device()
{
    if (!sink_)
        sink_ = std::make_unique<Sink>(*this);
    if (fd_ >= 0 && !sink_->isOpen())
        sink_->open(QIODevice::WriteOnly);
    return sink_.get();
}

}  // namespace orv::disk
