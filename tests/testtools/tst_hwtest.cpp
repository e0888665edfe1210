// The W Hardware Test screen and the profile editor as widgets on a simulated
// line, on virtual time: the steps' bytes in both modes, code 130, a blank
// caption ending the pass, waits and the delay between passes, Stop,
// received data shown as it arrives, and the profile files the editor saves
// and loads.

#include "fulldisk.h"
#include "pathidentity.h"
#include "rig.h"
#include "specialfiles.h"
#include "tempfiles.h"
#include "testtools/ui/hwtestscreen.h"
#include "testtools/ui/profileeditor.h"
#include "testtools/ui/receivebox.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

/// A profile of these steps (caption, command, wait); the rest empty.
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

/// The window on the W Hardware Test screen, its profile in a temporary
/// folder, every frame the reader receives timed.
struct TestRig : ScreenRig {
    TestRig(bool net, int address) : ScreenRig(readers(net, {address}), address, QStringLiteral("test"))
    {
        screen = find<HwTestScreen>(QStringLiteral("test"));
        if (!screen)
            QTest::qFail("no W Hardware Test screen", __FILE__, __LINE__);
        state.testprofilefile = files.dir.filePath(QStringLiteral("wtest.txt"));
        line.onFrame = [this](const QByteArray& f) {
            frames << hex(f);
            times << pump.nowMs() - start;
        };
    }
    void useProfile(const profile::Profile& p) { files.file(QStringLiteral("wtest.txt"), profile::write(p)); }
    void run(const QString& delay = QStringLiteral("0"))
    {
        QVERIFY(type(*this, "Text28", delay));
        frames.clear();
        times.clear();
        clearWritten();
        start = pump.nowMs();
        QVERIFY(click(QStringLiteral("Command25")));
    }
    QStringList timedFrames() const
    {
        QStringList out;
        for (int i = 0; i < frames.size(); ++i)
            out << QStringLiteral("%1 %2").arg(times[i]).arg(QString::fromLatin1(frames[i]));
        return out;
    }
    QString stepsShown() const { return screen->stepsLabel()->text(); }

    TempFiles files;
    HwTestScreen* screen = nullptr;
    qint64 start = 0;
    QList<QByteArray> frames;
    QList<qint64> times;
};
}  // namespace

class TestHwTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls();
    void stepBytes_data();
    void stepBytes();
    void blankCaptionEndsThePass();
    void waitsAndPasses();
    void stopDuringAStep();
    void statusShowsThePass();
    void escapeStopsAsF2Does_data();
    void escapeStopsAsF2Does();
    void escapeWhileIdleDoesNothing();
    void escapeInTerminalModeGoesToTheReader();
    void stopDuringThePauseBetweenPasses();
    void receivedDataShowsAsItArrives();
    void refusals_data();
    void refusals();
    void secondStartIgnoredAndScreensMayChange();
    void transfersRefusedWhileTheTestRuns();
    void closingTheWindowEndsTheTest();
    void editorControls();
    void saveAndLoadRoundTrip();
    void editorFailures();
    void editorSaveThatCannotBeWritten_data();
    void editorSaveThatCannotBeWritten();
    void profilesStopsTheTest();
};

void TestHwTest::controls()
{
    TestRig rig(false, 0);
    const std::pair<const char*, const char*> named[] = {
        {"Command25", "F1  Start"}, {"Command93", "F2  Stop"},           {"Command19", "Profiles"},
        {"Command94", "Clear"},     {"Text28", "Continuous Test Delay"}, {"Text29", "Received Data"}};
    for (const auto& [name, label] : named) {
        auto* w = rig.find<QWidget>(QLatin1String(name));
        QVERIFY2(w, name);
        QCOMPARE(accessibleName(w), QLatin1String(label));
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, name);
    }
    QVERIFY(rig.find<ReceiveBox>(QStringLiteral("Text29")));
    QVERIFY(rig.show(QStringLiteral("test")));
    // The label names the profile, and shows what it names to a screen reader.
    const QString caption = QStringLiteral("Current Profile:   ") + rig.state.testprofilefile;
    QCOMPARE(rig.screen->profileLabel()->text(), caption);
    QCOMPARE(accessibleName(rig.screen->profileLabel()), caption);
}

void TestHwTest::stepBytes_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QStringList>("frames");  // as the reader took them
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("V on, address 3") << true << QByteArray("V") << QStringList{"83 02 56 03"}
                                     << QByteArray("83 02 56 03");
    QTest::newRow("V off") << false << QByteArray("V") << QStringList{"56 0D"} << QByteArray("56 0D");
    QTest::newRow("code 130 as NUL") << false
                                     << QByteArray("D\x82"
                                                   "A")
                                     << QStringList{"44 00 41 0D"} << QByteArray("44 00 41 0D");
    QTest::newRow("empty command on") << true << QByteArray() << QStringList{"83 02 03"} << QByteArray("83 02 03");
    QTest::newRow("empty command off") << false << QByteArray() << QStringList{"0D"} << QByteArray("0D");
}

void TestHwTest::stepBytes()
{
    QFETCH(bool, net);
    QFETCH(QByteArray, command);
    QFETCH(QStringList, frames);
    QFETCH(QByteArray, written);
    TestRig rig(net, 3);
    rig.useProfile(steps({{"Step", command, "0"}}));
    rig.run();
    QCOMPARE(hex(rig.written()), written);
    QStringList got;
    for (const QByteArray& f : rig.frames)
        got << QString::fromLatin1(f);
    QCOMPARE(got, frames);
    QCOMPARE(rig.stepsShown(), QStringLiteral("Step\n"));
    QVERIFY(rig.prompter.shown.isEmpty());
    QVERIFY(!rig.screen->running());
    QVERIFY(!rig.state.lineBusy());
}

void TestHwTest::blankCaptionEndsThePass()
{
    TestRig rig(false, 0);
    rig.useProfile(steps({{"One", "A", "0"},
                          {"Two", "B", "0"},
                          {"Three", "C", "0"},
                          {"  ", "D", "0"},
                          {"Five", "E", "0"},
                          {"Six", "F", "0"}}));
    rig.run();
    QCOMPARE(hex(rig.written()), QByteArray("41 0D 42 0D 43 0D"));
    QCOMPARE(rig.stepsShown(), QStringLiteral("One\nTwo\nThree\n"));

    // A first caption blank: nothing sent; Start only clears the displays.
    rig.screen->receiveBox()->appendText(QStringLiteral("old"));
    rig.useProfile(steps({{"", "A", "0"}, {"Two", "B", "0"}}));
    rig.run();
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(rig.stepsShown(), QString());
    QCOMPARE(rig.screen->receiveBox()->toPlainText(), QString());
}

void TestHwTest::waitsAndPasses()
{
    // A wait of 250 pauses 250 ms (plus the ten yields); letters only pause
    // nothing; a delay of 1000 repeats the pass a second apart until Stop.
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "250"}, {"B", "B", "abc"}, {"C", "C", "12.6"}}));
    // Stop during the second pass's last wait: that pass still ends whole.
    rig.pump.at(rig.pump.nowMs() + 1520, [&] { QVERIFY(rig.click(QStringLiteral("Command93"))); });
    rig.run(QStringLiteral("1000"));
    QCOMPARE(rig.timedFrames(),
             (QStringList{"0 41 0D", "250 42 0D", "250 43 0D", "1263 41 0D", "1513 42 0D", "1513 43 0D"}));
    QCOMPARE(rig.state.test_delay, 1000);
    QVERIFY(!rig.screen->running());
}

void TestHwTest::stopDuringAStep()
{
    // The step's command has gone out; the pass ends after that step.
    TestRig rig(true, 5);
    rig.useProfile(steps({{"A", "A", "500"}, {"B", "B", "0"}}));
    rig.pump.at(rig.pump.nowMs() + 100, [&] { QTest::keyClick(rig.window->windowHandle(), Qt::Key_F2); });
    rig.run(QStringLiteral("0"));
    QCOMPARE(rig.timedFrames(), QStringList{"0 85 02 41 03"});
    QCOMPARE(rig.stepsShown(), QStringLiteral("A\n"));
    QCOMPARE(rig.state.test_stop, true);
}

void TestHwTest::statusShowsThePass()
{
    // Two passes of two 100 ms steps, 300 ms apart; Stop in the second pass.
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "100"}, {"B", "B", "100"}}));
    QLabel* status = rig.screen->statusLabel();
    QCOMPARE(status->objectName(), QStringLiteral("TestStatus"));
    QCOMPARE(status->text(), QString());
    const QList<QWidget*> row = {
        rig.find<QWidget>(QStringLiteral("Command25")), rig.find<QWidget>(QStringLiteral("Command93")),
        rig.find<QWidget>(QStringLiteral("Command19")), rig.find<QWidget>(QStringLiteral("Command94"))};
    QList<QRect> before;
    for (QWidget* w : row)
        before << w->geometry();
    QStringList seen;
    QList<QRect> during;
    for (const qint64 at : {50, 150, 550}) {
        rig.pump.at(rig.pump.nowMs() + at, [&] { seen << status->text() << accessibleName(status); });
    }
    rig.pump.at(rig.pump.nowMs() + 550, [&] {
        for (QWidget* w : row)
            during << w->geometry();
        // A second Start while the test runs is ignored and leaves the pass shown.
        QVERIFY(rig.click(QStringLiteral("Command25")));
        seen << status->text();
        QVERIFY(rig.click(QStringLiteral("Command93")));
    });
    rig.run(QStringLiteral("300"));
    const QString pass1 = QStringLiteral("Running: pass 1");
    const QString pass2 = QStringLiteral("Running: pass 2");
    QCOMPARE(seen, (QStringList{pass1, pass1, pass1, pass1, pass2, pass2, pass2}));
    QCOMPARE(during, before);
    QCOMPARE(status->text(), QString());
    QCOMPARE(accessibleName(status), QString());
    // A new Start counts afresh, and a single pass is cleared at its end too.
    seen.clear();
    rig.pump.at(rig.pump.nowMs() + 50, [&] { seen << status->text(); });
    rig.run(QStringLiteral("0"));
    QCOMPARE(seen, QStringList{pass1});
    QCOMPARE(status->text(), QString());
}

void TestHwTest::escapeStopsAsF2Does_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestHwTest::escapeStopsAsF2Does()
{
    // Pressed during the first step's wait: that step has gone out, the pass
    // ends after it and the test does not repeat.
    QFETCH(int, key);
    TestRig rig(true, 5);
    rig.useProfile(steps({{"A", "A", "500"}, {"B", "B", "0"}}));
    rig.pump.at(rig.pump.nowMs() + 100, [&] { QTest::keyClick(rig.window->windowHandle(), Qt::Key(key)); });
    rig.run(QStringLiteral("1000"));
    QCOMPARE(rig.timedFrames(), QStringList{"0 85 02 41 03"});
    QCOMPARE(rig.written(), QByteArray("\x85\x02\x41\x03"));
    QCOMPARE(rig.stepsShown(), QStringLiteral("A\n"));
    QVERIFY(rig.state.test_stop);
    QVERIFY(!rig.screen->running());
    QCOMPARE(rig.screen->statusLabel()->text(), QString());
}

void TestHwTest::escapeWhileIdleDoesNothing()
{
    TestRig rig(false, 0);
    rig.clearWritten();
    QTest::keyClick(rig.window->windowHandle(), Qt::Key_Escape);
    QCOMPARE(rig.written(), QByteArray());
    QVERIFY(!rig.state.test_stop);
    QCOMPARE(rig.state.cur_screen, screencode::HardwareTest);
}

void TestHwTest::escapeInTerminalModeGoesToTheReader()
{
    // The test runs on while Terminal Mode is shown: Esc typed there is the
    // reader's ESC, not a Stop.
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "300"}}));
    rig.pump.at(rig.pump.nowMs() + 100, [&] {
        QVERIFY(rig.show(QStringLiteral("term")));
        auto* typing = rig.find<QWidget>(QStringLiteral("Text7"));
        QVERIFY(typing);
        typing->setFocus();
        QTest::keyClick(typing, Qt::Key_Escape);
        QVERIFY(rig.screen->running());
    });
    rig.run(QStringLiteral("0"));
    QCOMPARE(rig.written(), QByteArray("A\r\x1b"));
    QVERIFY(!rig.state.test_stop);
}

void TestHwTest::stopDuringThePauseBetweenPasses()
{
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "0"}}));
    rig.pump.at(rig.pump.nowMs() + 300, [&] { QVERIFY(rig.click(QStringLiteral("Command93"))); });
    rig.run(QStringLiteral("1000"));
    QCOMPARE(rig.timedFrames(), QStringList{"0 41 0D"});
}

void TestHwTest::receivedDataShowsAsItArrives()
{
    // The reader answers "V" with its identification; the receive tick shows it
    // during the step's wait, and the end of the pass discards nothing shown.
    TestRig rig(false, 0);
    rig.useProfile(steps({{"Ident", "V", "100"}}));
    QString during;
    rig.pump.at(rig.pump.nowMs() + 50, [&] {
        rig.program->timer3().kick();
        QCoreApplication::processEvents();
        during = rig.screen->receiveBox()->toPlainText();
    });
    rig.run();
    QCOMPARE(during, QStringLiteral("ORV SIMULATED READER W 1.00\n"));
    QCOMPARE(rig.screen->receiveBox()->toPlainText(), during);
    QVERIFY(rig.click(QStringLiteral("Command94")));
    QCOMPARE(rig.screen->receiveBox()->toPlainText(), QString());
}

void TestHwTest::refusals_data()
{
    QTest::addColumn<QByteArray>("file");  // "<none>": no file
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("message");  // {path} stands for the profile's path
    const QByteArray good = profile::write(steps({{"A", "A", "0"}}));
    QTest::newRow("missing profile") << QByteArray("<none>") << "0"
                                     << "Unable to read file {path}\r";
    QTest::newRow("short profile") << QByteArray("A\r\n").repeated(22) << "0"
                                   << "The profile {path} has 22 of the 30 lines a profile holds";
    QTest::newRow("negative wait") << profile::write(steps({{"A", "A", "0"}, {"B", "B", "-1"}})) << "0"
                                   << "The wait of step 2 must be a number of milliseconds from 0 to 32767";
    QTest::newRow("wait too long") << profile::write(steps({{"A", "A", "40000"}})) << "0"
                                   << "The wait of step 1 must be a number of milliseconds from 0 to 32767";
    const QString badDelay = QStringLiteral("Continuous Test Delay must be a number of milliseconds from 0 to 32767");
    QTest::newRow("delay not a number") << good << "soon" << badDelay;
    QTest::newRow("delay negative") << good << "-5" << badDelay;
    QTest::newRow("delay too big") << good << "32768" << badDelay;
}

void TestHwTest::refusals()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, delay);
    QFETCH(QString, message);
    TestRig rig(false, 0);
    if (file != "<none>")
        rig.files.file(QStringLiteral("wtest.txt"), file);
    rig.run(delay);
    QCOMPARE(rig.prompter.shown.size(), 1);
    message.replace(QLatin1String("{path}"), rig.state.testprofilefile);
    // A missing file's message goes on with the system's reason.
    QVERIFY2(message.endsWith(QLatin1Char('\r')) ? rig.prompter.shown[0].startsWith(message)
                                                 : rig.prompter.shown[0] == message,
             qPrintable(rig.prompter.shown[0]));
    QCOMPARE(hex(rig.written()), QByteArray());
    QVERIFY(!rig.screen->running());

    // Port closed and address unusable: the link's messages, nothing sent.
    rig.clearWritten();
    QVERIFY(type(rig, "Text28", "0"));
    QVERIFY(rig.setNetwork(true, 200));
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command25")));
    QCOMPARE(rig.prompter.shown, QStringList{"A Network address has not been set"});
    rig.link.closecomm();
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command25")));
    QCOMPARE(rig.prompter.shown, QStringList{"Comm port is not open"});
    QCOMPARE(hex(rig.written()), QByteArray());
}

void TestHwTest::secondStartIgnoredAndScreensMayChange()
{
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "200"}}));
    QStringList during;
    rig.pump.at(rig.pump.nowMs() + 100, [&] {
        QVERIFY(rig.click(QStringLiteral("Command25")));
        // A running test does not keep the user on its screen.
        rig.window->Label38_Click(9);
        during << QString::number(rig.state.cur_screen);
        QVERIFY(rig.click(QStringLiteral("Command93")));
    });
    rig.run();
    QCOMPARE(rig.timedFrames(), QStringList{"0 41 0D"});
    QCOMPARE(during, QStringList{"13"});
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestHwTest::transfersRefusedWhileTheTestRuns()
{
    // The user leaves the running test for the QN/QNR Utilities screen: each
    // transfer and clear says why it does not start, and nothing goes out.
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "300"}}));
    QStringList clicked;
    rig.pump.at(rig.pump.nowMs() + 100, [&] {
        QVERIFY(rig.show(QStringLiteral("qnrutil")));
        for (const char* name : {"Command7", "Command10", "Command17", "Command8", "Command9", "Command4"}) {
            QVERIFY(rig.click(QString::fromLatin1(name)));
            clicked << QString::fromLatin1(name);
        }
        QVERIFY(rig.click(QStringLiteral("Command93")));
    });
    rig.run();
    QCOMPARE(clicked.size(), 6);
    QCOMPARE(rig.timedFrames(), QStringList{"0 41 0D"});
    QCOMPARE(rig.prompter.shown, QStringList(6, QStringLiteral("Please stop the test first")));
    QVERIFY(!rig.state.testing);
}

void TestHwTest::closingTheWindowEndsTheTest()
{
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "500"}, {"B", "B", "0"}}));
    // Quitting at once (a second close request or signal while it stops).
    rig.pump.at(rig.pump.nowMs() + 100, [&] { rig.window->quitNow(); });
    rig.run(QStringLiteral("1000"));
    QCOMPARE(rig.timedFrames(), QStringList{"0 41 0D"});
    QVERIFY(rig.prompter.shown.isEmpty());
    QVERIFY(!rig.state.lineBusy());
}

void TestHwTest::editorControls()
{
    TestRig rig(false, 0);
    QVERIFY(rig.click(QStringLiteral("Command19")));
    ProfileEditor* editor = rig.screen->editor();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->objectName(), QStringLiteral("profile"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Test Profile"));
    QStringList labels;
    for (const QLabel* l : editor->findChildren<QLabel*>())
        labels << l->text();
    for (const char* t : {"User Profile for Hardware Test", "Caption", "Command", "Wait (ms)", "F9 for a NULL"})
        QVERIFY2(labels.contains(QLatin1String(t)), t);
    for (int i = 0; i < profile::Steps; ++i) {
        const std::pair<QString, QString> fields[] = {
            {QStringLiteral("Text1(%1)").arg(i), QStringLiteral("Caption of step %1").arg(i + 1)},
            {QStringLiteral("Text2(%1)").arg(i), QStringLiteral("Command of step %1").arg(i + 1)},
            {QStringLiteral("Text3(%1)").arg(i), QStringLiteral("Wait (ms) of step %1").arg(i + 1)}};
        for (const auto& [name, label] : fields) {
            auto* f = editor->findChild<QLineEdit*>(name);
            QVERIFY2(f, qPrintable(name));
            QCOMPARE(accessibleName(f), label);
            QVERIFY(f->text().isEmpty());
        }
    }
    QCOMPARE(accessibleName(editor->findChild<QPushButton*>(QStringLiteral("Command1"))), QStringLiteral("Load"));
    QCOMPARE(accessibleName(editor->findChild<QPushButton*>(QStringLiteral("Command2"))), QStringLiteral("Save"));
    // F9 in a command field appends the NUL stand-in, wherever the cursor is;
    // elsewhere it does nothing.
    QLineEdit* cmd = editor->commandField(2);
    cmd->setText(QStringLiteral("D"));
    cmd->setCursorPosition(0);
    QTest::keyClick(cmd, Qt::Key_F9);
    QTest::keyClicks(cmd, QStringLiteral("x"));
    QCOMPARE(cmd->text(), QStringLiteral("D\u201Ax"));
    QTest::keyClick(editor->captionField(2), Qt::Key_F9);
    QCOMPARE(editor->captionField(2)->text(), QString());
    // Esc closes it; the next showing starts empty.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QVERIFY(rig.click(QStringLiteral("Command19")));
    QCOMPARE(editor->commandField(2)->text(), QString());
    editor->close();
}

void TestHwTest::saveAndLoadRoundTrip()
{
    TestRig rig(false, 0);
    QVERIFY(rig.click(QStringLiteral("Command19")));
    ProfileEditor* editor = rig.screen->editor();
    for (int i = 0; i < profile::Steps; ++i) {
        editor->captionField(i)->setText(QStringLiteral(" Step %1 ").arg(i + 1));
        editor->commandField(i)->setText(QStringLiteral("C%1").arg(i));
        QTest::keyClick(editor->commandField(i), Qt::Key_F9);
        editor->waitField(i)->setText(QStringLiteral("%1").arg(i * 10));
    }
    editor->captionField(9)->setText(QStringLiteral("é ü"));
    const QString path = rig.files.dir.filePath(QStringLiteral("mine.txt"));
    rig.prompter.files << path;
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    QVERIFY(rig.prompter.shown.isEmpty());
    const FileDialogSpec d = rig.prompter.dialogs.value(0);
    QVERIFY(d.save && d.overwritePrompt);
    QCOMPARE(d.fileName, QStringLiteral("wtest.txt"));
    QCOMPARE(d.defaultExt, QStringLiteral("txt"));
    QCOMPARE(d.filter, QStringLiteral("Text (*.txt)"));
    QCOMPARE(d.initialDir, profile::folder());

    QByteArray expected;
    for (int i = 0; i < 9; ++i)
        expected += " Step " + QByteArray::number(i + 1) + " \r\n";
    expected += "\xE9 \xFC\r\n";
    for (int i = 0; i < 10; ++i)
        expected += "C" + QByteArray::number(i) + "\x82\r\n";
    for (int i = 0; i < 10; ++i)
        expected += QByteArray::number(i * 10) + "\r\n";
    QCOMPARE(rig.files.read(path), expected);
    QCOMPARE(rig.state.testprofilefile, path);
    QCOMPARE(rig.screen->profileLabel()->text(), QStringLiteral("Current Profile:   ") + path);

    // Loaded into an empty editor: every field back, code 130 shown as "‚".
    editor->close();
    QVERIFY(rig.click(QStringLiteral("Command19")));
    QCOMPARE(editor->commandField(0)->text(), QString());
    rig.state.testprofilefile.clear();
    rig.prompter.files << path;
    editor->Command1_Click();
    QVERIFY(!rig.prompter.dialogs.value(1).save);
    QVERIFY(rig.prompter.dialogs.value(1).mustExist);
    for (int i = 0; i < profile::Steps; ++i) {
        QCOMPARE(editor->commandField(i)->text(), QStringLiteral("C%1\u201A").arg(i));
        QCOMPARE(editor->waitField(i)->text(), QString::number(i * 10));
    }
    QCOMPARE(editor->captionField(0)->text(), QStringLiteral(" Step 1 "));
    QCOMPARE(editor->captionField(9)->text(), QStringLiteral("é ü"));
    QCOMPARE(rig.state.testprofilefile, path);

    // The test runs what was saved: the stand-in goes out as NUL.
    editor->close();
    rig.run();
    QCOMPARE(hex(rig.written().left(8)), QByteArray("43 30 00 0D 43 31 00 0D"));
}

void TestHwTest::editorFailures()
{
    TestRig rig(false, 0);
    QVERIFY(rig.click(QStringLiteral("Command19")));
    ProfileEditor* editor = rig.screen->editor();
    const QString before = rig.state.testprofilefile;
    const QString label = rig.screen->profileLabel()->text();

    // Cancel in either dialog: nothing changes.
    editor->captionField(0)->setText(QStringLiteral("Kept"));
    rig.prompter.files << std::nullopt << std::nullopt;
    editor->Command1_Click();
    editor->Command2_Click();
    QCOMPARE(editor->captionField(0)->text(), QStringLiteral("Kept"));
    QCOMPARE(rig.state.testprofilefile, before);

    // A save that fails says so; the profile and the label stay.
    const QString unwritable = rig.files.dir.filePath(QStringLiteral("no/such/folder/p.txt"));
    rig.prompter.files << unwritable;
    editor->Command2_Click();
    QCOMPARE(rig.prompter.shown.size(), 1);
    QVERIFY2(rig.prompter.shown[0].startsWith(QStringLiteral("Unable to write file ") + unwritable + "\r"),
             qPrintable(rig.prompter.shown[0]));
    QCOMPARE(rig.state.testprofilefile, before);
    QCOMPARE(rig.screen->profileLabel()->text(), label);

    // A character no single byte holds is refused before anything is written.
    rig.prompter.clear();
    editor->commandField(4)->setText(QStringLiteral("€"));
    const QString target = rig.files.dir.filePath(QStringLiteral("euro.txt"));
    rig.prompter.files << target;
    editor->Command2_Click();
    QCOMPARE(rig.prompter.shown, QStringList{"The Command of step 5 holds a character a profile cannot hold"});
    QVERIFY(!QFile::exists(target));

    // A short file loaded: said so, and the fields stay as they were.
    rig.prompter.clear();
    const QString shortFile = rig.files.file(QStringLiteral("short.txt"), "A\r\nB\r\n");
    rig.prompter.files << shortFile;
    editor->Command1_Click();
    QCOMPARE(rig.prompter.shown, QStringList{"The profile " + shortFile + " has 2 of the 30 lines a profile holds"});
    QCOMPARE(editor->captionField(0)->text(), QStringLiteral("Kept"));
    QCOMPARE(rig.state.testprofilefile, before);
    editor->close();
}

void TestHwTest::editorSaveThatCannotBeWritten_data()
{
    addSpecialRows();
    QTest::newRow("full disk") << "full"
                               << "";  // the reason: the full disk's
}

// A profile save that cannot be written says why; the earlier profile stays
// byte for byte on a full disk, a pipe, folder or device stays what it is, and
// the profile in use and its label stay.
void TestHwTest::editorSaveThatCannotBeWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestRig rig(false, 0);
    QVERIFY(rig.click(QStringLiteral("Command19")));
    ProfileEditor* editor = rig.screen->editor();
    const QString before = rig.state.testprofilefile;
    const QString label = rig.screen->profileLabel()->text();
    editor->captionField(0)->setText(QStringLiteral("New"));
    FullDisk disk;
    QVERIFY(disk.isValid());
    const QByteArray old = profile::write(steps({{"Old", "V", "100"}}));
    QString path;
    if (kind == QLatin1String("full")) {
        path = disk.fillAfter(QStringLiteral("p.txt"), old);
        QVERIFY(!path.isEmpty());
        reason = disk.reason();
    } else if ((path = makeSpecial(rig.files.dir, kind, QStringLiteral("p.txt"))).isEmpty()) {
        QSKIP("this kind of path cannot be made here (no folder is closed to the superuser)");
    }
    const QString was = pathIdentity(path);
    rig.prompter.files << path;
    editor->Command2_Click();
    const QStringList entries = disk.entries();
    disk.empty();
    unlockSpecial(rig.files.dir);

    QCOMPARE(rig.prompter.shown, QStringList{"Unable to write file " + path + "\r" + reason});
    if (kind == QLatin1String("full")) {
        QCOMPARE(rig.files.read(path), old);
        QCOMPARE(entries, QStringList{"p.txt"});
    } else {
        QCOMPARE(pathIdentity(path), was);
    }
    QCOMPARE(rig.state.testprofilefile, before);
    QCOMPARE(rig.screen->profileLabel()->text(), label);
    editor->close();
}

void TestHwTest::profilesStopsTheTest()
{
    TestRig rig(false, 0);
    rig.useProfile(steps({{"A", "A", "200"}, {"B", "B", "0"}}));
    rig.pump.at(rig.pump.nowMs() + 100, [&] { QVERIFY(rig.click(QStringLiteral("Command19"))); });
    rig.run(QStringLiteral("500"));
    QCOMPARE(rig.timedFrames(), QStringList{"0 41 0D"});
    QVERIFY(rig.screen->editor()->isVisible());
    rig.screen->editor()->close();
}

QTEST_MAIN(TestHwTest)
#include "tst_hwtest.moc"
