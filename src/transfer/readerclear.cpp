#include "transfer/readerclear.h"

#include "link/exchange.h"
#include "link/framing.h"
#include "transfer/linebusy.h"
#include "transfer/summary.h"
#include "transfer/transfertexts.h"

#include <QScopeGuard>

namespace orv {

namespace t = transfertext;

ClearKind ClearKind::accessList()
{
    return ClearKind{QStringLiteral("Access list clear"), QByteArrayLiteral("cd"), true, true, t::AccessListCleared};
}

ClearKind ClearKind::qnrLog()
{
    return ClearKind{QStringLiteral("Log clear"), QByteArrayLiteral("cl"), false, true, t::LogCleared};
}

ClearKind ClearKind::pxLog()
{
    return ClearKind{QStringLiteral("Log clear"), QByteArrayLiteral("cl"), false, false, t::LogCleared};
}

ReaderClear::ReaderClear(LinkState& state, Link& link) : state_(state), link_(link) {}

TransferResult ReaderClear::run(const ClearKind& kind)
{
    Prompter& prompter = link_.prompter();
    // A clear waits up to 5 s for its reader; a second clear or a transfer
    // started meanwhile would share Timer4 with it, so they are kept out.
    auto busy = [&] {
        if (!state_.lineBusy())
            return false;
        prompter.message(busyText(state_));
        return true;
    };
    const auto refusedBusy = [&] { return TransferResult::refused(Refusal::LineBusy, busyText(state_)); };

    if (kind.busyTestFirst && busy())
        return refusedBusy();
    if (!link_.checkcom())
        return TransferResult::refused(Refusal::PortClosed, link_.shown());
    if (!kind.busyTestFirst && busy())
        return refusedBusy();
    const LineClaim claim(state_);
    // A cancel (a quit that stops what runs first) counts for this clear only.
    const auto cancelled = qScopeGuard([this] { state_.cancel_requested = false; });

    ReaderGuard guard;
    guard.portTest = false;
    guard.address = ReaderGuard::Address::NetworkModeOn;
    guard.atGlobal = ReaderGuard::AtGlobal::Warn;
    guard.globalMessage = t::ClearingAll;
    guard.presenceCheck = kind.presenceCheck;
    const GuardResult target = guardReader(link_, guard);
    if (target == GuardResult::Refused)
        return TransferResult::refused(Refusal::Reader, link_.shown());
    const bool all = target == GuardResult::AllReaders;
    TransferSummary summary(link_, kind.what, 0);
    summary.fixedMs = PauseMs;
    summary.outcome = summaryOutcome(TransferEnd::PortLost);
    const auto lost = [&] {
        summary.end();
        TransferResult result = TransferResult::ended(TransferEnd::PortLost, msg::portLost(link_.lastError().text()));
        link_.portlost();
        return result;
    };

    // A stop asked for while the reader was checked: nothing is sent. Once
    // the command has gone, the clear waits for its reader as always.
    if (state_.endAsked()) {
        summary.report = false;
        prompter.message(t::ClearStopped);
        return TransferResult::ended(TransferEnd::Stopped, t::ClearStopped);
    }
    link_.transferAcks();
    link_.clearcomm();
    startTimer4(link_, all);
    link_.write(link_.frame(kind.command));
    if (!link_.pause(PauseMs)) {
        state_.Timer4.disarm();
        if (link_.pump().aborted()) {
            summary.end();
            return TransferResult::ended(TransferEnd::Aborted);
        }
        return lost();
    }
    if (state_.net_mode && all) {
        link_.replyAck();
    } else if (state_.net_mode) {
        // Any answer will do: its content is not examined.
        switch (waitForReply(link_, 1)) {
        case ReplyWait::Aborted:
            summary.report = false;
            return TransferResult::ended(TransferEnd::Aborted);
        case ReplyWait::TimedOut: {
            summary.timeouts = 1;
            summary.outcome = summaryOutcome(TransferEnd::TimedOut);
            summary.end();
            TransferResult result = TransferResult::ended(TransferEnd::TimedOut, t::ReaderTimedOut);
            result.timeouts = 1;
            prompter.message(result.text);
            return result;
        }
        case ReplyWait::Lost:
            return lost();
        case ReplyWait::Arrived:
            break;
        }
        link_.replyAck();
    }
    // Network Mode Off: nothing is awaited.
    state_.Timer4.disarm();
    summary.outcome = summaryOutcome(TransferEnd::Complete);
    summary.end();
    prompter.message(kind.success);
    return TransferResult::ended(TransferEnd::Complete, kind.success);
}

}  // namespace orv
