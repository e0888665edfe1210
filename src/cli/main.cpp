// orvctl: the reader operations from the command line (orvctl --help lists
// the commands; orvctl COMMAND --help a command's options).

#include "cli/invocation.h"
#include "cli/portfactory.h"
#include "cli/progressbar.h"
#include "cli/results.h"
#include "cli/runner.h"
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

    const orv::cli::ParseOutcome parsed = orv::cli::parseInvocation(QCoreApplication::arguments());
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

    QString error;
    const std::unique_ptr<orv::SerialPort> port = orv::cli::makePort(inv.port, &error);
    if (!port) {
        std::fprintf(stderr, "orvctl: Unable to open comm port: %s\n", qPrintable(error));
        return 3;
    }
    orv::QtEventPump pump;
    orv::cli::ProgressBar progress(!inv.quiet && stderrIsTerminal(), pump);
    orv::cli::Runner runner(inv, *port, pump, progress);
    if (!runner.open(&error)) {
        std::fprintf(stderr, "orvctl: %s\n", qPrintable(error));
        return 3;
    }
    if (!inv.json)
        printLine(orv::cli::tableHeader().toUtf8());
    bool allOk = true;
    for (const int address : inv.addresses) {
        const orv::cli::Row row = runner.run(address);
        allOk = allOk && row.ok;
        printLine(inv.json ? orv::cli::jsonRow(row) : orv::cli::tableRow(row).toUtf8());
    }
    runner.close();
    return allOk ? 0 : 1;
}
