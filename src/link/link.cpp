#include "link/link.h"

#include "link/framing.h"

#include <algorithm>

namespace orv {

Link::Link(LinkState& state, SerialPort& port, Prompter& prompter, EventPump& pump, PortMap ports)
    : state_(state),
      port_(port),
      prompter_(prompter),
      pump_(pump),
      ports_(std::move(ports))
{
    // A device that fails while open (an unplugged adapter) is closed once; waits
    // in progress then run out, and the next command says the port is not open.
    QObject::connect(&port_, &SerialPort::failed, &port_, [this] {
        if (state_.comopen) {
            lastError_ = {LinkError::What::Lost, port_.device(), port_.errorString()};
            closecomm();
            reopenDue_ = true;
        }
    });
}

bool Link::opencomm()
{
    const CommSettings& c = state_.comm;
    // A name no device can have (a NUL would cut it short for the system, and
    // the serial port's lock file with it) is not opened at all.
    const QString device = ports_.device(c.port);
    const QString problem = PortMap::deviceProblem(device);
    if (!problem.isEmpty()) {
        state_.comopen = false;
        lastError_ = LinkError{LinkError::What::Open, device,
                               QStringLiteral("The device name is not usable: ") + problem, OpenFailure::Other};
        return false;
    }
    port_.setDevice(device);
    port_.setSettings(c.settingsString());
    state_.comopen = port_.open();
    if (state_.comopen) {
        reopenDue_ = false;
        frameAddress_.reset();
        late_ = {};
    }
    lastError_ = state_.comopen
                     ? LinkError{}
                     : LinkError{LinkError::What::Open, port_.device(), port_.errorString(), port_.openFailure()};
    // A device that is not there yet (an adapter plugged in after the program
    // started) is tried again by the next command that needs the port, as one
    // lost while open is.
    if (!state_.comopen && lastError_.failure == OpenFailure::Missing)
        reopenDue_ = true;
    return state_.comopen;
}

QString Link::openAdvice() const
{
    if (lastError_.what != LinkError::What::Open)
        return lastError_.text();
    const QString& device = lastError_.device;
    switch (lastError_.failure) {
    case OpenFailure::PermissionDenied:
        return msg::noPermission(device, joinableGroup(device));
    case OpenFailure::Busy:
        return msg::inUse(device);
    case OpenFailure::Missing: {
        QStringList present;
        for (const PortInfo& p : port_.presentPorts())
            present << p.device;
        return msg::noSuchDevice(device, present);
    }
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return lastError_.text();
}

void Link::closecomm()
{
    if (state_.comopen)
        port_.close();
    state_.comopen = false;
}

void Link::clearcomm()
{
    // What is buffered, also what arrives meanwhile, in blocks; but no more
    // than a full read buffer, or a line that streams without a pause would
    // keep this going for ever.
    takeLate();
    drainPort(port_, ReadBufferLimit);
}

void Link::restorecomm()
{
    if (state_.loading)
        return;
    if (state_.comopen)
        closecomm();
    if (!opencomm())
        show(msg::unableToOpen(openAdvice()));
}

bool Link::setnetaddr()
{
    state_.net_mode = state_.comm.netModeOn;
    const auto byte = addressByteFor(state_.comm.addressText);
    if (!byte) {
        show(msg::NoAddress);
        return false;
    }
    state_.unitaddr = *byte;
    return true;
}

bool Link::checkcom()
{
    // A port lost while open (an adapter pulled out), or one whose device was
    // missing when it was opened (plugged in later), is opened again by the
    // next command that needs it, with the same choices: a USB adapter comes
    // back under the same device name. While it is still missing, that
    // command says the port cannot be opened, and the next one tries again.
    forgetShown();
    if (!state_.comopen && reopenDue_ && !state_.loading) {
        restorecomm();
        return state_.comopen;
    }
    if (!state_.comopen) {
        show(msg::PortNotOpen);
        return false;
    }
    return true;
}

QByteArray Link::frame(const QByteArray& cmd) const
{
    return frameCommand(cmd, state_.net_mode, state_.unitaddr);
}

void Link::emptyReceive()
{
    takeLate();
    port_.discardInput();
    clearcomm();
}

namespace {
/// The address byte of a frame in the network framing (address byte, STX, ...).
std::optional<quint8> networkFrameAddress(const QByteArray& bytes)
{
    if (bytes.size() >= 2 && quint8(bytes[0]) >= 0x80 && bytes[1] == ch::STX)
        return quint8(bytes[0]);
    return std::nullopt;
}
}  // namespace

void Link::write(const QByteArray& bytes)
{
    if (!port_.isOpen())
        return;
    // Every frame goes out here, whoever built it: ACKs alone are no frame.
    if (!bytes.isEmpty() && bytes.front() != ch::ACK) {
        const std::optional<quint8> to = networkFrameAddress(bytes);
        if (late_.due && to != late_.address)
            settle();
        frameAddress_ = to;
        if (!port_.isOpen())
            return;
    }
    port_.write(bytes);
}

int Link::latencyMs() const
{
    return std::max(0, port_.latencyMs());
}

void Link::timedOut(int charLimitMs)
{
    // Only an address can be mistaken for another: a direct line has one reader.
    if (!frameAddress_ || !port_.isOpen() || pump_.aborted())
        return;
    if (!late_.due)
        late_.discarded = 0;
    late_.due = true;
    late_.address = *frameAddress_;
    late_.quietMs = std::max(1, charLimitMs) + latencyMs();
    late_.quietSince = pump_.nowMs();
}

void Link::takeLate()
{
    if (!late_.due || !port_.isOpen())
        return;
    const QByteArray bytes = drainPort(port_, ReadBufferLimit);
    if (bytes.isEmpty())
        return;
    late_.discarded += bytes.size();
    late_.quietSince = pump_.nowMs();
}

void Link::settle()
{
    takeLate();
    const int quiet = late_.quietMs;
    // A line that streams for ever is left after the cap, with what came discarded.
    const int cap = std::max(quiet, std::min(SettleLimits * quiet, MaxSettleMs));
    const qint64 start = pump_.nowMs();
    bool quieted = false;
    for (;;) {
        const qint64 now = pump_.nowMs();
        const qint64 quietLeft = late_.quietSince + quiet - now;
        if (quietLeft <= 0) {
            quieted = true;
            break;
        }
        const qint64 capLeft = start + cap - now;
        if (capLeft <= 0)
            break;
        const bool arrived = waitForByte(int(std::min(quietLeft, capLeft)));
        if (pump_.aborted() || !port_.isOpen())
            break;
        if (arrived)
            takeLate();
    }
    takeLate();
    const int address = late_.address == GlobalAddressByte ? 127 : late_.address - 128;
    if (late_.discarded > 0) {
        const QString bytes = late_.discarded == 1 ? QStringLiteral("1 byte discarded")
                                                   : QStringLiteral("%1 bytes discarded").arg(late_.discarded);
        port_.note(
            quieted
                ? QStringLiteral("%1: arrived after address %2 timed out").arg(bytes).arg(address)
                : QStringLiteral("%1: the line did not go quiet after address %2 timed out").arg(bytes).arg(address));
    }
    late_ = {};
}

void Link::transferAcks()
{
    if (state_.net_mode && !pump_.aborted())
        write(QByteArray(2, ch::ACK));
}

void Link::replyAck()
{
    clearcomm();
    write(QByteArray(1, ch::ACK));
}

void Link::show(const QString& text)
{
    shown_ = text;
    prompter_.message(text);
}

void Link::send_command(const QByteArray& cmd, bool ack)
{
    state_.cmd_ok = false;
    if (!setnetaddr())
        return;
    if (!checkcom())
        return;
    emptyReceive();
    write(frame(cmd));
    if (ack && state_.net_mode) {
        // The whole wait runs, as the reader is given it; a remote line's
        // latency is waited on only while the ACK has not come.
        if (pause(AckWaitMs) && latencyMs() > 0 && port_.bytesWaiting() == 0)
            waitForByte(latencyMs());
        const bool acked = port_.bytesWaiting() > 0 && port_.readByte() == ch::ACK;
        if (acked) {
            state_.cmd_ok = true;
        } else if (portLost()) {
            portlost();
        } else if (!pump_.aborted()) {
            timedOut(AckWaitMs);
            show(msg::NoAck);
        }
    } else {
        state_.cmd_ok = true;
    }
    clearcomm();
    port_.discardInput();
}

bool Link::waitForByte(int ms)
{
    pump_.waitUntil([this] { return !port_.isOpen() || port_.bytesWaiting() > 0; }, ms);
    return !pump_.aborted() && port_.bytesWaiting() > 0;
}

bool Link::pause(int ms)
{
    pump_.waitUntil([this] { return !port_.isOpen(); }, ms);
    return !pump_.aborted() && port_.isOpen();
}

bool Link::getinput(QByteArray& datastr, int numchars, int timeout, bool ack, bool dobinary)
{
    datastr.clear();
    int count = 0;
    // A character that does not come in time leaves the reply abandoned: the
    // rest of it may still come, late.
    auto next = [this, timeout](int& c) {
        if (!waitForByte(timeout + latencyMs())) {
            timedOut(timeout);
            return false;
        }
        c = port_.readByte();
        return c >= 0;
    };
    // At a terminator in a binary reply: the pause, then one byte if one is
    // buffered. True when it is a second terminator (the pair is one data
    // character); any other byte read here is discarded.
    // The gaps within a reply are the reader's: a remote line delays all of
    // its characters alike, so these waits take no latency.
    auto doubled = [this](char end) {
        pause(BinaryCheckMs);
        return port_.bytesWaiting() > 0 && port_.readByte() == static_cast<unsigned char>(end);
    };
    // After a doubled terminator the reply goes on only while its characters
    // keep coming within the check window; with nothing more, the pair ended it.
    auto goesOn = [this] { return waitForByte(BinaryCheckMs); };
    const char end = state_.net_mode ? ch::ETX : ch::CR;
    int c = 0;
    if (state_.net_mode && !next(c))
        return false;
    if (state_.net_mode && c != ch::ACK) {
        timedOut(timeout);
        return false;
    }
    bool full = false;
    for (;;) {
        if (!next(c))
            return false;
        if (c == static_cast<unsigned char>(end)) {
            if (!dobinary || !doubled(end))
                break;
            datastr.append(end);
            if (++count == numchars) {
                full = true;
                break;
            }
            if (!goesOn())
                break;
            continue;
        }
        datastr.append(char(c));
        if (++count == numchars) {
            full = true;
            break;
        }
    }
    if (!state_.net_mode)
        return true;
    if (!full)
        datastr.append(ch::ETX);
    // Drop the lead character and the last one (the terminator, or the last
    // collected character when numchars was reached).
    datastr = datastr.size() >= 2 ? datastr.mid(1, datastr.size() - 2) : QByteArray();
    if (ack)
        write(QByteArray(1, ch::ACK));
    return true;
}

bool Link::getack()
{
    // Bounded by time, not by a count of event-loop passes: a reader at 9600
    // baud needs milliseconds to receive a frame and answer.
    const qint64 end = pump_.nowMs() + AckWaitMs + latencyMs();
    for (;;) {
        const int left = int(qMax<qint64>(0, end - pump_.nowMs()));
        if (!waitForByte(left)) {
            timedOut(AckWaitMs);
            return false;
        }
        if (port_.readByte() == ch::ACK)
            return true;
    }
}

bool Link::reader_connected()
{
    if (!setnetaddr())
        return false;
    emptyReceive();
    write(frame(QByteArrayLiteral("V")));
    state_.reply_buf.clear();
    bool result = getinput(state_.reply_buf, 100, 100, true, false);
    if (state_.reply_buf.size() < 10)
        result = false;
    clearcomm();
    port_.discardInput();
    return result;
}

// The shared failure messages say that the port was lost, when it was: a
// pulled adapter is not a reader that does not answer.
void Link::notconnected()
{
    if (portLost())
        portlost();
    else if (!pump_.aborted())
        show(msg::NotConnected);
}

void Link::portlost()
{
    if (!pump_.aborted())
        show(msg::portLost(lastError_.text()));
}

void Link::commerror()
{
    if (portLost())
        portlost();
    else if (!pump_.aborted())
        show(msg::CommError);
}

}  // namespace orv
