/*
 * Reads whole numbers from typed text through one digit scanner; the callers differ in what they
 * make of a blank or an oversized value.
 */
#include "text/numbers.h"

namespace orv {

namespace {
// The whole number a text holds, counted no further than cap; over tells
// whether it went beyond.
std::optional<qint64> scanWhole(const QString& text, qint64 cap, bool& over)
{
    over = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qint64 v = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int d = c.unicode() - '0';
        // Tested before multiplying, so v cannot overflow. With cap 255, "256" reaches v = 25, d =
        // 6, and 25 > 249 / 10 = 24 means over; "255" passes. Scanning goes on afterwards, so a
        // later non-digit still gives nothing.
        if (over || d > cap || v > (cap - d) / 10) {
            over = true;
            v = cap;
        } else {
            v = v * 10 + d;
        }
    }
    return v;
}
}  // namespace

std::optional<qint64> parseNumber(const QString& text, qint64 max)
{
    bool over = false;
    const std::optional<qint64> v = scanWhole(text, max, over);
    if (over)
        return std::nullopt;
    return v;
}

std::optional<qint64> wholeNumber(const QString& text, qint64 cap)
{
    bool over = false;
    return scanWhole(text, cap, over);
}

std::optional<qint64> fieldNumber(const QString& text, qint64 max)
{
    if (text.trimmed().isEmpty())
        return 0;
    return parseNumber(text, max);
}

}  // namespace orv
