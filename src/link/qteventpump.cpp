/*
 * Waits by running Qt's event loop, so slots run during a wait and can make its condition true.
 */
#include "link/qteventpump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace orv {

QtEventPump::QtEventPump()
{
    clock_.start();
}

void QtEventPump::yieldOnce()
{
    QCoreApplication::processEvents();
}

bool QtEventPump::waitUntil(const std::function<bool()>& done, int maxMs)
{
    const QDeadlineTimer deadline(qMax(0, maxMs), Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        if (aborted())
            return false;
        // Asked before the deadline, so a wait of 0 ms still succeeds when the condition already
        // holds.
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        const qint64 leftNs = deadline.remainingTimeNSecs();
        // Rounded up, so the timer does not wake the loop early: 1200000 ns left becomes 2 ms.
        wake.start(int((leftNs + 999999) / 1000000));
        // Sleeps in the dispatcher until at least one event has been handled.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void QtEventPump::sleepMs(int ms)
{
    if (ms > 0)
        waitUntil([] { return false; }, ms);
}

qint64 QtEventPump::nowMs() const
{
    return clock_.elapsed();
}

}  // namespace orv
