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
    return line.mid(column - 1, n);
}
}  // namespace

QByteArray templateLine(int n)
{
    return QByteArray::number(n).rightJustified(2, '0') + " 00 " + QByteArray(Days * DayWidth, '0');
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

Loaded read(QIODevice& device)
{
    Loaded loaded;
    loaded.lines.reserve(Count);
    access::LineReader reader(device, LineWidth);
    QByteArray line;
    while (loaded.lines.size() < Count && reader.nextAny(line)) {
        if (line.size() < LineWidth) {
            line += templateLine(int(loaded.lines.size()) + 1).mid(line.size());
            ++loaded.completed;
        }
        loaded.lines.append(line);
    }
    loaded.failed = reader.failed();
    while (loaded.lines.size() < Count) {
        loaded.lines.append(templateLine(int(loaded.lines.size()) + 1));
        ++loaded.completed;
        ++loaded.missing;
    }
    return loaded;
}

Loaded read(const QByteArray& content)
{
    QByteArray copy = content;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

QByteArray dayCommand(const QByteArray& line, int day)
{
    return "SA0" + numberOf(line) + QByteArray::number(day) + columns(line, dayColumn(day), DayWidth);
}

QByteArray scheduleCommand(const QByteArray& line)
{
    return "SS0" + numberOf(line) + "0" + associatedOf(line);
}

FileDialogSpec scheduleFileDialog(bool save, const QString& title, const QString& fileName)
{
    const QString folder = access::accessFolder();
    QDir().mkpath(folder);
    return FileDialogSpec::textFile(save, title, fileName, folder);
}

}  // namespace orv::schedule
