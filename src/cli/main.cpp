// orvctl: the reader operations from the command line (orvctl --help lists
// the commands; orvctl COMMAND --help a command's options).

#include "cli/batch.h"
#include "cli/csvcommands.h"
#include "cli/invocation.h"
#include "cli/portfactory.h"
#include "cli/progressbar.h"
#include "cli/results.h"
#include "cli/runner.h"
#include "disk/inputfile.h"
#include "link/devices.h"
#include "link/linetrace.h"
#include "link/portmemory.h"
#include "link/porttap.h"
#include "link/qteventpump.h"

#include <QCoreApplication>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

/// A message of the program as one line of stderr: its lines joined by ": ",
/// or by a blank after a line that ends a sentence.
QByteArray oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QString line;
    for (const QString& part : text.split(QLatin1Char('\r'))) {
        if (!line.isEmpty())
            line += line.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(": ");
        line += part;
    }
    return line.toLocal8Bit();
}

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));

    // Without --port: port 1's device as the window starts with it (the one it
    // remembers, else the default).
    // Settings that cannot be used are said on stderr and left out, never waited on.
    const QString defaultPort = orv::rememberedPorts(QStringLiteral("orvctl")).device(1);
    const orv::cli::ParseOutcome parsed = orv::cli::parseInvocation(orv::disk::commandLine(argc, argv), defaultPort);
    switch (parsed.kind) {
    case orv::cli::ParseOutcome::Kind::Help:
    case orv::cli::ParseOutcome::Kind::Version:
        std::fputs(qPrintable(parsed.text), stdout);
        return 0;
    case orv::cli::ParseOutcome::Kind::Error:
        std::fprintf(stderr, "orvctl: %s\n", qPrintable(parsed.text));
        return 2;
    case orv::cli::ParseOutcome::Kind::Run:
        break;
    }
    const orv::cli::Invocation& inv = parsed.invocation;

    // Files only: no port is opened.
    if (inv.command == orv::cli::Command::AccessImport)
        return orv::cli::runAccessImport(inv, printLine);
    if (inv.command == orv::cli::Command::AccessExport)
        return orv::cli::runAccessExport(inv, printLine);

    // The ports present, none opened.
    if (inv.command == orv::cli::Command::Ports) {
        const QList<orv::PortInfo> ports = orv::presentPorts();
        if (inv.json) {
            for (const orv::PortInfo& p : ports)
                printLine(orv::cli::portJson(p));
        } else {
            for (const QString& line : orv::cli::portsTable(ports))
                printLine(line.toUtf8());
        }
        return 0;
    }

    // Several lines: each in a worker of its own, all at once.
    if (!inv.lines.isEmpty())
        return orv::cli::runLines(inv, QCoreApplication::applicationFilePath());
    // A worker of such a run: its rows and trace events name its line, and
    // the heading is its parent's.
    const bool worker = !inv.lineName.isEmpty();

    QString error;
    const std::unique_ptr<orv::SerialPort> port = orv::cli::makePort(inv.port, &error);
    if (!port) {
        std::fprintf(stderr, "orvctl: Unable to open comm port: %s\n", qPrintable(error));
        return 3;
    }
    // Every call goes through the tap; it builds nothing while no trace follows it.
    orv::PortTap tap(*port);
    std::unique_ptr<orv::TraceWriter> trace;
    if (!inv.trace.isEmpty()) {
        trace = std::make_unique<orv::TraceWriter>(inv.trace);
        trace->setMaxBytes(qint64(inv.traceMaxMb) * 1024 * 1024);
        trace->setLine(inv.lineName);
        if (!trace->open(&error)) {
            std::fprintf(stderr, "orvctl: %s\n", oneLine(error).constData());
            return 3;
        }
        trace->follow(tap);
    }
    orv::QtEventPump pump;
    // A trace that cannot be written ends the program: what runs stops at its
    // next wait, and nothing more is sent.
    if (trace)
        QObject::connect(trace.get(), &orv::TraceWriter::failed, [&pump] { pump.abort(); });
    const auto traceFailed = [&trace] {
        if (!trace || !trace->hasFailed())
            return false;
        std::fprintf(stderr, "orvctl: %s\n", oneLine(trace->message()).constData());
        return true;
    };
    orv::cli::ProgressBar progress(!inv.quiet && stderrIsTerminal(), pump);
    orv::cli::Runner runner(inv, tap, pump, progress);
    if (!runner.open(&error)) {
        std::fprintf(stderr, "orvctl: %s\n", oneLine(error).constData());
        traceFailed();  // said too, when the trace failed meanwhile
        if (inv.json) {
            // Scripts that read the rows get one for the first address.
            orv::cli::Row row;
            row.line = inv.lineName;
            row.address = inv.addresses.value(0);
            row.command = inv.name;
            row.reason = runner.interrupted() ? QStringLiteral("interrupted") : runner.openFailureReason();
            row.interrupted = runner.interrupted();
            row.messages << error;
            printLine(orv::cli::jsonRow(row));
        }
        // A signal while the port was waited for (--wait-port).
        if (runner.interrupted())
            return 128 + runner.signalNumber();
        return 3;
    }
    if (traceFailed()) {
        runner.close();
        return 3;
    }
    if (!inv.json && !worker)
        printLine(orv::cli::tableHeader().toUtf8());
    bool allOk = true;
    bool found = false;  // scan: a reader answered
    int position = 0;    // of the address in the batch, from 1
    for (const int address : inv.addresses) {
        // A signal that came since the last address ends the batch here: no
        // row for an address that did not start.
        pump.yieldOnce();
        if (runner.interrupted())
            break;
        progress.setReader(address, ++position, int(inv.addresses.size()));
        orv::cli::Row row = runner.run(address);
        row.line = inv.lineName;
        // A scan lists the readers found, and what went wrong other than an
        // address where no reader answers; --all every address.
        const bool scan = inv.command == orv::cli::Command::Scan;
        const bool empty = scan && row.reason == QLatin1String("not-connected");
        allOk = allOk && (row.ok || empty);
        found = found || row.ok;
        if (trace)
            tap.note(QStringLiteral("%1 at address %2: %3")
                         .arg(row.command)
                         .arg(address)
                         .arg(row.interrupted ? QStringLiteral("interrupted")
                              : row.ok        ? QStringLiteral("ok")
                                              : QStringLiteral("failed")));
        if (inv.all || !empty)
            printLine(inv.json ? orv::cli::jsonRow(row) : orv::cli::tableRow(row).toUtf8());
        if (traceFailed()) {
            runner.close();
            return 3;
        }
        if (runner.interrupted())
            break;
    }
    runner.close();
    if (traceFailed())
        return 3;
    // As a shell reports a program a signal ended: 128 and the signal's number
    // (130 SIGINT, 143 SIGTERM, 129 SIGHUP).
    if (runner.interrupted())
        return 128 + runner.signalNumber();
    if (inv.command == orv::cli::Command::Scan) {
        // A worker tells its parent a line without readers apart from one
        // that failed: another line may have found some.
        if (worker && allOk && !found)
            return orv::cli::WorkerFoundNone;
        return found && allOk ? 0 : 1;
    }
    return allOk ? 0 : 1;
}
