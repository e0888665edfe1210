#pragma once

// The one-shot setup operations of the PX Setup and GX Setup screens as plans
// for runSetup: each takes its parameters as values (a field's number as read,
// a choice, an ID's text), checks them in field order with the screen's
// messages, and gives the checks, commands, pauses and message the screen's
// button has always used. A script runs the same plan.

#include "config/setupsend.h"

#include <QString>

#include <optional>

namespace orv {

namespace msg {
// PX Setup
inline const QString VormRecordLength = QStringLiteral("Record length must be between 4 and 150");
inline const QString KeltRecordLength = QStringLiteral("Record length must be between 4 and 30");
inline const QString MaxRecords = QStringLiteral("Max records must be between 0 and 32767");
inline const QString ParameterSet = QStringLiteral("Parameter has been set");
inline const QString IdsSet = QStringLiteral("ID's have been set");
// GX Setup
inline const QString Age1 = QStringLiteral("Age 1 must be between 0 and 99");
inline const QString Age2 = QStringLiteral("Age 2 must be between 0 and 99");
}  // namespace msg

namespace setup {

// --- PX Setup -------------------------------------------------------------------

/// Highest "Max Records" value a reader takes (signed 16-bit).
constexpr qint64 MaxRecordsLimit = 32767;

/// The Vorm general parameters as read from their fields (fieldNumber: an
/// empty field is 0, nothing for text that is no whole number or above 99999).
struct VormGeneral {
    std::optional<qint64> recordLength;
    std::optional<qint64> maxRecords;
    bool timeStamping = true;
};
/// Vorm general parameters: the link checks, the ranges (record length 4 to
/// 150, max records 0 to 32767), the erase question, the presence check, the
/// record length and max records commands, 100 ms after each where no ACK
/// paces them, "Parameters have been set".
SetupPlan vormGeneral(const VormGeneral& values);

/// The Kelt general parameters as read from their fields.
struct KeltGeneral {
    std::optional<qint64> recordLength;
    bool timeStamping = true;
    bool id1On = false;
    bool id2On = false;
};
/// Kelt general parameters: the link checks, the record length (4 to 30), the
/// erase question, the presence check, the one command with its pause, the
/// receive side emptied, "Parameters have been set".
SetupPlan keltGeneral(const KeltGeneral& values);

/// The one-setting Sets of PX Setup: the link checks, the command with its
/// pause, the receive side emptied, "Parameter has been set". No question and
/// no presence check.
SetupPlan keltRs232Logging(bool on);
SetupPlan keltDuplicateRead(bool on);
SetupPlan keltCommaDelimited(bool on);
/// The mode: W (true) or PX.
SetupPlan pxMode(bool wMode);

/// The Kelt IDs as typed (each cut or filled with blanks to 5 characters): the
/// link checks, the two ID commands with their pauses, "ID's have been set".
SetupPlan keltIds(const QString& id1, const QString& id2);

// --- GX Setup -------------------------------------------------------------------

/// Logging and printing with send_command and ACK, the second only when the
/// first went; no link checks first and no message after.
SetupPlan gxGeneral(bool logging, bool print);
/// The two ages as read from their fields (fieldNumber with 99 as the
/// highest: nothing above it), each 0 to 99, both checked before anything is
/// sent; then as gxGeneral.
SetupPlan gxAges(const std::optional<qint64>& age1, const std::optional<qint64>& age2);

}  // namespace setup

}  // namespace orv
