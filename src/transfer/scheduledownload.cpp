#include "transfer/scheduledownload.h"

#include "files/schedule.h"
#include "transfer/download.h"

namespace orv {

ScheduleDownload::ScheduleDownload(LinkState& state, Link& link, ProgressLabel progress)
    : state_(state),
      link_(link),
      progress_(std::move(progress))
{
}

TransferResult ScheduleDownload::run()
{
    DownloadPlan plan;
    plan.what = QStringLiteral("Schedule download");
    plan.pauseMs = PauseMs;
    plan.dialog =
        schedule::scheduleFileDialog(false, QStringLiteral("Download Schedule File"), QStringLiteral("schedule.txt"));
    plan.lineWidth = schedule::LineWidth;
    plan.commandsPerLine = schedule::Days + 1;
    // One line is one schedule, its fields in fixed columns as they stand;
    // readers addressed all at once get longer to store a whole schedule.
    plan.sendLine = [](DownloadSession& session, const QByteArray& line) {
        for (int day = 1; day <= schedule::Days; ++day) {
            const DownloadSend sent = session.send(schedule::dayCommand(line, day), PauseMs);
            if (sent != DownloadSend::Done)
                return sent;
        }
        return session.send(schedule::scheduleCommand(line), PauseMs, AllReadersScheduleMs);
    };
    return runDownload(state_, link_, progress_, plan);
}

}  // namespace orv
