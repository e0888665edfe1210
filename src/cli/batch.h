#pragma once

#include "cli/invocation.h"
#include "cli/results.h"

#include <QString>
#include <QStringList>

namespace orv::cli {

/// The arguments of the worker that runs one line of the invocation: the
/// line's port, settings and addresses, its trace file and the site's
/// name and date, then the arguments every worker gets.
QStringList workerArguments(const Invocation& invocation, const LineSpec& line);

/// The trace file of one line when several run: "-TAG" before the suffix
/// ("trace.jsonl" of the line north is "trace-north.jsonl").
QString traceForLine(const QString& trace, const QString& tag);

/// Runs the invocation's lines at once, each in a worker of its own (program
/// run with workerArguments), and prints the rows of every line as they end:
/// the table with a LINE column first, or the JSON rows as the workers write
/// them (their "line" key first). What a worker says on standard error is
/// passed on with its line's name. A first SIGINT, SIGTERM or SIGHUP is passed
/// on to every worker (each stops after its record in flight), the next one
/// too (each ends at once); a worker still running KillAfterMs after that is
/// killed. A worker ends with this process, however that ends.
/// Returns the exit status over all lines: 128 and the signal's number after
/// a signal, else the highest of the workers' (0 all succeeded, 1 a reader
/// failed, 2 a usage error, 3 a port did not open); a scan that found no
/// reader on any line ends with 1.
int runLines(const Invocation& invocation, const QString& program);

constexpr int KillAfterMs = 5000;
/// A worker's scan found no reader, and no address failed otherwise: its
/// line alone would end with 1, but the run with 0 when another line found one.
constexpr int WorkerFoundNone = 4;

}  // namespace orv::cli
