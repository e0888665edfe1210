#pragma once

#include "cli/cliprompter.h"
#include "cli/invocation.h"
#include "cli/progressbar.h"
#include "cli/results.h"
#include "cli/verify.h"
#include "config/readerclock.h"
#include "link/interruption.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/progress.h"
#include "transfer/transferresult.h"

namespace orv::cli {

/// The day's log file of the reader at address with --log-dir:
/// DIR/SITE/LINE-ADDRESS/YYYY-MM-DD.txt.
QString datedLogFile(const Invocation& invocation, int address);

/// Runs one invocation's command at one address after another, on one open
/// port, with the window's engines: the same checks, frames, pauses and
/// messages. The messages become the row's; nothing waits for a person.
class Runner {
public:
    Runner(const Invocation& invocation, SerialPort& port, EventPump& pump, ProgressBar& progress);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// Opens the port with the invocation's line settings (and its latency,
    /// when given); false, with the message and its advice in *error (its
    /// lines parted by CR), when it cannot be opened. With --wait-port a
    /// missing device or a server that cannot be reached is tried again
    /// every OpenRetryMs until it opens or the seconds have passed, each
    /// failure noted on the line.
    bool open(QString* error);
    /// Why the last open failed, as a word for scripts: busy, no-permission,
    /// no-device, unreachable (a serial server) or open-failed.
    QString openFailureReason() const;
    /// The pause between two tries to open a port that is waited for.
    static constexpr int OpenRetryMs = 250;
    /// The command at one address: after a lost port, with --wait-port, the
    /// port waited for first; with --retries, run again while it failed for
    /// a time-out or a lost port (the row's "tries" says how often it ran).
    Row run(int address);
    void close() { link_.closecomm(); }
    /// SIGINT, SIGTERM or SIGHUP came: the transfer that ran was asked to
    /// stop after its record in flight (a second signal ended it at once);
    /// nothing more is run, the port is closed by close() as at any end.
    bool interrupted() const { return interruption_.interrupted(); }
    /// The first signal's number (0 when none came).
    int signalNumber() const { return interruption_.signalNumber(); }

    Link& link() { return link_; }

private:
    void identify(Row& row);
    void clockGet(Row& row);
    void clockSet(Row& row);
    void send(Row& row);
    /// The reason of a clock reading's or setting's end.
    void clockReason(Row& row, const ClockResult& result);
    void accessDownload(Row& row);
    void verify(Row& row, const QList<AccessRecord>& sent);
    void accessUpload(Row& row);
    void clear(Row& row);
    void scheduleDownload(Row& row);
    void logUpload(Row& row);
    /// Log upload with --log-dir: the records added to the day's file of the reader.
    void datedLogUpload(Row& row);
    /// The reader's log into file, its end into the row.
    void uploadLog(Row& row, const QString& file);
    void scan(Row& row);

    /// The progress label of the engines: counts into the row, the bar redrawn.
    ProgressLabel label(Row& row);
    /// The messages shown since the last take, into the row; the last one.
    QString collect(Row& row);
    /// A transfer's end into the row: stopped by a signal (or ended by a
    /// second one) marks it interrupted; a time-out or a lost port may be
    /// tried again.
    void noteEnd(Row& row, const TransferResult& result);
    void noteClockEnd(const ClockResult& result);
    Row runOnce(int address);
    bool openOnce(QString* error);
    bool openWaiting(QString* error);

    const Invocation& inv_;
    EventPump& pump_;
    ProgressBar& progress_;
    LinkState state_;
    CliPrompter prompter_;
    Link link_;
    ReaderClock clock_;
    OpenFailure openFailure_ = OpenFailure::None;
    QMetaObject::Connection lostWatch_;
    int losses_ = 0;          ///< times the open port failed
    bool retryable_ = false;  ///< the command's try failed for a time-out or a lost port
    bool once_ = false;       ///< the try changed the reader in part: it is not tried again
    /// The first signal asks the transfer to stop between records; the next
    /// one ends every wait at once.
    Interruption interruption_{[this] {
        if (interruption_.count() > 1)
            pump_.abort();
        else
            state_.stop_requested = true;
    }};
};

}  // namespace orv::cli
