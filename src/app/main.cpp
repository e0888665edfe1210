// orv: the reader utility. Its options are read in app/options.h (orv --help
// lists them).

#include "app/options.h"
#include "app/program.h"
#include "link/interruption.h"
#include "link/portmemory.h"
#ifdef Q_OS_UNIX
#include "ptyserver.h"
#endif

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <memory>

namespace {
/// Arguments that may be the window system's own (-platform, -style ...): Qt
/// takes them out once the application object exists. The program's own
/// options are all "--name", besides -h and -v.
bool mayBeWindowSystemOption(const QStringList& arguments)
{
    for (const QString& a : arguments.mid(1)) {
        if (a.size() > 2 && a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication::setApplicationName(QStringLiteral("ORV"));
    // Where the devices chosen for the ports are kept between runs.
    QApplication::setOrganizationName(QStringLiteral("ORV"));
    QApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));

    // Help, version and bad options are answered before the window system is
    // reached, so they work without a display (over ssh, in a package check).
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    orv::ParsedOptions parsed = orv::parseOptions(rawArguments);
    if (parsed.outcome.kind == orv::sim::CommandLineOutcome::Kind::Help
        || parsed.outcome.kind == orv::sim::CommandLineOutcome::Kind::Version
        || (parsed.outcome.kind == orv::sim::CommandLineOutcome::Kind::Error && !mayBeWindowSystemOption(rawArguments)))
        return parsed.outcome.report(QStringLiteral("orv"));

    // The desktop entry the window belongs to (its menu entry and icon), and
    // that icon for the window where the icon theme holds it (once installed).
    QApplication::setDesktopFileName(QStringLiteral(ORV_APP_ID));
    QApplication app(argc, argv);
    // A signal ends the program as Stop and Quit does: what runs ends after
    // the record in flight, with its closing bytes, and the port is closed at
    // the end (its lock file removed) instead of left behind; a second signal
    // ends every wait at once. From here on, as the port may open while the
    // window is built (a signal before the window is there quits at once).
    orv::DesktopProgram* running = nullptr;
    int signalsCome = 0;
    const orv::Interruption interruption([&running, &signalsCome] {
        ++signalsCome;
        if (running) {
            running->program.window().interrupted(signalsCome);
            return;
        }
        QApplication::quit();
    });
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(ORV_APP_ID)));
    // The window system's own options (-style ...) are taken out of arguments() now.
    parsed = orv::parseOptions(QApplication::arguments());
    const int status = parsed.outcome.report(QStringLiteral("orv"));
    if (status >= 0)
        return status;
    // Settings that cannot be used are said on stderr and left out, never waited on.
    orv::PortMap ports = orv::rememberedPorts(QStringLiteral("orv"), parsed.options.portOverrides);
    const bool simulate = parsed.options.simulate;

#ifdef Q_OS_UNIX
    std::unique_ptr<orv::sim::PtyServer> simulator;
    if (simulate) {
        QString error;
        simulator = std::make_unique<orv::sim::PtyServer>(parsed.options.sim);
        if (!simulator->open(&error)) {
            std::fprintf(stderr, "orv: cannot start the simulated reader: %s\n", qPrintable(error));
            return 1;
        }
        // The reader answers on a thread of its own, as a real one does: its
        // pacing and pauses go on while the window draws or shows a message.
        simulator->startThread();
        ports.setDevice(1, simulator->devicePath());
        std::fprintf(stdout, "Simulated reader on %s (port 1)\n", qPrintable(simulator->devicePath()));
        std::fflush(stdout);
    }
#else
    if (simulate) {
        std::fprintf(stderr, "orv: --simulate needs pseudo-terminals (not available here)\n");
        return 1;
    }
#endif

    if (!parsed.options.trace.isEmpty()) {
        // A trace that cannot be written is said at once, not found missing later.
        QString error;
        if (!orv::TraceWriter(parsed.options.trace).open(&error)) {
            std::fprintf(stderr, "orv: %s\n", qPrintable(error.replace(QLatin1Char('\r'), QStringLiteral(": "))));
            return 1;
        }
    }
    orv::DesktopProgram desktop(ports, parsed.options.printTo, parsed.options.trace);
    running = &desktop;
    desktop.restorePlacement();
    desktop.program.window().show();
    const int rc = interruption.interrupted() ? 0 : app.exec();
    desktop.savePlacement();
    if (desktop.state.comopen)
        desktop.link.closecomm();
    return rc;
}
