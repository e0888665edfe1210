#include "link/porttap.h"

#include <QMetaMethod>
#include <QTimer>

namespace orv {

PortTap::PortTap(SerialPort& inner, QObject* parent)
    : SerialPort(parent), inner_(inner), flush_(new QTimer(this))
{
    flush_->setSingleShot(true);
    flush_->setInterval(0);
    connect(flush_, &QTimer::timeout, this, &PortTap::flushReceived);
    // The arrival first: whoever reads in answer to readyRead reads bytes whose time is known.
    connect(&inner_, &SerialPort::readyRead, this, &PortTap::noteArrival);
    connect(&inner_, &SerialPort::readyRead, this, &SerialPort::readyRead);
    connect(&inner_, &SerialPort::failed, this, [this] {
        flushReceived();
        if (listened())
            emitEvent(LineEvent::Dir::Event, {}, QStringLiteral("port failed: %1").arg(inner_.errorString()), nowUs());
        Q_EMIT failed();
    });
}

QDateTime PortTap::startedAt() const
{
    return started_;
}

qint64 PortTap::nowUs() const
{
    if (!clock_.isValid())
        return 0;
    return clockUs_ ? clockUs_() - originUs_ : clock_.nsecsElapsed() / 1000;
}

bool PortTap::listened() const
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&PortTap::lineEvent);
    return isSignalConnected(signal);
}

void PortTap::noteArrival()
{
    if (!listened() || !inner_.isOpen())
        return;
    const qint64 known = rx_ + inner_.bytesWaiting();
    if (known <= arrived_)
        return;
    arrivals_.push_back({arrived_, nowUs()});
    arrived_ = known;
}

qint64 PortTap::arrivalOfNext()
{
    while (arrivals_.size() > 1 && arrivals_[1].first <= rx_)
        arrivals_.pop_front();
    qint64 at = nowUs();
    if (rx_ < arrived_ && !arrivals_.empty() && arrivals_.front().first <= rx_)
        at = arrivals_.front().atUs;
    return qMax(at, lastEventUs_);
}

void PortTap::forgetArrivals()
{
    arrivals_.clear();
    arrived_ = rx_;
}

void PortTap::emitEvent(LineEvent::Dir dir, QByteArray bytes, QString note, qint64 atUs)
{
    lastEventUs_ = atUs;
    LineEvent e;
    e.t_us = atUs;
    e.dir = dir;
    e.bytes = std::move(bytes);
    e.note = std::move(note);
    Q_EMIT lineEvent(e);
}

void PortTap::flushReceived()
{
    if (received_.isEmpty())
        return;
    QByteArray bytes;
    bytes.swap(received_);
    emitEvent(LineEvent::Dir::Rx, std::move(bytes), {}, receivedAt_);
}

void PortTap::took(char byte)
{
    if (listened()) {
        if (received_.isEmpty()) {
            receivedAt_ = arrivalOfNext();
            flush_->start();
        }
        received_.append(byte);
    }
    ++rx_;
    arrived_ = qMax(arrived_, rx_);
}

bool PortTap::open()
{
    if (!clock_.isValid()) {
        clock_.start();
        if (clockUs_)
            originUs_ = clockUs_();
        started_ = QDateTime::currentDateTime();
    }
    const bool ok = inner_.open();
    ahead_.clear();
    forgetArrivals();
    if (listened()) {
        emitEvent(LineEvent::Dir::Event, {},
                  ok ? QStringLiteral("open %1 %2").arg(inner_.device(), inner_.settings())
                     : QStringLiteral("open %1 failed: %2").arg(inner_.device(), inner_.errorString()),
                  nowUs());
    }
    return ok;
}

void PortTap::close()
{
    flushReceived();
    const bool wasOpen = inner_.isOpen();
    inner_.close();
    ahead_.clear();
    forgetArrivals();
    if (wasOpen && listened())
        emitEvent(LineEvent::Dir::Event, {}, QStringLiteral("close %1").arg(inner_.device()), nowUs());
}

int PortTap::bytesWaiting()
{
    const int n = int(ahead_.size()) + inner_.bytesWaiting();
    if (n == 0)
        flushReceived();
    return n;
}

void PortTap::discardInput()
{
    flushReceived();
    // Taken in already: reported as received and counted.
    ahead_.clear();
    if (listened()) {
        // What is thrown away went over the line too.
        noteArrival();
        const qint64 at = arrivalOfNext();
        QByteArray dropped = drainPort(inner_);
        rx_ += dropped.size();
        inner_.discardInput();
        forgetArrivals();
        if (!dropped.isEmpty())
            emitEvent(LineEvent::Dir::Rx, std::move(dropped), QStringLiteral("discarded"), at);
        return;
    }
    inner_.discardInput();
    forgetArrivals();
}

int PortTap::readByte()
{
    if (!ahead_.isEmpty()) {
        const int b = quint8(ahead_.front());
        ahead_.remove(0, 1);
        return b;
    }
    const int b = inner_.readByte();
    if (b < 0) {
        flushReceived();
        return b;
    }
    took(char(b));
    return b;
}

void PortTap::write(const QByteArray& bytes)
{
    flushReceived();
    const qint64 at = nowUs();
    const bool report = inner_.isOpen() && listened();
    if (inner_.isOpen())
        tx_ += bytes.size();
    inner_.write(bytes);
    if (report)
        emitEvent(LineEvent::Dir::Tx, bytes, {}, at);
}

void PortTap::takeIn()
{
    if (!listened() || !inner_.isOpen())
        return;
    noteArrival();
    const QByteArray bytes = drainPort(inner_);
    for (const char c : bytes)
        took(c);
    ahead_.append(bytes);
    flushReceived();
}

void PortTap::note(const QString& text)
{
    flushReceived();
    if (listened())
        emitEvent(LineEvent::Dir::Event, {}, text, nowUs());
}

}  // namespace orv
