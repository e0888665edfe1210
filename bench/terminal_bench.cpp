// Display throughput of the terminal: 1 MB written as fast as a pseudo-terminal
// takes it, shown by the Terminal Mode receive box and by the full-screen
// terminal, side by side, and once more into the receive box with the line
// monitor open (it shows every byte too). Reports bytes per second shown and the longest stall
// of the event loop (a 1 ms timer that should tick every millisecond) while the
// data arrives. Targets: at least 1 MB/s, longest stall under 100 ms.
//
//   build/bench_terminal [megabytes]      (QT_QPA_PLATFORM=offscreen or a display)

#include "app/program.h"
#include "mainwin/mainwindow.h"
#include "monitor/linemonitor.h"
#include "ptypair.h"
#include "testtools/ui/fullterm.h"
#include "testtools/ui/receivebox.h"
#include "testtools/ui/termscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {
struct Result {
    double seconds = 0;
    qint64 stallMs = 0;
    bool complete = false;
};

/// Writes data to the pty master from a thread and runs the event loop until
/// done() holds (or 60 s pass), measuring the longest gap between ticks of a
/// 1 ms timer.
Result feed(orv::sim::PtyPair& pty, const QByteArray& data, const std::function<bool()>& done)
{
    Result r;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        r.stallMs = qMax(r.stallMs, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    std::thread writer([&] {
        qsizetype at = 0;
        while (at < data.size()) {
            const ssize_t n =
                ::write(pty.master, data.constData() + at, size_t(qMin<qsizetype>(4096, data.size() - at)));
            if (n > 0)
                at += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > 60000)
            loop.quit();
    });
    poll.start();
    loop.exec();
    r.complete = done();
    r.seconds = double(clock.elapsed()) / 1000.0;
    writer.join();
    return r;
}

QByteArray payload(int megabytes, const char* end)
{
    // Lines of 99 printable bytes and a CR, with control and high bytes among them.
    QByteArray line;
    for (int i = 0; i < 99; ++i)
        line.append(char(i % 10 == 9 ? 0x01 + (i % 7) : i % 13 == 0 ? 0x80 + i : 'A' + i % 26));
    line.append('\r');
    QByteArray data;
    while (data.size() < qsizetype(megabytes) * 1024 * 1024)
        data.append(line);
    data.truncate(qsizetype(megabytes) * 1024 * 1024 - qsizetype(strlen(end)));
    data.append(end);
    return data;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    orv::sim::PtyPair pty;
    if (!pty.open()) {
        std::fprintf(stderr, "cannot create a pseudo-terminal\n");
        return 1;
    }
    orv::PortMap ports;
    ports.setDevice(1, pty.path);
    orv::DesktopProgram desktop(ports);
    orv::MainWindow& window = desktop.program.window();
    window.show();
    if (!desktop.state.comopen) {
        std::fprintf(stderr, "port did not open\n");
        return 1;
    }
    const orv::ScreenTable& rows = window.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].container == QLatin1String("term"))
            window.display_window(i);
    }
    auto* term = window.findChild<orv::TermScreen*>(QStringLiteral("term"));
    if (!term) {
        std::fprintf(stderr, "no Terminal Mode screen\n");
        return 1;
    }

    const QByteArray boxData = payload(megabytes, "\rBOX-END");
    const Result box = feed(
        pty, boxData, [&] { return term->receiveBox()->document()->lastBlock().text() == QLatin1String("BOX-END"); });

    // The receive box once more, with the line monitor showing the bytes too.
    orv::LineMonitorWindow* monitor = orv::LineMonitorWindow::open(desktop.program.services());
    window.activateWindow();
    QCoreApplication::processEvents();
    const QByteArray watchedData = payload(megabytes, "\rMON-END");
    const Result watched = feed(pty, watchedData, [&] {
        return term->receiveBox()->document()->lastBlock().text() == QLatin1String("MON-END");
    });
    const int monitorRows = monitor ? monitor->view()->model()->rowCount() : 0;
    if (monitor)
        monitor->close();

    orv::FullTermWindow* full = orv::FullTermWindow::open(desktop.program.services());
    QElapsedTimer wait;
    wait.start();
    while (!desktop.state.screenactive && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QByteArray fullData = payload(megabytes, "FULL-END");
    const Result fs =
        feed(pty, fullData, [&] { return full->terminal().screen_text().text().endsWith(QLatin1String("FULL-END")); });

    const double mb = double(megabytes);
    std::printf("terminal display, %d MB through a pseudo-terminal\n", megabytes);
    std::printf("%-26s %10s %12s %14s %9s\n", "display", "seconds", "MB/s shown", "longest stall", "complete");
    std::printf("%-26s %10.3f %12.2f %11lld ms %9s\n", "Terminal Mode (Text1)", box.seconds, mb / box.seconds,
                static_cast<long long>(box.stallMs), box.complete ? "yes" : "NO");
    std::printf("%-26s %10.3f %12.2f %11lld ms %9s\n", "full-screen (pop1)", fs.seconds, mb / fs.seconds,
                static_cast<long long>(fs.stallMs), fs.complete ? "yes" : "NO");
    std::printf("%-26s %10.3f %12.2f %11lld ms %9s   (%d monitor rows)\n", "Text1 with line monitor", watched.seconds,
                mb / watched.seconds, static_cast<long long>(watched.stallMs),
                watched.complete && monitorRows > 0 ? "yes" : "NO", monitorRows);
    std::printf("targets: >= 1 MB/s, stall < 100 ms\n");
    return box.complete && fs.complete && watched.complete ? 0 : 1;
}
