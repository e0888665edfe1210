#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "link/prompter.h"
#include "transfer/transferresult.h"
#include "transfer/transfertexts.h"

#include <optional>

namespace orv {

/// Why the line is busy, as a refusal says it: a running protocol test or
/// hardware test is to be stopped; a transfer or an exchange, waited for.
inline const QString& busyText(const LinkState& state)
{
    return state.testToolBusy() ? transfertext::StopTestFirst : transfertext::WaitForTransfer;
}

/// Whether a transfer clicked now must not start because the line is busy.
/// A second click during a transfer or an exchange is ignored; while a poll
/// cycle or a hardware test waits on the line the user is told to stop it.
inline bool transferRefused(const LinkState& state, Prompter& prompter)
{
    if (!state.lineBusy())
        return false;
    if (state.testToolBusy())
        prompter.message(busyText(state));
    return true;
}

/// Whether a transfer clicked now has no line: the busy test (transferRefused),
/// after the port test when portTest. The refusal (with the text shown, if
/// any), or nothing when it may go on.
inline std::optional<TransferResult> lineRefused(LinkState& state, Link& link, bool portTest)
{
    if (portTest && !link.checkcom())
        return TransferResult::refused(Refusal::PortClosed, link.shown());
    if (transferRefused(state, link.prompter()))
        return TransferResult::refused(Refusal::LineBusy, state.testToolBusy() ? busyText(state) : QString());
    return std::nullopt;
}

}  // namespace orv
