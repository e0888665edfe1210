/*
 * Turns the bytes of an access list into rows and records, and rows back into lines. LineReader
 * pulls fixed-size chunks from a device and cuts them into lines, passing over blank ones unless
 * nextAny is used; readLine then splits a line by column. In the other direction formLine and
 * uploadLine build lines from fit and digits, which keep the columns aligned, while recordCommand
 * takes a stored line and produces the command for a reader. A LineReader carries its position, a
 * pending CR and its end state from call to call, so one instance reads one device front to back.
 */
#include "files/accesslist.h"

#include <QBuffer>
#include <QDir>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace orv::access {

namespace {
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Pads with spaces or cuts to exactly n bytes.
QByteArray fit(QByteArrayView bytes, qsizetype n)
{
    QByteArray out = bytes.first(qMin(n, bytes.size())).toByteArray();
    if (out.size() < n)
        out.append(n - out.size(), ' ');
    return out;
}

// At least `width` digits, leading zeros.
QByteArray digits(qint64 value, int width)
{
    // Pads but never cuts: with width 2, 5 gives "05" and 123 stays "123".
    return QByteArray::number(value).rightJustified(width, '0');
}
}  // namespace

QString accessFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\orv\\access");
#else
    return QDir::homePath() + QStringLiteral("/orv/access");
#endif
}

FileDialogSpec accessFileDialog(bool save, const QString& title)
{
    const QString folder = accessFolder();
    QDir().mkpath(folder);
    return FileDialogSpec::textFile(save, title, QStringLiteral("defaccess.txt"), folder);
}

qint64 leadingNumber(QByteArrayView text, qint64 cap)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    qint64 whole = 0;
    bool saturated = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // Once the cap is reached the remaining digits are passed over without being added, so a
        // long run of digits cannot overflow whole.
        if (!saturated) {
            whole = whole * 10 + (text[i] - '0');
            if (whole >= cap) {
                whole = cap;
                saturated = true;
            }
        }
    }
    if (!saturated && i < text.size() && text[i] == '.') {
        ++i;
        // Round to the nearest, a half to the even neighbour.
        if (i < text.size() && isDigit(text[i])) {
            const int first = text[i] - '0';
            bool restNonZero = false;
            for (++i; i < text.size() && isDigit(text[i]); ++i)
                restNonZero = restNonZero || text[i] != '0';
            // So 2.5 stays 2, 3.5 becomes 4 and 2.51 becomes 3. The sign is applied afterwards,
            // which makes -2.5 give -2.
            if (first > 5 || (first == 5 && (restNonZero || whole % 2 == 1)))
                whole = qMin(whole + 1, cap);
        }
    }
    return negative ? -whole : whole;
}

QByteArray formLine(QByteArrayView id, QByteArrayView name, QByteArrayView schedule)
{
    QByteArray line = fit(id, IdWidth);
    line.append(fit(name, NameEnd - IdWidth));
    // A schedule is never negative; a sign in front of the number counts as no number.
    line.append(digits(qMax<qint64>(0, leadingNumber(schedule)), 2));
    line.append(CR);
    line.append(LF);
    return line;
}

AccessRow readLine(const QByteArray& line)
{
    // mid() stops at the end of the line: a line of 45 bytes gives a 40-byte ID, a 5-byte name and
    // an empty schedule.
    return AccessRow{line.mid(0, IdWidth), line.mid(IdWidth, NameEnd - IdWidth),
                     line.mid(NameEnd, LineWidth - NameEnd)};
}

QByteArray uploadLine(const QByteArray& id, int schedule)
{
    QByteArray line = fit(id, NameEnd);
    line.append(digits(schedule, 2));
    line.append(CR);
    line.append(LF);
    return line;
}

int scheduleOf(const QByteArray& line)
{
    return int(qMax<qint64>(0, leadingNumber(readLine(line).schedule)));
}

QByteArray recordCommand(const QByteArray& line, int recordSize, bool allReaders)
{
    QByteArray cmd = allReaders ? QByteArrayLiteral("AN") : QByteArrayLiteral("AC");
    // With schedule "07", an ID starting "12345" and recordSize 4, the command is "AC0071234".
    cmd.append(digits(scheduleOf(line), 3));
    cmd.append(fit(readLine(line).id, qMax(0, recordSize)));
    return cmd;
}

LineReader::LineReader(QIODevice& device, qsizetype keep) : device_(device), keep_(keep) {}

// Replaces the whole buffer, so it may run only when every byte in it has been consumed; views
// into the old bytes end here. Once the end or an error is met, atEnd_ keeps the device from being
// read again.
bool LineReader::fill()
{
    if (atEnd_)
        return false;
    constexpr qint64 Chunk = qint64(64) * 1024;
    buffer_.resize(Chunk);
    const qint64 n = device_.read(buffer_.data(), Chunk);
    if (n < 0) {
        failed_ = true;
        atEnd_ = true;
        buffer_.clear();
        return false;
    }
    buffer_.resize(n);
    pos_ = 0;
    if (n == 0) {
        atEnd_ = true;
        return false;
    }
    return true;
}

namespace {
// The line's bytes into `out`, in its own buffer when nothing else holds it
// (a caller that reads line after line into one array allocates once), else
// in a new one of exactly the line's size.
void copyLine(QByteArrayView line, QByteArray& out)
{
    if (out.isDetached())
        out.resize(line.size());
    else
        out = QByteArray(line.size(), Qt::Uninitialized);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!line.isEmpty())
        std::memcpy(out.data(), line.data(), size_t(line.size()));
}

bool isBlank(QByteArrayView line)
{
    return std::all_of(line.cbegin(), line.cend(), [](char c) { return c == ' ' || c == '\t'; });
}
}  // namespace

bool LineReader::next(QByteArrayView& line)
{
    while (nextLine(line)) {
        if (!isBlank(line))
            return true;
        ++skipped_;
    }
    return false;
}

bool LineReader::next(QByteArray& line)
{
    QByteArrayView view;
    if (!next(view))
        return false;
    copyLine(view, line);
    return true;
}

bool LineReader::nextAny(QByteArray& line)
{
    QByteArrayView view;
    const bool any = nextLine(view);
    copyLine(view, line);
    return any;
}

bool LineReader::nextLine(QByteArrayView& line)
{
    // A line that lies within the buffer is given where it stands; one that
    // runs past the buffer's end gathers its kept bytes in carry_.
    bool any = false;      // a byte of this line has been seen (kept or not)
    bool carried = false;  // the line's bytes so far are in carry_
    for (;;) {
        // Bytes gathered before the end still come out as a last line, after a read error too, so
        // a caller has to check failed() once the lines run out.
        if (pos_ >= buffer_.size() && !fill()) {
            line = carried ? QByteArrayView(carry_) : QByteArrayView();
            return any;
        }
        const char* data = buffer_.constData();
        const qsizetype size = buffer_.size();
        // The CR may have been the last byte of the previous chunk, so its LF is looked for here,
        // at the start of the next read, and not when the CR is found.
        if (afterCr_) {
            afterCr_ = false;
            if (data[pos_] == LF) {
                ++pos_;
                // The LF may have been the buffer's last byte, so the bounds check and refill must
                // run again before data is touched.
                continue;
            }
        }
        const qsizetype start = pos_;
        qsizetype end = start;
        while (end < size && data[end] != CR && data[end] != LF)
            ++end;
        const bool ended = end < size;
        any = any || end > start;
        // With keep 72 and 50 bytes already carried, at most 22 more are taken; the rest of the
        // line is scanned but not stored, so an overlong line does not grow carry_.
        const qsizetype kept = carried ? qMax<qsizetype>(0, keep_ - carry_.size()) : keep_;
        const qsizetype run = qMin(end - start, kept);
        pos_ = ended ? end + 1 : end;
        if (ended && data[end] == CR)
            afterCr_ = true;
        if (ended && !carried) {
            line = QByteArrayView(data + start, run);
            return true;
        }
        if (!carried) {
            carry_.resize(0);
            carried = true;
        }
        carry_.append(data + start, run);
        if (ended) {
            line = QByteArrayView(carry_);
            return true;
        }
    }
}

QList<QByteArray> splitLines(const QByteArray& content, qsizetype keep, qsizetype* skipped)
{
    QByteArray copy = content;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(buffer, keep);
    QList<QByteArray> lines;
    QByteArrayView line;
    while (reader.next(line))
        lines.append(line.toByteArray());
    if (skipped)
        *skipped = reader.skipped();
    return lines;
}

}  // namespace orv::access
