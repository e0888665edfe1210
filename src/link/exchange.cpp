#include "link/exchange.h"

#include "link/framing.h"

namespace orv {

GuardResult guardReader(Link& link, const ReaderGuard& guard)
{
    const LinkState& state = link.state();
    link.forgetShown();
    if (guard.portTest && !link.checkcom())
        return GuardResult::Refused;
    // The network mode tested here is the one the last setnetaddr took, as the
    // handlers that set the address in Network Mode On only have always done.
    const bool addressTest = guard.address == ReaderGuard::Address::Always
                             || (guard.address == ReaderGuard::Address::NetworkModeOn && state.net_mode);
    if (addressTest && !link.setnetaddr())
        return GuardResult::Refused;
    if (state.net_mode && state.unitaddr == GlobalAddressByte) {
        if (guard.atGlobal != ReaderGuard::AtGlobal::Quiet)
            link.show(guard.globalMessage);
        if (guard.atGlobal == ReaderGuard::AtGlobal::Refuse)
            return GuardResult::Refused;
        return link.pump().aborted() ? GuardResult::Refused : GuardResult::AllReaders;
    }
    if (guard.presenceCheck && !link.reader_connected()) {
        link.notconnected();
        return GuardResult::Refused;
    }
    return link.pump().aborted() ? GuardResult::Refused : GuardResult::OneReader;
}

RequestResult requestReply(Link& link, const QByteArray& text, int numchars, int timeoutMs, int keepPartialFrom)
{
    LinkState& state = link.state();
    link.emptyReceive();
    link.write(link.frame(text));
    state.reply_buf.clear();
    const bool whole = link.getinput(state.reply_buf, numchars, timeoutMs, true, false);
    if (link.pump().aborted())
        return RequestResult::Aborted;
    const bool partial = !whole && keepPartialFrom >= 0 && state.reply_buf.size() >= keepPartialFrom;
    if (!whole && !partial)
        return RequestResult::Failed;
    // getinput has acknowledged a whole reply already; the reader gets a
    // second ACK, as every reply of this kind has always been closed.
    if (state.net_mode)
        link.write(QByteArray(1, ch::ACK));
    link.clearcomm();
    link.port().discardInput();
    return whole ? RequestResult::Replied : RequestResult::Partial;
}

void startTimer4(Link& link, bool allReaders)
{
    LinkState& state = link.state();
    state.timer4_fired = false;
    if (allReaders)
        state.Timer4.disarm();
    else
        state.Timer4.arm(link.pump(), Timer4Ms + link.latencyMs());
}

ReplyWait waitForReply(Link& link, int minBytes)
{
    LinkState& state = link.state();
    EventPump& pump = link.pump();
    SerialPort& port = link.port();
    auto arrived = [&] { return port.bytesWaiting() >= minBytes; };
    // A timer that is off never fires: when another handler switches it off,
    // nothing is left to wait for, and waiting on would never end.
    auto over = [&] { return state.pollTimer4(pump) || !state.Timer4.active(); };
    auto lost = [&] { return !port.isOpen(); };
    // One pass of the event loop first, even with the reply there already (it
    // usually is, after the pause): what a pass handles (clicks, ticks, a
    // close) is handled at every record.
    pump.yieldOnce();
    ReplyWait result = ReplyWait::TimedOut;
    for (;;) {
        pump.waitUntil([&] { return arrived() || over() || lost(); }, state.Timer4.remainingMs(pump));
        if (pump.aborted()) {
            result = ReplyWait::Aborted;
            break;
        }
        if (arrived()) {
            result = ReplyWait::Arrived;
            break;
        }
        if (lost()) {
            result = ReplyWait::Lost;
            break;
        }
        if (over()) {
            link.timedOut(Link::ReplyCharMs);
            break;
        }
    }
    state.Timer4.disarm();
    return result;
}

}  // namespace orv
