#include "commands.h"

namespace orv::sim {

namespace {
const QByteArray Stored = QByteArrayLiteral("A");
const QByteArray Refused = QByteArrayLiteral("N");
const QByteArray End = QByteArrayLiteral("END");

// "AC" / "AN": three schedule digits, then the ID in the reader's record size.
// The reader's slots are of that size: an ID of any other length is refused
// ("N") and nothing is stored, as a reader does when the record length set in
// it is not the one the list is sent with. A record is kept as its slot holds
// it, the ID then the schedule number as one byte, in the order received.
// A record takes the reader ctx.storeMs to store (or to refuse) before it answers.
Reply storeRecord(ReaderState& r, const QByteArray& args, const CommandContext& ctx)
{
    const qint64 storeUs = qint64(ctx.storeMs) * 1000;
    ++r.accessRecordsReceived;
    const int every = ctx.faults ? ctx.faults->negativeEvery : 0;
    if (every > 0 && r.accessRecordsReceived % every == 0)
        return Reply{true, Refused, storeUs};
    bool ok = args.size() >= 3;
    int schedule = 0;
    for (int i = 0; ok && i < 3; ++i) {
        ok = args[i] >= '0' && args[i] <= '9';
        schedule = schedule * 10 + (args[i] - '0');
    }
    if (!ok || schedule > 255 || r.recordSize < 1 || args.size() - 3 != r.recordSize)
        return Reply{true, Refused, storeUs};
    r.accessRecords.append(storedRecord(args.mid(3), schedule, r.recordSize));
    return Reply{true, Stored, storeUs};
}
}  // namespace

// Access list records, the access list upload and clearing the list.
void addAccessCommands(CommandTable& table)
{
    table.add(QByteArrayLiteral("AC"), storeRecord);
    table.add(QByteArrayLiteral("AN"), storeRecord);

    // "ur" starts an upload at the first record (acknowledged, no data); each
    // "u" answers the next record as stored, or "END". A schedule byte equal to
    // the line's terminator comes out doubled, since the line frames the data
    // with a terminator of its own right after it.
    table.add(QByteArrayLiteral("ur"), [](ReaderState& r, const QByteArray&, const CommandContext&) {
        r.accessUploadNext = 0;
        return Reply{true, std::nullopt};
    });
    table.add(QByteArrayLiteral("u"), [](ReaderState& r, const QByteArray&, const CommandContext&) {
        if (r.accessUploadNext >= r.accessRecords.size())
            return Reply{true, End};
        return Reply{true, r.accessRecords.at(r.accessUploadNext++)};
    });

    table.add(QByteArrayLiteral("cd"), [](ReaderState& r, const QByteArray&, const CommandContext&) {
        r.accessRecords.clear();
        r.accessUploadNext = 0;
        return Reply{true, std::nullopt};
    });
}

}  // namespace orv::sim
