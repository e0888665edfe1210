/*
 * Polls a range of reader addresses over and over on one line and sorts what comes back. run()
 * works through its refusals, claims the line and walks the addresses, calling pollOnce() after
 * each delay. pollOnce() sends the frame, leaves the wait for the first byte to waitForAnswer()
 * and reports through the hooks. Timer5 and the polling flag sit in the shared LinkState, so both
 * are reset when the loop is left. A failed pause or a false from pollOnce() ends the cycle, while
 * a time-out or unknown answer just moves on to the next address.
 */
#include "testtools/pollcycle.h"

#include "link/framing.h"
#include "text/oemglyphs.h"

#include <QScopeGuard>

namespace orv {

namespace {
constexpr char SOH = 0x01;
constexpr char EOT = 0x04;
}  // namespace

PollCycle::PollCycle(LinkState& state, Link& link, Hooks hooks) : state_(state), link_(link), hooks_(std::move(hooks))
{
}

QByteArray PollCycle::pollFrame(int address)
{
    // Address 5 goes out as 133 and 126, the highest run() lets through, as 254, so the sum fits
    // one byte.
    return frameCommand(QByteArrayLiteral("?"), true, quint8(address + 128));
}

QString PollCycle::lineText(int address, const QString& text)
{
    return QStringLiteral("Unit ") + QString::number(address).rightJustified(3, QLatin1Char('0')) + text;
}

PollCycle::Colour PollCycle::answerColour(const QByteArray& reply)
{
    // pollOnce() has already taken the ACK off, so index 1 is the third byte received.
    if (reply.size() >= 2 && reply[1] == SOH)
        return Colour::Red;
    if (reply.size() >= 2 && reply[1] == EOT)
        return Colour::Green;
    return Colour::Black;
}

QByteArray PollCycle::resetAllFrames()
{
    const QByteArray reset = QByteArray(1, ch::NUL) + 'U';
    return frameCommand(reset, false, 0) + frameCommand(reset, true, GlobalAddressByte);
}

std::optional<TestRefusal> PollCycle::badSettings(const Settings& s)
{
    if (!s.first || !s.last || *s.first > *s.last)
        return TestRefusal::BadAddresses;
    // Testing the last address is enough, because the first is known by now not to exceed it.
    if (*s.last > 126)
        return TestRefusal::AddressTooBig;
    if (!s.delayMs)
        return TestRefusal::BadDelay;
    if (!s.timeoutMs)
        return TestRefusal::BadTimeout;
    return std::nullopt;
}

PollCycle::Result PollCycle::run(const Settings& settings)
{
    auto refuse = [](TestRefusal why, const QString& text = {}) { return testRefused<Result>(why, text); };
    // One cycle at a time, and none while another exchange holds the line.
    if (state_.polling || state_.lineBusy())
        return refuse(TestRefusal::LineBusy);
    if (!link_.checkcom())
        return refuse(TestRefusal::PortClosed);
    if (hooks_.portChecked)
        hooks_.portChecked();
    if (const std::optional<TestRefusal> bad = badSettings(settings)) {
        // The last branch catches whatever is left, so a refusal added to badSettings() needs its
        // own branch here or it shows the time-out text.
        const QString& text = *bad == TestRefusal::BadAddresses    ? InvalidAddresses
                              : *bad == TestRefusal::AddressTooBig ? AddressTooBig
                              : *bad == TestRefusal::BadDelay      ? BadDelay
                                                                   : BadTimeout;
        link_.prompter().message(text);
        return refuse(*bad, text);
    }
    if (hooks_.started)
        hooks_.started();

    Result r;
    // One cycle holds the line: no transfer, clear or command starts inside its waits.
    const LineClaim claim(state_);
    bool stopped = false;
    {
        state_.polling = true;
        // Declared after the claim and in an inner block, so Timer5 is disarmed and polling
        // cleared before the result is completed and the line given up.
        const auto idle = qScopeGuard([this] {
            state_.Timer5.disarm();
            state_.polling = false;
        });
        const int timeoutMs = qMax(1, *settings.timeoutMs);
        bool going = true;
        for (int pass = 1; going; ++pass) {
            for (int a = *settings.first; a <= *settings.last && going; ++a) {
                // Asked ahead of the pause, so a stop requested during the delay still lets the
                // poll after it go out.
                if (hooks_.stopRequested && hooks_.stopRequested()) {
                    stopped = true;
                    going = false;
                    break;
                }
                // Set only after the stop test: a stop before the first address of pass 3 leaves
                // passes at 2.
                if (a == *settings.first) {
                    r.passes = pass;
                    if (hooks_.passStarted)
                        hooks_.passStarted(pass);
                }
                if (!link_.pause(*settings.delayMs) || !pollOnce(a, timeoutMs, r))
                    going = false;
            }
        }
    }
    if (stopped)
        r.end = TestEnd::Stopped;
    else
        endedEarly(r, link_);
    return r;
}

PollCycle::Wait PollCycle::waitForAnswer(int timeoutMs)
{
    EventPump& pump = link_.pump();
    SerialPort& port = link_.port();
    state_.timer5_fired = false;
    // The line's own time on top of the reader's, for a remote line.
    state_.Timer5.arm(pump, timeoutMs + link_.latencyMs());
    auto arrived = [&] { return port.bytesWaiting() >= 1; };
    // A Timer5 that is no longer active counts as run out too, so the loop cannot go on waiting
    // for a timer that will not fire.
    auto over = [&] { return state_.pollTimer5(pump) || !state_.Timer5.active(); };
    for (;;) {
        pump.waitUntil([&] { return arrived() || over() || !port.isOpen(); }, state_.Timer5.remainingMs(pump));
        if (pump.aborted() || !port.isOpen())
            return Wait::Ended;
        // Tested before the time-out, so a byte that is there when the timer runs out still counts
        // as an answer.
        if (arrived())
            return Wait::Arrived;
        if (over()) {
            link_.timedOut(Link::ReplyCharMs);
            return Wait::TimedOut;
        }
    }
}

bool PollCycle::pollOnce(int address, int timeoutMs, Result& r)
{
    EventPump& pump = link_.pump();
    SerialPort& port = link_.port();
    const QByteArray twoAcks(2, ch::ACK);
    const bool showAll = hooks_.showAllPolls && hooks_.showAllPolls();
    auto print = [&](const QString& text, Colour colour) {
        if (hooks_.line)
            hooks_.line(lineText(address, text), colour);
    };
    auto report = [&](const Poll& p) {
        ++r.polls;
        // The conditional picks one of the three counters, so together they add up to polls.
        ++(p.outcome == Outcome::Valid ? r.valid : p.outcome == Outcome::Unknown ? r.unknown : r.timeouts);
        if (hooks_.polled)
            hooks_.polled(p);
    };

    // Input left over from the previous address must go first, or it would be read as this
    // reader's answer.
    link_.clearcomm();
    link_.write(pollFrame(address));
    const qint64 sentAt = pump.nowMs();
    Poll poll;
    poll.address = address;

    const Wait wait = waitForAnswer(timeoutMs);
    if (wait == Wait::Ended) {
        state_.Timer5.disarm();
        return false;
    }
    if (wait == Wait::TimedOut) {
        if (showAll)
            print(Timeout, Colour::Last);
        else
            link_.write(twoAcks);
        report(poll);
        return true;
    }

    // Taken before the settling pauses, so their 30 ms do not inflate the response time.
    poll.responseMs = pump.nowMs() - sentAt;
    const int first = port.readByte();
    state_.Timer5.disarm();
    if (first == ch::ACK) {
        if (!link_.pause(AnswerPauseMs))
            return false;
        // Counted once: an ACK with two bytes waiting falls through to the unknown answer, with
        // three it is valid.
        const int n = port.bytesWaiting();
        if (n >= MinAnswerBytes) {
            for (int i = 0; i < n; ++i) {
                const int b = port.readByte();
                if (b < 0)
                    break;
                poll.reply.append(char(b));
            }
            poll.outcome = Outcome::Valid;
            // The cast keeps high bytes positive, so 0xFF becomes 255 and cannot be mistaken for
            // the -1 that means no status.
            poll.status = poll.reply.size() >= 2 ? quint8(poll.reply[1]) : -1;
            print(receivedText(poll.reply), answerColour(poll.reply));
            link_.write(QByteArray(1, ch::ACK));
            report(poll);
            return true;
        }
    }
    // Not an answer (also an ACK with too little after it): a further pause,
    // then what came is discarded and the reader is sent two ACKs.
    if (!link_.pause(AnswerPauseMs))
        return false;
    link_.clearcomm();
    poll.outcome = Outcome::Unknown;
    if (showAll)
        print(UnknownResponse, Colour::Last);
    link_.write(twoAcks);
    report(poll);
    return true;
}

}  // namespace orv
