/*
 * Checks a CSV file as an access list in one pass over its bytes and forms the list's lines in a
 * second. The constructor settles encoding and separator, walks the rows, files what is wrong in
 * report_ and then sorts the IDs to find repeated ones. forEachLine() reads the same content_
 * again with the encoding, separator, columns and header flag the report recorded, so both passes
 * must split and convert fields alike. The second pass ignores conversion problems, which works
 * only because it refuses to start while the report counts an error.
 */
#include "files/accesscsv.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "files/csvrecords.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <utility>

namespace orv::access {

namespace {
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr int NameWidth = NameEnd - IdWidth;

using Kind = CsvProblem::Kind;

QByteArrayView withoutTrailingSpaces(QByteArrayView v)
{
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

// Windows-1252's characters at 0x80 to 0x9F; 0 where it has none.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A header's name as compared: lower case, without blanks, "_", "-", "." and "#".
QByteArray headerKey(QByteArrayView field)
{
    // "Employee No." becomes "employeeno" and "ID #" becomes "id". Only A to Z are folded, by
    // hand, so no locale plays a part.
    QByteArray key;
    for (const char c : field) {
        if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.' || c == '#')
            continue;
        key.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return key;
}

// Matches whole keys only. The words in the lists must be in headerKey()'s form, lower case and
// without the characters it drops, or they could not match.
CsvField headerField(QByteArrayView field)
{
    static const char* const ids[] = {"id",         "idnumber", "idno",       "employeeid",  "employeenumber",
                                      "employeeno", "badge",    "badgeid",    "badgenumber", "badgeno",
                                      "card",       "cardid",   "cardnumber", "cardno"};
    static const char* const names[] = {"name", "employeename", "employee", "fullname"};
    static const char* const schedules[] = {"schedule", "schedulenumber", "scheduleno", "sched"};
    const QByteArray key = headerKey(field);
    const auto in = [&key](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&key](const char* n) { return key == n; });
    };
    if (in(ids))
        return CsvField::Id;
    if (in(names))
        return CsvField::Name;
    if (in(schedules))
        return CsvField::Schedule;
    return CsvField::None;
}

// A field's characters as the access list holds them (Latin-1), or the first
// reason it cannot hold them.
struct Converted {
    Kind problem = Kind::Empty;  // Empty: none
    qint64 detail = 0;
    bool same = false;  // the bytes as they were (plain ASCII)
};

// Fills out anew on each call, so one buffer can serve every row. After a problem out holds at
// most the characters before it and is not to be used.
Converted toLatin1(QByteArrayView in, bool utf8, QByteArray& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const qsizetype n = in.size();
    // Plain ASCII, the common case: the bytes as they are.
    if (std::all_of(p, p + n, [](unsigned char c) { return c < 0x80 && c != CR && c != LF; })) {
        out.resize(n);
        if (n > 0)
            std::memcpy(out.data(), p, size_t(n));
        return {Kind::Empty, 0, true};
    }
    out.resize(0);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        if (c == CR || c == LF)
            return {Kind::LineBreak, 0};
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        if (!utf8) {
            if (c >= 0xA0) {
                out.append(char(c));
                continue;
            }
            // Byte 0x80 takes entry 0, U+20AC, and 0x81 entry 1, which is 0. The characters in the
            // table all lie above U+00FF, so a byte in this range ends in a problem either way.
            const char16_t u = Cp1252High[c - 0x80];
            if (u == 0)
                return {Kind::UndefinedByte, c};
            return {Kind::NotHeld, u};
        }
        // The text is known to be UTF-8: a lead byte and its continuations.
        char32_t cp = 0;
        int more = 0;
        // The lead byte gives the number of continuations and the top bits. For C3 A9, 0xC3 & 0x1F
        // is 3, and 3 << 6 | 0x29 is 0xE9, which fits; E2 82 AC comes to 0x20AC and is refused
        // below.
        if (c >= 0xF0) {
            cp = c & 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            more = 2;
        } else {
            cp = c & 0x1F;
            more = 1;
        }
        for (int k = 0; k < more && i + 1 < n; ++k)
            cp = (cp << 6) | (p[++i] & 0x3F);
        if (cp > 0xFF)
            return {Kind::NotHeld, qint64(cp)};
        out.append(char(cp));
    }
    return {};
}

// A schedule field: digits only, 0 to 99; an empty one is 0.
struct ScheduleValue {
    Kind problem = Kind::Empty;  // Empty: none
    qint64 value = 0;
};

ScheduleValue scheduleValue(QByteArrayView field)
{
    ScheduleValue s;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return {Kind::ScheduleNotNumber, 0};
        // A value past 999,999,999 becomes -1 and is no longer added to, so a long run of digits
        // cannot overflow it. The characters after it are still looked at: "1234567890x" is not a
        // number rather than out of range.
        if (s.value >= 0) {
            s.value = s.value * 10 + (c - '0');
            if (s.value > 999'999'999)
                s.value = -1;
        }
    }
    if (s.value < 0 || s.value > 99)
        s.problem = Kind::ScheduleOutOfRange;
    return s;
}

QByteArray twoDigits(qint64 value)
{
    // 7 gives "07". The call pads but does not cut, so a width of two rests on the value being 0
    // to 99.
    return QByteArray::number(value).rightJustified(2, '0');
}

// One compact entry per ID read, for finding IDs given twice.
struct IdEntry {
    // An offset and not a pointer, because the copies may move as they grow. The content is at
    // most MaxCsvBytes, 2^28 bytes, and an ID takes no more bytes in Latin-1 than in the file, so
    // both kinds of offset leave the top bit free for InCopies.
    quint32 at;  // in the file's text, or with InCopies in the copies of IDs
    quint32 row;
    quint16 size;
};
// Most IDs stand in the file as they are: only the others are copied.
constexpr quint32 InCopies = 0x8000'0000U;
}  // namespace

CsvImport::CsvImport(QByteArray content, CsvOptions options)
    : content_(std::move(content)),
      options_(std::move(options))
{
    CsvReport& r = report_;
    auto fileProblem = [&r](Kind kind, qint64 detail = 0) {
        CsvProblem p;
        p.kind = kind;
        p.detail = detail;
        r.problems.append(p);
        ++r.errors;
    };
    if (content_.size() > MaxCsvBytes) {
        content_ = QByteArray();
        fileProblem(Kind::TooLarge);
        return;
    }
    QByteArrayView text(content_);
    if (text.startsWith("\xEF\xBB\xBF")) {
        r.encoding = CsvReport::Encoding::Utf8Bom;
        text = text.sliced(3);
    } else if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) {
        fileProblem(Kind::Utf16);
        return;
    }
    // Comes after the UTF-16 test, as plain letters in UTF-16 hold a NUL in each pair and would be
    // reported as NotText. The offset counts from the start of content_: a NUL right after a UTF-8
    // mark is at 3.
    if (const void* nul = text.isEmpty() ? nullptr : std::memchr(text.data(), 0, size_t(text.size()))) {
        fileProblem(Kind::NotText, static_cast<const char*>(nul) - content_.constData());
        return;
    }
    // Bytes that are not UTF-8 are Windows-1252, whatever mark stands before them.
    if (!text.isValidUtf8())
        r.encoding = CsvReport::Encoding::Windows1252;
    r.separator = csv::detectSeparator(text);

    csv::RecordReader reader(text, r.separator);
    const bool utf8 = r.encoding != CsvReport::Encoding::Windows1252;
    qsizetype row = 0;
    // The first row that is not empty: the header, or the first employee.
    bool first = true;
    qsizetype headerFields = 0;
    QByteArray latin;
    QByteArray ids;  // the IDs that do not stand in the text as they are, one after the other
    std::vector<IdEntry> entries;
    // Room for a row per line, so the entries are not moved as they grow.
    entries.reserve(size_t(std::count(text.cbegin(), text.cend(), LF)) + 1);
    bool any = false;
    auto problem = [&r, &row](Kind kind, int column, CsvField field, qint64 detail = 0, qint64 limit = 0) {
        CsvProblem p;
        p.kind = kind;
        p.row = row;
        p.column = column;
        p.field = field;
        p.detail = detail;
        p.limit = limit;
        r.problems.append(p);
        if (p.isError())
            ++r.errors;
        else
            ++r.warnings;
    };
    while (reader.next()) {
        ++row;
        // The open quote is in the last field, which has taken in the rest of the file, so nothing
        // is left to read. any is set so that the file is not called empty as well.
        if (reader.unclosed()) {
            problem(Kind::UnclosedQuote, int(reader.fieldCount() - 1), CsvField::None);
            any = true;
            break;
        }
        if (reader.blank())
            continue;
        any = true;
        if (first) {
            first = false;
            // What the row's fields name, each field once (a column named
            // again is a problem only when the header gives the columns).
            CsvColumns named;
            QList<CsvProblem> twice;
            for (qsizetype i = 0; i < reader.fieldCount(); ++i) {
                const CsvField f = headerField(reader.field(i));
                const int before = named.indexOf(f);
                if (f != CsvField::None && before >= 0) {
                    CsvProblem p;
                    p.kind = Kind::HeaderTwice;
                    p.row = row;
                    p.column = int(i);
                    p.field = f;
                    p.detail = before;
                    twice.append(p);
                    // A place is still taken, so that the indexes in named stay those of the file:
                    // "ID,Name,Badge" gives Id, Name, None, and column 2 is reported as a repeat
                    // of column 0.
                    named.fields.append(CsvField::None);
                } else {
                    named.fields.append(f);
                }
            }
            if (options_.columns) {
                r.columns = *options_.columns;
                // With the columns "name,id", a first row "Name,Badge" is a header, but "Ann,1001"
                // is an employee and goes on to be read below.
                const int id = r.columns.indexOf(CsvField::Id);
                r.header = id < reader.fieldCount() && headerField(reader.field(id)) == CsvField::Id;
            } else if (named.indexOf(CsvField::Id) >= 0) {
                r.columns = named;
                r.header = true;
                r.problems.append(twice);
                r.errors += twice.size();
            } else {
                // Nothing says which column is which: no row is read.
                row = 0;
                problem(Kind::NoColumns, -1, CsvField::None);
                break;
            }
            headerFields = reader.fieldCount();
            if (r.header)
                continue;
        }
        // One employee.
        const qsizetype count = reader.fieldCount();
        bool rowError = false;
        // Only surplus fields with something in them count, so separators trailing at the end of a
        // row do no harm. Under a header of three fields, "1001,a,5,," passes, while "1001,a,b,5"
        // has a fourth field "5" and is reported with detail 4 and limit 3.
        if (r.header && !options_.columns && count > headerFields) {
            bool extra = false;
            for (qsizetype i = headerFields; i < count; ++i)
                extra = extra || !reader.field(i).isEmpty();
            if (extra) {
                problem(Kind::TooManyFields, int(headerFields), CsvField::None, count, headerFields);
                rowError = true;
            }
        }
        const CsvField roles[] = {CsvField::Id, CsvField::Name, CsvField::Schedule};
        for (const CsvField f : roles) {
            const int at = r.columns.indexOf(f);
            if (at < 0)
                continue;
            // A column that is not among those read was passed over above, but one that is must be
            // present in the row, even a name or schedule; an empty field there is enough.
            if (at >= count) {
                problem(Kind::TooFewFields, at, f, count);
                rowError = true;
                continue;
            }
            const QByteArrayView field = reader.field(at);
            if (f == CsvField::Schedule) {
                const ScheduleValue s = scheduleValue(field);
                if (s.problem != Kind::Empty) {
                    problem(s.problem, at, f, s.value);
                    rowError = true;
                }
                continue;
            }
            const Converted c = toLatin1(field, utf8, latin);
            if (c.problem != Kind::Empty) {
                problem(c.problem, at, f, c.detail);
                rowError = true;
                continue;
            }
            if (f == CsvField::Name) {
                if (latin.size() > NameWidth)
                    problem(Kind::NameTooLong, at, f, latin.size(), NameWidth);
                continue;
            }
            // A quoted "1001 " and a plain 1001 are one ID: trailing spaces go before the length
            // checks and the search for repeats. An ID of spaces alone is empty.
            const QByteArrayView id = withoutTrailingSpaces(latin);
            if (id.isEmpty()) {
                problem(Kind::IdEmpty, at, f);
                rowError = true;
            } else if (id.size() > IdWidth) {
                problem(Kind::IdTooLong, at, f, id.size(), IdWidth);
                rowError = true;
            } else if (options_.recordSize > 0 && id.size() > options_.recordSize) {
                problem(Kind::IdLongerThanRecord, at, f, id.size(), options_.recordSize);
                rowError = true;
            } else {
                const QByteArrayView asRead = reader.field(at);
                // The subtraction needs a view into text itself. A quoted field may differ from
                // the bytes in the file, as a doubled quote reads as one, so its ID is copied
                // instead.
                if (c.same && !reader.quoted(at)) {
                    entries.push_back(IdEntry{quint32(asRead.data() - text.data()), quint32(row), quint16(id.size())});
                } else {
                    // The offset is taken before the append: a first copied ID of 4 bytes gets
                    // offset 0, the next one 4. An ID is entered even when its row has another
                    // error, so repeats of it are still found.
                    entries.push_back(IdEntry{quint32(ids.size()) | InCopies, quint32(row), quint16(id.size())});
                    ids.append(id.data(), id.size());
                }
            }
        }
        if (!rowError)
            ++r.records;
    }
    r.rows = row;
    if (!any) {
        fileProblem(Kind::Empty);
        return;
    }

    // IDs given more than once: each after the first is an error of its row.
    const char* copies = ids.constData();
    const char* inText = text.data();
    // Relies on both pointers being taken after the last append to ids, which could have moved the
    // copies.
    const auto idOf = [copies, inText](const IdEntry& e) {
        return e.at & InCopies ? QByteArrayView(copies + (e.at & ~InCopies), e.size)
                               : QByteArrayView(inText + e.at, e.size);
    };
    // Brings equal IDs together with the earliest row first, so that the first of each run is the
    // one the others repeat.
    std::sort(entries.begin(), entries.end(), [&idOf](const IdEntry& a, const IdEntry& b) {
        const int c = idOf(a).compare(idOf(b), Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.row < b.row;
    });
    QList<CsvProblem> duplicates;
    const int idColumn = r.columns.indexOf(CsvField::Id);
    // i stands on the first of a run of equal IDs and j goes to its end. For one ID in rows 2, 5
    // and 9, rows 5 and 9 each get a problem with detail 2.
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        for (; j < entries.size() && idOf(entries[j]) == idOf(entries[i]); ++j) {
            CsvProblem p;
            p.kind = Kind::DuplicateId;
            p.row = entries[j].row;
            p.column = idColumn;
            p.field = CsvField::Id;
            p.detail = entries[i].row;
            duplicates.append(p);
        }
        i = j;
    }
    if (duplicates.isEmpty())
        return;
    r.errors += duplicates.size();
    // A row counted as a record is one no longer. The problems so far are in
    // the order of the rows.
    const auto byRow = [](const CsvProblem& a, const CsvProblem& b) { return a.row < b.row; };
    // A row that already had an error was not counted in records and must not be taken off; one
    // with only a warning was. equal_range() needs the problems in row order, so the duplicates
    // are added only after this loop.
    for (const CsvProblem& d : duplicates) {
        const auto [from, to] = std::equal_range(r.problems.cbegin(), r.problems.cend(), d, byRow);
        if (std::none_of(from, to, [](const CsvProblem& p) { return p.isError(); }))
            --r.records;
    }
    r.problems.append(duplicates);
    std::stable_sort(r.problems.begin(), r.problems.end(), [](const CsvProblem& a, const CsvProblem& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
}

// Built from no bytes, the object reports an empty file at first, so the whole report is replaced.
// The error count is set by hand, which makes ok() false and keeps any line from being formed.
CsvImport CsvImport::tooLarge(CsvOptions options)
{
    CsvImport import(QByteArray(), std::move(options));
    import.report_ = CsvReport();
    CsvProblem p;
    p.kind = Kind::TooLarge;
    import.report_.problems.append(p);
    import.report_.errors = 1;
    return import;
}

bool CsvImport::forEachLine(const std::function<bool(QByteArrayView line)>& sink) const
{
    if (!report_.ok())
        return false;
    QByteArrayView text(content_);
    // Tested on the bytes and not on the encoding: a file with this mark whose text is not UTF-8
    // is recorded as Windows1252, and the mark must go all the same.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    csv::RecordReader reader(text, report_.separator);
    const bool utf8 = report_.encoding != CsvReport::Encoding::Windows1252;
    const int idAt = report_.columns.indexOf(CsvField::Id);
    const int nameAt = report_.columns.indexOf(CsvField::Name);
    const int scheduleAt = report_.columns.indexOf(CsvField::Schedule);
    // An index of -1, for a column the file lacks, gives an empty view, and so an empty name or
    // schedule 00.
    const auto cell = [&reader](int at) {
        return at >= 0 && at < reader.fieldCount() ? reader.field(at) : QByteArrayView();
    };
    QByteArray id;
    QByteArray name;
    bool first = true;
    while (reader.next()) {
        if (reader.blank())
            continue;
        // Blank rows are skipped before this, as in the constructor, so first falls on the same
        // row in both passes.
        if (std::exchange(first, false) && report_.header)
            continue;
        toLatin1(cell(idAt), utf8, id);
        toLatin1(cell(nameAt), utf8, name);
        const QByteArray schedule = twoDigits(scheduleValue(cell(scheduleAt)).value);
        if (!sink(formLine(id, name, schedule)))
            return false;
    }
    return true;
}

QByteArray CsvImport::accessList() const
{
    QByteArray out;
    if (!report_.ok())
        return out;
    out.reserve(report_.records * (LineWidth + 2));
    forEachLine([&out](QByteArrayView line) {
        out.append(line);
        return true;
    });
    return out;
}

// A file that cannot be read gives nothing and sets *error; one that is read but wrong, or too
// large, gives an import whose report says so. error is written to without a test and must not be
// null.
std::optional<CsvImport> importCsvFile(const QString& path, const CsvOptions& options, QString* error)
{
    QFile file(path);
    QString why;
    if (!disk::openInput(file, &why)) {
        *error = disk::cannotRead(path, why);
        return std::nullopt;
    }
    if (file.size() > MaxCsvBytes)
        return CsvImport::tooLarge(options);
    // The whole file, in one block of its size (a read of the largest size
    // allowed would reserve that much for every file); one that has grown
    // past the limit meanwhile is too large all the same.
    QByteArray content = file.readAll();
    // readAll() returns what it got even when a read fails, so without this test a cut file would
    // be checked as a whole one.
    if (file.error() != QFileDevice::NoError) {
        *error = disk::cannotRead(path, file.errorString());
        return std::nullopt;
    }
    return CsvImport(std::move(content), options);
}

}  // namespace orv::access
