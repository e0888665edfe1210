/*
 * Builds, reads and writes fixed-column schedule lines and cuts device commands out of them.
 * read() numbers lines by their position, passes short ones through completed() and fills up the
 * rest with templateLine(), so even an empty or failing device yields a full list. The accessors
 * and command builders copy columns as they stand and check nothing.
 */
#include "files/schedule.h"

#include "files/accesslist.h"

#include <QBuffer>
#include <QDir>
#include <QIODevice>

namespace orv::schedule {

namespace {
// Characters from column `column` (from 1), at most n of them.
QByteArray columns(const QByteArray& line, int column, int n)
{
    // mid() stops at the line's end, so a short line gives a shorter or empty field instead of an
    // error.
    return line.mid(column - 1, n);
}

// How many leading characters of a line of `size` characters make whole
// fields: the number (columns 1-2), a separator, the associated number (4-5), a
// separator, then the fourteen four-character times. A field cut short counts
// as missing.
int wholeFields(qsizetype size)
{
    if (size >= LineWidth)
        return LineWidth;
    // Past the six leading columns only whole times count: 33 characters give 6 + 6 * 4 = 30, and
    // the 3 left over are dropped.
    if (size >= 6)
        return 6 + int((size - 6) / TimeWidth) * TimeWidth;
    if (size >= 5)
        return 5;
    if (size >= 3)
        return 3;
    return size >= 2 ? 2 : 0;
}
}  // namespace

QByteArray templateLine(int n)
{
    // 2 + 4 + 56 characters make the 62 of a line. This holds only up to 99, since rightJustified
    // pads but does not shorten.
    return QByteArray::number(n).rightJustified(2, '0') + " 00 " + QByteArray(qsizetype(Days) * DayWidth, '0');
}

QByteArray newFile()
{
    QList<QByteArray> lines;
    lines.reserve(Count);
    for (int n = 1; n <= Count; ++n)
        lines.append(templateLine(n));
    return write(lines);
}

QByteArray numberOf(const QByteArray& line)
{
    return columns(line, 1, 2);
}

QByteArray associatedOf(const QByteArray& line)
{
    return columns(line, 4, 2);
}

DayEntry dayOf(const QByteArray& line, int day)
{
    return {columns(line, dayColumn(day), TimeWidth), columns(line, dayColumn(day) + TimeWidth, TimeWidth)};
}

QByteArray write(const QList<QByteArray>& lines)
{
    QByteArray out;
    out.reserve(lines.size() * (LineWidth + 2));
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

QByteArray completed(const QByteArray& line, int n)
{
    QByteArray tmpl = templateLine(n);
    const int whole = wholeFields(line.size());
    // The number columns are the line's position, as the editor shows it.
    if (whole <= 2)
        return tmpl;
    // The three pieces meet at the same columns, so the result is as long as the template. With n
    // = 3, "07 12 08001" has 10 whole characters and becomes "03 12 0800" followed by 52 zeros.
    return tmpl.left(2) + line.mid(2, whole - 2) + tmpl.mid(whole);
}

Loaded read(QIODevice& device)
{
    Loaded loaded;
    loaded.lines.reserve(Count);
    access::LineReader reader(device, LineWidth);
    QByteArray line;
    // The count is tested first, so no line past the last schedule is read from the device.
    while (loaded.lines.size() < Count && reader.nextAny(line)) {
        const int n = int(loaded.lines.size()) + 1;
        if (line.size() < LineWidth) {
            line = completed(line, n);
            ++loaded.completed;
            loaded.completedLines.append(n);
        }
        loaded.lines.append(line);
    }
    // After a read error the lines not reached are filled in and counted as missing too; only this
    // flag tells them from a file that was simply short.
    loaded.failed = reader.failed();
    while (loaded.lines.size() < Count) {
        const int n = int(loaded.lines.size()) + 1;
        loaded.lines.append(templateLine(n));
        loaded.completedLines.append(n);
        // A missing line counts in both totals, so completed minus missing is the number of short
        // lines.
        ++loaded.completed;
        ++loaded.missing;
    }
    return loaded;
}

Loaded read(const QByteArray& content)
{
    // QBuffer needs a QByteArray it may modify, and content is const.
    QByteArray copy = content;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

QByteArray dayCommand(const QByteArray& line, int day)
{
    // Schedule 05 with Monday 0800 to 1700 gives SA005108001700 for day 1.
    return "SA0" + numberOf(line) + QByteArray::number(day) + columns(line, dayColumn(day), DayWidth);
}

QByteArray scheduleCommand(const QByteArray& line)
{
    // Schedule 05 with associated schedule 12 gives SS005012.
    return "SS0" + numberOf(line) + "0" + associatedOf(line);
}

FileDialogSpec scheduleFileDialog(bool save, const QString& title, const QString& fileName)
{
    const QString folder = access::accessFolder();
    QDir().mkpath(folder);
    return FileDialogSpec::textFile(save, title, fileName, folder);
}

}  // namespace orv::schedule
