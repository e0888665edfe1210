#include "config/readersearch.h"

#include "config/commands.h"
#include "link/exchange.h"

namespace orv {

namespace {
/// Puts back, whichever way the search ends, what the checks change: the
/// address text they take their address from, the address byte and the mode.
class Restore {
public:
    explicit Restore(LinkState& state)
        : state_(state),
          text_(state.comm.addressText),
          unitaddr_(state.unitaddr),
          netMode_(state.net_mode)
    {
    }
    ~Restore()
    {
        state_.comm.addressText = text_;
        state_.unitaddr = unitaddr_;
        state_.net_mode = netMode_;
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    LinkState& state_;
    QString text_;
    quint8 unitaddr_;
    bool netMode_;
};
}  // namespace

std::optional<QByteArray> ReaderSearch::identification()
{
    LinkState& state = link_.state();
    const cmd::Step request = cmd::readerIdentification();
    switch (requestReply(link_, request.text, request.numchars, request.timeoutMs, 3)) {
    case RequestResult::Replied:
    case RequestResult::Partial:
        return state.reply_buf;
    case RequestResult::Failed:
    case RequestResult::Aborted:
        break;
    }
    return std::nullopt;
}

ReaderSearch::Result ReaderSearch::run(const Next& next)
{
    LinkState& state = link_.state();
    Result r;
    if (!link_.checkcom()) {
        r.end = End::Refused;
        return r;
    }
    const Restore restore(state);
    r.direct = !state.comm.netModeOn;
    // A direct line has one reader, whatever its address; the field's must
    // still be valid, as for every command.
    QList<int> addresses;
    if (r.direct) {
        if (!link_.setnetaddr()) {
            r.end = End::Refused;
            return r;
        }
        addresses << state.unitaddr - 128;
    } else {
        for (int a = 0; a <= LastAddress; ++a)
            addresses << a;
    }
    for (const int address : std::as_const(addresses)) {
        if (next && !next(address, r.found)) {
            r.end = End::Cancelled;
            return r;
        }
        if (link_.pump().aborted()) {
            r.end = End::Aborted;
            return r;
        }
        state.comm.addressText = QString::number(address);
        // An address is listed only when it answers twice: a reply that came
        // late from the address before, after this one was asked, answers
        // once at most.
        std::optional<QByteArray> ident;
        if (link_.reader_connected())
            ident = identification();
        const bool present = ident.has_value();
        if (link_.pump().aborted()) {
            r.end = End::Aborted;
            return r;
        }
        if (link_.portLost()) {
            link_.portlost();
            r.end = End::Lost;
            return r;
        }
        r.lastChecked = address;
        if (present)
            r.found.append({address, *ident});
    }
    return r;
}

}  // namespace orv
