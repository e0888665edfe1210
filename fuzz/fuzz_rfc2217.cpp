// The RFC 2217 receive decoder on what a Telnet server may send. Input: byte 0
// sets the sizes of the reads the stream arrives in; the rest is the stream.
// Rules checked:
//  - the data and commands found equal a reference decoder's reading of the
//    whole stream at once, whatever the reads' sizes;
//  - escaped data reads back as itself, with no command;
//  - the client answers only with whole negotiations, and a request repeated
//    at once is not answered again (two sides never loop).

#include "check.h"
#include "link/rfc2217.h"

#include <cstdint>

using namespace orv::rfc2217;

namespace {

constexpr unsigned char IAC = tn::IAC;

struct Reading {
    QByteArray data;
    QList<Event> events;
};

/// The rules read off the whole stream by index: IAC IAC is 0xFF, IAC and a
/// verb take one option byte, IAC SB runs to IAC SE (IAC IAC inside is 0xFF,
/// IAC and anything else ends it and is read as a command), any other IAC
/// command is dropped; a command cut off by the end of the stream gives nothing.
Reading reference(const QByteArray& in)
{
    Reading r;
    const qsizetype n = in.size();
    auto at = [&](qsizetype i) { return static_cast<unsigned char>(in[i]); };
    qsizetype i = 0;
    while (i < n) {
        if (at(i) != IAC) {
            r.data.append(in[i++]);
            continue;
        }
        if (i + 1 >= n)
            break;
        const unsigned char c = at(i + 1);
        if (c == IAC) {
            r.data.append(char(IAC));
            i += 2;
        } else if (c >= tn::WILL && c <= tn::DONT) {
            if (i + 2 >= n)
                break;
            r.events.append({Event::Kind::Negotiation, c, at(i + 2), {}});
            i += 3;
        } else if (c == tn::SB) {
            QByteArray payload;
            auto add = [&](char b) {
                if (payload.size() < Decoder::MaxPayload)
                    payload.append(b);
            };
            qsizetype j = i + 2;
            bool ended = false;
            while (j < n && !ended) {
                if (at(j) != IAC) {
                    add(in[j++]);
                    continue;
                }
                if (j + 1 >= n)
                    break;
                if (at(j + 1) == IAC) {
                    add(char(IAC));
                    j += 2;
                    continue;
                }
                r.events.append({Event::Kind::Subnegotiation, 0, 0, payload});
                ended = true;
                i = at(j + 1) == tn::SE ? j + 2 : j;  // anything else is read as a command
            }
            if (!ended)
                return r;
        } else {
            i += 2;
        }
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned seed = bytes[0];
    const QByteArray stream(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1));
    const Reading expected = reference(stream);

    // In reads of sizes 1 to 8, in a pattern set by the seed.
    Decoder split;
    Reading got;
    for (qsizetype i = 0, k = 0; i < stream.size(); ++k) {
        const qsizetype piece = 1 + ((seed >> (k % 8)) + k) % 8;
        split.feed(stream.mid(i, piece), got.data, got.events);
        i += piece;
    }
    FUZZ_CHECK(got.data == expected.data);
    FUZZ_CHECK(got.events == expected.events);
    FUZZ_CHECK(got.data.size() <= stream.size());
    for (const Event& e : got.events)
        FUZZ_CHECK(e.payload.size() <= Decoder::MaxPayload);

    // The client's answers: whole negotiations only, never a second answer
    // to the same request repeated.
    Client client;
    const QByteArray answers = client.handle(got.events);
    FUZZ_CHECK(answers.size() % 3 == 0);
    for (qsizetype i = 0; i < answers.size(); i += 3) {
        FUZZ_CHECK(static_cast<unsigned char>(answers[i]) == IAC);
        const unsigned char verb = static_cast<unsigned char>(answers[i + 1]);
        FUZZ_CHECK(verb >= tn::WILL && verb <= tn::DONT);
    }
    // A request repeated at once is answered at most the first time.
    for (const Event& e : got.events) {
        if (e.kind != Event::Kind::Negotiation)
            continue;
        client.answer(e.verb, e.option);
        FUZZ_CHECK(client.answer(e.verb, e.option).isEmpty());
    }
    (void)client.serverSettings();

    // The stream as data: escaped, it reads back whole.
    Decoder round;
    Reading back;
    round.feed(escape(stream), back.data, back.events);
    FUZZ_CHECK(back.data == stream);
    FUZZ_CHECK(back.events.isEmpty());
    return 0;
}
