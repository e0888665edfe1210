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
    /// The line latency the device string gives (?latency=MS), if any.
    std::optional<int> latencyMs;

    /// The most latency a device string can give, in milliseconds.
    static constexpr int MaxLatencyMs = 10000;

    /// True when the device names a network line (tcp:// or rfc2217://, any case).
    static bool isNetDevice(const QString& device);
    /// Reads "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (HOST a name, an IPv4
    /// address or an IPv6 address in brackets; PORT 1 to 65535), optionally
    /// followed by "?latency=MS" (MS 0 to MaxLatencyMs). Nothing else.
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
/// port with unusableServer(). A server that sends no Telnet command at all
/// within the settings' wait (a mute one, or one that is not Telnet) fails the
/// open with notRfc2217(); one that speaks Telnet but does not take or answer
/// the line settings is kept, with its own settings, and says so as a note.
///
/// The line's latency (latencyMs) is measured at each open: over RFC 2217 the
/// time from the settings requests to the server's answer, over raw TCP (and
/// from a Telnet server that does not answer the settings) the time the
/// connect took, which is one round trip. The allowance is that round trip and
/// a quarter more, rounded up to 10 ms, plus 10 ms (allowanceFor). The device's
/// "?latency=MS" takes the place of the measure, and setLatencyMs of both.
///
/// What a fresh connection brings before the program's first command (a
/// server's banner) is not the reader's: the open waits until the connection
/// has been quiet for quietMs(latencyMs()), for at most SettleMaxMs more, and
/// discards what came, as a note (discardedText). A server that closes the
/// connection before the open is done fails the open, the same over raw TCP
/// and RFC 2217 ("The server closed the connection"). A failing open never
/// emits failed(). Each open notes the latency it uses (latencyText).
class NetPort : public SerialPort {
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 3000;
    /// How long an open waits for an RFC 2217 server to confirm the line
    /// settings, so that no byte goes out before the server's device runs at
    /// them, plus the latency given (by the device or setLatencyMs). A server
    /// that speaks Telnet but does not answer (or refuses the option) costs
    /// this wait once per open; modem-line requests are never waited for.
    static constexpr int SettingsAnswerMs = 3000;
    /// The shortest and the longest quiet time an open waits for.
    static constexpr int QuietMinMs = 50;
    static constexpr int QuietMaxMs = 1000;
    /// How long past the quiet time an open waits for a server that keeps
    /// sending to become quiet.
    static constexpr int SettleMaxMs = 1000;

    /// The allowance for a measured round trip of roundTripMs.
    static int allowanceFor(int roundTripMs);
    /// How long a fresh connection must be quiet, for a latency allowance.
    static int quietMs(int latencyMs);
    /// The note of bytes discarded at the open.
    static QString discardedText(qint64 n)
    {
        return QStringLiteral("%1 bytes discarded: received before the first command").arg(n);
    }
    /// Why an open on a server that does not speak Telnet failed; where is
    /// HOST:PORT as the device names them.
    static QString notRfc2217(const QString& where)
    {
        return QStringLiteral("%1 does not answer as an RFC 2217 server").arg(where);
    }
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
    int latencyMs() const override { return setLatency_ ? *setLatency_ : latency_; }
    void setLatencyMs(std::optional<int> ms) override { setLatency_ = ms; }
    /// The round trip the last open measured, in milliseconds; -1 before one.
    int roundTripMs() const { return roundTrip_; }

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
    /// Runs the event loop until done() holds, the connection goes or ms
    /// pass; with quietMs, also once nothing has come for quietMs.
    void waitFor(const std::function<bool()>& done, int ms, int quietMs = 0);
    void lose(const QString& reason);
    /// The note of the latency an open uses.
    QString latencyText() const;

    QTcpSocket socket_;
    QString device_;
    QString settings_ = QStringLiteral("9600,N,8,1");
    QString error_;
    NetAddress address_;
    bool open_ = false;  ///< the open is done
    bool live_ = false;  ///< connected, from the connect on (the open's waits included)
    bool lost_ = false;
    std::optional<int> setLatency_;
    int latency_ = 0;     ///< the device's or the measured allowance
    int roundTrip_ = -1;  ///< measured by the last open
    int opening_ = 0;     ///< counts open attempts, so that an open started inside another's wait wins
    ReceiveBuffer in_;    ///< received data bytes not read yet
    QByteArray decoded_;  ///< the data bytes of one read over Telnet
    rfc2217::Decoder decoder_;
    rfc2217::Client client_;
};

}  // namespace orv
