#include "transfer/download.h"

#include "disk/inputfile.h"
#include "files/accesslist.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "transfer/accessdownload.h"
#include "transfer/linebusy.h"
#include "transfer/summary.h"
#include "transfer/transfertexts.h"

#include <QFile>
#include <QScopeGuard>

#include <limits>

namespace orv {

namespace t = transfertext;

namespace {
/// The records a download sends from file, read to its end: its non-blank
/// lines as the line reader gives them (a comma starts a record of its own).
/// Nothing when the file cannot be read to its end.
std::optional<int> recordsIn(QFile& file, qsizetype lineWidth)
{
    access::LineReader lines(file, lineWidth);
    QByteArrayView line;
    int n = 0;
    while (lines.next(line)) {
        if (n == std::numeric_limits<int>::max())
            return std::nullopt;
        ++n;
    }
    if (lines.failed())
        return std::nullopt;
    return n;
}
}  // namespace

DownloadSession::DownloadSession(LinkState& state, Link& link, const ProgressLabel& progress, bool all)
    : state_(state),
      link_(link),
      progress_(progress),
      all_(all)
{
}

DownloadSend DownloadSession::send(const QByteArray& cmd, int pauseMs, int allReadersMs)
{
    const auto failed = [this] { return link_.pump().aborted() ? DownloadSend::Aborted : DownloadSend::PortLost; };
    // A stop comes between commands: the one in flight has had its answer.
    if (state_.endAsked())
        return DownloadSend::Stopped;
    const int replyChars = state_.net_mode ? 4 : 2;
    const bool paced = byAnswer && !all_;
    link_.clearcomm();
    startTimer4(link_, all_);
    link_.write(link_.frame(cmd));
    ++sent_;
    progress_.counts(AccessDownload::progressText(sent_, errors_), sent_, errors_);
    // The frame travels while the pause runs on the event loop: the window
    // repaints and handles a close meanwhile.
    if (paced) {
        // Paced by the reader: the pause ends with the reply. A reply later
        // than the pause ends the pacing; the wait below goes on for it.
        SerialPort& port = link_.port();
        const bool in =
            link_.pump().waitUntil([&port, replyChars] { return !port.isOpen() || port.bytesWaiting() >= replyChars; },
                                   pauseMs + link_.latencyMs());
        if (link_.pump().aborted() || !port.isOpen())
            return failed();
        if (!in)
            byAnswer = false;
    } else if (!link_.pause(pauseMs)) {
        return failed();
    }
    if (all_) {
        // Nothing answers the global address; readers may get longer to store.
        if (allReadersMs > 0 && !link_.pause(allReadersMs))
            return failed();
        link_.replyAck();
        return DownloadSend::Done;
    }
    // The reply has arrived once its characters are buffered.
    switch (waitForReply(link_, replyChars)) {
    case ReplyWait::Arrived:
        break;
    case ReplyWait::TimedOut:
        return DownloadSend::TimedOut;
    case ReplyWait::Lost:
        return DownloadSend::PortLost;
    case ReplyWait::Aborted:
        return DownloadSend::Aborted;
    }
    if (AccessDownload::answerOf(link_.port()) != 'A') {
        ++errors_;
        if (paced)
            byAnswer = false;
    }
    if (state_.net_mode) {
        link_.replyAck();
    }
    return DownloadSend::Done;
}

TransferResult runDownload(LinkState& state, Link& link, const ProgressLabel& progress, const DownloadPlan& plan)
{
    Prompter& prompter = link.prompter();

    if (std::optional<TransferResult> refused = lineRefused(state, link, true))
        return *refused;
    // The line is this download's from here: a click while it still checks
    // the reader (before downloading goes up) starts nothing.
    const LineClaim claim(state);
    // A cancel counts for this download only.
    const auto cancelled = qScopeGuard([&state] { state.cancel_requested = false; });
    if (plan.refuse) {
        if (std::optional<TransferResult> refused = plan.refuse())
            return *refused;
    }
    const std::optional<QString> path = prompter.fileDialog(plan.dialog);
    if (!path) {
        link.transferAcks();
        return TransferResult::ended(TransferEnd::Cancelled);
    }

    // Nothing answers the global address in Network Mode On, so no presence
    // check can pass there: the user is warned instead.
    ReaderGuard guard;
    guard.portTest = false;
    guard.address = ReaderGuard::Address::NetworkModeOn;
    guard.atGlobal = ReaderGuard::AtGlobal::Warn;
    guard.globalMessage = t::DownloadingToAll;
    const GuardResult target = guardReader(link, guard);
    if (target == GuardResult::Refused)
        return TransferResult::refused(Refusal::Reader, link.shown());

    state.downloading = true;
    const auto done = qScopeGuard([&state] { state.downloading = false; });
    QFile file(*path);
    // A named pipe, a device or a folder is named, never waited on.
    QString why;
    if (!disk::openInput(file, &why)) {
        TransferResult result = TransferResult::ended(TransferEnd::ReadFailed, t::cannotRead(file.fileName(), why));
        prompter.message(result.text);
        link.transferAcks();
        return result;
    }
    // The records the file holds, as the reader would be sent them: the
    // total the progress counts towards. One that cannot be read to its end
    // here is said by the download itself.
    std::optional<int> total = recordsIn(file, plan.lineWidth);
    if (total && *total > std::numeric_limits<int>::max() / plan.commandsPerLine)
        total.reset();
    else if (total)
        *total *= plan.commandsPerLine;
    if (!file.seek(0)) {
        TransferResult result =
            TransferResult::ended(TransferEnd::ReadFailed, t::cannotRead(file.fileName(), file.errorString()));
        prompter.message(result.text);
        link.transferAcks();
        return result;
    }
    progress.show(true);
    progress.begin(total);
    link.transferAcks();

    DownloadSession session(state, link, progress, target == GuardResult::AllReaders);
    if (plan.begin)
        plan.begin(session);
    TransferSummary summary(link, plan.what, plan.pauseMs);
    TransferResult result;
    access::LineReader lines(file, plan.lineWidth);
    QByteArray line;
    while (result.end == TransferEnd::Complete && lines.next(line)) {
        switch (plan.sendLine(session, line)) {
        case DownloadSend::Done:
            break;
        case DownloadSend::TimedOut:
            result.end = TransferEnd::TimedOut;
            break;
        case DownloadSend::PortLost:
            result.end = TransferEnd::PortLost;
            break;
        case DownloadSend::Stopped:
            result.end = state.stop_requested ? TransferEnd::Stopped : TransferEnd::CancelledPartway;
            break;
        case DownloadSend::Aborted:
            result.end = TransferEnd::Aborted;
            break;
        }
    }
    if (result.end == TransferEnd::Complete && lines.failed())
        result.end = TransferEnd::ReadFailed;
    state.Timer4.disarm();
    const QString readError = file.errorString();
    file.close();
    // Counts are ints: a list of more than 32767 records goes on counting.
    result.records = session.sent();
    result.errors = session.errors();
    result.total = total;
    result.timeouts = result.end == TransferEnd::TimedOut ? 1 : 0;
    summary.records = result.records;
    summary.errors = result.errors;
    summary.timeouts = result.timeouts;
    summary.outcome = summaryOutcome(result.end);
    // The transfer's last byte has gone: the time the message stays open is not its.
    summary.report = result.end != TransferEnd::Aborted;
    summary.end();

    if (result.end == TransferEnd::Aborted)
        return result;
    progress.end(result.end);
    switch (result.end) {
    case TransferEnd::Complete:
        progress.counts(AccessDownload::progressText(result.records, result.errors), result.records, result.errors);
        result.text = lines.skipped() > 0
                          ? t::DownloadComplete + QLatin1Char('\r') + t::blankLinesSkipped(lines.skipped())
                          : t::DownloadComplete;
        prompter.message(result.text);
        break;
    case TransferEnd::TimedOut:
        result.text = t::ReaderTimedOut;
        prompter.message(result.text);
        break;
    case TransferEnd::PortLost:
        result.text = msg::portLost(link.lastError().text());
        link.portlost();
        break;
    case TransferEnd::Stopped:
        progress.counts(AccessDownload::progressText(result.records, result.errors), result.records, result.errors);
        result.text = t::DownloadStopped;
        prompter.message(result.text);
        break;
    case TransferEnd::CancelledPartway:
        progress.counts(AccessDownload::progressText(result.records, result.errors), result.records, result.errors);
        result.text = t::downloadCancelled(result.records, total.value_or(result.records));
        prompter.message(result.text);
        break;
    case TransferEnd::ReadFailed:
        progress.counts(AccessDownload::progressText(result.records, result.errors), result.records, result.errors);
        result.text = t::cannotRead(*path, readError);
        prompter.message(result.text);
        break;
    default:
        break;
    }
    progress.show(false);
    link.transferAcks();
    return result;
}

}  // namespace orv
