/*
 * Gives the words for how a transfer or clear ended, found by a linear search of a small table
 * with "ended" as the fallback.
 */
#include "transfer/transferresult.h"

namespace orv {

QString summaryOutcome(TransferEnd end)
{
    struct Word {
        TransferEnd end;
        const char* text;
    };
    // The ends that are not listed (refused, cancelled, the program ending) are "ended".
    static constexpr Word words[] = {
        {TransferEnd::Complete, "complete"},
        {TransferEnd::TimedOut, "reader timed out"},
        {TransferEnd::PortLost, "port lost"},
        {TransferEnd::ReadFailed, "file could not be read"},
        {TransferEnd::WriteFailed, "file could not be written"},
        {TransferEnd::Bounded, "stopped at the most records"},
        {TransferEnd::Stopped, "stopped"},
        {TransferEnd::CancelledPartway, "cancelled"},
    };
    // CancelledPartway gives "cancelled", while Cancelled, a file dialog the user closed, matches
    // no row and gives "ended".
    for (const Word& w : words) {
        if (w.end == end)
            return QString::fromLatin1(w.text);
    }
    return QStringLiteral("ended");
}

}  // namespace orv
