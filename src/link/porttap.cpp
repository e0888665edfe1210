/*
 * Stands between a reader and a real serial port, forwards the calls and turns the traffic into
 * timed events. Received bytes are numbered by rx_, the count taken so far, and arrivals_ ties
 * such numbers to times, so a read-out carries the time of its first byte and not that of the
 * read. Bytes read gather in received_ until the read-out ends. Before a write, a close or a note
 * is reported, the port's drop count is taken and the gathered bytes are flushed, which keeps the
 * events in order.
 */
#include "link/porttap.h"

#include <QMetaMethod>
#include <QTimer>

namespace orv {

PortTap::PortTap(SerialPort& inner, QObject* parent)
    : SerialPort(parent),
      inner_(inner),
      flush_(new QTimer(this)),
      dropReport_(new QTimer(this))
{
    flush_->setSingleShot(true);
    flush_->setInterval(0);
    connect(flush_, &QTimer::timeout, this, &PortTap::flushReceived);
    dropReport_->setSingleShot(true);
    dropReport_->setInterval(DropReportMs);
    connect(dropReport_, &QTimer::timeout, this, [this] {
        checkDropped();
        reportDropped();
    });
    // The arrival first: whoever reads in answer to readyRead reads bytes whose time is known.
    connect(&inner_, &SerialPort::readyRead, this, &PortTap::noteArrival);
    connect(&inner_, &SerialPort::readyRead, this, &SerialPort::readyRead);
    connect(&inner_, &SerialPort::noted, this, &PortTap::note);
    connect(&inner_, &SerialPort::failed, this, [this] {
        // What came before the failure is reported first, and listeners to failed() run after all
        // of it.
        checkDropped();
        flushReceived();
        reportDropped();
        if (listened())
            emitEvent(LineEvent::Dir::Event, {}, QStringLiteral("port failed: %1").arg(inner_.errorString()), nowUs());
        Q_EMIT failed();
    });
}

QString PortTap::droppedText(qint64 n)
{
    return QStringLiteral("%1 bytes dropped: nothing was reading the line").arg(n);
}

QDateTime PortTap::startedAt() const
{
    return started_;
}

qint64 PortTap::nowUs() const
{
    // clock_ also marks that a first open has happened, even when a given clock supplies the
    // times. With originUs_ 5000, a reading of 7500 gives 2500.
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
    if (!inner_.isOpen())
        return;
    // The drop count is taken even with no listener, because takeDropped() hands it on to the
    // program.
    if (!listened()) {
        checkDropped();
        return;
    }
    // Counted before checkDropped, as counting can itself pull in bytes and make the port drop
    // some. With rx_ 100, arrived_ 150 and 80 waiting, known is 180 and the new entry starts at
    // byte 150.
    const int waiting = inner_.bytesWaiting();
    checkDropped();
    const qint64 known = rx_ + waiting;
    if (known <= arrived_)
        return;
    arrivals_.push_back({arrived_, nowUs()});
    arrived_ = known;
}

qint64 PortTap::arrivalOfNext()
{
    // Leaves in front the entry that covers byte rx_: with entries from 0, 50 and 90 and rx_ at
    // 60, only the first goes.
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
    // Emptied before the event goes out, so a slot that calls back into the tap does not report
    // these bytes again.
    bytes.swap(received_);
    emitEvent(LineEvent::Dir::Rx, std::move(bytes), {}, receivedAt_);
}

void PortTap::took(const char* bytes, qsizetype n)
{
    if (n <= 0)
        return;
    if (listened()) {
        // The first byte of a read-out fixes its time, which must be looked up before rx_ moves on
        // below.
        if (received_.isEmpty()) {
            reportDropped();
            receivedAt_ = arrivalOfNext();
            flush_->start();
        }
        received_.append(bytes, n);
    }
    // Counting goes on without a listener, so the byte numbers still fit when one connects.
    rx_ += n;
    arrived_ = qMax(arrived_, rx_);
}

void PortTap::checkDropped()
{
    const qint64 n = inner_.takeDropped();
    if (n <= 0)
        return;
    dropped_ += n;
    // The oldest waiting bytes are gone: those read so far came before them,
    // and the bytes numbered from rx_ on are now those that came after them.
    flushReceived();
    // With rx_ 10, entries from 10 and 40, arrived_ 60 and 35 dropped, both entries move to 10 and
    // arrived_ to 25; arrivalOfNext then discards the older one, and the 15 bytes left carry the
    // later time.
    for (Arrival& a : arrivals_)
        a.first = qMax(rx_, a.first - n);
    arrived_ = qMax(rx_, arrived_ - n);
    if (!listened())
        return;
    // Later drops only add to the count; restarting the timer for them would put the report off
    // for as long as bytes keep being dropped.
    if (droppedToReport_ == 0) {
        droppedAt_ = qMax(nowUs(), lastEventUs_);
        dropReport_->start();
    }
    droppedToReport_ += n;
}

void PortTap::reportDropped()
{
    if (droppedToReport_ == 0)
        return;
    dropReport_->stop();
    const qint64 n = std::exchange(droppedToReport_, 0);
    if (listened())
        emitEvent(LineEvent::Dir::Event, {}, droppedText(n), droppedAt_);
}

bool PortTap::open()
{
    // A later open keeps the first one's origin, so times run on across a close.
    if (!clock_.isValid()) {
        clock_.start();
        if (clockUs_)
            originUs_ = clockUs_();
        started_ = QDateTime::currentDateTime();
    }
    checkDropped();
    reportDropped();
    // What the port notes while it opens comes after the open's own event.
    opening_ = true;
    const bool ok = inner_.open();
    opening_ = false;
    ahead_.clear();
    forgetArrivals();
    if (listened()) {
        emitEvent(LineEvent::Dir::Event, {},
                  ok ? QStringLiteral("open %1 %2").arg(inner_.device(), inner_.settings())
                     : QStringLiteral("open %1 failed: %2").arg(inner_.device(), inner_.errorString()),
                  nowUs());
    }
    // opening_ is false again by now, so note() reports these texts instead of storing them once
    // more.
    for (const QString& text : std::exchange(openNotes_, {}))
        note(text);
    return ok;
}

void PortTap::close()
{
    checkDropped();
    flushReceived();
    reportDropped();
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
    checkDropped();
    // An empty port ends the read-out.
    if (n == 0)
        flushReceived();
    return n;
}

void PortTap::discardInput()
{
    checkDropped();
    flushReceived();
    reportDropped();
    // Taken in already: reported as received and counted.
    ahead_.clear();
    if (listened()) {
        // What is thrown away went over the line too.
        noteArrival();
        // Taken before the drain moves rx_ past the bytes this time belongs to.
        const qint64 at = arrivalOfNext();
        QByteArray discarded = drainPort(inner_);
        rx_ += discarded.size();
        inner_.discardInput();
        forgetArrivals();
        // Dropped while it was read: before what was read (its times are those of the bytes read).
        checkDropped();
        reportDropped();
        if (!discarded.isEmpty())
            emitEvent(LineEvent::Dir::Rx, std::move(discarded), QStringLiteral("discarded"), at);
        return;
    }
    inner_.discardInput();
    forgetArrivals();
}

int PortTap::readByte()
{
    // These bytes were reported and counted by takeIn, so they must not pass through took() again.
    if (!ahead_.isEmpty()) {
        const int b = quint8(ahead_.front());
        ahead_.remove(0, 1);
        return b;
    }
    const int b = inner_.readByte();
    checkDropped();
    if (b < 0) {
        flushReceived();
        return b;
    }
    const char c = char(b);
    took(&c, 1);
    return b;
}

QByteArray PortTap::read(qint64 max)
{
    // The same as readByte called max times, in one piece.
    if (max <= 0)
        return {};
    QByteArray bytes;
    if (!ahead_.isEmpty()) {
        const qsizetype n = qMin<qint64>(ahead_.size(), max);
        bytes = ahead_.left(n);
        ahead_.remove(0, n);
        if (n == max)
            return bytes;
    }
    const QByteArray block = inner_.read(max - bytes.size());
    checkDropped();
    took(block.constData(), block.size());
    bytes.append(block);
    // A short block means the port ran out, which ends the read-out as a negative result does in
    // readByte.
    if (bytes.size() < max)
        flushReceived();
    return bytes;
}

void PortTap::write(const QByteArray& bytes)
{
    checkDropped();
    flushReceived();
    reportDropped();
    const qint64 at = nowUs();
    // Settled before the write, since the port may fail during it and no longer count as open; the
    // time is also that of the start.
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
    checkDropped();
    took(bytes.constData(), bytes.size());
    // Kept for the program, whose next reads are served from here before the port is asked.
    ahead_.append(bytes);
    flushReceived();
}

void PortTap::note(const QString& text)
{
    if (opening_) {
        openNotes_ << text;
        return;
    }
    checkDropped();
    flushReceived();
    reportDropped();
    if (listened())
        emitEvent(LineEvent::Dir::Event, {}, text, nowUs());
}

}  // namespace orv
