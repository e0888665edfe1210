#include "commands.h"
#include "simsettings.h"

namespace orv::sim {

// QN/QNR general parameters and logging options.
//
// The backslash sets the general parameters of every reader that keeps
// records, so the layout tells the models apart: two digits of record length
// on QN/QNR readers; three digits and the time-stamp flag on Vorm PX readers;
// three digits and the flags for time stamping, ID 1 and ID 2 on Kelt PX
// readers. Whichever it is, the reader's data is erased, as on a real reader.
void addQnSetupCommands(CommandTable& table)
{
    table.add(QByteArrayLiteral("\\"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        const bool qn = args.size() == 2;
        const bool px = args.size() == 4 || args.size() == 6;
        if (!allDigits(args) || (!qn && !px))
            return Reply{false, std::nullopt};
        for (const char flag : args.mid(3)) {
            if (px && flag != '0' && flag != '1')
                return Reply{false, std::nullopt};
        }
        const int length = args.left(qn ? 2 : 3).toInt();
        if (length < 4 || length > (qn ? 40 : args.size() == 4 ? 150 : 30))
            return Reply{false, std::nullopt};
        r.settings[QByteArrayLiteral("\\")] = args;
        r.eraseData();
        if (qn)
            r.recordSize = length;
        return Reply{};
    });
    addNumberSetting(table, QByteArrayLiteral("\""), 2);  // relay time
    addNumberSetting(table, QByteArrayLiteral("'"), 2);   // red LED time
    // RS-232 logging (QN/QNR and Kelt PX) and bad-read logging (QNR).
    addChoices(table, {lastChar("s1"), lastChar("s0"), lastChar(":1"), lastChar(":0")});
}

}  // namespace orv::sim
