// How the line monitor takes a flood of more rows than it keeps: it counts the
// rows first, passes over the events of those that would be dropped at once,
// and builds the rest from where the first row kept begins (in the middle of
// an event, or of a frame longer than a row). The rows are exactly those
// built one by one, and no turn of the event loop builds more than a slice.

#include "link/linetrace.h"
#include "monitor/linemonitor.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace orv;

namespace {
constexpr qsizetype Capacity = LineMonitorModel::Capacity;
const LineEvent First{0, LineEvent::Dir::Tx, QByteArray("\x85\x02V\x03", 4), {}};

/// A flood of events in both directions: bursts of short frames (frame ends
/// of every kind, runs of CRs), now and then a frame longer than a row, gaps
/// that end a burst, events of the port and bytes with a note among them.
QList<LineEvent> flood(quint32 seed, qsizetype rows)
{
    QRandomGenerator random(seed);
    QList<LineEvent> events;
    LineRows built(std::numeric_limits<qsizetype>::max());
    built.add(First);
    qint64 t = 1000;
    const char ends[] = {'\x03', '\r', '\x06', '\x15', '\x04'};
    while (built.size() < rows + 1) {
        t += random.bounded(10) == 0 ? 6000 : 40;
        LineEvent e;
        e.t_us = t;
        const int kind = random.bounded(100);
        if (kind < 2) {
            e.dir = LineEvent::Dir::Event;
            e.note = QStringLiteral("Port opened");
        } else {
            e.dir = kind < 30 ? LineEvent::Dir::Tx : LineEvent::Dir::Rx;
            if (kind < 5)
                e.note = QStringLiteral("download");
            const int size = 1 + random.bounded(2000);
            e.bytes.reserve(size);
            bool longFrame = random.bounded(40) == 0;
            while (e.bytes.size() < size) {
                const int r = random.bounded(longFrame ? 4000 : 16);
                if (r == 0) {
                    const char end = ends[random.bounded(5)];
                    e.bytes.append(end);
                    if (end == '\r' && random.bounded(3) == 0)
                        e.bytes.append(QByteArray(1 + random.bounded(3), '\r'));
                    longFrame = false;
                } else {
                    e.bytes.append(char(r == 1 ? 0x85 : 'A' + r % 26));
                }
            }
        }
        built.add(e);
        events << e;
    }
    return events;
}

/// Where the first row kept begins.
enum class Start { Anywhere, EventStart, MidEvent, MidFrame };

/// The rows of first and events, built one by one.
LineRows oneByOne(const QList<LineEvent>& events)
{
    LineRows rows(std::numeric_limits<qsizetype>::max());
    rows.add(First);
    for (const LineEvent& e : events)
        rows.add(e);
    return rows;
}

/// Whether row i of rows begins where start says.
bool beginsAt(const LineRows& rows, qsizetype i, Start start)
{
    if (start == Start::Anywhere)
        return true;
    const LineRow& before = rows.at(i - 1);
    const LineRow& row = rows.at(i);
    const bool sameEvent = before.dir == row.dir && before.t_us == row.t_us && row.dir != LineEvent::Dir::Event
                           && before.dir != LineEvent::Dir::Event;
    const char end = before.bytes.isEmpty() ? char(0) : before.bytes.back();
    const bool frameEnded = end == '\x03' || end == '\r' || end == '\x06' || end == '\x15' || end == '\x04';
    switch (start) {
    case Start::EventStart:
        return !sameEvent;
    case Start::MidEvent:
        return sameEvent && frameEnded;
    case Start::MidFrame:
        return sameEvent && !frameEnded && before.bytes.size() == LineRows::MaxRowBytes;
    default:
        return true;
    }
}

/// Events of the port added after the flood until the first row kept begins
/// where start says.
void shiftFirstKept(QList<LineEvent>& events, Start start)
{
    const LineRows rows = oneByOne(events);
    qsizetype first = rows.size() - Capacity;
    while (!beginsAt(rows, first, start))
        ++first;
    const qint64 t = events.last().t_us + 10000;
    for (qsizetype k = rows.size() - Capacity; k < first; ++k)
        events << LineEvent{t + k, LineEvent::Dir::Event, {}, QStringLiteral("Port closed")};
}

QString describe(const LineRow& r)
{
    return QStringLiteral("%1 %2 %3 %4 [%5]")
        .arg(r.t_us)
        .arg(r.delta_us)
        .arg(int(r.dir))
        .arg(QString::fromLatin1(r.bytes.toHex(' ')), r.note);
}

/// The rows from the from-th on, one line each (all that a row holds).
QStringList rowsOf(const LineRows& rows, qsizetype from = 0)
{
    QStringList lines;
    for (qsizetype i = from; i < rows.size(); ++i)
        lines << describe(rows.at(i));
    return lines;
}
}  // namespace

class TestMonitorFlood : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void floodKeepsTheRowsBuiltOneByOne_data();
    void floodKeepsTheRowsBuiltOneByOne();
};

void TestMonitorFlood::floodKeepsTheRowsBuiltOneByOne_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qsizetype>("rows");
    QTest::addColumn<int>("startAt");
    QTest::addColumn<bool>("slices");
    QTest::newRow("fewer rows than are kept") << 1u << Capacity / 2 << int(Start::Anywhere) << true;
    QTest::newRow("about the rows kept") << 2u << Capacity << int(Start::Anywhere) << true;
    QTest::newRow("first kept begins an event") << 3u << Capacity * 3 / 2 << int(Start::EventStart) << true;
    QTest::newRow("first kept in the middle of an event") << 4u << Capacity * 3 / 2 << int(Start::MidEvent) << true;
    QTest::newRow("first kept in the middle of a frame") << 5u << Capacity * 3 / 2 << int(Start::MidFrame) << true;
    QTest::newRow("two and a half times the rows kept") << 6u << Capacity * 5 / 2 << int(Start::MidEvent) << true;
    // Find, Copy and Save build what waits at once.
    QTest::newRow("all at once, in the middle of a frame") << 7u << Capacity * 2 << int(Start::MidFrame) << false;
}

// A flood waiting in the ring when the monitor opens (a row already on view):
// the rows are those built one by one, only the rows kept are built, and each
// turn of the event loop takes at most a slice of line data from the ring.
void TestMonitorFlood::floodKeepsTheRowsBuiltOneByOne()
{
    QFETCH(quint32, seed);
    QFETCH(qsizetype, rows);
    QFETCH(int, startAt);
    const auto start = Start(startAt);
    QFETCH(bool, slices);
    QList<LineEvent> events = flood(seed, rows);
    if (rows > Capacity)
        shiftFirstKept(events, start);
    const LineRows expected = oneByOne(events);
    const qsizetype kept = qMin(expected.size(), Capacity);
    QVERIFY(beginsAt(expected, expected.size() - kept, start));

    LineMonitorModel model;
    model.add(First);
    model.flush();
    QCOMPARE(model.rowCount(), 1);
    QList<qsizetype> sizes;
    for (const LineEvent& e : events) {
        model.add(e);
        sizes << e.bytes.size();
    }
    QCOMPARE(model.waiting().dropped(), 0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The line data taken from the ring so far, less what is left of the
    // event being built.
    const auto taken = [&] {
        qint64 bytes = 0;
        for (qint64 i = 0; i < model.waiting().passed() - 1; ++i)
            bytes += sizes[i];
        return bytes - model.leftOfPiece();
    };
    if (slices) {
        model.setShown(true);
        qint64 before = 0;
        int turns = 0;
        for (;;) {
            const qint64 now = taken();
            QVERIFY2(now - before <= LineMonitorModel::SliceBytes + 16 * 1024,
                     qPrintable(QString::number(now - before)));
            before = now;
            if (!model.updating())
                break;
            QVERIFY(turns++ < 100000);
            QCOMPARE(inserted.size(), 0);
            QCoreApplication::processEvents();
        }
    } else {
        model.flush();
    }
    QVERIFY(!model.updating());
    QCOMPARE(model.waiting().size(), 0);
    QCOMPARE(model.rowCount(), int(kept));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(rowsOf(model.lineRows()), rowsOf(expected, expected.size() - kept));
    // Rows built in all: those kept, and the row on view before, when the
    // flood has more than are kept (those would go at once).
    const qsizetype builtRows = model.lineRows().size() + model.lineRows().dropped();
    QCOMPARE(builtRows, expected.size() > Capacity ? Capacity + 1 : expected.size());
}

QTEST_MAIN(TestMonitorFlood)
#include "tst_monitorflood.moc"
