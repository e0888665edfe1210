#include "commands.h"

namespace orv::sim {

namespace {
const QByteArray End = QByteArrayLiteral("END");
constexpr char ETX = 0x03;
constexpr char CR = 0x0D;
}  // namespace

// The reader's log: the log upload and clearing the log.
void addLogCommands(CommandTable& table)
{
    // "lr" starts an upload at the first record (acknowledged, no data); each
    // "l" answers the next record, or "END". A record keeps whatever bytes the
    // reader logged; each byte equal to the line's terminator is sent doubled,
    // and the line's own terminator follows the record.
    table.add(QByteArrayLiteral("lr"), [](ReaderState& r, const QByteArray&, const CommandContext&) {
        r.logUploadNext = 0;
        return Reply{true, std::nullopt};
    });
    table.add(QByteArrayLiteral("l"), [](ReaderState& r, const QByteArray&, const CommandContext& ctx) {
        if (r.logUploadNext >= r.log.size())
            return Reply{true, End};
        const char end = ctx.netMode ? ETX : CR;
        QByteArray sent = r.log.at(r.logUploadNext++);
        sent.replace(QByteArray(1, end), QByteArray(2, end));
        return Reply{true, sent};
    });

    table.add(QByteArrayLiteral("cl"), [](ReaderState& r, const QByteArray&, const CommandContext&) {
        r.log.clear();
        r.logUploadNext = 0;
        return Reply{true, std::nullopt};
    });
}

}  // namespace orv::sim
