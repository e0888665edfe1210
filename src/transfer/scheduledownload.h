#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "transfer/progress.h"
#include "transfer/transferresult.h"

#include <QByteArray>

namespace orv {

/// The schedule download (the "Download" button of the "Schedules" box): every
/// line of a schedule file becomes seven day commands ("SA", Monday to Sunday)
/// and one schedule command ("SS"), each followed by a 50 ms pause and, unless
/// all readers are addressed, a wait of up to 5000 ms (Timer4) for the reader's
/// reply; to all readers each schedule command gets 250 ms more. It shares the
/// progress label, `downloading` and the reply rules of the access download.
class ScheduleDownload {
public:
    ScheduleDownload(LinkState& state, Link& link, ProgressLabel progress);

    /// One click. Every outcome is shown through the prompter and given back.
    TransferResult run();

    static constexpr int PauseMs = 50;
    static constexpr int AllReadersScheduleMs = 250;
    /// Commands per line of the file: seven days and the schedule.
    static constexpr int CommandsPerLine = 8;

private:
    LinkState& state_;
    Link& link_;
    ProgressLabel progress_;
};

}  // namespace orv
