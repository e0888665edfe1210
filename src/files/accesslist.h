#pragma once

#include "link/prompter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class QIODevice;

namespace orv::access {

/// The access list file: one employee per line, fixed columns counted from 1:
/// ID 1-40, name 41-70, schedule 71-72, CR LF. Bytes are bytes: nothing here
/// goes through a text codec.
constexpr int IdWidth = 40;
constexpr int NameEnd = 70;    ///< last column of the name
constexpr int LineWidth = 72;  ///< columns of a line as the program writes it

/// The record lengths a reader can be set to (the QN/QNR Setup screen's range).
constexpr int MinRecordLength = 4;
constexpr int MaxRecordLength = 40;
/// The largest record size a reader can be sent.
constexpr int MaxRecordSize = 18;

/// One line split into its three fields, each exactly as it stands in the file
/// (trailing spaces included); a short line gives short or empty fields.
struct AccessRow {
    QByteArray id;
    QByteArray name;
    QByteArray schedule;
    bool operator==(const AccessRow& o) const { return id == o.id && name == o.name && schedule == o.schedule; }
};

/// Folder the access list dialogs start in: c:\orv\access on Windows,
/// $HOME/orv/access elsewhere.
QString accessFolder();

/// A text file dialog that starts in the access folder, created when missing;
/// the proposed name is "defaccess.txt".
FileDialogSpec accessFileDialog(bool save, const QString& title);

/// The number a text begins with: leading blanks skipped, an optional sign,
/// digits and an optional fraction, rounded to the nearest whole number (a half
/// goes to the even neighbour). Text that does not begin with a number gives 0.
/// A value beyond cap (in either direction) gives cap (or -cap): too big stays
/// too big, never 0. Meant for the schedule columns of a line, which files
/// made by hand may fill loosely; a value typed into a field is read whole
/// (see wholeNumber), so that "1e3" is no 1.
qint64 leadingNumber(QByteArrayView text, qint64 cap = 1'000'000'000);

/// The line the editor writes for a row: the ID padded or cut to 40 characters,
/// the name padded or cut to 30, the schedule as a number of at least two digits
/// (an empty or non-numeric schedule gives "00"), then CR LF.
QByteArray formLine(QByteArrayView id, QByteArrayView name, QByteArrayView schedule);

/// The three fields of a line (without its line end). Characters past column 72
/// are ignored.
AccessRow readLine(const QByteArray& line);

/// The line the upload writes for a record: the ID padded or cut to 70
/// characters (the name columns stay blank), then the schedule number of at
/// least two digits (a number of 100 or more gives three), then CR LF.
QByteArray uploadLine(const QByteArray& id, int schedule);

/// The schedule number a line carries for a reader: the number in columns
/// 71-72, 0 when they are blank, missing or not a number.
int scheduleOf(const QByteArray& line);

/// The record command for one line: "AC" (or "AN" for all readers), the
/// schedule as three digits, then the first recordSize characters of the ID
/// field, padded with spaces when the ID is shorter. The name is never sent.
QByteArray recordCommand(const QByteArray& line, int recordSize, bool allReaders);

/// Reads the lines of an access list from a device, one at a time and without
/// holding the file in memory. A line ends at CR LF, at CR or at LF (files from
/// any editor); the last line needs no line end. Each line is given cut to its
/// first `keep` bytes, since no reader of the format looks further. A line that
/// is empty or holds only blanks (spaces, tabs) within those bytes is no record:
/// it is passed over and counted.
class LineReader {
public:
    explicit LineReader(QIODevice& device, qsizetype keep = LineWidth);

    /// The next line that is not blank; false at the end of the file or on a
    /// read error. The line's buffer is reused when nothing else holds it.
    bool next(QByteArray& line);
    /// The same without a copy: the bytes stay valid until the next call.
    bool next(QByteArrayView& line);
    /// The next line, blank or not (for formats read by line position); false
    /// at the end of the file or on a read error.
    bool nextAny(QByteArray& line);
    /// A read error ended the lines early.
    bool failed() const { return failed_; }
    /// Empty or blank lines passed over so far.
    qsizetype skipped() const { return skipped_; }

private:
    bool fill();
    bool nextLine(QByteArrayView& line);

    QIODevice& device_;
    qsizetype keep_;
    QByteArray buffer_;
    QByteArray carry_;  // the kept bytes of a line that crosses the end of buffer_
    qsizetype pos_ = 0;
    bool afterCr_ = false;  // an LF right after a CR belongs to its line end
    bool atEnd_ = false;
    bool failed_ = false;
    qsizetype skipped_ = 0;
};

/// Every line of a file's content that is not blank, by the rules of
/// LineReader (lines cut to keep bytes); skipped, when given, receives the
/// count of blank lines passed over.
QList<QByteArray> splitLines(const QByteArray& content, qsizetype keep = LineWidth, qsizetype* skipped = nullptr);

}  // namespace orv::access
