#include "config/setupsend.h"

#include "link/framing.h"

namespace orv {

bool directAckAwaited(const LinkState& state)
{
    return state.net_mode && state.unitaddr != GlobalAddressByte;
}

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

bool sendSteps(Link& link, const LinkState& state, const cmd::Steps& steps)
{
    bool ok = true;
    for (const cmd::Step& s : steps) {
        if (s.ifOk && !ok)
            return false;
        link.send_command(s.text, s.way == cmd::SendWay::SendAck);
        ok = state.cmd_ok;
        if (link.pump().aborted())
            return false;
    }
    return ok;
}

}  // namespace orv
