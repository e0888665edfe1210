#include "commands.h"
#include "simsettings.h"

namespace orv::sim {

// Diagnostics: the reader's outputs, its operating mode, protocol mode and
// reset. The output tests change nothing lasting; each is recorded in
// ReaderState::settings (code -> parameters) so a test sees what arrived.
void addDiagCommands(CommandTable& table)
{
    // The mode command, shared by every screen that switches modes:
    // "|" and one digit, 1 W, 2 PX, 3 QN, 4 QNR, 5 accumulate.
    table.add(QByteArrayLiteral("|"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() != 1 || args[0] < '1' || args[0] > '5')
            return Reply{false, std::nullopt};
        r.mode = args[0] - '0';
        return Reply{};
    });

    // Display tests: "D" and the text to show, "T" and the four clock digits.
    table.add(QByteArrayLiteral("D"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.isEmpty())
            return Reply{false, std::nullopt};
        r.settings[QByteArrayLiteral("D")] = args;
        return Reply{};
    });
    addNumberSetting(table, QByteArrayLiteral("T"), 4);

    // LEDs on and off, blinking, relay and speaker: a code and two digits.
    for (const char* code : {"}", "{", "]", "[", ")", ">", "!", "&"})
        addNumberSetting(table, QByteArray(code), 2);

    // Reset: the reader restarts at once and does not acknowledge.
    table.add(nul("U"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (!args.isEmpty())
            return Reply{false, std::nullopt};
        QByteArray& resets = r.settings[nul("U")];  // how many times it was reset
        resets = QByteArray::number(resets.toInt() + 1);
        return Reply{false, std::nullopt};
    });

    // Protocol mode on (P) and off (N).
    addChoices(table, {lastChar(nul("ITP")), lastChar(nul("ITN"))});
}

}  // namespace orv::sim
