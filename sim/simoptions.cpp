/*
 * Keeps the simulated reader's options in one table, registers them on a parser and turns the
 * parsed values into a Line::Config. A program calls addSimOptions first, then readCommandLine,
 * which adds help and version and parses, and last simConfig, which reads the values back.
 * addSimOptions and simConfig need the same prefix, because both build the option names from it.
 * Errors travel as text, in a CommandLineOutcome or through simConfig's error pointer.
 */
#include "simoptions.h"

#include "text/numbers.h"

#include <QCoreApplication>

#include <cstdio>

namespace orv::sim {

namespace {
struct SimOption {
    const char* name;
    const char* valueName;  ///< nullptr for a switch
    const char* description;
};

// simConfig looks these names up again as string literals, so a name changed here has to change
// there too: QCommandLineParser answers false for an option it does not know and only logs a
// warning.
const SimOption simOptions[] = {
    {"network", nullptr, "Network Mode On (default Off)."},
    {"address", "N[,N...]", "Reader address(es), 0 to 126 (default 0)."},
    {"ident", "TEXT", "Identification text."},
    {"baud", "N", "Pace answers as a line at N baud: 1200, 2400, 4800, 9600 or 19200."},
    {"silent", nullptr, "Never answer."},
    {"no-ack", nullptr, "Never acknowledge (Network Mode On)."},
    {"junk-before-ack", nullptr, "Send a stray character before each ACK."},
    {"char-delay", "MS", "Pause between answer characters, 0 to 60000 ms."},
    {"store-ms", "N", "Time to store an access record before answering it, 0 to 60000 ms."},
    {"refuse", "N", "Do not acknowledge the N-th command."},
    {"negative", "N", "Answer every N-th access record negatively."},
    {"junk-before-reply", nullptr,
     "Send a stray NUL before the text of every answer (after the ACK in Network Mode On)."},
    {"stop-after", "N", "Stop working after N answers: later commands are neither answered nor obeyed."},
    {"hang-up-after", "N", "Close the line at the first command after N answers, as a pulled cable does."},
    {"record-size", "N",
     "Record size the readers start with, 4 to 40 (default 8), as the QN/QNR general parameters set it; an access "
     "record whose ID has another length is answered N."},
    {"records", "ID:S[,ID:S...]", "Access records held from the start: an ID and a schedule number (0 to 255) each."},
    {"poll", "N:KIND[,N:KIND...]",
     "How the reader at address N answers a poll: eot (the default), soh, plain, garbled (no ACK), ack-only or "
     "silent."},
    {"reply-delay", "N:MS[,N:MS...]",
     "The reader at address N starts each answer MS ms late (0 to 60000), on top of its think time."},
    {"log", "TEXT[,TEXT...]",
     "Log records held from the start; %XX is the byte of hex value XX (%0D a CR, %2C a comma)."},
};
}  // namespace

int CommandLineOutcome::report(const QString& program) const
{
    switch (kind) {
    case Kind::Run:
        return -1;
    case Kind::Help:
    case Kind::Version:
        // fputs adds no line break, so the help and the version text have to bring their own.
        std::fputs(qPrintable(text), stdout);
        std::fflush(stdout);
        return 0;
    case Kind::Error:
        std::fprintf(stderr, "%s: %s\nRun %s --help for the options.\n", qPrintable(program), qPrintable(text),
                     qPrintable(program));
        return 2;
    }
    return 2;
}

CommandLineOutcome readCommandLine(QCommandLineParser& parser, const QStringList& arguments)
{
    // Help of our own: QCommandLineParser's adds --help-all, which promises the
    // window system's options that these programs do not list.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // parse() only records what is wrong, where process() would print and exit by itself, and it
    // works before an application object exists. A parse error wins over --help and --version
    // given beside it.
    if (!parser.parse(arguments))
        return CommandLineOutcome::error(parser.errorText());
    if (parser.isSet(help)) {
        // Before the application object exists the parser cannot name the program.
        QString text = parser.helpText();
        if (!arguments.isEmpty())
            text.replace(QLatin1String("<executable_name>"), arguments.first());
        return {CommandLineOutcome::Kind::Help, text};
    }
    if (parser.isSet(version))
        return {CommandLineOutcome::Kind::Version, QCoreApplication::applicationName() + QLatin1Char(' ')
                                                       + QCoreApplication::applicationVersion() + QLatin1Char('\n')};
    if (!parser.positionalArguments().isEmpty())
        return CommandLineOutcome::error(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    return {};
}

void addSimOptions(QCommandLineParser& parser, const QString& prefix)
{
    for (const SimOption& o : simOptions) {
        const QString name = prefix + QLatin1String(o.name);
        const QString description = QString::fromLatin1(o.description);
        // The value name decides the kind of option: with one the parser demands a value, without
        // one the option is a switch.
        parser.addOption(o.valueName ? QCommandLineOption(name, description, QString::fromLatin1(o.valueName))
                                     : QCommandLineOption(name, description));
    }
}

std::optional<Line::Config> simConfig(const QCommandLineParser& parser, const QString& prefix, QString* error)
{
    Line::Config c;
    // Cleared by the first bad value. Later options are still read, but bad() keeps the first
    // message and the configuration is dropped at the end.
    bool ok = true;
    auto isSet = [&](const char* name) { return parser.isSet(prefix + QLatin1String(name)); };
    // An option given twice counts with its last value, as value() returns that one; two lists are
    // not joined.
    auto value = [&](const char* name) { return parser.value(prefix + QLatin1String(name)); };
    auto bad = [&](const char* name, const QString& wanted) {
        if (ok && error)
            *error =
                QStringLiteral("Bad value '%1' for --%2%3: %4.").arg(value(name), prefix, QLatin1String(name), wanted);
        ok = false;
    };
    // A whole number from lo to hi, or a message naming the option.
    auto number = [&](const char* name, int lo, int hi, int* out, const QString& wanted) {
        // An option left out keeps the default that Line::Config gives the field.
        if (!isSet(name))
            return;
        const auto v = parseNumber(value(name), hi);
        // Only the upper limit goes to parseNumber, so the lower one is tested here: for
        // record-size, 3 is within 40 but refused because it is under 4.
        if (!v || *v < lo)
            return bad(name, wanted);
        *out = int(*v);
    };

    c.netMode = isSet("network");
    if (isSet("address")) {
        // A given list replaces the default addresses instead of adding to them: "3,5" leaves just
        // 3 and 5. A repeated address is appended again.
        c.addresses.clear();
        for (const QString& part : value("address").split(QLatin1Char(','))) {
            const auto v = parseNumber(part, 126);
            if (!v) {
                bad("address", QStringLiteral("reader addresses from 0 to 126, separated by commas"));
                break;
            }
            c.addresses.append(int(*v));
        }
    }
    if (isSet("ident"))
        c.ident = value("ident").toLatin1();
    if (isSet("baud")) {
        // The speeds a reader runs at, as the Communication screen offers them.
        const auto v = parseNumber(value("baud"), 19200);
        // The upper limit alone would let 5000 through, so the number also has to be one of the
        // five speeds.
        if (v && QList<qint64>{1200, 2400, 4800, 9600, 19200}.contains(*v))
            c.baud = int(*v);
        else
            bad("baud", QStringLiteral("1200, 2400, 4800, 9600 or 19200"));
    }
    c.faults.silent = isSet("silent");
    c.faults.noAck = isSet("no-ack");
    if (isSet("junk-before-ack"))
        c.faults.junkBeforeAck = 'X';
    number("char-delay", 0, 60'000, &c.faults.charDelayMs, QStringLiteral("milliseconds from 0 to 60000"));
    number("store-ms", 0, 60'000, &c.storeMs, QStringLiteral("milliseconds from 0 to 60000"));
    number("refuse", 1, 1'000'000, &c.faults.refuseNth, QStringLiteral("a command number from 1"));
    number("negative", 1, 1'000'000, &c.faults.negativeEvery, QStringLiteral("a record count from 1"));
    if (isSet("junk-before-reply"))
        c.faults.junkBeforeText = QByteArray(1, sim::JunkByte);
    number("stop-after", 1, 1'000'000, &c.faults.stopAfter, QStringLiteral("an answer count from 1"));
    number("hang-up-after", 1, 1'000'000, &c.faults.hangUpAfter, QStringLiteral("an answer count from 1"));
    number("record-size", 4, 40, &c.recordSize, QStringLiteral("a record length from 4 to 40"));
    if (isSet("records")) {
        // ID:S pairs; the ID is what stands before the last colon of a pair.
        for (const QString& part : value("records").split(QLatin1Char(','))) {
            const qsizetype colon = part.lastIndexOf(QLatin1Char(':'));
            // The colon needs an ID before it: position -1 (no colon) and 0 (empty ID) both end as
            // an error. "12:34:5" is split at its last colon into ID "12:34" and schedule 5.
            const auto schedule = colon > 0 ? parseNumber(part.mid(colon + 1), 255) : std::nullopt;
            if (!schedule) {
                bad("records", QStringLiteral("ID:schedule pairs with schedules from 0 to 255, separated by commas"));
                break;
            }
            c.accessRecords.append({part.left(colon).toLatin1(), int(*schedule)});
        }
    }
    if (isSet("poll")) {
        const QMap<QString, PollAnswer> kinds{
            {QStringLiteral("eot"), PollAnswer::Eot},          {QStringLiteral("soh"), PollAnswer::Soh},
            {QStringLiteral("plain"), PollAnswer::Plain},      {QStringLiteral("garbled"), PollAnswer::Garbled},
            {QStringLiteral("ack-only"), PollAnswer::AckOnly}, {QStringLiteral("silent"), PollAnswer::Silent}};
        for (const QString& part : value("poll").split(QLatin1Char(','))) {
            // The kind is all that follows the first colon: "5:soh" gives address 5 and Soh, while
            // "5" and "5:soh:x" fail the lookup with an empty kind and "soh:x". Kinds match in
            // lower case only. The address is not compared with c.addresses.
            const auto address = parseNumber(part.section(QLatin1Char(':'), 0, 0), 126);
            const QString kind = part.section(QLatin1Char(':'), 1);
            if (!address || !kinds.contains(kind)) {
                bad("poll", QStringLiteral("address:kind pairs, kinds eot, soh, plain, garbled, ack-only or silent"));
                break;
            }
            c.pollAnswers.insert(int(*address), kinds.value(kind));
        }
    }
    if (isSet("reply-delay")) {
        for (const QString& part : value("reply-delay").split(QLatin1Char(','))) {
            const auto address = parseNumber(part.section(QLatin1Char(':'), 0, 0), 126);
            const auto ms = parseNumber(part.section(QLatin1Char(':'), 1), 60'000);
            // Exactly one colon is required: "7:250" delays address 7 by 250 ms, while "7" and
            // "7:250:1" are refused whatever parseNumber makes of the rest.
            if (!address || !ms || part.count(QLatin1Char(':')) != 1) {
                bad("reply-delay", QStringLiteral("address:milliseconds pairs, addresses 0 to 126, 0 to 60000 ms"));
                break;
            }
            c.replyDelayMs.insert(int(*address), int(*ms));
        }
    }
    if (isSet("log")) {
        // The list is split before the percent codes are decoded, which is what lets %2C stand for
        // a comma inside a record: "A%2CB,C" gives "A,B" and "C". An empty value gives one empty
        // record.
        for (const QString& part : value("log").split(QLatin1Char(',')))
            c.logRecords.append(QByteArray::fromPercentEncoding(part.toLatin1()));
    }
    // A partly filled configuration is not handed out, which is why the loops above may stop
    // halfway through a list.
    if (!ok)
        return std::nullopt;
    return c;
}

}  // namespace orv::sim
