#include "commands.h"
#include "simclock.h"

namespace orv::sim {

namespace {
std::function<QDateTime()>& clockSource()
{
    static std::function<QDateTime()> source;
    return source;
}

bool allDigits(const QByteArray& s)
{
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

QByteArray two(int v)
{
    return QByteArray::number(v).rightJustified(2, '0');
}
}  // namespace

QDateTime pcNow()
{
    const auto& source = clockSource();
    return source ? source() : QDateTime::currentDateTime();
}

void setPcClock(std::function<QDateTime()> clock)
{
    clockSource() = std::move(clock);
}

QDateTime readerNow(qint64 clockOffsetSecs)
{
    return pcNow().addSecs(clockOffsetSecs);
}

// The reader's clock. "t" answers with two digits each of year, month, day,
// hour, minute and second, then the weekday digit (1 Monday ... 7 Sunday).
// "+" sets it from the same twelve digits followed by the weekday digit; the
// reader keeps the two-digit year in the 2000s. A malformed "+" leaves the
// clock as it was.
void addClockCommands(CommandTable& table)
{
    table.add(QByteArrayLiteral("t"), [](ReaderState& r, const QByteArray&, const CommandContext&) {
        const QDateTime t = readerNow(r.clockOffsetSecs);
        const QDate d = t.date();
        const QTime h = t.time();
        QByteArray text = two(d.year() % 100) + two(d.month()) + two(d.day()) + two(h.hour()) + two(h.minute())
                          + two(h.second()) + QByteArray::number(d.dayOfWeek());
        return Reply{true, text};
    });
    table.add(QByteArrayLiteral("+"), [](ReaderState& r, const QByteArray& args, const CommandContext&) {
        if (args.size() < 12 || !allDigits(args.left(12)))
            return Reply{};
        const auto at = [&args](int i) { return args.mid(i, 2).toInt(); };
        const QDate date(2000 + at(0), at(2), at(4));
        const QTime time(at(6), at(8), at(10));
        if (date.isValid() && time.isValid())
            r.clockOffsetSecs = pcNow().secsTo(QDateTime(date, time));
        return Reply{};
    });
}

}  // namespace orv::sim
