// How each one-shot setup operation says it ended: the end, the reason of a
// refusal, the steps written and the text shown, with the exact bytes on the
// line and the exact messages, against the simulated reader on virtual time.

#include "config/setupplans.h"
#include "linerig.h"
#include "plancases.h"

#include <QTest>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {
const QString Confirm = QStringLiteral("This will delete all data in the reader\rDo you wish to continue?");
const QByteArray ACKB(1, 0x06);

// A frame as the program writes it: address byte, STX, text, ETX in Network
// Mode On; text, CR in Network Mode Off.
QByteArray framed(bool net, int address, const QByteArray& text)
{
    // Address 5 gives 0x85 and 127 gives 0xFF. The sum fits one byte up to 127, and 128 would wrap
    // to 0x00, so callers stay within that range. With net false the address is ignored.
    if (net)
        return QByteArray(1, char(0x80 + address)) + '\x02' + text + '\x03';
    return text + '\r';
}

// Starts from the default faults and lets the caller change what a row needs, so the result can
// initialise a const or be written inline in a row.
sim::Faults faults(const std::function<void(sim::Faults&)>& set)
{
    sim::Faults f;
    set(f);
    return f;
}

// general(8, 3, 15) becomes three commands, \08, "03 and '15, two digits each and in parameter
// order. An empty optional stands for a field without a usable number. The values are captured by
// copy because the plan is built after this function has returned.
PlanFn general(std::optional<qint64> record, std::optional<qint64> relay, std::optional<qint64> red)
{
    return [=] { return setup::qnGeneral({record, relay, red}); };
}

// The field text is copied into the lambda but the button name is kept as a pointer, so it has to
// be a string that outlives the row, such as a literal.
PlanFn wButton(const char* object, const QString& field)
{
    return [=] { return setup::wParameter(cmd::buttonNamed(cmd::wsetupButtons(), object), field); };
}

// The parentheses select the constructor that takes a count and a value, giving seven entries that
// are true.
const QList<bool> AllOn(7, true);
}  // namespace

// Runs setup plans against a simulated reader in four ways. The ends test puts complete runs
// through the shared checker; portLost and aborted break a run at a chosen frame; pauses runs a
// plan made by hand and reads the clock. The last three set the network mode, the address and a
// hook on the line before they call runSetup, then compare its result with the messages shown and
// what the hook saw.
class TestSetupResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ends_data();
    void ends();
    void portLost_data();
    void portLost();
    void aborted_data();
    void aborted();
    void pauses();
};

// The rows use the shared columns alone, so a row ends with its expected bytes and says nothing
// about pauses.
void TestSetupResult::ends_data()
{
    addPlanColumns();

    using E = SetupEnd;
    using R = SetupRefusal;
    const sim::Faults none;
    const sim::Faults silent = faults([](sim::Faults& f) { f.silent = true; });
    const QString noAck = QStringLiteral("Reader does not acknowledge command");
    const QByteArray presenceOn = framed(true, 5, "V") + ACKB;
    // The length is given because the text starts with a NUL byte: without it the constructor
    // would stop there and yield an empty array. The track commands below need their 4 for the
    // same reason.
    const QByteArray w59 = QByteArray("\0STE", 4);

    // Done
    QTest::newRow("general, off: done") << general(8, 3, 15) << false << "0" << true << none << QList<bool>{true}
                                        << E::Done << R::None << 3 << "Parameters have been set"
                                        << QStringList{Confirm, "Parameters have been set"}
                                        << QByteArray("V\r\\08\r\"03\r'15\r");
    // This plan checks presence without asking a question first. The blanks around the text belong
    // to the message and are compared too.
    QTest::newRow("mode, on, reader 5: done")
        << PlanFn([] { return setup::qnMode(cmd::ReaderMode::QN); }) << true << "5" << true << none << QList<bool>{}
        << E::Done << R::None << 1 << " Mode Set in Reader " << QStringList{" Mode Set in Reader "}
        << presenceOn + framed(true, 5, "|3");
    QTest::newRow("RS232 logging off, on, 127: done, nothing awaited")
        << PlanFn([] { return setup::rs232Logging(false); }) << true << "127" << true << none << QList<bool>{}
        << E::Done << R::None << 1 << " RS232 Logging Option is Off " << QStringList{" RS232 Logging Option is Off "}
        << framed(true, 127, "s0");
    // The blank typed before the 7 is dropped and the number is filled to two digits, so " 7" goes
    // out as 07, just as "7" does in the row without an ACK.
    QTest::newRow("W speaker time, on: done, no message")
        << wButton("Command59", " 7") << true << "5" << true << none << QList<bool>{} << E::Done << R::None << 1 << ""
        << QStringList{} << framed(true, 5, w59 + "07");
    // Choosing track 2 takes two commands, one for each track, which is why the step count is 2
    // for a single choice.
    QTest::newRow("tracks, on: done") << PlanFn([] { return setup::tracks(cmd::Tracks::Track2); }) << true << "5"
                                      << true << none << QList<bool>{} << E::Done << R::None << 2 << "" << QStringList{}
                                      << framed(true, 5, QByteArray("\0M1F", 4))
                                             + framed(true, 5, QByteArray("\0M2O", 4));

    // Refused
    QTest::newRow("general: port closed")
        << general(8, 3, 15) << false << "0" << false << none << QList<bool>{} << E::Refused << R::PortClosed << 0 << ""
        << QStringList{"Comm port is not open"} << QByteArray();
    QTest::newRow("bad logging: no address")
        << PlanFn([] { return setup::badLogging(true); }) << true << "" << true << none << QList<bool>{} << E::Refused
        << R::Address << 0 << "" << QStringList{"A Network address has not been set"} << QByteArray();
    QTest::newRow("general: reader not present")
        << general(8, 3, 15) << false << "0" << true << silent << QList<bool>{true} << E::Refused << R::NotPresent << 0
        << "" << QStringList{Confirm, "Reader is not Connected"} << QByteArray("V\r");
    QTest::newRow("W: port closed, checked before sending")
        << wButton("Command62", "") << false << "0" << false << none << QList<bool>{} << E::Refused << R::PortClosed
        << 0 << "" << QStringList{"Comm port is not open"} << QByteArray();
    QTest::newRow("symbologies: no address")
        << PlanFn([] { return setup::symbologies(AllOn); }) << true << "128" << true << none << QList<bool>{}
        << E::Refused << R::Address << 0 << "" << QStringList{"A Network address has not been set"} << QByteArray();

    // Declined
    QTest::newRow("general: Cancel at the question")
        << general(8, 3, 15) << true << "5" << true << none << QList<bool>{false} << E::Declined << R::None << 0 << ""
        << QStringList{Confirm} << QByteArray();

    // Out of range, in field order, before the question
    QTest::newRow("general: record length 41")
        << general(41, 0, 0) << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Record length must be between 4 and 40" << QStringList{"Record length must be between 4 and 40"}
        << QByteArray();
    // Relay and red are both 0 and both out of range, as each starts at 1. The relay is reported
    // because it comes first, and the 4 passes as the lowest record length.
    QTest::newRow("general: relay time 0")
        << general(4, 0, 0) << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Relay time must be between 1 and 99" << QStringList{"Relay time must be between 1 and 99"} << QByteArray();
    QTest::newRow("general: red LED not a number")
        << general(4, 99, std::nullopt) << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None
        << 0 << "Red led time must be between 1 and 15" << QStringList{"Red led time must be between 1 and 15"}
        << QByteArray();
    // The same bad values as in the first range row, but here the closed port wins and the end is
    // Refused. The W prefix row below has it the other way round, with the field judged before the
    // port, so the two kinds of plan need their own order of checks.
    QTest::newRow("general: out of range with the port closed: the port first")
        << general(41, 0, 0) << false << "0" << false << none << QList<bool>{} << E::Refused << R::PortClosed << 0 << ""
        << QStringList{"Comm port is not open"} << QByteArray();
    QTest::newRow("W speaker 50") << wButton("Command59", "50") << true << "5" << true << none << QList<bool>{}
                                  << E::OutOfRange << R::None << 0 << "Max speaker value can be 49"
                                  << QStringList{"Max speaker value can be 49"} << QByteArray();
    QTest::newRow("W address 127") << wButton("Command61", "127") << true << "5" << true << none << QList<bool>{}
                                   << E::OutOfRange << R::None << 0 << "Max reader address can be 126"
                                   << QStringList{"Max reader address can be 126"} << QByteArray();
    QTest::newRow("W prefix blank, port closed: the field first")
        << wButton("Command48", " ") << false << "0" << false << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Must set a prefix" << QStringList{"Must set a prefix"} << QByteArray();
    // A number followed by a letter is rejected as a whole; "1x" is not read as 1. The message
    // names the button's caption, so the user can tell which field is meant.
    QTest::newRow("W number field with a letter")
        << wButton("Command53", "1x") << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Enter a number from 0 to 99 for Good Read Red Led Time"
        << QStringList{"Enter a number from 0 to 99 for Good Read Red Led Time"} << QByteArray();

    // No acknowledgement
    QTest::newRow("general: third command not acknowledged")
        << general(8, 3, 15) << true << "5" << true << faults([](sim::Faults& f) { f.refuseNth = 3; })
        << QList<bool>{true} << E::NoAck << R::None << 2 << "Error communicating with reader"
        << QStringList{Confirm, "Error communicating with reader"}
        << presenceOn + framed(true, 5, "\\08") + framed(true, 5, "\"03");
    // For the same fault this plan reports the setup's own text, while the W plan in the next row
    // reports the wording held in noAck.
    QTest::newRow("RS232 logging: not acknowledged")
        << PlanFn([] { return setup::rs232Logging(true); }) << true << "5" << true
        << faults([](sim::Faults& f) { f.noAck = true; }) << QList<bool>{} << E::NoAck << R::None << 1
        << "Error communicating with reader" << QStringList{"Error communicating with reader"} << framed(true, 5, "s1");
    QTest::newRow("W: not acknowledged") << wButton("Command59", "7") << true << "5" << true
                                         << faults([](sim::Faults& f) { f.noAck = true; }) << QList<bool>{} << E::NoAck
                                         << R::None << 1 << noAck << QStringList{noAck} << framed(true, 5, w59 + "07");
    // There is no presence check, so the second frame is the second step. The expected bytes come
    // from the command table itself: the row checks which entries go out and in what order, not
    // how they are spelt.
    QTest::newRow("symbologies: the second not acknowledged, the rest not sent")
        << PlanFn([] { return setup::symbologies(AllOn); }) << true << "5" << true
        << faults([](sim::Faults& f) { f.refuseNth = 2; }) << QList<bool>{} << E::NoAck << R::None << 2 << noAck
        << QStringList{noAck}
        << framed(true, 5, cmd::symbologies().at(0).on) + framed(true, 5, cmd::symbologies().at(1).on);
}

void TestSetupResult::ends()
{
    checkPlanRow();
}

void TestSetupResult::portLost_data()
{
    QTest::addColumn<PlanFn>("plan");
    QTest::addColumn<int>("unplugAt");      // the command (from 1) at which the adapter is pulled out
    QTest::addColumn<bool>("linkMessage");  // the lost port said by the link; else the setup's own message
    QTest::addColumn<int>("sent");
    // Frame 2 is the second step here, and it counts as sent although the port went with it.
    QTest::newRow("sent with ACK: the link says the port was lost")
        << PlanFn([] { return setup::symbologies(AllOn); }) << 2 << true << 2;
    // Frame 1 is the presence check, so frame 2 is the first step and the count is 1.
    QTest::newRow("written directly: the setup's own message") << general(8, 3, 15) << 2 << false << 1;
    // The port goes while "V" is on the line, before a step is written, so the count is 0. The
    // message must then name the port and not claim that the reader is missing.
    QTest::newRow("during the presence check: the port, not the reader")
        << PlanFn([] { return setup::qnMode(cmd::ReaderMode::QNR); }) << 1 << true << 0;
}

void TestSetupResult::portLost()
{
    QFETCH(PlanFn, plan);
    QFETCH(int, unplugAt);
    QFETCH(bool, linkMessage);
    LineRig rig(readers(true, {5}));
    int frames = 0;
    rig.line.onFrame = [&](const QByteArray& frame) {
        // The program's ACK is a single byte, so the size test filters it out. It has to stand
        // before the increment: the short circuit keeps an ACK from being counted and shifting the
        // frame at which the port goes.
        if (frame.size() > 1 && ++frames == unplugAt)  // not the program's ACKs
            rig.port.unplug();
    };
    rig.state.comm.netModeOn = true;
    QVERIFY(rig.setAddressText(QStringLiteral("5")));
    // Answers the question that the general plan asks. The other two plans ask nothing.
    rig.prompter.replies = {true};
    const SetupResult r = runSetup(rig.link, plan());
    QCOMPARE(r.end, SetupEnd::PortLost);
    QTEST(r.sent, "sent");
    QVERIFY(rig.link.portLost());
    // The link's message contains its last error, which exists once the port has been lost, so the
    // expected text has to be put together after the run.
    const QString expected =
        linkMessage ? msg::portLost(rig.link.lastError().text()) : QStringLiteral("Error communicating with reader");
    QCOMPARE(r.text, expected);
    QCOMPARE(rig.prompter.shown.last(), expected);
    // The check of the last message would still pass if the same text had also been shown earlier;
    // the count rules that out.
    QCOMPARE(rig.prompter.shown.count(expected), 1);
}

void TestSetupResult::aborted_data()
{
    QTest::addColumn<PlanFn>("plan");
    QTest::addColumn<int>("abortAt");  // the command (from 1) at which the program starts to end
    QTest::addColumn<int>("sent");
    QTest::addColumn<QStringList>("shown");
    // Frame 1 is "V", so no step has been sent. In the next row frame 2 is the first step, which
    // counts once it is written even though the wait for its ACK is cut short.
    QTest::newRow("during the presence check") << general(8, 3, 15) << 1 << 0 << QStringList{Confirm};
    QTest::newRow("waiting for the ACK of a direct step") << general(8, 3, 15) << 2 << 1 << QStringList{Confirm};
    // Symbologies ask no question and check no presence, so frame 1 is already a step and the list
    // of messages stays empty.
    QTest::newRow("waiting for the ACK of send_command")
        << PlanFn([] { return setup::symbologies(AllOn); }) << 1 << 1 << QStringList{};
}

void TestSetupResult::aborted()
{
    // The program ending (its window closed) ends the operation where it
    // stands: nothing more is written and nothing more is shown.
    QFETCH(PlanFn, plan);
    QFETCH(int, abortAt);
    LineRig rig(readers(true, {5}));
    int frames = 0;
    rig.line.onFrame = [&](const QByteArray& frame) {
        // The abort is raised from inside the hook, while the frame is being delivered, so it
        // lands before the program has finished waiting for an answer. Single-byte ACKs are left
        // out of the count here too.
        if (frame.size() > 1 && ++frames == abortAt)  // not the program's ACKs
            rig.pump.abort();
    };
    rig.state.comm.netModeOn = true;
    QVERIFY(rig.setAddressText(QStringLiteral("5")));
    rig.prompter.replies = {true};
    const SetupResult r = runSetup(rig.link, plan());
    QCOMPARE(r.end, SetupEnd::Aborted);
    QTEST(r.sent, "sent");
    QCOMPARE(r.text, QString());
    QTEST(rig.prompter.shown, "shown");
    // The hook goes on counting after the abort, so this equality shows that no further command
    // followed the one that triggered it.
    QCOMPARE(frames, abortAt);
}

void TestSetupResult::pauses()
{
    // Direct steps where no ACK is awaited pause after each step; the last
    // one too unless the plan says otherwise. Times of the frames on the line.
    for (const bool afterLast : {false, true}) {
        // A new rig for each pass keeps the bytes and messages of the first run out of the second.
        LineRig rig(readers(false, {0}));
        rig.state.comm.netModeOn = false;
        QVERIFY(rig.setAddressText(QStringLiteral("0")));
        QList<qint64> at;
        // The clock is virtual, so the times can be compared for equality without a tolerance.
        rig.line.onFrame = [&](const QByteArray&) { at.append(rig.pump.nowMs()); };
        SetupPlan plan;
        plan.steps = {cmd::Step{"a", cmd::SendWay::Direct}, cmd::Step{"b", cmd::SendWay::Direct, true}};
        plan.pauseMs = 70;
        plan.pauseAfterLast = afterLast;
        const qint64 t0 = rig.pump.nowMs();
        const SetupResult r = runSetup(rig.link, plan);
        QCOMPARE(r.end, SetupEnd::Done);
        QCOMPARE(r.sent, 2);
        QCOMPARE(r.text, QString());
        QCOMPARE(rig.prompter.shown, QStringList{});
        QCOMPARE(rig.written(), QByteArray("a\rb\r"));
        QCOMPARE(at.size(), 2);
        // The first step goes out at once: a pause belongs after a step, not before it.
        QCOMPARE(at[0], t0);
        QCOMPARE(at[1] - at[0], qint64(70));
        // With pauseAfterLast the run ends at t0 + 140: "a" at t0, "b" at t0 + 70, then 70 ms
        // more. Without it the run ends at t0 + 70, as soon as "b" is written.
        QCOMPARE(rig.pump.nowMs() - at[1], afterLast ? qint64(70) : qint64(0));
    }
}

QTEST_GUILESS_MAIN(TestSetupResult)
#include "tst_setupresult.moc"
