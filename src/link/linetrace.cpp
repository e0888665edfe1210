#include "link/linetrace.h"

#include "disk/pathkind.h"
#include "disk/safefile.h"
#include "link/framing.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace orv {

namespace {
constexpr char SOH = 0x01;
constexpr char EOT = 0x04;
constexpr char NAK = 0x15;

QString frameName(char c)
{
    switch (c) {
    case SOH:
        return QStringLiteral("SOH");
    case ch::STX:
        return QStringLiteral("STX");
    case ch::ETX:
        return QStringLiteral("ETX");
    case EOT:
        return QStringLiteral("EOT");
    case ch::ACK:
        return QStringLiteral("ACK");
    case NAK:
        return QStringLiteral("NAK");
    default:
        return {};
    }
}

bool endsFrame(char c)
{
    return c == ch::ETX || c == ch::CR || c == ch::ACK || c == NAK || c == EOT;
}
}  // namespace

QString lineText(const QByteArray& bytes)
{
    QStringList pieces;
    QString text;  // a run of printable characters
    auto flush = [&] {
        if (!text.isEmpty())
            pieces << text;
        text.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        const QString name = frameName(c);
        if (!name.isEmpty()) {
            flush();
            pieces << name;
        } else if (b >= 32 && b < 127) {
            text.append(QLatin1Char(c));
        } else if (b < 32) {
            text.append(QLatin1Char('^')).append(QLatin1Char(char(b + 64)));
        } else {
            flush();
            pieces << QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    flush();
    return pieces.join(QLatin1Char(' '));
}

namespace {
/// A JSON string: quotes, backslashes and control characters escaped, the
/// rest as UTF-8.
void appendJsonString(QByteArray& out, const QString& text)
{
    out.append('"');
    for (const char c : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\').append(c);
        } else if (b < 0x20) {
            out.append("\\u00").append(QByteArray::number(b, 16).rightJustified(2, '0'));
        } else {
            out.append(c);
        }
    }
    out.append('"');
}
}  // namespace

QByteArray traceJson(const LineEvent& event)
{
    // Written by hand rather than through a JSON document: a trace writes one
    // line for every burst on the line.
    QString note = event.note;
    if (event.dir != LineEvent::Dir::Event) {
        const QString text = lineText(event.bytes);
        note = note.isEmpty() ? text : note + QStringLiteral(": ") + text;
    }
    QByteArray out;
    out.reserve(48 + event.bytes.size() * 2 + note.size());
    out.append("{\"t_us\":").append(QByteArray::number(event.t_us));
    out.append(",\"dir\":\"")
        .append(event.dir == LineEvent::Dir::Tx   ? "tx"
                : event.dir == LineEvent::Dir::Rx ? "rx"
                                                  : "event")
        .append('"');
    out.append(",\"hex\":\"").append(event.bytes.toHex()).append('"');
    out.append(",\"note\":");
    appendJsonString(out, note);
    out.append('}');
    return out;
}

void LineRows::settleLast()
{
    if (rows_.empty())
        return;
    QByteArray& bytes = rows_.back().bytes;
    if (bytes.capacity() > bytes.size())
        bytes.squeeze();
}

LineRow& LineRows::startRow(const LineEvent& event)
{
    settleLast();
    fresh_ = false;
    LineRow row;
    row.t_us = event.t_us;
    row.delta_us = lastStart_ < 0 ? 0 : event.t_us - lastStart_;
    row.dir = event.dir;
    row.note = event.note;
    lastStart_ = event.t_us;
    lastUs_ = event.t_us;
    rows_.push_back(std::move(row));
    while (qsizetype(rows_.size()) > capacity_) {
        rows_.pop_front();
        ++dropped_;
    }
    return rows_.back();
}

namespace {
/// How many of the n bytes at p go into a row after one another: up to and
/// including the first frame end (with the CRs that repeat it), at most room.
qsizetype runLength(const char* p, qsizetype n, qsizetype room)
{
    const qsizetype end = qMin(n, room);
    for (qsizetype i = 0; i < end; ++i) {
        if (!endsFrame(p[i]))
            continue;
        ++i;
        if (p[i - 1] == ch::CR) {
            while (i < end && p[i] == ch::CR)
                ++i;
        }
        return i;
    }
    return end;
}
}  // namespace

int LineRows::add(const LineEvent& event, bool* extended)
{
    if (extended)
        *extended = false;
    if (event.dir == LineEvent::Dir::Event) {
        startRow(event);
        return 1;
    }
    const char* p = event.bytes.constData();
    const qsizetype n = event.bytes.size();
    // Whether the event may join the last row at all: one direction, the same
    // note, no gap. Within the event, only frame ends and the row size split it.
    bool mayJoin = false;
    if (!rows_.empty() && !fresh_) {
        const LineRow& last = rows_.back();
        mayJoin = last.dir == event.dir && event.t_us - lastUs_ <= BurstGapUs && !last.bytes.isEmpty()
                  && last.note == event.note;
    }
    int added = 0;
    for (qsizetype i = 0; i < n;) {
        bool joins = false;
        if (mayJoin) {
            const QByteArray& last = rows_.back().bytes;
            // Not past a frame end (a repeated CR stays with its frame), not
            // longer than MaxRowBytes.
            const char end = last.back();
            const bool ended = endsFrame(end) && !(p[i] == ch::CR && end == ch::CR);
            joins = !ended && last.size() < MaxRowBytes;
        }
        if (joins && i == 0 && extended)
            *extended = true;
        LineRow& row = joins ? rows_.back() : (++added, startRow(event));
        // A CR that joins a CR starts a run of CRs: runLength stops after them.
        const qsizetype run = runLength(p + i, n - i, MaxRowBytes - row.bytes.size());
        if (row.bytes.isEmpty())
            row.bytes = QByteArray(p + i, run);
        else
            row.bytes.append(p + i, run);
        i += run;
        mayJoin = true;
    }
    if (n > 0)
        lastUs_ = event.t_us;
    return added;
}

LineRows::Tally LineRows::tally() const
{
    Tally t;
    t.lastStart = lastStart_;
    t.lastUs = lastUs_;
    if (!rows_.empty() && !fresh_) {
        const LineRow& last = rows_.back();
        t.any = true;
        t.dir = last.dir;
        t.note = last.note;
        t.size = last.bytes.size();
        t.end = last.bytes.isEmpty() ? char(0) : last.bytes.back();
    }
    return t;
}

void LineRows::startFresh(qint64 lastStart)
{
    settleLast();
    fresh_ = true;
    lastStart_ = lastStart;
}

qsizetype LineRows::count(Tally& t, const LineEvent& event, qsizetype from, qsizetype to, qint64 stopAt)
{
    // The same decisions as add(), on the sizes and last bytes of the rows only.
    const auto start = [&] {
        if (t.rows == stopAt)
            return true;
        ++t.rows;
        t.any = true;
        t.lastStart = event.t_us;
        t.lastUs = event.t_us;
        t.dir = event.dir;
        if (t.note != event.note)
            t.note = event.note;
        t.size = 0;
        t.end = 0;
        return false;
    };
    if (event.dir == LineEvent::Dir::Event)
        return start() ? from : -1;
    const char* p = event.bytes.constData();
    bool mayJoin =
        t.any && t.dir == event.dir && event.t_us - t.lastUs <= BurstGapUs && t.size > 0 && t.note == event.note;
    for (qsizetype i = from; i < to;) {
        bool joins = false;
        if (mayJoin) {
            const bool ended = endsFrame(t.end) && !(p[i] == ch::CR && t.end == ch::CR);
            joins = !ended && t.size < MaxRowBytes;
        }
        if (!joins && start())
            return i;
        const qsizetype run = runLength(p + i, to - i, MaxRowBytes - t.size);
        t.size += run;
        i += run;
        t.end = p[i - 1];
        mayJoin = true;
    }
    if (to > from)
        t.lastUs = event.t_us;
    return -1;
}

qsizetype LineEventRing::cost(const LineEvent& event)
{
    // The event itself, its place in the queue and the allocations of its
    // bytes and its note (with their headers).
    constexpr qsizetype Fixed = qsizetype(sizeof(LineEvent)) + 16;
    constexpr qsizetype PerArray = 32;
    return Fixed + (event.bytes.isEmpty() ? 0 : PerArray + event.bytes.size())
           + (event.note.isEmpty() ? 0 : PerArray + event.note.size() * 2);
}

void LineEventRing::push(const LineEvent& event)
{
    LineEvent copy;
    copy.t_us = event.t_us;
    copy.dir = event.dir;
    // A copy of its own, exactly its size: the event may share a larger
    // buffer of the port's.
    if (!event.bytes.isEmpty())
        copy.bytes = QByteArray(event.bytes.constData(), event.bytes.size());
    copy.note = event.note;
    bytes_ += cost(copy);
    events_.push_back(std::move(copy));
    // The newest is kept whatever its size.
    while (bytes_ > limit_ && events_.size() > 1) {
        bytes_ -= cost(events_.front());
        events_.pop_front();
        ++passed_;
        ++dropped_;
    }
}

LineEvent LineEventRing::take()
{
    LineEvent e = std::move(events_.front());
    events_.pop_front();
    bytes_ -= cost(e);
    ++passed_;
    return e;
}

void LineEventRing::clear()
{
    passed_ += qint64(events_.size());
    events_.clear();
    bytes_ = 0;
}

QString rowTime(const LineRow& row, const QDateTime& startedAt)
{
    return startedAt.addMSecs(row.t_us / 1000).toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString rowDirection(LineEvent::Dir dir)
{
    switch (dir) {
    case LineEvent::Dir::Tx:
        return QStringLiteral("TX");
    case LineEvent::Dir::Rx:
        return QStringLiteral("RX");
    default:
        return QStringLiteral("--");
    }
}

QString rowText(const LineRow& row, const QDateTime& startedAt)
{
    const QString delta = QStringLiteral("+%1ms").arg(double(row.delta_us) / 1000.0, 0, 'f', 1);
    QString text = row.dir == LineEvent::Dir::Event ? row.note : lineText(row.bytes);
    if (row.dir != LineEvent::Dir::Event && !row.note.isEmpty())
        text = row.note + QStringLiteral(": ") + text;
    return QStringLiteral("%1  %2  %3  %4  %5")
        .arg(rowTime(row, startedAt), delta.rightJustified(10), rowDirection(row.dir),
             QString::fromLatin1(row.bytes.toHex(' ').toUpper()), text)
        .trimmed();
}

TraceWriter::TraceWriter(const QString& path, QObject* parent) : QObject(parent), file_(path) {}

QByteArray TraceWriter::headerJson(const QDateTime& started, const QString& program, const QString& version)
{
    // The offset written as a number even at UTC ("+00:00"), not as "Z".
    const QDateTime at = started.toOffsetFromUtc(started.offsetFromUtc());
    QString when = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int offset = at.offsetFromUtc() / 60;
    when += QStringLiteral("%1%2:%3")
                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    QByteArray out("{\"started\":");
    appendJsonString(out, when);
    out.append(",\"program\":");
    appendJsonString(out, program);
    out.append(",\"version\":");
    appendJsonString(out, version);
    out.append('}');
    return out;
}

QByteArray TraceWriter::named(QByteArray object) const
{
    if (line_.isEmpty())
        return object;
    object.chop(1);  // the closing brace
    object.append(",\"line\":");
    appendJsonString(object, line_);
    object.append('}');
    return object;
}

QString TraceWriter::droppedText(qint64 dropped, qint64 limit)
{
    return QStringLiteral("%1 bytes of older events dropped to keep the trace within %2 bytes").arg(dropped).arg(limit);
}

bool TraceWriter::open(QString* error)
{
    failure_.clear();
    dropped_ = 0;
    cutLine_ = 0;
    header_ = named(headerJson(QDateTime::currentDateTime(), QCoreApplication::applicationName(),
                               QCoreApplication::applicationVersion()))
              + '\n';
    if (file_.open() && file_.write(header_)) {
        size_ = header_.size();
        return true;
    }
    file_.close();
    if (error)
        *error = file_.message();
    return false;
}

void TraceWriter::follow(PortTap& tap)
{
    disconnect(following_);
    following_ = connect(&tap, &PortTap::lineEvent, this, &TraceWriter::write);
}

void TraceWriter::write(const LineEvent& event)
{
    if (!file_.isOpen())
        return;
    const QByteArray line = named(traceJson(event)) + '\n';
    // Only events are dropped: a file of the header and the note alone stays.
    if (max_ > 0 && size_ + line.size() > max_ && size_ > header_.size() + cutLine_ && !cut(line.size(), event.t_us)) {
        stop();
        return;
    }
    if (file_.write(line)) {
        size_ += line.size();
        return;
    }
    stop();
}

void TraceWriter::stop()
{
    disconnect(following_);
    file_.close();
    Q_EMIT failed(message());
}

bool TraceWriter::cut(qint64 lineSize, qint64 comingUs)
{
    const QString path = file_.path();
    file_.close();
    QFile old(path);
    if (!old.open(QIODevice::ReadOnly)) {
        failure_ = disk::cannotWrite(path, old.errorString());
        return false;
    }
    // The newer whole lines, up to half the limit and as many as leave room
    // for the header, the note and the line to come: from the start of the
    // first line that begins within them.
    constexpr qint64 NoteRoom = 200;
    const qint64 keep = qBound(qint64(0), max_ - header_.size() - NoteRoom - lineSize, max_ / 2);
    const qint64 events = header_.size() + cutLine_;
    qint64 from = qMax(events, size_ - keep);
    if (from > events) {
        old.seek(from - 1);
        char before = 0;
        old.getChar(&before);
        if (before != '\n')
            old.readLine();
        from = old.pos();
    }
    // Nothing older to drop: the line goes on past the limit.
    if (from <= events)
        return reopen();
    dropped_ += from - events;
    // The line that says so bears the time of the first event kept (of the
    // one to come, when none is).
    const QByteArray first = old.peek(32);
    static const QRegularExpression time(QStringLiteral("^\\{\"t_us\":(-?[0-9]+)"));
    const QRegularExpressionMatch m = time.match(QString::fromLatin1(first));
    LineEvent note;
    note.dir = LineEvent::Dir::Event;
    note.t_us = m.hasMatch() ? m.captured(1).toLongLong() : comingUs;
    note.note = droppedText(dropped_, max_);
    const QByteArray noteLine = named(traceJson(note)) + '\n';

    disk::SafeFile again(path);
    bool ok = again.open() && again.write(header_) && again.write(noteLine);
    while (ok && !old.atEnd()) {
        constexpr qint64 Block = qint64(64) * 1024;
        const QByteArray block = old.read(Block);
        ok = !block.isEmpty() && again.write(block);
    }
    if (!ok || !again.commit()) {
        failure_ = again.message();
        return false;
    }
    cutLine_ = noteLine.size();
    size_ = again.size();
    return reopen();
}

bool TraceWriter::reopen()
{
    if (file_.open(true))
        return true;
    failure_ = file_.message();
    return false;
}

}  // namespace orv
