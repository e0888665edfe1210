#pragma once

#include <QString>

namespace orv {

/// The keyboard state of one terminal's typing area. The main window's typing
/// box and the full-screen terminal each keep their own.
struct KeyboardState {
    bool alt_down = false;       ///< Alt is held
    bool ctrl_down = false;      ///< Ctrl is held (as the last key event said)
    bool skip_keypress = false;  ///< discard the character composed from an Alt code
    QString alt_code;            ///< keypad digits typed while Alt is held
};

}  // namespace orv
