#pragma once

#include <QString>

#include <optional>

namespace orv {

/// How a transfer or a clear ended. One list for all of them, so that a caller
/// (the command-line tool, a test) learns what happened without reading the
/// text that was shown.
enum class TransferEnd {
    Complete,     ///< every record went (or came), or the reader confirmed the clear
    TimedOut,     ///< the reader stopped answering
    PortLost,     ///< the port failed meanwhile
    Refused,      ///< it did not start; see TransferResult::refusal
    Cancelled,    ///< the user cancelled the file dialog
    ReadFailed,   ///< the file being sent could not be read to its end
    WriteFailed,  ///< the file being received could not be written
    Bounded,      ///< the upload stopped at its bound on records
    Stopped,      ///< a stop was asked for (LinkState::stop_requested): ended between records
    /// The user cancelled it (LinkState::cancel_requested): ended between
    /// records; what went stays in the reader, what came is in the file
    CancelledPartway,
    Aborted  ///< the program is ending
};

/// Why a transfer or clear did not start.
enum class Refusal {
    None,
    PortClosed,        ///< no port is open (the port test said so)
    LineBusy,          ///< another transfer, clear or test holds the line
    RecordSizeNotSet,  ///< the access download has no record size
    RecordSizeTooBig,  ///< the access download's record size is above the largest
    NotAFile,          ///< the chosen file is a folder, a pipe, a device ...
    Reader             ///< the address or the reader check said no (its message shown)
};

/// What a transfer or clear reports when it ends: how, the counts, and the
/// message the window showed for its end (empty where the link's own check or
/// nothing was shown).
struct TransferResult {
    TransferEnd end = TransferEnd::Complete;
    Refusal refusal = Refusal::None;
    /// Records (or commands) sent, or records in the file written; of a
    /// stopped upload, the records received (the file is left as it was).
    int records = 0;
    /// A download's records (or commands) in its file, counted before it
    /// starts; nothing for an upload or a clear.
    std::optional<int> total;
    int errors = 0;    ///< answers other than "A"; 1 when the file could not be written
    int timeouts = 0;  ///< 1 when the reader timed out
    QString text;

    bool complete() const { return end == TransferEnd::Complete; }

    static TransferResult refused(Refusal why, QString text = {})
    {
        TransferResult r;
        r.end = TransferEnd::Refused;
        r.refusal = why;
        r.text = std::move(text);
        return r;
    }
    static TransferResult ended(TransferEnd end, QString text = {})
    {
        TransferResult r;
        r.end = end;
        r.text = std::move(text);
        return r;
    }
};

/// How the line monitor's summary words an end ("complete", "reader timed out" ...).
QString summaryOutcome(TransferEnd end);

}  // namespace orv
