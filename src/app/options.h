#pragma once

#include "link/commsettings.h"
#include "simline.h"
#include "simoptions.h"

#include <QStringList>

namespace orv {

/// What orv's command line asks for:
///   --port N=DEVICE   use DEVICE for port N (1 to 5); repeatable, also --port=N=DEVICE
///   --simulate        serve a simulated reader on a pseudo-terminal as port 1
///   --sim-OPTION      the simulated reader's options (those of orv-sim, prefixed)
///   --print-to FILE   print to the PDF file FILE instead of the system printer
///   --trace FILE      write every line event to FILE as JSON lines
/// and --help, --version.
struct Options {
    PortMap ports;
    /// The devices given with --port, by port number: they hold for this run
    /// over the devices remembered from earlier runs.
    QMap<int, QString> portOverrides;
    bool simulate = false;
    QString printTo;        ///< the PDF file of every print; empty: the system printer
    QString trace;          ///< the JSON-lines trace of the line; empty: none
    sim::Line::Config sim;  ///< the simulated reader, used with simulate
};

struct ParsedOptions {
    sim::CommandLineOutcome outcome;  ///< Run: options holds what to run with
    Options options;
};

/// Reads orv's command line; arguments[0] is the program. A bad option or value
/// is an Error outcome whose text names it.
ParsedOptions parseOptions(const QStringList& arguments);

/// The prefix of the simulated reader's options on orv's command line.
inline const QString SimPrefix = QStringLiteral("sim-");

}  // namespace orv
