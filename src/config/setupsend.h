#pragma once

#include "config/commands.h"
#include "link/link.h"
#include "link/linkstate.h"

#include <QByteArray>
#include <QString>

namespace orv {

namespace msg {
/// A setup command written directly was not acknowledged.
inline const QString SetupNoAck = QStringLiteral("Error communicating with reader");
/// Asked before general parameters are set, since setting them erases the reader.
inline const QString EraseConfirm = QStringLiteral("This will delete all data in the reader\rDo you wish to continue?");
inline const QString ParametersSet = QStringLiteral("Parameters have been set");
}  // namespace msg

/// True when a command written directly is followed by an acknowledgement:
/// Network Mode On and a reader address other than 127. The global address is
/// obeyed by every reader and answered by none.
bool directAckAwaited(const LinkState& state);

/// Writes one command text the way the setup screens do: empties the receive
/// side, writes the frame, then, where an acknowledgement is awaited, waits for
/// it with getack; a missing one shows "Error communicating with reader" and
/// returns false. Where none is awaited the handler pauses pauseMs
/// milliseconds on the event loop (0: no pause) so a reader has time to act
/// before the next command. The caller has passed checkcom and setnetaddr.
bool writeDirect(Link& link, const LinkState& state, const QByteArray& text, int pauseMs = 0);

/// Sends a button's steps with send_command (SendAck or Send) in order; a step
/// marked ifOk is sent only when the one before succeeded (cmd_ok). Returns
/// false at the first step that stops the button; send_command has shown its
/// message.
bool sendSteps(Link& link, const LinkState& state, const cmd::Steps& steps);

}  // namespace orv
