#include "transfer/readerclear.h"

#include "link/framing.h"
#include "transfer/transfertexts.h"

namespace orv {

namespace t = transfertext;

ClearKind ClearKind::accessList()
{
    return ClearKind{QByteArrayLiteral("cd"), true, true, t::AccessListCleared};
}

ReaderClear::ReaderClear(LinkState& state, Link& link) : state_(state), link_(link) {}

void ReaderClear::run(const ClearKind& kind)
{
    Prompter& prompter = link_.prompter();
    EventPump& pump = link_.pump();
    SerialPort& port = link_.port();
    auto busy = [&] {
        if (!state_.downloading && !state_.uploading)
            return false;
        prompter.message(t::WaitForTransfer);
        return true;
    };

    if (kind.busyTestFirst && busy())
        return;
    if (!link_.checkcom())
        return;
    if (!kind.busyTestFirst && busy())
        return;
    if (state_.net_mode && !link_.setnetaddr())
        return;
    const bool all = state_.net_mode && state_.unitaddr == GlobalAddressByte;
    if (all) {
        prompter.message(t::ClearingAll);
    } else if (kind.presenceCheck && !link_.reader_connected()) {
        link_.notconnected();
        return;
    }
    if (pump.aborted())
        return;

    if (state_.net_mode)
        link_.write(QByteArray(2, ch::ACK));
    link_.clearcomm();
    state_.timer4_fired = false;
    if (!all)
        state_.Timer4.arm(pump, ReplyLimitMs);
    link_.write(link_.frame(kind.command));
    pump.sleepMs(PauseMs);
    if (pump.aborted())
        return;
    if (state_.net_mode && all) {
        link_.clearcomm();
        link_.write(QByteArray(1, ch::ACK));
    } else if (state_.net_mode) {
        // Any answer will do: its content is not examined.
        bool answered = false;
        for (;;) {
            pump.waitUntil([&] { return port.bytesWaiting() > 0 || state_.pollTimer4(pump); },
                           state_.Timer4.remainingMs(pump));
            if (pump.aborted())
                return;
            if (port.bytesWaiting() > 0) {
                answered = true;
                break;
            }
            if (state_.timer4_fired)
                break;
        }
        state_.Timer4.disarm();
        if (!answered) {
            prompter.message(t::ReaderTimedOut);
            return;
        }
        link_.clearcomm();
        link_.write(QByteArray(1, ch::ACK));
    }
    // Network Mode Off: nothing is awaited.
    state_.Timer4.disarm();
    prompter.message(kind.success);
}

}  // namespace orv
