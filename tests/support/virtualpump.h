#pragma once

#include "link/eventpump.h"

#include <QList>

#include <functional>

namespace orv::test {

/// A pump on virtual time: sleeps and waits move a clock instead of taking
/// real time, so a transfer of thousands of records with its fixed pauses runs
/// in an instant. Waits jump straight to the next thing that can change their
/// condition: a due answer of a wake source, a scheduled action or the deadline.
/// Pending Qt events are still handled on every pass.
class VirtualPump : public EventPump {
public:
    void yieldOnce() override;
    bool waitUntil(const std::function<bool()>& done, int maxMs) override;
    void sleepMs(int ms) override;
    qint64 nowMs() const override { return nowUs_ / 1000; }
    qint64 nowUs() const { return nowUs_; }

    /// A source of wake-ups: returns the virtual time (microseconds) of its next
    /// event, or -1 (e.g. SimSerialPort::nextDueUs).
    void addWakeSource(std::function<qint64()> nextDueUs) { sources_.append(std::move(nextDueUs)); }
    /// Runs fn once the clock reaches atMs (during a wait or a yield).
    void at(qint64 atMs, std::function<void()> fn);
    /// Runs fn at the first yield or wait pass (e.g. a click in the middle of a transfer).
    void soon(std::function<void()> fn) { at(nowMs(), std::move(fn)); }

    int sleepsTotalMs() const { return sleptMs_; }

private:
    void runDue();

    qint64 nowUs_ = 1'000'000;
    int sleptMs_ = 0;
    QList<std::function<qint64()>> sources_;
    QList<std::pair<qint64, std::function<void()>>> actions_;  // (atUs, fn)
};

}  // namespace orv::test
