#include "transfer/accessdownload.h"

#include "disk/inputfile.h"
#include "files/accesslist.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "text/numbers.h"
#include "transfer/linebusy.h"
#include "transfer/summary.h"
#include "transfer/transfertexts.h"

#include <QFile>

namespace orv {

namespace t = transfertext;

AccessDownload::AccessDownload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state), link_(link), progress_(std::move(progress))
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

void downloadAcks(LinkState& state, Link& link)
{
    if (state.net_mode && !link.pump().aborted())
        link.write(QByteArray(2, ch::ACK));
}

std::optional<QString> chooseDownloadFile(LinkState& state, Link& link, const FileDialogSpec& dialog)
{
    std::optional<QString> path = link.prompter().fileDialog(dialog);
    if (!path) {
        state.downloading = false;
        downloadAcks(state, link);
    }
    return path;
}

void finishDownload(LinkState& state, Link& link, const ProgressLabel& progress)
{
    progress.show(false);
    state.downloading = false;
    downloadAcks(state, link);
}

std::optional<bool> startDownload(LinkState& state, Link& link, const ProgressLabel& progress, QFile& file)
{
    ReaderGuard guard;
    guard.portTest = false;
    guard.address = ReaderGuard::Address::NetworkModeOn;
    guard.atGlobal = ReaderGuard::AtGlobal::Warn;
    guard.globalMessage = t::DownloadingToAll;
    const GuardResult target = guardReader(link, guard);
    if (target == GuardResult::Refused)
        return std::nullopt;

    state.downloading = true;
    // A named pipe, a device or a folder is named, never waited on.
    QString why;
    if (!disk::openInput(file, &why)) {
        link.prompter().message(t::cannotRead(file.fileName(), why));
        state.downloading = false;
        downloadAcks(state, link);
        return std::nullopt;
    }
    progress.show(true);
    downloadAcks(state, link);
    return target == GuardResult::AllReaders;
}

DownloadSend sendDownloadCommand(LinkState& state, Link& link, const ProgressLabel& progress, const QByteArray& cmd,
                                 int pauseMs, int allReadersMs, bool all, int& sent, int& errors, bool* byAnswer)
{
    const auto failed = [&link] { return link.pump().aborted() ? DownloadSend::Aborted : DownloadSend::PortLost; };
    const int replyChars = state.net_mode ? 4 : 2;
    const bool paced = byAnswer && *byAnswer && !all;
    link.clearcomm();
    startTimer4(link, all);
    link.write(link.frame(cmd));
    ++sent;
    progress.text(AccessDownload::progressText(sent, errors));
    // The frame travels while the pause runs on the event loop: the window
    // repaints and handles a close meanwhile.
    if (paced) {
        // Paced by the reader: the pause ends with the reply. A reply later
        // than the pause ends the pacing; the wait below goes on for it.
        SerialPort& port = link.port();
        const bool in = link.pump().waitUntil(
            [&port, replyChars] { return !port.isOpen() || port.bytesWaiting() >= replyChars; }, pauseMs);
        if (link.pump().aborted() || !port.isOpen())
            return failed();
        if (!in)
            *byAnswer = false;
    } else if (!link.pause(pauseMs)) {
        return failed();
    }
    if (all) {
        // Nothing answers the global address; readers may get longer to store.
        if (allReadersMs > 0 && !link.pause(allReadersMs))
            return failed();
        link.clearcomm();
        link.write(QByteArray(1, ch::ACK));
        return DownloadSend::Done;
    }
    // The reply has arrived once its characters are buffered.
    switch (waitForReply(link, replyChars)) {
    case ReplyWait::Arrived:
        break;
    case ReplyWait::TimedOut:
        return DownloadSend::TimedOut;
    case ReplyWait::Lost:
        return DownloadSend::PortLost;
    case ReplyWait::Aborted:
        return DownloadSend::Aborted;
    }
    if (AccessDownload::answerOf(link.port()) != 'A') {
        ++errors;
        if (paced)
            *byAnswer = false;
    }
    if (state.net_mode) {
        link.clearcomm();
        link.write(QByteArray(1, ch::ACK));
    }
    return DownloadSend::Done;
}

void AccessDownload::run(const QString& recordLengthText)
{
    Prompter& prompter = link_.prompter();

    if (!link_.checkcom())
        return;
    if (transferRefused(state_, prompter))
        return;
    // The line is this download's from here: a click while it still checks
    // the reader (before downloading goes up) starts nothing.
    const LineClaim claim(state_);
    const qint64 size = recordSize(recordLengthText);
    // A reader's record length is one the QN/QNR Setup screen sets, from 4 up;
    // a smaller number, like text that is no whole number, is no size set there.
    if (size < access::MinRecordLength) {
        prompter.message(t::RecordSizeNotSet);
        return;
    }
    if (size > access::MaxRecordSize) {
        prompter.message(t::RecordSizeTooBig);
        return;
    }

    const std::optional<QString> path =
        chooseDownloadFile(state_, link_, access::accessFileDialog(false, QStringLiteral("Download Access List File")));
    if (!path)
        return;

    QFile file(*path);
    const std::optional<bool> target = startDownload(state_, link_, progress_, file);
    if (!target)
        return;
    const bool all = *target;
    TransferSummary summary(link_, QStringLiteral("Access list download"), PauseMs);
    // Counts are ints: a list of more than 32767 records goes on counting.
    int sent = 0;
    int errors = 0;
    // Nothing answers the global address, and a direct line is paced by the pause.
    bool byAnswer = pacing_ == Pacing::Answer && state_.net_mode && !all;
    pacingEndedAt_ = 0;

    enum class End { Complete, TimedOut, PortLost, ReadFailed, Aborted };
    End end = End::Complete;
    access::LineReader lines(file);
    QByteArray line;
    while (end == End::Complete && lines.next(line)) {
        const bool wasByAnswer = byAnswer;
        const DownloadSend result = sendDownloadCommand(state_, link_, progress_,
                                                        access::recordCommand(line, int(size), all), PauseMs, 0, all,
                                                        sent, errors, byAnswer ? &byAnswer : nullptr);
        if (wasByAnswer && !byAnswer)
            pacingEndedAt_ = sent;
        switch (result) {
        case DownloadSend::Done:
            break;
        case DownloadSend::TimedOut:
            end = End::TimedOut;
            break;
        case DownloadSend::PortLost:
            end = End::PortLost;
            break;
        case DownloadSend::Aborted:
            end = End::Aborted;
            break;
        }
    }
    if (end == End::Complete && lines.failed())
        end = End::ReadFailed;
    state_.Timer4.disarm();
    const QString readError = file.errorString();
    file.close();
    summary.records = sent;
    summary.errors = errors;
    summary.timeouts = end == End::TimedOut ? 1 : 0;
    summary.outcome = end == End::Complete    ? QStringLiteral("complete")
                      : end == End::TimedOut  ? QStringLiteral("reader timed out")
                      : end == End::PortLost  ? QStringLiteral("port lost")
                      : end == End::ReadFailed ? QStringLiteral("file could not be read")
                                               : QStringLiteral("ended");
    // The transfer's last byte has gone: the time the message stays open is not its.
    summary.report = end != End::Aborted;
    summary.end();

    switch (end) {
    case End::Aborted:
        state_.downloading = false;
        return;
    case End::Complete:
        progress_.text(progressText(sent, errors));
        prompter.message(lines.skipped() > 0
                             ? t::DownloadComplete + QLatin1Char('\r') + t::blankLinesSkipped(lines.skipped())
                             : t::DownloadComplete);
        break;
    case End::TimedOut:
        prompter.message(t::ReaderTimedOut);
        break;
    case End::PortLost:
        link_.portlost();
        break;
    case End::ReadFailed:
        progress_.text(progressText(sent, errors));
        prompter.message(t::cannotRead(*path, readError));
        break;
    }
    finishDownload(state_, link_, progress_);
}

}  // namespace orv
