#pragma once

#include "link/link.h"

#include <QByteArray>
#include <QString>

namespace orv {

// Exchanges that several handlers make the same way, built on the link
// procedures. Every wait in them runs the event loop.

/// How a handler checks the line and the reader before it sends. Each handler
/// keeps its own order of checks: the ones it makes earlier (the port test,
/// busy flags, a file dialog) stay in the handler, and the steps here follow.
struct ReaderGuard {
    /// Network Mode On at the global address 127, where every reader would answer.
    enum class AtGlobal {
        Refuse,  ///< show the message and stop
        Warn,    ///< show the message (OK only) and go on to all readers, unchecked
        Quiet    ///< go on to all readers, unchecked, without a word (setup commands)
    };
    /// When setnetaddr runs.
    enum class Address {
        Always,
        NetworkModeOn,  ///< in Network Mode On only
        Done            ///< the handler has already run it
    };

    bool portTest = true;  ///< checkcom first
    Address address = Address::Always;
    AtGlobal atGlobal = AtGlobal::Refuse;
    QString globalMessage;      ///< e.g. "Cannot read from unit 127"
    bool presenceCheck = true;  ///< reader_connected, with "Reader is not Connected" on failure
};

/// Where a guarded operation goes, if anywhere.
enum class GuardResult {
    Refused,    ///< a check failed (its message was shown) or the program is ending
    OneReader,  ///< the addressed reader (or the one reader of a direct line)
    AllReaders  ///< Network Mode On, address 127: every reader, nothing will answer
};

/// Runs the guard steps in their order: checkcom, setnetaddr, the global
/// address rule, reader_connected. Each failure shows its message and ends
/// the guard with Refused; that message is the link's shown() afterwards
/// (empty when nothing was shown, as when the program is ending).
GuardResult guardReader(Link& link, const ReaderGuard& guard);

/// How a request for a reply ended.
enum class RequestResult {
    Replied,  ///< a whole reply is in reply_buf
    Partial,  ///< the reply ran out of time with at least keepPartialFrom characters
    Failed,   ///< nothing usable came; reply_buf holds what did
    Aborted   ///< the program is ending; nothing more was written
};

/// One request with a reply: empties the receive side, writes text framed for
/// the current mode, and reads the reply into reply_buf with getinput (at most
/// numchars characters, timeoutMs allowed before each, an ACK back on success,
/// no doubled terminators). A reply that is whole, or (keepPartialFrom >= 0)
/// ran out of time after at least keepPartialFrom characters, is closed: one
/// more ACK in Network Mode On, and the receive side emptied. A failed reply
/// is left as it stands: no ACK, nothing drained.
RequestResult requestReply(Link& link, const QByteArray& text, int numchars, int timeoutMs, int keepPartialFrom = -1);

/// The reply limit of transfers and clears (Timer4, one-shot).
constexpr int Timer4Ms = 5000;

/// Starts the reply limit of one request: timer4_fired cleared, and Timer4
/// armed for 5000 ms and the line's latency unless allReaders (nothing
/// answers the global address).
void startTimer4(Link& link, bool allReaders);

/// How a wait for a reader's reply ended.
enum class ReplyWait {
    Arrived,
    TimedOut,
    Lost,  ///< the port failed (Link::portLost()); nothing more can come
    Aborted
};

/// Yields once to the event loop, then waits on it until at least minBytes
/// are buffered, Timer4 fires or the port fails; the count is tested first,
/// so a reply that is there when Timer4 fires has arrived. A Timer4 that is
/// off (never armed, or switched off by someone else meanwhile) leaves nothing
/// to wait for: the wait ends at once as TimedOut. Timer4 is off on return. A
/// reply that timed out is the link's timedOut: the next address waits for the
/// quiet line.
ReplyWait waitForReply(Link& link, int minBytes);

}  // namespace orv
