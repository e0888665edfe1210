/*
 * Reads the desktop program's command line into ParsedOptions, with its own options and the
 * simulated reader's on one parser. The first problem found ends the reading and is stored in
 * outcome, so a caller has to look there before using the options. main calls parseOptions twice,
 * on the raw arguments before the application object exists and again once Qt has removed its own,
 * so nothing here may need that object.
 */
#include "app/options.h"

#include <QCommandLineParser>

namespace orv {

ParsedOptions parseOptions(const QStringList& arguments)
{
    ParsedOptions r;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configure, test and exchange data with serial card and barcode readers.\n"
        "Ports 1 to 5 are /dev/ttyS0 to /dev/ttyS4 (COM1 to COM5 on Windows) unless --port names another device\n"
        "for this run, or another was chosen in the Device field of the Communication screen (kept for the next "
        "runs)."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use DEVICE for port N (1 to 5): a device path, tcp://HOST:PORT or "
                                                 "rfc2217://HOST:PORT; may be given for each port."),
                                  QStringLiteral("N=DEVICE"));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Serve a simulated reader on a pseudo-terminal as port 1; "
                                                     "the --sim- options configure it."));
    const QCommandLineOption printTo(QStringLiteral("print-to"),
                                     QStringLiteral("Print to the PDF file FILE instead of the system printer; "
                                                    "each print replaces the file."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Write every byte sent and received, and every event of the port, "
                                                  "to FILE as JSON lines from start-up, each line flushed at once."),
                                   QStringLiteral("FILE"));
    parser.addOption(port);
    parser.addOption(simulate);
    parser.addOption(printTo);
    parser.addOption(trace);
    sim::addSimOptions(parser, SimPrefix);
    r.outcome = sim::readCommandLine(parser, arguments);
    if (r.outcome.kind != sim::CommandLineOutcome::Kind::Run)
        return r;
    // values() returns each --port in the order given, where value() would return only the last.
    for (const QString& assignment : parser.values(port)) {
        // For "2=/dev/ttyUSB0" the part after the first '=' is examined. Without '=' indexOf gives
        // -1 and the whole text is examined, but the test below ignores that result and leaves the
        // case to parseAssignment.
        const QString problem = PortMap::deviceProblem(assignment.mid(assignment.indexOf(QLatin1Char('=')) + 1));
        if (assignment.contains(QLatin1Char('=')) && !problem.isEmpty()) {
            r.outcome = sim::CommandLineOutcome::error(
                QStringLiteral("Bad value for --port: the device name is not usable: ") + problem + QLatin1Char('.'));
            return r;
        }
        if (!r.options.ports.parseAssignment(assignment)) {
            r.outcome = sim::CommandLineOutcome::error(
                QStringLiteral("Bad value '%1' for --port: N=DEVICE with N from 1 to 5.").arg(assignment));
            return r;
        }
        // Only ports named on the command line get an entry in portOverrides, which main hands to
        // rememberedPorts. The device is read back from the port map, so the override is what
        // parseAssignment stored.
        const int n = assignment.left(assignment.indexOf(QLatin1Char('='))).trimmed().toInt();
        r.options.portOverrides[n] = r.options.ports.device(n);
    }
    r.options.simulate = parser.isSet(simulate);
    r.options.printTo = parser.value(printTo);
    // value() is empty both for an option left out and for one given an empty value; isSet() tells
    // them apart, and only the second is an error.
    if (parser.isSet(printTo) && r.options.printTo.isEmpty()) {
        r.outcome = sim::CommandLineOutcome::error(QStringLiteral("Bad value '' for --print-to: a PDF file name."));
        return r;
    }
    r.options.trace = parser.value(trace);
    if (parser.isSet(trace) && r.options.trace.isEmpty()) {
        r.outcome = sim::CommandLineOutcome::error(QStringLiteral("Bad value '' for --trace: a file name."));
        return r;
    }
    // The reader's options are checked even without --simulate, so a typing
    // error does not wait for the day they are used.
    QString error;
    const auto config = sim::simConfig(parser, SimPrefix, &error);
    if (!config) {
        r.outcome = sim::CommandLineOutcome::error(error);
        return r;
    }
    // Filled in with or without --simulate; main starts the simulator from it only when simulate
    // is set.
    r.options.sim = *config;
    return r;
}

}  // namespace orv
