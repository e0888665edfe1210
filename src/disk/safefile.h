#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace orv::disk {

/// The one way the program writes a file. The bytes go to a new file beside the
/// target; commit() checks that every byte reached the disk (each write, the
/// sync and the close, so a full disk is an error and never a cut file taken for
/// a whole one) and only then renames the new file over the target in one step.
/// On any failure, and whenever the object goes without a commit, the target is
/// left byte for byte as it was and the new file is removed.
///
/// The target must be a regular file, a symbolic link to one (the file it leads
/// to is replaced and the link kept), or nothing yet. A folder, a named pipe, a
/// device or a socket is refused by open() before anything is written, so no
/// write turns one of them into a plain file.
class SafeFile {
public:
    explicit SafeFile(const QString& path);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    /// Checks the target and creates the new file beside it; false (see
    /// errorString) when the target is not a file or the folder takes no file.
    bool open();
    /// Writes every byte or fails; after a failure every later call fails too.
    bool write(const QByteArray& bytes);
    /// Syncs the new file to the disk and puts it in the target's place. False
    /// when any write, the sync or the rename failed, or when the target was
    /// replaced by another file or removed since open(): the target is then
    /// left as it is and the new file removed.
    bool commit();
    /// Drops what was written; the target stays as it was.
    void cancel();

    bool isOpen() const;
    /// The bytes written so far.
    qint64 size() const { return size_; }
    /// The path as given (the message names it as the user wrote it).
    QString path() const { return path_; }
    /// The system's reason for the last failure ("No space left on device").
    QString errorString() const { return error_; }
    /// "Unable to write file PATH" and the reason on a second line.
    QString message() const;

    /// A device over write(), for writers that need one (a PDF writer); it is
    /// open while this file is, and a failed write through it fails this file.
    QIODevice* device();

private:
    bool fail(const QString& reason);
    void removeTemporary();

    QString path_;
    QByteArray target_;     ///< the file the rename replaces (a link resolved)
    QByteArray temporary_;  ///< the new file beside it
    int fd_ = -1;
    qint64 size_ = 0;
    bool failed_ = false;
    bool existed_ = false;
    quint64 device_ = 0;  ///< the target's identity at open()
    quint64 inode_ = 0;
    qint64 modified_ = 0;  ///< its last change, in nanoseconds (a new file may get the old one's inode)
    QString error_;
    std::unique_ptr<QIODevice> sink_;
};

}  // namespace orv::disk
