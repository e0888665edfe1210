#pragma once

#include "transfer/transferresult.h"

#include <QString>

#include <optional>

namespace orv::progresstext {

// How far a transfer is, in words: what the window's progress display says
// while the records go or come and once they have ended.

/// "46 of 120 records", "12 records", "1 record".
QString records(int done, std::optional<int> total);

/// A duration as "m:ss", or "h:mm:ss" from an hour on.
QString duration(qint64 seconds);

/// Records per second after elapsedMs; 0 before any time has passed.
double rate(int done, qint64 elapsedMs);

/// The time left at this rate, in whole seconds rounded up (so that it never
/// says 0:00 while records remain); nothing while the total or the rate is
/// not known.
std::optional<qint64> secondsLeft(int done, std::optional<int> total, qint64 elapsedMs);

/// "46 of 120 records  3.8/s" (the rate once it is known), "12 records" for
/// an upload, which has no total.
QString running(int done, std::optional<int> total, qint64 elapsedMs);

/// "Elapsed 0:12  Left 0:20", without the time left while it is not known.
QString times(int done, std::optional<int> total, qint64 elapsedMs);

/// "52 of 120 records: reader timed out", "12 records: complete".
QString ended(int done, std::optional<int> total, TransferEnd end);

}  // namespace orv::progresstext
