#pragma once

#include "link/link.h"
#include "testtools/profile.h"

#include <functional>

namespace orv {

/// The W Hardware Test's passes over a profile: each step's caption shown,
/// its command sent byte by byte in the current framing (address byte and STX
/// first, ETX after, in Network Mode On; CR after otherwise), code 130 as NUL,
/// then its wait and ten turns of the event loop, in which the receive tick
/// shows what the reader sent. A pass ends at the first blank caption, after
/// the tenth step, or after the step during which Stop came; the input left
/// over is then discarded. With a delay the passes repeat until Stop.
class HardwareTest {
public:
    struct Hooks {
        std::function<bool()> stopRequested;
        std::function<void()> passStarted;                    ///< empty the two displays
        std::function<void(const QByteArray& caption)> step;  ///< a step begins
        std::function<void()> stepDone;                       ///< after its yields: repaint
    };

    /// Turns of the event loop after each step's wait.
    static constexpr int Yields = 10;

    HardwareTest(LinkState& state, Link& link, Hooks hooks);

    /// Runs the passes; delayMs 0 runs one. The caller has checked the port
    /// and the address (net_mode and unitaddr are current). Ends early, saying
    /// so, when the port is lost, and quietly when the program ends.
    void run(const profile::Profile& p, int delayMs);

    /// The bytes of one step as they go out, each its own write.
    static QList<QByteArray> stepWrites(const QByteArray& command, bool netMode, quint8 addressByte);

private:
    LinkState& state_;
    Link& link_;
    Hooks hooks_;
};

}  // namespace orv
