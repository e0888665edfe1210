// The waits of the link on a line that adds time of its own (a serial server
// reached over the network), and the quiet line a late reply leaves before
// the next address is asked; on a simulated line, on virtual time.

#include "linerig.h"
#include "link/exchange.h"
#include "testtools/pollcycle.h"

#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
const QByteArray ACK(1, 0x06);

/// Readers in Network Mode On that answer at once (no think time), those at
/// the addresses of late starting each answer that many milliseconds late.
sim::Line::Config lateReaders(QList<int> addresses, QMap<int, int> late)
{
    sim::Line::Config c = readers(true, std::move(addresses));
    c.replyDelayUs = 0;
    c.replyDelayMs = std::move(late);
    return c;
}

/// A line rig whose port allows latencyMs, with the line's events recorded on
/// the pump's clock.
struct RemoteRig : LineRig {
    RemoteRig(sim::Line::Config config, int latencyMs) : LineRig(std::move(config))
    {
        port.setLatencyMs(latencyMs);
        tap.setClock([this] { return pump.nowUs(); });
        recording = QObject::connect(&tap, &PortTap::lineEvent, &tap, [this](const LineEvent& e) { events << e; });
    }
    // The events end before the rig's port and tap do.
    ~RemoteRig() { QObject::disconnect(recording); }
    RemoteRig(const RemoteRig&) = delete;
    RemoteRig& operator=(const RemoteRig&) = delete;
    QMetaObject::Connection recording;
    QList<LineEvent> events;

    /// The notes of the line's events.
    QStringList notes() const
    {
        QStringList out;
        for (const LineEvent& e : events) {
            if (e.dir == LineEvent::Dir::Event)
                out << e.note;
        }
        return out;
    }
    /// Each write, as "ms hex", ms from the first write.
    QStringList timedWrites() const
    {
        QStringList out;
        qint64 first = -1;
        for (const LineEvent& e : events) {
            if (e.dir != LineEvent::Dir::Tx)
                continue;
            if (first < 0)
                first = e.t_us;
            out << QString::number((e.t_us - first) / 1000) + QLatin1Char(' ') + QString::fromLatin1(hex(e.bytes));
        }
        return out;
    }
};

/// "ok" or the messages shown, for the rows.
QString shownOr(const ScriptedPrompter& p, bool ok)
{
    return ok ? QStringLiteral("ok") : p.shown.join(QLatin1Char('|'));
}
}  // namespace

class TestLinkLatency : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presenceWaitsForTheLine_data();
    void presenceWaitsForTheLine();
    void ackWaitsForTheLine_data();
    void ackWaitsForTheLine();
    void getackWaitsForTheLine_data();
    void getackWaitsForTheLine();
    void timer4WaitsForTheLine_data();
    void timer4WaitsForTheLine();
    void pollWaitsForTheLine_data();
    void pollWaitsForTheLine();
    void lateReplyIsNotTheNextAddresss_data();
    void lateReplyIsNotTheNextAddresss();
    void streamingLineIsLeftAfterTheCap();
    void sameAddressDoesNotWait();
};

// The presence check allows 100 ms before each character, and the line's
// latency on top: the bytes and the time of the direct line stay as they are.
void TestLinkLatency::presenceWaitsForTheLine_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("replyAt");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("took");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("local, in time") << 0 << 99 << true << qint64(99) << QByteArray("83 02 56 03 06");
    QTest::newRow("local, late") << 0 << 101 << false << qint64(100) << QByteArray("83 02 56 03");
    QTest::newRow("remote, 350 ms") << 300 << 350 << true << qint64(350) << QByteArray("83 02 56 03 06");
    QTest::newRow("remote, just in time") << 300 << 400 << true << qint64(400) << QByteArray("83 02 56 03 06");
    QTest::newRow("remote, late") << 300 << 401 << false << qint64(400) << QByteArray("83 02 56 03");
}

void TestLinkLatency::presenceWaitsForTheLine()
{
    QFETCH(int, latency);
    QFETCH(int, replyAt);
    QFETCH(bool, present);
    QFETCH(qint64, took);
    QFETCH(QByteArray, written);
    RemoteRig rig(lateReaders({3}, {{3, replyAt}}), latency);
    QVERIFY(rig.setNetwork(true, 3));
    const qint64 t0 = rig.pump.nowMs();
    QCOMPARE(rig.link.reader_connected(), present);
    QCOMPARE(rig.pump.nowMs() - t0, took);
    QCOMPARE(hex(rig.written()), written);
    if (present)
        QCOMPARE(rig.state.reply_buf, rig.line.config().ident);
}

// send_command's ACK wait runs its 200 ms whole, as before; a remote line's
// latency is waited on only while the ACK has not come.
void TestLinkLatency::ackWaitsForTheLine_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("ackAt");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<qint64>("took");
    const QString noAck = QStringLiteral("Reader does not acknowledge command");
    QTest::newRow("local, in time") << 0 << 150 << QStringLiteral("ok") << qint64(200);
    QTest::newRow("local, late") << 0 << 250 << noAck << qint64(200);
    QTest::newRow("remote, within the pause") << 300 << 150 << QStringLiteral("ok") << qint64(200);
    QTest::newRow("remote, 350 ms") << 300 << 350 << QStringLiteral("ok") << qint64(350);
    QTest::newRow("remote, late") << 300 << 501 << noAck << qint64(500);
}

void TestLinkLatency::ackWaitsForTheLine()
{
    QFETCH(int, latency);
    QFETCH(int, ackAt);
    QFETCH(QString, outcome);
    QFETCH(qint64, took);
    RemoteRig rig(lateReaders({3}, {{3, ackAt}}), latency);
    QVERIFY(rig.setNetwork(true, 3));
    const qint64 t0 = rig.pump.nowMs();
    rig.link.send_command("D1234", true);
    QCOMPARE(rig.pump.nowMs() - t0, took);
    QCOMPARE(shownOr(rig.prompter, rig.state.cmd_ok), outcome);
    QCOMPARE(hex(rig.written()), QByteArray("83 02 44 31 32 33 34 03"));
}

// getack: about 200 ms for the ACK, and the latency.
void TestLinkLatency::getackWaitsForTheLine_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("ackAt");
    QTest::addColumn<bool>("acked");
    QTest::addColumn<qint64>("took");
    QTest::newRow("local, in time") << 0 << 199 << true << qint64(199);
    QTest::newRow("local, late") << 0 << 201 << false << qint64(200);
    QTest::newRow("remote, 450 ms") << 300 << 450 << true << qint64(450);
    QTest::newRow("remote, late") << 300 << 501 << false << qint64(500);
}

void TestLinkLatency::getackWaitsForTheLine()
{
    QFETCH(int, latency);
    QFETCH(int, ackAt);
    QFETCH(bool, acked);
    QFETCH(qint64, took);
    sim::Faults silent;
    silent.silent = true;
    RemoteRig rig(readers(false, {0}, silent), latency);
    const qint64 t0 = rig.pump.nowMs();
    rig.port.inject(ACK, rig.pump.nowUs() + qint64(ackAt) * 1000);
    QCOMPARE(rig.link.getack(), acked);
    QCOMPARE(rig.pump.nowMs() - t0, took);
}

// Timer4, the reply limit of transfers and clears: 5000 ms and the latency.
void TestLinkLatency::timer4WaitsForTheLine_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("replyAt");
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<qint64>("took");
    QTest::newRow("local, in time") << 0 << 4990 << true << qint64(4990);
    QTest::newRow("local, late") << 0 << 5010 << false << qint64(5000);
    QTest::newRow("remote, in time") << 300 << 5250 << true << qint64(5250);
    QTest::newRow("remote, late") << 300 << 5310 << false << qint64(5300);
}

void TestLinkLatency::timer4WaitsForTheLine()
{
    QFETCH(int, latency);
    QFETCH(int, replyAt);
    QFETCH(bool, arrived);
    QFETCH(qint64, took);
    RemoteRig rig(lateReaders({3}, {{3, replyAt}}), latency);
    QVERIFY(rig.setNetwork(true, 3));
    QVERIFY(rig.link.setnetaddr());
    const qint64 t0 = rig.pump.nowMs();
    startTimer4(rig.link, false);
    rig.link.write(rig.link.frame("V"));
    QCOMPARE(waitForReply(rig.link, 4) == ReplyWait::Arrived, arrived);
    QCOMPARE(rig.pump.nowMs() - t0, took);
}

// The protocol test's poll: Timer5 allows the poll timeout and the latency.
void TestLinkLatency::pollWaitsForTheLine_data()
{
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("answerAt");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint64>("responseMs");
    const int valid = int(PollCycle::Outcome::Valid);
    const int timeout = int(PollCycle::Outcome::Timeout);
    QTest::newRow("local, in time") << 0 << 90 << valid << qint64(90);
    QTest::newRow("local, late") << 0 << 110 << timeout << qint64(-1);
    QTest::newRow("remote, 350 ms") << 300 << 350 << valid << qint64(350);
    QTest::newRow("remote, late") << 300 << 410 << timeout << qint64(-1);
}

void TestLinkLatency::pollWaitsForTheLine()
{
    QFETCH(int, latency);
    QFETCH(int, answerAt);
    QFETCH(int, outcome);
    QFETCH(qint64, responseMs);
    RemoteRig rig(lateReaders({3}, {{3, answerAt}}), latency);
    QList<PollCycle::Poll> polls;
    PollCycle::Hooks hooks;
    hooks.stopRequested = [&] { return !polls.isEmpty(); };
    hooks.polled = [&](const PollCycle::Poll& p) { polls << p; };
    PollCycle cycle(rig.state, rig.link, hooks);
    const PollCycle::Result r = cycle.run(PollCycle::Settings{3, 3, 0, 100});
    QCOMPARE(r.end, TestEnd::Stopped);
    QCOMPARE(polls.size(), 1);
    QCOMPARE(int(polls[0].outcome), outcome);
    QCOMPARE(polls[0].responseMs, responseMs);
}

// The reader at 3 answers after the time it is allowed. Before the next
// address is asked, the line is left to go quiet for the limit of the wait
// that ran out (and the latency), what came late is discarded and said on the
// line's trace: the reply of 3 is never read as the answer of 4.
void TestLinkLatency::lateReplyIsNotTheNextAddresss_data()
{
    QTest::addColumn<QString>("wait");  ///< the exchange with 3 that times out
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("latency");
    QTest::addColumn<bool>("fourThere");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("notes");
    const QString note = QStringLiteral("%1 bytes discarded: arrived after address 3 timed out");
    // ACK, STX, the identification, ETX.
    const int presence = 3 + 27;
    QTest::newRow("presence, 4 absent") << "presence" << 120 << 0 << false
                                        << QStringList{"0 83 02 56 03", "220 84 02 56 03"}
                                        << QStringList{note.arg(presence)};
    QTest::newRow("presence, 4 there") << "presence" << 120 << 0 << true
                                       << QStringList{"0 83 02 56 03", "220 84 02 56 03", "220 06"}
                                       << QStringList{note.arg(presence)};
    // Quiet from the time-out on: nothing came, the next address goes after 100 ms.
    QTest::newRow("presence, 3 silent") << "presence" << -1 << 0 << false
                                        << QStringList{"0 83 02 56 03", "200 84 02 56 03"} << QStringList{};
    QTest::newRow("presence, remote") << "presence" << 420 << 300 << false
                                      << QStringList{"0 83 02 56 03", "820 84 02 56 03"}
                                      << QStringList{note.arg(presence)};
    // The ACK wait's limit is its 200 ms.
    QTest::newRow("ack") << "ack" << 250 << 0 << false << QStringList{"0 83 02 56 03", "450 84 02 56 03"}
                         << QStringList{note.arg(presence)};
    QTest::newRow("timer4") << "timer4" << 5050 << 0 << false << QStringList{"0 83 02 56 03", "5150 84 02 56 03"}
                            << QStringList{note.arg(presence)};
}

void TestLinkLatency::lateReplyIsNotTheNextAddresss()
{
    QFETCH(QString, wait);
    QFETCH(int, lateMs);
    QFETCH(int, latency);
    QFETCH(bool, fourThere);
    QFETCH(QStringList, writes);
    QFETCH(QStringList, notes);
    QList<int> addresses{3};
    if (fourThere)
        addresses << 4;
    RemoteRig rig(lateReaders(addresses, lateMs >= 0 ? QMap<int, int>{{3, lateMs}} : QMap<int, int>{}), latency);
    if (lateMs < 0)
        rig.line.faults().silent = true;
    rig.line.reader(3).ident = "READER AT ADDRESS THREE ...";
    QCOMPARE(rig.line.reader(3).ident.size(), 27);
    if (fourThere)
        rig.line.reader(4).ident = "READER AT FOUR";

    QVERIFY(rig.setNetwork(true, 3));
    if (wait == QLatin1String("presence")) {
        QVERIFY(!rig.link.reader_connected());
    } else if (wait == QLatin1String("ack")) {
        rig.link.send_command("V", true);
        QVERIFY(!rig.state.cmd_ok);
    } else {
        QVERIFY(rig.link.setnetaddr());
        startTimer4(rig.link, false);
        rig.link.write(rig.link.frame("V"));
        QCOMPARE(waitForReply(rig.link, 4), ReplyWait::TimedOut);
    }
    if (lateMs < 0)
        rig.line.faults().silent = false;
    QVERIFY(rig.setAddressText(QStringLiteral("4")));
    QCOMPARE(rig.link.reader_connected(), fourThere);
    if (fourThere)
        QCOMPARE(rig.state.reply_buf, QByteArray("READER AT FOUR"));
    QCOMPARE(rig.timedWrites(), writes);
    QCOMPARE(rig.notes(), notes);
}

// A line that never goes quiet holds the next address back for ten quiet
// limits at most; what came is discarded and said.
void TestLinkLatency::streamingLineIsLeftAfterTheCap()
{
    RemoteRig rig(lateReaders({3}, {}), 0);
    rig.line.faults().silent = true;
    QVERIFY(rig.setNetwork(true, 3));
    QVERIFY(!rig.link.reader_connected());
    // A byte every 10 ms for 5 s from the time-out on.
    const qint64 start = rig.pump.nowUs();
    rig.port.inject(QByteArray(500, 'x'), start + 10'000, 10'000);
    QVERIFY(rig.setAddressText(QStringLiteral("4")));
    QVERIFY(!rig.link.reader_connected());
    QCOMPARE(rig.timedWrites(), (QStringList{"0 83 02 56 03", "1100 84 02 56 03"}));
    QCOMPARE(rig.notes(), QStringList{"100 bytes discarded: the line did not go quiet after address 3 timed out"});
}

// A question to the same address again is no other reader: it goes at once.
void TestLinkLatency::sameAddressDoesNotWait()
{
    RemoteRig rig(lateReaders({3}, {{3, 150}}), 0);
    QVERIFY(rig.setNetwork(true, 3));
    QVERIFY(!rig.link.reader_connected());
    QVERIFY(rig.link.reader_connected());
    QCOMPARE(rig.timedWrites(), (QStringList{"0 83 02 56 03", "100 83 02 56 03", "150 06"}));
    QCOMPARE(rig.notes(), QStringList());
}

QTEST_GUILESS_MAIN(TestLinkLatency)
#include "tst_linklatency.moc"
