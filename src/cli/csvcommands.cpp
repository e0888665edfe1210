/*
 * Converts access lists from CSV to the program's own line format and back. An import reads and
 * checks the whole CSV file first, prints its problems, and writes only when errors, warnings and
 * an existing output file do not stand in the way; an export turns the input into CSV line by line
 * while writing. Both fill a FileCommandEnd on the way, write through writeOut, and leave by
 * finish, which prints the summary last and turns the result into the exit status.
 */
#include "cli/csvcommands.h"

#include "cli/results.h"
#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "disk/safefile.h"
#include "files/accesslist.h"

#include <QFile>

namespace orv::cli {

namespace {
using access::CsvField;
using access::CsvProblem;
using access::CsvReport;

QString fieldWord(CsvField f)
{
    switch (f) {
    case CsvField::Id:
        return QStringLiteral("id");
    case CsvField::Name:
        return QStringLiteral("name");
    case CsvField::Schedule:
        return QStringLiteral("schedule");
    case CsvField::None:
        break;
    }
    return {};
}

// Adds a plain s unless n is 1: "1 record", but "0 records" and "2 records". It suits only words
// with that plural.
QString plural(qsizetype n, const char* one)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(one)).arg(n == 1 ? "" : "s");
}

/// A message of several lines (a CR between them) on one line.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QStringLiteral(": "));
    return text;
}

/// The end of a command: the summary line (or object), and the exit status.
int finish(const Invocation& inv, const FileCommandEnd& end, const std::function<void(const QByteArray&)>& print,
           const CsvReport* report)
{
    if (inv.json) {
        QByteArray object = jsonObject({
            {"command", inv.name},
            {"result", end.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
            {"ok", end.ok},
            {"reason", end.ok ? QString() : end.reason},
            {"message", end.message},
            {"records", qint64(end.records)},
            {"file", inv.output},
            {"written", end.written},
        });
        // An import's own keys, also when the file could not be read (then
        // counts of 0 and nulls for how it was read).
        if (inv.command == Command::AccessImport) {
            const QJsonValue null(QJsonValue::Null);
            // Joins two objects into one by dropping the closing brace of the first and the
            // opening brace of the second: {"a":1} and {"b":2} become {"a":1,"b":2}. This relies
            // on jsonObject() putting nothing outside the braces.
            object.chop(1);
            object += ','
                      + jsonObject({{"errors", qint64(report ? report->errors : 0)},
                                    {"warnings", qint64(report ? report->warnings : 0)},
                                    {"rows", qint64(report ? report->rows : 0)},
                                    {"encoding", report ? QJsonValue(report->encodingName()) : null},
                                    {"separator", report ? QJsonValue(QString(QLatin1Char(report->separator))) : null},
                                    {"header", report ? QJsonValue(report->header) : null}})
                            .mid(1);
        }
        print(object);
    } else {
        print((inv.name + QStringLiteral(": ") + (end.ok ? QString() : QStringLiteral("FAILED: ")) + end.message)
                  .toUtf8());
    }
    return end.ok ? 0 : 1;
}

/// OUT may be written: a file there is replaced only with --yes.
bool mayReplace(const Invocation& inv, FileCommandEnd& end)
{
    // Only a regular file needs --yes. For any other kind of path the attempt goes on to writeOut,
    // where a failure is reported as write-failed.
    if (inv.yes || disk::pathKind(inv.output) != disk::PathKind::Regular)
        return true;
    end.reason = QStringLiteral("declined");
    end.message = QStringLiteral("%1 already exists; --yes replaces it").arg(inv.output);
    return false;
}

/// Writes OUT in one step from what produce() hands to its sink, in pieces.
bool writeOut(const Invocation& inv, FileCommandEnd& end,
              const std::function<bool(const std::function<bool(QByteArrayView)>&)>& produce)
{
    disk::SafeFile out(inv.output);
    QByteArray pending;
    constexpr qsizetype Piece = qsizetype(64) * 1024;
    // Collects bytes until 64 KiB are pending and then writes them together. A true result may
    // therefore mean only that the bytes were taken; a write error shows at a later call or at the
    // final write below.
    const auto sink = [&out, &pending](QByteArrayView bytes) {
        pending.append(bytes);
        if (pending.size() < Piece)
            return true;
        const bool ok = out.write(pending);
        pending.resize(0);
        return ok;
    };
    // The order matters: the second write puts out what is still pending, which for a short file
    // is all of it, and commit() is reached only when every step before it succeeded.
    if (out.open() && produce(sink) && out.write(pending) && out.commit()) {
        end.written = true;
        return true;
    }
    // Also set when produce() stopped for a reason of its own; runAccessExport replaces it after a
    // read error.
    end.reason = QStringLiteral("write-failed");
    end.message = oneLine(out.message());
    return false;
}
}  // namespace

QStringList problemTable(const CsvReport& report)
{
    if (report.problems.isEmpty())
        return {};
    QStringList lines{QStringLiteral("%1  %2  %3  %4")
                          .arg(QStringLiteral("ROW"), 5)
                          .arg(QStringLiteral("COLUMN"), -6)
                          .arg(QStringLiteral("LEVEL"), -7)
                          .arg(QStringLiteral("PROBLEM"))};
    for (const CsvProblem& p : report.problems) {
        // Rows count from 1 and columns from 0, so a row of 0 and a negative column mean none and
        // show as "-". The text is filled in last, so a percent sign and digit inside it are not
        // taken for a placeholder.
        lines << QStringLiteral("%1  %2  %3  %4")
                     .arg(p.row > 0 ? QString::number(p.row) : QStringLiteral("-"), 5)
                     .arg(p.column >= 0 ? access::columnName(p.column) : QStringLiteral("-"), -6)
                     .arg(p.isError() ? QStringLiteral("error") : QStringLiteral("warning"), -7)
                     .arg(p.text());
    }
    return lines;
}

QByteArray problemJson(const CsvProblem& p)
{
    // A missing row, column or field becomes null, so that a reader of the JSON need not know the
    // 0 and negative values used inside.
    const QJsonValue null(QJsonValue::Null);
    return jsonObject({
        {"row", p.row > 0 ? QJsonValue(qint64(p.row)) : null},
        {"column", p.column >= 0 ? QJsonValue(access::columnName(p.column)) : null},
        {"field", p.field != CsvField::None ? QJsonValue(fieldWord(p.field)) : null},
        {"level", p.isError() ? QStringLiteral("error") : QStringLiteral("warning")},
        {"problem", p.text()},
    });
}

int runAccessImport(const Invocation& inv, const std::function<void(const QByteArray&)>& print)
{
    FileCommandEnd end;
    access::CsvOptions options;
    options.columns = inv.columns;
    options.recordSize = inv.recordSize;
    QString error;
    const std::optional<access::CsvImport> imported = access::importCsvFile(inv.file, options, &error);
    if (!imported) {
        // Without a report there are no counts, so finish gets a null pointer and writes zeros and
        // nulls for the import's keys.
        end.reason = QStringLiteral("bad-file");
        end.message = oneLine(error);
        return finish(inv, end, print, nullptr);
    }
    const CsvReport& report = imported->report();
    // Problems are printed before any decision, so warnings are also seen when the import goes on
    // to succeed.
    if (inv.json) {
        for (const CsvProblem& p : report.problems)
            print(problemJson(p));
    } else {
        for (const QString& line : problemTable(report))
            print(line.toUtf8());
    }
    // Set before the checks, so that the summary of a refused import also carries the number of
    // records.
    end.records = report.records;
    // 2 errors and 1 warning give "2 errors, 1 warning"; without errors only the warnings are
    // named, as in "3 warnings".
    const QString counts =
        report.errors > 0
            ? plural(report.errors, "error")
                  + (report.warnings > 0 ? QStringLiteral(", ") + plural(report.warnings, "warning") : QString())
            : plural(report.warnings, "warning");
    if (!report.ok()) {
        end.reason = QStringLiteral("bad-file");
        end.message = QStringLiteral("%1 in %2; %3 was not written").arg(counts, inv.file, inv.output);
        return finish(inv, end, print, &report);
    }
    // Reached only when the report is ok, so --accept-warnings does not let a file with errors
    // through.
    if (report.warnings > 0 && !inv.acceptWarnings) {
        end.reason = QStringLiteral("warnings");
        end.message = QStringLiteral("%1 in %2; %3 was not written (--accept-warnings writes it)")
                          .arg(counts, inv.file, inv.output);
        return finish(inv, end, print, &report);
    }
    // The question of replacing comes before the output is opened. If either call fails it has
    // already set the reason and message, and ok is left as it was.
    if (mayReplace(inv, end)
        && writeOut(inv, end, [&imported](const auto& sink) { return imported->forEachLine(sink); })) {
        end.ok = true;
        end.message = QStringLiteral("%1 written to %2").arg(plural(report.records, "record"), inv.output);
        if (report.warnings > 0)
            end.message += QStringLiteral(" (%1 accepted)").arg(plural(report.warnings, "warning"));
    }
    return finish(inv, end, print, &report);
}

int runAccessExport(const Invocation& inv, const std::function<void(const QByteArray&)>& print)
{
    FileCommandEnd end;
    QFile file(inv.file);
    QString why;
    // The input is opened before the output is looked at, so an unreadable input is reported even
    // when the output file exists too.
    if (!disk::openInput(file, &why)) {
        end.reason = QStringLiteral("bad-file");
        end.message = oneLine(disk::cannotRead(inv.file, why));
        return finish(inv, end, print, nullptr);
    }
    if (!mayReplace(inv, end))
        return finish(inv, end, print, nullptr);
    // writeOut returns false for a failed read as well as a failed write; this flag tells them
    // apart.
    bool readFailed = false;
    const bool written = writeOut(inv, end, [&](const auto& sink) {
        // The header line goes through the same sink but is not counted as a record.
        if (!sink(access::csvBom() + access::csvHeader()))
            return false;
        access::LineReader lines(file);
        QByteArray line;
        while (lines.next(line)) {
            const access::AccessRow row = access::readLine(line);
            if (!sink(access::csvLine(row.id, row.name, row.schedule)))
                return false;
            ++end.records;
        }
        // next() returning false ends the loop but does not tell the end of the file from an
        // error, so failed() is asked. Returning false then keeps writeOut from committing a
        // shortened list.
        readFailed = lines.failed();
        return !readFailed;
    });
    // Checked first, because after a read error the write-failed reason from writeOut would name
    // the wrong file.
    if (readFailed) {
        end.written = false;
        end.reason = QStringLiteral("bad-file");
        end.message = oneLine(disk::cannotRead(inv.file, file.errorString()));
    } else if (written) {
        end.ok = true;
        end.message = QStringLiteral("%1 written to %2").arg(plural(end.records, "record"), inv.output);
    }
    return finish(inv, end, print, nullptr);
}

}  // namespace orv::cli
