/*
 * Runs one guarded identification exchange and turns its outcome into an end state with text. The
 * guard comes first, so a refused reader is never sent the request.
 */
#include "config/identification.h"

#include "config/commands.h"
#include "link/exchange.h"
#include "text/oemglyphs.h"

namespace orv {

Identification readIdentification(Link& link)
{
    // The end starts as Refused, so the early return below needs no assignment.
    Identification result;
    ReaderGuard guard;
    guard.globalMessage = msg::CannotReadUnit127;
    if (guardReader(link, guard) == GuardResult::Refused)
        return result;
    const cmd::Step request = cmd::readerIdentification();
    switch (requestReply(link, request.text, request.numchars, request.timeoutMs, 3)) {
    case RequestResult::Aborted:
        result.end = Identification::End::Aborted;
        return result;
    case RequestResult::Failed:
        result.end = Identification::End::Failed;
        // A lost port gets its own text with the link's last error; other failures share the
        // general message.
        result.text = link.portLost() ? msg::portLost(link.lastError().text()) : msg::CommError;
        link.commerror();
        return result;
    case RequestResult::Replied:
    case RequestResult::Partial:
        break;
    }
    result.end = Identification::End::Read;
    result.text = receivedText(link.state().reply_buf);
    return result;
}

}  // namespace orv
