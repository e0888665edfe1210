#pragma once

#include "disk/logfile.h"
#include "link/porttap.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>

namespace orv {

/// The text of bytes on the line as a monitor shows it: frame characters by
/// name (SOH STX ETX EOT ACK NAK), an address byte before STX as <85>, other
/// control bytes in caret notation, bytes from 127 up as <XX>, runs of
/// printable characters as they are; the pieces separated by blanks, e.g.
/// "<85> STX V ETX".
QString lineText(const QByteArray& bytes);

/// One line of a trace file (JSON, no line break):
/// {"t_us":1234,"dir":"tx","hex":"850256 03","note":"<85> STX V ETX"}; the
/// note of an event is its text.
QByteArray traceJson(const LineEvent& event);

/// One row of the monitor: the bytes of one burst (one direction, no gap over
/// BurstGapUs, ending at a frame end), or one event.
struct LineRow {
    qint64 t_us = 0;      ///< time of its first byte
    qint64 last_us = 0;   ///< time of its last event
    qint64 delta_us = 0;  ///< since the previous row began
    LineEvent::Dir dir = LineEvent::Dir::Event;
    QByteArray bytes;
    QString note;
};

/// Groups line events into rows and keeps the most recent ones: a row is a
/// burst (one direction, no gap over BurstGapUs), ends at a frame end (ETX,
/// CR, ACK, NAK, EOT; a repeated CR stays with it) and holds at most
/// MaxRowBytes; an event of the port is a row of its own.
class LineRows {
public:
    static constexpr qint64 BurstGapUs = 5000;
    static constexpr qsizetype MaxRowBytes = 512;
    explicit LineRows(qsizetype capacity = 100000) : capacity_(capacity) {}

    /// Adds an event; returns how many rows it started (its first bytes may
    /// have joined the last row).
    int add(const LineEvent& event);
    void clear()
    {
        rows_.clear();
        dropped_ = 0;
    }
    /// Drops the n oldest rows.
    void dropFront(qsizetype n)
    {
        for (; n > 0 && !rows_.empty(); --n, ++dropped_)
            rows_.pop_front();
    }
    qsizetype size() const { return qsizetype(rows_.size()); }
    const LineRow& at(qsizetype i) const { return rows_[size_t(i)]; }
    /// Rows dropped from the front to keep the capacity.
    qsizetype dropped() const { return dropped_; }

private:
    LineRow& startRow(const LineEvent& event);

    std::deque<LineRow> rows_;
    qsizetype capacity_;
    qsizetype dropped_ = 0;
    qint64 lastStart_ = -1;
};

/// A row as a line of the text a monitor saves:
/// "HH:MM:SS.mmm  +DELTAms  TX  85 02 56 03  <85> STX V ETX".
QString rowText(const LineRow& row, const QDateTime& startedAt);
/// The wall-clock time of a row, "HH:MM:SS.mmm".
QString rowTime(const LineRow& row, const QDateTime& startedAt);
/// "TX", "RX" or "--".
QString rowDirection(LineEvent::Dir dir);

/// Writes every line event to a file as JSON lines, each written to the file at
/// once, so the file is complete up to the last event whatever ends the
/// program. Every write is checked: the first that fails (a full disk) ends the
/// trace, leaves whole lines only in the file, and is told once by failed();
/// the trace is off from there.
class TraceWriter : public QObject {
    Q_OBJECT
public:
    explicit TraceWriter(const QString& path, QObject* parent = nullptr);
    /// Creates (or empties) the file; false with error set when it cannot
    /// ("Unable to write file PATH", the reason on a second line, after CR).
    /// A folder, a named pipe or a device is refused without waiting.
    bool open(QString* error);
    /// Follows the tap from now on.
    void follow(PortTap& tap);
    void write(const LineEvent& event);

    /// The trace could not be written and is off.
    bool hasFailed() const { return file_.failed(); }
    /// "Unable to write file PATH", the system's reason on a second line (after CR).
    QString message() const { return file_.message(); }

Q_SIGNALS:
    /// A write failed: the trace is off from now; message says why.
    void failed(const QString& message);

private:
    disk::LogFile file_;
    QMetaObject::Connection following_;
};

}  // namespace orv
