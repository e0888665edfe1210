/*
 * Holds received bytes in one array with a read position: taking or dropping moves the position,
 * and settle() removes the passed bytes later, so single-byte reads don't shift the rest.
 */
#include "link/receivebuffer.h"

#include <utility>

namespace orv {

void ReceiveBuffer::append(const char* data, qsizetype size)
{
    if (size <= 0)
        return;
    // With limit 10, 4 held and 12 arriving, 4 + 2 = 6 count as dropped.
    if (size >= limit_) {
        // Only the newest limit bytes of these stay.
        dropped_ += held() + (size - limit_);
        bytes_ = QByteArray(data + (size - limit_), qsizetype(limit_));
        pos_ = 0;
        return;
    }
    const qint64 over = held() + size - limit_;
    if (over > 0) {
        // As size is below the limit, over is less than held() and pos_ stays inside the array.
        pos_ += qsizetype(over);
        dropped_ += over;
    }
    settle();
    bytes_.append(data, size);
}

int ReceiveBuffer::takeByte()
{
    if (held() == 0)
        return -1;
    const int byte = static_cast<unsigned char>(bytes_[pos_++]);
    settle();
    return byte;
}

QByteArray ReceiveBuffer::take(qint64 max)
{
    const qsizetype n = qsizetype(qBound<qint64>(0, max, held()));
    if (n == 0)
        return {};
    if (pos_ == 0 && n == bytes_.size())
        return std::exchange(bytes_, {});
    QByteArray bytes = bytes_.mid(pos_, n);
    pos_ += n;
    settle();
    return bytes;
}

qint64 ReceiveBuffer::takeDropped()
{
    return std::exchange(dropped_, 0);
}

void ReceiveBuffer::discard()
{
    bytes_.clear();
    pos_ = 0;
}

void ReceiveBuffer::reset()
{
    discard();
    dropped_ = 0;
}

void ReceiveBuffer::settle()
{
    if (pos_ == 0)
        return;
    if (pos_ >= bytes_.size()) {
        bytes_.resize(0);
        pos_ = 0;
    } else if (pos_ >= held()) {
        // With 6 taken and 4 left, the 4 move down; with 3 taken and 7 left, nothing moves yet.
        bytes_.remove(0, pos_);
        pos_ = 0;
    }
}

}  // namespace orv
