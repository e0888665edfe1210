#include "disk/logfile.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::disk {

LogFile::LogFile(const QString& path) : path_(path) {}

LogFile::~LogFile()
{
    close();
}

bool LogFile::fail(const QString& reason)
{
    if (!failed_)
        error_ = reason;
    failed_ = true;
    return false;
}

bool LogFile::open(bool keep)
{
    close();
    failed_ = false;
    error_.clear();
    size_ = 0;
    const QString refusal = writeRefusal(path_);
    if (!refusal.isEmpty())
        return fail(refusal);
    const QByteArray name = encodeFileName(path_);
    // Without waiting: a named pipe put there since the check must not hold
    // the program up, and is refused below like any other kind.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno == ENXIO ? notAFileReason(PathKind::Fifo) : systemReason(errno));
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        return fail(S_ISREG(st.st_mode) ? systemReason(error) : notAFileReason(pathKind(path_)));
    }
    // Emptied only once it is known to be a file.
    if (keep ? ::lseek(fd, 0, SEEK_END) < 0 : ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(systemReason(error));
    }
    if (keep)
        size_ = st.st_size;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

bool LogFile::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        return fail(error_.isEmpty() ? QStringLiteral("The file is not open") : error_);
    if (failed_)
        return false;
    QString error;
    if (writeAll(fd_, bytes, &error) != bytes.size()) {
        fail(error);
        // What went of this write is taken back: no cut line is left for a
        // whole one.
        (void)::ftruncate(fd_, size_);
        return false;
    }
    size_ += bytes.size();
    return true;
}

bool LogFile::close()
{
    if (fd_ < 0)
        return !failed_;
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0)
        return fail(systemReason(errno));
    return !failed_;
}

QString LogFile::message() const
{
    return cannotWrite(path_, error_);
}

}  // namespace orv::disk
