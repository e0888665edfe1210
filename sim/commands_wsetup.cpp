#include "commands.h"
#include "simsettings.h"

namespace orv::sim {

// The standard operating parameters. Every command begins with NUL; each is
// recorded in ReaderState::settings, the new reader address changes where the
// reader answers, and the line format is recorded under "bits" and "baud".
void addWSetupCommands(CommandTable& table)
{
    // Sense inputs: 1 auto, 2 auto (each on its own), 0 both off.
    table.add(nul("DA"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args == "1" || args == "2") {
            r.settings[nul("DA") + args] = "1";
        } else if (args == "0") {
            r.settings[nul("DA1")] = "0";
            r.settings[nul("DA2")] = "0";
        } else {
            return Reply{false, std::nullopt};
        }
        return Reply{};
    });
    addNumberSetting(table, nul("D"), 2);  // sense input delay

    // Keyboard beep and prefix (the prefix as a three-digit character code).
    addChoices(table, {lastChar(nul("KSE")), lastChar(nul("KSD"))});
    table.add(nul("KP"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() != 3 || !allDigits(args) || args.toInt() > 255)
            return Reply{false, std::nullopt};
        r.settings[nul("KP")] = args;
        return Reply{};
    });

    // LEDs at power-up (O on, F off), and their time after a good read (E and
    // two digits) or none (D).
    addChoices(table, {
                          lastChar(nul("LRO")),
                          lastChar(nul("LRF")),
                          lastChar(nul("LGO")),
                          lastChar(nul("LGF")),
                          Choice{nul("LRD"), nul("LRE"), "off"},
                          Choice{nul("LGD"), nul("LGE"), "off"},
                          Choice{nul("RTD"), nul("RTE"), "off"},
                          Choice{nul("STD"), nul("STE"), "off"},
                      });
    addNumberSetting(table, nul("LRE"), 2);
    addNumberSetting(table, nul("LGE"), 2);
    addNumberSetting(table, nul("RTE"), 2);  // relay time
    // Speaker time: the reader takes at most 49.
    table.add(nul("STE"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() != 2 || !allDigits(args) || args.toInt() > 49)
            return Reply{false, std::nullopt};
        r.settings[nul("STE")] = args;
        return Reply{};
    });

    // New reader address, 0 to 126 in three digits. The acknowledgement still
    // comes; every later frame must carry the new address.
    table.add(nul("IA"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() != 3 || !allDigits(args) || args.toInt() > 126)
            return Reply{false, std::nullopt};
        r.settings[nul("IA")] = args;
        r.address = args.toInt();
        return Reply{};
    });

    // Carriage-return terminator, data format and speed.
    addChoices(table, {
                          lastChar(nul("ICE")),
                          lastChar(nul("ICD")),
                          Choice{nul("IBE"), "bits", "7E"},
                          Choice{nul("IBO"), "bits", "7O"},
                          Choice{nul("IBN"), "bits", "8N"},
                          Choice{nul("IB3"), "baud", "1200"},
                          Choice{nul("IB4"), "baud", "2400"},
                          Choice{nul("IB5"), "baud", "4800"},
                          Choice{nul("IB6"), "baud", "9600"},
                          Choice{nul("IB7"), "baud", "19200"},
                      });
}

}  // namespace orv::sim
