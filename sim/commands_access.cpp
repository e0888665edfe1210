#include "commands.h"

namespace orv::sim {

void addAccessCommands(CommandTable& table)
{
    Q_UNUSED(table);
}

}  // namespace orv::sim
