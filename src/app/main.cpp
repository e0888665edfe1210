// orv: the reader utility. Options:
//   --port N=DEVICE   use DEVICE for port N (1 to 5)
//   --simulate        serve a simulated reader on a pseudo-terminal as port 1
//   --sim-OPTION ...  options of the simulated reader (see orv-sim --help)

#include "app/program.h"
#include "link/commsettings.h"
#include "link/link.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "widgets/qtprompter.h"
#include "widgets/state.h"
#include "simoptions.h"
#ifdef Q_OS_UNIX
#include "ptyserver.h"
#endif

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {
QString usage()
{
    return QStringLiteral(
               "Usage: orv [--port N=DEVICE]... [--simulate [--sim-OPTION ...]]\n"
               "  --port N=DEVICE  use DEVICE for port N (1 to 5)\n"
               "  --simulate       serve a simulated reader on a pseudo-terminal as port 1\n"
               "Simulated reader options take the prefix --sim-, e.g. --sim-network,\n"
               "--sim-address 5, --sim-ident TEXT.\n")
           + orv::sim::simOptionsHelp();
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORV"));

    orv::PortMap ports;
    bool simulate = false;
    QStringList simArgs;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(qPrintable(usage()), stdout);
            return 0;
        } else if (a == QLatin1String("--port") && i + 1 < args.size()) {
            if (!ports.parseAssignment(args[++i])) {
                std::fprintf(stderr, "orv: --port wants N=DEVICE with N from 1 to 5\n");
                return 2;
            }
        } else if (a.startsWith(QLatin1String("--port="))) {
            if (!ports.parseAssignment(a.mid(7))) {
                std::fprintf(stderr, "orv: --port wants N=DEVICE with N from 1 to 5\n");
                return 2;
            }
        } else if (a == QLatin1String("--simulate")) {
            simulate = true;
        } else if (a.startsWith(QLatin1String("--sim-"))) {
            simArgs << QStringLiteral("--") + a.mid(6);
            // An option's value follows it unless it is another option.
            if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                simArgs << args[++i];
        } else {
            std::fprintf(stderr, "orv: unknown option %s\n\n%s", qPrintable(a), qPrintable(usage()));
            return 2;
        }
    }

#ifdef Q_OS_UNIX
    std::unique_ptr<orv::sim::PtyServer> simulator;
    if (simulate) {
        QString error;
        const auto config = orv::sim::parseSimOptions(simArgs, &error);
        if (!config) {
            std::fprintf(stderr, "orv: %s\n", qPrintable(error));
            return 2;
        }
        simulator = std::make_unique<orv::sim::PtyServer>(*config);
        if (!simulator->open(&error)) {
            std::fprintf(stderr, "orv: cannot start the simulated reader: %s\n", qPrintable(error));
            return 1;
        }
        // The reader answers on a thread of its own: the window's thread blocks
        // in the protocol's fixed sleeps.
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

    orv::State state;
    orv::QtEventPump pump;
    orv::QtPrompter prompter(pump);
    orv::QtSerialPort port;
    orv::Link link(state, port, prompter, pump, ports);
    orv::Program program(state, link);
    prompter.setParent(&program.window());
    program.window().show();
    const int rc = app.exec();
    if (state.comopen)
        link.closecomm();
    return rc;
}
