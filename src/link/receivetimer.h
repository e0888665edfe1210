#pragma once

#include <QObject>

class QTimer;

namespace orv {

class SerialPort;

/// Timer3, the receive tick of the terminal and hardware-test displays.
/// It is switched on and off like a timer (on for Terminal Mode and W Hardware
/// Test, off at every screen change). Instead of waking every millisecond it
/// ticks when received bytes arrive, and once just after it is switched on for
/// bytes that were already waiting: the display sees what a 1 ms tick would
/// show, and an idle window costs nothing.
class ReceiveTimer : public QObject {
    Q_OBJECT
public:
    explicit ReceiveTimer(SerialPort& port, QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return active_; }
    /// The interval the tick stands for, in milliseconds.
    static constexpr int interval() { return 1; }

    /// Ticks once soon if on (e.g. when the display may read the port again
    /// after another window had it).
    void kick();

Q_SIGNALS:
    /// One tick: drain what is waiting on the port into the display.
    void timeout();

private:
    void tick();

    bool active_ = false;
    bool ticking_ = false;
    bool again_ = false;
    QTimer* kick_;
};

}  // namespace orv
