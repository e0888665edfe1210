#pragma once

#include <QString>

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

}  // namespace orv::disk
