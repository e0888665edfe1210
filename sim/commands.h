#pragma once

#include "simline.h"

namespace orv::sim {

// One function per family of reader commands, each in a file of its own.
void addBasicCommands(CommandTable& table);     // identification
void addDiagCommands(CommandTable& table);      // diagnostics outputs, modes, protocol mode
void addWSetupCommands(CommandTable& table);    // standard operating parameters
void addClockCommands(CommandTable& table);     // reader date and time
void addQnSetupCommands(CommandTable& table);   // QN/QNR general parameters and logging
void addPxSetupCommands(CommandTable& table);   // PX data-collection settings and IDs
void addGxSetupCommands(CommandTable& table);   // GX ages, logging, symbologies and tracks
void addAccessCommands(CommandTable& table);    // access list records, upload, clear
void addScheduleCommands(CommandTable& table);  // schedule days and associated schedules
void addLogCommands(CommandTable& table);       // the reader's log: upload and clear
void addPollCommands(CommandTable& table);      // the protocol test's poll

/// Every command a simulated reader understands.
void addAllCommands(CommandTable& table);

}  // namespace orv::sim
