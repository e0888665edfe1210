#pragma once

#include "link/receivebuffer.h"
#include "link/rfc2217.h"
#include "link/serialport.h"

#include <QTcpSocket>

#include <functional>
#include <optional>

namespace orv {

/// A serial line reached through a serial device server on the network.
struct NetAddress {
    enum class Kind {
        Raw,      ///< tcp://HOST:PORT: bytes pass unchanged, line settings are the server's
        Rfc2217,  ///< rfc2217://HOST:PORT: Telnet with COM-PORT-OPTION
    };
    Kind kind = Kind::Raw;
    QString host;
    quint16 port = 0;
    /// HOST:PORT as the device string gives them ("[::1]:2000", "Server:4001").
    QString written;

    /// True when the device names a network line (tcp:// or rfc2217://, any case).
    static bool isNetDevice(const QString& device);
    /// Reads "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (HOST a name, an IPv4
    /// address or an IPv6 address in brackets; PORT 1 to 65535). Nothing else.
    static std::optional<NetAddress> parse(const QString& device);
};

/// The port on a serial device server, with the same contract as QtSerialPort:
/// writes go to the OS at once, the waiting count first takes what the OS
/// holds, readyRead when data bytes arrive, and failed() once when the
/// connection drops (the port then counts as lost and closed). open() connects
/// within ConnectTimeoutMs, running the event loop meanwhile.
///
/// The port holds at most ReadBufferLimit received bytes: a server that
/// streams while nothing reads has the oldest dropped and counted
/// (takeDropped). The socket is read, and Telnet decoded, a block at a time.
///
/// Over RFC 2217 each open greets the server and sends the settings string's
/// baud rate, data size, parity and stop size; 0xFF is escaped going out and
/// un-escaped coming in; the server's answers, notifications and any other
/// Telnet command are taken or skipped without ever being waited for. A server
/// that keeps changing options (see rfc2217::Client::misbehaving) loses the
/// port with unusableServer().
class NetPort : public SerialPort {
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 3000;
    /// How long an open waits for an RFC 2217 server to confirm the line
    /// settings, so that no byte goes out before the server's device runs at
    /// them. A server that does not answer (or refuses the option) only costs
    /// this wait once per open; modem-line requests are never waited for.
    static constexpr int SettingsAnswerMs = 1000;
    /// The most bytes taken from the socket at a time.
    static constexpr qint64 SocketChunk = qint64(64) * 1024;

    /// Why a port on a Telnet server that will not settle its options was
    /// lost; where is HOST:PORT as the device names them.
    static QString unusableServer(const QString& where)
    {
        return QStringLiteral("%1 is not a usable RFC 2217 server").arg(where);
    }

    explicit NetPort(QObject* parent = nullptr);

    void setDevice(const QString& device) override;
    QString device() const override;
    void setSettings(const QString& settings) override;
    QString settings() const override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    QString errorString() const override;
    int bytesWaiting() override;
    void discardInput() override;
    int readByte() override;
    QByteArray read(qint64 max) override;
    qint64 takeDropped() override;
    void write(const QByteArray& bytes) override;

    /// The received bytes the port holds for reading (never above ReadBufferLimit).
    qint64 held() const { return in_.held(); }

    /// Over RFC 2217, the line settings the server last reported ("9600,N,8,1");
    /// empty before it has reported them, and over raw TCP.
    QString serverSettings() const { return client_.serverSettings(); }

private:
    /// Moves what the socket holds into the received data; true when data came.
    bool pull();
    /// Takes what the OS holds now, without waiting (see bytesWaiting).
    void refresh();
    /// Runs the event loop until done() holds, the connection goes or ms pass.
    void waitFor(const std::function<bool()>& done, int ms);
    void lose(const QString& reason);

    QTcpSocket socket_;
    QString device_;
    QString settings_ = QStringLiteral("9600,N,8,1");
    QString error_;
    NetAddress address_;
    bool open_ = false;
    bool lost_ = false;
    int opening_ = 0;     ///< counts open attempts, so that an open started inside another's wait wins
    ReceiveBuffer in_;    ///< received data bytes not read yet
    QByteArray decoded_;  ///< the data bytes of one read over Telnet
    rfc2217::Decoder decoder_;
    rfc2217::Client client_;
};

}  // namespace orv
