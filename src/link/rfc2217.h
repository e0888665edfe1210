#pragma once

#include "link/commsettings.h"

#include <QByteArray>
#include <QList>

#include <array>

namespace orv::rfc2217 {

/// Telnet bytes (RFC 854, 855) and options.
namespace tn {
constexpr unsigned char IAC = 255;
constexpr unsigned char DONT = 254;
constexpr unsigned char DO = 253;
constexpr unsigned char WONT = 252;
constexpr unsigned char WILL = 251;
constexpr unsigned char SB = 250;
constexpr unsigned char SE = 240;
constexpr unsigned char BINARY = 0;
constexpr unsigned char SGA = 3;       ///< suppress go-ahead
constexpr unsigned char COMPORT = 44;  ///< COM-PORT-OPTION
}  // namespace tn

/// COM-PORT-OPTION commands, client to server; the server answers each with
/// the same command plus ServerOffset.
enum Command : unsigned char {
    SetBaudrate = 1,
    SetDatasize = 2,
    SetParity = 3,
    SetStopsize = 4,
    SetControl = 5,
    NotifyLinestate = 6,
    NotifyModemstate = 7,
    FlowcontrolSuspend = 8,
    FlowcontrolResume = 9,
};
constexpr unsigned char ServerOffset = 100;
/// SET-PARITY values.
constexpr unsigned char ParityNone = 1, ParityOdd = 2, ParityEven = 3;
/// SET-CONTROL value: no flow control.
constexpr unsigned char ControlNoFlow = 1;

/// Data bytes as they go on the connection: every 0xFF doubled.
QByteArray escape(const QByteArray& data);
/// IAC verb option.
QByteArray negotiation(unsigned char verb, unsigned char option);
/// IAC SB COM-PORT-OPTION command value IAC SE, the value escaped.
QByteArray subnegotiation(unsigned char command, const QByteArray& value);
/// What a client sends first: it will speak COM-PORT-OPTION, and both sides
/// binary (8-bit data, no CR translation) with go-ahead suppressed.
QByteArray greeting();
/// The line settings as COM-PORT-OPTION requests: baud rate, data size,
/// parity, stop size, and no flow control.
QByteArray lineRequests(const LineSettings& line);

/// A Telnet command the decoder found among the data.
struct Event {
    enum class Kind { Negotiation, Subnegotiation };
    Kind kind = Kind::Negotiation;
    unsigned char verb = 0;    ///< WILL, WONT, DO or DONT (negotiations)
    unsigned char option = 0;  ///< the option (negotiations)
    QByteArray payload;        ///< un-escaped bytes between IAC SB and IAC SE (subnegotiations)
    bool operator==(const Event& o) const
    {
        return kind == o.kind && verb == o.verb && option == o.option && payload == o.payload;
    }
};

/// Splits what a Telnet server sends into data and commands, across reads:
///  - IAC IAC is one data byte 0xFF;
///  - IAC WILL/WONT/DO/DONT option is a negotiation;
///  - IAC SB ... IAC SE is a subnegotiation (IAC IAC inside is 0xFF; payloads
///    longer than MaxPayload keep their first MaxPayload bytes); an IAC followed
///    by anything else inside one ends it and is read as that command;
///  - any other IAC command (NOP, GA, BRK, ...) and a stray SE are dropped.
class Decoder {
public:
    static constexpr int MaxPayload = 64;
    /// Reads bytes; appends the data bytes to data and the commands to events.
    void feed(const QByteArray& bytes, QByteArray& data, QList<Event>& events);
    void reset() { *this = Decoder(); }

private:
    enum class State { Data, Iac, Verb, Sb, SbIac };
    void command(unsigned char byte);
    State state_ = State::Data;
    unsigned char verb_ = 0;
    QByteArray payload_;
};

/// The client's side of the option negotiation, by RFC 1143's Q method, so
/// that two sides never loop. Each option on each side is off, on, or asked
/// for (by the greeting) and not yet answered. A request is answered only when
/// it changes the option's state; the server's answer to a request of ours
/// gets none; a repeated request is not answered again. An option we do not
/// speak is refused once per side.
///
/// A server may turn the options we speak off and on again MaxChanges times in
/// all: one that goes on (toggling an option in a loop) is misbehaving, gets
/// no more answers and is not usable. Every answer is bounded so: at most one
/// refusal per option and side and MaxChanges changes.
class Client {
public:
    static constexpr int MaxChanges = 16;

    Client();
    /// The answer to a server's negotiation (possibly nothing).
    QByteArray answer(unsigned char verb, unsigned char option);
    /// Takes a server's COM-PORT-OPTION answer or notification; other
    /// subnegotiations are ignored.
    void take(const QByteArray& payload);
    /// The answers to the events, in order.
    QByteArray handle(const QList<Event>& events);

    /// The server has sent a Telnet command (a negotiation or a
    /// subnegotiation) to handle: it speaks Telnet.
    bool heardTelnet() const { return heard_; }
    /// The server has changed options more than MaxChanges times: it gets no
    /// more answers.
    bool misbehaving() const { return misbehaving_; }
    /// The server has said it will not take COM-PORT-OPTION (DONT, and no DO
    /// since): line settings then stay the server's own.
    bool comPortRefused() const { return comPortRefused_; }
    /// The server has answered the baud rate, data size, parity and stop size
    /// requests.
    bool settingsAnswered() const { return !serverSettings().isEmpty(); }
    /// The line settings the server last reported as "9600,N,8,1"; empty
    /// until it has reported all four.
    QString serverSettings() const;

private:
    enum class Q : unsigned char { No, Yes, WantYes };
    /// A request to turn an option on (DO, WILL) or off (DONT, WONT): the new
    /// state, and the answer (yes or no verb) when the request changes it.
    QByteArray request(std::array<Q, 256>& side, std::array<bool, 256>& refused, bool wanted, bool on,
                       unsigned char option, unsigned char yes, unsigned char no);

    std::array<Q, 256> us_{};   ///< options we speak
    std::array<Q, 256> him_{};  ///< options the server speaks
    std::array<bool, 256> refusedUs_{};
    std::array<bool, 256> refusedHim_{};
    int changes_ = 0;
    bool misbehaving_ = false;
    bool heard_ = false;
    bool comPortRefused_ = false;
    int baud_ = 0;
    int dataBits_ = 0;
    char parity_ = 0;
    int stopBits_ = 0;
};

}  // namespace orv::rfc2217
