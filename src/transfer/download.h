#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "link/prompter.h"
#include "transfer/progress.h"
#include "transfer/transferresult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

/// How one command of a download went.
enum class DownloadSend {
    Done,      ///< answered (errors counts an answer other than "A"), or sent to all readers
    TimedOut,  ///< Timer4 fired before the reply
    PortLost,  ///< the port failed meanwhile
    Stopped,   ///< a stop was asked for: nothing was sent
    Aborted    ///< the program is ending
};

/// One download once its file is open: the target, the counts so far and the
/// pacing, and the sending of one command at a time.
class DownloadSession {
public:
    DownloadSession(LinkState& state, Link& link, const ProgressLabel& progress, bool all);

    /// One command, unless a stop or a cancel was asked for
    /// (state.endAsked(): Stopped, nothing sent): clear, Timer4 (unless all readers), the frame, sent counted
    /// and the progress line repainted, then pauseMs on the event loop while
    /// the frame travels. To all readers: allReadersMs more, then one ACK.
    /// Otherwise the reply (4 characters in Network Mode On, 2 Off) within
    /// Timer4, its answer read with AccessDownload::answerOf, and one ACK in
    /// Network Mode On.
    ///
    /// While byAnswer holds (never to all readers), the pause ends as soon as
    /// the reply is buffered; a reply that has not come by the end of the
    /// pause, or an answer other than "A", clears byAnswer (the wait for the
    /// reply then goes on as usual).
    DownloadSend send(const QByteArray& cmd, int pauseMs, int allReadersMs = 0);

    bool all() const { return all_; }
    int sent() const { return sent_; }
    int errors() const { return errors_; }

    /// Paced by the reader's answers (see send()).
    bool byAnswer = false;

private:
    LinkState& state_;
    Link& link_;
    const ProgressLabel& progress_;
    bool all_;
    int sent_ = 0;
    int errors_ = 0;
};

/// What one kind of download sends and checks.
struct DownloadPlan {
    QString what;     ///< what runs, for the line monitor ("Access list download")
    int pauseMs = 0;  ///< the pause after every command
    FileDialogSpec dialog;
    qsizetype lineWidth;      ///< characters of a line kept as the record
    int commandsPerLine = 1;  ///< commands one line of the file becomes (the total counts them)
    /// Checks made once the line is claimed, before the dialog: a refusal
    /// (its message shown) or nothing.
    std::function<std::optional<TransferResult>()> refuse;
    /// Once the download has begun (the file open, the target known).
    std::function<void(DownloadSession&)> begin;
    /// Sends what one line of the file becomes.
    std::function<DownloadSend(DownloadSession&, const QByteArray& line)> sendLine;
};

/// Every download: the port and busy tests, the line claimed, plan.refuse, the
/// file dialog (Cancel: the two ACKs in Network Mode On); setnetaddr in Network
/// Mode On, at the global address the warning that all readers get the file,
/// elsewhere the presence check; then `downloading` set (until the download
/// returns), the file opened (one that cannot be is named with the system's
/// reason), the progress label shown and two ACKs; every line of the file
/// through plan.sendLine, until a stop asked for ends it between commands
/// (TransferEnd::Stopped; a cancel: TransferEnd::CancelledPartway, which
/// clears state.cancel_requested); the progress begins with the total, the
/// lines of the file counted before the first is sent; at the end the line monitor's summary, the end's
/// message, the label hidden and the two ACKs (none of this once the program
/// is ending).
TransferResult runDownload(LinkState& state, Link& link, const ProgressLabel& progress, const DownloadPlan& plan);

}  // namespace orv
