#include "transfer/upload.h"

#include "link/framing.h"
#include "transfer/linebusy.h"
#include "transfer/summary.h"
#include "transfer/transfertexts.h"

#include <QScopeGuard>

namespace orv {

namespace upload {

QByteArray withoutLeadingControls(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 32)
        ++i;
    return text.mid(i);
}

bool isEnd(const QByteArray& reply)
{
    return withoutLeadingControls(reply) == "END";
}

QString progressText(int written)
{
    return QStringLiteral("Records Uploaded: %1").arg(written, 5, 10, QLatin1Char('0'));
}

TransferResult transfer(LinkState& state, Link& link, const ProgressLabel& progress, const Records& records,
                        int maxRecords)
{
    namespace t = transfertext;
    Prompter& prompter = link.prompter();
    EventPump& pump = link.pump();
    SerialPort& port = link.port();

    state.uploading = true;
    const auto done = qScopeGuard([&state] { state.uploading = false; });
    // A cancel counts for this upload only.
    const auto cancelled = qScopeGuard([&state] { state.cancel_requested = false; });
    progress.text(QStringLiteral("Records Uploaded:"));
    progress.show(true);
    UploadFile file(state.uploadfile);
    if (!file.open()) {
        TransferResult result =
            TransferResult::ended(TransferEnd::WriteFailed, t::cannotWrite(state.uploadfile, file.errorString()));
        prompter.message(result.text);
        progress.show(false);
        return result;
    }
    progress.begin(std::nullopt);
    TransferSummary summary(link, records.what, Link::BinaryCheckMs);
    // An int: a reader with more than 32767 records goes on counting.
    int written = 0;
    link.transferAcks();
    link.clearcomm();
    link.write(link.frame(records.start));

    TransferResult result;
    TransferEnd& end = result.end;
    if (state.net_mode) {
        pump.sleepMs(StartAckMs);
        // A remote line's latency is waited on while the ACK has not come.
        if (!pump.aborted() && link.latencyMs() > 0 && port.bytesWaiting() == 0)
            link.waitForByte(link.latencyMs());
        if (pump.aborted())
            end = TransferEnd::Aborted;
        else if (link.portLost())
            end = TransferEnd::PortLost;
        else if (port.bytesWaiting() == 0 || port.readByte() != ch::ACK)
            end = TransferEnd::TimedOut;
        if (end == TransferEnd::TimedOut)
            link.timedOut(StartAckMs);
    }
    while (end == TransferEnd::Complete) {
        // A stop or a cancel comes between records: the one asked for last has come.
        if (state.endAsked()) {
            end = state.stop_requested ? TransferEnd::Stopped : TransferEnd::CancelledPartway;
            break;
        }
        link.write(link.frame(records.next));
        QByteArray reply;
        if (!link.getinput(reply, ReplyChars, records.charLimitMs, true, true)) {
            end = pump.aborted()    ? TransferEnd::Aborted
                  : link.portLost() ? TransferEnd::PortLost
                                    : TransferEnd::TimedOut;
            break;
        }
        if (isEnd(reply))
            break;
        const std::optional<QByteArray> line = records.lineOf(reply);
        if (!line) {
            end = TransferEnd::TimedOut;
            break;
        }
        // The bound is tested on the reply after the last record taken, so a
        // reader holding exactly maxRecords records still ends with "END".
        if (written >= maxRecords) {
            end = TransferEnd::Bounded;
            break;
        }
        if (!file.write(*line)) {
            end = TransferEnd::WriteFailed;
            break;
        }
        ++written;
        progress.counts(progressText(written), written);
    }
    const bool timedOut = end == TransferEnd::TimedOut;
    // What came is put in place: all of it, or after an unfinished upload the
    // records that came (none: the chosen file stays as it was).
    bool writeFailed = end == TransferEnd::WriteFailed;
    // Once a stop was asked for, nothing of this upload replaces the file,
    // also when the program ends before the stop was reached.
    const bool stopped = end == TransferEnd::Stopped || (end == TransferEnd::Aborted && state.stop_requested);
    if (writeFailed || stopped)
        file.abandon();
    else
        writeFailed = !(end == TransferEnd::Complete ? file.finish() : file.keep());
    const bool aborted = end == TransferEnd::Aborted;
    const bool portLost = end == TransferEnd::PortLost;
    // Nothing of this upload is in the file: it never says it completed, also
    // when the program is closing.
    if (writeFailed)
        end = TransferEnd::WriteFailed;
    // The counts are those of the records in the file; of a stopped upload
    // those that came.
    result.records = file.replaced() || stopped ? written : 0;
    if (writeFailed)
        progress.counts(progressText(result.records), result.records);
    result.timeouts = timedOut ? 1 : 0;
    result.errors = writeFailed ? 1 : 0;
    summary.records = result.records;
    summary.timeouts = result.timeouts;
    summary.errors = result.errors;
    summary.outcome = summaryOutcome(end);
    // The transfer's last byte has come: the time the message stays open is not its.
    summary.report = !aborted;
    summary.end();

    if (!aborted)
        progress.end(end);
    if (portLost) {
        result.text = msg::portLost(link.lastError().text());
        link.portlost();
    }
    switch (end) {
    case TransferEnd::WriteFailed:
        result.text = t::cannotWrite(state.uploadfile, file.errorString());
        prompter.message(result.text);
        break;
    case TransferEnd::Aborted:
        return result;
    case TransferEnd::Complete:
        result.text = t::UploadComplete;
        prompter.message(result.text);
        break;
    case TransferEnd::TimedOut:
        result.text = file.replaced()
                          ? t::ReaderTimeout
                          : t::ReaderTimeout + QLatin1Char('\r') + t::fileLeftAsItWas(state.uploadfile, file.existed());
        prompter.message(result.text);
        break;
    case TransferEnd::Bounded:
        result.text = t::uploadStopped(maxRecords);
        prompter.message(result.text);
        break;
    case TransferEnd::Stopped:
        result.text = t::uploadStoppedByRequest(state.uploadfile, file.existed());
        prompter.message(result.text);
        break;
    case TransferEnd::CancelledPartway:
        // The records that came are in the file, as after a time-out.
        result.text = file.replaced() ? t::uploadCancelled(result.records)
                                      : t::uploadCancelled(0) + QLatin1Char('\r')
                                            + t::fileLeftAsItWas(state.uploadfile, file.existed());
        prompter.message(result.text);
        break;
    default:  // the lost port, said above
        break;
    }
    // An upload the program's end stopped is left there, also after a failed write.
    if (aborted)
        return result;
    progress.show(false);
    link.transferAcks();
    return result;
}

TransferResult run(LinkState& state, Link& link, const ProgressLabel& progress, const Start& start,
                   const Records& records, int maxRecords)
{
    Prompter& prompter = link.prompter();

    if (std::optional<TransferResult> refused = lineRefused(state, link, start.portTestFirst))
        return *refused;
    // The line is this upload's from here: a click while it still checks the
    // reader (before uploading goes up) starts nothing.
    const LineClaim claim(state);
    // A cancel counts for this upload only.
    const auto cancelled = qScopeGuard([&state] { state.cancel_requested = false; });
    const std::optional<QString> path = prompter.fileDialog(start.dialog);
    if (!path)
        return TransferResult::ended(TransferEnd::Cancelled);
    state.uploadfile = *path;
    // A folder, a named pipe or a device is refused before the reader is asked.
    if (const QString why = uploadTargetRefused(*path, prompter); !why.isEmpty())
        return TransferResult::refused(Refusal::NotAFile, why);
    if (guardReader(link, start.guard) == GuardResult::Refused)
        return TransferResult::refused(Refusal::Reader, link.shown());
    return transfer(state, link, progress, records, maxRecords);
}

}  // namespace upload

UploadFile::UploadFile(const QString& path) : file_(path) {}

bool UploadFile::open()
{
    existed_ = disk::pathKind(file_.path()) == disk::PathKind::Regular;
    return file_.open();
}

bool UploadFile::write(const QByteArray& line)
{
    if (!file_.write(line))
        return false;
    ++lines_;
    return true;
}

bool UploadFile::finish()
{
    replaced_ = file_.commit();
    return replaced_;
}

bool UploadFile::keep()
{
    if (lines_ == 0) {
        file_.cancel();
        return true;
    }
    return finish();
}

void UploadFile::abandon()
{
    file_.cancel();
}

QString uploadTargetRefused(const QString& path, Prompter& prompter)
{
    const QString reason = disk::notAFileReason(disk::pathKind(path));
    if (reason.isEmpty())
        return {};
    QString text = transfertext::cannotWrite(path, reason);
    prompter.message(text);
    return text;
}

}  // namespace orv
