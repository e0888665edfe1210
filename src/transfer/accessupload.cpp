#include "transfer/accessupload.h"

#include "files/accesslist.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "transfer/transfertexts.h"
#include "transfer/upload.h"

#include <QScopeGuard>

namespace orv {

namespace t = transfertext;

AccessUpload::AccessUpload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state), link_(link), progress_(std::move(progress))
{
}

QString AccessUpload::progressText(int written)
{
    return QStringLiteral("Records Uploaded: %1").arg(written, 5, 10, QLatin1Char('0'));
}

void AccessUpload::ackTwice()
{
    if (state_.net_mode && !link_.pump().aborted())
        link_.write(QByteArray(2, ch::ACK));
}

void AccessUpload::run(int maxRecords)
{
    Prompter& prompter = link_.prompter();
    EventPump& pump = link_.pump();
    SerialPort& port = link_.port();

    if (state_.downloading || state_.uploading || state_.line_claimed)
        return;
    // The line is this upload's from here: a click while it still checks the
    // reader (before uploading goes up) starts nothing.
    state_.line_claimed = true;
    const auto released = qScopeGuard([this] { state_.line_claimed = false; });
    // The upload dialog starts where the dialog itself chooses.
    const std::optional<QString> path = prompter.fileDialog(
        FileDialogSpec::textFile(true, QStringLiteral("Upload Access List File"), QStringLiteral("uploadacc.txt")));
    if (!path) {
        state_.uploading = false;
        return;
    }
    state_.uploadfile = *path;

    ReaderGuard guard;
    guard.address = ReaderGuard::Address::NetworkModeOn;
    guard.globalMessage = t::NoUploadFrom127;
    if (guardReader(link_, guard) == GuardResult::Refused)
        return;

    state_.uploading = true;
    progress_.text(QStringLiteral("Records Uploaded:"));
    progress_.show(true);
    UploadFile file(state_.uploadfile);
    if (!file.open()) {
        prompter.message(t::cannotWrite(state_.uploadfile, file.errorString()));
        progress_.show(false);
        state_.uploading = false;
        return;
    }
    // An int: a reader with more than 32767 records goes on counting.
    int written = 0;
    ackTwice();
    link_.clearcomm();
    link_.write(link_.frame(QByteArrayLiteral("ur")));

    enum class End { Complete, TimedOut, PortLost, WriteFailed, TooMany, Aborted };
    End end = End::Complete;
    if (state_.net_mode) {
        pump.sleepMs(StartAckMs);
        if (pump.aborted())
            end = End::Aborted;
        else if (link_.portLost())
            end = End::PortLost;
        else if (port.bytesWaiting() == 0 || port.readByte() != ch::ACK)
            end = End::TimedOut;
    }
    while (end == End::Complete) {
        link_.write(link_.frame(QByteArrayLiteral("u")));
        QByteArray reply;
        if (!link_.getinput(reply, ReplyChars, CharLimitMs, true, true)) {
            end = pump.aborted() ? End::Aborted : link_.portLost() ? End::PortLost : End::TimedOut;
            break;
        }
        if (upload::isEnd(reply))
            break;
        // A reply with no characters has neither ID nor schedule: the upload
        // cannot go on from it, and ends as unfinished.
        if (reply.isEmpty()) {
            end = End::TimedOut;
            break;
        }
        // The bound is tested on the reply after the last record taken, so a
        // reader holding exactly maxRecords records still ends with "END".
        if (written >= maxRecords) {
            end = End::TooMany;
            break;
        }
        // The last byte is the schedule, whatever its value; noise in front of
        // the reply is no part of the ID.
        const QByteArray line = access::uploadLine(upload::withoutLeadingControls(reply.chopped(1)),
                                                   static_cast<unsigned char>(reply.back()));
        if (!file.write(line)) {
            end = End::WriteFailed;
            break;
        }
        ++written;
        progress_.text(progressText(written));
    }
    if (end == End::Complete && !file.finish())
        end = End::WriteFailed;
    if (end != End::Complete)
        file.abandon();

    switch (end) {
    case End::Aborted:
        state_.uploading = false;
        return;
    case End::Complete:
        prompter.message(t::UploadComplete);
        break;
    case End::TimedOut:
        prompter.message(file.replaced() ? t::ReaderTimeout
                                         : t::ReaderTimeout + QLatin1Char('\r')
                                               + t::fileLeftAsItWas(state_.uploadfile, file.existed()));
        break;
    case End::PortLost:
        link_.portlost();
        break;
    case End::WriteFailed:
        prompter.message(t::cannotWrite(state_.uploadfile, file.errorString()));
        break;
    case End::TooMany:
        prompter.message(t::uploadStopped(maxRecords));
        break;
    }
    progress_.show(false);
    state_.uploading = false;
    ackTwice();
}

}  // namespace orv
