// orv-sim: a simulated reader on a pseudo-terminal. Prints the device path as
// its first line, then one line per frame received ("RX" and hex bytes) and per
// answer sent ("TX"). Ends on SIGTERM or SIGINT.

#include "ptyserver.h"
#include "simoptions.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {
orv::sim::PtyServer* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

void printHex(const char* tag, const QByteArray& bytes)
{
    std::fprintf(stdout, "%s %s\n", tag, bytes.toHex(' ').toUpper().constData());
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orv-sim"));
    if (QCoreApplication::arguments().contains(QStringLiteral("--help"))) {
        std::fputs(qPrintable(QStringLiteral("Usage: orv-sim [options]\n") + orv::sim::simOptionsHelp()), stdout);
        return 0;
    }
    QString error;
    const auto config = orv::sim::parseSimOptions(QCoreApplication::arguments().mid(1), &error);
    if (!config) {
        std::fprintf(stderr, "orv-sim: %s\n\n%s", qPrintable(error), qPrintable(orv::sim::simOptionsHelp()));
        return 2;
    }
    orv::sim::PtyServer server(*config);
    if (!server.open(&error)) {
        std::fprintf(stderr, "orv-sim: cannot create a pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    server.withLine([](orv::sim::Line& line) {
        line.onFrame = [](const QByteArray& f) { printHex("RX", f); };
        line.onSend = [](const QByteArray& b) { printHex("TX", b); };
        return 0;
    });
    std::fprintf(stdout, "%s\n", qPrintable(server.devicePath()));
    std::fflush(stdout);
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    server.run();
    g_server = nullptr;
    return 0;
}
