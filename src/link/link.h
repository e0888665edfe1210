#pragma once

#include "link/commsettings.h"
#include "link/eventpump.h"
#include "link/linkerror.h"
#include "link/linkstate.h"
#include "link/prompter.h"
#include "link/serialport.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace orv {

/// Message texts of the link, exactly as shown.
namespace msg {
inline const QString NoAddress = QStringLiteral("A Network address has not been set");
inline const QString PortNotOpen = QStringLiteral("Comm port is not open");
inline const QString NoAck = QStringLiteral("Reader does not acknowledge command");
inline const QString UnableToOpen = QStringLiteral("Unable to open comm port");
inline const QString NotConnected = QStringLiteral("Reader is not Connected");
inline const QString CommError =
    QStringLiteral("Error communicating with reader\rMake sure reader is connected and powered");

/// The open port failed in the middle of an exchange (an adapter pulled out):
/// said as such, with why on a second line (LinkError::text()), so that a lost
/// port is not taken for a silent reader.
inline QString portLost(const QString& reason)
{
    return QStringLiteral("The comm port was lost\r") + reason;
}
// What follows "Unable to open comm port": why the device did not open and
// what to do about it.
/// The user may not use the device; group: the group to join, when joining helps.
inline QString noPermission(const QString& device, const QString& group)
{
    if (group.isEmpty())
        return QStringLiteral("No permission to use %1.\rAsk the administrator of this computer for access to it.")
            .arg(device);
    return QStringLiteral("No permission to use %1: it belongs to the group %2, which you are not a member of.\r"
                          "Join the group with \"sudo usermod -aG %2 $USER\", then log out and log in again.")
        .arg(device, group);
}
inline QString inUse(const QString& device)
{
    return QStringLiteral("%1 is in use by another program.\rClose that program, then choose the port again.")
        .arg(device);
}
/// present: the names of the serial ports present.
inline QString noSuchDevice(const QString& device, const QStringList& present)
{
    return QStringLiteral("There is no device %1.\r").arg(device)
           + (present.isEmpty() ? QStringLiteral("No serial ports are present.")
                                : QStringLiteral("Ports present: ") + present.join(QStringLiteral(", ")));
}

/// "Unable to open comm port", with the system's reason on a second line.
inline QString unableToOpen(const QString& reason)
{
    return reason.isEmpty() ? UnableToOpen : UnableToOpen + QLatin1Char('\r') + reason;
}
}  // namespace msg

/// The link procedures: the one serial port, its settings, framing,
/// acknowledgements and reply reading. Every exchange with a reader goes
/// through here or through frames built with frame().
class Link {
public:
    Link(LinkState& state, SerialPort& port, Prompter& prompter, EventPump& pump, PortMap ports = {});

    LinkState& state() { return state_; }
    SerialPort& port() { return port_; }
    EventPump& pump() { return pump_; }
    Prompter& prompter() { return prompter_; }
    const PortMap& ports() const { return ports_; }
    /// Makes port number port (1 to 5) stand for device from the next open on.
    void setPortDevice(int port, const QString& device) { ports_.setDevice(port, device); }

    // --- port and settings --------------------------------------------------
    /// Applies the Communication choices and opens the port; comopen follows.
    /// Must be called with the port closed. Reports nothing; a failure is kept
    /// in lastError().
    bool opencomm();
    /// Closes the port if open; comopen false.
    void closecomm();
    /// Reads and discards every received byte waiting.
    void clearcomm();
    /// Closes and reopens with the current choices; "Unable to open comm port"
    /// on failure, with the reason on a second line. Does nothing while
    /// state.loading.
    void restorecomm();
    /// Why the port last failed to open or failed while open; What::None once
    /// an open succeeds.
    const LinkError& lastError() const { return lastError_; }
    /// Why the last open failed and what to do, for the lines after "Unable
    /// to open comm port"; empty when it did not fail.
    QString openAdvice() const;
    /// The port failed while open and has not been reopened since: an exchange
    /// that ended early ended for this, not for a silent reader.
    bool portLost() const { return !state_.comopen && lastError_.what == LinkError::What::Lost; }
    /// Shows "The comm port was lost" with the reason, unless the program is ending.
    void portlost();

    // --- checks ---------------------------------------------------------------
    /// net_mode from the choices; unitaddr from the Reader Address (0 to 127).
    /// False with "A Network address has not been set" otherwise.
    bool setnetaddr();
    /// False with "Comm port is not open" when the port is closed. A port that
    /// was lost while open, or whose device was missing when it was opened, is
    /// reopened here first (restorecomm): true when it opens, false with
    /// "Unable to open comm port" while the device is missing.
    /// What it shows is shown() afterwards (empty when it showed nothing).
    bool checkcom();

    // --- commands and replies ------------------------------------------------
    /// The frame of a command text for the current mode and address byte.
    QByteArray frame(const QByteArray& cmd) const;
    /// Sets the waiting count to 0, then clearcomm.
    void emptyReceive();
    /// Writes bytes to the line unchanged (no-op with the port closed). A frame
    /// to another address than the one whose reply ran out of time (see
    /// timedOut) first waits for the quiet line: no late reply can be read as
    /// the answer of the next address.
    void write(const QByteArray& bytes);
    /// Network Mode On: the two ACKs that open and close a transfer or clear
    /// (the reader's go-ahead); nothing in Network Mode Off or once the program
    /// is ending.
    void transferAcks();
    /// One ACK after the receive side is emptied: how a transfer or clear
    /// answers a reader's reply in Network Mode On, and closes a command sent
    /// to all readers.
    void replyAck();

    /// Frames and writes one command; in Network Mode On with ack, pauses 200 ms
    /// and requires the first byte received to be ACK ("Reader does not
    /// acknowledge command" otherwise; "The comm port was lost" when the port
    /// failed meanwhile). Outcome in state.cmd_ok.
    void send_command(const QByteArray& cmd, bool ack);

    /// Reads one framed reply into datastr: at most numchars data characters,
    /// timeout milliseconds allowed before each character. Network Mode On: ACK
    /// first, the lead character dropped, ETX ends, and ack writes one ACK back
    /// on success. Network Mode Off: CR ends. dobinary: a doubled terminator
    /// stands for one data character, and the reply goes on after it while its
    /// characters keep coming within BinaryCheckMs; a single terminator, or a
    /// doubled one, with nothing after it ends the reply. On false, datastr
    /// keeps what came so far.
    bool getinput(QByteArray& datastr, int numchars, int timeout, bool ack, bool dobinary);

    /// Waits up to about 200 ms for an ACK, consuming any other byte; true at
    /// the first ACK.
    bool getack();

    /// Presence check: "V" framed, answer of at least 10 characters in reply_buf.
    /// Shows nothing; the caller calls notconnected().
    bool reader_connected();
    /// "Reader is not Connected" / "Error communicating with reader...", or
    /// the lost-port message when the port was lost meanwhile.
    void notconnected();
    void commerror();

    /// Per-byte wait used by the reply readers: true when a byte is waiting
    /// within ms milliseconds. Ends at once, false, when the port fails. The
    /// callers add latencyMs() to the limits of their waits for the reader.
    bool waitForByte(int ms);

    /// What the line itself adds to a reply (SerialPort::latencyMs, never
    /// below 0; 0 for a local device): every wait for the reader allows this
    /// much more than the reader's own time.
    int latencyMs() const;

    /// A wait for the reply of the address the last frame went to ran out (a
    /// reply, character or ACK wait, Timer4 or Timer5); charLimitMs is the
    /// wait's limit for one character. Before the next frame to another
    /// address, the line must have been quiet for that limit plus latencyMs():
    /// what arrives late meanwhile is discarded and noted on the port.
    void timedOut(int charLimitMs);

    /// A fixed pause of ms milliseconds on the event loop (the pump's); ends
    /// early when the port fails or the program is ending. True when the whole
    /// pause ran with the port open.
    bool pause(int ms);

    /// The message the link itself showed last (a check's refusal, a lost
    /// port, a reader that does not answer), so that an operation's result can
    /// carry the text that was shown; empty after forgetShown() until the link
    /// shows another.
    const QString& shown() const { return shown_; }
    void forgetShown() { shown_.clear(); }
    /// Shows text through the prompter as the link's own message, kept as shown().
    void show(const QString& text);

    static constexpr int AckWaitMs = 200;
    static constexpr int BinaryCheckMs = 100;
    /// The limit for one character of a reply read whole once it has arrived
    /// (Timer4's and Timer5's waits), for the quiet line after they run out.
    static constexpr int ReplyCharMs = 100;
    /// The longest wait for a quiet line before the next address: a line that
    /// never goes quiet is left after this many quiet limits (at most
    /// MaxSettleMs, unless one limit is longer).
    static constexpr int SettleLimits = 10;
    static constexpr int MaxSettleMs = 2000;

private:
    /// Counts and discards what arrived after a time-out (late) while the
    /// quiet line is due; the quiet time starts again at a late byte.
    void takeLate();
    /// Waits for the quiet line before a frame to another address; notes
    /// what was discarded.
    void settle();

    LinkState& state_;
    SerialPort& port_;
    Prompter& prompter_;
    EventPump& pump_;
    PortMap ports_;
    LinkError lastError_;
    /// The reply of an address ran out of time; what may still come of it.
    struct Late {
        bool due = false;       ///< a frame to another address waits for the quiet line
        quint8 address = 0;     ///< the address byte the timed-out wait was for
        int quietMs = 0;        ///< the quiet time the next address needs
        qint64 quietSince = 0;  ///< the pump's time the line has been quiet since
        qint64 discarded = 0;   ///< bytes discarded since the time-out
    };

    bool reopenDue_ = false;  ///< the port must be opened again by the next command that needs it
    QString shown_;
    /// The address byte of the last frame written in the network framing;
    /// none after a frame in the direct framing.
    std::optional<quint8> frameAddress_;
    Late late_;
};

}  // namespace orv
