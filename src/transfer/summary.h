#pragma once

#include "link/link.h"

#include <QElapsedTimer>
#include <QString>

namespace orv {

/// The line monitor's summary of one transfer or clear, added to the line as
/// one event when it ends: what ran and how it ended, records, errors,
/// time-outs, bytes each way, wall time and its ratio to the protocol's floor.
/// The floor is the longer of the line time of the bytes and the fixed pauses
/// (pauseMs for each record, and fixedMs); both must pass, whatever else is fast.
/// Nothing is built when no line tap is there or no one listens to it.
class TransferSummary {
public:
    TransferSummary(Link& link, QString what, int pauseMs);
    ~TransferSummary();
    TransferSummary(const TransferSummary&) = delete;
    TransferSummary& operator=(const TransferSummary&) = delete;

    int records = 0;
    int errors = 0;
    int timeouts = 0;
    int fixedMs = 0;  ///< fixed pauses besides those of the records
    QString outcome = QStringLiteral("ended");
    /// False when the program is ending: nothing is added then.
    bool report = true;

    /// The summary's text as it stands now.
    QString text() const;

private:
    Link& link_;
    QString what_;
    int pauseMs_;
    QElapsedTimer wall_;
    qint64 tx0_ = 0;
    qint64 rx0_ = 0;
};

}  // namespace orv
