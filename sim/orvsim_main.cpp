// orv-sim: a simulated reader on a pseudo-terminal. Prints the device path as
// its first line, then one line per frame received ("RX" and hex bytes), per
// answer sent ("TX") and per chunk of bytes read from the line ("IN"). Ends on SIGTERM or SIGINT, or when its line hangs up;
// with --dump-records it then prints every access record the readers hold
// ("REC", the address in decimal and the record's bytes in hex) and every
// schedule ("SCH", the address, the schedule number and its day entries and
// associated schedule as digits). SIGUSR1 pulls the line out, as an unplugged
// adapter ("UNPLUGGED"); it is plugged in again on a new pseudo-terminal
// ("PLUGGED" and its device) after --replug-after MS, or at the next SIGUSR1.
// --link PATH names the line's device by a symbolic link that survives replugs.

#include "ptyserver.h"
#include "simoptions.h"
#include "text/numbers.h"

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

void onPull(int)
{
    if (g_server)
        g_server->pull();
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
    QCoreApplication::setApplicationVersion(QStringLiteral(ORV_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated reader on a pseudo-terminal: prints the device path as its first line, "
                       "then one line per frame received (RX), per answer sent (TX) and per chunk of bytes read (IN). "
                       "SIGUSR1 pulls the line "
                       "out as an unplugged adapter does (the pseudo-terminal goes; prints UNPLUGGED) and plugs it in "
                       "again on a new pseudo-terminal (prints PLUGGED and its device) after --replug-after, or at "
                       "the next SIGUSR1; the readers keep what they hold."));
    orv::sim::addSimOptions(parser);
    const QCommandLineOption dumpRecords(QStringLiteral("dump-records"),
                                         QStringLiteral("When ending, print the access records every reader holds "
                                                        "(REC, address, bytes in hex) and its schedules "
                                                        "(SCH, address, number, days and associated schedule)."));
    parser.addOption(dumpRecords);
    const QCommandLineOption linkPath(QStringLiteral("link"),
                                      QStringLiteral("Name the device also by a symbolic link at PATH (created, or "
                                                     "replaced when it is a link), which follows the line through "
                                                     "every replug, as a stable name follows a USB adapter."),
                                      QStringLiteral("PATH"));
    parser.addOption(linkPath);
    const QCommandLineOption replugAfter(QStringLiteral("replug-after"),
                                         QStringLiteral("A pulled line (SIGUSR1, or --hang-up-after) comes back on a "
                                                        "new pseudo-terminal MS milliseconds later, 0 to 600000."),
                                         QStringLiteral("MS"));
    parser.addOption(replugAfter);
    const int status =
        orv::sim::readCommandLine(parser, QCoreApplication::arguments()).report(QStringLiteral("orv-sim"));
    if (status >= 0)
        return status;
    QString error;
    const auto config = orv::sim::simConfig(parser, QString(), &error);
    if (!config)
        return orv::sim::CommandLineOutcome::error(error).report(QStringLiteral("orv-sim"));
    orv::sim::PtyServer server(*config);
    if (parser.isSet(linkPath))
        server.setLink(parser.value(linkPath));
    if (parser.isSet(replugAfter)) {
        const auto ms = orv::parseNumber(parser.value(replugAfter), 600'000);
        if (!ms)
            return orv::sim::CommandLineOutcome::error(
                       QStringLiteral("Bad value '%1' for --replug-after: milliseconds from 0 to 600000.")
                           .arg(parser.value(replugAfter)))
                .report(QStringLiteral("orv-sim"));
        server.setReplugAfterMs(int(*ms));
    }
    server.onPlug = [](const QString& device) {
        if (device.isEmpty())
            std::fprintf(stdout, "UNPLUGGED\n");
        else
            std::fprintf(stdout, "PLUGGED %s\n", qPrintable(device));
        std::fflush(stdout);
    };
    if (!server.open(&error)) {
        std::fprintf(stderr, "orv-sim: cannot create a pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    server.withLine([](orv::sim::Line& line) {
        line.onFrame = [](const QByteArray& f) { printHex("RX", f); };
        line.onSend = [](const QByteArray& b) { printHex("TX", b); };
        line.onReceive = [](const QByteArray& b) { printHex("IN", b); };
        return 0;
    });
    // The signals are taken before the device is printed: whoever reads the
    // device may signal at once.
    g_server = &server;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGUSR1, onPull);
    std::fprintf(stdout, "%s\n", qPrintable(server.devicePath()));
    std::fflush(stdout);
    server.run();
    g_server = nullptr;
    if (parser.isSet(dumpRecords)) {
        server.withLine([](orv::sim::Line& line) {
            for (int address : line.addresses()) {
                for (const QByteArray& record : line.reader(address).accessRecords)
                    std::fprintf(stdout, "REC %d %s\n", address, record.toHex(' ').toUpper().constData());
                for (const auto& [number, kept] : line.reader(address).schedules)
                    std::fprintf(stdout, "SCH %d %d %s\n", address, number, kept.constData());
            }
            return 0;
        });
        std::fflush(stdout);
    }
    return 0;
}
