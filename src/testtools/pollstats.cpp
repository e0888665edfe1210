/*
 * Sums up polls per reader address and renders the sums as table cells or CSV text. add() keeps
 * one row per address in ascending order, which its own binary search relies on. cells() must list
 * its values in the column order of headings(), since csv() simply puts one under the other.
 */
#include "testtools/pollstats.h"

#include <algorithm>

namespace orv {

void PollStats::add(const PollCycle::Poll& poll)
{
    auto it =
        std::lower_bound(rows_.begin(), rows_.end(), poll.address, [](const Row& r, int a) { return r.address < a; });
    if (it == rows_.end() || it->address != poll.address) {
        Row r;
        r.address = poll.address;
        it = rows_.insert(it, r);
    }
    Row& r = *it;
    ++r.polls;
    switch (poll.outcome) {
    case PollCycle::Outcome::Valid:
        ++r.valid;
        // Later unknown answers and time-outs leave this alone, so it stays the status of the
        // latest valid answer.
        r.lastStatus = poll.status;
        break;
    case PollCycle::Outcome::Unknown:
        ++r.unknown;
        break;
    case PollCycle::Outcome::Timeout:
        ++r.timeouts;
        break;
    }
    if (poll.responseMs >= 0) {
        // The first timed poll sets both bounds, as a new row's 0 would otherwise stay the
        // minimum: 40 then 25 gives 25 and 40.
        r.minMs = r.answered ? qMin(r.minMs, poll.responseMs) : poll.responseMs;
        r.maxMs = r.answered ? qMax(r.maxMs, poll.responseMs) : poll.responseMs;
        r.totalMs += poll.responseMs;
        ++r.answered;
    }
}

QStringList PollStats::headings()
{
    return {QStringLiteral("Address"),  QStringLiteral("Polls"),     QStringLiteral("Valid"),
            QStringLiteral("Unknown"),  QStringLiteral("Time-outs"), QStringLiteral("Last Status"),
            QStringLiteral("Min (ms)"), QStringLiteral("Mean (ms)"), QStringLiteral("Max (ms)")};
}

QStringList PollStats::cells(const Row& r)
{
    // Without a timed poll the three time cells stay empty instead of showing 0.
    const bool timed = r.answered > 0;
    return {QString::number(r.address).rightJustified(3, QLatin1Char('0')),
            QString::number(r.polls),
            QString::number(r.valid),
            QString::number(r.unknown),
            QString::number(r.timeouts),
            r.lastStatus < 0 ? QString() : QStringLiteral("%1").arg(r.lastStatus, 2, 16, QLatin1Char('0')).toUpper(),
            timed ? QString::number(r.minMs) : QString(),
            timed ? QString::number(r.meanMs(), 'f', 1) : QString(),
            timed ? QString::number(r.maxMs) : QString()};
}

QByteArray PollStats::csv() const
{
    QByteArray out = headings().join(QLatin1Char(',')).toLatin1() + "\r\n";
    for (const Row& r : rows_)
        out += cells(r).join(QLatin1Char(',')).toLatin1() + "\r\n";
    return out;
}

}  // namespace orv
