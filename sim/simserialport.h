#pragma once

#include "link/serialport.h"
#include "simline.h"

#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace orv::sim {

/// An in-process serial port wired to a simulated line: what the program writes
/// reaches the readers at once, and their answers become readable at the times
/// the line gives them. The clock is injected, so tests can run on virtual time.
class SimSerialPort : public SerialPort {
    Q_OBJECT
public:
    /// clockUs: monotonic microseconds. realTime: emit readyRead from Qt timers
    /// when answers fall due (false when a virtual pump drives the clock).
    SimSerialPort(Line& line, std::function<qint64()> clockUs, bool realTime, QObject* parent = nullptr);

    /// Devices that open; any other name fails like a missing port.
    void setAvailableDevices(const QSet<QString>& devices)
    {
        available_ = devices;
        described_.clear();
    }
    /// The ports present as the device list shows them; each of them opens.
    void setPresentPorts(const QList<PortInfo>& ports);

    void setDevice(const QString& device) override { device_ = device; }
    QString device() const override { return device_; }
    void setSettings(const QString& s) override { settings_ = s; }
    QString settings() const override { return settings_; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    QString errorString() const override { return error_; }
    OpenFailure openFailure() const override { return failure_; }
    /// The available devices, sorted (as given to setPresentPorts where it was used).
    QList<PortInfo> presentPorts() const override;
    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    QByteArray read(qint64 max) override;
    void write(const QByteArray& bytes) override;
    /// The allowance it is given, as a port of a remote line would measure
    /// one (0 until then); the answers come when the line gives them.
    int latencyMs() const override { return latency_.value_or(0); }
    void setLatencyMs(std::optional<int> ms) override { latency_ = ms; }

    /// Makes bytes arrive as if a reader had sent them: the first at atUs, each
    /// next one gapUs later (tests use it for replies the line would not give).
    void inject(const QByteArray& bytes, qint64 atUs, qint64 gapUs = 0);

    /// The device goes away as an unplugged adapter does: the port reports failed().
    void unplug();

    /// Time (microseconds) the next answer byte falls due; -1 when none is pending.
    qint64 nextDueUs() const;
    /// Everything written while open, in order.
    const QByteArray& written() const { return written_; }
    /// How many times open() succeeded; settings() holds those of the last open.
    int openCount() const { return openCount_; }

    Line& line() { return line_; }

private:
    Line& line_;
    std::function<qint64()> clockUs_;
    bool realTime_;
    QSet<QString> available_{QStringLiteral("sim1")};
    QString device_;
    QString settings_ = QStringLiteral("9600,N,8,1");
    bool open_ = false;
    QString error_;
    OpenFailure failure_ = OpenFailure::None;
    QList<PortInfo> described_;
    QList<Timed> pending_;
    QByteArray written_;
    int openCount_ = 0;
    std::optional<int> latency_;
};

}  // namespace orv::sim
