// The Telnet client's option negotiation against a server whose bytes are the
// input, and which may fight back. Input: byte 0 bit 0 set: the server answers
// each of the client's answers with the opposite request (DONT for WILL, DO for
// WONT, ...), the loop two careless sides fall into; the other bits set the
// sizes of the reads the stream arrives in. The rest is what the server sends.
// Rules checked, answer by answer:
//  - an answer is one whole negotiation about the option asked, with a verb
//    that fits the request (WILL or WONT to DO, WONT to DONT, DO or DONT to
//    WILL, DONT to WONT);
//  - answers about one option on one side alternate: the client never
//    announces the state it last announced;
//  - a request repeating the one before it (same option and side) is not
//    answered;
//  - an option is refused at most once per side, and answers that change an
//    agreed option's state are at most Client::MaxChanges in all; once the
//    client finds the server misbehaving it answers nothing more;
//  - so the exchange ends, also with a fighting server: the bytes the server
//    sends in all stay within the input and three per answer bound.

#include "check.h"
#include "link/rfc2217.h"

#include <array>
#include <cstdint>

using namespace orv::rfc2217;

namespace {

constexpr unsigned char IAC = tn::IAC;

/// Whether a verb turns an option on (WILL, DO) and which side it is about
/// when the server sends it (DO, DONT: the client's own; WILL, WONT: the server's).
bool turnsOn(unsigned char verb)
{
    return verb == tn::WILL || verb == tn::DO;
}
int sideOfRequest(unsigned char verb)
{
    return verb == tn::DO || verb == tn::DONT ? 0 : 1;
}

/// The request a fighting server sends back to an answer: its opposite.
unsigned char fight(unsigned char answerVerb)
{
    switch (answerVerb) {
    case tn::WILL:
        return tn::DONT;
    case tn::WONT:
        return tn::DO;
    case tn::DO:
        return tn::WONT;
    default:
        return tn::WILL;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const bool fighting = (bytes[0] & 1) != 0;
    const unsigned seed = bytes[0] >> 1;
    QByteArray pending(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1));

    Decoder decoder;
    Client client;
    // Per side (0 the client's options, 1 the server's) and option: the last
    // state announced (-1 none yet), the last request's verb (0 none), refusals.
    std::array<std::array<int, 256>, 2> announced{};
    std::array<std::array<unsigned char, 256>, 2> lastRequest{};
    std::array<std::array<int, 256>, 2> refusals{};
    for (auto& side : announced)
        side.fill(-1);
    int changes = 0;
    int answers = 0;
    qsizetype sent = 0;
    QByteArray data;

    for (qsizetype k = 0; !pending.isEmpty(); ++k) {
        const qsizetype piece = qMin<qsizetype>(pending.size(), 1 + ((seed >> (k % 7)) + k) % 9);
        const QByteArray read = pending.left(piece);
        pending.remove(0, piece);
        sent += piece;
        FUZZ_CHECK(sent <= qsizetype(size) + 3 * (2 * 256 + Client::MaxChanges + 1));

        QList<Event> events;
        decoder.feed(read, data, events);
        for (const Event& e : events) {
            if (e.kind != Event::Kind::Negotiation) {
                client.take(e.payload);
                continue;
            }
            const int side = sideOfRequest(e.verb);
            const bool repeated = lastRequest[side][e.option] == e.verb;
            lastRequest[side][e.option] = e.verb;
            const bool wasMisbehaving = client.misbehaving();
            const QByteArray a = client.answer(e.verb, e.option);
            if (a.isEmpty())
                continue;
            FUZZ_CHECK(!wasMisbehaving);
            FUZZ_CHECK(!repeated);
            FUZZ_CHECK(a.size() == 3);
            FUZZ_CHECK(static_cast<unsigned char>(a[0]) == IAC);
            const auto verb = static_cast<unsigned char>(a[1]);
            FUZZ_CHECK(static_cast<unsigned char>(a[2]) == e.option);
            // The answer is about the side asked: WILL/WONT answer DO/DONT.
            FUZZ_CHECK(side == 0 ? (verb == tn::WILL || verb == tn::WONT) : (verb == tn::DO || verb == tn::DONT));
            const int state = turnsOn(verb) ? 1 : 0;
            // Only a request to turn on may be refused; one to turn off is agreed.
            FUZZ_CHECK(turnsOn(e.verb) || state == 0);
            FUZZ_CHECK(announced[side][e.option] != state);
            announced[side][e.option] = state;
            if (turnsOn(e.verb) && state == 0)
                FUZZ_CHECK(++refusals[side][e.option] == 1);
            else
                FUZZ_CHECK(++changes <= Client::MaxChanges);
            ++answers;
            if (fighting)
                pending.append(negotiation(fight(verb), e.option));
        }
    }
    FUZZ_CHECK(answers <= 2 * 256 + Client::MaxChanges);
    FUZZ_CHECK(data.size() <= qsizetype(size));
    (void)client.serverSettings();
    return 0;
}
