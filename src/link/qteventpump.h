#pragma once

#include "link/eventpump.h"

#include <QElapsedTimer>

namespace orv {

/// The program's pump: Qt's event loop of the GUI thread. A wait sleeps in the
/// event dispatcher until an event comes (received bytes, a timer, input) or a
/// single-shot timer set to the deadline wakes it. A pause is such a wait with
/// nothing to wait for.
class QtEventPump : public EventPump {
public:
    QtEventPump();
    void yieldOnce() override;
    bool waitUntil(const std::function<bool()>& done, int maxMs) override;
    void sleepMs(int ms) override;
    qint64 nowMs() const override;

private:
    QElapsedTimer clock_;
};

}  // namespace orv
