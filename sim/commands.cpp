/*
 * Builds the full command set by passing one table through every family's registration function,
 * each adding its own command codes.
 */
#include "commands.h"

namespace orv::sim {

void addAllCommands(CommandTable& table)
{
    addBasicCommands(table);
    addDiagCommands(table);
    addWSetupCommands(table);
    addClockCommands(table);
    addQnSetupCommands(table);
    addPxSetupCommands(table);
    addGxSetupCommands(table);
    addAccessCommands(table);
    addScheduleCommands(table);
    addLogCommands(table);
    addPollCommands(table);
}

}  // namespace orv::sim
