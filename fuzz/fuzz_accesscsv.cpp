// The CSV reader of access lists against its rules. The first byte of an input
// picks how the columns are found and the record size; the rest is the file.
//
// Rules checked:
// - the report adds up: its error and warning counts are those of its
//   problems, the problems come in the order of the rows, none lies past the
//   last row, each has a text; a file-wide problem has no row;
// - with an error no line is given; without one, the lines are as many as the
//   records, each 72 characters and CR LF, with a non-empty ID of at most 40
//   (and at most the record size) characters, a schedule of two digits, and no
//   two lines with the same ID;
// - the list exported (UTF-8, a header row) and imported again has no problem
//   and gives the same lines byte for byte.

#include "check.h"
#include "files/accesscsv.h"
#include "files/accesslist.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>

using namespace orv;
using namespace orv::access;

namespace {
QByteArray trimmedId(const QByteArray& id)
{
    QByteArray out = id;
    while (!out.isEmpty() && out.back() == ' ')
        out.chop(1);
    return out;
}

CsvOptions optionsFrom(uint8_t b)
{
    CsvOptions o;
    switch (b & 3) {
    case 1:
        o.columns = CsvColumns{{CsvField::Id, CsvField::Name, CsvField::Schedule}};
        break;
    case 2:
        o.columns = CsvColumns{{CsvField::Name, CsvField::Id}};
        break;
    case 3:
        o.columns = CsvColumns{{CsvField::None, CsvField::Id, CsvField::None, CsvField::Schedule}};
        break;
    default:
        break;  // from the header
    }
    const int size = (b >> 2) % 16;
    o.recordSize = size < 4 ? 0 : size + 3;  // 0, or 7 to 18
    return o;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const CsvOptions options = optionsFrom(data[0]);
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const CsvImport imported(file, options);
    const CsvReport& r = imported.report();

    qsizetype errors = 0;
    qsizetype lastRow = 0;
    for (const CsvProblem& p : r.problems) {
        errors += p.isError() ? 1 : 0;
        FUZZ_CHECK(p.row >= lastRow);
        lastRow = p.row;
        FUZZ_CHECK(p.row <= r.rows);
        FUZZ_CHECK(p.column >= -1);
        FUZZ_CHECK(!p.text().isEmpty());
        const bool fileWide = p.kind == CsvProblem::Kind::Empty || p.kind == CsvProblem::Kind::NotText
                              || p.kind == CsvProblem::Kind::Utf16 || p.kind == CsvProblem::Kind::TooLarge
                              || p.kind == CsvProblem::Kind::NoColumns;
        FUZZ_CHECK(!fileWide || p.row == 0);
    }
    FUZZ_CHECK(r.errors == errors);
    FUZZ_CHECK(r.warnings == r.problems.size() - errors);
    FUZZ_CHECK(r.records >= 0);

    QList<QByteArray> lines;
    const bool given = imported.forEachLine([&lines](QByteArrayView line) {
        lines << line.toByteArray();
        return true;
    });
    if (!r.ok()) {
        FUZZ_CHECK(!given && lines.isEmpty());
        FUZZ_CHECK(imported.accessList().isEmpty());
        return 0;
    }
    FUZZ_CHECK(given);
    FUZZ_CHECK(lines.size() == r.records);
    QSet<QByteArray> ids;
    QByteArray list;
    QByteArray csv = csvBom() + csvHeader();
    for (const QByteArray& line : lines) {
        FUZZ_CHECK(line.size() == LineWidth + 2 && line.endsWith("\r\n"));
        FUZZ_CHECK(!line.chopped(2).contains('\r') && !line.chopped(2).contains('\n'));
        const AccessRow row = readLine(line.chopped(2));
        const QByteArray id = trimmedId(row.id);
        FUZZ_CHECK(!id.isEmpty());
        FUZZ_CHECK(options.recordSize == 0 || id.size() <= options.recordSize);
        FUZZ_CHECK(!ids.contains(id));
        ids.insert(id);
        FUZZ_CHECK(row.schedule.size() == 2 && row.schedule[0] >= '0' && row.schedule[0] <= '9'
                   && row.schedule[1] >= '0' && row.schedule[1] <= '9');
        list += line;
        csv += csvLine(row.id, row.name, row.schedule);
    }
    FUZZ_CHECK(imported.accessList() == list);

    const CsvImport again(csv, {});
    FUZZ_CHECK(again.report().problems.isEmpty());
    FUZZ_CHECK(again.accessList() == list);
    return 0;
}
