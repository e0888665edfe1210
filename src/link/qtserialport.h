#pragma once

#include "link/commsettings.h"
#include "link/serialport.h"

#include <QSerialPort>

namespace orv {

/// The real port: QSerialPort, with writes pushed to the OS at once and the
/// waiting count refreshed from the OS, so that the count read after a pause
/// is exact whatever ran inside the pause. The first read or write error or
/// hang-up of the open device reports failed() once and closes the port.
/// The port holds at most ReadBufferLimit received bytes: a reader that
/// streams while nothing reads has the oldest dropped and counted
/// (takeDropped). While open it holds the device's exclusive flock, as other
/// serial programs do: a device another program has locked does not open
/// (OpenFailure::Busy), and others find it locked until the port closes.
class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(QObject* parent = nullptr);

    void setDevice(const QString& device) override;
    QString device() const override;
    void setSettings(const QString& settings) override;
    QString settings() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    QString errorString() const override;
    OpenFailure openFailure() const override { return failure_; }
    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    QByteArray read(qint64 max) override;
    qint64 takeDropped() override;
    void write(const QByteArray& bytes) override;

    /// The received bytes the port holds for reading (never above ReadBufferLimit).
    qint64 held() const { return port_.isOpen() ? port_.bytesAvailable() : 0; }

    /// The line settings QSerialPort was given by the last open, as a settings
    /// string ("9600,N,8,1"), read back from it.
    QString applied() const;
    /// The OS handle while open (a file descriptor on Unix), so that what the
    /// OS was told can be read back; -1 while closed.
    qintptr handle() const { return port_.handle(); }

private:
    /// Pulls what the OS holds when nothing is held yet, keeping the bound.
    void fetch();
    /// Drops the oldest held bytes past ReadBufferLimit, counting them.
    void bound();

    QSerialPort port_{this};
    QString device_;
    QString settings_ = QStringLiteral("9600,N,8,1");
    QString error_;
    OpenFailure failure_ = OpenFailure::None;
    bool lost_ = false;   ///< the open device failed; closed once, nothing more touches it
    qint64 dropped_ = 0;  ///< held bytes dropped for the bound since the last takeDropped
};

}  // namespace orv
