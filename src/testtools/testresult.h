#pragma once

#include "link/link.h"

#include <QString>

namespace orv {

/// How a poll cycle or a hardware test ended. One list for both test tools, so
/// that a caller (a screen, a test) learns what happened without reading the
/// text that was shown.
enum class TestEnd {
    Finished,  ///< the hardware test ran its one pass (no Continuous Test Delay)
    Stopped,   ///< Stop came; the poll or step in progress was completed first
    PortLost,  ///< the port failed meanwhile
    Refused,   ///< it did not start; see TestRefusal
    Aborted    ///< the program is ending; nothing more was written or shown
};

/// Why a poll cycle or a hardware test did not start.
enum class TestRefusal {
    None,
    LineBusy,       ///< a test, transfer, clear or command holds the line (ignored, nothing shown)
    PortClosed,     ///< the port test said no (its message shown)
    NoAddress,      ///< the Reader Address is not usable (its message shown)
    BadAddresses,   ///< the range to poll is empty or not numbers
    AddressTooBig,  ///< the last address to poll is above 126
    BadDelay,       ///< the Poll Delay is not a number from 0 to 32767
    BadTimeout,     ///< the Poll Timeout is not a number from 0 to 32767
    BadProfile      ///< the profile cannot be read, or one of its waits is not a time
};

/// What a test tool's screen shows while it runs, pass counting from 1.
inline QString runningText(int pass)
{
    return QStringLiteral("Running: pass %1").arg(pass);
}

/// What a test tool reports when it ends: how, the counts, and the message the
/// window showed for its end (empty where the link's own check or nothing was
/// shown).
struct TestResult {
    TestEnd end = TestEnd::Stopped;
    TestRefusal refusal = TestRefusal::None;
    int passes = 0;  ///< passes begun over the range or the profile
    QString text;

    bool refused() const { return end == TestEnd::Refused; }
};

/// A test tool's result (R derives from TestResult) for a start refused so.
template <class R>
R testRefused(TestRefusal why, const QString& text = {})
{
    R r;
    r.end = TestEnd::Refused;
    r.refusal = why;
    r.text = text;
    return r;
}

/// A test that ended before Stop: the program is ending (nothing shown), or
/// the port went (the lost-port message shown, and kept as the text).
inline void endedEarly(TestResult& r, Link& link)
{
    if (link.pump().aborted()) {
        r.end = TestEnd::Aborted;
        return;
    }
    r.end = TestEnd::PortLost;
    if (link.portLost()) {
        r.text = msg::portLost(link.lastError().text());
        link.portlost();
    }
}

}  // namespace orv
