#pragma once

#include "link/commsettings.h"
#include "link/eventpump.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace orv {

/// The state every screen shares, owned by the main window and handed to the
/// screens and engines that need it. Names are those the screens use.
struct State {
    // Link (serial port, addressing, last command)
    bool comopen = false;        ///< serial port open
    quint8 unitaddr = 0;         ///< address byte = reader address + 128
    bool net_mode = false;       ///< Network Mode On
    bool cmd_ok = false;         ///< outcome of the last send_command
    QByteArray reply_buf;        ///< replies of the presence check, clock read, identification
    CommSettings comm;           ///< the Communication screen's choices, refreshed on every change
    bool loading = true;         ///< start-up guard of the Communication options

    // Busy flags: the only guard against re-entry while a loop waits.
    bool downloading = false;
    bool uploading = false;
    bool polling = false;

    // Navigation
    int cur_screen = 3;          ///< code of the screen shown
    int new_screen = 1;          ///< number (1 to 14) of the entry selected last
    int menu_cursor = 0;
    std::array<bool, 15> hover_flags{};  ///< indexed 1 to 14
    bool hover_active = true;

    // Terminal and test tools
    bool alt_down = false;
    bool ctrl_down = false;
    bool skip_keypress = false;
    QString alt_code;
    bool show_all_polls = false;
    int prot_lines = 0;
    bool poll_stop = false;
    int test_delay = 0;
    bool test_stop = false;
    bool screenactive = false;   ///< the full-screen terminal is the active window

    // Files
    QString testprofilefile;     ///< hardware-test profile path
    QString uploadfile;          ///< file of the current upload

    // One-shot time-outs: Timer4 (transfers and clears), Timer5 (protocol test).
    OneShot Timer4;
    OneShot Timer5;
    bool timer4_fired = false;
    bool timer5_fired = false;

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

}  // namespace orv
