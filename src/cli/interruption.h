#pragma once

#include <QObject>

class QSocketNotifier;

namespace orv {
class EventPump;
}

namespace orv::cli {

/// While it lives, SIGINT, SIGTERM and SIGHUP end what runs instead of the
/// program: the signal aborts the pump's waits (the operation unwinds as when
/// the window closes), so the port is closed at the end as usual and its lock
/// file removed. A program killed outright leaves that lock behind, and a
/// lock left by another user (one run with sudo) cannot be removed and keeps
/// everyone else off the device.
class Interruption : public QObject {
    Q_OBJECT
public:
    explicit Interruption(EventPump& pump);
    ~Interruption() override;

    /// A signal came.
    bool interrupted() const { return interrupted_; }

private:
    EventPump& pump_;
    QSocketNotifier* notifier_ = nullptr;
    bool interrupted_ = false;
};

}  // namespace orv::cli
