#pragma once

#include "link/linkstate.h"
#include "text/keyboardstate.h"

#include <QString>

#include <array>

namespace orv {

/// The state every screen shares, owned by the composition root and handed to
/// the screens and windows that need it: the line's state and what the menu
/// and the test tools keep between events (the Terminal Mode typing box keeps
/// its keyboard state here). Names are those the screens use.
struct State : LinkState, KeyboardState {
    // Navigation
    int cur_screen = 3;  ///< code of the screen shown
    int new_screen = 1;  ///< number (1 to 14) of the entry selected last
    int menu_cursor = 0;
    std::array<bool, 15> hover_flags{};  ///< indexed 1 to 14
    bool hover_active = true;

    // Terminal (the typing box's keys: KeyboardState) and test tools
    bool show_all_polls = false;
    int prot_lines = 0;
    bool poll_stop = false;
    int test_delay = 0;
    bool test_stop = false;
    bool screenactive = false;  ///< the full-screen terminal is the active window
    /// Stop and Quit: what runs ends as its Cancel or Stop ends it, without a
    /// message, and then the program quits.
    bool quitting = false;

    QString testprofilefile;  ///< hardware-test profile path

    // Reader configuration
    /// The QN/QNR Setup screen's "Record Length" field as it stands, typed or
    /// not yet set in a reader: the access list download takes its record size
    /// from it.
    QString recordlength;
};

/// Screen codes (cur_screen) that other code tests for.
namespace screencode {
constexpr int HardwareTest = 1;
constexpr int Terminal = 2;
constexpr int Communication = 3;
constexpr int ProtocolTest = 7;
}  // namespace screencode

}  // namespace orv
