#include "config/setupsend.h"

#include "link/exchange.h"
#include "link/framing.h"
#include "text/numbers.h"

namespace orv {

bool directAckAwaited(const LinkState& state)
{
    return state.net_mode && state.unitaddr != GlobalAddressByte;
}

FieldCheck FieldCheck::range(const std::optional<qint64>& value, qint64 lo, qint64 hi, const QString& message)
{
    return {inRange(value, lo, hi), message};
}

namespace {

// One command text written directly: the receive side emptied, the frame
// written, then the acknowledgement where one is awaited (a missing one shows
// "Error communicating with reader" and gives false), else a pause of pauseMs
// on the event loop (0: none) so the reader can act before the next command.
bool writeDirect(Link& link, const LinkState& state, const QByteArray& text, int pauseMs)
{
    link.emptyReceive();
    link.write(link.frame(text));
    if (directAckAwaited(state)) {
        if (!link.getack()) {
            if (!link.pump().aborted())
                link.prompter().message(msg::SetupNoAck);
            return false;
        }
        return true;
    }
    if (pauseMs > 0)
        link.pump().sleepMs(pauseMs);
    return true;
}

SetupResult refused(SetupRefusal why)
{
    SetupResult r;
    r.end = SetupEnd::Refused;
    r.refusal = why;
    return r;
}

SetupResult ended(SetupEnd end, QString text = {})
{
    SetupResult r;
    r.end = end;
    r.text = std::move(text);
    return r;
}

// After a step that failed: why, and what was shown for it.
SetupResult stepFailed(Link& link, QString shown)
{
    if (link.pump().aborted())
        return ended(SetupEnd::Aborted);
    return ended(link.portLost() ? SetupEnd::PortLost : SetupEnd::NoAck, std::move(shown));
}

// One step sent with send_command. The address and port checks that
// send_command starts with are made first, so a refusal is told by its
// reason; passing, they leave nothing for send_command's own to do.
SetupResult sendStep(Link& link, const cmd::Step& s)
{
    LinkState& state = link.state();
    state.cmd_ok = false;
    if (!link.setnetaddr())
        return refused(SetupRefusal::Address);
    if (!link.checkcom())
        return refused(SetupRefusal::PortClosed);
    link.send_command(s.text, s.way == cmd::SendWay::SendAck);
    if (!state.cmd_ok)
        return stepFailed(link, link.shown());
    if (link.pump().aborted())
        return ended(SetupEnd::Aborted);
    return {};
}

}  // namespace

SetupResult runSetup(Link& link, const SetupPlan& plan)
{
    if (plan.linkChecks) {
        if (!link.checkcom())
            return refused(SetupRefusal::PortClosed);
        if (!link.setnetaddr())
            return refused(SetupRefusal::Address);
    }
    for (const FieldCheck& c : plan.checks) {
        if (!c.ok) {
            link.prompter().message(c.message);
            return ended(SetupEnd::OutOfRange, c.message);
        }
    }
    if (!plan.confirm.isEmpty() && !link.prompter().okCancel(plan.confirm))
        return ended(SetupEnd::Declined);
    if (plan.presenceCheck) {
        // After the link checks: the presence check alone.
        ReaderGuard guard;
        guard.portTest = false;
        guard.address = ReaderGuard::Address::Done;
        guard.atGlobal = ReaderGuard::AtGlobal::Quiet;
        if (guardReader(link, guard) == GuardResult::Refused) {
            if (link.pump().aborted())
                return ended(SetupEnd::Aborted);
            // A port lost during the check is said as such, not as a missing reader.
            return link.portLost() ? ended(SetupEnd::PortLost, link.shown()) : refused(SetupRefusal::NotPresent);
        }
    }
    int sent = 0;
    SetupResult last;
    // The first step that failed where the steps after it still went: a
    // later step that went does not make the operation a success.
    std::optional<SetupResult> firstFailure;
    for (qsizetype i = 0; i < plan.steps.size(); ++i) {
        const cmd::Step& s = plan.steps.at(i);
        const bool isLast = i + 1 == plan.steps.size();
        if (s.way == cmd::SendWay::Direct) {
            const int pause = isLast && !plan.pauseAfterLast ? 0 : plan.pauseMs;
            ++sent;
            if (!writeDirect(link, link.state(), s.text, pause)) {
                SetupResult r = stepFailed(link, msg::SetupNoAck);
                r.sent = sent;
                return r;
            }
            continue;
        }
        if (s.ifOk && !last.done()) {
            last.sent = sent;
            return last;
        }
        // The step before failed and this one goes all the same.
        if (!last.done() && !firstFailure)
            firstFailure = last;
        last = sendStep(link, s);
        if (last.end != SetupEnd::Refused)
            ++sent;
        if (last.end == SetupEnd::Refused || last.end == SetupEnd::Aborted) {
            last.sent = sent;
            return last;
        }
    }
    if (!last.done()) {
        last.sent = sent;
        return last;
    }
    if (plan.emptyAfter)
        link.emptyReceive();
    if (!plan.doneMessage.isEmpty())
        link.prompter().message(plan.doneMessage);
    SetupResult r = firstFailure ? *firstFailure : ended(SetupEnd::Done, plan.doneMessage);
    r.sent = sent;
    return r;
}

}  // namespace orv
