#pragma once

#include "files/accesslist.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orv::access {

/// Access lists to and from CSV files as spreadsheets and personnel systems
/// write them.
///
/// Reading: fields as RFC 4180 has them (quotes, a doubled quote for a quote,
/// separators and line breaks inside quotes; CR LF, LF or CR between rows),
/// the separator a comma or a semicolon, whichever the first row holds more
/// of outside quotes. The text is UTF-8 (with or without a byte order mark),
/// or Windows-1252 when its bytes are not UTF-8. An unquoted field is taken
/// without the blanks around it; a quoted one as it stands. Rows whose fields
/// are all empty are passed over.
///
/// The columns: by position when given, else from a header row (the first row
/// that is not empty), whose fields name them, case and the blanks, "_", "-",
/// "." and "#" in a name not counting:
///  - the ID: "ID", "ID Number", "ID No", "Employee ID", "Employee Number",
///    "Employee No", "Badge", "Badge ID", "Badge Number", "Badge No", "Card",
///    "Card ID", "Card Number", "Card No";
///  - the name: "Name", "Employee Name", "Employee", "Full Name";
///  - the schedule: "Schedule", "Schedule Number", "Schedule No", "Sched".
/// Without columns given, that row must name the ID column, or nothing is
/// read. With columns given, it is a header (and passed over) when its field
/// in the ID's column names the ID. The ID column is needed, the others are
/// not: a list without names or schedules gets empty names and schedule 00.
///
/// The access list file holds one byte per character, read as Latin-1 (as the
/// editor shows it): a character beyond U+00FF, and a line break, cannot be
/// held. Nothing is written unless every row has been checked.
enum class CsvField { None, Id, Name, Schedule };

/// What a column of the file holds, by position (column A first).
struct CsvColumns {
    QList<CsvField> fields;

    int indexOf(CsvField field) const { return int(fields.indexOf(field)); }
    bool operator==(const CsvColumns& o) const { return fields == o.fields; }
};

/// "id,name,schedule": the fields of the columns from column A on, "-" for
/// a column to pass over; the ID is needed, each field at most once. Nothing,
/// with the reason in *error, for anything else.
std::optional<CsvColumns> parseCsvColumns(const QString& text, QString* error);

struct CsvOptions {
    /// The columns by position; nothing: from the header row.
    std::optional<CsvColumns> columns;
    /// The readers' record size: an ID longer than it is refused. 0: none given.
    int recordSize = 0;
};

/// The largest CSV file read (bytes).
constexpr qint64 MaxCsvBytes = qint64(256) * 1024 * 1024;

/// One thing wrong with a CSV file, or with one field of one row.
struct CsvProblem {
    enum class Kind {
        // The file as a whole (row 0).
        Empty,          ///< no byte, or only empty rows
        NotText,        ///< a NUL byte (detail: its offset)
        Utf16,          ///< UTF-16 text (a byte order mark of UTF-16)
        TooLarge,       ///< larger than MaxCsvBytes
        NoColumns,      ///< no header row names the ID column, and no columns were given
        HeaderTwice,    ///< two columns headed as the same field (detail: the first's index)
        UnclosedQuote,  ///< a quote that no quote closes: the rest of the file is one field
        // One row.
        TooFewFields,   ///< the row has no field at the column (detail: its field count)
        TooManyFields,  ///< more fields than the header (detail: the row's field count)
        IdEmpty,
        IdTooLong,           ///< more than IdWidth characters (detail: its length)
        IdLongerThanRecord,  ///< more than the record size (detail: its length)
        DuplicateId,         ///< detail: the row the ID was first in
        NameTooLong,         ///< a warning: cut to its field (detail: its length)
        ScheduleNotNumber,
        ScheduleOutOfRange,  ///< detail: the value (-1: more than 999,999,999)
        LineBreak,           ///< a CR or LF inside a quoted field
        NotHeld,             ///< a character beyond Latin-1 (detail: its code point)
        UndefinedByte,       ///< a byte that Windows-1252 leaves undefined (detail: the byte)
    };
    enum class Severity { Warning, Error };

    Kind kind = Kind::Empty;
    qsizetype row = 0;  ///< the row as a spreadsheet numbers it (the header is row 1); 0: the whole file
    int column = -1;    ///< 0 for column A; -1: none
    CsvField field = CsvField::None;
    qint64 detail = 0;
    qint64 limit = 0;  ///< the length allowed (IdTooLong, IdLongerThanRecord, NameTooLong)

    Severity severity() const { return kind == Kind::NameTooLong ? Severity::Warning : Severity::Error; }
    bool isError() const { return severity() == Severity::Error; }
    /// The problem in words, e.g. "The ID is the same as in row 5".
    QString text() const;
    bool operator==(const CsvProblem& o) const
    {
        return kind == o.kind && row == o.row && column == o.column && field == o.field && detail == o.detail
               && limit == o.limit;
    }
};

/// "A" for column 0, "Z" for 25, "AA" for 26, as a spreadsheet names columns.
QString columnName(int column);

/// How the file was read, and everything wrong with it.
struct CsvReport {
    enum class Encoding { Utf8, Utf8Bom, Windows1252 };

    QList<CsvProblem> problems;  ///< in the order of the rows
    qsizetype records = 0;       ///< employee rows that go into the list (none with an error)
    qsizetype errors = 0;        ///< problems that stop the import
    qsizetype warnings = 0;
    qsizetype rows = 0;  ///< rows of the file, the header and empty ones included
    Encoding encoding = Encoding::Utf8;
    char separator = ',';
    bool header = false;  ///< the first row named the columns and was passed over
    CsvColumns columns;   ///< the columns read

    bool ok() const { return errors == 0; }
    /// "UTF-8", "UTF-8 with BOM" or "Windows-1252".
    QString encodingName() const;
};

/// A CSV file checked as an access list: the report is made when it is
/// constructed; the lines are formed only when asked for, so nothing but the
/// file's bytes and one compact entry per row is held meanwhile.
class CsvImport {
public:
    CsvImport(QByteArray content, CsvOptions options);
    /// The import of a file larger than MaxCsvBytes, which is not read: its
    /// report holds that one problem.
    static CsvImport tooLarge(CsvOptions options);

    const CsvReport& report() const { return report_; }

    /// Hands every line of the access list (72 characters and CR LF, as the
    /// editor saves a row) to sink in the order of the rows, a row with a
    /// warning as it is fixed (a name cut to its field). False, handing
    /// nothing, while the report has an error, and when sink returns false
    /// (the lines stop there).
    bool forEachLine(const std::function<bool(QByteArrayView line)>& sink) const;
    /// Every line of the access list, one after the other: the file's bytes.
    /// Empty while the report has an error.
    QByteArray accessList() const;

private:
    QByteArray content_;
    CsvOptions options_;
    CsvReport report_;
};

/// Reads the file at path (at most MaxCsvBytes, never waiting on a named
/// pipe) and checks it. False, with the message in *error ("Unable to read
/// file PATH" and the reason), when it cannot be read; a file too large is a
/// problem of the report.
std::optional<CsvImport> importCsvFile(const QString& path, const CsvOptions& options, QString* error);

/// The header row of an export, CR LF included: "ID Number,Employee Name,Schedule".
QByteArray csvHeader();
/// One row of an export from the cells of an access list row (as the file
/// holds them): the ID and name without the blanks that pad them, from Latin-1
/// to UTF-8, quoted when they hold a comma, a semicolon, a quote or a line
/// break or begin or end with a blank; the schedule as the file's two digits.
/// CR LF at the end.
QByteArray csvLine(QByteArrayView id, QByteArrayView name, QByteArrayView schedule);
/// The byte order mark that begins an export, so that a spreadsheet reads it
/// as UTF-8.
QByteArray csvBom();

}  // namespace orv::access
