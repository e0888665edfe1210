// How each one-shot Set of PX Setup and GX Setup and each fixed-command
// button of Diagnostics says it ended: the end, the reason of a refusal, the
// steps written, the text shown and the pauses made,
// with the exact bytes on the line and the exact messages, against the
// simulated reader on virtual time.

#include "config/diagnostics.h"
#include "config/pxgxplans.h"
#include "linerig.h"
#include "plancases.h"
#include "setupframes.h"

#include <QTest>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {
// The carriage return is part of the message and the comparison is exact. Rows that reach the
// question list this text first among the messages shown.
const QString Confirm = QStringLiteral("This will delete all data in the reader\rDo you wish to continue?");
const QString NoAck = QStringLiteral("Error communicating with reader");

// Returns a function that builds the plan when called, after this one has returned, so the
// parameters are captured by copy. An empty optional stands for a field without a usable number.
// On the line vorm(150, 2000) becomes "\1501", three digits of record length and the stamping
// flag, then "r02000", the maximum in five digits.
PlanFn vorm(std::optional<qint64> record, std::optional<qint64> maxRecords, bool stamping = true)
{
    return [=] { return setup::vormGeneral({record, maxRecords, stamping}); };
}

// Unlike vorm, the whole form goes in one command: kelt(12, true, true, false) is written as
// "\012110", which is 012 and then the three flags in parameter order.
PlanFn kelt(std::optional<qint64> record, bool stamping, bool id1, bool id2)
{
    return [=] { return setup::keltGeneral({record, stamping, id1, id2}); };
}

PlanFn ages(std::optional<qint64> age1, std::optional<qint64> age2)
{
    return [=] { return setup::gxAges(age1, age2); };
}

// The lambda keeps the pointer, not the characters, and looks the button up when the plan is
// built. The name must outlive the row, as the string literals used below do.
PlanFn diag(const char* object)
{
    return [=] { return setup::diagnostic(cmd::buttonNamed(cmd::diagButtons(), object)); };
}
}  // namespace

// Runs a table of plans: ends_data describes the line, the reader and the replies to questions,
// then the expected outcome, and Qt Test calls ends once per row. Together the rows fix the order
// of the checks: for GX ages the range comes before the port, for Vorm the range and the port come
// before the question, and for Kelt the question comes before the presence check.
class TestScreenPlans : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ends_data();
    void ends();
};

// A row streams its values in column order: plan, Network Mode, address text, port open, faults,
// replies, then the expected end, refusal, step count, text, messages, bytes and pause. Qt Test
// matches them by position and type at run time, so a swapped or forgotten value still compiles. A
// plain string literal is stored as a QString, which is why expected bytes must be a QByteArray.
void TestScreenPlans::ends_data()
{
    addPlanColumns();
    // Must follow the shared columns, because rows give the pause as their last value. It is the
    // total for the run: two PX commands without an ACK make 200, one makes 100.
    QTest::addColumn<int>("pausedMs");

    using E = SetupEnd;
    using R = SetupRefusal;
    const sim::Faults none;
    const sim::Faults silent = faults([](sim::Faults& f) { f.silent = true; });
    // In Network Mode On the program acknowledges the reader's reply to "V", so its own ACK byte
    // follows the frame on the line. In Network Mode Off the check is a bare "V\r" with nothing
    // after it.
    const QByteArray presenceOn = framed(true, 5, "V") + ACKB;
    const QString linkNoAck = QStringLiteral("Reader does not acknowledge command");

    // Done: PX pauses 100 ms after every command where no ACK paces it.
    QTest::newRow("Vorm, off: done") << vorm(150, 2000) << false << "0" << true << none << QList<bool>{true} << E::Done
                                     << R::None << 2 << "Parameters have been set"
                                     << QStringList{Confirm, "Parameters have been set"}
                                     << QByteArray("V\r\\1501\rr02000\r") << 200;
    // Both limits are met exactly: 4 is the lowest record length and 32767 the highest maximum. At
    // address 127 no ACK paces the commands, so 2 x 100 ms are paused although Network Mode is on.
    QTest::newRow("Vorm, on, 127: no presence check, pauses")
        << vorm(4, 32767, false) << true << "127" << true << none << QList<bool>{true} << E::Done << R::None << 2
        << "Parameters have been set" << QStringList{Confirm, "Parameters have been set"}
        << framed(true, 127, "\\0040") + framed(true, 127, "r32767") << 200;
    QTest::newRow("Kelt, on, reader 5: done, paced by ACKs")
        << kelt(12, true, true, false) << true << "5" << true << none << QList<bool>{true} << E::Done << R::None << 1
        << "Parameters have been set" << QStringList{Confirm, "Parameters have been set"}
        << presenceOn + framed(true, 5, "\\012110") << 0;
    // A single command still costs 100 ms, so the pause follows the last step too. This switch
    // asks no question and checks no presence: the line holds its command alone.
    QTest::newRow("RS232 logging on, off")
        << PlanFn([] { return setup::keltRs232Logging(true); }) << false << "0" << true << none << QList<bool>{}
        << E::Done << R::None << 1 << "Parameter has been set" << QStringList{"Parameter has been set"}
        << QByteArray("s1\r") << 100;
    QTest::newRow("duplicate read off, on, reader 5")
        << PlanFn([] { return setup::keltDuplicateRead(false); }) << true << "5" << true << none << QList<bool>{}
        << E::Done << R::None << 1 << "Parameter has been set" << QStringList{"Parameter has been set"}
        << framed(true, 5, "d0") << 0;
    QTest::newRow("comma delimited on, on, 127")
        << PlanFn([] { return setup::keltCommaDelimited(true); }) << true << "127" << true << none << QList<bool>{}
        << E::Done << R::None << 1 << "Parameter has been set" << QStringList{"Parameter has been set"}
        << framed(true, 127, "y1") << 100;
    QTest::newRow("mode W") << PlanFn([] { return setup::pxMode(true); }) << false << "0" << true << none
                            << QList<bool>{} << E::Done << R::None << 1 << "Parameter has been set"
                            << QStringList{"Parameter has been set"} << QByteArray("|1\r") << 100;
    QTest::newRow("mode PX") << PlanFn([] { return setup::pxMode(false); }) << true << "5" << true << none
                             << QList<bool>{} << E::Done << R::None << 1 << "Parameter has been set"
                             << QStringList{"Parameter has been set"} << framed(true, 5, "|2") << 0;
    // "AB" gains three spaces and "123456" loses its last character, so five characters follow the
    // leading 1 or 2 that tells the two IDs apart.
    QTest::newRow("IDs, off: filled to five")
        << PlanFn([] { return setup::keltIds("AB", "123456"); }) << false << "0" << true << none << QList<bool>{}
        << E::Done << R::None << 2 << "ID's have been set" << QStringList{"ID's have been set"}
        << NUL + "1AB   \r" + NUL + "212345\r" << 200;
    QTest::newRow("GX general, on: done, no message")
        << PlanFn([] { return setup::gxGeneral(true, false); }) << true << "5" << true << none << QList<bool>{}
        << E::Done << R::None << 2 << "" << QStringList{} << framed(true, 5, NUL + "+1") + framed(true, 5, NUL + "=0")
        << 0;
    // Network Mode is off and two commands go out, yet the pause is 0: the 100 ms of the PX plans
    // do not apply here. Success is silent as well, so it shows in the end value and not in a
    // message.
    QTest::newRow("GX ages, off: 7 as 07") << ages(21, 7) << false << "0" << true << none << QList<bool>{} << E::Done
                                           << R::None << 2 << "" << QStringList{} << NUL + "(21\r" + NUL + "(07\r" << 0;

    // Refused
    QTest::newRow("Vorm: port closed") << vorm(150, 2000) << false << "0" << false << none << QList<bool>{}
                                       << E::Refused << R::PortClosed << 0 << "" << QStringList{"Comm port is not open"}
                                       << QByteArray() << 0;
    // Both messages appear because the question comes before the presence check. "V" is on the
    // line but the count stays 0, since the check is not one of the plan's steps.
    QTest::newRow("Kelt: reader not present")
        << kelt(12, true, false, false) << false << "0" << true << silent << QList<bool>{true} << E::Refused
        << R::NotPresent << 0 << "" << QStringList{Confirm, "Reader is not Connected"} << QByteArray("V\r") << 0;
    QTest::newRow("IDs: no address") << PlanFn([] { return setup::keltIds("A", "B"); }) << true << "" << true << none
                                     << QList<bool>{} << E::Refused << R::Address << 0 << ""
                                     << QStringList{"A Network address has not been set"} << QByteArray() << 0;
    QTest::newRow("GX general: port closed")
        << PlanFn([] { return setup::gxGeneral(false, false); }) << false << "0" << false << none << QList<bool>{}
        << E::Refused << R::PortClosed << 0 << "" << QStringList{"Comm port is not open"} << QByteArray() << 0;
    QTest::newRow("GX ages: no address") << ages(21, 18) << true << "128" << true << none << QList<bool>{} << E::Refused
                                         << R::Address << 0 << "" << QStringList{"A Network address has not been set"}
                                         << QByteArray() << 0;

    // Declined
    QTest::newRow("Kelt: Cancel at the question")
        << kelt(12, true, false, false) << true << "5" << true << none << QList<bool>{false} << E::Declined << R::None
        << 0 << "" << QStringList{Confirm} << QByteArray() << 0;

    // Out of range, in field order, before the question
    QTest::newRow("Vorm: record length 151")
        << vorm(151, 0) << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Record length must be between 4 and 150" << QStringList{"Record length must be between 4 and 150"}
        << QByteArray() << 0;
    // Both fields are wrong, 3 below 4 and 40000 above 32767, but one message appears: checking
    // stops at the first bad field.
    QTest::newRow("Vorm: record length 3 and max records too big: the record length first")
        << vorm(3, 40000) << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Record length must be between 4 and 150" << QStringList{"Record length must be between 4 and 150"}
        << QByteArray() << 0;
    QTest::newRow("Vorm: max records 32768")
        << vorm(40, 32768) << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Max records must be between 0 and 32767" << QStringList{"Max records must be between 0 and 32767"}
        << QByteArray() << 0;
    QTest::newRow("Vorm: max records not a number")
        << vorm(40, std::nullopt) << false << "0" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Max records must be between 0 and 32767" << QStringList{"Max records must be between 0 and 32767"}
        << QByteArray() << 0;
    QTest::newRow("Kelt: record length 31")
        << kelt(31, true, false, false) << true << "5" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Record length must be between 4 and 30" << QStringList{"Record length must be between 4 and 30"}
        << QByteArray() << 0;
    // The bad age reaches the plan as an empty optional, not as a number above 99. The port is
    // closed too, and the result is OutOfRange rather than Refused.
    QTest::newRow("GX: age 1 above 99, with the port closed: the field first")
        << ages(std::nullopt, 18) << false << "0" << false << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Age 1 must be between 0 and 99" << QStringList{"Age 1 must be between 0 and 99"} << QByteArray() << 0;
    QTest::newRow("GX: age 2 above 99, nothing sent")
        << ages(21, std::nullopt) << true << "5" << true << none << QList<bool>{} << E::OutOfRange << R::None << 0
        << "Age 2 must be between 0 and 99" << QStringList{"Age 2 must be between 0 and 99"} << QByteArray() << 0;

    // No acknowledgement: the commands after it are not sent
    QTest::newRow("Vorm: the second not acknowledged")
        << vorm(40, 10) << true << "5" << true << faults([](sim::Faults& f) { f.refuseNth = 3; }) << QList<bool>{true}
        << E::NoAck << R::None << 2 << NoAck << QStringList{Confirm, NoAck}
        << presenceOn + framed(true, 5, "\\0401") + framed(true, 5, "r00010") << 0;
    // No presence check precedes the IDs, so refusing frame 1 hits the first ID; in the Vorm row
    // before this, "V" is frame 1 and the second step is frame 3. The unacknowledged step still
    // counts as sent.
    QTest::newRow("IDs: the first not acknowledged")
        << PlanFn([] { return setup::keltIds("ID1", "ID2"); }) << true << "5" << true
        << faults([](sim::Faults& f) { f.refuseNth = 1; }) << QList<bool>{} << E::NoAck << R::None << 1 << NoAck
        << QStringList{NoAck} << framed(true, 5, NUL + "1ID1  ") << 0;
    QTest::newRow("mode: not acknowledged, no success message")
        << PlanFn([] { return setup::pxMode(true); }) << true << "5" << true
        << faults([](sim::Faults& f) { f.noAck = true; }) << QList<bool>{} << E::NoAck << R::None << 1 << NoAck
        << QStringList{NoAck} << framed(true, 5, "|1") << 0;
    QTest::newRow("GX ages: the first not acknowledged, the second not sent")
        << ages(21, 18) << true << "5" << true << faults([](sim::Faults& f) { f.noAck = true; }) << QList<bool>{}
        << E::NoAck << R::None << 1 << linkNoAck << QStringList{linkNoAck} << framed(true, 5, NUL + "(21") << 0;

    // Diagnostics: every command of a button goes, whatever became of the one before
    QTest::newRow("Diagnostics, test display, on: done, no message")
        << diag("Command22") << true << "5" << true << none << QList<bool>{} << E::Done << R::None << 1 << ""
        << QStringList{} << framed(true, 5, "D1234ABCD") << 0;
    // At 127 the PX plans pause after a command; a Diagnostics button does not, so the expected
    // pause is 0.
    QTest::newRow("Diagnostics, reset, on, 127: nothing awaited")
        << diag("Command14") << true << "127" << true << none << QList<bool>{} << E::Done << R::None << 1 << ""
        << QStringList{} << framed(true, 127, NUL + "U") << 0;
    QTest::newRow("Diagnostics, auto sense: the second not acknowledged")
        << diag("Command32") << true << "5" << true << faults([](sim::Faults& f) { f.refuseNth = 2; }) << QList<bool>{}
        << E::NoAck << R::None << 2 << linkNoAck << QStringList{linkNoAck}
        << framed(true, 5, NUL + "DA1") + framed(true, 5, NUL + "DA2") << 0;
    // Going on after a failure must not hide it: DA1 fails and DA2 is acknowledged, yet the end is
    // NoAck and the message appears once. The GX ages plan stops at a count of 1 in the same
    // situation; here it is 2.
    QTest::newRow("Diagnostics, auto sense: the first not acknowledged, the second goes and is, still a failure")
        << diag("Command32") << true << "5" << true << faults([](sim::Faults& f) { f.refuseNth = 1; }) << QList<bool>{}
        << E::NoAck << R::None << 2 << linkNoAck << QStringList{linkNoAck}
        << framed(true, 5, NUL + "DA1") + framed(true, 5, NUL + "DA2") << 0;
    QTest::newRow("Diagnostics, no auto sense: no address, said once")
        << diag("Command39") << true << "" << true << none << QList<bool>{} << E::Refused << R::Address << 0 << ""
        << QStringList{"A Network address has not been set"} << QByteArray() << 0;
    QTest::newRow("Diagnostics, no auto sense: port closed, said once")
        << diag("Command39") << false << "0" << false << none << QList<bool>{} << E::Refused << R::PortClosed << 0 << ""
        << QStringList{"Comm port is not open"} << QByteArray() << 0;
}

void TestScreenPlans::ends()
{
    // The argument goes with the pausedMs column that ends_data adds to the shared ones.
    checkPlanRow(true);
}

QTEST_GUILESS_MAIN(TestScreenPlans)
#include "tst_screenplans.moc"
