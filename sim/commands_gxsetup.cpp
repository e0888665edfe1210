#include "commands.h"

namespace orv::sim {

void addGxSetupCommands(CommandTable& table)
{
    Q_UNUSED(table);
}

}  // namespace orv::sim
