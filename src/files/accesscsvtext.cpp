/*
 * Puts the import's findings into words, reads a column list typed as text, and forms the pieces
 * of a CSV export. The functions share no state and work from their arguments or their object's
 * fields alone. An export is the byte order mark once, the header row, then one csvLine() per
 * employee; its quoting and UTF-8 are chosen so that the import reads the same ID and name back.
 */
#include "files/accesscsv.h"

#include <QStringList>

#include <algorithm>

namespace orv::access {

namespace {
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr char Quote = '"';

using Kind = CsvProblem::Kind;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A tab at the end stays, and makes appendCsvField() quote the field.
QByteArrayView withoutTrailingSpaces(QByteArrayView v)
{
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

QString fieldNoun(CsvField f)
{
    switch (f) {
    case CsvField::Id:
        return QStringLiteral("ID");
    case CsvField::Name:
        return QStringLiteral("name");
    case CsvField::Schedule:
        return QStringLiteral("schedule");
    case CsvField::None:
        break;
    }
    return QStringLiteral("field");
}

}  // namespace

// Letters count from 1 to 26 with no zero, hence the + 1 at the start and the - 1 at each step.
// Column 27 starts as 28: 27 % 26 is 1, "B", then 27 / 26 leaves 1, "A", giving "AB". Column -1
// gives an empty name.
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
    return name;
}

std::optional<CsvColumns> parseCsvColumns(const QString& text, QString* error)
{
    CsvColumns columns;
    // Empty parts are kept, so "id,,name" is refused at its empty word; a column to pass over has
    // to be written as "-". "-,name,id" puts the ID in column C.
    const QStringList words = text.split(QLatin1Char(','));
    for (const QString& raw : words) {
        const QString w = raw.trimmed().toLower();
        CsvField f = CsvField::None;
        if (w == QLatin1String("id"))
            f = CsvField::Id;
        else if (w == QLatin1String("name"))
            f = CsvField::Name;
        else if (w == QLatin1String("schedule"))
            f = CsvField::Schedule;
        else if (w != QLatin1String("-")) {
            *error = QStringLiteral("'%1' is no column: id, name, schedule or - (a column passed over)").arg(raw);
            return std::nullopt;
        }
        // Only "-" may come more than once. The word is added even when it is "-", as a field's
        // place in the list is its column.
        if (f != CsvField::None && columns.fields.contains(f)) {
            *error = QStringLiteral("%1 is given twice").arg(w);
            return std::nullopt;
        }
        columns.fields.append(f);
    }
    if (!columns.fields.contains(CsvField::Id)) {
        *error = QStringLiteral("the columns need id");
        return std::nullopt;
    }
    return columns;
}

// What detail and limit mean depends on the kind, so each case here must agree with what the
// CsvImport constructor stored for it.
QString CsvProblem::text() const
{
    switch (kind) {
    case Kind::Empty:
        return QStringLiteral("The file holds no rows");
    case Kind::NotText:
        return QStringLiteral("The file is not text: it holds a NUL byte at offset %1").arg(detail);
    case Kind::Utf16:
        return QStringLiteral("The file is UTF-16 text; save it as CSV in UTF-8");
    case Kind::TooLarge:
        return QStringLiteral("The file is larger than %1 MB").arg(MaxCsvBytes / (qint64(1024) * 1024));
    case Kind::NoColumns:
        return QStringLiteral("The first row names no ID column (such as ID, Badge or Card), and no columns "
                              "were chosen");
    // detail is a column index here, not a count: column 2 with detail 0 reads "Column C is headed
    // as the ID, as column A is".
    case Kind::HeaderTwice:
        return QStringLiteral("Column %1 is headed as the %2, as column %3 is")
            .arg(columnName(column), fieldNoun(field), columnName(int(detail)));
    case Kind::UnclosedQuote:
        return QStringLiteral("A quote in this field is never closed: the rest of the file would be in it");
    case Kind::TooFewFields:
        return QStringLiteral("The row has %1 %2; the %3 (column %4) is missing")
            .arg(detail)
            .arg(detail == 1 ? QStringLiteral("field") : QStringLiteral("fields"), fieldNoun(field),
                 columnName(column));
    case Kind::TooManyFields:
        return QStringLiteral("The row has %1 fields, the header %2 (a field that holds the separator needs "
                              "quotes)")
            .arg(detail)
            .arg(limit);
    case Kind::IdEmpty:
        return QStringLiteral("The ID is empty");
    case Kind::IdTooLong:
        return QStringLiteral("The ID has %1 characters; the access list holds %2").arg(detail).arg(limit);
    case Kind::IdLongerThanRecord:
        return QStringLiteral("The ID has %1 characters; the record size is %2").arg(detail).arg(limit);
    case Kind::DuplicateId:
        return QStringLiteral("The ID is the same as in row %1").arg(detail);
    case Kind::NameTooLong:
        return QStringLiteral("The name has %1 characters; it is cut to %2").arg(detail).arg(limit);
    case Kind::ScheduleNotNumber:
        return QStringLiteral("The schedule is not a number from 0 to 99");
    // A negative detail marks a number too large to have been kept, so there is no value to show.
    case Kind::ScheduleOutOfRange:
        return detail < 0 ? QStringLiteral("The schedule is outside 0 to 99")
                          : QStringLiteral("The schedule %1 is outside 0 to 99").arg(detail);
    case Kind::LineBreak:
        return QStringLiteral("The %1 holds a line break, which the access list cannot hold").arg(fieldNoun(field));
    // The code point is padded to at least four hex digits: 8364 gives U+20AC, while one past
    // U+FFFF shows all of its five or six. toUpper() is there because arg() writes hex in lower
    // case.
    case Kind::NotHeld: {
        const auto cp = char32_t(detail);
        return QStringLiteral("The %1 holds the character '%2' (U+%3), which the access list cannot hold")
            .arg(fieldNoun(field), QString::fromUcs4(&cp, 1),
                 QStringLiteral("%1").arg(detail, 4, 16, QLatin1Char('0')).toUpper());
    }
    case Kind::UndefinedByte:
        return QStringLiteral("The %1 holds the byte 0x%2, which is no character of Windows-1252")
            .arg(fieldNoun(field), QStringLiteral("%1").arg(detail, 2, 16, QLatin1Char('0')).toUpper());
    }
    return {};
}

QString CsvReport::encodingName() const
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8 with BOM");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return {};
}

QByteArray csvBom()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

// These names are among those headerField() knows, so an export can be imported again with no
// columns given.
QByteArray csvHeader()
{
    return QByteArrayLiteral("ID Number,Employee Name,Schedule\r\n");
}

namespace {
void appendCsvField(QByteArray& out, QByteArrayView latin)
{
    // A blank at either end needs quotes because the import strips blanks around an unquoted
    // field. A semicolon needs them although the separator is a comma, as the import picks the
    // separator by counting both outside quotes in the first row.
    const bool quote =
        !latin.isEmpty()
        && (isBlank(latin.front()) || isBlank(latin.back()) || std::any_of(latin.cbegin(), latin.cend(), [](char c) {
                return c == ',' || c == ';' || c == Quote || c == CR || c == LF;
            }));
    if (quote)
        out.append(Quote);
    for (const char c : latin) {
        // char may be signed, and a negative value would pass for ASCII below. A byte from 0x80 up
        // becomes two: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
        const auto b = static_cast<unsigned char>(c);
        if (c == Quote)
            out.append("\"\"");
        else if (b < 0x80)
            out.append(c);
        else
            out.append(char(0xC0 | (b >> 6))).append(char(0x80 | (b & 0x3F)));
    }
    if (quote)
        out.append(Quote);
}
}  // namespace

QByteArray csvLine(QByteArrayView id, QByteArrayView name, QByteArrayView schedule)
{
    QByteArray out;
    appendCsvField(out, withoutTrailingSpaces(id));
    out.append(',');
    appendCsvField(out, withoutTrailingSpaces(name));
    out.append(',');
    // A negative number is raised to 0, so the cell has no sign; 7 is written as "07".
    out.append(QByteArray::number(qMax<qint64>(0, leadingNumber(schedule))).rightJustified(2, '0'));
    out.append("\r\n");
    return out;
}

}  // namespace orv::access
