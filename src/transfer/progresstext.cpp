/*
 * Turns the counts and times of a transfer into display text. running(), times() and ended() are
 * built from records(), duration(), rate() and secondsLeft(); everything is computed from the
 * arguments, with no state kept between calls.
 */
#include "transfer/progresstext.h"

#include <QLatin1Char>

namespace orv::progresstext {

QString records(int done, std::optional<int> total)
{
    if (total)
        return QStringLiteral("%1 of %2 records").arg(done).arg(*total);
    return done == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(done);
}

QString duration(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    // Minutes are cut to 0-59 after the hours are taken out: 3725 s gives h = 1, m = 62 % 60 = 2,
    // s = 5, so "1:02:05".
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    const QLatin1Char zero('0');
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, zero).arg(s, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, zero);
}

double rate(int done, qint64 elapsedMs)
{
    return elapsedMs > 0 ? done * 1000.0 / double(elapsedMs) : 0.0;
}

std::optional<qint64> secondsLeft(int done, std::optional<int> total, qint64 elapsedMs)
{
    // This also keeps the division by done below away from zero.
    if (!total || done <= 0 || elapsedMs <= 0)
        return std::nullopt;
    // A done above the total counts as nothing remaining, not as a negative time.
    const qint64 remaining = qMax(0, *total - done);
    // Whole milliseconds of the remaining records at the rate so far, rounded up.
    const qint64 ms = (remaining * elapsedMs + done - 1) / done;
    // With 46 of 120 records after 12000 ms, 74 remain: 888000 / 46 rounds up to 19305 ms, and
    // that to 20 s.
    return (ms + 999) / 1000;
}

QString running(int done, std::optional<int> total, qint64 elapsedMs)
{
    QString t = records(done, total);
    const double r = rate(done, elapsedMs);
    if (done > 0 && r > 0)
        t += QStringLiteral("  %1/s").arg(r, 0, 'f', 1);
    return t;
}

QString times(int done, std::optional<int> total, qint64 elapsedMs)
{
    QString t = QStringLiteral("Elapsed ") + duration(qMax<qint64>(0, elapsedMs) / 1000);
    // The test is for a value being there, not for its size, so a finished count still shows "Left
    // 0:00".
    if (const std::optional<qint64> left = secondsLeft(done, total, elapsedMs))
        t += QStringLiteral("  Left ") + duration(*left);
    return t;
}

QString ended(int done, std::optional<int> total, TransferEnd end)
{
    return records(done, total) + QStringLiteral(": ") + summaryOutcome(end);
}

}  // namespace orv::progresstext
