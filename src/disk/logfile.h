#pragma once

#include <QByteArray>
#include <QString>

namespace orv::disk {

/// A file written as it goes, for a log that must stay readable while the
/// program runs (the line trace): each write goes straight to the file, with
/// no file beside it and no rename. Every write is checked; the first that
/// fails (a full disk, a file size limit) ends the file: a line cut short is
/// taken back off, so the file holds whole lines only, and every later write
/// fails too, so the caller can say so and stop.
///
/// Like SafeFile, the path must name a regular file, a link to one or nothing
/// yet: a folder, a named pipe, a device or a socket is refused before it is
/// opened (a named pipe would wait for a reader), and one put there meanwhile
/// is found by the open itself, which never waits.
class LogFile {
public:
    explicit LogFile(const QString& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// Creates or empties the file; false (see errorString) when it cannot.
    /// With keep, a file there is kept as it is and written on at its end.
    bool open(bool keep = false);
    /// Writes every byte or fails; after a failure every later call fails too.
    bool write(const QByteArray& bytes);
    /// Closes the file; false when the close reported a write that failed.
    bool close();

    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return failed_; }
    QString path() const { return path_; }
    /// The system's reason for the failure ("No space left on device").
    QString errorString() const { return error_; }
    /// "Unable to write file PATH" and the reason on a second line.
    QString message() const;

private:
    bool fail(const QString& reason);

    QString path_;
    int fd_ = -1;
    qint64 size_ = 0;  ///< bytes in the file, all of them whole writes
    bool failed_ = false;
    QString error_;
};

}  // namespace orv::disk
