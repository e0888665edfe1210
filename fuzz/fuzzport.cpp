/*
 * Replays scripted arrivals against the virtual clock. next_ separates bytes already taken from
 * those still to come, and bytesWaiting() decides how many of the latter have arrived. Reading and
 * discarding only move next_ forward, so no arrival is delivered twice.
 */
#include "fuzzport.h"

namespace orv::fuzz {

int FuzzPort::bytesWaiting()
{
    if (!open_)
        return 0;
    const qint64 now = clockUs_();
    qsizetype i = next_;
    // Stops at the first future arrival: with bytes at 10, 20 and 30 and the clock at 20, two are
    // waiting.
    while (i < input_.size() && input_[i].atUs <= now)
        ++i;
    return int(i - next_);
}

void FuzzPort::discardInput()
{
    const int n = bytesWaiting();
    next_ += n;
    discarded_ += n;
}

int FuzzPort::readByte()
{
    if (bytesWaiting() == 0) {
        ++emptyReads_;
        return -1;
    }
    const Arrival& a = input_[next_++];
    reads_.append({a.byte, a.atUs, clockUs_()});
    return static_cast<unsigned char>(a.byte);
}

QByteArray FuzzPort::read(qint64 max)
{
    const qsizetype n = qMin<qint64>(max, bytesWaiting());
    if (n <= 0) {
        ++emptyReads_;
        return {};
    }
    QByteArray bytes(n, Qt::Uninitialized);
    const qint64 now = clockUs_();
    for (qsizetype i = 0; i < n; ++i) {
        const Arrival& a = input_[next_++];
        reads_.append({a.byte, a.atUs, now});
        bytes[i] = a.byte;
    }
    return bytes;
}

qint64 FuzzPort::nextDueUs() const
{
    // A byte already due but not taken gives a time in the past; a closed port gives -1.
    return open_ && next_ < input_.size() ? input_[next_].atUs : -1;
}

QByteArray FuzzPort::readBytes() const
{
    QByteArray out;
    for (const Read& r : reads_)
        out.append(r.byte);
    return out;
}

}  // namespace orv::fuzz
