#include "transfer/accessdownload.h"

#include "files/accesslist.h"
#include "text/numbers.h"
#include "transfer/transfertexts.h"

namespace orv {

namespace t = transfertext;

AccessDownload::AccessDownload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state),
      link_(link),
      progress_(std::move(progress))
{
}

qint64 AccessDownload::recordSize(const QString& recordLengthText)
{
    return wholeNumber(recordLengthText, 1'000'000'000).value_or(0);
}

QString AccessDownload::progressText(int sent, int errors)
{
    return QStringLiteral("Records Downloaded: %1  Errors: %2")
        .arg(sent, 5, 10, QLatin1Char('0'))
        .arg(errors, 5, 10, QLatin1Char('0'));
}

int AccessDownload::answerOf(SerialPort& port)
{
    // ACK, STX, answer, ETX in Network Mode On; answer, CR in Network Mode Off.
    // Taking the first byte that is not a control byte reads both the same way,
    // and a stray byte of line noise before them does not turn a stored record
    // into an error.
    for (int n = port.bytesWaiting(); n > 0; --n) {
        const int c = port.readByte();
        if (c < 0)
            break;
        if (c >= 32)
            return c;
    }
    return -1;
}

TransferResult AccessDownload::run(const QString& recordLengthText)
{
    DownloadPlan plan;
    plan.what = QStringLiteral("Access list download");
    plan.pauseMs = PauseMs;
    plan.dialog = access::accessFileDialog(false, QStringLiteral("Download Access List File"));
    plan.lineWidth = access::LineWidth;
    const qint64 size = recordSize(recordLengthText);
    plan.refuse = [this, size]() -> std::optional<TransferResult> {
        // A reader's record length is one the QN/QNR Setup screen sets, from 4
        // up; a smaller number, like text that is no whole number, is no size
        // set there.
        if (size < access::MinRecordLength) {
            link_.prompter().message(t::RecordSizeNotSet);
            return TransferResult::refused(Refusal::RecordSizeNotSet, t::RecordSizeNotSet);
        }
        if (size > access::MaxRecordSize) {
            link_.prompter().message(t::RecordSizeTooBig);
            return TransferResult::refused(Refusal::RecordSizeTooBig, t::RecordSizeTooBig);
        }
        return std::nullopt;
    };
    plan.begin = [this](DownloadSession& session) {
        // Nothing answers the global address, and a direct line is paced by the pause.
        session.byAnswer = pacing_ == Pacing::Answer && state_.net_mode && !session.all();
        pacingEndedAt_ = 0;
    };
    plan.sendLine = [this, size](DownloadSession& session, const QByteArray& line) {
        const bool wasByAnswer = session.byAnswer;
        const DownloadSend sent = session.send(access::recordCommand(line, int(size), session.all()), PauseMs);
        if (wasByAnswer && !session.byAnswer)
            pacingEndedAt_ = session.sent();
        return sent;
    };
    return runDownload(state_, link_, progress_, plan);
}

}  // namespace orv
