// CPU cost of waiting: (a) an idle main window, (b) getinput waiting on a
// silent reader. Reports CPU seconds per wall second for each; both should be
// far below 0.01. Runs the real QSerialPort and Qt event pump on a
// pseudo-terminal served by the simulated reader.
//
//   build/bench_idle_cpu [idle-seconds [waits]]

#include "app/program.h"
#include "ptyserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int waits = argc > 2 ? std::atoi(argv[2]) : 10;

    orv::sim::Line::Config cfg;
    cfg.faults.silent = true;
    orv::sim::PtyServer server(cfg);
    QString error;
    if (!server.open(&error)) {
        std::fprintf(stderr, "cannot create a pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    server.startThread();

    orv::PortMap ports;
    ports.setDevice(1, server.devicePath());
    orv::DesktopProgram desktop(ports);
    orv::State& state = desktop.state;
    orv::Link& link = desktop.link;
    orv::MainWindow& window = desktop.program.window();
    window.show();
    if (!state.comopen) {
        std::fprintf(stderr, "port did not open\n");
        return 1;
    }

    // Both measurements run inside the event loop, as the program's handlers do.
    double idleRatio = 0;
    double waitRatio = 0;
    double waitWall = 0;
    QTimer::singleShot(0, &app, [&] {
        // (b) getinput on a silent reader: waits of 100 ms (ten by default: 1 s)
        // One wait first, not counted: the first call pays for loading code and
        // creating the port's notifiers, which is not the cost of waiting.
        QByteArray data;
        link.emptyReceive();
        link.write(link.frame("V"));
        link.getinput(data, 100, 100, true, false);
        double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < waits; ++i) {
            link.emptyReceive();
            link.write(link.frame("V"));
            link.getinput(data, 100, 100, true, false);
        }
        waitWall = double(wall.elapsed()) / 1000.0;
        waitRatio = (cpuSeconds() - cpu0) / waitWall;

        // (a) the idle window
        cpu0 = cpuSeconds();
        wall.restart();
        QTimer::singleShot(idleSeconds * 1000, &app, [&, cpu0, wall] {
            idleRatio = (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
            QCoreApplication::quit();
        });
    });
    app.exec();

    std::printf("idle main window: %.4f CPU s per wall s over %d s\n", idleRatio, idleSeconds);
    std::printf("getinput on a silent reader: %.4f CPU s per wall s over %.2f s\n", waitRatio, waitWall);
    std::printf("target: at most 0.01 for both: %s\n", idleRatio <= 0.01 && waitRatio <= 0.01 ? "met" : "NOT met");
    link.closecomm();
    return 0;
}
