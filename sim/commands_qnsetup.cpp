#include "commands.h"

namespace orv::sim {

void addQnSetupCommands(CommandTable& table)
{
    Q_UNUSED(table);
}

}  // namespace orv::sim
