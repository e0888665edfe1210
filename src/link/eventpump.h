#pragma once

#include <QtGlobal>

#include <functional>

namespace orv {

/// How the program waits. The program has one thread; long operations wait inside
/// their handlers and let the event loop run meanwhile, without ever spinning.
class EventPump {
public:
    virtual ~EventPump() = default;

    /// One pass of the event loop: handle what is pending, do not wait.
    virtual void yieldOnce() = 0;

    /// Runs the event loop until done() holds or maxMs milliseconds have passed.
    /// done() is tested before sleeping and after every wake, so a condition that
    /// already holds, or comes true exactly at the deadline, still counts.
    /// Returns true when done() held; false on the deadline or after abort().
    virtual bool waitUntil(const std::function<bool()>& done, int maxMs) = 0;

    /// A fixed pause of ms milliseconds on the event loop: the window repaints,
    /// timers tick and a close request is handled meanwhile (the busy flags and
    /// the menu guard keep other actions out). Ends early after abort().
    virtual void sleepMs(int ms) = 0;

    /// Monotonic time in milliseconds (the origin is arbitrary).
    virtual qint64 nowMs() const = 0;

    /// The program is ending: every wait returns false at once from now on,
    /// and callers unwind without sending or showing anything more.
    void abort() { aborted_ = true; }
    bool aborted() const { return aborted_; }

private:
    bool aborted_ = false;
};

/// A one-shot time-out on a pump's clock: armed for an interval, it fires once,
/// then is off, like a timer that switches itself off in its handler.
class OneShot {
public:
    void arm(const EventPump& pump, int ms)
    {
        due_ = pump.nowMs() + ms;
        active_ = true;
    }
    void disarm() { active_ = false; }
    /// True exactly once: at the first call after the interval has passed since
    /// arm(). The timer is off from then on.
    bool expire(const EventPump& pump)
    {
        if (active_ && pump.nowMs() >= due_) {
            active_ = false;
            return true;
        }
        return false;
    }
    bool active() const { return active_; }
    /// Milliseconds until it fires (0 when due or off).
    int remainingMs(const EventPump& pump) const { return active_ ? int(qMax<qint64>(0, due_ - pump.nowMs())) : 0; }

private:
    qint64 due_ = 0;
    bool active_ = false;
};

}  // namespace orv
