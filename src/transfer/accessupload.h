#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/progress.h"
#include "transfer/upload.h"

#include <QString>

#include <functional>

namespace orv {

/// The access list upload (the "Upload" button of the "Access List" box): asks
/// the reader for its records with "ur" and then "u" until it answers "END",
/// and writes each record to the chosen file as it arrives (ID padded to 70
/// columns, the schedule as two digits), so the records received are kept when
/// the reader stops answering. The chosen file is replaced only once the first
/// record (or the reader's "END") has come, so an upload that fails before it
/// leaves an existing file as it was. `uploading` guards re-entry while it
/// runs; a click while a clear runs does nothing.
class AccessUpload {
public:
    AccessUpload(LinkState& state, Link& link, ProgressLabel progress)
        : state_(state),
          link_(link),
          progress_(std::move(progress))
    {
    }

    /// One click; every outcome is shown through the prompter and given back. An upload
    /// takes at most maxRecords records and then stops with a message, keeping
    /// them (see upload::MaxRecords).
    TransferResult run(int maxRecords = upload::MaxRecords);

    /// "Records Uploaded: 00012"
    static QString progressText(int written);

    static constexpr int CharLimitMs = 1000;  ///< most time before each reply character

    /// Called with every record reply as the reader sent it (ID as stored, then
    /// the schedule byte), before its line is written: what a check against
    /// the file sent compares, since the file's line pads the ID to 70 columns.
    void setRecordObserver(std::function<void(const QByteArray& reply)> observer) { observer_ = std::move(observer); }

private:
    LinkState& state_;
    Link& link_;
    ProgressLabel progress_;
    std::function<void(const QByteArray& reply)> observer_;
};

}  // namespace orv
