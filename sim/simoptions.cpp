#include "simoptions.h"

namespace orv::sim {

QString simOptionsHelp()
{
    return QStringLiteral(
        "Options:\n"
        "  --network            Network Mode On (default Off)\n"
        "  --address N[,N...]   reader address(es), 0 to 126 (default 0)\n"
        "  --ident TEXT         identification text\n"
        "  --baud N             pace answers as a line at N baud\n"
        "  --silent             never answer\n"
        "  --no-ack             never acknowledge (Network Mode On)\n"
        "  --junk-before-ack    send a stray character before each ACK\n"
        "  --char-delay MS      pause between answer characters\n"
        "  --refuse N           do not acknowledge the N-th command\n"
        "  --negative N         answer every N-th access record negatively\n");
}

std::optional<Line::Config> parseSimOptions(const QStringList& args, QString* error)
{
    Line::Config c;
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::optional<Line::Config>();
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](int lo, int hi, int* out) {
            if (i + 1 >= args.size())
                return false;
            bool ok = false;
            const int v = args[++i].toInt(&ok);
            if (!ok || v < lo || v > hi)
                return false;
            *out = v;
            return true;
        };
        if (a == QLatin1String("--network")) {
            c.netMode = true;
        } else if (a == QLatin1String("--address")) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("--address needs a value"));
            c.addresses.clear();
            for (const QString& part : args[++i].split(QLatin1Char(','))) {
                bool ok = false;
                const int v = part.toInt(&ok);
                if (!ok || v < 0 || v > 126)
                    return fail(QStringLiteral("bad address: %1").arg(part));
                c.addresses.append(v);
            }
        } else if (a == QLatin1String("--ident")) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("--ident needs a value"));
            c.ident = args[++i].toLatin1();
        } else if (a == QLatin1String("--baud")) {
            if (!value(1, 1'000'000, &c.baud))
                return fail(QStringLiteral("--baud needs a speed"));
        } else if (a == QLatin1String("--silent")) {
            c.faults.silent = true;
        } else if (a == QLatin1String("--no-ack")) {
            c.faults.noAck = true;
        } else if (a == QLatin1String("--junk-before-ack")) {
            c.faults.junkBeforeAck = 'X';
        } else if (a == QLatin1String("--char-delay")) {
            if (!value(0, 60'000, &c.faults.charDelayMs))
                return fail(QStringLiteral("--char-delay needs milliseconds"));
        } else if (a == QLatin1String("--refuse")) {
            if (!value(1, 1'000'000, &c.faults.refuseNth))
                return fail(QStringLiteral("--refuse needs a command number"));
        } else if (a == QLatin1String("--negative")) {
            if (!value(1, 1'000'000, &c.faults.negativeEvery))
                return fail(QStringLiteral("--negative needs a record count"));
        } else {
            return fail(QStringLiteral("unknown option: %1").arg(a));
        }
    }
    return c;
}

}  // namespace orv::sim
