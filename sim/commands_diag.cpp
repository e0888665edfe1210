#include "commands.h"

namespace orv::sim {

void addDiagCommands(CommandTable& table)
{
    Q_UNUSED(table);
}

}  // namespace orv::sim
