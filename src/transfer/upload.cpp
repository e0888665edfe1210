#include "transfer/upload.h"

#include "link/framing.h"
#include "transfer/summary.h"
#include "transfer/transfertexts.h"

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

namespace {
void ackTwice(const LinkState& state, Link& link)
{
    if (state.net_mode && !link.pump().aborted())
        link.write(QByteArray(2, ch::ACK));
}
}  // namespace

void transfer(LinkState& state, Link& link, const ProgressLabel& progress, const Records& records,
              int maxRecords)
{
    namespace t = transfertext;
    Prompter& prompter = link.prompter();
    EventPump& pump = link.pump();
    SerialPort& port = link.port();

    state.uploading = true;
    progress.text(QStringLiteral("Records Uploaded:"));
    progress.show(true);
    UploadFile file(state.uploadfile);
    if (!file.open()) {
        prompter.message(t::cannotWrite(state.uploadfile, file.errorString()));
        progress.show(false);
        state.uploading = false;
        return;
    }
    TransferSummary summary(link, records.what, Link::BinaryCheckMs);
    // An int: a reader with more than 32767 records goes on counting.
    int written = 0;
    ackTwice(state, link);
    link.clearcomm();
    link.write(link.frame(records.start));

    enum class End { Complete, TimedOut, PortLost, WriteFailed, TooMany, Aborted };
    End end = End::Complete;
    if (state.net_mode) {
        pump.sleepMs(StartAckMs);
        if (pump.aborted())
            end = End::Aborted;
        else if (link.portLost())
            end = End::PortLost;
        else if (port.bytesWaiting() == 0 || port.readByte() != ch::ACK)
            end = End::TimedOut;
    }
    while (end == End::Complete) {
        link.write(link.frame(records.next));
        QByteArray reply;
        if (!link.getinput(reply, ReplyChars, records.charLimitMs, true, true)) {
            end = pump.aborted() ? End::Aborted : link.portLost() ? End::PortLost : End::TimedOut;
            break;
        }
        if (isEnd(reply))
            break;
        const std::optional<QByteArray> line = records.lineOf(reply);
        if (!line) {
            end = End::TimedOut;
            break;
        }
        // The bound is tested on the reply after the last record taken, so a
        // reader holding exactly maxRecords records still ends with "END".
        if (written >= maxRecords) {
            end = End::TooMany;
            break;
        }
        if (!file.write(*line)) {
            end = End::WriteFailed;
            break;
        }
        ++written;
        progress.text(progressText(written));
    }
    // What came is put in place: all of it, or after an unfinished upload the
    // records that came (none: the chosen file stays as it was).
    bool writeFailed = end == End::WriteFailed;
    if (writeFailed)
        file.abandon();
    else
        writeFailed = !(end == End::Complete ? file.finish() : file.keep());
    // The counts are those of the records in the file.
    const int inFile = file.replaced() ? written : 0;
    if (writeFailed)
        progress.text(progressText(inFile));
    summary.records = inFile;
    summary.timeouts = end == End::TimedOut ? 1 : 0;
    summary.errors = writeFailed ? 1 : 0;
    summary.outcome = writeFailed               ? QStringLiteral("file could not be written")
                      : end == End::Complete    ? QStringLiteral("complete")
                      : end == End::TimedOut    ? QStringLiteral("reader timed out")
                      : end == End::PortLost    ? QStringLiteral("port lost")
                      : end == End::TooMany     ? QStringLiteral("stopped at the most records")
                                                : QStringLiteral("ended");
    // The transfer's last byte has come: the time the message stays open is not its.
    summary.report = end != End::Aborted;
    summary.end();

    if (end == End::PortLost)
        link.portlost();
    if (writeFailed) {
        // Nothing of this upload is in the file: it never says it completed,
        // also when the program is closing.
        prompter.message(t::cannotWrite(state.uploadfile, file.errorString()));
    } else {
        switch (end) {
        case End::Aborted:
            state.uploading = false;
            return;
        case End::Complete:
            prompter.message(t::UploadComplete);
            break;
        case End::TimedOut:
            prompter.message(file.replaced() ? t::ReaderTimeout
                                             : t::ReaderTimeout + QLatin1Char('\r')
                                                   + t::fileLeftAsItWas(state.uploadfile, file.existed()));
            break;
        case End::PortLost:  // said above
        case End::WriteFailed:
            break;
        case End::TooMany:
            prompter.message(t::uploadStopped(maxRecords));
            break;
        }
    }
    if (end == End::Aborted) {
        state.uploading = false;
        return;
    }
    progress.show(false);
    state.uploading = false;
    ackTwice(state, link);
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

bool uploadTargetRefused(const QString& path, Prompter& prompter)
{
    const QString reason = disk::notAFileReason(disk::pathKind(path));
    if (reason.isEmpty())
        return false;
    prompter.message(transfertext::cannotWrite(path, reason));
    return true;
}

}  // namespace orv
