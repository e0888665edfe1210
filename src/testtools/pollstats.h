#pragma once

#include "testtools/pollcycle.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace orv {

/// Figures per polled address over a poll cycle: polls, valid answers,
/// unknown answers, time-outs, the last status byte, and the response time
/// (first byte after the poll) as minimum, mean and maximum.
class PollStats {
public:
    struct Row {
        int address = 0;
        int polls = 0;
        int valid = 0;
        int unknown = 0;
        int timeouts = 0;
        int lastStatus = -1;  ///< -1 until a valid answer came
        int answered = 0;     ///< polls with a response time
        qint64 minMs = 0;
        qint64 maxMs = 0;
        qint64 totalMs = 0;
        double meanMs() const { return answered ? double(totalMs) / answered : 0.0; }
    };

    /// Counts one poll in the row of its address (made when new, in address order).
    void add(const PollCycle::Poll& poll);
    void clear() { rows_.clear(); }
    const QList<Row>& rows() const { return rows_; }

    /// Column headings and a row's cells as shown and copied.
    static QStringList headings();
    static QStringList cells(const Row& row);
    /// The table as CSV: the headings, then a line per address, CR LF ends.
    QByteArray csv() const;

private:
    QList<Row> rows_;  // by address
};

}  // namespace orv
