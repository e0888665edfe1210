#include "link/receivetimer.h"

#include "link/serialport.h"

#include <QTimer>

namespace orv {

ReceiveTimer::ReceiveTimer(SerialPort& port, QObject* parent)
    : QObject(parent), kick_(new QTimer(this))
{
    setObjectName(QStringLiteral("Timer3"));
    kick_->setSingleShot(true);
    kick_->setInterval(0);
    connect(kick_, &QTimer::timeout, this, [this] {
        if (active_)
            Q_EMIT timeout();
    });
    connect(&port, &SerialPort::readyRead, this, [this] {
        if (active_)
            Q_EMIT timeout();
    });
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
