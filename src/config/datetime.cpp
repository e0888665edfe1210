/*
 * Formats the PC's time as fixed-width text and converts a reader's raw clock reply into the same
 * layout, so both can be shown alike. The reply carries only two year digits, so the caller passes
 * in the current year to settle the century.
 */
#include "config/datetime.h"

namespace orv {

namespace {
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
}  // namespace

QDateTime systemNow()
{
    return QDateTime::currentDateTime();
}

QString dateTimeText(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return two(d.month()) + QLatin1Char('/') + two(d.day()) + QLatin1Char('/')
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QStringLiteral("  ") + two(h.hour())
           + QLatin1Char(':') + two(h.minute()) + QLatin1Char(':') + two(h.second());
}

int yearNear(int twoDigitYear, int currentYear)
{
    // Floor division, so the window also works for the years before 0.
    const int century = (currentYear >= 0 ? currentYear / 100 : (currentYear - 99) / 100) * 100;
    // In 2026 the century is 2000, so 99 first gives 2099, which is above 2075 and drops to 1999.
    // In 2080, 10 first gives 2010, which is below 2030 and rises to 2110.
    int year = century + twoDigitYear;
    if (year < currentYear - 50)
        year += 100;
    else if (year > currentYear + 49)
        year -= 100;
    return year;
}

std::optional<QString> readerDateTimeText(const QByteArray& raw, int currentYear)
{
    // Line noise before the digits (a stray control byte) is not part of them.
    qsizetype start = 0;
    while (start < raw.size() && static_cast<unsigned char>(raw[start]) < 32)
        ++start;
    const QByteArray reply = raw.mid(start);
    if (reply.size() < 12)
        return std::nullopt;
    // Once all twelve are digits, toInt below cannot fail and the other pairs are copied as text.
    for (int i = 0; i < 12; ++i) {
        if (reply[i] < '0' || reply[i] > '9')
            return std::nullopt;
    }
    const auto pair = [&reply](int at) { return QString::fromLatin1(reply.mid(at, 2)); };
    const int yy = reply.mid(0, 2).toInt();
    return pair(2) + QLatin1Char('/') + pair(4) + QLatin1Char('/') + QString::number(yearNear(yy, currentYear))
           + QStringLiteral("  ") + pair(6) + QLatin1Char(':') + pair(8) + QLatin1Char(':') + pair(10);
}

}  // namespace orv
