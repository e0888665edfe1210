#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace orv {

/// While it lives, SIGINT, SIGTERM and SIGHUP end what runs instead of the
/// program: each calls stop on the event loop (orvctl asks the transfer to
/// stop after its record in flight, and aborts its waits at a second signal;
/// the window stops what runs as Stop and Quit does, and quits at once at a
/// second), so the port is closed at the end as usual and its lock file removed. A program
/// killed outright leaves that lock behind, and a lock left by another user
/// (one run with sudo) cannot be removed and keeps everyone else off the
/// device. One at a time.
class Interruption : public QObject {
    Q_OBJECT
public:
    explicit Interruption(std::function<void()> stop);
    ~Interruption() override;

    /// A signal came.
    bool interrupted() const { return count_ > 0; }
    /// The signals that came so far.
    int count() const { return count_; }
    /// The number of the first signal that came (SIGINT, SIGTERM, SIGHUP); 0 before.
    int signalNumber() const { return signal_; }

private:
    std::function<void()> stop_;
    QSocketNotifier* notifier_ = nullptr;
    int count_ = 0;
    int signal_ = 0;
};

}  // namespace orv
