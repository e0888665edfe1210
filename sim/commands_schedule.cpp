#include "commands.h"

namespace orv::sim {

namespace {
const QByteArray Stored = QByteArrayLiteral("A");
const QByteArray Refused = QByteArrayLiteral("N");

constexpr int DayWidth = 8;
constexpr int Days = 7;

bool digits(const QByteArray& text, qsizetype from, qsizetype n, int* value = nullptr)
{
    if (text.size() < from + n)
        return false;
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    if (value)
        *value = v;
    return true;
}

// What the reader keeps for a schedule it has not been sent yet: every day
// 0000 to 0000, no associated schedule.
QByteArray& slot(ReaderState& r, int number)
{
    auto it = r.schedules.find(number);
    if (it == r.schedules.end())
        it = r.schedules.emplace(number, QByteArray(qsizetype(Days) * DayWidth, '0') + "000").first;
    return it->second;
}
}  // namespace

// Schedules: "SA" stores one day of a schedule, "SS" its associated schedule.
// A schedule is kept as its seven day entries (start hhmm, end hhmm, Monday
// first) followed by the associated schedule as three digits. A command whose
// fields are not all digits, or name no schedule 1-255 or no day 1-7, is
// refused and changes nothing.
void addScheduleCommands(CommandTable& table)
{
    // "SA": schedule (3 digits), day (1 digit), start and end time (8 digits).
    table.add(QByteArrayLiteral("SA"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        int number = 0;
        int day = 0;
        if (args.size() != 12 || !digits(args, 0, 3, &number) || !digits(args, 3, 1, &day) || !digits(args, 4, DayWidth)
            || number < 1 || number > 255 || day < 1 || day > Days)
            return Reply{true, Refused};
        slot(r, number).replace(qsizetype(day - 1) * DayWidth, DayWidth, args.mid(4));
        return Reply{true, Stored};
    });
    // "SS": schedule (3 digits), associated schedule (3 digits).
    table.add(QByteArrayLiteral("SS"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        int number = 0;
        if (args.size() != 6 || !digits(args, 0, 3, &number) || !digits(args, 3, 3) || number < 1 || number > 255)
            return Reply{true, Refused};
        slot(r, number).replace(qsizetype(Days) * DayWidth, 3, args.mid(3));
        return Reply{true, Stored};
    });
}

}  // namespace orv::sim
