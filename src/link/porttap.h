#pragma once

#include "link/serialport.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaType>
#include <QString>

class QTimer;

namespace orv {

/// One thing that happened on the line: bytes sent or received, or an event
/// of the port (opened with its settings, closed, failed, a transfer's summary).
struct LineEvent {
    enum class Dir { Tx, Rx, Event };
    qint64 t_us = 0;   ///< microseconds since the port was first opened (monotonic)
    Dir dir = Dir::Event;
    QByteArray bytes;  ///< Tx and Rx: the bytes, in order
    QString note;      ///< Event: what happened
};

/// A tap on the serial port: a port that passes every call to the real one
/// unchanged and reports what went over the line as LineEvents. Received bytes
/// are reported as the program reads them, those of one read-out together
/// (reported when the reader stops: the count falls to 0, a write, a close,
/// or the next pass of the event loop). Nothing is built when no one listens.
class PortTap : public SerialPort {
    Q_OBJECT
public:
    explicit PortTap(SerialPort& inner, QObject* parent = nullptr);

    SerialPort& inner() { return inner_; }

    void setDevice(const QString& device) override { inner_.setDevice(device); }
    QString device() const override { return inner_.device(); }
    void setSettings(const QString& settings) override { inner_.setSettings(settings); }
    QString settings() const override { return inner_.settings(); }
    bool open() override;
    void close() override;
    bool isOpen() const override { return inner_.isOpen(); }
    QString errorString() const override { return inner_.errorString(); }
    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    void write(const QByteArray& bytes) override;

    /// Reports an event of the program's own (e.g. a transfer's summary).
    void note(const QString& text);
    /// Microseconds since the port was first opened.
    qint64 nowUs() const;
    /// The wall-clock time of that first open (invalid before it).
    QDateTime startedAt() const;

Q_SIGNALS:
    void lineEvent(const orv::LineEvent& event);

private:
    bool listened() const;
    void emitEvent(LineEvent::Dir dir, QByteArray bytes, QString note, qint64 atUs);
    void flushReceived();

    SerialPort& inner_;
    QElapsedTimer clock_;
    QDateTime started_;
    QByteArray received_;   ///< read since the last report
    qint64 receivedAt_ = 0; ///< time of its first byte
    QTimer* flush_;
};

}  // namespace orv

Q_DECLARE_METATYPE(orv::LineEvent)
