#pragma once

#include "disk/logfile.h"
#include "link/porttap.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>
#include <iterator>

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
/// BurstGapUs, ending at a frame end), or one event. Held compactly (the line
/// data in one array, the times, the direction; a note only where there is
/// one): the texts shown are made from it when they are drawn.
struct LineRow {
    qint64 t_us = 0;      ///< time of its first byte
    qint64 delta_us = 0;  ///< since the previous row began
    QByteArray bytes;
    QString note;
    LineEvent::Dir dir = LineEvent::Dir::Event;
};

/// Groups line events into rows and keeps the most recent ones: a row is a
/// burst (one direction, no gap over BurstGapUs), ends at a frame end (ETX,
/// CR, ACK, NAK, EOT; a repeated CR stays with it) and holds at most
/// MaxRowBytes; an event of the port is a row of its own. The bytes of an
/// event go into rows a run at a time: up to the next frame end, as much as
/// the row has room for.
class LineRows {
public:
    static constexpr qint64 BurstGapUs = 5000;
    static constexpr qsizetype MaxRowBytes = 512;
    explicit LineRows(qsizetype capacity = 100000) : capacity_(capacity) {}

    /// What decides how the next bytes go into rows: the last row (its
    /// direction, note, size and last byte), the times of its start and of the
    /// last event in it. It counts the rows started from it without building
    /// them.
    struct Tally {
        qint64 rows = 0;        ///< rows started
        qint64 lastStart = -1;  ///< time of the last row's first byte; -1: no row yet
        qint64 lastUs = 0;
        qsizetype size = 0;  ///< bytes in the last row
        char end = 0;        ///< its last byte
        bool any = false;    ///< there is a last row
        LineEvent::Dir dir = LineEvent::Dir::Event;
        QString note;
    };
    /// The state of the rows now, none counted yet.
    Tally tally() const;
    /// Counts the rows the bytes from..to of event start, as add() does with
    /// them (an event built in pieces counts as the whole). With stopAt >= 0,
    /// stops where the stopAt-th row counted (from 0) would start and returns
    /// its offset in the event, t as it was just before; otherwise (or when
    /// no such row starts there) returns -1, t past the bytes.
    static qsizetype count(Tally& t, const LineEvent& event, qsizetype from, qsizetype to, qint64 stopAt = -1);
    /// The next add() starts a row of its own, its delta counted from
    /// lastStart (the rows before it are left out, not joined).
    void startFresh(qint64 lastStart);

    /// Adds an event; returns how many rows it started. extended, if given,
    /// tells whether its first bytes joined the row that was last before it.
    int add(const LineEvent& event, bool* extended = nullptr);
    void clear()
    {
        rows_.clear();
        dropped_ = 0;
        fresh_ = false;
    }
    /// Drops the n oldest rows; into spent, if given, instead of freeing them
    /// (for a caller that frees them a few at a time).
    void dropFront(qsizetype n, std::deque<LineRow>* spent = nullptr) { dropRange(0, n, spent); }
    /// Drops the n rows from the from-th on (the rows after them move up).
    void dropRange(qsizetype from, qsizetype n, std::deque<LineRow>* spent = nullptr)
    {
        n = qBound<qsizetype>(0, n, size() - from);
        const auto first = rows_.begin() + std::ptrdiff_t(from);
        const auto last = first + std::ptrdiff_t(n);
        if (spent)
            std::move(first, last, std::back_inserter(*spent));
        rows_.erase(first, last);
        dropped_ += n;
    }
    qsizetype size() const { return qsizetype(rows_.size()); }
    const LineRow& at(qsizetype i) const { return rows_[size_t(i)]; }
    /// Rows dropped to keep the capacity.
    qsizetype dropped() const { return dropped_; }

private:
    LineRow& startRow(const LineEvent& event);
    /// The last row is complete: it gives back what its array holds beyond its bytes.
    void settleLast();

    std::deque<LineRow> rows_;
    qsizetype capacity_;
    qsizetype dropped_ = 0;
    qint64 lastStart_ = -1;
    qint64 lastUs_ = 0;   ///< time of the last event that went into the last row
    bool fresh_ = false;  ///< the next bytes start a row
};

/// The most recent line events, up to a size in bytes (what they hold in
/// memory, counted as cost() counts it): the oldest go first. Each is kept
/// as a copy of its own, no larger than its bytes.
class LineEventRing {
public:
    explicit LineEventRing(qsizetype limitBytes) : limit_(limitBytes) {}

    /// What an event holds in the ring, in bytes.
    static qsizetype cost(const LineEvent& event);

    void push(const LineEvent& event);
    /// Takes the oldest event (the ring is not empty).
    LineEvent take();
    const LineEvent& front() const { return events_.front(); }
    /// The event numbered number (passed() <= number < pushed()).
    const LineEvent& at(qint64 number) const { return events_[size_t(number - passed_)]; }
    void clear();
    bool isEmpty() const { return events_.empty(); }
    qsizetype size() const { return qsizetype(events_.size()); }
    qsizetype bytes() const { return bytes_; }
    qsizetype limit() const { return limit_; }
    /// Events taken or dropped since the ring was made: the number of the
    /// oldest one held. pushed() is that of the next one to come.
    qint64 passed() const { return passed_; }
    qint64 pushed() const { return passed_ + qint64(events_.size()); }
    /// Events dropped to keep the limit.
    qint64 dropped() const { return dropped_; }

private:
    std::deque<LineEvent> events_;
    qsizetype limit_;
    qsizetype bytes_ = 0;
    qint64 passed_ = 0;
    qint64 dropped_ = 0;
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
/// program. The first line is a header: when the trace started (ISO 8601 with
/// the UTC offset) and the program's name and version,
/// {"started":"2026-12-19T14:30:00.123+01:00","program":"orvctl","version":"1.0.0"}.
/// Every write is checked: the first that fails (a full disk) ends the trace,
/// leaves whole lines only in the file, and is told once by failed(); the
/// trace is off from there.
///
/// With a size limit, a line that would take the file past it first drops the
/// older events: the file is made again (beside it, then renamed into its
/// place, so it is whole whatever happens meanwhile) from the header, an event
/// line that says how many bytes of events have been dropped so far, and the
/// newer whole lines that fill up to half the limit (fewer where the line to
/// come needs the room); the trace goes on at its end. A line that does not
/// fit in the limit on its own is still written, and dropped with the next.
class TraceWriter : public QObject {
    Q_OBJECT
public:
    explicit TraceWriter(const QString& path, QObject* parent = nullptr);
    /// Creates (or empties) the file and writes the header; false with error
    /// set when it cannot ("Unable to write file PATH", the reason on a second
    /// line, after CR). A folder, a named pipe or a device is refused without
    /// waiting.
    bool open(QString* error);
    /// Keeps the file within maxBytes from now on (0: no limit, the default).
    void setMaxBytes(qint64 maxBytes) { max_ = maxBytes; }
    /// Names the line in the header and in every event, as a last key "line"
    /// (a program running several lines writes a trace for each); before open().
    void setLine(const QString& line) { line_ = line; }
    /// Follows the tap from now on.
    void follow(PortTap& tap);
    void write(const LineEvent& event);

    /// The trace could not be written and is off.
    bool hasFailed() const { return file_.failed() || !failure_.isEmpty(); }
    /// "Unable to write file PATH", the system's reason on a second line (after CR).
    QString message() const { return failure_.isEmpty() ? file_.message() : failure_; }

    /// The header line (no line break).
    static QByteArray headerJson(const QDateTime& started, const QString& program, const QString& version);
    /// The note of the line where older events were dropped: "N bytes of older
    /// events dropped to keep the trace within LIMIT bytes".
    static QString droppedText(qint64 dropped, qint64 limit);

Q_SIGNALS:
    /// A write failed: the trace is off from now; message says why.
    void failed(const QString& message);

private:
    /// Drops the older events before a line of lineSize bytes, of an event
    /// at comingUs; false when the file could not be made again.
    bool cut(qint64 lineSize, qint64 comingUs);
    /// Opens the file again to go on at its end.
    bool reopen();
    /// The trace stops here, and says so once.
    void stop();

    disk::LogFile file_;
    QMetaObject::Connection following_;
    QByteArray header_;   ///< the header line, its line break included
    qint64 size_ = 0;     ///< bytes in the file
    qint64 max_ = 0;      ///< the limit; 0: none
    qint64 dropped_ = 0;  ///< bytes of events dropped so far
    qint64 cutLine_ = 0;  ///< the size of the line that says so, after the header
    QString failure_;     ///< why the file could not be made again
    QString line_;        ///< the line named in each event; empty: none

    /// A JSON object of the trace with the line as its last key, if there is one.
    QByteArray named(QByteArray object) const;
};

}  // namespace orv
