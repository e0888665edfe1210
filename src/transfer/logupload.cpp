#include "transfer/logupload.h"

#include "link/exchange.h"
#include "transfer/linebusy.h"
#include "transfer/transfertexts.h"
#include "transfer/upload.h"

namespace orv {

namespace t = transfertext;

LogUploadKind LogUploadKind::qnr()
{
    return LogUploadKind{QStringLiteral("Upload Access Log"), false};
}

LogUploadKind LogUploadKind::px()
{
    return LogUploadKind{QStringLiteral("Upload Reader Log"), true};
}

LogUpload::LogUpload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state),
      link_(link),
      progress_(std::move(progress))
{
}

TransferResult LogUpload::run(const LogUploadKind& kind, int maxRecords)
{
    Prompter& prompter = link_.prompter();

    if (std::optional<TransferResult> refused = lineRefused(state_, link_, true))
        return *refused;
    // The line is this upload's from here: a click while it still checks the
    // reader (before uploading goes up) starts nothing.
    const LineClaim claim(state_);
    const std::optional<QString> path =
        prompter.fileDialog(FileDialogSpec::textFile(true, kind.dialogTitle, QStringLiteral("uploadlog.txt")));
    if (!path)
        return TransferResult::ended(TransferEnd::Cancelled);
    state_.uploadfile = *path;
    // A folder, a named pipe or a device is refused before the reader is asked.
    if (const QString why = uploadTargetRefused(*path, prompter); !why.isEmpty())
        return TransferResult::refused(Refusal::NotAFile, why);

    ReaderGuard guard;
    guard.portTest = false;
    guard.address = ReaderGuard::Address::NetworkModeOn;
    guard.globalMessage = t::NoUploadFrom127;
    guard.presenceCheck = kind.presenceCheck;
    if (guardReader(link_, guard) == GuardResult::Refused)
        return TransferResult::refused(Refusal::Reader);

    upload::Records records;
    records.what = QStringLiteral("Log upload");
    records.start = QByteArrayLiteral("lr");
    records.next = QByteArrayLiteral("l");
    records.charLimitMs = CharLimitMs;
    // The record's layout is the reader's: it is written as it came. Its text
    // holds no NUL, though, past the control bytes noise can put in front of
    // a reply: a reply with one is other data (a device streaming bytes
    // answers every "l" with something), and the upload ends there as
    // unfinished instead of writing such lines up to the bound on records.
    records.lineOf = [](const QByteArray& reply) -> std::optional<QByteArray> {
        if (upload::withoutLeadingControls(reply).contains('\0'))
            return std::nullopt;
        return reply + "\r\n";
    };
    return upload::transfer(state_, link_, progress_, records, maxRecords);
}

}  // namespace orv
