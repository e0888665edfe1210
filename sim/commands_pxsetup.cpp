#include "commands.h"

namespace orv::sim {

void addPxSetupCommands(CommandTable& table)
{
    Q_UNUSED(table);
}

}  // namespace orv::sim
