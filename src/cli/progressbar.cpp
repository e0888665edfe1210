/*
 * Draws a one-line progress display that is redrawn in place. start() stores the label, total and
 * start time, then update() builds the line through text() and puts the reader set by setReader()
 * before it. finish() wipes the line if something was drawn. The clock and output stream are
 * borrowed, so they must outlive the bar.
 */
#include "cli/progressbar.h"

#include "link/eventpump.h"

#include <cmath>

namespace orv::cli {

namespace {
// Rounds to whole seconds first, so 59.6 gives "1:00" and 3725 gives "1:02:05".
QString duration(double seconds)
{
    const qint64 s = std::llround(seconds);
    return s >= 3600 ? QStringLiteral("%1:%2:%3")
                           .arg(s / 3600)
                           .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

ProgressBar::ProgressBar(bool enabled, const EventPump& clock, std::FILE* out)
    : enabled_(enabled),
      clock_(clock),
      out_(out)
{
}

QString ProgressBar::text(const QString& label, int done, int total, double seconds)
{
    const double rate = seconds > 0 ? done / seconds : 0;
    QString t = label + QLatin1Char(' ');
    if (total > 0) {
        constexpr int Width = 24;
        // 50 of 200 fills 6 of 24 cells; the 64-bit product cannot overflow, and the clamp covers
        // done beyond total.
        const int filled = qBound(0, int(qint64(done) * Width / total), Width);
        t += QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(Width - filled, QLatin1Char('.'))
             + QStringLiteral("] %1/%2").arg(done).arg(total);
    } else {
        t += QString::number(done);
    }
    t += QStringLiteral(" records  %1/s").arg(rate, 0, 'f', 1);
    // Needs a rate to divide by, and done within total so the time is not negative.
    if (total > 0 && rate > 0 && done <= total)
        t += QStringLiteral("  %1 left").arg(duration((total - done) / rate));
    return t;
}

QString ProgressBar::readerText(int address, int position, int count)
{
    const QString reader = QStringLiteral("reader %1").arg(address);
    return count > 1 ? reader + QStringLiteral(" (%1 of %2)").arg(position).arg(count) : reader;
}

void ProgressBar::setReader(int address, int position, int count)
{
    reader_ = readerText(address, position, count);
}

void ProgressBar::start(const QString& label, int total)
{
    label_ = label;
    total_ = total;
    startMs_ = clock_.nowMs();
    // Backdated so that the update(0) below passes the 100 ms limit.
    lastMs_ = startMs_ - 1000;
    update(0);
}

void ProgressBar::update(int done)
{
    if (!enabled_)
        return;
    const qint64 now = clock_.nowMs();
    // The last record is drawn even within 100 ms, so the bar ends full.
    if (now - lastMs_ < 100 && done != total_)
        return;
    lastMs_ = now;
    QString t = text(label_, done, total_, double(now - startMs_) / 1000.0);
    if (!reader_.isEmpty())
        t.prepend(reader_ + QLatin1Char(' '));
    std::fprintf(out_, "\r\033[K%s", qPrintable(t));
    std::fflush(out_);
    drawn_ = true;
}

void ProgressBar::finish()
{
    if (enabled_ && drawn_) {
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
    }
    drawn_ = false;
}

}  // namespace orv::cli
