// The Protocol Test screen as a widget on a simulated multidrop line, on
// virtual time: the poll frames and their pacing, the three kinds of answer
// with their lines, colours and ACKs, the 30-line display, Stop, the range
// messages, Reset All Readers, and the figures per address.

#include "rig.h"
#include "testtools/ui/pollstatsmodel.h"
#include "testtools/ui/prottestscreen.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

using namespace orv;
using namespace orv::test;

namespace {
const QString Green = QStringLiteral("#00ff00");
const QString Red = QStringLiteral("#ff0000");
const QString Black = QStringLiteral("#000000");

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

/// A multidrop line with readers at these addresses, answering polls so.
sim::Line::Config line(QMap<int, sim::PollAnswer> answers)
{
    sim::Line::Config c = readers(true, answers.keys());
    c.pollAnswers = answers;
    return c;
}

/// The window on the Protocol Test screen over a line, with every frame the
/// readers receive timed, and the cycle stopped after a number of polls.
struct PollRig : ScreenRig {
    explicit PollRig(sim::Line::Config c) : ScreenRig(std::move(c), 1, QStringLiteral("prottest"))
    {
        screen = find<ProtTestScreen>(QStringLiteral("prottest"));
        if (!screen)
            QTest::qFail("no Protocol Test screen", __FILE__, __LINE__);
        line.onFrame = [this](const QByteArray& f) {
            frames << hex(f);
            times << pump.nowMs();
            if (f.size() == 4 && f[2] == '?' && ++polls >= stopAfter)
                state.poll_stop = true;
        };
    }
    /// Fills the four boxes and starts; returns when the cycle has ended.
    void poll(int first, int last, int delay, int timeout, int count, bool showAll = false)
    {
        QVERIFY(type(*this, "Text8", QString::number(first)));
        QVERIFY(type(*this, "Text9", QString::number(last)));
        QVERIFY(type(*this, "Text24", QString::number(delay)));
        QVERIFY(type(*this, "Text25", QString::number(timeout)));
        QVERIFY(tick(*this, "Check13", showAll ? Qt::Checked : Qt::Unchecked));
        polls = 0;
        stopAfter = count;
        frames.clear();
        times.clear();
        clearWritten();
        start = pump.nowMs();
        QVERIFY(click(QStringLiteral("Command86")));
    }
    QStringList lines() const
    {
        QStringList out;
        const QTextDocument* doc = screen->display()->document();
        if (doc->isEmpty())
            return out;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            out << b.text();
        return out;
    }
    QStringList colours() const
    {
        QStringList out;
        const QTextDocument* doc = screen->display()->document();
        if (doc->isEmpty())
            return out;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            out << b.begin().fragment().charFormat().foreground().color().name();
        return out;
    }
    /// Each frame the readers received with its time from the Start click.
    QStringList timedFrames() const
    {
        QStringList out;
        for (int i = 0; i < frames.size(); ++i)
            out << QStringLiteral("%1 %2").arg(times[i] - start).arg(QString::fromLatin1(frames[i]));
        return out;
    }

    ProtTestScreen* screen = nullptr;
    int polls = 0;
    int stopAfter = 1;
    qint64 start = 0;
    QList<QByteArray> frames;
    QList<qint64> times;
};
}  // namespace

class TestProtTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls();
    void pollFrameForOneAddress();
    void answers_data();
    void answers();
    void unknownAndTimeoutKeepTheLastColour();
    void pacing();
    void thirtyLinesThenAFreshDisplay();
    void stopFinishesThePollInProgress();
    void guardAndSecondStartWhilePolling();
    void rangeMessages_data();
    void rangeMessages();
    void timeoutZeroIsTheShortest();
    void resetAllReaders();
    void closingTheWindowEndsTheCycle();
    void figuresPerAddress();
    void figuresChangeNothingOnTheLine();
    void figuresFitTheWindow();
    void statusShowsThePass();
    void escapeStopsAsF2Does_data();
    void escapeStopsAsF2Does();
    void escapeWhileIdleDoesNothing();
};

void TestProtTest::controls()
{
    PollRig rig(line({{1, sim::PollAnswer::Eot}}));
    const std::pair<const char*, const char*> named[] = {
        {"Text8", "Addresses to Poll"}, {"Text9", "thru"},
        {"Text24", "Poll Delay (ms)"},  {"Text25", "Poll Timeout (ms)"},
        {"Check13", "Show all Polls"},  {"Command86", "F1 Start"},
        {"Command87", "F2 Stop"},       {"Command92", "Reset All Readers"},
        {"CommandCopy", "Copy"},        {"CheckFigures", "Figures per Address"},
        {"protdisp", "Poll display"},   {"figures", "Figures per Address"}};
    for (const auto& [name, label] : named) {
        auto* w = rig.find<QWidget>(QLatin1String(name));
        QVERIFY2(w, name);
        QCOMPARE(accessibleName(w), QLatin1String(label));
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, name);
    }
    // The boxes take digits only, five at most.
    auto* text8 = rig.find<QLineEdit>(QStringLiteral("Text8"));
    text8->clear();
    QTest::keyClicks(text8, QStringLiteral("1a-2 345678"));
    QCOMPARE(text8->text(), QStringLiteral("12345"));
    QVERIFY(rig.screen->display()->isReadOnly());
}

void TestProtTest::pollFrameForOneAddress()
{
    // First 5, last 5: reader 5 again and again.
    PollRig rig(line({{5, sim::PollAnswer::Silent}}));
    rig.poll(5, 5, 0, 10, 3);
    QCOMPARE(rig.frames,
             (QList<QByteArray>{"85 02 3F 03", "06", "06", "85 02 3F 03", "06", "06", "85 02 3F 03", "06", "06"}));
    QCOMPARE(rig.state.polling, false);
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestProtTest::answers_data()
{
    QTest::addColumn<int>("answer");  // sim::PollAnswer, or -1: no reader there
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QByteArray>("written");  // after the poll frame

    using A = sim::PollAnswer;
    const QByteArray frame = "81 02 3F 03";
    for (const bool all : {false, true}) {
        const QString m = QLatin1String(all ? " all" : "");
        // Valid answers are always shown, with one ACK back.
        QTest::newRow(qPrintable("EOT green" + m))
            << int(A::Eot) << all << QStringList{"Unit 001^B^DOK^C"} << QStringList{Green} << frame + " 06";
        QTest::newRow(qPrintable("SOH red" + m))
            << int(A::Soh) << all << QStringList{"Unit 001^B^AOK^C"} << QStringList{Red} << frame + " 06";
        QTest::newRow(qPrintable("other black" + m))
            << int(A::Plain) << all << QStringList{"Unit 001^BAOK^C"} << QStringList{Black} << frame + " 06";
    }
    // Not an answer: two ACKs; a line only with Show all Polls.
    QTest::newRow("ACK only") << int(A::AckOnly) << false << QStringList{} << QStringList{} << frame + " 06 06";
    QTest::newRow("ACK only all") << int(A::AckOnly) << true << QStringList{"Unit 001Unknown Response"}
                                  << QStringList{Black} << frame + " 06 06";
    QTest::newRow("no ACK") << int(A::Garbled) << false << QStringList{} << QStringList{} << frame + " 06 06";
    QTest::newRow("no ACK all") << int(A::Garbled) << true << QStringList{"Unit 001Unknown Response"}
                                << QStringList{Black} << frame + " 06 06";
    // A time-out: two ACKs without Show all Polls; with it a line and nothing sent.
    QTest::newRow("silent") << int(A::Silent) << false << QStringList{} << QStringList{} << frame + " 06 06";
    QTest::newRow("silent all") << int(A::Silent) << true << QStringList{"Unit 001 TIMEOUT"} << QStringList{Black}
                                << frame;
    QTest::newRow("nobody there all") << -1 << true << QStringList{"Unit 001 TIMEOUT"} << QStringList{Black} << frame;
}

void TestProtTest::answers()
{
    QFETCH(int, answer);
    QFETCH(bool, showAll);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, colours);
    QFETCH(QByteArray, written);
    QMap<int, sim::PollAnswer> answers{{answer < 0 ? 9 : 1, sim::PollAnswer(qMax(0, answer))}};
    PollRig rig(line(answers));
    rig.poll(1, 1, 0, 100, 1, showAll);
    QCOMPARE(hex(rig.written()), written);
    QCOMPARE(rig.lines(), lines);
    QCOMPARE(rig.colours(), colours);
    QCOMPARE(rig.state.prot_lines, int(lines.size()));
    QCOMPARE(rig.state.polling, false);
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestProtTest::unknownAndTimeoutKeepTheLastColour()
{
    using A = sim::PollAnswer;
    PollRig rig(line({{1, A::Soh}, {2, A::Garbled}, {3, A::Silent}, {4, A::Eot}, {5, A::AckOnly}}));
    rig.poll(1, 5, 0, 50, 5, true);
    QCOMPARE(rig.lines(), (QStringList{"Unit 001^B^AOK^C", "Unit 002Unknown Response", "Unit 003 TIMEOUT",
                                       "Unit 004^B^DOK^C", "Unit 005Unknown Response"}));
    QCOMPARE(rig.colours(), (QStringList{Red, Red, Red, Green, Green}));
    // The drawing colour outlives a new Start and its cleared display.
    rig.poll(3, 3, 0, 50, 1, true);
    QCOMPARE(rig.lines(), QStringList{"Unit 003 TIMEOUT"});
    QCOMPARE(rig.colours(), QStringList{Green});
}

void TestProtTest::pacing()
{
    // The delay before each poll, the time-out, the two 30 ms pauses of an
    // ACK-only answer, and the 30 ms of a valid one.
    using A = sim::PollAnswer;
    PollRig rig(line({{1, A::Silent}, {2, A::AckOnly}, {3, A::Eot}}));
    rig.poll(1, 3, 100, 200, 3);
    QCOMPARE(rig.timedFrames(), (QStringList{"100 81 02 3F 03", "300 06", "300 06",  // time-out
                                             "400 82 02 3F 03", "461 06", "461 06",  // ACK, 30 + 30 ms
                                             "561 83 02 3F 03", "592 06"}));         // answer, 30 ms
}

void TestProtTest::thirtyLinesThenAFreshDisplay()
{
    PollRig rig(line({{7, sim::PollAnswer::Eot}}));
    rig.poll(7, 7, 0, 100, 30);
    QCOMPARE(rig.lines().size(), 30);
    QCOMPARE(rig.state.prot_lines, 30);
    rig.stopAfter = 31;
    rig.polls = 0;
    // The 31st line starts a fresh display and is printed at the top.
    rig.poll(7, 7, 0, 100, 31);
    QCOMPARE(rig.lines(), QStringList{"Unit 007^B^DOK^C"});
    QCOMPARE(rig.state.prot_lines, 1);
}

void TestProtTest::stopFinishesThePollInProgress()
{
    // Stop pressed while waiting for an answer: the wait ends by its time-out,
    // that poll is finished with its ACKs, then polling stops.
    PollRig rig(line({{1, sim::PollAnswer::Silent}}));
    rig.pump.at(rig.pump.nowMs() + 150, [&] { QVERIFY(rig.click(QStringLiteral("Command87"))); });
    rig.poll(1, 1, 100, 100, 1000);
    QCOMPARE(rig.timedFrames(), (QStringList{"100 81 02 3F 03", "200 06", "200 06"}));
    QCOMPARE(rig.state.polling, false);
    QVERIFY(!rig.state.Timer5.active());
    // F2 stops as well.
    rig.pump.at(rig.pump.nowMs() + 50, [&] { QTest::keyClick(rig.window->windowHandle(), Qt::Key_F2); });
    rig.poll(1, 1, 100, 100, 1000);
    QCOMPARE(rig.timedFrames(), (QStringList{"100 81 02 3F 03", "200 06", "200 06"}));
}

void TestProtTest::guardAndSecondStartWhilePolling()
{
    PollRig rig(line({{1, sim::PollAnswer::Eot}, {2, sim::PollAnswer::Silent}}));
    QStringList during;
    rig.pump.at(rig.pump.nowMs() + 250, [&] {
        // A second Start is ignored; the menu refuses to leave; a transfer
        // is kept off the line.
        QVERIFY(rig.click(QStringLiteral("Command86")));
        rig.window->Label38_Click(0);
        during << QString::number(rig.state.cur_screen) << QString::number(rig.state.lineBusy());
    });
    rig.poll(1, 2, 100, 100, 4, true);
    QCOMPARE(rig.prompter.shown, QStringList{"Polling must be stopped before changing screens"});
    QCOMPARE(during, (QStringList{"7", "1"}));
    QCOMPARE(rig.lines(),
             (QStringList{"Unit 001^B^DOK^C", "Unit 002 TIMEOUT", "Unit 001^B^DOK^C", "Unit 002 TIMEOUT"}));
    QCOMPARE(rig.screen->figuresModel()->stats().rows().value(0).polls, 2);
    QVERIFY(!rig.state.lineBusy());
    // Stopped: the menu works again.
    rig.window->Label38_Click(0);
    QCOMPARE(rig.state.cur_screen, 3);
}

void TestProtTest::rangeMessages_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message");
    QTest::newRow("first above last") << QStringList{"3", "2", "100", "100"}
                                      << QStringLiteral("Invalid Addresses selected for poll");
    QTest::newRow("last 127") << QStringList{"0", "127", "100", "100"} << QStringLiteral("Address must be < 127");
    QTest::newRow("first empty") << QStringList{"", "2", "100", "100"}
                                 << QStringLiteral("Invalid Addresses selected for poll");
    QTest::newRow("last too big for a number")
        << QStringList{"0", "99999", "100", "100"} << QStringLiteral("Invalid Addresses selected for poll");
    QTest::newRow("delay empty") << QStringList{"0", "2", "", "100"}
                                 << QStringLiteral("Poll Delay (ms) must be a number from 0 to 32767");
    QTest::newRow("timeout too big") << QStringList{"0", "2", "100", "40000"}
                                     << QStringLiteral("Poll Timeout (ms) must be a number from 0 to 32767");
}

void TestProtTest::rangeMessages()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    PollRig rig(line({{1, sim::PollAnswer::Eot}}));
    // Lines of an earlier cycle are cleared before the checks.
    rig.poll(1, 1, 0, 100, 1);
    QCOMPARE(rig.lines().size(), 1);
    rig.clearWritten();
    const char* names[] = {"Text8", "Text9", "Text24", "Text25"};
    for (int i = 0; i < 4; ++i)
        QVERIFY(type(rig, names[i], boxes[i]));
    QVERIFY(rig.click(QStringLiteral("Command86")));
    QCOMPARE(rig.prompter.shown, QStringList{message});
    QCOMPARE(hex(rig.written()), QByteArray());
    QVERIFY(rig.lines().isEmpty());
    QCOMPARE(rig.state.polling, false);
}

void TestProtTest::timeoutZeroIsTheShortest()
{
    PollRig rig(line({{1, sim::PollAnswer::Silent}}));
    rig.poll(1, 1, 0, 0, 2, true);
    QCOMPARE(rig.timedFrames(), (QStringList{"0 81 02 3F 03", "1 81 02 3F 03"}));
    QCOMPARE(rig.lines(), (QStringList{"Unit 001 TIMEOUT", "Unit 001 TIMEOUT"}));
}

void TestProtTest::resetAllReaders()
{
    PollRig rig(line({{1, sim::PollAnswer::Eot}, {2, sim::PollAnswer::Eot}}));
    QVERIFY(rig.click(QStringLiteral("Command92")));
    QCOMPARE(hex(rig.written()), QByteArray("00 55 0D FF 02 00 55 03"));
    QVERIFY(rig.prompter.shown.isEmpty());
    // Every reader on the line took the reset.
    QCOMPARE(rig.line.reader(1).settings[QByteArray(1, '\0') + "U"], QByteArray("1"));
    QCOMPARE(rig.line.reader(2).settings[QByteArray(1, '\0') + "U"], QByteArray("1"));

    // A closed port: the message, nothing sent, for Reset and Start alike.
    rig.link.closecomm();
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command92")));
    QVERIFY(rig.click(QStringLiteral("Command86")));
    QCOMPARE(rig.prompter.shown, (QStringList{"Comm port is not open", "Comm port is not open"}));
    QCOMPARE(hex(rig.written()), QByteArray());
}

void TestProtTest::closingTheWindowEndsTheCycle()
{
    PollRig rig(line({{1, sim::PollAnswer::Silent}}));
    // Quitting at once (a second close request or signal while it stops).
    rig.pump.at(rig.pump.nowMs() + 150, [&] { rig.window->quitNow(); });
    rig.poll(1, 1, 100, 100, 1000, true);
    // The wait returned aborted: no line, no ACK, no message.
    QCOMPARE(rig.frames, QList<QByteArray>{"81 02 3F 03"});
    QVERIFY(rig.lines().isEmpty());
    QCOMPARE(rig.state.polling, false);
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestProtTest::figuresPerAddress()
{
    using A = sim::PollAnswer;
    PollRig rig(line({{2, A::Soh}, {3, A::Garbled}, {4, A::Silent}}));
    rig.poll(2, 4, 0, 100, 6);
    const PollStatsModel* model = rig.screen->figuresModel();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Time-outs"));
    // The reader answers 1 ms after the poll frame.
    const QByteArray csv = "Address,Polls,Valid,Unknown,Time-outs,Last Status,Min (ms),Mean (ms),Max (ms)\r\n"
                           "002,2,2,0,0,01,1,1.0,1\r\n"
                           "003,2,0,2,0,,1,1.0,1\r\n"
                           "004,2,0,0,2,,,,\r\n";
    QCOMPARE(model->stats().csv(), csv);
    QCOMPARE(model->index(0, 5).data(Qt::AccessibleTextRole).toString(), QStringLiteral("01"));
    QVERIFY(rig.click(QStringLiteral("CommandCopy")));
    QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(csv));
    // Rows and cells are there for a screen reader.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(rig.screen->figures());
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->tableInterface()->rowCount(), 3);
    QCOMPARE(table->tableInterface()->cellAt(1, 3)->text(QAccessible::Name), QStringLiteral("2"));
    // Kept after Stop; a new Start begins afresh.
    rig.poll(4, 4, 0, 100, 1);
    QCOMPARE(model->stats().csv(), QByteArray("Address,Polls,Valid,Unknown,Time-outs,Last Status,Min (ms),Mean (ms),"
                                              "Max (ms)\r\n004,1,0,0,1,,,,\r\n"));
}

void TestProtTest::figuresChangeNothingOnTheLine()
{
    using A = sim::PollAnswer;
    const auto c = line({{1, A::Eot}, {2, A::Silent}, {3, A::AckOnly}});
    QStringList shown;
    QStringList hidden;
    {
        PollRig rig(c);
        QVERIFY(rig.find<QTableView>(QStringLiteral("figures"))->isVisible());
        rig.poll(1, 3, 20, 50, 9, true);
        shown = rig.timedFrames();
    }
    {
        PollRig rig(c);
        QVERIFY(tick(rig, "CheckFigures", Qt::Unchecked));
        QVERIFY(!rig.find<QTableView>(QStringLiteral("figures"))->isVisible());
        rig.poll(1, 3, 20, 50, 9, true);
        hidden = rig.timedFrames();
    }
    QCOMPARE(shown.size(), 9 + 3 * 1 + 3 * 2);  // polls, one ACK per answer, two per unknown
    QCOMPARE(hidden, shown);
}

void TestProtTest::figuresFitTheWindow()
{
    // At the window's default size every column of the figures is in sight,
    // also once the rows hold figures, and the table lies inside the window.
    using A = sim::PollAnswer;
    PollRig rig(line({{1, A::Eot}, {2, A::Soh}, {3, A::Garbled}}));
    rig.poll(0, 3, 0, 50, 40, true);
    QCoreApplication::processEvents();
    QCOMPARE(rig.window->size(), QSize(MainWindow::WindowWidthPx, 560));
    QTableView* figures = rig.screen->figures();
    QVERIFY(figures->isVisible());
    QCOMPARE(figures->model()->rowCount(), 4);
    const QHeaderView* header = figures->horizontalHeader();
    const int width = figures->viewport()->width();
    for (int c = 0; c < header->count(); ++c) {
        const QString heading = figures->model()->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        QVERIFY2(header->sectionViewportPosition(c) >= 0, qPrintable(heading));
        QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <= width, qPrintable(heading));
        // No column is narrower than what it shows.
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(heading));
    }
    QCOMPARE(figures->horizontalScrollBar()->maximum(), 0);
    const QRect inWindow(figures->mapTo(rig.window, QPoint(0, 0)), figures->size());
    QVERIFY(rig.window->rect().contains(inWindow));
    // A heading is read out and copied on one line.
    QCOMPARE(figures->model()->headerData(5, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QStringLiteral("Last Status"));
}

void TestProtTest::statusShowsThePass()
{
    // Two silent readers: a poll takes 100 ms of delay and 100 ms of time-out,
    // a pass over both 400 ms. The fifth poll is the first of the third pass.
    PollRig rig(line({{1, sim::PollAnswer::Silent}, {2, sim::PollAnswer::Silent}}));
    QLabel* status = rig.find<QLabel>(QStringLiteral("PollStatus"));
    QVERIFY(status);
    QCOMPARE(status->text(), QString());
    QStringList seen;
    for (const qint64 at : {50, 350, 450, 850}) {
        rig.pump.at(rig.pump.nowMs() + at, [&] { seen << status->text() << accessibleName(status); });
    }
    const QList<QWidget*> row = {
        rig.find<QWidget>(QStringLiteral("Command86")), rig.find<QWidget>(QStringLiteral("Command87")),
        rig.find<QWidget>(QStringLiteral("CommandCopy")), rig.find<QWidget>(QStringLiteral("Command92"))};
    QList<QRect> before;
    for (QWidget* w : row)
        before << w->geometry();
    QList<QRect> during;
    rig.pump.at(rig.pump.nowMs() + 850, [&] {
        for (QWidget* w : row)
            during << w->geometry();
        // A second Start while the cycle runs is ignored and leaves the pass shown.
        QVERIFY(rig.click(QStringLiteral("Command86")));
        seen << status->text();
    });
    rig.poll(1, 2, 100, 100, 5);
    const QString pass1 = QStringLiteral("Running: pass 1");
    const QString pass2 = QStringLiteral("Running: pass 2");
    const QString pass3 = QStringLiteral("Running: pass 3");
    QCOMPARE(seen, (QStringList{pass1, pass1, pass1, pass1, pass2, pass2, pass3, pass3, pass3}));
    // The buttons beside it keep their places and sizes.
    QCOMPARE(during, before);
    QCOMPARE(status->text(), QString());
    QCOMPARE(accessibleName(status), QString());
    QVERIFY(!rig.state.polling);
    // A refused Start shows nothing; a new Start counts afresh.
    QVERIFY(type(rig, "Text8", QStringLiteral("3")));
    QVERIFY(rig.click(QStringLiteral("Command86")));
    QCOMPARE(rig.prompter.shown, QStringList{"Invalid Addresses selected for poll"});
    QCOMPARE(status->text(), QString());
    seen.clear();
    rig.pump.at(rig.pump.nowMs() + 5, [&] { seen << status->text(); });
    rig.poll(1, 1, 10, 10, 1);
    QCOMPARE(seen, QStringList{pass1});
    QCOMPARE(status->text(), QString());
}

void TestProtTest::escapeStopsAsF2Does_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestProtTest::escapeStopsAsF2Does()
{
    // Pressed while waiting for an answer: that poll ends with its two ACKs,
    // then nothing more goes out, whichever key it was.
    QFETCH(int, key);
    PollRig rig(line({{1, sim::PollAnswer::Silent}}));
    rig.pump.at(rig.pump.nowMs() + 150, [&] { QTest::keyClick(rig.window->windowHandle(), Qt::Key(key)); });
    rig.poll(1, 1, 100, 100, 1000);
    QCOMPARE(rig.timedFrames(), (QStringList{"100 81 02 3F 03", "200 06", "200 06"}));
    QCOMPARE(rig.written(), QByteArray("\x81\x02?\x03\x06\x06"));
    QVERIFY(!rig.state.polling);
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(rig.find<QLabel>(QStringLiteral("PollStatus"))->text(), QString());
}

void TestProtTest::escapeWhileIdleDoesNothing()
{
    // No cycle runs: Esc neither sends nor leaves a Stop behind.
    PollRig rig(line({{1, sim::PollAnswer::Eot}}));
    rig.clearWritten();
    QTest::keyClick(rig.window->windowHandle(), Qt::Key_Escape);
    QCOMPARE(rig.written(), QByteArray());
    QVERIFY(!rig.state.poll_stop);
    QCOMPARE(rig.state.cur_screen, screencode::ProtocolTest);
    QCOMPARE(rig.prompter.shown, QStringList());
}

QTEST_MAIN(TestProtTest)
#include "tst_prottest.moc"
