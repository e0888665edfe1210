#pragma once

// The fixed-command buttons of the Diagnostics screen as plans for runSetup.

#include "config/commands.h"
#include "config/setupsend.h"

namespace orv::setup {

/// A Diagnostics button: its commands with send_command in order, each sent
/// whatever became of the one before (a command that is not acknowledged does
/// not stop the next). A refused address or port check ends it at once, so it
/// is said once, not once per command. Nothing is shown on success.
SetupPlan diagnostic(const cmd::Button& button);

}  // namespace orv::setup
