#include "commands.h"

namespace orv::sim {

void addClockCommands(CommandTable& table)
{
    Q_UNUSED(table);
}

}  // namespace orv::sim
