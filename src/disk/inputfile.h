#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace orv::disk {

/// Opens a user's file for reading without ever waiting: the path's kind is
/// checked first, so a named pipe (whose open waits for a writer), a device,
/// a socket or a folder is refused before anything opens it, and the open
/// itself does not wait (should a pipe be put there meanwhile, it is refused
/// once open). Reading then goes on as from any QFile.
///
/// file names the path (QFile::fileName). False, with the reason in *reason
/// ("It is a named pipe (FIFO), not a file", "Permission denied", "No such
/// file or directory"), when the path is no regular file or cannot be opened;
/// cannotRead(path, reason) is the message to show.
bool openInput(QFile& file, QString* reason);

/// A file name from the system's bytes with every byte kept: a byte that is no
/// part of UTF-8 becomes the code point U+DC80 to U+DCFF (a lone low
/// surrogate, which no decoded text holds), so a name that is not UTF-8 still
/// names its file. Qt's own decoding puts U+FFFD there, and the name is lost.
QString decodeFileName(const QByteArray& bytes);
/// The bytes of a name from decodeFileName (or any text): the inverse.
QByteArray encodeFileName(const QString& name);
/// The program's arguments decoded with decodeFileName, so a file named on
/// the command line is found whatever bytes its name holds.
QStringList commandLine(int argc, char** argv);

}  // namespace orv::disk
