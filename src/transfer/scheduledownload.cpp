#include "transfer/scheduledownload.h"

#include "files/accesslist.h"
#include "files/schedule.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "transfer/accessdownload.h"
#include "transfer/linebusy.h"
#include "transfer/summary.h"
#include "transfer/transfertexts.h"

#include <QFile>

namespace orv {

namespace t = transfertext;

ScheduleDownload::ScheduleDownload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state), link_(link), progress_(std::move(progress))
{
}

void ScheduleDownload::run()
{
    Prompter& prompter = link_.prompter();

    if (!link_.checkcom())
        return;
    if (transferRefused(state_, prompter))
        return;
    // The line is this download's from the click: a click while it still
    // checks the reader starts nothing.
    const LineClaim claim(state_);

    const std::optional<QString> path = chooseDownloadFile(
        state_, link_,
        schedule::scheduleFileDialog(false, QStringLiteral("Download Schedule File"), QStringLiteral("schedule.txt")));
    if (!path)
        return;

    // Nothing answers the global address in Network Mode On, so no presence
    // check can pass there: the user is warned instead, as for access lists.
    QFile file(*path);
    const std::optional<bool> target = startDownload(state_, link_, progress_, file);
    if (!target)
        return;
    const bool all = *target;
    TransferSummary summary(link_, QStringLiteral("Schedule download"), PauseMs);
    int sent = 0;
    int errors = 0;

    // One line is one schedule, its fields in fixed columns as they stand;
    // readers addressed all at once get longer to store a whole schedule.
    const auto send = [&](const QByteArray& cmd, int allReadersMs) {
        return sendDownloadCommand(state_, link_, progress_, cmd, PauseMs, allReadersMs, all, sent, errors);
    };
    DownloadSend end = DownloadSend::Done;
    access::LineReader lines(file, schedule::LineWidth);
    QByteArray line;
    while (end == DownloadSend::Done && lines.next(line)) {
        for (int day = 1; day <= schedule::Days && end == DownloadSend::Done; ++day)
            end = send(schedule::dayCommand(line, day), 0);
        if (end == DownloadSend::Done)
            end = send(schedule::scheduleCommand(line), AllReadersScheduleMs);
    }
    state_.Timer4.disarm();
    const QString readError = file.errorString();
    file.close();
    summary.records = sent;
    summary.errors = errors;
    summary.timeouts = end == DownloadSend::TimedOut ? 1 : 0;
    summary.outcome = end == DownloadSend::Done       ? (lines.failed() ? QStringLiteral("file could not be read")
                                                                         : QStringLiteral("complete"))
                      : end == DownloadSend::TimedOut ? QStringLiteral("reader timed out")
                      : end == DownloadSend::PortLost ? QStringLiteral("port lost")
                                                      : QStringLiteral("ended");
    // The transfer's last byte has gone: the time the message stays open is not its.
    summary.report = end != DownloadSend::Aborted;
    summary.end();

    switch (end) {
    case DownloadSend::Aborted:
        state_.downloading = false;
        return;
    case DownloadSend::Done:
        progress_.text(AccessDownload::progressText(sent, errors));
        if (lines.failed())
            prompter.message(t::cannotRead(*path, readError));
        else
            prompter.message(lines.skipped() > 0
                                 ? t::DownloadComplete + QLatin1Char('\r') + t::blankLinesSkipped(lines.skipped())
                                 : t::DownloadComplete);
        break;
    case DownloadSend::TimedOut:
        prompter.message(t::ReaderTimedOut);
        break;
    case DownloadSend::PortLost:
        link_.portlost();
        break;
    }
    finishDownload(state_, link_, progress_);
}

}  // namespace orv
