// The window under a burst from the line: 30 MB (by default) written as fast
// as a pseudo-terminal takes them, shown by the Terminal Mode receive box and
// by the full-screen terminal, each with the line monitor closed and open;
// then the same burst on the Communication screen, where nothing reads the
// port. For each: the longest stall of the event loop (a 1 ms timer that
// should tick every millisecond) while the data arrives, the bytes per second
// shown, and the resident memory before and after.
//
// Targets: longest stall at most 30 ms everywhere; at least the throughput of
// the displays before the monitor stopped building rows while closed (receive
// box 12 MB/s, full screen 10 MB/s); memory after a burst nothing reads at
// most 10 MB above what it was before, and after the receive box showed it
// (monitor closed) at most 20 MB above.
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
#include <QFile>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr double BoxAnchorMBps = 12.0;
constexpr double FullAnchorMBps = 10.0;
constexpr qint64 StallTargetMs = 30;
constexpr double UnreadTargetMB = 10.0;
constexpr double ShownTargetMB = 20.0;

/// Resident memory of this process in MB.
double rssMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct Result {
    double seconds = 0;
    qint64 stallMs = 0;
    bool complete = false;
    double rssBefore = 0;
    double rssAfter = 0;
};

/// Writes data to the pty master from a thread and runs the event loop until
/// done() holds (or 120 s pass), measuring the longest gap between ticks of a
/// 1 ms timer. With no done, until everything is written and 300 ms more.
Result feed(orv::sim::PtyPair& pty, const QByteArray& data, const std::function<bool()>& done)
{
    Result r;
    QCoreApplication::processEvents();
    r.rssBefore = rssMB();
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
    std::atomic<qint64> writtenAt{-1};
    std::thread writer([&] {
        qsizetype at = 0;
        while (at < data.size()) {
            const ssize_t n =
                ::write(pty.master, data.constData() + at, size_t(qMin<qsizetype>(4096, data.size() - at)));
            if (n > 0)
                at += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
        writtenAt = clock.elapsed();
    });
    const auto finished = [&] {
        if (done)
            return done();
        return writtenAt >= 0 && clock.elapsed() - writtenAt >= 300;
    };
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished() || clock.elapsed() > 120000)
            loop.quit();
    });
    poll.start();
    loop.exec();
    r.complete = finished();
    r.seconds = double(clock.elapsed()) / 1000.0;
    writer.join();
    r.rssAfter = rssMB();
    return r;
}

/// The burst: lines of 99 printable bytes and a CR, with control and high
/// bytes among them. Made once, so that every run counts the same memory.
QByteArray burstOf(int megabytes)
{
    QByteArray line;
    for (int i = 0; i < 99; ++i)
        line.append(char(i % 10 == 9 ? 0x01 + (i % 7) : i % 13 == 0 ? 0x80 + i : 'A' + i % 26));
    line.append('\r');
    QByteArray data;
    data.reserve(qsizetype(megabytes) * 1024 * 1024 + 64);
    while (data.size() < qsizetype(megabytes) * 1024 * 1024)
        data.append(line);
    data.truncate(qsizetype(megabytes) * 1024 * 1024);
    return data;
}

/// The burst ending with end (in place of its last bytes).
const QByteArray& endingWith(QByteArray& burst, qsizetype size, const char* end)
{
    burst.truncate(size - qsizetype(strlen(end)));
    burst.append(end);
    return burst;
}

/// Heap bytes per monitor row for short frames (a request, its ACK and a short
/// answer, over and over), against the target of 150 and the rows' text (as
/// the cells show it, in UTF-16).
void rowMemory()
{
    const QList<orv::LineEvent> exchange{
        {0, orv::LineEvent::Dir::Tx, QByteArray("\x85\x02V\x03", 4), {}},
        {2000, orv::LineEvent::Dir::Rx, QByteArray("\x06", 1), {}},
        {9000, orv::LineEvent::Dir::Rx, QByteArray("\x02OK 12\x03", 7), {}},
    };
    const int rows = int(orv::LineMonitorModel::Capacity);
    orv::LineMonitorModel model;
    model.setStartedAt(QDateTime::currentDateTime());
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < rows; ++i) {
        orv::LineEvent e = exchange[i % 3];
        e.t_us += qint64(i / 3) * 20000;
        model.add(e);
        if (i % 10000 == 0)
            model.flush();
    }
    model.flush();
    const size_t after = mallinfo2().uordblks;
    qsizetype text = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < orv::LineMonitorModel::ColumnCount; ++c)
            text += model.index(r, c).data().toString().size() * 2;
    }
    std::printf("monitor rows of short frames: %.0f bytes per row (target <= 150), their text %.0f bytes\n",
                double(after - before) / model.rowCount(), double(text) / 3);
}

void showScreen(orv::MainWindow& window, const QString& container)
{
    const orv::ScreenTable& rows = window.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].container == container)
            window.display_window(i);
    }
    QCoreApplication::processEvents();
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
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
    const double mb = double(megabytes);
    QByteArray burst = burstOf(megabytes);
    const qsizetype size = burst.size();
    std::printf("the window under a burst of %d MB through a pseudo-terminal\n", megabytes);
    std::printf("%-34s %8s %8s %7s %9s %9s %9s %5s\n", "display", "seconds", "MB/s", "stall", "RSS MB", "after",
                "growth", "done");
    bool met = true;
    const auto report = [&](const char* name, const Result& r, double anchorMBps, double growthTarget) {
        const double rate = mb / r.seconds;
        const double growth = r.rssAfter - r.rssBefore;
        std::printf("%-34s %8.3f %8.2f %4lld ms %9.1f %9.1f %+9.1f %5s", name, r.seconds, rate,
                    static_cast<long long>(r.stallMs), r.rssBefore, r.rssAfter, growth, r.complete ? "yes" : "NO");
        if (anchorMBps > 0)
            std::printf("   %.2fx the %.0f MB/s anchor", rate / anchorMBps, anchorMBps);
        if (growthTarget > 0)
            std::printf("   growth target +%.0f MB", growthTarget);
        std::printf("\n");
        std::fflush(stdout);
        met = met && r.complete && r.stallMs <= StallTargetMs && (anchorMBps <= 0 || rate >= anchorMBps)
              && (growthTarget <= 0 || growth <= growthTarget);
    };

    // Nothing reads: the port keeps its bound and drops the rest.
    showScreen(window, QStringLiteral("com"));
    const Result unread = feed(pty, endingWith(burst, size, "\rUNREAD-END"), {});
    report("Communication (nothing reads)", unread, 0, UnreadTargetMB);

    // Terminal Mode's growth counts from before it showed what the port held.
    const double beforeTerm = rssMB();
    showScreen(window, QStringLiteral("term"));
    auto* term = window.findChild<orv::TermScreen*>(QStringLiteral("term"));
    if (!term) {
        std::fprintf(stderr, "no Terminal Mode screen\n");
        return 1;
    }
    // Whatever the port held from the burst nobody read is shown first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto boxEndsWith = [&](const char* end) {
        return [term, end] { return term->receiveBox()->document()->lastBlock().text() == QLatin1String(end); };
    };
    Result box = feed(pty, endingWith(burst, size, "\rBOX-END"), boxEndsWith("BOX-END"));
    box.rssBefore = beforeTerm;
    report("Terminal Mode (Text1)", box, BoxAnchorMBps, ShownTargetMB);

    orv::LineMonitorWindow* monitor = orv::LineMonitorWindow::open(desktop.program.services());
    window.activateWindow();
    QCoreApplication::processEvents();
    const Result boxWatched = feed(pty, endingWith(burst, size, "\rMON-END"), boxEndsWith("MON-END"));
    const int boxRows = monitor ? monitor->view()->model()->rowCount() : 0;
    report("Terminal Mode, line monitor open", boxWatched, BoxAnchorMBps, 0);
    if (monitor)
        monitor->close();

    orv::FullTermWindow* full = orv::FullTermWindow::open(desktop.program.services());
    QElapsedTimer wait;
    wait.start();
    while (!desktop.state.screenactive && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const auto fullEndsWith = [&](const char* end) {
        return [full, end] { return full->terminal().screen_text().text().endsWith(QLatin1String(end)); };
    };
    const Result fs = feed(pty, endingWith(burst, size, "FULL-END"), fullEndsWith("FULL-END"));
    report("full-screen (pop1)", fs, FullAnchorMBps, 0);

    monitor = orv::LineMonitorWindow::open(desktop.program.services());
    full->activateWindow();
    QCoreApplication::processEvents();
    const Result fsWatched = feed(pty, endingWith(burst, size, "FULLMON-END"), fullEndsWith("FULLMON-END"));
    const int fullRows = monitor ? monitor->view()->model()->rowCount() : 0;
    report("full-screen, line monitor open", fsWatched, FullAnchorMBps, 0);

    rowMemory();
    std::printf("monitor rows shown: %d after the receive box, %d after the full screen\n", boxRows, fullRows);
    std::printf("targets: stall <= %lld ms, MB/s >= the anchor, growth within its target: %s\n",
                static_cast<long long>(StallTargetMs), met ? "met" : "MISSED");
    return unread.complete && box.complete && boxWatched.complete && fs.complete && fsWatched.complete ? 0 : 1;
}
