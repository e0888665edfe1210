#pragma once

#include "link/devices.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace orv::cli {

/// The result of one command at one address: a row of the table, or one JSON
/// object on a line of its own.
struct Row {
    QString line;  ///< the line's name in a run of several lines; empty otherwise
    int address = 0;
    QString command;
    bool ok = false;
    bool interrupted = false;    ///< a signal ended it, or came before it began
    bool refused = false;        ///< refused before anything went on the line
    QString reason;              ///< when not ok: a short word for scripts ("timeout", "port-lost", ...)
    QStringList messages;        ///< the window's texts, in the order shown
    std::optional<int> records;  ///< records (or commands) sent or received
    std::optional<int> errors;   ///< records the reader did not acknowledge
    int timeouts = 0;            ///< waits for the reader that ran out
    int tries = 1;               ///< times the command ran at the address (--retries)
    double seconds = 0;
    QJsonObject extra;  ///< the command's own figures ("ident", "time", "verified" ...)
};

/// Bytes from a reader as text that shows each of them: printable ASCII as
/// it is, a backslash as \\, CR, LF and TAB as \r, \n and \t, any other
/// byte as \xHH (two lower-case hex digits).
QString escapedBytes(const QByteArray& bytes);

/// How the row ended, for scripts: "ok", "failed", "interrupted" or "refused".
QString resultWord(const Row& row);

/// The table's heading line.
QString tableHeader();
/// A row of the table: RESULT "ok", "FAILED", "INTERRUPTED" or "REFUSED"; the
/// counts (0 when none); the messages trimmed, a CR inside one as a blank,
/// several joined by "; ".
QString tableRow(const Row& row);
/// The row as one JSON object with a fixed layout, every key always there:
/// line (only in a run of several lines), address, command, result, ok, reason ("" when ok), message (the texts'
/// lines trimmed, empty ones left out, joined by a line feed), records, errors,
/// timeouts, seconds, tries, then the command's own keys in the order of their names
/// (null where there is nothing).
QByteArray jsonRow(const Row& row);
/// A JSON object written member by member in the order given, on one line
/// (scripts read the keys in a fixed order).
QByteArray jsonObject(std::initializer_list<std::pair<const char*, QJsonValue>> members);

/// orvctl ports: the table of the ports present, a heading line and one line
/// per port, the columns DEVICE, BY-ID, DESCRIPTION, MANUFACTURER and SERIAL as
/// wide as their longest entry ("-" for a field the port does not tell).
QStringList portsTable(const QList<PortInfo>& ports);
/// One port as a JSON object: device, by_id (null without a stable name),
/// description, manufacturer, serial_number (strings, "" when not told).
QByteArray portJson(const PortInfo& port);

}  // namespace orv::cli
