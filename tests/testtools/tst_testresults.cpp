// How the poll cycle and the hardware test say they ended: a table of each,
// on virtual time over simulated readers (stopped, the cable pulled, the
// program ending, each refusal), with the end, the refusal, the counts, the
// text, every message shown and every byte written, and the line free after.

#include "linerig.h"
#include "tempfiles.h"
#include "testtools/hardwaretest.h"
#include "testtools/pollcycle.h"

#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
using Answers = QMap<int, sim::PollAnswer>;

/// What disturbs a run: "stop N" (Stop after N polls or steps), "unplug MS"
/// and "abort MS" (the cable pulled, the program ending, MS after the start),
/// "busy" (another exchange holds the line), "closed" (no port open),
/// "address" (the Reader Address is not usable).
void disturb(LineRig& rig, const QString& what, int& stopAfter)
{
    // A one-word disturbance such as "busy" has no second word; value(1) then gives an empty
    // string and toInt() gives 0, so the split serves both forms.
    const QStringList w = what.split(QLatin1Char(' '));
    // The times in the tables count from the call, so the current virtual time is added. disturb()
    // therefore has to run just before the test does, with no time passing in between.
    const qint64 at = rig.pump.nowMs() + w.value(1).toInt();
    // "stop N" leaves the rig alone. It only sets the limit that the caller's stopRequested hook
    // compares with its own count of polls or steps.
    if (w[0] == QLatin1String("stop"))
        stopAfter = w[1].toInt();
    else if (w[0] == QLatin1String("unplug"))
        rig.pump.at(at, [&rig] { rig.port.unplug(); });
    else if (w[0] == QLatin1String("abort"))
        rig.pump.at(at, [&rig] { rig.pump.abort(); });
    else if (w[0] == QLatin1String("busy"))
        rig.state.line_claimed = true;
    else if (w[0] == QLatin1String("closed"))
        rig.link.closecomm();
    else if (w[0] == QLatin1String("address"))
        QVERIFY(rig.setAddressText(QStringLiteral("200")));
}

/// The lost-port message stands as "{lost}" in the tables.
QString expand(const QString& text, const LineRig& rig)
{
    // The real message depends on the link's last error, which exists only once the cable has been
    // pulled. The tables are built before there is a rig, so they carry the placeholder and the
    // test expands it after the run.
    return text == QLatin1String("{lost}") ? msg::portLost(rig.link.lastError().text()) : text;
}

const QString Lost = QStringLiteral("{lost}");

// Builds a profile from rows of caption, command and wait, the wait being text as it is in a
// profile. The list must fit the profile's arrays, as the loop runs to the list's size. Entries
// past the list keep what a new Profile holds.
profile::Profile steps(const QList<std::array<QByteArray, 3>>& s)
{
    profile::Profile p;
    for (int i = 0; i < s.size(); ++i) {
        p.caption[i] = s[i][0];
        p.command[i] = s[i][1];
        p.wait[i] = s[i][2];
    }
    return p;
}
}  // namespace

// The data tables carry these types as columns and QFETCH reads them back, which needs them known
// to Qt's meta-type system. The map goes in under its alias because the comma in its template
// arguments would split the macro's argument.
Q_DECLARE_METATYPE(orv::TestEnd)
Q_DECLARE_METATYPE(orv::TestRefusal)
Q_DECLARE_METATYPE(orv::PollCycle::Settings)
Q_DECLARE_METATYPE(orv::profile::Profile)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(Answers)

class TestTestResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so every row starts on a new rig.
    void pollCycle_data();
    void pollCycle();
    void hardwareTest_data();
    void hardwareTest();
    void hardwareTestFromItsFile_data();
    void hardwareTestFromItsFile();
};

// Settings read first address, last address, delay and timeout in ms. The accepted rows each carry
// a stop, an unplug or an abort, and that is what ends their run; the refused rows end before a
// poll goes out.
void TestTestResults::pollCycle_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<PollCycle::Settings>("settings");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QString>("disturb");
    QTest::addColumn<TestEnd>("end");
    QTest::addColumn<TestRefusal>("refusal");
    QTest::addColumn<QList<int>>("counts");  // passes, polls, valid, unknown, timeouts
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("written");

    // The keys are unit addresses. pollCycle() also builds its simulated readers from them, so an
    // address absent from the map has no reader on the line.
    const Answers one{{5, sim::PollAnswer::Eot}};
    // A poll starts with the address plus 80 hex, so unit 5 gives 85, followed by STX, "?" and
    // ETX. The 06 after it in other rows is an ACK.
    const QByteArray poll5 = "85 02 3F 03";
    QTest::newRow("stopped after three answers")
        << one << PollCycle::Settings{5, 5, 0, 100} << false << "stop 3" << TestEnd::Stopped << TestRefusal::None
        << QList<int>{3, 3, 3, 0, 0} << "" << QStringList{}
        << QStringList{"Unit 005^B^DOK^C", "Unit 005^B^DOK^C", "Unit 005^B^DOK^C"}
        << QByteArray("85 02 3F 03 06 85 02 3F 03 06 85 02 3F 03 06");
    // Addresses 1 and 2 make two polls a pass, so four polls are two passes. With all polls shown,
    // the silent unit gets a TIMEOUT line and no 06 after its poll.
    QTest::newRow("two passes over an answer and a silence")
        << Answers{{1, sim::PollAnswer::Eot}, {2, sim::PollAnswer::Silent}} << PollCycle::Settings{1, 2, 0, 100} << true
        << "stop 4" << TestEnd::Stopped << TestRefusal::None << QList<int>{2, 4, 2, 0, 2} << "" << QStringList{}
        << QStringList{"Unit 001^B^DOK^C", "Unit 002 TIMEOUT", "Unit 001^B^DOK^C", "Unit 002 TIMEOUT"}
        << QByteArray("81 02 3F 03 06 82 02 3F 03 81 02 3F 03 06 82 02 3F 03");
    // The same silence with showAll off prints no line, and two 06 bytes follow each poll. The
    // timeouts are counted all the same.
    QTest::newRow("silent, not shown: two ACKs each")
        << Answers{{5, sim::PollAnswer::Silent}} << PollCycle::Settings{5, 5, 0, 100} << false << "stop 2"
        << TestEnd::Stopped << TestRefusal::None << QList<int>{2, 2, 0, 0, 2} << "" << QStringList{} << QStringList{}
        << QByteArray("85 02 3F 03 06 06 85 02 3F 03 06 06");
    QTest::newRow("an ACK alone is unknown")
        << Answers{{5, sim::PollAnswer::AckOnly}} << PollCycle::Settings{5, 5, 0, 100} << true << "stop 1"
        << TestEnd::Stopped << TestRefusal::None << QList<int>{1, 1, 0, 1, 0} << "" << QStringList{}
        << QStringList{"Unit 005Unknown Response"} << QByteArray("85 02 3F 03 06 06");
    // The stop is looked at before a pass is counted, so even the pass count stays 0.
    QTest::newRow("stopped before the first poll")
        << one << PollCycle::Settings{5, 5, 0, 100} << false << "stop 0" << TestEnd::Stopped << TestRefusal::None
        << QList<int>{0, 0, 0, 0, 0} << "" << QStringList{} << QStringList{} << QByteArray();
    // The second poll goes out at 100 ms and waits; the cable goes at 150.
    QTest::newRow("cable pulled in a wait")
        << Answers{{5, sim::PollAnswer::Silent}} << PollCycle::Settings{5, 5, 0, 100} << true << "unplug 150"
        << TestEnd::PortLost << TestRefusal::None << QList<int>{2, 1, 0, 0, 1} << Lost << QStringList{Lost}
        << QStringList{"Unit 005 TIMEOUT"} << poll5 + " " + poll5;
    // The delay comes before each poll: the first goes out at about 1000 ms and is answered, then
    // the second pass begins and its delay is cut at 1500 ms. That gives two passes but one poll.
    QTest::newRow("program ends in the delay")
        << one << PollCycle::Settings{5, 5, 1000, 100} << false << "abort 1500" << TestEnd::Aborted << TestRefusal::None
        << QList<int>{2, 1, 1, 0, 0} << "" << QStringList{} << QStringList{"Unit 005^B^DOK^C"}
        << QByteArray("85 02 3F 03 06");

    const QString invalid = QStringLiteral("Invalid Addresses selected for poll");
    // Every refusal leaves all counts at zero, no line printed and no byte sent, so a row only
    // names its settings, cause, text and messages. The text and the messages are separate because
    // a closed port shows a message while the result's text stays empty.
    auto refused = [&](const char* name, PollCycle::Settings s, const char* why, TestRefusal r, QString text,
                       QStringList shown) {
        QTest::newRow(name) << one << s << false << why << TestEnd::Refused << r << QList<int>{0, 0, 0, 0, 0} << text
                            << shown << QStringList{} << QByteArray();
    };
    refused("first above last", {3, 2, 100, 100}, "", TestRefusal::BadAddresses, invalid, {invalid});
    refused("first not a number", {std::nullopt, 2, 100, 100}, "", TestRefusal::BadAddresses, invalid, {invalid});
    // 127 itself is refused, which makes 126 the highest last address the message allows.
    refused("last 127", {0, 127, 100, 100}, "", TestRefusal::AddressTooBig, "Address must be < 127",
            {"Address must be < 127"});
    const QString badDelay = QStringLiteral("Poll Delay (ms) must be a number from 0 to 32767");
    // An empty optional stands for a field whose text is not a number. The delay and the timeout
    // each have their own refusal and name their own field.
    refused("delay not a number", {0, 2, std::nullopt, 100}, "", TestRefusal::BadDelay, badDelay, {badDelay});
    const QString badTimeout = QStringLiteral("Poll Timeout (ms) must be a number from 0 to 32767");
    refused("timeout not a number", {0, 2, 100, std::nullopt}, "", TestRefusal::BadTimeout, badTimeout, {badTimeout});
    // The port test comes first; the line's owner is left alone, unasked.
    refused("port closed", {3, 2, 100, 100}, "closed", TestRefusal::PortClosed, "", {"Comm port is not open"});
    // The row starts with the line already claimed. The refusal is silent, with neither text nor
    // message, and the claim must still stand afterwards.
    refused("line busy", {5, 5, 0, 100}, "busy", TestRefusal::LineBusy, "", {});
}

void TestTestResults::pollCycle()
{
    QFETCH(Answers, answers);
    QFETCH(PollCycle::Settings, settings);
    QFETCH(bool, showAll);
    QFETCH(QString, disturb);
    QFETCH(TestEnd, end);
    QFETCH(TestRefusal, refusal);
    QFETCH(QList<int>, counts);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, written);

    // The rig is networked, since polls address units, and gets one reader for each address in the
    // answer map.
    sim::Line::Config c = readers(true, answers.keys());
    c.pollAnswers = answers;
    LineRig rig(c);
    // -1 means that no stop is ever asked for. 0 is a real limit, used by the row that stops
    // before the first poll.
    int stopAfter = -1;
    if (!disturb.isEmpty())
        ::disturb(rig, disturb, stopAfter);
    int polls = 0;
    QStringList printed;
    PollCycle::Hooks hooks;
    // The count comes from the polled hook below, so "stop 3" turns true once three polls are
    // reported complete. A poll cut short in its wait is not among the result's polls: the pulled
    // cable row writes two polls and counts one.
    hooks.stopRequested = [&] { return stopAfter >= 0 && polls >= stopAfter; };
    hooks.showAllPolls = [&] { return showAll; };
    hooks.line = [&](const QString& t, PollCycle::Colour) { printed << t; };
    hooks.polled = [&](const PollCycle::Poll&) { ++polls; };
    // Taken before the run because the "busy" row begins with the line claimed. The comparison at
    // the end thus checks two rules: a run frees a line it took, and a refused run leaves another
    // owner's claim in place.
    const bool busy = rig.state.line_claimed;
    const PollCycle::Result r = PollCycle(rig.state, rig.link, hooks).run(settings);

    QCOMPARE(r.end, end);
    QCOMPARE(r.refusal, refusal);
    QCOMPARE((QList<int>{r.passes, r.polls, r.valid, r.unknown, r.timeouts}), counts);
    QCOMPARE(r.text, expand(text, rig));
    // The expected messages use the same placeholder as the text, and are expanded after the run
    // for the same reason.
    for (QString& s : shown)
        s = expand(s, rig);
    QCOMPARE(rig.prompter.shown, shown);
    QCOMPARE(printed, lines);
    QCOMPARE(hex(rig.written()), written);
    // Whatever the end, the polling flag must be down and the timer stopped, or the next exchange
    // would meet a state left over from this one.
    QVERIFY(!rig.state.polling);
    QCOMPARE(rig.state.line_claimed, busy);
    QVERIFY(!rig.state.Timer5.active());
}

void TestTestResults::hardwareTest_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<profile::Profile>("profile");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QString>("disturb");
    QTest::addColumn<TestEnd>("end");
    QTest::addColumn<TestRefusal>("refusal");
    QTest::addColumn<QList<int>>("counts");  // passes, steps
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QByteArray>("written");

    // V is 56 and T is 54 in the written bytes. The waits of 200 and 100 ms make a pass last about
    // 300 ms, and the times of the disturbances below are chosen against that.
    const profile::Profile two = steps({{"Ident", "V", "200"}, {"Clock", "T", "100"}});
    // A delay of 0 means a single pass, which ends as Finished. Without a network each command
    // goes out followed by CR.
    QTest::newRow("one pass") << false << two << 0 << "" << TestEnd::Finished << TestRefusal::None << QList<int>{1, 2}
                              << "" << QStringList{} << QStringList{"Ident", "Clock"} << QByteArray("56 0D 54 0D");
    QTest::newRow("one pass framed for address 3")
        << true << two << 0 << "" << TestEnd::Finished << TestRefusal::None << QList<int>{1, 2} << "" << QStringList{}
        << QStringList{"Ident", "Clock"} << QByteArray("83 02 56 03 83 02 54 03");
    // A delay above 0 repeats the profile. The third step is the first of the second pass, hence
    // two passes and three steps.
    QTest::newRow("stopped in the second pass")
        << false << two << 500 << "stop 3" << TestEnd::Stopped << TestRefusal::None << QList<int>{2, 3} << ""
        << QStringList{} << QStringList{"Ident", "Clock", "Ident"} << QByteArray("56 0D 54 0D 56 0D");
    // The stop is still honoured after the last step, so the result is Stopped although every step
    // of the pass has run.
    QTest::newRow("stopped after a one-pass test's last step")
        << false << two << 0 << "stop 2" << TestEnd::Stopped << TestRefusal::None << QList<int>{1, 2} << ""
        << QStringList{} << QStringList{"Ident", "Clock"} << QByteArray("56 0D 54 0D");
    // 100 ms falls inside the first step's wait of 200. The step counts although its wait was cut,
    // unlike a poll in the poll cycle, and the second command is never sent.
    QTest::newRow("cable pulled in a wait")
        << false << two << 0 << "unplug 100" << TestEnd::PortLost << TestRefusal::None << QList<int>{1, 1} << Lost
        << QStringList{Lost} << QStringList{"Ident"} << QByteArray("56 0D");
    // The pass ends at about 300 ms and the delay would last until about 1300, so 800 falls
    // between passes. The next pass is not counted yet, whereas the poll cycle counts a pass
    // before its delay.
    QTest::newRow("program ends between passes")
        << false << two << 1000 << "abort 800" << TestEnd::Aborted << TestRefusal::None << QList<int>{1, 2} << ""
        << QStringList{} << QStringList{"Ident", "Clock"} << QByteArray("56 0D 54 0D");

    auto refused = [&](const char* name, profile::Profile p, const char* why, TestRefusal r, QString text,
                       QStringList shown) {
        QTest::newRow(name) << false << p << 0 << why << TestEnd::Refused << r << QList<int>{0, 0} << text << shown
                            << QStringList{} << QByteArray();
    };
    const QString badWait = QStringLiteral("The wait of step 2 must be a number of milliseconds from 0 to 32767");
    // Step numbers in the message start at 1. The first step is valid, yet nothing is written: the
    // whole profile is checked before any command goes out.
    refused("a wait too long", steps({{"A", "A", "0"}, {"B", "B", "40000"}}), "", TestRefusal::BadProfile, badWait,
            {badWait});
    refused("port closed", two, "closed", TestRefusal::PortClosed, "", {"Comm port is not open"});
    // These rows run without a network, so a usable Reader Address is demanded even when no
    // command would be framed with it.
    refused("address unusable", two, "address", TestRefusal::NoAddress, "", {"A Network address has not been set"});
    refused("line busy", two, "busy", TestRefusal::LineBusy, "", {});
}

void TestTestResults::hardwareTest()
{
    QFETCH(bool, net);
    QFETCH(profile::Profile, profile);
    QFETCH(int, delay);
    QFETCH(QString, disturb);
    QFETCH(TestEnd, end);
    QFETCH(TestRefusal, refusal);
    QFETCH(QList<int>, counts);
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, captions);
    QFETCH(QByteArray, written);

    LineRig rig(readers(net, {3}));
    // The address is set before the disturbance, so that the "address" row can replace it with its
    // unusable one.
    QVERIFY(rig.setNetwork(net, 3));
    int stopAfter = -1;
    if (!disturb.isEmpty())
        ::disturb(rig, disturb, stopAfter);
    const bool busy = rig.state.line_claimed;
    QStringList ran;
    HardwareTest::Hooks hooks;
    // The captions gathered by the step hook serve as the step count, so "stop 2" takes effect
    // once two captions have been reported.
    hooks.stopRequested = [&] { return stopAfter >= 0 && ran.size() >= stopAfter; };
    hooks.step = [&](const QByteArray& caption) { ran << QString::fromLatin1(caption); };
    const HardwareTest::Result r = HardwareTest(rig.state, rig.link, hooks).run(profile, delay);

    QCOMPARE(r.end, end);
    QCOMPARE(r.refusal, refusal);
    QCOMPARE((QList<int>{r.passes, r.steps}), counts);
    QCOMPARE(r.text, expand(text, rig));
    for (QString& s : shown)
        s = expand(s, rig);
    QCOMPARE(rig.prompter.shown, shown);
    QCOMPARE(ran, captions);
    QCOMPARE(hex(rig.written()), written);
    QVERIFY(!rig.state.testing);
    QCOMPARE(rig.state.line_claimed, busy);
}

void TestTestResults::hardwareTestFromItsFile_data()
{
    QTest::addColumn<QByteArray>("file");  // "<none>": no file
    QTest::addColumn<std::optional<int>>("delay");
    QTest::addColumn<TestEnd>("end");
    QTest::addColumn<TestRefusal>("refusal");
    QTest::addColumn<QString>("text");  // {path}: the profile's path; ending in CR: the start of the text
    QTest::addColumn<QByteArray>("written");

    // The good file comes from the program's own profile writer, so this row also checks that what
    // it writes can be read back and run.
    const QByteArray good = profile::write(steps({{"A", "A", "0"}}));
    QTest::newRow("read and run") << good << std::optional<int>(0) << TestEnd::Finished << TestRefusal::None << ""
                                  << QByteArray("41 0D");
    QTest::newRow("no delay") << good << std::optional<int>() << TestEnd::Refused << TestRefusal::BadDelay
                              << "Continuous Test Delay must be a number of milliseconds from 0 to 32767"
                              << QByteArray();
    // Only the part up to the CR is compared; whatever reason follows it is not pinned down here.
    QTest::newRow("no file") << QByteArray("<none>") << std::optional<int>(0) << TestEnd::Refused
                             << TestRefusal::BadProfile << "Unable to read file {path}\r" << QByteArray();
    // The file has 22 lines where a profile needs 30, and the message must give both numbers.
    QTest::newRow("short file") << QByteArray("A\r\n").repeated(22) << std::optional<int>(0) << TestEnd::Refused
                                << TestRefusal::BadProfile
                                << "The profile {path} has 22 of the 30 lines a profile holds" << QByteArray();
}

// Start's own checks: the delay first, the profile read afresh after the port
// and address; each refusal's text is the one shown.
void TestTestResults::hardwareTestFromItsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(std::optional<int>, delay);
    QFETCH(TestEnd, end);
    QFETCH(TestRefusal, refusal);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    TempFiles files;
    const QString path = files.dir.filePath(QStringLiteral("wtest.txt"));
    if (file != "<none>")
        files.file(QStringLiteral("wtest.txt"), file);
    LineRig rig(readers(false, {0}));
    QVERIFY(rig.setNetwork(false, 0));
    // -1 stands for a hook that was never called; no row uses it as a delay.
    int accepted = -1;
    HardwareTest::Hooks hooks;
    hooks.accepted = [&](int ms) { accepted = ms; };
    const HardwareTest::Result r = HardwareTest(rig.state, rig.link, hooks).run({path, delay});

    QCOMPARE(r.end, end);
    QCOMPARE(r.refusal, refusal);
    // The temporary folder's path is known only at run time, so the table holds a placeholder.
    text.replace(QLatin1String("{path}"), path);
    if (text.endsWith(QLatin1Char('\r')))
        QVERIFY2(r.text.startsWith(text), qPrintable(r.text));
    else
        QCOMPARE(r.text, text);
    // In these rows the result's text and the message shown are the same, or both are absent. This
    // would not hold for a closed port, which shows a message but leaves the text empty.
    QCOMPARE(rig.prompter.shown, r.text.isEmpty() ? QStringList{} : QStringList{r.text});
    QCOMPARE(hex(rig.written()), written);
    // The hook reports that the delay was accepted, not that the test ran: it is also called, with
    // 0, in the rows refused for their profile. Only the row without a delay leaves -1.
    QCOMPARE(accepted, delay.value_or(-1));
}

// Supplies main() with an application object and runs the slots. The moc output has to be included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestTestResults)
#include "tst_testresults.moc"
