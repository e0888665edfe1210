#pragma once

#include <QByteArray>
#include <QList>

/// The lines of a file by the plain rule the line-position formats follow: a
/// line ends at CR LF, CR or LF, and the last line needs no line end. The
/// fuzz targets compare the readers against it.
inline QList<QByteArray> plainSplit(const QByteArray& file)
{
    QList<QByteArray> lines;
    QByteArray line;
    bool open = false;
    for (qsizetype i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
                ++i;
            lines.append(line);
            line.clear();
            open = false;
        } else {
            line.append(c);
            open = true;
        }
    }
    if (open)
        lines.append(line);
    return lines;
}
