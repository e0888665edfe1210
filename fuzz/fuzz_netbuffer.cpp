// The network port's receive buffer fed a stream, as the port feeds it: raw,
// or over Telnet (the stream escaped, cut into reads and decoded on the way
// in). Input: bytes 0 and 1 set the buffer's bound (1 to 4096) and byte 2 bit
// 0 the Telnet path; the rest is a list of operations, one byte each: bytes
// arriving (how many from the byte), a block read of up to some bytes, a read
// of one byte, taking the drop count, a discard.
// Rules checked after every operation:
//  - the buffer never holds more than its bound;
//  - bytes read + dropped + discarded + held = bytes received, with each drop
//    counted once by takeDropped;
//  - the bytes read are the stream's, in order, with only the oldest left out
//    (a drop takes the oldest held bytes, a read the oldest too).

#include "check.h"
#include "link/receivebuffer.h"
#include "link/rfc2217.h"

#include <cstdint>

using namespace orv;

namespace {

/// Byte i of the stream: every value, 0xFF (the Telnet escape) included.
char streamByte(qint64 i)
{
    return char((i * 37 + (i >> 8)) & 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 3)
        return 0;
    const qint64 limit = 1 + ((bytes[0] | (bytes[1] << 8)) % 4096);
    const bool telnet = (bytes[2] & 1) != 0;
    ReceiveBuffer buffer(limit);
    rfc2217::Decoder decoder;
    QByteArray decoded;
    QList<rfc2217::Event> events;

    qint64 received = 0;  // stream bytes given to the buffer
    qint64 first = 0;     // stream index of the oldest byte held
    qint64 read = 0;
    qint64 dropped = 0;  // counted by takeDropped so far
    qint64 discarded = 0;
    qint64 dropsDue = 0;  // drops not yet taken
    auto check = [&] {
        FUZZ_CHECK(buffer.held() <= limit);
        FUZZ_CHECK(buffer.held() == received - first);
        FUZZ_CHECK(read + dropped + dropsDue + discarded + buffer.held() == received);
    };
    auto taken = [&](const QByteArray& got) {
        for (const char c : got)
            FUZZ_CHECK(c == streamByte(first++));
        read += got.size();
    };

    for (size_t i = 3; i < size; ++i) {
        const unsigned op = bytes[i] >> 5;
        const qint64 n = qint64(bytes[i] & 31);
        switch (op) {
        case 0:
        case 1:
        case 2: {
            // n to n * 256 + 255 bytes arrive (the bound is reached in a few).
            const qint64 count = op == 0 ? n + 1 : op == 1 ? n * 64 + 1 : n * 256 + 255;
            QByteArray stream(count, Qt::Uninitialized);
            for (qint64 k = 0; k < count; ++k)
                stream[k] = streamByte(received + k);
            const qint64 over = qMax<qint64>(0, buffer.held() + count - limit);
            if (!telnet) {
                buffer.append(stream);
            } else {
                // Escaped, cut in reads of 1 to 8 bytes, decoded into the buffer.
                const QByteArray wire = rfc2217::escape(stream);
                for (qsizetype at = 0, k = 0; at < wire.size(); ++k) {
                    const qsizetype piece = 1 + (k + n) % 8;
                    decoded.resize(0);
                    decoder.feed(wire.mid(at, piece), decoded, events);
                    buffer.append(decoded);
                    at += piece;
                }
                FUZZ_CHECK(events.isEmpty());
            }
            received += count;
            dropsDue += over;
            first += over;
            break;
        }
        case 3:
        case 4: {
            const qint64 max = op == 3 ? n : n * 128;
            const qint64 held = buffer.held();
            const QByteArray got = buffer.take(max);
            FUZZ_CHECK(got.size() == qMin(max, held));
            taken(got);
            break;
        }
        case 5: {
            const int b = buffer.takeByte();
            if (b < 0) {
                FUZZ_CHECK(buffer.held() == 0);
            } else {
                FUZZ_CHECK(char(b) == streamByte(first++));
                ++read;
            }
            break;
        }
        case 6: {
            const qint64 d = buffer.takeDropped();
            FUZZ_CHECK(d == dropsDue);
            dropped += d;
            dropsDue = 0;
            break;
        }
        default:
            discarded += buffer.held();
            first = received;
            buffer.discard();
            break;
        }
        check();
    }
    return 0;
}
