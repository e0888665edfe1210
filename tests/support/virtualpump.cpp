/*
 * Runs waits on a microsecond clock that jumps from one due time to the next. A wait pass handles
 * Qt events, then due actions, then tests the condition; sleeping is a wait whose condition never
 * holds.
 */
#include "virtualpump.h"

#include <QCoreApplication>

namespace orv::test {

void VirtualPump::at(qint64 atMs, std::function<void()> fn)
{
    actions_.append({atMs * 1000, std::move(fn)});
}

void VirtualPump::runDue()
{
    for (int i = 0; i < actions_.size();) {
        if (actions_[i].first <= nowUs_) {
            // Taken out before it runs, because fn may add actions or wait and so re-enter this
            // loop; the scan restarts for the same reason.
            auto fn = actions_.takeAt(i).second;
            fn();
            i = 0;
        } else {
            ++i;
        }
    }
}

void VirtualPump::yieldOnce()
{
    QCoreApplication::processEvents();
    runDue();
}

bool VirtualPump::waitUntil(const std::function<bool()>& done, int maxMs)
{
    const qint64 deadline = nowUs_ + qint64(qMax(0, maxMs)) * 1000;
    for (;;) {
        if (aborted())
            return false;
        QCoreApplication::processEvents();
        runDue();
        if (aborted())
            return false;
        if (done())
            return true;
        if (nowUs_ >= deadline)
            return false;
        // From 1,000,000 with maxMs 50 and a source due at 1,020,000, the clock stops there before
        // the deadline of 1,050,000; a source's -1 is passed over.
        qint64 next = deadline;
        for (const auto& s : sources_) {
            const qint64 t = s();
            if (t > nowUs_ && t < next)
                next = t;
        }
        for (const auto& a : actions_) {
            if (a.first > nowUs_ && a.first < next)
                next = a.first;
        }
        nowUs_ = next;
    }
}

void VirtualPump::sleepMs(int ms)
{
    if (ms > 0) {
        // A pause runs the event loop as the real one does: what falls due
        // meanwhile (a click, a close) is handled inside it.
        const qint64 from = nowUs_;
        waitUntil([] { return false; }, ms);
        sleptMs_ += int((nowUs_ - from) / 1000);
    }
}

}  // namespace orv::test
