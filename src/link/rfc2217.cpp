/*
 * Builds the Telnet and COM-PORT-OPTION bytes a client sends and interprets what the server sends
 * back. Received bytes go through Decoder::feed, which separates plain data from events;
 * Client::handle then turns negotiations into reply bytes and stores reported line settings. Both
 * classes keep state between calls, so one connection needs its own pair, fed in arrival order.
 * Client starts out as if greeting() had been sent, so that must go out for the replies to be read
 * correctly.
 */
#include "link/rfc2217.h"

#include <cstring>

namespace orv::rfc2217 {

namespace {
QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char b : list)
        out.append(char(b));
    return out;
}

/// Options we speak and ask the server to speak.
bool wantOurs(unsigned char option)
{
    return option == tn::BINARY || option == tn::SGA || option == tn::COMPORT;
}
bool wantHis(unsigned char option)
{
    return option == tn::BINARY || option == tn::SGA;
}
}  // namespace

QByteArray escape(const QByteArray& data)
{
    // Without a 0xFF the input is returned as it is, which spares building a second array.
    if (!data.contains(char(tn::IAC)))
        return data;
    QByteArray out;
    out.reserve(data.size() + 8);
    for (char c : data) {
        out.append(c);
        if (static_cast<unsigned char>(c) == tn::IAC)
            out.append(c);
    }
    return out;
}

QByteArray negotiation(unsigned char verb, unsigned char option)
{
    return bytes({tn::IAC, verb, option});
}

QByteArray subnegotiation(unsigned char command, const QByteArray& value)
{
    // Only the value is escaped: the framing IACs must stay single, or the receiver would read
    // them as data.
    return bytes({tn::IAC, tn::SB, tn::COMPORT, command}) + escape(value) + bytes({tn::IAC, tn::SE});
}

QByteArray greeting()
{
    return negotiation(tn::WILL, tn::COMPORT) + negotiation(tn::WILL, tn::BINARY) + negotiation(tn::DO, tn::BINARY)
           + negotiation(tn::WILL, tn::SGA) + negotiation(tn::DO, tn::SGA);
}

QByteArray lineRequests(const LineSettings& line)
{
    const quint32 baud = quint32(line.baud);
    // The rate goes out as four bytes, highest first: 9600 is 0x2580, sent as 00 00 25 80.
    // subnegotiation() doubles a 0xFF among them.
    const QByteArray rate = bytes({static_cast<unsigned char>(baud >> 24), static_cast<unsigned char>(baud >> 16),
                                   static_cast<unsigned char>(baud >> 8), static_cast<unsigned char>(baud)});
    // A parity letter other than E or O is requested as none.
    const unsigned char parity = line.parity == 'E' ? ParityEven : line.parity == 'O' ? ParityOdd : ParityNone;
    return subnegotiation(SetBaudrate, rate)
           + subnegotiation(SetDatasize, bytes({static_cast<unsigned char>(line.dataBits)}))
           + subnegotiation(SetParity, bytes({parity}))
           + subnegotiation(SetStopsize, bytes({static_cast<unsigned char>(line.stopBits)}))
           + subnegotiation(SetControl, bytes({ControlNoFlow}));
}

void Decoder::command(unsigned char byte)
{
    switch (byte) {
    case tn::IAC:
        state_ = State::Data;  // the caller appends the data byte
        break;
    case tn::WILL:
    case tn::WONT:
    case tn::DO:
    case tn::DONT:
        verb_ = byte;
        state_ = State::Verb;
        break;
    case tn::SB:
        // Clearing here keeps bytes of an earlier subnegotiation out of this one.
        payload_.clear();
        state_ = State::Sb;
        break;
    default:
        state_ = State::Data;  // NOP, GA, BRK, a stray SE ...: nothing for us
        break;
    }
}

void Decoder::feed(const QByteArray& in, QByteArray& data, QList<Event>& events)
{
    const char* const begin = in.constData();
    const char* const end = begin + in.size();
    const char* p = begin;
    while (p < end) {
        if (state_ == State::Data) {
            // Data runs up to the next IAC, taken as one block.
            const auto* iac = static_cast<const char*>(std::memchr(p, tn::IAC, size_t(end - p)));
            const char* stop = iac ? iac : end;
            data.append(p, stop - p);
            p = stop;
            if (p == end)
                break;
            // The IAC is consumed but its meaning waits for the next byte. As the state is a
            // member, that byte may come in a later feed() call.
            state_ = State::Iac;
            ++p;
            continue;
        }
        const char c = *p++;
        const auto b = static_cast<unsigned char>(c);
        switch (state_) {
        case State::Data:
            break;  // taken above
        case State::Iac:
            if (b == tn::IAC)
                data.append(c);
            command(b);
            break;
        case State::Verb:
            events.append({Event::Kind::Negotiation, verb_, b, {}});
            state_ = State::Data;
            break;
        case State::Sb:
            // An IAC inside the payload is either half of a doubled 0xFF or the start of the end
            // marker, so it is not stored until the next byte decides.
            if (b == tn::IAC)
                state_ = State::SbIac;
            else if (payload_.size() < MaxPayload)
                payload_.append(c);
            break;
        case State::SbIac:
            if (b == tn::IAC) {
                if (payload_.size() < MaxPayload)
                    payload_.append(c);
                state_ = State::Sb;
                break;
            }
            // The event goes out whether SE or another command ended the payload. After IAC SB 44
            // 101 IAC WILL, the two payload bytes are reported and WILL then waits for its option.
            events.append({Event::Kind::Subnegotiation, 0, 0, payload_});
            payload_.clear();
            if (b == tn::SE)
                state_ = State::Data;
            else
                command(b);  // IAC IAC cannot come here: handled above
            break;
        }
    }
}

Client::Client()
{
    // What the greeting asked for.
    us_[tn::COMPORT] = us_[tn::BINARY] = us_[tn::SGA] = Q::WantYes;
    him_[tn::BINARY] = him_[tn::SGA] = Q::WantYes;
}

QByteArray Client::request(std::array<Q, 256>& side, std::array<bool, 256>& refused, bool wanted, bool on,
                           unsigned char option, unsigned char yes, unsigned char no)
{
    Q& state = side[option];
    // This comes before the refusal and change checks, so replies to the greeting neither get an
    // answer nor count towards MaxChanges.
    if (state == Q::WantYes) {
        // The answer to our request: agreed or refused, nothing to say.
        state = on ? Q::Yes : Q::No;
        return {};
    }
    // WantYes is ruled out above, so the state is Yes or No here and a request for what already
    // holds ends silently, which keeps two sides from answering each other forever.
    if ((state == Q::Yes) == on)
        return {};
    if (on && !wanted) {
        if (refused[option])
            return {};
        // The state stays No after a refusal, so a later DO or WILL gets this far again; the flag
        // is what silences it.
        refused[option] = true;
        return negotiation(no, option);
    }
    // The sixteenth change is still answered; the seventeenth sets misbehaving_, leaves the option
    // as it was and silences answer() from then on.
    if (++changes_ > MaxChanges) {
        misbehaving_ = true;
        return {};
    }
    state = on ? Q::Yes : Q::No;
    return negotiation(on ? yes : no, option);
}

QByteArray Client::answer(unsigned char verb, unsigned char option)
{
    if (misbehaving_)
        return {};
    switch (verb) {
    case tn::DO:
    case tn::DONT:
        // Recorded ahead of request(), since a DONT that answers the greeting produces no reply
        // but must still be remembered.
        if (option == tn::COMPORT)
            comPortRefused_ = verb == tn::DONT;
        return request(us_, refusedUs_, wantOurs(option), verb == tn::DO, option, tn::WILL, tn::WONT);
    case tn::WILL:
    case tn::WONT:
        return request(him_, refusedHim_, wantHis(option), verb == tn::WILL, option, tn::DO, tn::DONT);
    default:
        return {};
    }
}

void Client::take(const QByteArray& payload)
{
    // Three bytes are the option, the command and at least one value byte, so byte(0) below is
    // always within the value.
    if (payload.size() < 3 || static_cast<unsigned char>(payload[0]) != tn::COMPORT)
        return;
    // A reply of 101 becomes 1, SetBaudrate. A command sent without the offset turns negative and
    // falls to the default case.
    const int command = static_cast<unsigned char>(payload[1]) - ServerOffset;
    const QByteArray value = payload.mid(2);
    auto byte = [&](int i) { return int(static_cast<unsigned char>(value[i])); };
    switch (command) {
    case SetBaudrate:
        // The bytes come highest first: 00 00 25 80 gives 37 * 256 + 128 = 9600. Another length
        // leaves the earlier rate in place.
        if (value.size() == 4)
            baud_ = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        break;
    case SetDatasize:
        dataBits_ = byte(0);
        break;
    case SetParity:
        // An unknown parity is kept as '?', which is not 0 and so still counts as reported in
        // serverSettings().
        parity_ = byte(0) == ParityNone ? 'N' : byte(0) == ParityOdd ? 'O' : byte(0) == ParityEven ? 'E' : '?';
        break;
    case SetStopsize:
        stopBits_ = byte(0);
        break;
    default:
        // Line and modem state notifications, flow control suspend and resume,
        // answers to other requests: the program polls the data and sets no
        // flow control, so none of them changes what it does.
        break;
    }
}

QByteArray Client::handle(const QList<Event>& events)
{
    QByteArray out;
    heard_ = heard_ || !events.isEmpty();
    for (const Event& e : events) {
        if (e.kind == Event::Kind::Negotiation)
            out += answer(e.verb, e.option);
        else
            take(e.payload);
    }
    return out;
}

QString Client::serverSettings() const
{
    // Zero marks a setting not yet reported, so a server that reports 0 for one is treated as not
    // having answered it.
    if (baud_ <= 0 || dataBits_ <= 0 || parity_ == 0 || stopBits_ <= 0)
        return {};
    return QStringLiteral("%1,%2,%3,%4").arg(baud_).arg(QLatin1Char(parity_)).arg(dataBits_).arg(stopBits_);
}

}  // namespace orv::rfc2217
