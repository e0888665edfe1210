#include "cli/results.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace orv::cli {

namespace {
QString figure(const std::optional<int>& n)
{
    return n ? QString::number(*n) : QStringLiteral("-");
}
}  // namespace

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
    QString line = QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
                       .arg(row.address, 4)
                       .arg(row.command, -17)
                       .arg(row.ok ? QStringLiteral("ok") : QStringLiteral("FAILED"), -6)
                       .arg(figure(row.records), 7)
                       .arg(figure(row.errors), 6)
                       .arg(QString::number(row.seconds, 'f', 2), 7)
                       .arg(shown.join(QStringLiteral("; ")));
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

QByteArray jsonRow(const Row& row)
{
    QJsonObject o = row.extra;
    o.insert(QStringLiteral("address"), row.address);
    o.insert(QStringLiteral("command"), row.command);
    o.insert(QStringLiteral("ok"), row.ok);
    o.insert(QStringLiteral("message"), row.messages.join(QLatin1Char('\n')));
    if (row.records)
        o.insert(QStringLiteral("records"), *row.records);
    if (row.errors)
        o.insert(QStringLiteral("errors"), *row.errors);
    o.insert(QStringLiteral("seconds"), qRound(row.seconds * 1000) / 1000.0);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace orv::cli
