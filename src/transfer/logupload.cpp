#include "transfer/logupload.h"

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
    upload::Start start;
    start.portTestFirst = true;
    start.dialog = FileDialogSpec::textFile(true, kind.dialogTitle, QStringLiteral("uploadlog.txt"));
    start.guard.portTest = false;
    start.guard.address = ReaderGuard::Address::NetworkModeOn;
    start.guard.globalMessage = t::NoUploadFrom127;
    start.guard.presenceCheck = kind.presenceCheck;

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
    return upload::run(state_, link_, progress_, start, records, maxRecords);
}

}  // namespace orv
