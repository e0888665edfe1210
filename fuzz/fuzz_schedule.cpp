// The schedule file reader against the rules of the file format. The first byte
// of an input picks how many bytes the device hands over per read (so line ends
// fall across reads); the rest is the file.
//
// Rules checked:
// - reading gives exactly 99 lines of 62 bytes, none holding CR or LF;
// - line n is the n-th line of a plain split of the file at CR LF, CR or LF
//   (the last line needs no line end), cut to 62 bytes, with the rest of
//   template line n after it when shorter; lines past the 99th are ignored and
//   a line the file lacks is template line n;
// - the completed and missing counts are those of the plain split;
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
    for (int n = 1; n <= schedule::Count; ++n) {
        const QByteArray& line = loaded.lines[n - 1];
        FUZZ_CHECK(line.size() == schedule::LineWidth);
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
        const QByteArray tmpl = schedule::templateLine(n);
        if (n <= plain.size()) {
            const QByteArray kept = plain[n - 1].left(schedule::LineWidth);
            FUZZ_CHECK(line == kept + tmpl.mid(kept.size()));
            completed += kept.size() < schedule::LineWidth;
        } else {
            FUZZ_CHECK(line == tmpl);
            ++completed;
            ++missing;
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

    PieceDevice device(file, piece);
    const schedule::Loaded inPieces = schedule::read(device);
    FUZZ_CHECK(inPieces.lines == loaded.lines);
    FUZZ_CHECK(inPieces.completed == loaded.completed && inPieces.missing == loaded.missing);

    const schedule::Loaded back = schedule::read(schedule::write(loaded.lines));
    FUZZ_CHECK(back.lines == loaded.lines);
    FUZZ_CHECK(back.completed == 0 && back.missing == 0);
    return 0;
}
