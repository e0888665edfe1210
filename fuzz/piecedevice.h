#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

/// A device that hands over at most `piece` bytes per read, like a slow pipe,
/// so that line ends fall across reads.
class PieceDevice : public QIODevice {
public:
    PieceDevice(QByteArray data, qint64 piece) : data_(std::move(data)), piece_(piece)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return data_.size() - pos_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min({max, piece_, qint64(data_.size() - pos_)});
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 piece_;
    qint64 pos_ = 0;
};
