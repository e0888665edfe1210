#pragma once

#include "link/serialport.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <utility>

class QTimer;

namespace orv {

/// One thing that happened on the line: bytes sent or received, or an event
/// of the port (opened with its settings, closed, failed, a transfer's summary).
struct LineEvent {
    enum class Dir { Tx, Rx, Event };
    qint64 t_us = 0;  ///< microseconds since the port was first opened (monotonic)
    Dir dir = Dir::Event;
    QByteArray bytes;  ///< Tx and Rx: the bytes, in order
    QString note;      ///< Event: what happened
};

/// A tap on the serial port: a port that passes every call to the real one
/// unchanged and reports what went over the line as LineEvents. Received bytes
/// are reported as the program reads them, those of one read-out together
/// (reported when the reader stops: the count falls to 0, a write, a close,
/// or the next pass of the event loop), at the time the port had the first of
/// them: an answer read after a pause shows when it came, not when the
/// program got round to it. takeIn() reports what is waiting without taking
/// it from the program. Bytes the port dropped because nothing read them
/// (its read buffer was full) are an event, "N bytes dropped: nothing was
/// reading the line", reported before what is read after them, or within
/// DropReportMs when nothing reads (a stream is one event a second, not one
/// per piece of it). Nothing is built when no one listens.
class PortTap : public SerialPort {
    Q_OBJECT
public:
    explicit PortTap(SerialPort& inner, QObject* parent = nullptr);

    /// How long the bytes dropped by the port gather before they are reported
    /// while nothing reads.
    static constexpr int DropReportMs = 1000;
    /// The event's text for n bytes dropped.
    static QString droppedText(qint64 n);

    SerialPort& inner() { return inner_; }

    void setDevice(const QString& device) override { inner_.setDevice(device); }
    QString device() const override { return inner_.device(); }
    void setSettings(const QString& settings) override { inner_.setSettings(settings); }
    QString settings() const override { return inner_.settings(); }
    bool open() override;
    void close() override;
    bool isOpen() const override { return inner_.isOpen(); }
    QString errorString() const override { return inner_.errorString(); }
    OpenFailure openFailure() const override { return inner_.openFailure(); }
    QList<PortInfo> presentPorts() const override { return inner_.presentPorts(); }
    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    QByteArray read(qint64 max) override;
    /// The bytes the port dropped since the last call.
    qint64 takeDropped() override { return std::exchange(dropped_, 0); }
    void write(const QByteArray& bytes) override;
    int latencyMs() const override { return inner_.latencyMs(); }
    void setLatencyMs(std::optional<int> ms) override { inner_.setLatencyMs(ms); }

    /// Reports an event of the program's own (e.g. a transfer's summary).
    void note(const QString& text) override;
    /// Reports and counts the bytes the port holds now, at the time they came,
    /// as received: the end of an operation whose last answer the program
    /// left partly unread (the CR after "A"). The program still reads or
    /// discards them as before; they are not reported or counted again.
    void takeIn();
    /// Microseconds since the port was first opened.
    qint64 nowUs() const;
    /// Takes times from this monotonic clock (microseconds) instead of its own,
    /// e.g. a virtual one; set before the port is first opened.
    void setClock(std::function<qint64()> nowUs) { clockUs_ = std::move(nowUs); }
    /// The wall-clock time of that first open (invalid before it).
    QDateTime startedAt() const;
    /// Bytes written, and read, discarded or taken in, since the tap was made.
    qint64 txBytes() const { return tx_; }
    qint64 rxBytes() const { return rx_; }
    /// Whether anyone follows the events.
    bool listened() const;

Q_SIGNALS:
    void lineEvent(const orv::LineEvent& event);

private:
    void emitEvent(LineEvent::Dir dir, QByteArray bytes, QString note, qint64 atUs);
    void flushReceived();
    /// Bytes taken from the port: reported with their read-out and counted.
    void took(const char* bytes, qsizetype n);
    /// Takes the count of bytes the port dropped: what was read before them is
    /// reported, they are gathered for their event, and what is known of the
    /// arrival of the bytes still waiting moves up over them.
    void checkDropped();
    /// Reports the bytes dropped gathered so far, if any.
    void reportDropped();
    /// New bytes are waiting: notes when they came.
    void noteArrival();
    /// When the next byte to read (the rx_-th) came, as far as it is known,
    /// and never before the last event reported.
    qint64 arrivalOfNext();
    /// Forgets the arrivals: nothing is waiting any more.
    void forgetArrivals();

    SerialPort& inner_;
    QElapsedTimer clock_;
    std::function<qint64()> clockUs_;  ///< the clock given, if any
    qint64 originUs_ = 0;              ///< its time at the first open
    QDateTime started_;
    QByteArray received_;    ///< read since the last report
    QByteArray ahead_;       ///< taken in, not yet read by the program
    qint64 receivedAt_ = 0;  ///< time of its first byte
    QTimer* flush_;
    QTimer* dropReport_;
    qint64 dropped_ = 0;  ///< dropped by the port, for takeDropped
    qint64 droppedToReport_ = 0;
    qint64 droppedAt_ = 0;  ///< time the first of those was known
    qint64 tx_ = 0;
    qint64 rx_ = 0;
    /// When received bytes came: from the byte numbered first (counted as
    /// rx_ counts) on, they came at the time given, up to the next entry.
    struct Arrival {
        qint64 first;
        qint64 atUs;
    };
    std::deque<Arrival> arrivals_;
    qint64 arrived_ = 0;      ///< the bytes known to have come (as rx_ counts)
    qint64 lastEventUs_ = 0;  ///< time of the last event reported
    bool opening_ = false;    ///< inside the port's open
    QStringList openNotes_;   ///< the port's notes during it
};

}  // namespace orv

Q_DECLARE_METATYPE(orv::LineEvent)
