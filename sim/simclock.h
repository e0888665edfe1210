#pragma once

#include <QDateTime>

#include <functional>

namespace orv::sim {

/// The computer's clock as the simulated readers see it: a reader keeps its
/// time as an offset from it (ReaderState::clockOffsetSecs). The system clock
/// unless a test has set a clock of its own; set it before the line is used.
QDateTime pcNow();
/// Replaces the clock (an empty function restores the system clock).
void setPcClock(std::function<QDateTime()> clock);

/// A reader's date and time now.
QDateTime readerNow(qint64 clockOffsetSecs);

}  // namespace orv::sim
