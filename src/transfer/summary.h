#pragma once

#include "link/link.h"

#include <QString>

namespace orv {

/// The line monitor's summary of one transfer or clear, added to the line as
/// one event when it ends: what ran and how it ended, records, errors,
/// time-outs, bytes each way, wall time and its ratio to the protocol's floor.
/// The floor is the longer of the line time of the bytes and the fixed pauses
/// (pauseMs for each record, and fixedMs); both must pass, whatever else is fast.
/// It ends at the transfer's last byte, before its final message is shown
/// (end()), so the time the user takes to close the message is not counted.
/// Nothing is built when no line tap is there or no one listens to it.
class TransferSummary {
public:
    TransferSummary(Link& link, QString what, int pauseMs);
    /// Ends the summary if no end() did.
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

    /// Ends the summary now, at the transfer's last byte: the bytes the reader
    /// sent that the port holds unread are counted (and shown as received
    /// when they came), the clock stops, and the summary is added to the line.
    /// The counts and outcome set so far are those it reports; later calls do
    /// nothing.
    void end();

    /// The summary's text: as it stands now, or as it ended.
    QString text() const;

private:
    Link& link_;
    QString what_;
    int pauseMs_;
    qint64 startMs_ = 0;
    qint64 tx0_ = 0;
    qint64 rx0_ = 0;
    bool ended_ = false;
    qint64 endMs_ = 0;
    qint64 tx_ = 0;  ///< at the end
    qint64 rx_ = 0;
};

}  // namespace orv
