#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/progress.h"
#include "transfer/upload.h"

#include <QString>

namespace orv {

/// Which "Upload" button of a "Log" box runs the log upload.
struct LogUploadKind {
    QString dialogTitle;  ///< the save dialog's title
    bool presenceCheck;   ///< reader_connected before anything is sent

    /// QN/QNR Utilities (no presence check).
    static LogUploadKind qnr();
    /// PX/GX Utilities (with the presence check).
    static LogUploadKind px();
};

/// The log upload: asks the reader for its log with "lr" and then "l" until it
/// answers "END", and writes each record to the chosen file as one line, as
/// the reply came (a terminator byte inside a record, sent doubled, is kept
/// once), so the records received are kept when the reader stops answering.
/// The chosen file is replaced only once the first record (or the reader's
/// "END") has come. The port test and the busy test come before the dialog;
/// `uploading` goes up only when every check has passed.
class LogUpload {
public:
    LogUpload(LinkState& state, Link& link, ProgressLabel progress);

    /// One click; every outcome is shown through the prompter and given back. At most
    /// maxRecords records are taken (see upload::MaxRecords).
    TransferResult run(const LogUploadKind& kind, int maxRecords = upload::MaxRecords);

    static constexpr int CharLimitMs = 250;  ///< most time before each reply character

private:
    LinkState& state_;
    Link& link_;
    ProgressLabel progress_;
};

}  // namespace orv
