// Both terminal displays on a real pseudo-terminal through the real serial
// port adapter: a flood written while the displays read shows every byte once
// and in order.

#include "app/program.h"
#include "mainwin/mainwindow.h"
#include "ptypair.h"
#include "testtools/ui/fullterm.h"
#include "testtools/ui/receivebox.h"
#include "testtools/ui/termscreen.h"
#include "text/oemglyphs.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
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
}  // namespace

class TestTerminalPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void floodShowsInOrder();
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
    const ScreenTable& rows = window.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].container == QLatin1String("term"))
            window.display_window(i);
    }
    auto* term = window.findChild<TermScreen*>(QStringLiteral("term"));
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

QTEST_MAIN(TestTerminalPty)
#include "tst_terminalpty.moc"
