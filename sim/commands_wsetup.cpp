#include "commands.h"

namespace orv::sim {

void addWSetupCommands(CommandTable& table)
{
    Q_UNUSED(table);
}

}  // namespace orv::sim
