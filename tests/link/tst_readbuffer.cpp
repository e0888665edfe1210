// The read buffer of the program's serial port on a real pseudo-terminal: a reader that
// streams while nothing reads leaves the port holding at most ReadBufferLimit
// bytes, the newest ones; the oldest are dropped, counted exactly, and are an
// event of the line tap and of the trace. A block read gives the bytes and the
// line events that reading byte by byte gives.

#include "linerig.h"
#include "link/lineport.h"
#include "link/linetrace.h"
#include "link/porttap.h"
#include "link/qtserialport.h"
#include "ptypair.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <thread>

using namespace orv;
using namespace orv::test;

namespace {
/// n bytes in which every stretch of a few bytes is found once: numbered lines.
QByteArray numbered(qsizetype n, int from = 0)
{
    QByteArray data;
    data.reserve(n + 16);
    for (int i = from; data.size() < n; ++i)
        data.append(QByteArray::number(i).rightJustified(9, '0') + '\n');
    data.truncate(n);
    return data;
}

/// Writes data to the line from a thread while the event loop runs, and waits
/// until everything has reached the port (arrived() reaches the size of data).
bool stream(sim::PtyPair& pty, const QByteArray& data, const std::function<qint64()>& arrived, qint64 before)
{
    std::thread writer([&] {
        qsizetype at = 0;
        while (at < data.size()) {
            const ssize_t n = ::write(pty.master, data.constData() + at, size_t(data.size() - at));
            if (n > 0)
                at += n;
            else if (errno != EAGAIN && errno != EINTR)
                return;
        }
    });
    const bool ok = QTest::qWaitFor([&] { return arrived() - before >= data.size(); }, 60000);
    writer.join();
    return ok;
}

QList<LineEvent> eventsOf(const QList<LineEvent>& all, LineEvent::Dir dir)
{
    QList<LineEvent> out;
    for (const LineEvent& e : all) {
        if (e.dir == dir)
            out << e;
    }
    return out;
}
}  // namespace

class TestReadBuffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void streamNothingReadsKeepsTheBound();
    void blockReadIsByteReads_data();
    void blockReadIsByteReads();
    void blockReadOnThePty();
};

void TestReadBuffer::streamNothingReadsKeepsTheBound()
{
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QTemporaryDir dir;
    const QString tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
    // The program's port: the serial device behind the port that picks the line.
    LinePort port;
    const QtSerialPort& serial = port.serial();
    PortTap tap(port);
    QList<LineEvent> events;
    connect(&tap, &PortTap::lineEvent, this, [&](const LineEvent& e) { events << e; });
    TraceWriter trace(tracePath);
    QVERIFY(trace.open(nullptr));
    trace.follow(tap);
    port.setDevice(pty.path);
    port.setSettings(QStringLiteral("115200,N,8,1"));
    QVERIFY2(tap.open(), qPrintable(port.errorString()));
    // What the port holds, whenever it tells of new bytes.
    qint64 mostHeld = 0;
    connect(&port, &SerialPort::readyRead, this, [&] { mostHeld = qMax(mostHeld, serial.held()); });
    qint64 dropped = 0;
    const auto arrived = [&] {
        dropped += tap.takeDropped();
        return serial.held() + dropped;
    };

    // The bound exactly: nothing dropped yet.
    const QByteArray full = numbered(ReadBufferLimit);
    QVERIFY(stream(pty, full, arrived, 0));
    QCOMPARE(dropped, 0);
    QCOMPARE(serial.held(), ReadBufferLimit);
    // 100 bytes more: the 100 oldest go, one event.
    const QByteArray more = numbered(100, 900000);
    QVERIFY(stream(pty, more, arrived, ReadBufferLimit));
    QCOMPARE(dropped, 100);
    QCOMPARE(serial.held(), ReadBufferLimit);
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, PortTap::DropReportMs * 10);
    QCOMPARE(events[1].dir, LineEvent::Dir::Event);
    QCOMPARE(events[1].note, QStringLiteral("100 bytes dropped: nothing was reading the line"));
    QVERIFY(events[1].bytes.isEmpty());

    // A stream of three times the bound more: never more held than the bound,
    // every byte dropped counted, those held the newest.
    const QByteArray flood = numbered(3 * ReadBufferLimit + 12345, 1000000);
    const qint64 before = ReadBufferLimit + 100;
    QVERIFY(stream(pty, flood, arrived, before));
    QCOMPARE(serial.held(), ReadBufferLimit);
    QCOMPARE(dropped, before + flood.size() - ReadBufferLimit);
    QVERIFY2(mostHeld <= ReadBufferLimit, qPrintable(QString::number(mostHeld)));
    const QByteArray held = drainPort(tap);
    QCOMPARE(held.size(), ReadBufferLimit);
    QVERIFY(held == flood.right(ReadBufferLimit));

    // The events: those dropped before what was read, in all the count dropped,
    // then the bytes read; the trace has the same lines.
    tap.close();
    qint64 reported = 0;
    const QRegularExpression text(QStringLiteral("^([1-9][0-9]*) bytes dropped: nothing was reading the line$"));
    const QList<LineEvent> notes = eventsOf(events, LineEvent::Dir::Event);
    for (const LineEvent& e : notes.mid(1, notes.size() - 2)) {
        const QRegularExpressionMatch m = text.match(e.note);
        QVERIFY2(m.hasMatch(), qPrintable(e.note));
        reported += m.captured(1).toLongLong();
    }
    QCOMPARE(reported, dropped);
    const QList<LineEvent> rx = eventsOf(events, LineEvent::Dir::Rx);
    QByteArray rxBytes;
    for (const LineEvent& e : rx)
        rxBytes += e.bytes;
    QVERIFY(rxBytes == held);
    QVERIFY(events.last().note.startsWith(QStringLiteral("close ")));
    QCOMPARE(events[events.size() - 2].dir, LineEvent::Dir::Rx);

    QFile file(tracePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    // The header, then a line per event.
    QVERIFY(lines.first().startsWith("{\"started\":"));
    lines.removeFirst();
    QCOMPARE(lines.size(), events.size() + 1);
    QCOMPARE(lines[1],
             "{\"t_us\":" + QByteArray::number(events[1].t_us)
                 + ",\"dir\":\"event\",\"hex\":\"\",\"note\":\"100 bytes dropped: nothing was reading the line\"}");
}

void TestReadBuffer::blockReadIsByteReads_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("takeInFirst");
    QTest::newRow("blocks of 1") << 1 << false;
    QTest::newRow("blocks of 7") << 7 << false;
    QTest::newRow("all at once") << (1 << 20) << false;
    QTest::newRow("blocks of 7 after a take-in") << 7 << true;
    QTest::newRow("blocks of 4096 after a take-in") << 4096 << true;
}

void TestReadBuffer::blockReadIsByteReads()
{
    // The same answers, read once byte by byte and once in blocks: the same
    // bytes, and the same line events (times, directions, bytes, notes).
    QFETCH(int, block);
    QFETCH(bool, takeInFirst);
    const auto run = [&](bool blocks) {
        VirtualPump pump;
        sim::Line line(readers(false));
        sim::SimSerialPort port(
            line, [&] { return pump.nowUs(); }, false);
        PortTap tap(port);
        tap.setClock([&] { return pump.nowUs(); });
        QList<LineEvent> events;
        QObject::connect(&tap, &PortTap::lineEvent, [&](const LineEvent& e) { events << e; });
        port.setDevice(QStringLiteral("sim1"));
        tap.open();
        QByteArray got;
        const QByteArray answers[] = {QByteArray("\x02OK\x03\r", 5), numbered(5000), QByteArray("\xff\x00\r\r", 4)};
        for (const QByteArray& answer : answers) {
            port.inject(answer, pump.nowUs() + 1000, 10);
            pump.sleepMs(2 + int(answer.size() / 100));
            if (takeInFirst)
                tap.takeIn();
            for (;;) {
                if (blocks) {
                    const QByteArray part = tap.read(block);
                    if (part.isEmpty())
                        break;
                    got += part;
                } else {
                    const int b = tap.readByte();
                    if (b < 0)
                        break;
                    got += char(b);
                }
            }
            tap.write("X");
        }
        tap.close();
        return std::make_pair(got, events);
    };
    const auto [bytes, byteEvents] = run(false);
    const auto [blockBytes, blockEvents] = run(true);
    QCOMPARE(bytes.size(), 5 + 5000 + 4);
    QVERIFY(blockBytes == bytes);
    QCOMPARE(blockEvents.size(), byteEvents.size());
    for (qsizetype i = 0; i < byteEvents.size(); ++i) {
        QCOMPARE(blockEvents[i].t_us, byteEvents[i].t_us);
        QCOMPARE(blockEvents[i].dir, byteEvents[i].dir);
        QCOMPARE(hex(blockEvents[i].bytes), hex(byteEvents[i].bytes));
        QCOMPARE(blockEvents[i].note, byteEvents[i].note);
    }
}

void TestReadBuffer::blockReadOnThePty()
{
    // The real port: read in blocks of an odd size, every byte once and in order.
    sim::PtyPair pty;
    QVERIFY(pty.open());
    QtSerialPort port;
    port.setDevice(pty.path);
    QVERIFY2(port.open(), qPrintable(port.errorString()));
    const QByteArray data = numbered(300000);
    QByteArray got;
    std::thread writer([&] {
        qsizetype at = 0;
        while (at < data.size()) {
            const ssize_t n =
                ::write(pty.master, data.constData() + at, size_t(qMin<qsizetype>(777, data.size() - at)));
            if (n > 0)
                at += n;
            else if (errno != EAGAIN && errno != EINTR)
                return;
        }
    });
    const bool all = QTest::qWaitFor(
        [&] {
            for (QByteArray part = port.read(333); !part.isEmpty(); part = port.read(333)) {
                if (part.size() > 333)
                    return true;  // wrong: compared below
                got += part;
            }
            return got.size() >= data.size();
        },
        60000);
    writer.join();
    QVERIFY(all);
    QCOMPARE(port.takeDropped(), 0);
    QVERIFY(got == data);
}

QTEST_MAIN(TestReadBuffer)
#include "tst_readbuffer.moc"
