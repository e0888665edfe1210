#pragma once

#include "cli/invocation.h"
#include "files/accesscsv.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace orv::cli {

/// How a command on files alone ended, for scripts: the words of orvctl's
/// rows.
struct FileCommandEnd {
    bool ok = false;
    QString reason;   ///< when not ok: bad-file, warnings, declined or write-failed
    QString message;  ///< the summary line's text
    qsizetype records = 0;
    bool written = false;  ///< OUT was written
};

/// orvctl access import FILE.csv OUT.txt: reads and checks the CSV file, prints
/// a line (or JSON object) per problem and then the summary, and writes the
/// access list OUT.txt (replacing a file only with --yes) when there is no
/// error and no warning, or only warnings with --accept-warnings; OUT is
/// written in one step or not at all. The exit status: 0 written, 1 not.
int runAccessImport(const Invocation& inv, const std::function<void(const QByteArray&)>& print);

/// orvctl access export FILE.txt OUT.csv: the access list as a CSV file (UTF-8
/// with a byte order mark, a header row, CR LF), written in one step. The exit
/// status: 0 written, 1 not.
int runAccessExport(const Invocation& inv, const std::function<void(const QByteArray&)>& print);

/// The report's table: a heading and a line per problem (ROW, COLUMN, LEVEL,
/// PROBLEM; "-" where a problem is the file's as a whole), nothing when there
/// is no problem.
QStringList problemTable(const access::CsvReport& report);
/// A problem as one JSON object: row (null for the file), column ("A"; null),
/// field ("id", "name", "schedule"; null), level ("error", "warning"), problem.
QByteArray problemJson(const access::CsvProblem& problem);

}  // namespace orv::cli
