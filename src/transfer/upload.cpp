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
    if (end == End::Complete && !file.finish())
        end = End::WriteFailed;
    if (end != End::Complete)
        file.abandon();
    summary.records = written;
    summary.timeouts = end == End::TimedOut ? 1 : 0;
    summary.errors = end == End::WriteFailed ? 1 : 0;
    summary.outcome = end == End::Complete      ? QStringLiteral("complete")
                      : end == End::TimedOut    ? QStringLiteral("reader timed out")
                      : end == End::PortLost    ? QStringLiteral("port lost")
                      : end == End::WriteFailed ? QStringLiteral("file could not be written")
                      : end == End::TooMany     ? QStringLiteral("stopped at the most records")
                                                : QStringLiteral("ended");
    // The transfer's last byte has come: the time the message stays open is not its.
    summary.report = end != End::Aborted;
    summary.end();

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
    case End::PortLost:
        link.portlost();
        break;
    case End::WriteFailed:
        prompter.message(t::cannotWrite(state.uploadfile, file.errorString()));
        break;
    case End::TooMany:
        prompter.message(t::uploadStopped(maxRecords));
        break;
    }
    progress.show(false);
    state.uploading = false;
    ackTwice(state, link);
}

}  // namespace upload

UploadFile::UploadFile(const QString& path) : path_(path), pending_(path), file_(path) {}

bool UploadFile::open()
{
    existed_ = QFile::exists(path_);
    if (!pending_.open(QIODevice::WriteOnly)) {
        error_ = pending_.errorString();
        return false;
    }
    return true;
}

bool UploadFile::putInPlace(bool keepWriting)
{
    if (!pending_.commit()) {
        error_ = pending_.errorString();
        return false;
    }
    replaced_ = true;
    if (keepWriting && !file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

bool UploadFile::write(const QByteArray& line)
{
    if (!replaced_) {
        if (pending_.write(line) != line.size()) {
            error_ = pending_.errorString();
            discard();
            return false;
        }
        return putInPlace(true);
    }
    if (file_.write(line) != line.size() || !file_.flush()) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

bool UploadFile::finish()
{
    if (!replaced_)
        return putInPlace(false);
    file_.close();
    return true;
}

void UploadFile::discard()
{
    // A commit after cancelling removes the temporary file now, not only when
    // this object goes.
    pending_.cancelWriting();
    pending_.commit();
}

void UploadFile::abandon()
{
    if (!replaced_ && pending_.isOpen())
        discard();
    file_.close();
}

}  // namespace orv
