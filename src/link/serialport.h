#pragma once

#include "link/devices.h"
#include "link/linkerror.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <limits>
#include <optional>

namespace orv {

/// The most received bytes a port holds for its reader. A reader that streams
/// while nothing reads would otherwise grow the buffer without end; past this
/// bound the oldest bytes are dropped and counted (see takeDropped).
constexpr qint64 ReadBufferLimit = qint64(1) << 20;

/// The serial port as the program uses it, and nothing more.
/// All calls are made on the GUI thread.
class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    virtual void setDevice(const QString& device) = 0;
    virtual QString device() const = 0;
    /// The settings string applied at the next open, e.g. "9600,N,8,1"; it is
    /// read with LineSettings::parse, so one text decides what the line runs at.
    virtual void setSettings(const QString& settings) = 0;
    virtual QString settings() const = 0;

    /// Opens the device and applies the settings in one step; on any failure
    /// (no such device, in use, a settings string that does not parse) the port
    /// is left closed and errorString() tells why.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString errorString() const = 0;
    /// Why the last open failed; None after an open that succeeded.
    virtual OpenFailure openFailure() const { return OpenFailure::Other; }
    /// The serial ports present to choose from, by their stable names.
    virtual QList<PortInfo> presentPorts() const { return orv::presentPorts(); }

    /// Received bytes ready to read now (what the OS holds included).
    virtual int bytesWaiting() = 0;
    /// Discards every received byte not yet read.
    virtual void discardInput() = 0;
    /// Reads one received byte; -1 when none is waiting.
    virtual int readByte() = 0;
    /// Reads up to max received bytes at once; empty when none is waiting.
    /// The bytes are those readByte would give one by one.
    virtual QByteArray read(qint64 max);
    /// The received bytes dropped, because the read buffer was full, since the
    /// last call; the count starts again at zero.
    virtual qint64 takeDropped() { return 0; }
    /// Sends the bytes unchanged and pushes them to the line at once.
    virtual void write(const QByteArray& bytes) = 0;

    /// The time the line itself adds to a reply, in milliseconds (the round
    /// trip to a serial server on the network and back): every wait for the
    /// reader allows this much more. 0 for a local device.
    virtual int latencyMs() const { return 0; }
    /// Uses ms as the allowance from the next open on, instead of what the
    /// port finds for itself; nullopt goes back to that.
    virtual void setLatencyMs(std::optional<int> ms) { Q_UNUSED(ms) }
    /// Records an event of the line for whoever follows it (bytes discarded,
    /// a server's banner): the port's own events come out as noted().
    virtual void note(const QString& text) { Q_EMIT noted(text); }

Q_SIGNALS:
    /// New bytes arrived.
    void readyRead();
    /// The device failed while open (for example an unplugged adapter).
    void failed();
    /// An event of the line to record (see note).
    void noted(const QString& text);
};

/// Reads the bytes waiting on the port, also what arrives while it reads, up
/// to limit bytes (a display reads a flood in slices, returning to the event
/// loop between them).
QByteArray drainPort(SerialPort& port, qsizetype limit = std::numeric_limits<qsizetype>::max());

}  // namespace orv
