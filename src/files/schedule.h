#pragma once

#include "link/prompter.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace orv::schedule {

/// The schedule file: one schedule per line, line n holding schedule n, fixed
/// columns counted from 1: schedule number 1-2, a space, associated schedule
/// 4-5, a space, then seven day entries of 8 characters (start hhmm, end hhmm),
/// Monday at 7-14 up to Sunday at 55-62; CR LF. Bytes are bytes.
constexpr int Count = 99;      ///< schedules in a file
constexpr int LineWidth = 62;  ///< columns of a line
constexpr int Days = 7;
constexpr int DayWidth = 8;  ///< a day entry: start and end time
constexpr int TimeWidth = 4;

/// Column (from 1) where day d (1 = Monday .. 7 = Sunday) begins.
constexpr int dayColumn(int day)
{
    return 7 + DayWidth * (day - 1);
}

/// The start and end time of one day, as they stand in the line; a short line
/// gives short or empty times.
struct DayEntry {
    QByteArray start;
    QByteArray end;
    bool operator==(const DayEntry& o) const { return start == o.start && end == o.end; }
};

/// The line a new file holds for schedule n (1..99): n as two digits, " 00 ",
/// then 56 zeros: no associated schedule, every time 0000.
QByteArray templateLine(int n);

/// A new file's content: the 99 template lines, each followed by CR LF.
QByteArray newFile();

/// Columns 1-2 and 4-5 of a line, as they stand.
QByteArray numberOf(const QByteArray& line);
QByteArray associatedOf(const QByteArray& line);

/// Day d (1..7) of a line, read from its columns.
DayEntry dayOf(const QByteArray& line, int day);

/// The lines as held, each followed by CR LF.
QByteArray write(const QList<QByteArray>& lines);

/// A file read by line position for editing.
struct Loaded {
    QList<QByteArray> lines;    ///< always Count lines of LineWidth characters
    int completed = 0;          ///< lines completed from the template: short ones and missing ones
    int missing = 0;            ///< of these, lines the file did not have at all
    QList<int> completedLines;  ///< the positions (1..99) of the completed lines, in order
    bool failed = false;        ///< a read error ended the file early
};

/// A short line n (1..99) completed to 62 characters: its number columns are
/// n, the other fields it holds whole stay as they stand, and every field it
/// lacks or holds cut short takes its value from template line n (associated
/// 00, times 0000). So a completed line is always schedule n and never holds a
/// time made of two halves.
QByteArray completed(const QByteArray& line, int n);

/// Reads the first 99 lines of a file (a line end is CR LF, CR or LF; the last
/// line needs none). A line shorter than 62 characters is completed (see
/// completed); a schedule the file lacks gets its template line; characters
/// past column 62 and lines past the 99th are ignored.
Loaded read(QIODevice& device);
Loaded read(const QByteArray& content);

/// The day command for day d of a line: "SA", "0" and columns 1-2, the day
/// digit, then the day entry as it stands. A short line gives a shorter
/// command.
QByteArray dayCommand(const QByteArray& line, int day);

/// The schedule command of a line: "SS", "0" and columns 1-2, "0" and
/// columns 4-5.
QByteArray scheduleCommand(const QByteArray& line);

/// A text file dialog that starts in the folder of the data files (created
/// when missing), proposing fileName.
FileDialogSpec scheduleFileDialog(bool save, const QString& title, const QString& fileName);

}  // namespace orv::schedule
