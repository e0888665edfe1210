#pragma once

#include "link/commsettings.h"
#include "link/eventpump.h"

#include <QByteArray>
#include <QString>

namespace orv {

/// The state of the line that the link, the engines and the screens share:
/// the port, the addressing, the busy flags that keep a second transfer off
/// the line, and the one-shot reply limits. Names are those the screens use.
struct LinkState {
    // Port, addressing, last command
    bool comopen = false;   ///< serial port open
    quint8 unitaddr = 0;    ///< address byte = reader address + 128
    bool net_mode = false;  ///< Network Mode On
    bool cmd_ok = false;    ///< outcome of the last send_command
    QByteArray reply_buf;   ///< replies of the presence check, clock read, identification
    CommSettings comm;      ///< the Communication screen's choices, refreshed on every change
    bool loading = true;    ///< start-up guard of the Communication options

    // Busy flags: the only guard against re-entry while a loop waits.
    bool downloading = false;
    bool uploading = false;
    bool polling = false;
    bool testing = false;  ///< the W Hardware Test runs a profile
    /// An exchange holds the line, from its click to its end: a setup or
    /// diagnostic command waiting for its acknowledgement or pausing, a clear
    /// waiting for its reader, a transfer still checking its reader before its
    /// own busy flag goes up. No other command, clear or transfer starts meanwhile.
    bool line_claimed = false;

    QString uploadfile;  ///< file of the current upload
    /// A stop of the transfer or clear that runs was asked for (a signal, a
    /// Cancel): it finishes the record in flight and ends as stopped, with
    /// the line's closing bytes. Whoever asks clears it once that has ended.
    bool stop_requested = false;
    /// The user cancelled the transfer that runs (its Cancel button, or a
    /// quit that stops it first): as a stop it ends after the record in
    /// flight, with the line's closing bytes, but what went stays in the
    /// reader and what came is kept in the file. The transfer clears it when
    /// it ends.
    bool cancel_requested = false;
    /// A stop or a cancel waits to end the transfer that runs.
    bool endAsked() const { return stop_requested || cancel_requested; }

    // One-shot time-outs: Timer4 (transfers and clears), Timer5 (protocol test).
    OneShot Timer4;
    OneShot Timer5;
    bool timer4_fired = false;
    bool timer5_fired = false;

    /// A transfer runs or an exchange holds the line: no transfer or clear starts.
    bool lineBusy() const { return downloading || uploading || line_claimed; }
    /// A poll cycle or a hardware test is waiting on the line.
    bool testToolBusy() const { return polling || testing; }

    /// Latches timer4_fired / timer5_fired when their interval has passed.
    bool pollTimer4(const EventPump& pump)
    {
        if (Timer4.expire(pump))
            timer4_fired = true;
        return timer4_fired;
    }
    bool pollTimer5(const EventPump& pump)
    {
        if (Timer5.expire(pump))
            timer5_fired = true;
        return timer5_fired;
    }
};

/// Holds line_claimed for its lifetime: one handler's exchange with a reader,
/// from the click to the end, whichever way it ends. A claim made while the
/// line was claimed already leaves the flag to the claim that set it.
class LineClaim {
public:
    explicit LineClaim(LinkState& state) : state_(state), owner_(!state.line_claimed) { state_.line_claimed = true; }
    ~LineClaim()
    {
        if (owner_)
            state_.line_claimed = false;
    }
    LineClaim(const LineClaim&) = delete;
    LineClaim& operator=(const LineClaim&) = delete;

private:
    LinkState& state_;
    bool owner_;  ///< this claim set the flag
};

/// Runs fn with the line claimed, as one button's exchange with a reader; does
/// nothing and returns false while another exchange, transfer or poll holds the
/// line (a second click in the middle of a wait starts nothing).
template <class Fn>
bool exclusive(LinkState& state, Fn&& fn)
{
    if (state.lineBusy() || state.polling)
        return false;
    const LineClaim claim(state);
    fn();
    return true;
}

}  // namespace orv
