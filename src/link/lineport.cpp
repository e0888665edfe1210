/*
 * Passes port calls to one of two lines, serial or network, picked by the device string in
 * setDevice. Opening, reading and writing then go through active_, and signals from the other line
 * are held back. Settings go to both lines, so they hold across a switch.
 */
#include "link/lineport.h"

namespace orv {

LinePort::LinePort(QObject* parent) : SerialPort(parent)
{
    forward(serial_);
    forward(net_);
}

// active_ is compared at each emission, not when connecting, so both lines stay connected and a
// switch only has to move the pointer.
void LinePort::forward(SerialPort& from)
{
    // Only the line in use speaks for the port.
    connect(&from, &SerialPort::readyRead, this, [this, &from] {
        if (active_ == &from)
            Q_EMIT readyRead();
    });
    connect(&from, &SerialPort::failed, this, [this, &from] {
        if (active_ == &from)
            Q_EMIT failed();
    });
    connect(&from, &SerialPort::noted, this, [this, &from](const QString& text) {
        if (active_ == &from)
            Q_EMIT noted(text);
    });
}

void LinePort::setDevice(const QString& device)
{
    SerialPort* next = NetAddress::isNetDevice(device) ? static_cast<SerialPort*>(&net_) : &serial_;
    // Closed before active_ moves: afterwards close() would reach only the new line, and the old
    // one would stay open. A new device on the same line is not closed here.
    if (next != active_ && active_->isOpen())
        active_->close();
    active_ = next;
    active_->setDevice(device);
}

QString LinePort::device() const
{
    return active_->device();
}

void LinePort::setSettings(const QString& settings)
{
    serial_.setSettings(settings);
    net_.setSettings(settings);
}

QString LinePort::settings() const
{
    return active_->settings();
}

bool LinePort::open()
{
    return active_->open();
}

void LinePort::close()
{
    active_->close();
}

bool LinePort::isOpen() const
{
    return active_->isOpen();
}

QString LinePort::errorString() const
{
    return active_->errorString();
}

int LinePort::bytesWaiting()
{
    return active_->bytesWaiting();
}

void LinePort::discardInput()
{
    active_->discardInput();
}

int LinePort::readByte()
{
    return active_->readByte();
}

QByteArray LinePort::read(qint64 max)
{
    return active_->read(max);
}

qint64 LinePort::takeDropped()
{
    return active_->takeDropped();
}

void LinePort::write(const QByteArray& bytes)
{
    active_->write(bytes);
}

}  // namespace orv
