/*
 * Sends the commands of a profile to the reader, in one pass or in repeated ones. Both run
 * overloads go through the same gates in the same order, busy, link, waits; each gate returns a
 * refusal or nothing, and the first refusal ends the run before passes() is entered. passes() then
 * keeps control until the test ends and lets the event loop turn during its pauses and yields,
 * which is how a Stop gets in. The testing flag in the shared state is set meanwhile, so a run
 * started from the event loop is refused.
 */
#include "testtools/hardwaretest.h"

#include <QScopeGuard>

#include "link/framing.h"

namespace orv {

HardwareTest::HardwareTest(LinkState& state, Link& link, Hooks hooks)
    : state_(state),
      link_(link),
      hooks_(std::move(hooks))
{
}

// With address byte hex 85, the command V becomes four writes in network mode, 85, STX, V and ETX,
// and two otherwise, V and CR.
QList<QByteArray> HardwareTest::stepWrites(const QByteArray& command, bool netMode, quint8 addressByte)
{
    QList<QByteArray> writes;
    if (netMode) {
        writes << QByteArray(1, char(addressByte)) << QByteArray(1, ch::STX);
    }
    for (const char b : profile::commandBytes(command))
        writes << QByteArray(1, b);
    writes << QByteArray(1, netMode ? ch::ETX : ch::CR);
    return writes;
}

std::optional<HardwareTest::Result> HardwareTest::refuseBusy() const
{
    // One test at a time, and none while another exchange holds the line.
    if (state_.testing || state_.polling || state_.lineBusy())
        return testRefused<Result>(TestRefusal::LineBusy);
    return std::nullopt;
}

std::optional<HardwareTest::Result> HardwareTest::refuseLink()
{
    if (!link_.checkcom())
        return testRefused<Result>(TestRefusal::PortClosed);
    if (hooks_.portChecked)
        hooks_.portChecked();
    if (!link_.setnetaddr())
        return testRefused<Result>(TestRefusal::NoAddress);
    return std::nullopt;
}

std::optional<HardwareTest::Result> HardwareTest::refuseWaits(const profile::Profile& p)
{
    if (const int step = profile::badWaitStep(p)) {
        const QString text = profile::badWait(step);
        link_.prompter().message(text);
        return testRefused<Result>(TestRefusal::BadProfile, text);
    }
    return std::nullopt;
}

HardwareTest::Result HardwareTest::run(const Settings& settings)
{
    if (auto no = refuseBusy())
        return *no;
    // Tests for a missing number, not for zero: a delay of 0 is valid and goes on.
    if (!settings.delayMs) {
        link_.prompter().message(profile::BadDelay);
        return testRefused<Result>(TestRefusal::BadDelay, profile::BadDelay);
    }
    if (hooks_.accepted)
        hooks_.accepted(*settings.delayMs);
    if (auto no = refuseLink())
        return *no;
    QString problem;
    const std::optional<profile::Profile> p = profile::load(settings.profilePath, &problem);
    if (!p) {
        link_.prompter().message(problem);
        return testRefused<Result>(TestRefusal::BadProfile, problem);
    }
    if (auto no = refuseWaits(*p))
        return *no;
    return passes(*p, *settings.delayMs);
}

HardwareTest::Result HardwareTest::run(const profile::Profile& p, int delayMs)
{
    if (auto no = refuseBusy())
        return *no;
    if (auto no = refuseLink())
        return *no;
    if (auto no = refuseWaits(p))
        return *no;
    return passes(p, delayMs);
}

HardwareTest::Result HardwareTest::passes(const profile::Profile& p, int delayMs)
{
    // The test holds the line: no transfer, clear or command starts inside its waits.
    const LineClaim claim(state_);
    Result r;
    EventPump& pump = link_.pump();
    auto stop = [&] { return hooks_.stopRequested && hooks_.stopRequested(); };
    const int steps = profile::stepsToRun(p);
    state_.testing = true;
    // Clears the flag on each way out below, the returns inside the loop included.
    const auto done = qScopeGuard([this] { state_.testing = false; });
    {
        bool ended = false;
        for (;;) {
            ++r.passes;
            if (hooks_.passStarted)
                hooks_.passStarted();
            for (int i = 0; i < steps && !ended; ++i) {
                if (hooks_.step)
                    hooks_.step(p.caption[i]);
                // Mode and address byte are read afresh for each step, so a change made during a
                // wait applies from the next step.
                for (const QByteArray& b : stepWrites(p.command[i], state_.net_mode, state_.unitaddr))
                    link_.write(b);
                // Counted before the wait, so a step whose wait is broken off is still included.
                // Two full passes of 3 steps give 6.
                ++r.steps;
                if (!link_.pause(int(profile::waitMs(p.wait[i])))) {
                    ended = true;
                    break;
                }
                for (int y = 0; y < Yields && !pump.aborted(); ++y)
                    pump.yieldOnce();
                if (pump.aborted()) {
                    ended = true;
                    break;
                }
                if (hooks_.stepDone)
                    hooks_.stepDone();
                // Leaves only the step loop. ended stays false, so the leftover input is still
                // discarded and the result becomes Stopped below.
                if (stop())
                    break;
            }
            if (ended)
                break;
            link_.clearcomm();
            // A Stop during the only pass of a test without delay is reported as Stopped, not
            // Finished.
            if (delayMs == 0 || stop()) {
                r.end = stop() ? TestEnd::Stopped : TestEnd::Finished;
                return r;
            }
            if (!link_.pause(delayMs))
                break;
            // The pause runs the event loop: a Stop during it sends nothing more.
            if (stop()) {
                r.end = TestEnd::Stopped;
                return r;
            }
        }
    }
    // Reached only when a pause failed or the pump was aborted; the counts gathered so far stay in
    // r.
    endedEarly(r, link_);
    return r;
}

}  // namespace orv
