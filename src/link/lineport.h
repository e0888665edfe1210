#pragma once

#include "link/netport.h"
#include "link/qtserialport.h"

namespace orv {

/// The program's port: a device path opens the serial device (QtSerialPort),
/// tcp://HOST:PORT a raw TCP serial server and rfc2217://HOST:PORT a Telnet
/// COM-PORT-OPTION server (NetPort). The device string picks the line at each
/// open, so a port number can be pointed at any kind of line between opens.
class LinePort : public SerialPort {
    Q_OBJECT
public:
    explicit LinePort(QObject* parent = nullptr);

    void setDevice(const QString& device) override;
    QString device() const override;
    void setSettings(const QString& settings) override;
    QString settings() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    QString errorString() const override;
    OpenFailure openFailure() const override { return active_->openFailure(); }
    QList<PortInfo> presentPorts() const override { return serial_.presentPorts(); }
    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    QByteArray read(qint64 max) override;
    qint64 takeDropped() override;
    void write(const QByteArray& bytes) override;
    int latencyMs() const override { return active_->latencyMs(); }
    void setLatencyMs(std::optional<int> ms) override
    {
        serial_.setLatencyMs(ms);
        net_.setLatencyMs(ms);
    }

    /// The line the device string stands for (the one the next open uses).
    SerialPort& active() { return *active_; }
    QtSerialPort& serial() { return serial_; }
    NetPort& network() { return net_; }

private:
    void forward(SerialPort& from);

    QtSerialPort serial_;
    NetPort net_;
    SerialPort* active_ = &serial_;
};

}  // namespace orv
