#include "commands.h"

namespace orv::sim {

// Identification: the presence check and Reader Identification both ask for it.
void addBasicCommands(CommandTable& table)
{
    table.add(QByteArrayLiteral("V"), [](ReaderState& r, const QByteArray&, const CommandContext&) {
        return Reply{true, r.ident};
    });
}

}  // namespace orv::sim
