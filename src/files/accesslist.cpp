#include "files/accesslist.h"

#include <QBuffer>
#include <QDir>
#include <QIODevice>

#include <algorithm>

namespace orv::access {

namespace {
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Pads with spaces or cuts to exactly n bytes.
QByteArray fit(const QByteArray& bytes, qsizetype n)
{
    QByteArray out = bytes.left(n);
    if (out.size() < n)
        out.append(QByteArray(n - out.size(), ' '));
    return out;
}

// At least `width` digits, leading zeros.
QByteArray digits(qint64 value, int width)
{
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

qint64 leadingNumber(const QByteArray& text, qint64 cap)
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
            if (first > 5 || (first == 5 && (restNonZero || whole % 2 == 1)))
                whole = qMin(whole + 1, cap);
        }
    }
    return negative ? -whole : whole;
}

QByteArray formLine(const QByteArray& id, const QByteArray& name, const QByteArray& schedule)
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
    cmd.append(digits(scheduleOf(line), 3));
    cmd.append(fit(readLine(line).id, qMax(0, recordSize)));
    return cmd;
}

LineReader::LineReader(QIODevice& device, qsizetype keep) : device_(device), keep_(keep) {}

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

bool LineReader::next(QByteArray& line)
{
    while (nextLine(line)) {
        const bool blank = std::all_of(line.cbegin(), line.cend(), [](char c) { return c == ' ' || c == '\t'; });
        if (!blank)
            return true;
        ++skipped_;
    }
    return false;
}

bool LineReader::nextLine(QByteArray& line)
{
    line.clear();
    bool any = false;  // a byte of this line has been seen (kept or not)
    for (;;) {
        if (pos_ >= buffer_.size() && !fill())
            return any;
        const char* data = buffer_.constData();
        const qsizetype size = buffer_.size();
        while (pos_ < size) {
            const char c = data[pos_++];
            if (afterCr_) {
                afterCr_ = false;
                if (c == LF)
                    continue;
            }
            if (c == CR) {
                afterCr_ = true;
                return true;
            }
            if (c == LF)
                return true;
            any = true;
            if (line.size() < keep_)
                line.append(c);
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
    QByteArray line;
    while (reader.next(line))
        lines.append(line);
    if (skipped)
        *skipped = reader.skipped();
    return lines;
}

}  // namespace orv::access
