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

void HardwareTest::run(const profile::Profile& p, int delayMs)
{
    // The test holds the line: no transfer, clear or command starts inside its waits.
    const LineClaim claim(state_);
    state_.testing = true;
    const auto done = qScopeGuard([this] { state_.testing = false; });
    EventPump& pump = link_.pump();
    auto stop = [&] { return hooks_.stopRequested && hooks_.stopRequested(); };
    const int steps = profile::stepsToRun(p);
    bool ended = false;
    for (;;) {
        if (hooks_.passStarted)
            hooks_.passStarted();
        for (int i = 0; i < steps && !ended; ++i) {
            if (hooks_.step)
                hooks_.step(p.caption[i]);
            for (const QByteArray& b : stepWrites(p.command[i], state_.net_mode, state_.unitaddr))
                link_.write(b);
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
            if (stop())
                break;
        }
        if (ended)
            break;
        link_.clearcomm();
        if (delayMs == 0 || stop())
            return;
        if (!link_.pause(delayMs))
            break;
        // The pause runs the event loop: a Stop during it sends nothing more.
        if (stop())
            return;
    }
    // Ended early: by the program's end (quiet) or a lost port.
    if (link_.portLost())
        link_.portlost();
}

}  // namespace orv
