#pragma once

#include "link/link.h"

#include <QString>

namespace orv {

namespace msg {
inline const QString CannotReadUnit127 = QStringLiteral("Cannot read from unit 127");
}  // namespace msg

/// How reading a reader's identification ended, and what it read.
struct Identification {
    enum class End {
        Read,     ///< a reply came (a partial one of at least 3 characters too)
        Refused,  ///< the port, the address or the presence check said no (its message shown)
        Failed,   ///< nothing usable came: "Error communicating with reader", or the lost port
        Aborted   ///< the program is ending
    };
    End end = End::Refused;
    /// Read: the reply as it arrived, control characters in caret notation and
    /// bytes from 128 as the PC's OEM glyphs, so every byte can be seen.
    /// Failed: the message shown.
    QString text;

    bool read() const { return end == End::Read; }
};

/// "Reader Identification": the port test, setnetaddr, the global address
/// refused ("Cannot read from unit 127"), the presence check, then "V" and its
/// reply. A reply that ran out of time after three characters is still read.
Identification readIdentification(Link& link);

}  // namespace orv
