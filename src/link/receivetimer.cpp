#include "link/receivetimer.h"

#include "link/serialport.h"

#include <QTimer>

namespace orv {

ReceiveTimer::ReceiveTimer(SerialPort& port, QObject* parent) : QObject(parent), kick_(new QTimer(this))
{
    setObjectName(QStringLiteral("Timer3"));
    kick_->setSingleShot(true);
    kick_->setInterval(0);
    connect(kick_, &QTimer::timeout, this, &ReceiveTimer::tick);
    connect(&port, &SerialPort::readyRead, this, &ReceiveTimer::tick);
}

void ReceiveTimer::tick()
{
    if (!active_)
        return;
    // Counting what waits may deliver readyRead inside a tick; a nested tick
    // would show its bytes before those the running tick has already read.
    // It runs after the running one instead.
    if (ticking_) {
        again_ = true;
        return;
    }
    ticking_ = true;
    Q_EMIT timeout();
    ticking_ = false;
    if (again_) {
        again_ = false;
        kick();
    }
}

void ReceiveTimer::start()
{
    active_ = true;
    kick();
}

void ReceiveTimer::stop()
{
    active_ = false;
    kick_->stop();
}

void ReceiveTimer::kick()
{
    if (active_)
        kick_->start();
}

}  // namespace orv
