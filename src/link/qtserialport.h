#pragma once

#include "link/serialport.h"

#include <QSerialPort>

namespace orv {

/// The real port: QSerialPort, with writes pushed to the OS at once and the
/// waiting count refreshed from the OS, because the program sleeps blocking
/// between a write and the count it then reads.
class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(QObject* parent = nullptr);

    void setDevice(const QString& device) override;
    QString device() const override;
    void setLineSettings(const LineSettings& settings) override;
    LineSettings lineSettings() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    QString errorString() const override;
    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    void write(const QByteArray& bytes) override;

private:
    QSerialPort port_;
    QString device_;
    LineSettings settings_;
    QString error_;
};

}  // namespace orv
