#pragma once

// The one-shot setup operations of the W Setup, QN/QNR Setup and Barcode/Mag
// Setup screens as plans for runSetup: each takes its parameters as values
// (a field's text or number as read, a choice), checks them in field order
// with the screen's messages, and gives the checks, commands, pauses and
// message the screen's button has always used. A script runs the same plan.

#include "config/commands.h"
#include "config/setupsend.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

namespace msg {
// QN/QNR Setup
inline const QString ModeSet = QStringLiteral(" Mode Set in Reader ");
inline const QString Rs232LoggingOn = QStringLiteral(" RS232 Logging Option is On ");
inline const QString Rs232LoggingOff = QStringLiteral(" RS232 Logging Option is Off ");
inline const QString BadLoggingSet = QStringLiteral(" Bad Logging Option Set ");
inline const QString BadLoggingReset = QStringLiteral(" Bad Logging Option Reset ");
inline const QString QnRecordLength = QStringLiteral("Record length must be between 4 and 40");
inline const QString RelayTime = QStringLiteral("Relay time must be between 1 and 99");
inline const QString RedLedTime = QStringLiteral("Red led time must be between 1 and 15");
// W Setup
inline const QString MaxSpeaker = QStringLiteral("Max speaker value can be 49");
inline const QString MaxReaderAddress = QStringLiteral("Max reader address can be 126");
inline const QString MustSetPrefix = QStringLiteral("Must set a prefix");
inline const QString PrefixHasNoCode = QStringLiteral("The prefix must be a character with a code from 0 to 255");
/// A W Setup field that is not a whole number of at most three digits.
inline QString enterNumberFor(const QString& caption)
{
    return QStringLiteral("Enter a number from 0 to 99 for ") + caption;
}
}  // namespace msg

namespace setup {

// --- QN/QNR Setup ---------------------------------------------------------------

/// "Set Mode": the link checks, the presence check, the mode command (the bar
/// alone without a mode), the receive side emptied, " Mode Set in Reader ".
SetupPlan qnMode(std::optional<cmd::ReaderMode> mode);
/// RS-232 logging on or off: the link checks, "s1"/"s0", the receive side
/// emptied, " RS232 Logging Option is On " / "... Off ".
SetupPlan rs232Logging(bool on);
/// Bad-read logging on or off: the link checks, ":1"/":0", the receive side
/// emptied, " Bad Logging Option Set " / "... Reset ".
SetupPlan badLogging(bool on);

/// The general parameters as read from their fields (fieldNumber: an empty
/// field is 0, nothing for text that is no whole number or above 99999).
struct QnGeneral {
    std::optional<qint64> recordLength;
    std::optional<qint64> relayTime;
    std::optional<qint64> redLedTime;
};
/// The general parameters: the link checks, the ranges (record length 4 to 40,
/// relay time 1 to 99, red LED time 1 to 15, in that order), the erase
/// question, the presence check, the three commands with 100 ms between them
/// where no ACK paces them, "Parameters have been set".
SetupPlan qnGeneral(const QnGeneral& values);

// --- W Setup ----------------------------------------------------------------------

/// One W Setup button with its field's text (ignored for a button without a
/// field): the field's checks (a prefix must be set and have a code; a number
/// field blank or a whole number, at most 49 for the speaker and 126 for the
/// reader address), then the command with send_command and ACK. No link checks
/// first and no message after: send_command makes its own.
SetupPlan wParameter(const cmd::WSetupButton& button, const QString& fieldText);

// --- Barcode/Mag Setup ----------------------------------------------------------

/// The symbologies on or off, in table order (cmd::symbologies()).
SetupPlan symbologies(const QList<bool>& on);
/// The tracks read.
SetupPlan tracks(cmd::Tracks choice);
/// The track options on or off, in table order (cmd::trackOptions()).
SetupPlan trackOptions(const QList<bool>& on);

}  // namespace setup

}  // namespace orv
