// The reply readers (getinput, getack, reader_connected) on a port whose
// received bytes, and the times they arrive at, are the fuzz input. Virtual
// time: every wait and sleep moves the pump's clock, none takes real time.
//
// Input: byte 0 chooses the procedure and its switches, bytes 1 to 3 numchars,
// the time limit per character and the reader address (as callers pass them);
// the rest is the line. Untimed: every byte is there at once. Timed: pairs of
// (gap, byte), the gap in ms before the byte arrives (0-127), or in tens of ms
// when its high bit is set (up to 1270 ms).

#include "check.h"
#include "fuzzport.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "scriptedprompter.h"
#include "virtualpump.h"

#include <QCoreApplication>

#include <cstdint>

using namespace orv;
using namespace orv::fuzz;

namespace {

constexpr char ACK = 0x06, STX = 0x02, ETX = 0x03, CR = 0x0D;
constexpr qint64 Ms = 1000;  // microseconds

struct Rig {
    Rig()
    {
        pump.addWakeSource([this] { return port.nextDueUs(); });
        link.opencomm();
    }
    LinkState state;
    test::ScriptedPrompter prompter;
    test::VirtualPump pump;
    FuzzPort port{[this] { return pump.nowUs(); }};
    Link link{state, port, prompter, pump};
};

struct Call {
    enum Procedure { GetInput, GetAck, ReaderConnected } procedure = GetInput;
    bool net = false;
    bool ack = false;
    bool binary = false;
    int numchars = 100;
    int timeout = 100;
    int address = 0;  // 128 or more: no valid address set
};

struct Arrival {
    char byte;
    qint64 offsetUs;  // after the call starts
};

// How each read may wait, as the rules speak of it.
enum class Wait {
    Char,    ///< a character wait: taken as soon as it was there, within one interval
    Look,    ///< the doubled-terminator look: one byte, only if buffered after the pause
    GoingOn  ///< after a doubled terminator: taken as soon as it was there, within the check window
};

// The procedure's reads laid out as the rules speak of them: for each read, the
// time it could wait from (the call's start or the previous read).
void checkWaits(const FuzzPort& port, qint64 startUs, int timeout, const QList<Wait>& waits)
{
    qint64 from = startUs;
    for (qsizetype i = 0; i < port.reads().size(); ++i) {
        const FuzzPort::Read& r = port.reads()[i];
        const Wait w = i < waits.size() ? waits[i] : Wait::Char;
        FUZZ_CHECK(r.readUs >= r.arrivedUs);
        if (w == Wait::Look) {
            FUZZ_CHECK(r.readUs == from + Link::BinaryCheckMs * Ms);
        } else {
            FUZZ_CHECK(r.readUs == std::max(from, r.arrivedUs));
            FUZZ_CHECK(r.readUs - from <= (w == Wait::GoingOn ? Link::BinaryCheckMs : timeout) * Ms);
        }
        from = r.readUs;
    }
}

// The documented rule applied to the bytes a reply reader took (after the ACK
// in Network Mode On): what it collects before the stripping, how each read
// waited, and how the reply ended.
struct Walk {
    enum class End {
        RanOut,      ///< the bytes taken ended in a character wait (a failure, if any)
        Terminator,  ///< a single terminator, with nothing buffered after the pause
        Discarded,   ///< a single terminator, and the other byte after the pause discarded
        PairQuiet,   ///< a doubled terminator, and nothing within the check window after it
        Full         ///< numchars characters collected
    } end = End::RanOut;
    QByteArray collected;
    QList<Wait> waits;
    qsizetype used = 0;  ///< bytes of the reply the rule reads
};

Walk walk(const QByteArray& body, char term, bool binary, int numchars)
{
    Walk w;
    int count = 0;
    Wait nextWait = Wait::Char;
    for (qsizetype i = 0; i < body.size();) {
        w.waits << nextWait;
        nextWait = Wait::Char;
        const char c = body[i];
        if (c != term) {
            w.collected.append(c);
            w.used = ++i;
            if (++count == numchars) {
                w.end = Walk::End::Full;
                break;
            }
            continue;
        }
        if (!binary || i + 1 >= body.size()) {
            w.end = Walk::End::Terminator;
            w.used = i + 1;
            break;
        }
        w.waits << Wait::Look;
        w.used = i + 2;
        if (body[i + 1] != term) {
            w.end = Walk::End::Discarded;
            break;
        }
        w.collected.append(term);
        i += 2;
        if (++count == numchars) {
            w.end = Walk::End::Full;
            break;
        }
        if (i >= body.size()) {
            w.end = Walk::End::PairQuiet;
            break;
        }
        nextWait = Wait::GoingOn;
    }
    return w;
}

// getinput against its documented outcome, from the bytes it took.
void checkGetinput(const Call& call, bool result, const QByteArray& datastr, Rig& rig, qint64 startUs)
{
    const FuzzPort& port = rig.port;
    const QByteArray taken = port.readBytes();
    const qint64 endUs = rig.pump.nowUs();
    const qint64 lastUs = port.reads().isEmpty() ? startUs : port.reads().last().readUs;
    const char end = call.net ? ETX : CR;

    FUZZ_CHECK(port.emptyReads() == 0);
    FUZZ_CHECK(datastr.size() <= call.numchars);
    FUZZ_CHECK(rig.prompter.shown.isEmpty());
    // Only a good Network Mode On reply is answered, with one ACK when asked.
    FUZZ_CHECK(port.written() == (result && call.net && call.ack ? QByteArray(1, ACK) : QByteArray()));

    if (call.net && (taken.isEmpty() || taken[0] != ACK)) {
        // No ACK first: nothing collected, at most the one byte read.
        FUZZ_CHECK(!result);
        FUZZ_CHECK(datastr.isEmpty());
        FUZZ_CHECK(taken.size() <= 1);
        checkWaits(port, startUs, call.timeout, {});
        if (taken.isEmpty())
            FUZZ_CHECK(endUs - startUs == call.timeout * Ms);
        return;
    }

    const qsizetype lead = call.net ? 1 : 0;  // the ACK before the reply
    const Walk w = walk(taken.mid(lead), end, call.binary, call.numchars);
    FUZZ_CHECK(w.used == taken.size() - lead);
    QList<Wait> waits = w.waits;
    if (lead > 0)
        waits.prepend(Wait::Char);
    checkWaits(port, startUs, call.timeout, waits);
    const qint64 nextDue = port.nextDueUs();

    if (!result) {
        // A character wait ran out: the characters so far kept as collected
        // (a doubled terminator as one), and the next byte (if any) later than
        // one interval.
        FUZZ_CHECK(w.end == Walk::End::RanOut);
        FUZZ_CHECK(datastr == w.collected);
        FUZZ_CHECK(endUs - lastUs == call.timeout * Ms);
        FUZZ_CHECK(nextDue < 0 || nextDue > lastUs + call.timeout * Ms);
        return;
    }
    FUZZ_CHECK(w.end != Walk::End::RanOut);
    if (w.end == Walk::End::Terminator && call.binary) {
        // Nothing was buffered when the pause ended.
        FUZZ_CHECK(endUs == lastUs + Link::BinaryCheckMs * Ms);
        FUZZ_CHECK(nextDue < 0 || nextDue > endUs);
    }
    if (w.end == Walk::End::PairQuiet) {
        // Nothing came within the check window after the pair.
        FUZZ_CHECK(endUs == lastUs + Link::BinaryCheckMs * Ms);
        FUZZ_CHECK(nextDue < 0 || nextDue > endUs);
    }
    QByteArray collected = w.collected;
    if (call.net && w.end != Walk::End::Full)
        collected.append(ETX);
    // Network Mode On drops the lead character and the last one; Off keeps all.
    const QByteArray expected = !call.net               ? collected
                                : collected.size() >= 2 ? collected.mid(1, collected.size() - 2)
                                                        : QByteArray();
    FUZZ_CHECK(datastr == expected);
    if (!call.binary)
        FUZZ_CHECK(!datastr.contains(end));
}

void feed(Rig& rig, const QList<Arrival>& line)
{
    for (const Arrival& a : line)
        rig.port.arrive(a.byte, rig.pump.nowUs() + a.offsetUs);
}

void runGetinput(const Call& call, const QList<Arrival>& line)
{
    Rig rig;
    rig.state.net_mode = call.net;
    feed(rig, line);
    const qint64 start = rig.pump.nowUs();
    QByteArray datastr = "stale";
    const bool result = rig.link.getinput(datastr, call.numchars, call.timeout, call.ack, call.binary);
    checkGetinput(call, result, datastr, rig, start);
}

void runGetack(const QList<Arrival>& line, bool net)
{
    Rig rig;
    rig.state.net_mode = net;
    feed(rig, line);
    const qint64 start = rig.pump.nowUs();
    const qint64 limit = start + Link::AckWaitMs * Ms;
    const bool result = rig.link.getack();
    const QByteArray taken = rig.port.readBytes();

    FUZZ_CHECK(rig.port.emptyReads() == 0);
    FUZZ_CHECK(rig.port.written().isEmpty());
    FUZZ_CHECK(rig.prompter.shown.isEmpty());
    checkWaits(rig.port, start, Link::AckWaitMs, {});
    for (const FuzzPort::Read& r : rig.port.reads())
        FUZZ_CHECK(r.readUs <= limit);
    if (result) {
        // True only for an ACK that came within the limit; what came before it
        // is consumed.
        FUZZ_CHECK(taken.endsWith(ACK));
        FUZZ_CHECK(taken.indexOf(ACK) == taken.size() - 1);
    } else {
        // False only when no ACK came within the limit: everything that came
        // by then was consumed, and the wait lasted the limit.
        FUZZ_CHECK(!taken.contains(ACK));
        FUZZ_CHECK(rig.port.nextDueUs() < 0 || rig.port.nextDueUs() > limit);
        FUZZ_CHECK(rig.pump.nowUs() == limit);
    }
}

void runReaderConnected(const Call& call, const QList<Arrival>& line)
{
    Rig rig;
    rig.state.comm.netModeOn = call.net;
    rig.state.comm.addressText = QString::number(call.address);
    feed(rig, line);
    const bool result = rig.link.reader_connected();

    if (call.address > 127) {
        FUZZ_CHECK(!result);
        FUZZ_CHECK(rig.port.written().isEmpty());
        FUZZ_CHECK(rig.port.reads().isEmpty() && rig.port.discarded() == 0);
        FUZZ_CHECK(rig.prompter.shown == QStringList{QStringLiteral("A Network address has not been set")});
        return;
    }
    FUZZ_CHECK(rig.prompter.shown.isEmpty());
    FUZZ_CHECK(rig.port.emptyReads() == 0);
    const QByteArray query =
        call.net ? QByteArray(1, char(0x80 + call.address)) + STX + 'V' + ETX : QByteArrayLiteral("V\r");
    FUZZ_CHECK(rig.port.written().startsWith(query));
    // Present: an answer of 10 to 100 characters.
    if (result)
        FUZZ_CHECK(rig.state.reply_buf.size() >= 10 && rig.state.reply_buf.size() <= 100);
    // The receive side is empty afterwards.
    FUZZ_CHECK(rig.port.bytesWaiting() == 0);

    // The answer is the one getinput reads (100 characters, 100 ms, ACK back,
    // no doubled terminators) from what arrived after the query: bytes there at
    // the call are stale and emptied first.
    QList<Arrival> answer;
    for (const Arrival& a : line) {
        if (a.offsetUs > 0)
            answer.append(a);
    }
    Rig reference;
    reference.state.net_mode = call.net;
    feed(reference, answer);
    const Call presence{Call::GetInput, call.net, true, false, 100, 100, call.address};
    const qint64 start = reference.pump.nowUs();
    QByteArray datastr;
    const bool read = reference.link.getinput(datastr, 100, 100, true, false);
    checkGetinput(presence, read, datastr, reference, start);
    FUZZ_CHECK(result == (read && datastr.size() >= 10));
    FUZZ_CHECK(rig.state.reply_buf == datastr);
    FUZZ_CHECK(rig.port.written() == query + reference.port.written());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t flags = data[0];
    Call call;
    call.procedure = Call::Procedure((flags >> 4) % 3);
    call.net = flags & 1;
    call.ack = flags & 2;
    call.binary = flags & 4;
    const bool timed = flags & 8;
    // What the callers pass, or small values where the limits bite.
    static constexpr int CallerChars[] = {100, 20, 55, 500, 500};
    static constexpr int CallerTimeouts[] = {100, 100, 250, 1000, 250};
    call.numchars = data[1] & 0x80 ? CallerChars[data[1] % 5] : 1 + data[1] % 16;
    call.timeout = data[2] & 0x80 ? CallerTimeouts[data[2] % 5] : 1 + data[2] % 64;
    call.address = data[3];

    QList<Arrival> line;
    // A reply begins after its query: a presence check's bytes come 1 ms on
    // unless the timing says otherwise.
    qint64 at = call.procedure == Call::ReaderConnected && !timed ? Ms : 0;
    for (size_t i = 4; i < size;) {
        if (timed) {
            if (i + 1 >= size)
                break;
            const uint8_t gap = data[i];
            at += gap & 0x80 ? (gap & 0x7F) * 10 * Ms : gap * Ms;
            ++i;
        }
        line.append({char(data[i]), at});
        ++i;
    }

    switch (call.procedure) {
    case Call::GetInput:
        runGetinput(call, line);
        break;
    case Call::GetAck:
        runGetack(line, call.net);
        break;
    case Call::ReaderConnected:
        runReaderConnected(call, line);
        break;
    }
    return 0;
}
