/*
 * Turns results and port descriptions into text, as aligned table lines or as compact JSON objects
 * on one line. The JSON is assembled by hand through addMember(), which leaves quoting and
 * escaping to Qt but keeps the members in the order they are added. Table and JSON rows share
 * resultWord(), and both port formats share byId(), so the two outputs agree on these. The
 * functions work only on their arguments and keep no state between calls apart from constant
 * regular expressions.
 */
#include "cli/results.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace orv::cli {

namespace {
// A count that was not given reads as 0, as it does in the JSON row.
QString figure(const std::optional<int>& n)
{
    return QString::number(n.value_or(0));
}

/// The lines of the messages, the blanks around each taken off (a shown
/// character such as a no-break space stays), empty ones left out.
QStringList messageLines(const QStringList& messages)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    static const QRegularExpression blanks(QStringLiteral("^[ \t]+|[ \t]+$"));
    QStringList lines;
    for (const QString& m : messages) {
        // "\r\n" splits into an extra empty piece between the two characters, which the isEmpty()
        // check below drops.
        for (const QString& line : m.split(lineBreak)) {
            const QString one = QString(line).remove(blanks);
            if (!one.isEmpty())
                lines << one;
        }
    }
    return lines;
}

/// One JSON value as it stands in an object.
QByteArray jsonValue(const QJsonValue& value)
{
    // QJsonDocument holds only an array or an object at its top level, so the value is wrapped in
    // an array and the brackets are cut off again: ["a"] becomes "a", quotes included.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

/// Adds "key":value to an object being written ("{" and its members so far).
void addMember(QByteArray& object, const QString& key, const QJsonValue& value)
{
    // A size of 1 is the opening brace alone, so the first member gets no comma before it. The
    // caller must therefore start the object with exactly "{" and append the closing brace itself.
    if (object.size() > 1)
        object.append(',');
    object.append(jsonValue(key)).append(':').append(jsonValue(value));
}
}  // namespace

// Members appear in the order of the list, whereas a QJsonObject would sort them by key. Keys are
// read as Latin-1.
QByteArray jsonObject(std::initializer_list<std::pair<const char*, QJsonValue>> members)
{
    QByteArray out("{");
    for (const auto& [key, value] : members)
        addMember(out, QString::fromLatin1(key), value);
    out.append('}');
    return out;
}

// Gives a printable ASCII form of any bytes. The backslash is doubled so that a literal one cannot
// be mistaken for the start of an escape. Bytes outside 0x20 to 0x7E without a short form become
// two hex digits, so 0x07 gives \x07 and 0xFF gives \xff.
QString escapedBytes(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\')
            text += QStringLiteral("\\\\");
        else if (c == '\r')
            text += QStringLiteral("\\r");
        else if (c == '\n')
            text += QStringLiteral("\\n");
        else if (c == '\t')
            text += QStringLiteral("\\t");
        else if (b >= 0x20 && b < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// The order of the checks matters: an interrupted row says so whatever its ok and refused flags
// hold, and refused counts only for a row that is not ok.
QString resultWord(const Row& row)
{
    if (row.interrupted)
        return QStringLiteral("interrupted");
    if (row.ok)
        return QStringLiteral("ok");
    return row.refused ? QStringLiteral("refused") : QStringLiteral("failed");
}

// The widths must match those in tableRow(), or the headings no longer stand over their columns. A
// negative width aligns to the left.
QString tableHeader()
{
    return QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
        .arg(QStringLiteral("ADDR"), 4)
        .arg(QStringLiteral("COMMAND"), -17)
        .arg(QStringLiteral("RESULT"), -6)
        .arg(QStringLiteral("RECORDS"), 7)
        .arg(QStringLiteral("ERRORS"), 6)
        .arg(QStringLiteral("SECONDS"), 7)
        .arg(QStringLiteral("MESSAGE"));
}

QString tableRow(const Row& row)
{
    QStringList shown;
    for (const QString& m : row.messages) {
        // A line break of a message, with the blanks around it, is one blank.
        static const QRegularExpression lineBreak(QStringLiteral(" *[\r\n] *"));
        const QString one = QString(m).replace(lineBreak, QStringLiteral(" ")).trimmed();
        if (!one.isEmpty())
            shown << one;
    }
    // The widths are minimums: a longer cell is not cut but pushes the rest of its line to the
    // right. The message is filled in last because each arg() looks for markers in the text so
    // far, so a "%1" inside a message stays as it is.
    QString line = QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
                       .arg(row.address, 4)
                       .arg(row.command, -17)
                       .arg(row.ok ? QStringLiteral("ok") : resultWord(row).toUpper(), -6)
                       .arg(figure(row.records), 7)
                       .arg(figure(row.errors), 6)
                       .arg(QString::number(row.seconds, 'f', 2), 7)
                       .arg(shown.join(QStringLiteral("; ")));
    // A row without messages would otherwise end in the blanks before the empty last column.
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

QByteArray jsonRow(const Row& row)
{
    // Written key by key: the keys every row has come first, in this order.
    QString reason;
    // The reason stays empty for a row that is ok; any other row gets one, by default from its
    // interrupted flag.
    if (!row.ok) {
        reason = row.reason;
        if (reason.isEmpty())
            reason = row.interrupted ? QStringLiteral("interrupted") : QStringLiteral("failed");
    }
    // Seconds are rounded to milliseconds, so 1.23456 is written as 1.235.
    const std::pair<const char*, QJsonValue> common[] = {
        {"address", row.address},
        {"command", row.command},
        {"result", resultWord(row)},
        {"ok", row.ok},
        {"reason", reason},
        {"message", messageLines(row.messages).join(QLatin1Char('\n'))},
        {"records", row.records.value_or(0)},
        {"errors", row.errors.value_or(0)},
        {"timeouts", row.timeouts},
        {"seconds", qRound(row.seconds * 1000) / 1000.0},
        {"tries", row.tries},
    };
    QByteArray out("{");
    if (!row.line.isEmpty())
        addMember(out, QStringLiteral("line"), row.line);
    for (const auto& [key, value] : common)
        addMember(out, QString::fromLatin1(key), value);
    // An extra value cannot replace or repeat one of the common keys: one with the same name is
    // skipped.
    for (auto it = row.extra.begin(); it != row.extra.end(); ++it) {
        if (!std::any_of(std::begin(common), std::end(common),
                         [&](const auto& c) { return it.key() == QLatin1String(c.first); }))
            addMember(out, it.key(), it.value());
    }
    out.append('}');
    return out;
}

namespace {
/// A port's stable name, when it has one besides its device node.
QString byId(const PortInfo& port)
{
    return port.device == port.systemLocation ? QString() : port.device;
}
}  // namespace

QStringList portsTable(const QList<PortInfo>& ports)
{
    // The headings are the first row of cells, so they count towards the column widths like any
    // port, and an empty port list still gives the heading line.
    QList<QStringList> cells{{QStringLiteral("DEVICE"), QStringLiteral("BY-ID"), QStringLiteral("DESCRIPTION"),
                              QStringLiteral("MANUFACTURER"), QStringLiteral("SERIAL")}};
    for (const PortInfo& p : ports) {
        QStringList row{p.systemLocation, byId(p), p.description, p.manufacturer, p.serialNumber};
        for (QString& cell : row) {
            // A dash keeps an empty cell visible, so the columns after it can still be told apart.
            if (cell.isEmpty())
                cell = QStringLiteral("-");
        }
        cells << row;
    }
    QList<qsizetype> widths(cells.first().size(), 0);
    for (const QStringList& row : cells) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = qMax(widths[i], row.at(i).size());
    }
    QStringList lines;
    for (const QStringList& row : cells) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += (i > 0 ? QStringLiteral("  ") : QString()) + row.at(i).leftJustified(widths[i]);
        // Takes off the padding of the last column.
        lines << line.trimmed();
    }
    return lines;
}

QByteArray portJson(const PortInfo& port)
{
    const QString stable = byId(port);
    // A missing stable name is null here, not the dash of the table; other missing texts stay
    // empty strings.
    const std::pair<const char*, QJsonValue> keys[] = {
        {"device", port.systemLocation},
        {"by_id", stable.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(stable)},
        {"description", port.description},
        {"manufacturer", port.manufacturer},
        {"serial_number", port.serialNumber},
    };
    QByteArray out("{");
    for (const auto& [key, value] : keys)
        addMember(out, QString::fromLatin1(key), value);
    out.append('}');
    return out;
}

}  // namespace orv::cli
