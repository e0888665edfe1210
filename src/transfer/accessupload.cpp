#include "transfer/accessupload.h"

#include "files/accesslist.h"
#include "link/framing.h"
#include "transfer/transfertexts.h"
#include "transfer/upload.h"

namespace orv {

namespace t = transfertext;

QString AccessUpload::progressText(int written)
{
    return upload::progressText(written);
}

TransferResult AccessUpload::run(int maxRecords)
{
    upload::Start start;
    start.portTestFirst = false;
    // The upload dialog starts where the dialog itself chooses.
    start.dialog =
        FileDialogSpec::textFile(true, QStringLiteral("Upload Access List File"), QStringLiteral("uploadacc.txt"));
    start.guard.address = ReaderGuard::Address::NetworkModeOn;
    start.guard.globalMessage = t::NoUploadFrom127;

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
    return upload::run(state_, link_, progress_, start, records, maxRecords);
}

}  // namespace orv
