#include "transfer/accessupload.h"

#include "files/accesslist.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "transfer/linebusy.h"
#include "transfer/transfertexts.h"
#include "transfer/upload.h"

namespace orv {

namespace t = transfertext;

AccessUpload::AccessUpload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state),
      link_(link),
      progress_(std::move(progress))
{
}

QString AccessUpload::progressText(int written)
{
    return upload::progressText(written);
}

TransferResult AccessUpload::run(int maxRecords)
{
    Prompter& prompter = link_.prompter();

    if (std::optional<TransferResult> refused = lineRefused(state_, link_, false))
        return *refused;
    // The line is this upload's from here: a click while it still checks the
    // reader (before uploading goes up) starts nothing.
    const LineClaim claim(state_);
    // The upload dialog starts where the dialog itself chooses.
    const std::optional<QString> path = prompter.fileDialog(
        FileDialogSpec::textFile(true, QStringLiteral("Upload Access List File"), QStringLiteral("uploadacc.txt")));
    if (!path)
        return TransferResult::ended(TransferEnd::Cancelled);
    state_.uploadfile = *path;
    // A folder, a named pipe or a device is refused before the reader is asked.
    if (const QString why = uploadTargetRefused(*path, prompter); !why.isEmpty())
        return TransferResult::refused(Refusal::NotAFile, why);

    ReaderGuard guard;
    guard.address = ReaderGuard::Address::NetworkModeOn;
    guard.globalMessage = t::NoUploadFrom127;
    if (guardReader(link_, guard) == GuardResult::Refused)
        return TransferResult::refused(Refusal::Reader);

    upload::Records records;
    records.what = QStringLiteral("Access list upload");
    records.start = QByteArrayLiteral("ur");
    records.next = QByteArrayLiteral("u");
    records.charLimitMs = CharLimitMs;
    records.lineOf = [observer = observer_](const QByteArray& reply) -> std::optional<QByteArray> {
        // A reply with no characters has neither ID nor schedule: the upload
        // cannot go on from it, and ends as unfinished.
        if (reply.isEmpty())
            return std::nullopt;
        if (observer)
            observer(reply);
        // The last byte is the schedule, whatever its value; noise in front of
        // the reply is no part of the ID.
        return access::uploadLine(upload::withoutLeadingControls(reply.chopped(1)),
                                  static_cast<unsigned char>(reply.back()));
    };
    return upload::transfer(state_, link_, progress_, records, maxRecords);
}

}  // namespace orv
