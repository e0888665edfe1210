#pragma once

#include "link/eventpump.h"
#include "link/link.h"
#include "link/prompter.h"
#include "widgets/state.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace orv {

class Printer;
class ReaderClock;
class ReceiveTimer;

/// What screens and windows are handed: the shared state, the link, the seams
/// and the few shared pieces the composition root builds once.
struct Services {
    State& state;
    Link& link;
    Prompter& prompter;
    EventPump& pump;
    /// The reader clock and Timer2, shared by the three date/time panels.
    ReaderClock* clock = nullptr;
    /// Timer3, the receive tick of the terminal and hardware-test displays.
    ReceiveTimer* timer3 = nullptr;
    /// The main window, parent of the secondary windows.
    QWidget* window = nullptr;
    /// A new print job on the printer of this run (the system printer, or the
    /// PDF file of --print-to); empty where nothing can print.
    std::function<std::unique_ptr<Printer>()> printer;
    /// Keeps the device the user chose for a port number (1 to 5) for the next
    /// runs; empty where nothing is kept.
    std::function<void(int port, const QString& device)> rememberDevice;
};

}  // namespace orv
