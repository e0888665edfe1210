#include "transfer/transferresult.h"

namespace orv {

QString summaryOutcome(TransferEnd end)
{
    switch (end) {
    case TransferEnd::Complete:
        return QStringLiteral("complete");
    case TransferEnd::TimedOut:
        return QStringLiteral("reader timed out");
    case TransferEnd::PortLost:
        return QStringLiteral("port lost");
    case TransferEnd::ReadFailed:
        return QStringLiteral("file could not be read");
    case TransferEnd::WriteFailed:
        return QStringLiteral("file could not be written");
    case TransferEnd::Bounded:
        return QStringLiteral("stopped at the most records");
    case TransferEnd::Refused:
    case TransferEnd::Cancelled:
    case TransferEnd::Aborted:
        break;
    }
    return QStringLiteral("ended");
}

}  // namespace orv
