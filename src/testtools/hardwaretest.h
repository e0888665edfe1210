#pragma once

#include "link/link.h"
#include "testtools/profile.h"
#include "testtools/testresult.h"

#include <functional>
#include <optional>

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
        /// The delay was read: Stop is forgotten and the list of steps emptied.
        std::function<void(int delayMs)> accepted;
        std::function<void()> portChecked;                    ///< the port is open: name the profile
        std::function<void()> passStarted;                    ///< empty the two displays
        std::function<void(const QByteArray& caption)> step;  ///< a step begins
        std::function<void()> stepDone;                       ///< after its yields: repaint
    };

    /// What Start runs: the profile file, read afresh, and the Continuous
    /// Test Delay as a number from 0 to 32767 (none where the box holds no
    /// such number; 0 runs one pass).
    struct Settings {
        QString profilePath;
        std::optional<int> delayMs = 0;
    };

    /// How the test ended, with its counts.
    struct Result : TestResult {
        int steps = 0;  ///< steps sent, over all passes
    };

    /// Turns of the event loop after each step's wait.
    static constexpr int Yields = 10;

    HardwareTest(LinkState& state, Link& link, Hooks hooks);

    /// Start: refused, showing nothing, while a test, cycle, transfer or
    /// command holds the line; then the delay's check, the port test,
    /// setnetaddr, the profile read and its waits checked (each failure shown),
    /// then the passes (below).
    Result run(const Settings& settings);
    /// The same checks but the delay's and the reading, for a profile already
    /// read, then the passes; delayMs 0 runs one. The passes hold the line,
    /// with testing True. They end early, saying so, when the port is lost,
    /// and quietly when the program ends.
    Result run(const profile::Profile& p, int delayMs);

    /// The bytes of one step as they go out, each its own write.
    static QList<QByteArray> stepWrites(const QByteArray& command, bool netMode, quint8 addressByte);

private:
    /// The refusal of the busy test, or none.
    std::optional<Result> refuseBusy() const;
    /// The refusal of the port test or the address, or none.
    std::optional<Result> refuseLink();
    /// The refusal of a wait that is no time, or none.
    std::optional<Result> refuseWaits(const profile::Profile& p);
    Result passes(const profile::Profile& p, int delayMs);

    LinkState& state_;
    Link& link_;
    Hooks hooks_;
};

}  // namespace orv
