#pragma once

#include "link/linkstate.h"
#include "link/prompter.h"
#include "transfer/transfertexts.h"

namespace orv {

/// Whether a transfer clicked now must not start because the line is busy.
/// A second click during a transfer or an exchange is ignored; while a poll
/// cycle or a hardware test waits on the line the user is told why nothing
/// starts.
inline bool transferRefused(const LinkState& state, Prompter& prompter)
{
    if (!state.lineBusy())
        return false;
    if (state.testToolBusy())
        prompter.message(transfertext::WaitForTransfer);
    return true;
}

}  // namespace orv
