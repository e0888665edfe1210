#pragma once

#include "config/readerclock.h"
#include "link/lineport.h"
#include "link/linetrace.h"
#include "link/porttap.h"
#include "link/qteventpump.h"
#include "link/receivetimer.h"
#include "mainwin/mainwindow.h"
#include "widgets/qtprompter.h"
#include "widgets/services.h"

namespace orv {

/// The composition root: the pieces built once for the whole program (the
/// reader clock with Timer2, the receive tick Timer3), the services handed to
/// every screen, and the main window with every screen of the screen table.
/// The state, the link and its seams are the caller's, so that the program
/// and the tests wire the same window to a real or a simulated line.
class Program {
public:
    /// printer and rememberDevice become those of the services (empty: nothing
    /// prints, nothing is kept), given before any screen is built.
    Program(State& state, Link& link, std::function<std::unique_ptr<Printer>()> printer = {},
            std::function<void(int port, const QString& device)> rememberDevice = {});
    ~Program();

    MainWindow& window() { return *window_; }
    ReaderClock& clock() { return clock_; }
    ReceiveTimer& timer3() { return timer3_; }
    Services& services() { return services_; }

private:
    ReaderClock clock_;
    ReceiveTimer timer3_;
    Services services_;
    std::unique_ptr<MainWindow> window_;
};

/// The program as a user runs it: the real port (a serial device or a serial
/// server on the network, as each port number's device says) behind the line
/// tap, event pump and message boxes, wired to the composition root. Prints go
/// to the system's default printer, or to the PDF file printToPdf when one is
/// named; with traceFile every line event from start-up goes to that file.
struct DesktopProgram {
    explicit DesktopProgram(const PortMap& ports, const QString& printToPdf = {}, const QString& traceFile = {});

    /// The window takes the size and place kept at the end of the last run
    /// (in the program's settings, when they may be read).
    void restorePlacement();
    /// Keeps the window's size and place for the next run.
    void savePlacement();

    State state;
    QtEventPump pump;
    QtPrompter prompter{pump};
    LinePort port;
    PortTap tap{port};
    std::unique_ptr<TraceWriter> trace;
    Link link;
    Program program;
};

}  // namespace orv
