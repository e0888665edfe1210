/*
 * Plays a serial port inside the process. Bytes written go to the simulated line at once, and the
 * timed answer bytes it returns wait in pending_, sorted by due time; the reading methods hand out
 * only those whose time has come by clockUs_. In real time, Qt timers emit readyRead; otherwise
 * nextDueUs tells how far to move the clock. open() has to succeed first: on a closed port writes
 * are dropped and nothing is readable.
 */
#include "simserialport.h"

#include "link/commsettings.h"

#include <QTimer>

namespace orv::sim {

// The line is held by reference, so it has to outlive the port.
SimSerialPort::SimSerialPort(Line& line, std::function<qint64()> clockUs, bool realTime, QObject* parent)
    : SerialPort(parent),
      line_(line),
      clockUs_(std::move(clockUs)),
      realTime_(realTime)
{
}

void SimSerialPort::setPresentPorts(const QList<PortInfo>& ports)
{
    described_ = ports;
    available_.clear();
    for (const PortInfo& p : ports)
        available_.insert(p.device);
}

QList<PortInfo> SimSerialPort::presentPorts() const
{
    if (!described_.isEmpty())
        return described_;
    QStringList names(available_.begin(), available_.end());
    names.sort();
    QList<PortInfo> ports;
    for (const QString& name : names)
        ports.append(PortInfo{name, name, {}, {}, {}});
    return ports;
}

bool SimSerialPort::open()
{
    if (!available_.contains(device_)) {
        error_ = QStringLiteral("No such file or directory");
        failure_ = OpenFailure::Missing;
        open_ = false;
        return false;
    }
    // The same reading of the settings string as the real port's.
    if (!LineSettings::parse(settings_)) {
        error_ = QStringLiteral("Bad line settings \"%1\"").arg(settings_);
        failure_ = OpenFailure::Other;
        open_ = false;
        return false;
    }
    error_.clear();
    failure_ = OpenFailure::None;
    open_ = true;
    ++openCount_;
    // Bytes left from an earlier session, or injected while the port was closed, do not reach the
    // new one.
    pending_.clear();
    return true;
}

void SimSerialPort::close()
{
    open_ = false;
    pending_.clear();
}

int SimSerialPort::bytesWaiting()
{
    if (!open_)
        return 0;
    const qint64 now = clockUs_();
    int n = 0;
    // pending_ is in time order, so counting ends at the first byte still to come: due times 100,
    // 200 and 300 at time 250 give 2.
    for (const Timed& t : pending_) {
        if (t.atUs > now)
            break;
        ++n;
    }
    return n;
}

void SimSerialPort::discardInput()
{
    // Bytes not yet due stay queued, as they would still be on the wire.
    const int n = bytesWaiting();
    pending_.remove(0, n);
}

int SimSerialPort::readByte()
{
    if (!open_ || pending_.isEmpty() || pending_.first().atUs > clockUs_())
        return -1;
    const char c = pending_.takeFirst().byte;
    // Cast to unsigned char so that byte 0xFF reads as 255 and not as the -1 that means no byte.
    return static_cast<unsigned char>(c);
}

QByteArray SimSerialPort::read(qint64 max)
{
    const qsizetype n = qMin<qint64>(max, bytesWaiting());
    if (n <= 0)
        return {};
    QByteArray bytes(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = pending_[i].byte;
    pending_.remove(0, n);
    return bytes;
}

void SimSerialPort::write(const QByteArray& bytes)
{
    if (!open_)
        return;
    written_.append(bytes);
    const qint64 now = clockUs_();
    const QList<Timed> out = line_.receive(bytes, now);
    pending_.append(out);
    // Stable, so bytes due at the same time keep the order they were queued in.
    std::stable_sort(pending_.begin(), pending_.end(), [](const Timed& a, const Timed& b) { return a.atUs < b.atUs; });
    if (realTime_ && !out.isEmpty()) {
        // One wake-up per answer is enough: the reader of the port reads on
        // until the count is 0 and waits again.
        for (const Timed& t : out) {
            // Rounded up to whole milliseconds, since a wake-up too early would find the byte not
            // yet due: 1500 us waits 2 ms, an overdue byte 0.
            const qint64 ms = qMax<qint64>(0, (t.atUs - now + 999) / 1000);
            QTimer::singleShot(int(ms), Qt::PreciseTimer, this, [this] { Q_EMIT readyRead(); });
        }
    }
}

void SimSerialPort::inject(const QByteArray& bytes, qint64 atUs, qint64 gapUs)
{
    for (int i = 0; i < bytes.size(); ++i)
        pending_.append(Timed{atUs + i * gapUs, bytes[i]});
    std::stable_sort(pending_.begin(), pending_.end(), [](const Timed& a, const Timed& b) { return a.atUs < b.atUs; });
    if (realTime_) {
        const qint64 now = clockUs_();
        for (int i = 0; i < bytes.size(); ++i) {
            const qint64 ms = qMax<qint64>(0, (atUs + i * gapUs - now + 999) / 1000);
            QTimer::singleShot(int(ms), Qt::PreciseTimer, this, [this] { Q_EMIT readyRead(); });
        }
    }
}

void SimSerialPort::unplug()
{
    available_.remove(device_);
    described_.removeIf([this](const PortInfo& p) { return p.device == device_; });
    error_ = QStringLiteral("Input/output error");
    pending_.clear();
    // open_ stays true until close() is called. The error text is set before the signal, so a
    // handler can read it.
    if (open_)
        Q_EMIT failed();
}

qint64 SimSerialPort::nextDueUs() const
{
    return pending_.isEmpty() || !open_ ? -1 : pending_.first().atUs;
}

}  // namespace orv::sim
