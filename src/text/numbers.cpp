#include "text/numbers.h"

namespace orv {

std::optional<qint64> parseNumber(const QString& text, qint64 max)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qint64 v = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        if (v > max)
            return std::nullopt;
    }
    return v;
}

std::optional<qint64> fieldNumber(const QString& text, qint64 max)
{
    if (text.trimmed().isEmpty())
        return 0;
    return parseNumber(text, max);
}

}  // namespace orv
