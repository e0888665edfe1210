#include "commands.h"
#include "simsettings.h"

namespace orv::sim {

// PX data-collection settings. The general parameters (the backslash) and
// RS-232 logging ("s") are shared with QN/QNR readers and served there.
void addPxSetupCommands(CommandTable& table)
{
    addNumberSetting(table, QByteArrayLiteral("r"), 5);  // Vorm: max records
    addChoices(table, {
                          lastChar("d1"), lastChar("d0"),  // duplicate read
                          lastChar("y1"), lastChar("y0"),  // comma delimited
                      });
    // Kelt IDs: five characters each, blank-padded by the sender.
    addTextSetting(table, nul("1"), 5);
    addTextSetting(table, nul("2"), 5);
}

}  // namespace orv::sim
