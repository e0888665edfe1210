#pragma once

#include "disk/pathkind.h"

#include <QString>

namespace orv::transfertext {

// Message texts of the transfers and clears, exactly as shown.
inline const QString DownloadComplete = QStringLiteral("        Download Complete         ");
inline const QString ReaderTimedOut = QStringLiteral("Reader timed out");
inline const QString RecordSizeNotSet =
    QStringLiteral("Record Size must be set in QN Setup Screen prior to downloading");
inline const QString RecordSizeTooBig =
    QStringLiteral("Record size set in QN Setup Screen is > 18\r18 is the maximum size that can be downloaded");
inline const QString DownloadingToAll = QStringLiteral("Warning - you are downloading to all readers");
inline const QString UploadComplete = QStringLiteral("Upload Complete");
inline const QString ReaderTimeout = QStringLiteral("Reader Timeout");
inline const QString NoUploadFrom127 = QStringLiteral("You cannot upload from address 127");
inline const QString WaitForTransfer = QStringLiteral("Please wait until upload/download complete");
/// A protocol test or hardware test holds the line: nothing uploads or downloads.
inline const QString StopTestFirst = QStringLiteral("Please stop the test first");
inline const QString ClearingAll = QStringLiteral("Warning - you are clearing all readers");
inline const QString AccessListCleared = QStringLiteral("        Reader Access List Cleared         ");
inline const QString LogCleared = QStringLiteral("        Reader Log Data Cleared         ");

/// The second line of the download's completion message when the file held
/// empty or blank lines, which are not records and are not sent.
inline QString blankLinesSkipped(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 blank line was not sent") : QStringLiteral("%1 blank lines were not sent").arg(n);
}

/// The second line of "Reader Timeout" when the upload ended before its first
/// record: the chosen file was not touched.
inline QString fileLeftAsItWas(const QString& path, bool existed)
{
    return existed ? QStringLiteral("The file ") + path + QStringLiteral(" was left as it was")
                   : QStringLiteral("No file was written");
}

/// An upload that reached its bound on records without the reader's "END".
inline QString uploadStopped(int records)
{
    return QStringLiteral("Upload stopped after %1 records without an END from the reader\r"
                          "The records received are in the file")
        .arg(records);
}

inline const QString DownloadStopped = QStringLiteral("Download stopped");

/// A download the user cancelled: the records sent stay in the reader.
inline QString downloadCancelled(int sent, int total)
{
    return QStringLiteral("Download cancelled after %1 of %2 records").arg(sent).arg(total);
}

/// An upload the user cancelled: the records received are in the file.
inline QString uploadCancelled(int records)
{
    return records == 1 ? QStringLiteral("Upload cancelled after 1 record")
                        : QStringLiteral("Upload cancelled after %1 records").arg(records);
}
inline const QString ClearStopped = QStringLiteral("Clear stopped before it was sent");

/// An upload stopped on request: nothing of it went into the file.
inline QString uploadStoppedByRequest(const QString& path, bool existed)
{
    return QStringLiteral("Upload stopped\r") + fileLeftAsItWas(path, existed);
}

/// A file that cannot be read or written is named, with the system's reason on a
/// second line, so that nobody takes a failed transfer for a finished one.
using disk::cannotRead;
using disk::cannotWrite;

}  // namespace orv::transfertext
