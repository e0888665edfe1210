#pragma once

// Frames and faults of the setup tests, for tests with and without a window:
// frames as the program writes them, and a reader's faults set in one call.

#include "simline.h"

#include <QByteArray>

#include <functional>

namespace orv::test {

inline const QByteArray NUL(1, '\0');
inline const QByteArray ACKB(1, 0x06);

/// A frame as the program writes it: address byte, STX, text, ETX in Network
/// Mode On; text, CR in Network Mode Off.
inline QByteArray framed(bool net, int address, const QByteArray& text)
{
    if (net)
        return QByteArray(1, char(0x80 + address)) + '\x02' + text + '\x03';
    return text + '\r';
}

/// Faults of the simulated readers as set does them.
inline sim::Faults faults(const std::function<void(sim::Faults&)>& set)
{
    sim::Faults f;
    set(f);
    return f;
}

}  // namespace orv::test
