#include "commands.h"

namespace orv::sim {

// The poll of the protocol test: "?" to one reader on a multidrop line. A
// reader answers ACK, STX, its status byte, "OK", ETX; how it answers is set
// per address (PollAnswer), so one line can show every kind of poll line.
void addPollCommands(CommandTable& table)
{
    table.add(QByteArrayLiteral("?"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (!args.isEmpty())
            return Reply{false, std::nullopt};
        switch (r.pollAnswer) {
        case PollAnswer::Eot:
            return Reply{true, QByteArrayLiteral("\x04OK")};
        case PollAnswer::Soh:
            return Reply{true, QByteArrayLiteral("\x01OK")};
        case PollAnswer::Plain:
            return Reply{true, QByteArrayLiteral("AOK")};
        case PollAnswer::Garbled:
            // The answer without its ACK: no valid answer for the program.
            return Reply{false, QByteArrayLiteral("\x04OK")};
        case PollAnswer::AckOnly:
            return Reply{true, std::nullopt};
        case PollAnswer::Silent:
            break;
        }
        return Reply{false, std::nullopt};
    });
}

}  // namespace orv::sim
