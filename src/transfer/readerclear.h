#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/transferresult.h"

#include <QByteArray>
#include <QString>

namespace orv {

/// What one clear button sends and how it checks first.
struct ClearKind {
    QString what;        ///< what runs, for the line monitor ("Access list clear")
    QByteArray command;  ///< "cd" (access list) or "cl" (log)
    bool busyTestFirst;  ///< the busy test comes before the port test
    bool presenceCheck;  ///< reader_connected before sending (not for all readers)
    QString success;     ///< message shown when done

    /// The "Clear" button of the "Access List" box.
    static ClearKind accessList();
    /// The "Clear" button of the "Log" box on QN/QNR Utilities (with the presence check).
    static ClearKind qnrLog();
    /// The "Clear" button of the "Log" box on PX/GX Utilities (no presence check).
    static ClearKind pxLog();
};

/// Erasing a reader's access list or log: one command, a 250 ms pause and, in
/// Network Mode On to one reader, a wait of up to 5000 ms (Timer4) for any
/// answer. It refuses to start while a transfer or another clear runs, and
/// holds `clearing` while it runs, so that no transfer starts meanwhile.
class ReaderClear {
public:
    ReaderClear(LinkState& state, Link& link);

    /// One click; every outcome is shown through the prompter and given back.
    TransferResult run(const ClearKind& kind);

    static constexpr int PauseMs = 250;

private:
    LinkState& state_;
    Link& link_;
};

}  // namespace orv
