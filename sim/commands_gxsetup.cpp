#include "commands.h"
#include "simsettings.h"

namespace orv::sim {

// GX ages, logging and printing; barcode symbologies and magnetic-stripe
// tracks of the barcode/mag readers.
void addGxSetupCommands(CommandTable& table)
{
    addChoices(table, {
                          lastChar(nul("+1")), lastChar(nul("+0")),  // logging
                          lastChar(nul("=1")), lastChar(nul("=0")),  // printing
                      });
    // Ages: the reader takes the first age and the second in turn.
    table.add(nul("("), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() != 2 || !allDigits(args))
            return Reply{false, std::nullopt};
        const QByteArray turn = nul("(#");
        const bool second = r.settings[turn] == "1";
        r.settings[nul(second ? "(2" : "(1")] = args;
        r.settings[turn] = second ? "0" : "1";
        return Reply{};
    });

    // Symbologies: NUL, the symbology letter, then O (on) or F (off).
    for (const char* s : {"A", "H", "G", "N", "E", "B", "C"}) {
        const QByteArray code = nul(s);
        addChoices(table, {lastChar(code + 'O'), lastChar(code + 'F')});
    }
    // Tracks on and off, start/stop characters, character sets.
    addChoices(table, {
                          lastChar(nul("M1O")),
                          lastChar(nul("M1F")),
                          lastChar(nul("M2O")),
                          lastChar(nul("M2F")),
                          lastChar(nul("M1SE")),
                          lastChar(nul("M1SD")),
                          lastChar(nul("M1C2")),
                          lastChar(nul("M1C1")),
                          lastChar(nul("M2SE")),
                          lastChar(nul("M2SD")),
                          lastChar(nul("M2CO")),
                          lastChar(nul("M2CF")),
                          // which track is transmitted first
                          Choice{nul("M21"), nul("M*1"), "2"},
                          Choice{nul("M11"), nul("M*1"), "1"},
                      });
}

}  // namespace orv::sim
