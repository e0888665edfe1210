// The access list reader against the rules of the file format. The first byte of
// an input picks how many bytes the device hands over per read (so line ends
// fall across reads); the rest is the file.
//
// Rules checked:
// - the lines are those of a plain split of the file at CR LF, CR or LF (the
//   last line needs no line end), each cut to its first 72 bytes, with the empty
//   and blank ones left out and counted;
// - every line given is at most 72 bytes, holds no CR or LF and is not blank;
// - reading a file in small pieces gives the same lines as reading it at once;
// - a line's three fields are its columns 1-40, 41-70 and 71-72, put together
//   they are the line again;
// - the line the editor writes for those fields is exactly 72 bytes and CR LF,
//   and reads back as the same fields padded with spaces;
// - a line's schedule is 0 to 99 and its record command is "AC", three digits
//   and exactly the record size of ID bytes.

#include "check.h"
#include "files/accesslist.h"
#include "piecedevice.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

using namespace orv;

namespace {

bool isBlank(const QByteArray& line)
{
    return std::all_of(line.cbegin(), line.cend(), [](char c) { return c == ' ' || c == '\t'; });
}

// The file split as plainly as possible: a line end is CR LF, CR or LF.
QList<QByteArray> plainSplit(const QByteArray& file, qsizetype* blank)
{
    QList<QByteArray> lines;
    *blank = 0;
    QByteArray line;
    bool open = false;  // a line has begun that no line end has closed yet
    auto close = [&] {
        const QByteArray kept = line.left(access::LineWidth);
        if (isBlank(kept))
            ++*blank;
        else
            lines.append(kept);
        line.clear();
        open = false;
    };
    for (qsizetype i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c == '\r') {
            if (i + 1 < file.size() && file[i + 1] == '\n')
                ++i;
            close();
        } else if (c == '\n') {
            close();
        } else {
            line.append(c);
            open = true;
        }
    }
    if (open)
        close();
    return lines;
}

void checkLine(const QByteArray& line)
{
    FUZZ_CHECK(line.size() <= access::LineWidth);
    FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
    FUZZ_CHECK(!isBlank(line));

    const access::AccessRow row = access::readLine(line);
    FUZZ_CHECK(row.id == line.left(40));
    FUZZ_CHECK(row.name == line.mid(40, 30));
    FUZZ_CHECK(row.schedule == line.mid(70, 2));
    FUZZ_CHECK(row.id + row.name + row.schedule == line);

    const QByteArray formed = access::formLine(row.id, row.name, row.schedule);
    FUZZ_CHECK(formed.size() == access::LineWidth + 2);
    FUZZ_CHECK(formed.endsWith("\r\n"));
    const QByteArray body = formed.left(access::LineWidth);
    FUZZ_CHECK(!body.contains('\r') && !body.contains('\n'));
    const access::AccessRow back = access::readLine(body);
    FUZZ_CHECK(back.id == row.id.leftJustified(40, ' '));
    FUZZ_CHECK(back.name == row.name.leftJustified(30, ' '));
    FUZZ_CHECK(back.schedule.size() == 2 && std::isdigit(uchar(back.schedule[0]))
               && std::isdigit(uchar(back.schedule[1])));

    const int schedule = access::scheduleOf(line);
    FUZZ_CHECK(schedule >= 0 && schedule <= 99);
    for (int size : {1, 9, access::MaxRecordSize}) {
        const QByteArray cmd = access::recordCommand(line, size, false);
        FUZZ_CHECK(cmd.size() == 5 + size);
        FUZZ_CHECK(cmd.startsWith("AC"));
        FUZZ_CHECK(cmd.mid(2, 3) == QByteArray::number(schedule).rightJustified(3, '0'));
        FUZZ_CHECK(cmd.mid(5) == row.id.left(size).leftJustified(size, ' '));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 piece = 1 + data[0] % 16;
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    qsizetype blank = 0;
    const QList<QByteArray> expected = plainSplit(file, &blank);

    qsizetype skipped = -1;
    const QList<QByteArray> lines = access::splitLines(file, access::LineWidth, &skipped);
    FUZZ_CHECK(lines == expected);
    FUZZ_CHECK(skipped == blank);

    PieceDevice device(file, piece);
    access::LineReader reader(device);
    QList<QByteArray> inPieces;
    QByteArray line;
    while (reader.next(line))
        inPieces.append(line);
    FUZZ_CHECK(!reader.failed());
    FUZZ_CHECK(inPieces == expected);
    FUZZ_CHECK(reader.skipped() == blank);

    for (const QByteArray& l : lines)
        checkLine(l);
    return 0;
}
