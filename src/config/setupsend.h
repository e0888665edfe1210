#pragma once

#include "config/commands.h"
#include "link/link.h"
#include "link/linkstate.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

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

// --- one-shot setup operations -------------------------------------------------

/// How a one-shot setup operation ended.
enum class SetupEnd {
    Done,        ///< every step went (and was acknowledged where an ACK is awaited)
    Refused,     ///< a check of the line or the reader said no; see SetupResult::refusal
    Declined,    ///< the user chose Cancel at the confirmation; nothing was sent
    OutOfRange,  ///< a field's value was refused; nothing was sent
    NoAck,       ///< a step was not acknowledged; the steps after it were not sent
    PortLost,    ///< the port failed during a step
    Aborted      ///< the program is ending
};

/// Why a setup operation did not start.
enum class SetupRefusal {
    None,
    PortClosed,  ///< the port test (checkcom): closed, or it could not be opened again
    Address,     ///< setnetaddr: no valid reader address
    NotPresent   ///< the presence check: the reader does not answer
};

/// What a setup operation reports when it ends.
struct SetupResult {
    SetupEnd end = SetupEnd::Done;
    SetupRefusal refusal = SetupRefusal::None;
    int sent = 0;  ///< steps written to the line
    /// The message shown for the end: the success message (empty where the
    /// operation has none), the field's message, the missing acknowledgement or
    /// the lost port (also when the port is lost during the presence check). Empty for Refused (the link's check showed its own
    /// message, Link::shown()), for Declined and for Aborted.
    QString text;

    bool done() const { return end == SetupEnd::Done; }
};

/// One value check of an operation's parameters: the message shown when the
/// value is refused.
struct FieldCheck {
    bool ok = true;
    QString message;

    /// A whole-number field (nothing: not a number, or too big to read) that
    /// must lie in lo..hi.
    static FieldCheck range(const std::optional<qint64>& value, qint64 lo, qint64 hi, const QString& message);
};

/// A one-shot setup operation: what it checks, asks and sends, in this order.
struct SetupPlan {
    /// checkcom, then setnetaddr, before anything else.
    bool linkChecks = true;
    /// The parameter checks in field order; the first that fails shows its
    /// message and ends the operation (OutOfRange).
    QList<FieldCheck> checks;
    /// An OK/Cancel question asked after the checks; empty: none.
    QString confirm;
    /// The presence check after the question (skipped, without a word, for all
    /// readers at the global address in Network Mode On).
    bool presenceCheck = false;
    /// The commands (Direct, SendAck or Send). Direct steps go with
    /// writeDirect and a failed one ends the operation. SendAck and Send steps
    /// go with send_command, each after the address and port checks
    /// send_command makes itself, so a refusal is known by its reason and ends
    /// the operation; a step not acknowledged ends it when the step after it
    /// is marked ifOk, and otherwise the next step still goes, the result
    /// keeping the first step that failed.
    /// A Direct step empties the receive side, writes its frame and, where an
    /// acknowledgement is awaited (directAckAwaited), waits for it with getack;
    /// a missing one shows "Error communicating with reader".
    cmd::Steps steps;
    /// Direct steps: the pause after a step where no ACK is awaited.
    int pauseMs = 0;
    /// Whether the last Direct step pauses too.
    bool pauseAfterLast = true;
    /// emptyReceive once every step went.
    bool emptyAfter = false;
    /// Shown once every step went; empty: nothing is shown.
    QString doneMessage;
};

/// Runs plan on the link: every message through the link's prompter, every
/// pause on its event loop. Returns how it ended.
SetupResult runSetup(Link& link, const SetupPlan& plan);

}  // namespace orv
