// The network device names (tcp://HOST:PORT, rfc2217://HOST:PORT, each with
// an optional ?latency=MS). Input: byte 0 picks a start put before the rest
// (none, "tcp://", "rfc2217://h:1?", "tcp://h:4000?latency="), so that the
// fuzzer reaches the host, port and latency parts soon; the rest is the text,
// as UTF-8.
// Rules checked:
//  - an address read has a host, a port from 1 to 65535, a latency (if any)
//    from 0 to NetAddress::MaxLatencyMs, and HOST:PORT as written, without
//    the query or a closing slash;
//  - the kind is the scheme's (tcp raw, rfc2217 Telnet), in any case;
//  - what was read is read again the same from its scheme, HOST:PORT as
//    written and the latency;
//  - a text that is not a network device name is never read as an address.

#include "check.h"
#include "link/netport.h"

#include <cstdint>

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const starts[] = {"", "tcp://", "rfc2217://h:1?", "tcp://h:4000?latency="};
    const QString device = QString::fromLatin1(starts[bytes[0] % 4])
                           + QString::fromUtf8(reinterpret_cast<const char*>(bytes + 1), qsizetype(size - 1));
    const std::optional<NetAddress> a = NetAddress::parse(device);
    if (!NetAddress::isNetDevice(device)) {
        FUZZ_CHECK(!a);
        return 0;
    }
    if (!a)
        return 0;
    FUZZ_CHECK(!a->host.isEmpty());
    FUZZ_CHECK(a->port >= 1);
    FUZZ_CHECK(!a->latencyMs || (*a->latencyMs >= 0 && *a->latencyMs <= NetAddress::MaxLatencyMs));
    FUZZ_CHECK(!a->written.isEmpty());
    FUZZ_CHECK(!a->written.contains(QLatin1Char('?')));
    FUZZ_CHECK(!a->written.endsWith(QLatin1Char('/')));
    const QString scheme = device.trimmed().section(QLatin1String("://"), 0, 0).toLower();
    FUZZ_CHECK((a->kind == NetAddress::Kind::Rfc2217) == (scheme == QLatin1String("rfc2217")));
    QString again = scheme + QLatin1String("://") + a->written;
    if (a->latencyMs)
        again += QStringLiteral("?latency=%1").arg(*a->latencyMs);
    const std::optional<NetAddress> b = NetAddress::parse(again);
    FUZZ_CHECK(b);
    FUZZ_CHECK(b->kind == a->kind && b->host == a->host && b->port == a->port && b->written == a->written
               && b->latencyMs == a->latencyMs);
    return 0;
}
