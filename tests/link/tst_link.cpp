// The link procedures on a simulated line, on virtual time.

#include "linerig.h"
#include "link/exchange.h"

#include <QTimer>

#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
// One-byte arrays rather than characters, so that the tables can join them to text with + to build
// whole replies.
const QByteArray ACK(1, 0x06);
const QByteArray STX(1, 0x02);
const QByteArray ETX(1, 0x03);
const QByteArray CR(1, 0x0D);

// A simulated reader in Network Mode On that answers at one address and gives ident as its
// identification. Tests of Network Mode Off change the mode afterwards.
sim::Line::Config netReader(int address, QByteArray ident = "SIM READER 1")
{
    sim::Line::Config c;
    c.netMode = true;
    c.addresses = {address};
    c.ident = std::move(ident);
    return c;
}
}  // namespace

// Drives Link through a LineRig, which holds the simulated line, the port, the program's state,
// the pump and a prompter that records the messages. Bytes reach the port in two ways: the
// simulated reader answers what is written, or inject() delivers chosen bytes at chosen times. The
// pump's clock moves by the waits themselves, so elapsed times are compared for equality, without
// a tolerance.
class TestLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineClaimClearsOnlyItsOwn();
    void sendCommandFrames_data();
    void sendCommandFrames();
    void sendCommandRefusals_data();
    void sendCommandRefusals();
    void sendCommandAck_data();
    void sendCommandAck();
    void offModeDiscardsReply();
    void getinput_data();
    void getinput();
    void getinputDoubledThenQuiet_data();
    void getinputDoubledThenQuiet();
    void getinputCharacterTimeout_data();
    void getinputCharacterTimeout();
    void getack_data();
    void getack();
    void presence_data();
    void presence();
    void silentReaderTakesAbout100ms();
    void oneShotFiresOnce();
    void replyWait_data();
    void replyWait();
    void restoreReportsFailure();
    void unpluggedPortClosesOnce();
    void settingsThatDoNotParseFailTheOpen();
};

void TestLink::sendCommandFrames_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("cmd");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("on, reader 5") << true << "5" << QByteArray("V") << QByteArray::fromHex("85025603");
    QTest::newRow("off, reader 5") << false << "5" << QByteArray("V") << QByteArray::fromHex("560d");
    QTest::newRow("on, reader 127") << true << "127" << QByteArray("}00") << QByteArray::fromHex("ff027d303003");
    // In Network Mode Off no address byte is sent, so 127 changes nothing on the line. An address
    // out of range would still stop the command, as the refusals below show.
    QTest::newRow("off, address 127 is no obstacle")
        << false << "127" << QByteArray("}00") << QByteArray::fromHex("7d30300d");
}

void TestLink::sendCommandFrames()
{
    QFETCH(bool, net);
    QFETCH(QString, address);
    QFETCH(QByteArray, cmd);
    QFETCH(QByteArray, line);
    LineRig rig(netReader(5));
    // The reader's mode and the program's are separate settings, and both have to be set to the
    // same value for the two sides to understand each other.
    rig.line.setNetMode(net);
    rig.state.comm.netModeOn = net;
    rig.state.comm.addressText = address;
    // With false no ACK is asked for, so cmd_ok becomes true even for address 127, which the
    // reader at address 5 does not acknowledge.
    rig.link.send_command(cmd, false);
    QCOMPARE(hex(rig.written()), hex(line));
    QVERIFY(rig.state.cmd_ok);
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestLink::sendCommandRefusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("empty address") << "" << true << QStringList{"A Network address has not been set"};
    QTest::newRow("128") << "128" << true << QStringList{"A Network address has not been set"};
    QTest::newRow("port closed") << "0" << false << QStringList{"Comm port is not open"};
    QTest::newRow("both: the address is tested first")
        << "" << false << QStringList{"A Network address has not been set"};
}

void TestLink::sendCommandRefusals()
{
    QFETCH(QString, address);
    QFETCH(bool, portOpen);
    QFETCH(QStringList, messages);
    // The address is tested in both modes, although Network Mode Off does not send it. The rig is
    // made anew in the loop so that messages and written bytes of the first pass do not count in
    // the second.
    for (bool net : {false, true}) {
        LineRig rig;
        rig.state.comm.netModeOn = net;
        rig.state.comm.addressText = address;
        if (!portOpen)
            rig.link.closecomm();
        rig.link.send_command("V", true);
        QCOMPARE(rig.prompter.shown, messages);
        // A refused command must leave the line untouched: a message alone would not show that
        // nothing went out.
        QVERIFY(rig.written().isEmpty());
        QVERIFY(!rig.state.cmd_ok);
    }
}

void TestLink::sendCommandAck_data()
{
    QTest::addColumn<int>("fault");  // 0 none, 1 silent, 2 other character first
    QTest::addColumn<bool>("ok");
    QTest::newRow("ACK") << 0 << true;
    QTest::newRow("silent") << 1 << false;
    // The first character decides here: Z before the ACK makes the command fail. getack is more
    // patient and reads on past other characters until the ACK comes.
    QTest::newRow("another character, then ACK") << 2 << false;
}

void TestLink::sendCommandAck()
{
    QFETCH(int, fault);
    QFETCH(bool, ok);
    auto cfg = netReader(5);
    cfg.faults.silent = fault == 1;
    cfg.faults.junkBeforeAck = fault == 2 ? 'Z' : 0;
    LineRig rig(cfg);
    rig.state.comm.netModeOn = true;
    rig.state.comm.addressText = QStringLiteral("5");
    const qint64 t0 = rig.pump.nowMs();
    rig.link.send_command("T5678", true);
    // The wait takes its full length in the good case too: an early ACK does not shorten it. Code
    // that sends many commands pays AckWaitMs for each one that asks for an ACK.
    QCOMPARE(rig.pump.nowMs() - t0, qint64(Link::AckWaitMs));
    QCOMPARE(rig.state.cmd_ok, ok);
    QCOMPARE(rig.prompter.shown, ok ? QStringList() : QStringList{"Reader does not acknowledge command"});
    // Whatever came during the wait has been taken out of the buffer, so the next reply does not
    // start with an old ACK or the junk character.
    QCOMPARE(rig.port.bytesWaiting(), 0);
}

void TestLink::offModeDiscardsReply()
{
    LineRig rig;
    // Bytes already waiting when the command goes out must neither delay it nor make it fail, even
    // though the call below asks for an ACK.
    rig.port.inject("JUNK\r", rig.pump.nowUs());
    const qint64 t0 = rig.pump.nowMs();
    rig.link.send_command("V", true);  // answered with the identification
    QVERIFY(rig.state.cmd_ok);
    QCOMPARE(rig.pump.nowMs(), t0);  // no wait in Network Mode Off
    rig.pump.sleepMs(50);            // the answer comes later and stays
    QVERIFY(rig.port.bytesWaiting() > 0);
    QCOMPARE(hex(rig.written()), hex("V\r"));
}

// Each row gives the raw bytes of a reply and what getinput makes of them. With net on, a reply is
// ACK, STX, data, ETX; with net off it is data and CR. ack asks for an ACK to be written back, and
// dobinary makes a doubled terminator stand for one data byte of that value. numchars limits the
// length, and writtenBack is what the program itself has sent by the end.
void TestLink::getinput_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("numchars");
    QTest::addColumn<bool>("ack");
    QTest::addColumn<bool>("dobinary");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("writtenBack");

    QTest::newRow("on: five characters, ACK back")
        << true << ACK + STX + "ABCDE" + ETX << 100 << true << false << true << QByteArray("ABCDE") << ACK;
    QTest::newRow("on: no ACK back when not asked")
        << true << ACK + STX + "ABCDE" + ETX << 100 << false << false << true << QByteArray("ABCDE") << QByteArray();
    QTest::newRow("on: doubled ETX with dobinary is data")
        << true << ACK + STX + "AB" + ETX + ETX << 100 << true << true << true << QByteArray("AB") + ETX << ACK;
    QTest::newRow("on: single ETX with dobinary")
        << true << ACK + STX + "AB" + ETX << 100 << true << true << true << QByteArray("AB") << ACK;
    QTest::newRow("on: doubled ETX without dobinary ends at the first")
        << true << ACK + STX + "AB" + ETX + ETX << 100 << false << false << true << QByteArray("AB") << QByteArray();
    // The limit of 3 takes in the lead character: STX, 1 and 2 are read, then the first and the
    // last are dropped as if they were STX and ETX, which leaves 1. With the network off nothing
    // is dropped, so a limit of 5 gives five characters.
    QTest::newRow("on: numchars 3 cut keeps d1 alone")
        << true << ACK + STX + "12345" + ETX << 3 << true << false << true << QByteArray("1") << ACK;
    QTest::newRow("on: nothing between ACK and ETX")
        << true << ACK + ETX << 100 << true << false << true << QByteArray() << ACK;
    QTest::newRow("on: lead character only")
        << true << ACK + STX + ETX << 100 << true << false << true << QByteArray() << ACK;
    // Without a leading ACK the read fails, hands back no data and sends no ACK, although one was
    // asked for.
    QTest::newRow("on: first character not ACK")
        << true << QByteArray("X") + STX + "AB" + ETX << 100 << true << false << false << QByteArray() << QByteArray();
    QTest::newRow("on: high bytes pass unchanged")
        << true << ACK + STX + "\x80\xFF" + ETX << 100 << true << false << true << QByteArray("\x80\xFF") << ACK;
    QTest::newRow("off: four characters")
        << false << QByteArray("ABCD") + CR << 100 << true << false << true << QByteArray("ABCD") << QByteArray();
    QTest::newRow("off: doubled CR with dobinary")
        << false << QByteArray("AB") + CR + CR << 100 << true << true << true << QByteArray("AB") + CR << QByteArray();
    // The byte after a CR has to be read to tell a doubled CR from a single one. Here it is Q, so
    // the reply ended at the CR, and Q does not become part of the data.
    QTest::newRow("off: other byte after CR is discarded")
        << false << QByteArray("AB") + CR + "Q" << 100 << true << true << true << QByteArray("AB") << QByteArray();
    QTest::newRow("off: numchars cut") << false << QByteArray("ABCDEFG") + CR << 5 << true << false << true
                                       << QByteArray("ABCDE") << QByteArray();
    QTest::newRow("on: doubled ETX inside a reply, the reply goes on")
        << true << ACK + STX + "AB" + ETX + ETX + "CD" + ETX << 100 << true << true << true
        << QByteArray("AB") + ETX + "CD" << ACK;
    // Terminators are paired from the left: the first two ETX make one data byte, and the third,
    // with no partner, ends the reply.
    QTest::newRow("on: data ending in a doubled ETX, then the frame's ETX")
        << true << ACK + STX + "AB" + ETX + ETX + ETX << 100 << true << true << true << QByteArray("AB") + ETX << ACK;
    QTest::newRow("on: two data ETX in a row") << true << ACK + STX + "A" + ETX + ETX + ETX + ETX + "B" + ETX << 100
                                               << true << true << true << QByteArray("A") + ETX + ETX + "B" << ACK;
    // The pair counts as one character towards the limit: STX, A and ETX make 3, and dropping both
    // ends leaves A.
    QTest::newRow("on: numchars reached at a doubled ETX")
        << true << ACK + STX + "A" + ETX + ETX + "BC" + ETX << 3 << true << true << true << QByteArray("A") << ACK;
    QTest::newRow("on: doubled ETX inside, without dobinary ends at the first")
        << true << ACK + STX + "AB" + ETX + ETX + "CD" + ETX << 100 << true << false << true << QByteArray("AB") << ACK;
    QTest::newRow("off: doubled CR inside a reply, the reply goes on")
        << false << QByteArray("AB") + CR + CR + "CD" + CR << 100 << true << true << true
        << QByteArray("AB") + CR + "CD" << QByteArray();
    QTest::newRow("off: data ending in a doubled CR, then the frame's CR")
        << false << QByteArray("AB") + CR + CR + CR << 100 << true << true << true << QByteArray("AB") + CR
        << QByteArray();
    QTest::newRow("off: a single CR followed by another byte still ends the reply")
        << false << QByteArray("AB") + CR + "QCD" + CR << 100 << true << true << true << QByteArray("AB")
        << QByteArray();
    QTest::newRow("off: ACK is data here")
        << false << ACK + "AB" + CR << 100 << true << false << true << ACK + "AB" << QByteArray();
}

void TestLink::getinput()
{
    QFETCH(bool, net);
    QFETCH(QByteArray, reply);
    QFETCH(int, numchars);
    QFETCH(bool, ack);
    QFETCH(bool, dobinary);
    QFETCH(bool, result);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, writtenBack);
    LineRig rig;
    // net_mode, which getinput goes by, is set directly, because no command is sent here first.
    rig.state.net_mode = net;
    // The first byte comes after 2 ms and the others 1 ms apart, well within the 100 ms that
    // getinput waits for a character.
    rig.port.inject(reply, rig.pump.nowUs() + 2000, 1000);
    // Old content must not survive: the failing row expects an empty array, not this text.
    QByteArray got = "stale";
    QCOMPARE(rig.link.getinput(got, numchars, 100, ack, dobinary), result);
    QCOMPARE(hex(got), hex(data));
    QCOMPARE(hex(rig.written()), hex(writtenBack));
}

void TestLink::getinputDoubledThenQuiet_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("on") << true << ACK + STX + "AB" + ETX + ETX << QByteArray("AB") + ETX;
    QTest::newRow("off") << false << QByteArray("AB") + CR + CR << QByteArray("AB") + CR;
}

// A doubled terminator with nothing after it within the check window ends the
// reply: what comes later is the next reply's, and is left for it.
void TestLink::getinputDoubledThenQuiet()
{
    QFETCH(bool, net);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, data);
    LineRig rig;
    rig.state.net_mode = net;
    const qint64 t0 = rig.pump.nowUs();
    rig.port.inject(reply, t0 + 1000, 1000);
    // The first byte comes at 1 ms and the rest follow 1 ms apart, so the last of n bytes comes at
    // n ms: 6 ms for the six bytes of the row with net on. One millisecond earlier is the first
    // terminator of the pair, from which the two check windows run.
    const qint64 pairEnd = t0 + reply.size() * 1000;
    // Z is placed 20 ms beyond both windows, so that a read which waited longer than it should
    // would swallow it.
    rig.port.inject("Z", pairEnd + (Link::BinaryCheckMs + Link::BinaryCheckMs + 20) * 1000);
    QByteArray got;
    QVERIFY(rig.link.getinput(got, 100, 250, false, true));
    QCOMPARE(hex(got), hex(data));
    // The pair was seen after the check's pause, and the reply waited one more
    // window for a character that did not come.
    QCOMPARE(rig.pump.nowUs(), pairEnd - 1000 + 2 * Link::BinaryCheckMs * 1000);
    // Long enough for Z to arrive; the one byte then waiting shows that it was left for the next
    // read.
    rig.pump.sleepMs(200);
    QCOMPARE(rig.port.bytesWaiting(), 1);
}

void TestLink::getinputCharacterTimeout_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("late");
    QTest::addColumn<QByteArray>("partial");
    QTest::newRow("off") << false << QByteArray("ABC") << QByteArray("D\r") << QByteArray("ABC");
    // The STX is still in the partial data, whereas a finished reply has it removed. Callers that
    // look at the data after a failure have to allow for it.
    QTest::newRow("on, lead kept") << true << ACK + STX + "AB" << QByteArray("C") + ETX << STX + "AB";
    QTest::newRow("on, no ACK ever") << true << QByteArray() << QByteArray() << QByteArray();
}

void TestLink::getinputCharacterTimeout()
{
    QFETCH(bool, net);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, late);
    QFETCH(QByteArray, partial);
    LineRig rig;
    rig.state.net_mode = net;
    const qint64 t0 = rig.pump.nowUs();
    // With ABC the bytes come at 1, 2 and 3 ms and the late ones start at 153 ms. The 100 ms
    // interval has run out by then, so D is not part of the result.
    rig.port.inject(first, t0 + 1000, 1000);
    // The next character comes 150 ms after the last one: more than one interval.
    rig.port.inject(late, t0 + (first.size() + 150) * 1000, 1000);
    QByteArray got;
    QVERIFY(!rig.link.getinput(got, 100, 100, true, false));
    QCOMPARE(hex(got), hex(partial));
    // An unfinished reply is not acknowledged, although the call asked for an ACK.
    QVERIFY(rig.written().isEmpty());
    // A character that comes within the interval, however many came before, is taken.
    LineRig slow;
    // Eleven bytes 90 ms apart take 990 ms in all, nearly ten times the limit of 100 ms. The read
    // succeeds because the limit applies to the gap before a character, not to the whole reply.
    slow.port.inject("ABCDEFGHIJ\r", slow.pump.nowUs() + 90'000, 90'000);
    QVERIFY(slow.link.getinput(got, 100, 100, true, false));
    QCOMPARE(got, QByteArray("ABCDEFGHIJ"));
}

void TestLink::getack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("ok");
    QTest::newRow("ACK") << ACK << 1 << true;
    QTest::newRow("another character, then ACK") << QByteArray("Q") + ACK << 1 << true;
    // This row and the one with 400 ms bracket the wait: AckWaitMs has to cover the first and run
    // out before the second.
    QTest::newRow("ACK after 150 ms (slow line)") << ACK << 150 << true;
    QTest::newRow("nothing") << QByteArray() << 0 << false;
    QTest::newRow("only other characters") << QByteArray("QQ") << 1 << false;
    QTest::newRow("ACK too late") << ACK << 400 << false;
}

void TestLink::getack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, afterMs);
    QFETCH(bool, ok);
    LineRig rig;
    rig.state.net_mode = true;
    const qint64 t0 = rig.pump.nowMs();
    rig.port.inject(bytes, rig.pump.nowUs() + afterMs * 1000, 1000);
    QCOMPARE(rig.link.getack(), ok);
    // Other characters do not cut the wait short: a failure takes the full time whether they came
    // or not.
    if (!ok)
        QCOMPARE(rig.pump.nowMs() - t0, qint64(Link::AckWaitMs));
}

void TestLink::presence_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("ident");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("on, 12 characters") << true << QByteArray("W READER 1.0") << true
                                       << QByteArray::fromHex("85025603 06");
    // The trailing 06 is the program's ACK for the reply. It is sent here too, although nine
    // characters are too few to count as a reader: the length is judged after the reply has been
    // read and acknowledged.
    QTest::newRow("on, 9 characters") << true << QByteArray("W READER ") << false << QByteArray::fromHex("85025603 06");
    QTest::newRow("off, 10 characters") << false << QByteArray("W READER 1") << true << QByteArray("V\r");
    QTest::newRow("off, 9 characters") << false << QByteArray("W READER ") << false << QByteArray("V\r");
}

void TestLink::presence()
{
    QFETCH(bool, net);
    QFETCH(QByteArray, ident);
    QFETCH(bool, present);
    QFETCH(QByteArray, line);
    auto cfg = netReader(5, ident);
    cfg.netMode = net;
    LineRig rig(cfg);
    rig.state.comm.netModeOn = net;
    rig.state.comm.addressText = QStringLiteral("5");
    QCOMPARE(rig.link.reader_connected(), present);
    QCOMPARE(hex(rig.written()), hex(line));
    // The identification stays in reply_buf even when it was too short for the reader to count as
    // present.
    QCOMPARE(rig.state.reply_buf, ident);
    // The check itself says nothing to the user; its caller does that, for example with
    // notconnected().
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(rig.port.bytesWaiting(), 0);
}

void TestLink::silentReaderTakesAbout100ms()
{
    auto cfg = netReader(5);
    cfg.faults.silent = true;
    LineRig rig(cfg);
    rig.state.comm.netModeOn = true;
    rig.state.comm.addressText = QStringLiteral("5");
    const qint64 t0 = rig.pump.nowMs();
    QVERIFY(!rig.link.reader_connected());
    // A missing reader costs 100 ms, so a caller can afford this check before its real work.
    QCOMPARE(rig.pump.nowMs() - t0, qint64(100));
    rig.link.notconnected();
    QCOMPARE(rig.prompter.shown, QStringList{"Reader is not Connected"});
    rig.link.commerror();
    QCOMPARE(rig.prompter.shown.last(),
             QStringLiteral("Error communicating with reader\rMake sure reader is connected and powered"));
}

void TestLink::oneShotFiresOnce()
{
    LineRig rig;
    // The flag has to be cleared before arming, or a firing from earlier would be taken for this
    // one.
    rig.state.timer4_fired = false;
    const qint64 t0 = rig.pump.nowMs();
    rig.state.Timer4.arm(rig.pump, 5000);
    rig.pump.sleepMs(4999);
    QVERIFY(!rig.state.pollTimer4(rig.pump));
    QVERIFY(rig.state.Timer4.active());
    // A waiting loop sleeps until the timer is due (its remaining time is the wait's limit).
    QVERIFY(rig.pump.waitUntil([&] { return rig.state.pollTimer4(rig.pump); }, rig.state.Timer4.remainingMs(rig.pump)));
    QCOMPARE(rig.pump.nowMs() - t0, qint64(5000));
    QVERIFY(!rig.state.Timer4.active());
    // Clearing the flag lets a second firing show: after twice the period, the poll still has to
    // give false.
    rig.state.timer4_fired = false;
    rig.pump.sleepMs(10000);
    QVERIFY(!rig.state.pollTimer4(rig.pump));  // once per arming
}

void TestLink::replyWait_data()
{
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("allReaders");  // Timer4 not armed
    QTest::addColumn<int>("switchOffAt");  // Timer4 switched off by another handler (ms, -1: never)
    QTest::addColumn<int>("abortAt");      // the program ends (ms, -1: never)
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("elapsedMs");
    const int arrived = int(ReplyWait::Arrived);
    const int timedOut = int(ReplyWait::TimedOut);
    const int aborted = int(ReplyWait::Aborted);
    QTest::newRow("reply arrives") << true << false << -1 << -1 << arrived << 1;
    QTest::newRow("Timer4 fires after 5000 ms") << false << false << -1 << -1 << timedOut << 5000;
    // Once another handler has disarmed the timer, nothing is left that could end the wait, so it
    // has to notice this and return at once, as a timeout.
    QTest::newRow("Timer4 switched off meanwhile: at once") << false << false << 1000 << -1 << timedOut << 1000;
    QTest::newRow("Timer4 never armed: at once") << false << true << -1 << -1 << timedOut << 0;
    QTest::newRow("program ends") << false << false << -1 << 1000 << aborted << 1000;
}

void TestLink::replyWait()
{
    QFETCH(bool, answering);
    QFETCH(bool, allReaders);
    QFETCH(int, switchOffAt);
    QFETCH(int, abortAt);
    QFETCH(int, result);
    QFETCH(int, elapsedMs);
    auto cfg = netReader(5);
    cfg.faults.silent = !answering;
    LineRig rig(cfg);
    rig.state.comm.netModeOn = true;
    rig.state.comm.addressText = QStringLiteral("5");
    // The frame below is built without send_command, so the address has to be set up first.
    QVERIFY(rig.link.setnetaddr());
    // Every pass of the event loop is counted; a wait that spins ends the
    // program, so a spin shows as Aborted instead of a hang.
    int passes = 0;
    // A timer with interval 0 fires on each pass of the event loop, which makes it a counter of
    // passes. It is an ordinary Qt timer and does not advance the pump's clock.
    QTimer counter;
    counter.setInterval(0);
    QObject::connect(&counter, &QTimer::timeout, [&] {
        if (++passes == 10000)
            rig.pump.abort();
    });
    counter.start();
    const qint64 t0 = rig.pump.nowMs();
    if (switchOffAt >= 0)
        rig.pump.at(t0 + switchOffAt, [&] { rig.state.Timer4.disarm(); });
    if (abortAt >= 0)
        rig.pump.at(t0 + abortAt, [&] { rig.pump.abort(); });
    startTimer4(rig.link, allReaders);
    // With allReaders the timer stays unarmed, so unless a reply is already there the wait ends
    // after 0 ms, as its row expects.
    QCOMPARE(rig.state.Timer4.active(), !allReaders);
    QVERIFY(!rig.state.timer4_fired);
    rig.link.write(rig.link.frame("V"));
    QCOMPARE(int(waitForReply(rig.link, 1)), result);
    QCOMPARE(rig.pump.nowMs() - t0, qint64(elapsedMs));
    // The timer is off after the wait whatever its outcome, so it cannot fire into a later one.
    QVERIFY(!rig.state.Timer4.active());
    QVERIFY2(passes < 20, qPrintable(QString::number(passes)));
}

void TestLink::restoreReportsFailure()
{
    LineRig rig;
    QVERIFY(rig.state.comopen);
    // Port 3 of the rig is a device that does not exist. The old port is given up before the new
    // one is tried, so a failure leaves no port open, not the previous one.
    rig.state.comm.port = 3;
    rig.link.restorecomm();
    QVERIFY(!rig.state.comopen);
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(
        rig.prompter.shown,
        QStringList{"Unable to open comm port\rThere is no device /nonexistent/orv-test-port3.\rPorts present: sim1"});
    // The reason given by the system is kept in lastError, while the message to the user names the
    // missing device and the ports that are present.
    QCOMPARE(rig.link.lastError().what, LinkError::What::Open);
    QCOMPARE(rig.link.lastError().text(),
             QStringLiteral("Cannot open /nonexistent/orv-test-port3: No such file or directory"));
    rig.state.comm.port = 1;
    rig.link.restorecomm();
    QVERIFY(rig.state.comopen);
    // A successful open clears the error of the failed one.
    QCOMPARE(rig.link.lastError().what, LinkError::What::None);
    QCOMPARE(rig.link.lastError().text(), QString());
    // While loading, nothing happens.
    rig.state.loading = true;
    rig.state.comm.port = 3;
    rig.link.restorecomm();
    QVERIFY(rig.state.comopen);
}

void TestLink::unpluggedPortClosesOnce()
{
    auto cfg = netReader(5);
    LineRig rig(cfg);
    rig.state.comm.netModeOn = true;
    rig.state.comm.addressText = QStringLiteral("5");
    // The adapter is pulled in the middle of a reply wait.
    QVERIFY(rig.link.setnetaddr());
    // At 10 ms a character, the unplugging at 25 ms falls inside the reply: by then the ACK, the
    // STX and the first letter of the identification have come. The ACK is not part of the data.
    rig.line.faults().charDelayMs = 10;
    rig.pump.at(rig.pump.nowMs() + 25, [&] { rig.port.unplug(); });
    // Emptied before the write, so that older bytes are not read as the start of this reply.
    rig.link.emptyReceive();
    rig.link.write(rig.link.frame("V"));
    QByteArray data;
    QVERIFY(!rig.link.getinput(data, 100, 100, true, false));
    QCOMPARE(hex(data), hex("\x02S"));  // what came before the adapter went
    QVERIFY(!rig.state.comopen);
    QVERIFY(!rig.port.isOpen());
    // Losing the port shows no message at this point. It is recorded in lastError as Lost, and the
    // user hears of it when the next command fails to reopen the port.
    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(rig.link.lastError().what, LinkError::What::Lost);
    QCOMPARE(rig.link.lastError().text(), QStringLiteral("sim1 stopped working: Input/output error"));
    // The next command opens the port again: once, and said once, while the
    // device is missing; with the adapter back under its name, it goes out.
    rig.link.send_command("T5678", true);
    QCOMPARE(rig.prompter.shown,
             QStringList{"Unable to open comm port\rThere is no device sim1.\rNo serial ports are present."});
    QVERIFY(!rig.state.comopen);
    QVERIFY(!rig.state.cmd_ok);
    rig.prompter.shown.clear();
    // The device is present again under its old name. No call to opencomm is needed, since the
    // next command does the reopening.
    rig.port.setAvailableDevices({QStringLiteral("sim1")});
    rig.link.send_command("T5678", true);
    QVERIFY(rig.state.comopen);
    QVERIFY(rig.state.cmd_ok);
    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(rig.line.commands().constLast(), QByteArray("T5678"));
    // A port closed for another reason (never opened) is not reopened by a command.
    rig.link.closecomm();
    rig.link.send_command("T5678", true);
    QCOMPARE(rig.prompter.shown, QStringList{"Comm port is not open"});
}

void TestLink::settingsThatDoNotParseFailTheOpen()
{
    LineRig rig;
    // The rig starts with its port open, so it is closed first to make opencomm do a real open.
    rig.link.closecomm();
    rig.state.comm.baud = 0;
    // A baud rate of 0 still gives a settings string, 0,N,8,1, which the port then rejects. The
    // open has to fail as a whole and not leave a port running at some other speed.
    QVERIFY(!rig.link.opencomm());
    QVERIFY(!rig.port.isOpen());
    QCOMPARE(rig.link.lastError().text(), QStringLiteral("Cannot open sim1: Bad line settings \"0,N,8,1\""));
}

void TestLink::lineClaimClearsOnlyItsOwn()
{
    LinkState state;
    {
        // A claim lasts as long as its object, so the braces decide when the line is freed. The
        // inner block ends the second claim while the first still holds.
        const LineClaim holder(state);
        {
            // A second claim made while the line is held (a click that finds
            // it busy) ends without freeing the holder's line.
            const LineClaim second(state);
            QVERIFY(state.line_claimed);
        }
        // Had the second claim cleared the flag as it ended, another procedure could start on the
        // line in the middle of the holder's exchange.
        QVERIFY(state.line_claimed);
        QVERIFY(state.lineBusy());
    }
    QVERIFY(!state.line_claimed);
}

// An application object is needed here because replyWait uses a QTimer, which runs from the event
// loop.
QTEST_MAIN(TestLink)
#include "tst_link.moc"
