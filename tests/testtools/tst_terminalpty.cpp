// Both terminal displays on a real pseudo-terminal through the real serial
// port adapter: a flood written while the displays read shows every byte once
// and in order; a key typed after the adapter was pulled out opens the port
// again, or says that it cannot.

#include "app/program.h"
#include "mainwin/mainwindow.h"
#include "ptypair.h"
#include "scriptedprompter.h"
#include "simprocess.h"
#include "testtools/ui/fullterm.h"
#include "testtools/ui/receivebox.h"
#include "testtools/ui/termscreen.h"
#include "text/oemglyphs.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

using namespace orv;

namespace {
/// Numbered lines with control and high bytes among them.
QByteArray flood(int lines)
{
    QByteArray data;
    for (int i = 0; i < lines; ++i)
        data.append(QByteArray::number(i).rightJustified(7, '0') + "\x01\xb0\x0a\r");
    return data;
}

/// Writes data to the line from a thread while the event loop runs, until
/// shownAll holds or 20 s pass.
bool feed(sim::PtyPair& pty, const QByteArray& data, const std::function<bool()>& shownAll)
{
    std::thread writer([&] {
        qsizetype at = 0;
        while (at < data.size()) {
            const ssize_t n =
                ::write(pty.master, data.constData() + at, size_t(qMin<qsizetype>(1000, data.size() - at)));
            if (n > 0)
                at += n;
            else if (errno != EAGAIN && errno != EINTR)
                return;
        }
    });
    const bool ok = QTest::qWaitFor(shownAll, 20000);
    writer.join();
    return ok;
}

QString raw(const QTextDocument* doc)
{
    return doc->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

/// Shows the Terminal Mode screen of window; the screen.
TermScreen* showTerminalMode(MainWindow& window)
{
    const ScreenTable& rows = window.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].container == QLatin1String("term"))
            window.display_window(i);
    }
    return window.findChild<TermScreen*>(QStringLiteral("term"));
}

/// A letter key typed on widget, as the window system delivers it.
void typeKey(QWidget* widget, char letter)
{
    const int key = Qt::Key_A + (letter - 'a');
    const QString text(QLatin1Char{letter});
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

/// Records the messages shown; whileShown runs while a message is up, as
/// the user's keys would.
struct KeyedPrompter : test::ScriptedPrompter {
    void message(const QString& text) override
    {
        ScriptedPrompter::message(text);
        if (whileShown)
            whileShown();
    }
    std::function<void()> whileShown;
};

/// Waits on the event loop until the name is there (or gone).
bool waitForName(const QString& name, bool present)
{
    return QTest::qWaitFor([&] { return QFileInfo::exists(name) == present; }, 15000);
}

/// Every byte orv-sim's reader read, once count have come (or after 15 s).
QByteArray readerGot(test::SimProcess& sim, qsizetype count)
{
    // What came by then is the answer either way: the caller compares it.
    (void)QTest::qWaitFor(
        [&] {
            sim.readLines();
            return sim.in.size() >= count;
        },
        15000);
    return sim.in;
}
}  // namespace

class TestTerminalPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void floodShowsInOrder();
    void keyAfterAPullReopens_data();
    void keyAfterAPullReopens();
};

void TestTerminalPty::floodShowsInOrder()
{
    sim::PtyPair pty;
    QVERIFY(pty.open());
    PortMap ports;
    ports.setDevice(1, pty.path);
    DesktopProgram desktop(ports);
    MainWindow& window = desktop.program.window();
    window.show();
    QVERIFY(desktop.state.comopen);
    TermScreen* term = showTerminalMode(window);
    QVERIFY(term);

    // 40,000 lines, 480 kB: many slices and many reads of the OS buffer.
    const QByteArray data = flood(40000);
    const QString expected = receivedLines(data);
    QVERIFY(feed(pty, data, [&] { return term->receiveBox()->document()->characterCount() > expected.size(); }));
    QCOMPARE(raw(term->receiveBox()->document()), expected);

    FullTermWindow* full = FullTermWindow::open(desktop.program.services());
    QTRY_VERIFY_WITH_TIMEOUT(desktop.state.screenactive, 10000);
    const QString transcript = receivedText(data);
    QVERIFY(feed(pty, data, [&] { return full->terminal().screen_text().text().size() >= transcript.size(); }));
    QCOMPARE(full->terminal().screen_text().text(), transcript);
    QCOMPARE(full->terminal().screen_text().runs().size(), 1);
}

void TestTerminalPty::keyAfterAPullReopens_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("Terminal Mode") << false;
    QTest::newRow("full screen") << true;
}

void TestTerminalPty::keyAfterAPullReopens()
{
    // orv-sim serves its pseudo-terminal under a stable name, as a USB adapter
    // is named; SIGUSR1 pulls it out, the next one plugs it in again.
    QFETCH(bool, fullScreen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("usb-reader"));
    test::SimProcess sim({QStringLiteral("--link"), name});
    QVERIFY(!sim.device.isEmpty());
    State state;
    QtEventPump pump;
    KeyedPrompter prompter;
    LinePort port;
    PortTap tap{port};
    PortMap ports;
    ports.setDevice(1, name);
    Link link(state, tap, prompter, pump, ports);
    Program program(state, link);
    MainWindow& window = program.window();
    window.show();
    QVERIFY(state.comopen);
    TermScreen* term = showTerminalMode(window);
    QVERIFY(term);
    QWidget* box = term->typingBox();
    FullTermWindow* full = nullptr;
    if (fullScreen) {
        full = FullTermWindow::open(program.services());
        box = full->display();
        // Its activation clears the display: typing starts after it.
        QTRY_VERIFY_WITH_TIMEOUT(state.screenactive, 10000);
    }
    const auto typed = [&] {
        return fullScreen ? full->terminal().screen_text().text() : term->typingBox()->toPlainText();
    };

    // Pulled while nothing runs: the port closes, nobody is told.
    QVERIFY(::kill(pid_t(sim.proc.processId()), SIGUSR1) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!state.comopen, 15000);
    QVERIFY(waitForName(name, false));
    QCOMPARE(prompter.shown, QStringList());

    // A key while the device is missing: one attempt, said once; the keys
    // typed while the message is up go nowhere.
    prompter.whileShown = [&] { typeKey(box, 'w'); };
    typeKey(box, 'x');
    prompter.whileShown = nullptr;
    QStringList present;
    for (const PortInfo& p : presentPorts())
        present << p.device;
    const QString missing = QStringLiteral("Unable to open comm port\r") + msg::noSuchDevice(name, present);
    QCOMPARE(prompter.shown, QStringList{missing});
    QVERIFY(!state.comopen);
    QCOMPARE(typed(), QString());
    // The next key tries again.
    typeKey(box, 'x');
    QCOMPARE(prompter.shown, (QStringList{missing, missing}));
    QCOMPARE(typed(), QString());

    // Plugged in again: the next key opens the port and goes out.
    QVERIFY(::kill(pid_t(sim.proc.processId()), SIGUSR1) == 0);
    QVERIFY(waitForName(name, true));
    typeKey(box, 'y');
    QVERIFY(state.comopen);
    QCOMPARE(prompter.shown, (QStringList{missing, missing}));
    typeKey(box, 'z');
    QCOMPARE(readerGot(sim, 2), QByteArray("yz"));
    QCOMPARE(typed(), QStringLiteral("yz"));
    QCOMPARE(prompter.shown, (QStringList{missing, missing}));
}

QTEST_MAIN(TestTerminalPty)
#include "tst_terminalpty.moc"
