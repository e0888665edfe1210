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

namespace orv::cli {

/// Runs one invocation's command at one address after another, on one open
/// port, with the window's engines: the same checks, frames, pauses and
/// messages. The messages become the row's; nothing waits for a person.
class Runner {
public:
    Runner(const Invocation& invocation, SerialPort& port, EventPump& pump, ProgressBar& progress);

    /// Opens the port with the invocation's line settings; false, with the
    /// reason in *error, when it cannot be opened.
    bool open(QString* error);
    /// The command at one address.
    Row run(int address);
    void close() { link_.closecomm(); }
    /// SIGINT, SIGTERM or SIGHUP came: what ran was ended, the port is closed
    /// by close() as at any end.
    bool interrupted() const { return interruption_.interrupted(); }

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
    void scan(Row& row);

    /// The progress label of the engines: counts into the row, the bar redrawn.
    ProgressLabel label(Row& row);
    /// The messages shown since the last take, into the row; the last one.
    QString collect(Row& row);
    /// Network Mode On at the global address 127.
    bool allReaders(int address) const { return inv_.comm.netModeOn && address == 127; }

    const Invocation& inv_;
    EventPump& pump_;
    ProgressBar& progress_;
    LinkState state_;
    CliPrompter prompter_;
    Link link_;
    ReaderClock clock_;
    Interruption interruption_{[this] { pump_.abort(); }};
};

}  // namespace orv::cli
