#pragma once

#include "link/serialport.h"

#include <QByteArray>

namespace orv {

/// The received bytes a port holds for its reader, at most limit of them:
/// bytes that come while the buffer is full push out the oldest, which are
/// counted as dropped. Bytes are taken in the order they came, one or a block
/// at a time; memory stays within three times the limit.
class ReceiveBuffer {
public:
    explicit ReceiveBuffer(qint64 limit = ReadBufferLimit) : limit_(limit) {}

    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    void append(const char* data, qsizetype size);
    /// The bytes held, never more than limit().
    qint64 held() const { return bytes_.size() - pos_; }
    qint64 limit() const { return limit_; }
    /// The oldest byte held, taken; -1 when none is.
    int takeByte();
    /// Up to max of the oldest bytes held, taken.
    QByteArray take(qint64 max);
    /// The bytes dropped since the last call; the count starts again at zero.
    qint64 takeDropped();
    /// Discards every byte held (a discard, not a drop: not counted).
    void discard();
    /// Empty, with no drop counted.
    void reset();

private:
    /// Lets go of the bytes taken once they are at least as many as those
    /// held, so that each byte is moved at most about once.
    void settle();

    qint64 limit_;
    QByteArray bytes_;  ///< from pos_ on: the bytes held
    qsizetype pos_ = 0;
    qint64 dropped_ = 0;
};

}  // namespace orv
