// The schedule file reader against the rules of the file format. The first byte
// of an input picks how many bytes the device hands over per read (so line ends
// fall across reads); the rest is the file.
//
// Rules checked:
// - reading gives exactly 99 lines of 62 bytes, none holding CR or LF;
// - line n is the n-th line of a plain split of the file at CR LF, CR or LF
//   (the last line needs no line end), cut to 62 bytes; a shorter line is
//   completed by whole fields: its number columns are template line n's, the
//   other fields it holds whole (separator 3, associated 4-5, separator 6, the
//   four-byte times from 7) stay, and the rest is template line n's; lines
//   past the 99th are ignored and a line the file lacks is template line n;
// - the completed and missing counts and the completed positions are those of
//   the plain split;
// - reading the file in small pieces gives the same as reading it at once;
// - writing the lines and reading them back gives them again, with nothing
//   completed;
// - a line's seven day commands are "SA", "0", columns 1-2, the day digit and
//   columns 7 + 8 (d - 1) onward, 14 bytes; its schedule command is "SS", "0",
//   columns 1-2, "0", columns 4-5, 8 bytes.

#include "check.h"
#include "files/schedule.h"
#include "piecedevice.h"
#include "plainsplit.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 piece = 1 + data[0] % 16;
    const QByteArray file(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    const schedule::Loaded loaded = schedule::read(file);
    FUZZ_CHECK(!loaded.failed);
    FUZZ_CHECK(loaded.lines.size() == schedule::Count);

    const QList<QByteArray> plain = plainSplit(file);
    int completed = 0;
    int missing = 0;
    QList<int> completedLines;
    for (int n = 1; n <= schedule::Count; ++n) {
        const QByteArray& line = loaded.lines[n - 1];
        FUZZ_CHECK(line.size() == schedule::LineWidth);
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
        const QByteArray tmpl = schedule::templateLine(n);
        if (n <= plain.size()) {
            const QByteArray kept = plain[n - 1].left(schedule::LineWidth);
            if (kept.size() == schedule::LineWidth) {
                FUZZ_CHECK(line == kept);
            } else {
                // Fields end after columns 2, 3, 5, 6, then every 4 to 62.
                int whole = 2;
                for (int end : {3, 5, 6})
                    whole = kept.size() >= end ? end : whole;
                while (kept.size() >= 6 && whole + schedule::TimeWidth <= kept.size())
                    whole += schedule::TimeWidth;
                FUZZ_CHECK(line.left(2) == tmpl.left(2));
                if (kept.size() >= 2)
                    FUZZ_CHECK(line.mid(2, whole - 2) == kept.mid(2, whole - 2));
                FUZZ_CHECK(line.mid(whole) == tmpl.mid(whole));
                ++completed;
                completedLines.append(n);
            }
        } else {
            FUZZ_CHECK(line == tmpl);
            ++completed;
            ++missing;
            completedLines.append(n);
        }
        for (int day = 1; day <= schedule::Days; ++day) {
            const QByteArray cmd = schedule::dayCommand(line, day);
            FUZZ_CHECK(cmd == "SA0" + line.left(2) + QByteArray::number(day) + line.mid(6 + 8 * (day - 1), 8));
            FUZZ_CHECK(cmd.size() == 14);
            FUZZ_CHECK(schedule::dayOf(line, day).start + schedule::dayOf(line, day).end == cmd.mid(6));
        }
        const QByteArray ss = schedule::scheduleCommand(line);
        FUZZ_CHECK(ss == "SS0" + line.left(2) + "0" + line.mid(3, 2));
    }
    FUZZ_CHECK(loaded.completed == completed);
    FUZZ_CHECK(loaded.missing == missing);
    FUZZ_CHECK(loaded.completedLines == completedLines);

    PieceDevice device(file, piece);
    const schedule::Loaded inPieces = schedule::read(device);
    FUZZ_CHECK(inPieces.lines == loaded.lines);
    FUZZ_CHECK(inPieces.completed == loaded.completed && inPieces.missing == loaded.missing);

    const schedule::Loaded back = schedule::read(schedule::write(loaded.lines));
    FUZZ_CHECK(back.lines == loaded.lines);
    FUZZ_CHECK(back.completed == 0 && back.missing == 0);
    return 0;
}
