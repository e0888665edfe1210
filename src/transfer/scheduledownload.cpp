#include "transfer/scheduledownload.h"

#include "files/accesslist.h"
#include "files/schedule.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "transfer/accessdownload.h"
#include "transfer/transfertexts.h"

#include <QFile>
#include <QScopeGuard>

namespace orv {

namespace t = transfertext;

ScheduleDownload::ScheduleDownload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state), link_(link), progress_(std::move(progress))
{
}

ScheduleDownload::Sent ScheduleDownload::send(const QByteArray& cmd, bool schedule, bool all, int& sent,
                                              int& errors)
{
    link_.clearcomm();
    startTimer4(link_, all);
    link_.write(link_.frame(cmd));
    ++sent;
    progress_.text(AccessDownload::progressText(sent, errors));
    const auto failed = [this] { return link_.pump().aborted() ? Sent::Aborted : Sent::PortLost; };
    if (!link_.pause(PauseMs))
        return failed();
    if (all) {
        // Nothing answers the global address; readers get longer to store a
        // whole schedule.
        state_.Timer4.disarm();
        state_.timer4_fired = false;
        if (schedule && !link_.pause(AllReadersScheduleMs))
            return failed();
        link_.clearcomm();
        link_.write(QByteArray(1, ch::ACK));
        return Sent::Done;
    }
    switch (waitForReply(link_, state_.net_mode ? 4 : 2)) {
    case ReplyWait::Arrived:
        break;
    case ReplyWait::TimedOut:
        return Sent::TimedOut;
    case ReplyWait::Lost:
        return Sent::PortLost;
    case ReplyWait::Aborted:
        return Sent::Aborted;
    }
    if (AccessDownload::answerOf(link_.port()) != 'A')
        ++errors;
    if (state_.net_mode) {
        link_.clearcomm();
        link_.write(QByteArray(1, ch::ACK));
    }
    return Sent::Done;
}

void ScheduleDownload::run()
{
    Prompter& prompter = link_.prompter();

    if (!link_.checkcom())
        return;
    if (state_.downloading || state_.uploading || state_.line_claimed)
        return;
    // The line is this download's from the click: a click while it still
    // checks the reader starts nothing.
    state_.line_claimed = true;
    const auto released = qScopeGuard([this] { state_.line_claimed = false; });

    const std::optional<QString> path = prompter.fileDialog(
        schedule::scheduleFileDialog(false, QStringLiteral("Download Schedule File"), QStringLiteral("schedule.txt")));
    if (!path) {
        state_.downloading = false;
        downloadAcks(state_, link_);
        return;
    }

    // Nothing answers the global address in Network Mode On, so no presence
    // check can pass there: the user is warned instead, as for access lists.
    QFile file(*path);
    const std::optional<bool> target = startDownload(state_, link_, progress_, file);
    if (!target)
        return;
    const bool all = *target;
    int sent = 0;
    int errors = 0;

    // One line is one schedule, its fields in fixed columns as they stand.
    Sent end = Sent::Done;
    access::LineReader lines(file, schedule::LineWidth);
    QByteArray line;
    while (end == Sent::Done && lines.next(line)) {
        for (int day = 1; day <= schedule::Days && end == Sent::Done; ++day)
            end = send(schedule::dayCommand(line, day), false, all, sent, errors);
        if (end == Sent::Done)
            end = send(schedule::scheduleCommand(line), true, all, sent, errors);
    }
    state_.Timer4.disarm();
    const QString readError = file.errorString();
    file.close();

    switch (end) {
    case Sent::Aborted:
        state_.downloading = false;
        return;
    case Sent::Done:
        progress_.text(AccessDownload::progressText(sent, errors));
        if (lines.failed())
            prompter.message(t::cannotRead(*path, readError));
        else
            prompter.message(lines.skipped() > 0
                                 ? t::DownloadComplete + QLatin1Char('\r') + t::blankLinesSkipped(lines.skipped())
                                 : t::DownloadComplete);
        break;
    case Sent::TimedOut:
        prompter.message(t::ReaderTimedOut);
        break;
    case Sent::PortLost:
        link_.portlost();
        break;
    }
    progress_.show(false);
    state_.downloading = false;
    downloadAcks(state_, link_);
}

}  // namespace orv
