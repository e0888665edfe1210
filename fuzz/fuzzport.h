#pragma once

#include "link/serialport.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace orv::fuzz {

/// A serial port whose received bytes are given in advance, each with the
/// virtual time it arrives at, and which keeps a log of how the link took them:
/// every byte read (with its arrival and read times), every byte discarded, every
/// read tried with nothing waiting, and every byte written. Any device opens.
class FuzzPort : public SerialPort {
    Q_OBJECT
public:
    /// clockUs: the virtual pump's clock, in microseconds.
    explicit FuzzPort(std::function<qint64()> clockUs) : clockUs_(std::move(clockUs)) {}

    /// A byte that becomes readable at atUs; arrivals must be given in time order.
    void arrive(char byte, qint64 atUs) { input_.append({byte, atUs}); }

    void setDevice(const QString& device) override { device_ = device; }
    QString device() const override { return device_; }
    void setSettings(const QString& s) override { settings_ = s; }
    QString settings() const override { return settings_; }
    bool open() override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    QString errorString() const override { return {}; }

    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    QByteArray read(qint64 max) override;
    void write(const QByteArray& bytes) override { written_.append(bytes); }

    /// Arrival time of the first byte not yet taken; -1 when every byte is taken.
    qint64 nextDueUs() const;

    struct Read {
        char byte;
        qint64 arrivedUs;
        qint64 readUs;
    };
    const QList<Read>& reads() const { return reads_; }
    /// The bytes read, in order.
    QByteArray readBytes() const;
    qsizetype discarded() const { return discarded_; }
    /// readByte() and read() calls made while nothing was waiting.
    int emptyReads() const { return emptyReads_; }
    const QByteArray& written() const { return written_; }

private:
    struct Arrival {
        char byte;
        qint64 atUs;
    };
    std::function<qint64()> clockUs_;
    QString device_;
    QString settings_;
    bool open_ = false;
    QList<Arrival> input_;
    qsizetype next_ = 0;  // first byte of input_ not yet read or discarded
    QList<Read> reads_;
    qsizetype discarded_ = 0;
    int emptyReads_ = 0;
    QByteArray written_;
};

}  // namespace orv::fuzz
