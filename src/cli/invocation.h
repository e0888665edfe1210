#pragma once

#include "cli/site.h"
#include "files/accesscsv.h"
#include "link/commsettings.h"
#include "transfer/accessdownload.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::cli {

/// The operations orvctl runs, one per command.
enum class Command {
    Identify,
    ClockGet,
    ClockSet,
    Send,
    AccessDownload,
    AccessUpload,
    AccessClear,
    ScheduleDownload,
    LogUpload,
    LogClear,
    Scan,
    Ports,
    AccessImport,  ///< a CSV file into an access list file; no port
    AccessExport,  ///< an access list file into a CSV file; no port
};

/// What one run of orvctl is asked to do.
struct Invocation {
    Command command = Command::Identify;
    QString name;  ///< the command's words, e.g. "access download"

    // The line: the window's start-up values unless given.
    QString port;       ///< a device path (or a URL, for a port class that takes one)
    CommSettings comm;  ///< baud, parity, data bits, network mode; the address is set per run
    QList<int> addresses{0};
    bool json = false;
    bool yes = false;
    bool quiet = false;
    QString trace;                 ///< a file of line events; empty: none
    int traceMaxMb = 0;            ///< the trace's size limit in MB (1,048,576 bytes); 0: none
    std::optional<int> latencyMs;  ///< --latency: the line's round-trip allowance instead of the measured one
    int waitPortSeconds = 0;       ///< --wait-port: how long a missing port is waited for (0: not at all)
    int retries = 0;               ///< --retries: more tries of an address that timed out or lost the port

    // Several lines at once (--port more than once, or --site): each line's
    // work runs in a worker, orvctl itself with that line's options.
    QList<LineSpec> lines;        ///< empty: the one line above, in this process
    QString siteName;             ///< --site: the site's name (a worker: --worker-site)
    QStringList workerArguments;  ///< the arguments every worker gets besides its line's
    QString lineName;             ///< a worker: the line it runs (each row and trace event names it)
    QString logDir;               ///< --log-dir: log upload into DIR/SITE/LINE-ADDRESS/YYYY-MM-DD.txt
    QDate logDate;                ///< the date of those files: the PC's when the run started

    // The command's own arguments.
    QString file;
    QString output;                             ///< access import and export: OUT (FILE is `file`)
    std::optional<access::CsvColumns> columns;  ///< access import --columns: by position, not the header

    int recordSize = 0;  ///< 0: not given
    bool verify = false;
    Pacing pace = Pacing::Fixed;
    std::optional<QDateTime> time;  ///< clock set: a given time instead of the PC clock
    QByteArray text;                ///< send: the command text, escapes resolved
    bool noAck = false;
    bool reply = false;  ///< send: wait for the reader's framed reply
    int from = 0;
    int to = 126;
    bool all = false;  ///< scan: a row for every address, not only the readers found

    bool acceptWarnings = false;  ///< access import: OUT written also with warnings
};

/// How the command line was read.
struct ParseOutcome {
    enum class Kind { Run, Help, Version, Error };
    Kind kind = Kind::Run;
    QString text;  ///< the help, the version line or the one-line error
    Invocation invocation;
};

/// Reads orvctl's command line (arguments[0] is the program). Every check that
/// needs no reader is made here: a bad option, value or address list, an
/// unknown command, a file to send that is not there.
/// defaultPort is the device used without --port: port 1's device as the
/// window would start with it.
ParseOutcome parseInvocation(const QStringList& arguments, const QString& defaultPort = PortMap().device(1));

/// The addresses of an address list: "5", "3,5,9", "1-20" or a mix ("1-3,7"),
/// each address 0 to 127, in the order given, an address given twice run once.
/// Nothing for anything else.
std::optional<QList<int>> parseAddressList(const QString& text);

/// A command text with \xNN escapes (two hex digits, any byte) and \\ for a
/// backslash; nothing, with the reason in *error, for a bad escape or a
/// character that is no single byte.
std::optional<QByteArray> parseEscapes(const QString& text, QString* error);

/// The file name of one address's upload when a list of several addresses
/// uploads: "-N" before the suffix ("log.txt" to address 5 is "log-5.txt").
QString fileForAddress(const QString& file, int address, bool several);

}  // namespace orv::cli
