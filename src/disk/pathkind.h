#pragma once

#include <QString>

namespace orv::disk {

/// What a path names, a symbolic link followed to its end.
enum class PathKind {
    Missing,  ///< nothing there (or a dangling link)
    Regular,  ///< a regular file: the only kind the program reads or writes
    Directory,
    Fifo,    ///< a named pipe: opening it would wait for a writer
    Device,  ///< a character or block device node
    Socket,
    Loop,    ///< symbolic links that lead back to themselves
    Denied,  ///< a folder on the way may not be searched
    Other,
};

/// The kind of thing at path, found without opening it (so a FIFO never blocks).
PathKind pathKind(const QString& path);

/// Why a path of this kind is not a file to read or write, as shown on the
/// message's second line ("It is a folder, not a file"); empty for Regular and
/// Missing.
QString notAFileReason(PathKind kind);

/// The system's text for an errno value ("No space left on device").
QString systemReason(int error);

/// Why the program may not write a file at path, found before anything is
/// made: a folder, a named pipe, a device, a socket, a link loop, or a name no
/// file can have. Empty when it may: a regular file, a link to one, or nothing
/// yet.
QString writeRefusal(const QString& path);

/// Writes every byte to the open file descriptor fd, a write cut short by a
/// signal resumed. The bytes written; fewer than bytes.size() on a failure,
/// with the system's reason in *error (a write of nothing counts as a full disk).
qsizetype writeAll(int fd, const QByteArray& bytes, QString* error);

/// The message line of a file that cannot be read or written, with the
/// system's reason on a second line, so that nobody takes a failed transfer
/// for a finished one.
QString cannotRead(const QString& path, const QString& reason);
QString cannotWrite(const QString& path, const QString& reason);

}  // namespace orv::disk
