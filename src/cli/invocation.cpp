/*
 * Turns the words typed after the program's name into a checked Invocation, or into help, version
 * or error text. A table of commands drives it: a first parse finds the command's words, a second
 * parse reads the options with those of that command added, and the values are then checked one by
 * one until the first error. The order counts, because later checks read fields that earlier ones
 * filled: the lines of a run copy the line settings and addresses, and the check for address 127
 * looks at the finished lines. Two public helpers decode address lists and escaped text, and a
 * third names output files by address.
 */
#include "cli/invocation.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "files/accesslist.h"
#include "link/commsettings.h"
#include "link/netport.h"
#include "text/numbers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace orv::cli {

namespace {

// One row of the command table. It holds plain pointers to literals so that the table can be
// constexpr; the text becomes a QString where it is used, through fromLatin1, so it has to stay
// within Latin-1.
struct CommandSpec {
    const char* name;       ///< the words that name it ("access download")
    const char* arguments;  ///< what follows the words, for the usage line ("FILE")
    Command command;
    const char* description;

    // Splits at single spaces, so "access download" gives two words. The number of words also
    // tells parseInvocation how many positional arguments to skip before the command's own
    // arguments begin.
    QStringList words() const { return QString::fromLatin1(name).split(QLatin1Char(' ')); }
};

// The arguments text is more than help: parseInvocation splits it at spaces and demands exactly
// that many arguments, so "FILE.csv OUT.txt" means two and "" means none. The order of the rows is
// the order in the help. A command whose name begins with all the words of another one would have
// to stand before it, as findCommand takes the first match.
constexpr CommandSpec commands[] = {
    {"identify", "", Command::Identify, "Check that the reader is there and read its identification."},
    {"clock get", "", Command::ClockGet, "Read the reader's date and time."},
    {"clock set", "", Command::ClockSet,
     "Set the reader's date and time: the PC clock, or the time given with --time."},
    {"send", "TEXT", Command::Send,
     "Send one command, framed for the network mode; TEXT may hold \\xNN escapes (\\x00 a NUL) and \\\\ for a "
     "backslash. In Network Mode On the reader must acknowledge it unless --no-ack. The row shows what the reader "
     "sent back (during the wait for the acknowledgement, or its reply with --reply)."},
    {"access download", "FILE", Command::AccessDownload,
     "Send the access list FILE to the reader, --record-size characters of each ID."},
    {"access upload", "FILE", Command::AccessUpload,
     "Read the reader's access list into FILE (with several addresses, FILE-N.txt for address N)."},
    {"access clear", "", Command::AccessClear,
     "Erase the reader's access list (address 127 in Network Mode On: every reader, with --yes)."},
    {"schedule download", "FILE", Command::ScheduleDownload, "Send the schedule file FILE to the reader."},
    {"log upload", "FILE", Command::LogUpload,
     "Read the reader's log into FILE (with several addresses, FILE-N.txt for address N)."},
    {"log clear", "", Command::LogClear,
     "Erase the reader's log (address 127 in Network Mode On: every reader, with --yes)."},
    {"scan", "", Command::Scan,
     "Check which addresses a reader answers at (Network Mode On), from --from to --to, and list the readers "
     "found (every address with --all)."},
    {"ports", "", Command::Ports,
     "List the serial ports present (device, stable name, description, maker, serial number); opens none."},
    {"access import", "FILE.csv OUT.txt", Command::AccessImport,
     "Make the access list OUT.txt from the spreadsheet file FILE.csv (columns by their header, or --columns); "
     "print every problem found, and write OUT.txt only when there is none (or only warnings, with "
     "--accept-warnings). Opens no port."},
    {"access export", "FILE.txt OUT.csv", Command::AccessExport,
     "Write the access list FILE.txt as the spreadsheet file OUT.csv (UTF-8, a header row). Opens no port."},
};

QString commandList()
{
    QString text;
    for (const CommandSpec& c : commands) {
        // The trim removes the space left at the end when a command takes no arguments, as in
        // "identify ".
        const QString usage =
            (QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.arguments)).trimmed();
        // The negative width pads the usage on the right to 22 characters, so short ones line
        // their descriptions up. A longer one, such as "access import FILE.csv OUT.txt" with 30,
        // is not cut and pushes its description to the right.
        text += QStringLiteral("  %1  %2\n").arg(usage, -22).arg(QString::fromLatin1(c.description));
    }
    return text;
}

// This limit and the two below go into the help text as well as into the range checks, so a change
// here keeps both in step.
constexpr int MaxLatencyMs = 10000;
constexpr int MaxWaitPortSeconds = 3600;
constexpr int MaxRetries = 10;

/// The commands that change what readers hold or do (not those that only read).
bool changesReaders(Command c)
{
    // A command not listed here counts as one that only reads. A new command that alters a reader
    // has to be added, or it would run at address 127 in Network Mode On without --yes.
    switch (c) {
    case Command::ClockSet:
    case Command::Send:
    case Command::AccessDownload:
    case Command::AccessClear:
    case Command::LogClear:
    case Command::ScheduleDownload:
        return true;
    default:
        return false;
    }
}

/// What is wrong with a serial server's URL that NetAddress does not take.
QString urlProblem(const QString& text)
{
    // Strict mode makes QUrl refuse malformed text instead of repairing it, so the message is
    // about what was typed.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("not a valid URL");
    if (url.host().isEmpty())
        return QStringLiteral("no host");
    if (url.port() < 1)
        return QStringLiteral("no port (HOST:PORT, PORT 1 to 65535)");
    if (url.hasQuery())
        return QStringLiteral("'?%1' is not understood").arg(url.query());
    // Reached when the URL is valid, has a host and a port and has no query, yet was refused, so
    // the message points at what else may stand in the URL, for example a path after the port.
    return QStringLiteral("only HOST:PORT may follow the scheme");
}

// The options that are accepted with each command. An option built with a value name as its last
// argument, such as "N", takes a value; one without, such as json, is a plain switch.
// withoutLineOptions relies on this difference for the options it removes. The names must not
// clash with those in CommandOptions, because the parser refuses a second option of the same name.
struct Options {
    // Only port needs the constructor, since its help text quotes the default port, which is known
    // at run time; the other options are built by their member initializers.
    explicit Options(const QString& defaultPort)
        : port{
            QStringLiteral("port"),
            QStringLiteral("The serial port's device or a serial server's URL (tcp://HOST:PORT, "
                           "rfc2217://HOST:PORT); default: port 1's, %1. Given more than once: each port a line with "
                           "the same settings, all lines at once.")
                .arg(defaultPort),
            QStringLiteral("DEV|URL")}
    {
    }
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Displays this help (after a command: the command's help).")};
    QCommandLineOption port;
    QCommandLineOption baud{QStringLiteral("baud"),
                            QStringLiteral("Line speed: %1 (default 9600).").arg(baudRatesText(QStringLiteral(" or "))),
                            QStringLiteral("N")};
    QCommandLineOption parity{QStringLiteral("parity"), QStringLiteral("Parity: N, E or O (default N)."),
                              QStringLiteral("N|E|O")};
    QCommandLineOption dataBits{QStringLiteral("data-bits"), QStringLiteral("Data bits: 7 or 8 (default 8)."),
                                QStringLiteral("7|8")};
    QCommandLineOption network{QStringLiteral("network"),
                               QStringLiteral("Network Mode: on (readers addressed on a multidrop line) or off "
                                              "(one reader; the default)."),
                               QStringLiteral("on|off")};
    QCommandLineOption address{QStringLiteral("address"),
                               QStringLiteral("Reader addresses, 0 to 127: 5, 3,5,9, 1-20 or a mix (default 0); "
                                              "the command runs once per address, in order. 127 is every reader."),
                               QStringLiteral("LIST")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("One JSON object per address and line.")};
    QCommandLineOption trace{QStringLiteral("trace"), QStringLiteral("Write every byte on the line to FILE."),
                             QStringLiteral("FILE")};
    QCommandLineOption traceMax{QStringLiteral("trace-max"),
                                QStringLiteral("Keep the trace within MB megabytes (1 to 100000): the oldest events "
                                               "are dropped, and the trace says where."),
                                QStringLiteral("MB")};
    QCommandLineOption yes{QStringLiteral("yes"),
                           QStringLiteral("Answer the confirmations with yes (a command that changes readers at "
                                          "address 127, every reader in Network Mode On; replacing a file); "
                                          "without it they are answered no.")};
    QCommandLineOption quiet{QStringLiteral("quiet"), QStringLiteral("No progress on standard error.")};
    QCommandLineOption latency{QStringLiteral("latency"),
                               QStringLiteral("The time in milliseconds, 0 to %1, the line adds to every reply "
                                              "(instead of the one measured for a serial server).")
                                   .arg(MaxLatencyMs),
                               QStringLiteral("MS")};
    QCommandLineOption waitPort{QStringLiteral("wait-port"),
                                QStringLiteral("Wait up to SECONDS (1 to %1) for a device that is missing or a "
                                               "server that cannot be reached: at the start, and before the next "
                                               "address once the port was lost.")
                                    .arg(MaxWaitPortSeconds),
                                QStringLiteral("SECONDS")};
    QCommandLineOption retries{QStringLiteral("retries"),
                               QStringLiteral("Run the command at an address again, up to N times (0 to %1), when "
                                              "the reader timed out or the port was lost.")
                                   .arg(MaxRetries),
                               QStringLiteral("N")};
    QCommandLineOption site{QStringLiteral("site"),
                            QStringLiteral("Run the command on every line of the site that FILE names (an INI file: "
                                           "[site] with its name, then a section a line with port, network, baud, "
                                           "parity, data-bits, address and name), all lines at once."),
                            QStringLiteral("FILE")};
    QCommandLineOption logDir{QStringLiteral("log-dir"),
                              QStringLiteral("log upload with --site: append each reader's log to "
                                             "DIR/SITE/LINE-ADDRESS/YYYY-MM-DD.txt (today's date), instead of FILE."),
                              QStringLiteral("DIR")};
    // What a run of several lines gives each of its workers.
    QCommandLineOption worker{QStringLiteral("worker"), QStringLiteral("The line this worker runs."),
                              QStringLiteral("NAME")};
    QCommandLineOption workerSite{QStringLiteral("worker-site"), QStringLiteral("The site of the worker's line."),
                                  QStringLiteral("NAME")};
    QCommandLineOption workerDate{QStringLiteral("worker-date"), QStringLiteral("The date of the run's log files."),
                                  QStringLiteral("YYYY-MM-DD")};

    void addTo(QCommandLineParser& p)
    {
        // Hidden options are still parsed, they are just left out of the help. The flag has to be
        // set before addOptions, which hands copies to the parser; this is also why addTo is not
        // const here.
        for (QCommandLineOption* o : {&worker, &workerSite, &workerDate})
            o->setFlags(QCommandLineOption::HiddenFromHelp);
        p.addOptions({help, port,  baud,    parity,   dataBits, network, address, json,   trace,      traceMax,
                      yes,  quiet, latency, waitPort, retries,  site,    logDir,  worker, workerSite, workerDate});
    }
};

// Options that belong to particular commands. They are registered just for the command found, so
// "identify --verify" ends as an unknown option instead of being ignored.
struct CommandOptions {
    QCommandLineOption time{QStringLiteral("time"), QStringLiteral("The time to set instead of the PC clock."),
                            QStringLiteral("YYYY-MM-DD HH:MM:SS")};
    QCommandLineOption noAck{QStringLiteral("no-ack"), QStringLiteral("Do not wait for an acknowledgement.")};
    QCommandLineOption reply{QStringLiteral("reply"),
                             QStringLiteral("Wait for the reader's reply, framed for the network mode (Network Mode "
                                            "On: ACK, then up to ETX; Off: up to CR), 250 ms allowed for each "
                                            "character.")};
    QCommandLineOption recordSize{QStringLiteral("record-size"),
                                  QStringLiteral("The reader's record length, 4 to 18 (the characters of each ID "
                                                 "it stores)."),
                                  QStringLiteral("N")};
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("Read the list back afterwards and compare it with the one sent, by ID: "
                                             "missing, extra and changed records.")};
    QCommandLineOption pace{QStringLiteral("pace"),
                            QStringLiteral("fixed: 250 ms after each record (the default); answer (Network Mode On): "
                                           "the next record as soon as the reader has answered, the fixed pause "
                                           "from its first negative answer or late reply on."),
                            QStringLiteral("fixed|answer")};
    QCommandLineOption from{QStringLiteral("from"), QStringLiteral("First address to check (default 0)."),
                            QStringLiteral("A")};
    QCommandLineOption to{QStringLiteral("to"), QStringLiteral("Last address to check (default 126)."),
                          QStringLiteral("B")};
    QCommandLineOption all{QStringLiteral("all"),
                           QStringLiteral("A row for every address checked, not only for the readers found.")};
    QCommandLineOption columns{QStringLiteral("columns"),
                               QStringLiteral("What the columns hold, from the first on: id, name, schedule or - (a "
                                              "column passed over), e.g. id,name,schedule; instead of the header "
                                              "row's names."),
                               QStringLiteral("LIST")};
    QCommandLineOption acceptWarnings{QStringLiteral("accept-warnings"),
                                      QStringLiteral("Write OUT.txt also when the file has warnings (a name cut "
                                                     "to 30 characters).")};

    void addTo(QCommandLineParser& p, Command c) const
    {
        // Keep this in step with the switch near the end of parseInvocation: an option may be
        // queried there only for a command that registers it here, as the parser does not know it
        // otherwise. The record size is registered for three commands, and the same three share a
        // case there.
        switch (c) {
        case Command::ClockSet:
            p.addOption(time);
            break;
        case Command::Send:
            p.addOptions({noAck, reply});
            break;
        case Command::AccessDownload:
            p.addOptions({recordSize, verify, pace});
            break;
        case Command::AccessUpload:
            p.addOption(recordSize);
            break;
        case Command::Scan:
            p.addOptions({from, to, all});
            break;
        case Command::AccessImport:
            p.addOptions({columns, recordSize, acceptWarnings});
            break;
        default:
            break;
        }
    }
};

ParseOutcome error(const QString& text)
{
    // The invocation inside the outcome keeps its default values, so callers have to look at the
    // kind before using it.
    ParseOutcome o;
    o.kind = ParseOutcome::Kind::Error;
    o.text = text;
    return o;
}

ParseOutcome help(QCommandLineParser& parser, const QString& invoked, const QString& program)
{
    // Here invoked is the first argument as received and program is its file name. With
    // "/usr/bin/orvctl" the line "Usage: /usr/bin/orvctl [options]" becomes "Usage: orvctl
    // [options]".
    ParseOutcome o;
    o.kind = ParseOutcome::Kind::Help;
    // The usage line names the program as a person types it, not its path.
    o.text = parser.helpText();
    // Qt writes this placeholder into the usage line when there is no application object to take
    // the name from; otherwise it writes the first argument, which the next replacement deals
    // with.
    o.text.replace(QLatin1String("<executable_name>"), program);
    o.text.replace(QStringLiteral("Usage: ") + invoked + QLatin1Char(' '),
                   QStringLiteral("Usage: ") + program + QLatin1Char(' '));
    return o;
}

// The command whose words the positional arguments begin with.
const CommandSpec* findCommand(const QStringList& positional)
{
    for (const CommandSpec& c : commands) {
        const QStringList words = c.words();
        // The size is compared first, so that "clock" alone does not match "clock get". The
        // comparison is case-sensitive and wants the words side by side at the start; whatever
        // follows them is left for the second parse.
        if (positional.size() >= words.size() && positional.mid(0, words.size()) == words)
            return &c;
    }
    return nullptr;
}

std::optional<int> numberIn(const QString& text, int lo, int hi)
{
    // The upper bound is handed to parseNumber and the lower one is checked here. Blanks around
    // the number are allowed, which is what lets an address list be written as "3, 5".
    const auto v = parseNumber(text.trimmed(), hi);
    if (!v || *v < lo)
        return std::nullopt;
    return int(*v);
}

/// The options a worker is given for its line, which the arguments of the
/// run it belongs to lose: those of the line, and the worker's own.
const QStringList LineOptions{QStringLiteral("port"),        QStringLiteral("site"),       QStringLiteral("address"),
                              QStringLiteral("baud"),        QStringLiteral("parity"),     QStringLiteral("data-bits"),
                              QStringLiteral("network"),     QStringLiteral("trace"),      QStringLiteral("worker"),
                              QStringLiteral("worker-site"), QStringLiteral("worker-date")};

/// The arguments (the program left out) without the line options and their
/// values; everything after "--" is kept as it is.
QStringList withoutLineOptions(const QStringList& arguments)
{
    QStringList kept;
    // Starts at 1 to leave out the program's name. For example, "--port A --port=B --json access
    // download f" keeps "--json access download f": the first option goes together with the
    // argument after it, the second goes alone.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // After "--" the parser treats what follows as positional, so a file or text that looks
        // like an option must not be taken for one here. The "--" itself is kept too, so that the
        // worker reads the rest in the same way.
        if (a == QLatin1String("--")) {
            kept << arguments.mid(i);
            break;
        }
        // A match needs the whole name, followed by nothing or by "=". A plain prefix test would
        // be wrong: "--trace-max" begins with "--trace" but has to stay, because it is not one of
        // the line options.
        const bool dropped = std::any_of(LineOptions.begin(), LineOptions.end(), [&a](const QString& name) {
            return a == QLatin1String("--") + name || a.startsWith(QLatin1String("--") + name + QLatin1Char('='));
        });
        if (!dropped) {
            kept << a;
            continue;
        }
        // Skipping the next argument is right because each name in LineOptions takes a value. A
        // plain switch added to that list would make this swallow an unrelated argument.
        if (!a.contains(QLatin1Char('=')))
            ++i;  // its value
    }
    return kept;
}

/// The lines of a run of several (--port more than once, or --site), the
/// worker's line, and the dated log files; the usage error when one is wrong.
std::optional<ParseOutcome> readLines(const QCommandLineParser& parser, const Options& options,
                                      const QStringList& ports, const QStringList& arguments, Invocation& inv)
{
    // A worker gets the names and the date of the run it belongs to, instead of working them out
    // again. If the date is absent or malformed, logDate stays invalid and is replaced below when
    // --log-dir is used.
    if (parser.isSet(options.worker)) {
        inv.lineName = parser.value(options.worker);
        inv.siteName = parser.value(options.workerSite);
        inv.logDate = QDate::fromString(parser.value(options.workerDate), Qt::ISODate);
    }
    // The line settings and addresses given as options are the starting values of each line, so
    // inv.comm and inv.addresses must be filled before this function is called.
    LineSpec defaults;
    defaults.comm = inv.comm;
    defaults.addresses = inv.addresses;
    if (parser.isSet(options.site)) {
        QString why;
        const std::optional<Site> site = readSite(parser.value(options.site), defaults, &why);
        if (!site)
            return error(why);
        inv.siteName = site->name;
        inv.lines = site->lines;
    } else if (ports.size() > 1) {
        // Two or more ports make a run of several lines; a single one leaves inv.lines empty and
        // is run from inv.port. The device serves as the line's name, and the tag counts from 1:
        // with ports A and B the tags are "1" and "2".
        for (qsizetype i = 0; i < ports.size(); ++i) {
            LineSpec line = defaults;
            line.port = ports.at(i);
            line.name = ports.at(i);
            line.tag = QString::number(i + 1);
            inv.lines << line;
        }
        // Checked once the list is complete, since the question is whether entries in it name the
        // same line.
        if (const QString same = sameLineProblem(inv.lines); !same.isEmpty())
            return error(QStringLiteral("--port: ") + same);
    }
    if (parser.isSet(options.logDir)) {
        inv.logDir = parser.value(options.logDir);
        if (inv.logDir.isEmpty())
            return error(QStringLiteral("--log-dir needs a folder"));
        if (inv.command != Command::LogUpload)
            return error(QStringLiteral("--log-dir goes with log upload only"));
        // The site's name comes from the site file or, in a worker, from --worker-site. --log-dir
        // itself stays among the arguments passed on, so a worker goes through this check too and
        // needs that name.
        if (inv.siteName.isEmpty())
            return error(QStringLiteral("--log-dir needs --site FILE: the site's and lines' names make the folders"));
        // A date handed over with --worker-date is kept, so workers that start before and after
        // midnight still write to files of the same date.
        if (!inv.logDate.isValid())
            inv.logDate = QDate::currentDate();
    }
    // Left empty for a run on one line, which starts from inv.port and needs no arguments to pass
    // on.
    if (!inv.lines.isEmpty())
        inv.workerArguments = withoutLineOptions(arguments);
    return std::nullopt;
}

}  // namespace

// Gives the addresses in the order written, without repeats: "5,1-3,2" gives 5, 1, 2, 3. One bad
// part makes the whole list fail, so no command runs on half of what was asked. An empty or blank
// text fails as well.
std::optional<QList<int>> parseAddressList(const QString& text)
{
    QList<int> list;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    for (const QString& part : text.split(QLatin1Char(','))) {
        // A single number is treated as a range whose two ends are the same: "5" splits into one
        // piece, which is both first and last. "1-2-3" splits into three and is refused, as is a
        // range that runs backwards, such as "9-3".
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2)
            return std::nullopt;
        const auto first = numberIn(ends.first(), 0, 127);
        const auto last = numberIn(ends.last(), 0, 127);
        if (!first || !last || *first > *last)
            return std::nullopt;
        for (int a = *first; a <= *last; ++a) {
            // Without this test "1-3,2" would run the command twice at address 2. The list cannot
            // grow beyond 128 entries, so the linear search costs little.
            if (!list.contains(a))
                list.append(a);
        }
    }
    return list;
}

// Makes the bytes of a command from typed text. Characters up to U+00FF become the one byte of the
// same value, not UTF-8, so "é" gives E9. On failure the reason is written through error without a
// null test, so the caller has to pass a valid pointer.
std::optional<QByteArray> parseEscapes(const QString& text, QString* error)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character such as "€" (U+20AC) has no single-byte value here; cutting it down to its
        // low byte would send AC without a word.
        if (c.unicode() > 0xFF) {
            *error = QStringLiteral("TEXT: '%1' is no single byte; write it as \\xNN").arg(c);
            return std::nullopt;
        }
        if (c != QLatin1Char('\\')) {
            bytes.append(char(c.unicode()));
            continue;
        }
        // The doubled backslash is looked at before the hex form, and both characters are
        // consumed. The text \\x41 therefore gives a backslash followed by the letters x41, not
        // the byte 41.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\')) {
            bytes.append('\\');
            ++i;
            continue;
        }
        // For an escape starting at i, the digits stand at i + 2 and i + 3. Near the end of the
        // text mid returns fewer characters or none, so no index runs out of range; the size test
        // below catches that case.
        const QString hex = text.mid(i + 2, 2);
        const auto isHex = [](QChar h) {
            const char l = h.toLower().toLatin1();
            return (l >= '0' && l <= '9') || (l >= 'a' && l <= 'f');
        };
        // The digits are tested one by one because toInt alone is more lenient, for instance about
        // a sign. The x has to be lower case, while the digits may be of either case.
        if (text.mid(i + 1, 1) != QLatin1String("x") || hex.size() != 2 || !isHex(hex.at(0)) || !isHex(hex.at(1))) {
            *error = QStringLiteral("TEXT: bad escape at '%1': \\xNN takes two hex digits, \\\\ is a backslash")
                         .arg(text.mid(i, 4));
            return std::nullopt;
        }
        const int value = hex.toInt(nullptr, 16);
        bytes.append(char(value));
        // Moves to the last character of the escape; the loop's own step goes past it. In A\x0DB
        // the backslash is at 1, this makes i 4, and reading goes on with the B at 5.
        i += 3;
    }
    return bytes;
}

// Keeps the files of several addresses apart: "logs/list.txt" at address 5 becomes
// "logs/list-5.txt", and "list" becomes "list-5". With one address the name is used as given.
QString fileForAddress(const QString& file, int address, bool several)
{
    if (!several)
        return file;
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    // The extra 1 is the dot. Cutting the text itself, instead of putting a path together again,
    // keeps the folder as typed. Only the last suffix counts, so "a.tar.gz" becomes "a.tar-5.gz".
    const QString base = suffix.isEmpty() ? file : file.chopped(suffix.size() + 1);
    return base + QStringLiteral("-%1").arg(address) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Expects the program's name as the first argument. Problems are returned as an outcome and not
// printed; the first one found ends the work, so a user with two mistakes sees them one after the
// other.
ParseOutcome parseInvocation(const QStringList& arguments, const QString& defaultPort)
{
    const QString program = arguments.isEmpty() ? QStringLiteral("orvctl") : QFileInfo(arguments.first()).fileName();
    Options options(defaultPort);
    const CommandOptions commandOptions;

    // First reading: the options before the command, and the command's words.
    QCommandLineParser first;
    // Parsing stops taking options at the first word that is not one. The options of a command,
    // which this parser does not know, then end up among the positional arguments instead of
    // failing as unknown before the command has been found.
    first.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    first.setApplicationDescription(
        QStringLiteral("Reader operations from the command line: the same framing, pauses and replies as the "
                       "window. One result row per address on standard output.\n"
                       "Exit status: 0 every address succeeded, 1 a reader failed, 2 a usage error, "
                       "3 the port cannot be opened, 130 SIGINT, 143 SIGTERM, 129 SIGHUP (the transfer that "
                       "ran stopped after its record, its row marked interrupted).\n\nCommands:\n")
        + commandList());
    options.addTo(first);
    // Registered with the first parser only. After a command's words --version is therefore an
    // unknown option.
    const QCommandLineOption version = first.addVersionOption();
    first.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command and its arguments."),
                                QStringLiteral("COMMAND ..."));
    if (!first.parse(arguments))
        return error(first.errorText());
    const QStringList positional = first.positionalArguments();
    // Help and version are answered here just when no command was named. "--help clock get" has
    // positional words, so it goes on to the second parse and shows that command's help.
    if (positional.isEmpty()) {
        if (first.isSet(options.help))
            return help(first, arguments.value(0), program);
        if (first.isSet(version))
            return {ParseOutcome::Kind::Version,
                    QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                        + QLatin1Char('\n'),
                    {}};
        return error(QStringLiteral("no command given (%1 --help lists the commands)").arg(program));
    }
    const CommandSpec* entry = findCommand(positional);
    if (!entry) {
        // These words start commands of two words, so the message quotes the second word too:
        // "clock stop" is reported whole, while "foo bar" is reported as 'foo'. A bare "clock" is
        // quoted alone.
        const bool group = QStringList{QStringLiteral("clock"), QStringLiteral("access"), QStringLiteral("schedule"),
                                       QStringLiteral("log")}
                               .contains(positional.first());
        const QString asked = group ? positional.mid(0, 2).join(QLatin1Char(' ')) : positional.first();
        return error(QStringLiteral("unknown command '%1' (%2 --help lists the commands)").arg(asked, program));
    }

    // Second reading: every option, before or after the command's words.
    QCommandLineParser parser;
    const QString description = QString::fromLatin1(entry->description);
    const QString argument = QString::fromLatin1(entry->arguments);
    parser.setApplicationDescription(description);
    options.addTo(parser);
    commandOptions.addTo(parser, entry->command);
    const QString words = QString::fromLatin1(entry->name);
    // Registered so that the usage line shows the command's words before its arguments; the parser
    // does not check them, findCommand has done that.
    parser.addPositionalArgument(words, description, words);
    const QStringList argumentWords = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // When a command has two files, the prefix OUT in the table decides which of them the help
    // describes as written.
    if (argumentWords.size() > 1) {
        for (const QString& a : argumentWords)
            parser.addPositionalArgument(a, a.startsWith(QLatin1String("OUT")) ? QStringLiteral("The file written.")
                                                                               : QStringLiteral("The file read."));
    } else if (!argument.isEmpty()) {
        parser.addPositionalArgument(argument, argument == QLatin1String("TEXT") ? QStringLiteral("The command text.")
                                                                                 : QStringLiteral("The file."));
    }
    if (!parser.parse(arguments))
        return error(parser.errorText());
    // Answered before the arguments are counted, so "access download --help" works without a file.
    if (parser.isSet(options.help))
        return help(parser, arguments.value(0), program);

    ParseOutcome out;
    Invocation& inv = out.invocation;
    inv.command = entry->command;
    inv.name = words;
    // The second parser also takes options standing between or after the words, so what remains
    // here are the true positional arguments. The command's words are still at the front, as
    // findCommand matched them there, and are skipped by their number.
    const QStringList args = parser.positionalArguments().mid(entry->words().size());
    // Log upload into the dated files of --log-dir takes no file.
    const bool dated = parser.isSet(options.logDir) && entry->command == Command::LogUpload;
    // With --log-dir a log upload wants no argument at all, so a FILE given as well is reported as
    // unexpected instead of being ignored.
    const int wanted = dated ? 0 : int(argumentWords.size());
    if (args.size() < wanted)
        return error(QStringLiteral("%1 needs %2 (%3 %1 --help)").arg(words, argument, program));
    if (args.size() > wanted)
        return error(QStringLiteral("unexpected argument '%1' after %2").arg(args.at(wanted), words));

    // The default port goes through the same checks below as a port given by hand. Unlike the
    // single-valued options, where the last one given counts, every --port is kept.
    const QStringList ports = parser.isSet(options.port) ? parser.values(options.port) : QStringList{defaultPort};
    if (parser.isSet(options.site) && parser.isSet(options.port))
        return error(QStringLiteral("--site and --port do not go together: the site file names each line's port"));
    // A worker is given a single line. Refusing several ports or a site here keeps it from
    // becoming a run of several lines itself.
    if (parser.isSet(options.worker) && (ports.size() > 1 || parser.isSet(options.site)))
        return error(QStringLiteral("--worker runs one line"));
    for (const QString& port : ports) {
        if (port.isEmpty())
            return error(QStringLiteral("--port needs a device"));
        if (const QString problem = PortMap::deviceProblem(port); !problem.isEmpty())
            return error(QStringLiteral("--port: the device name is not usable: ") + problem);
        // Applies only to names that NetAddress takes for a network device; urlProblem is then
        // asked for the reason, because parse tells merely that it failed.
        if (NetAddress::isNetDevice(port) && !NetAddress::parse(port))
            return error(QStringLiteral("--port %1: %2; a serial server is tcp://HOST:PORT or rfc2217://HOST:PORT")
                             .arg(port, urlProblem(port)));
    }
    inv.port = ports.first();
    if (parser.isSet(options.baud)) {
        // The first and last rates only bound the number; a value between two listed rates passes
        // numberIn and is refused by the test of the list that follows.
        const auto baud = numberIn(parser.value(options.baud), BaudRates.first(), BaudRates.last());
        if (!baud || !BaudRates.contains(*baud))
            return error(QStringLiteral("--baud %1: the line speeds are %2")
                             .arg(parser.value(options.baud), baudRatesText(QStringLiteral(" and "))));
        inv.comm.baud = *baud;
    }
    if (parser.isSet(options.parity)) {
        // Either case is accepted, and the upper-case letter is what gets stored. The error
        // message quotes the text as it was typed.
        const QString p = parser.value(options.parity).toUpper();
        if (p != QLatin1String("N") && p != QLatin1String("E") && p != QLatin1String("O"))
            return error(QStringLiteral("--parity %1: N, E or O").arg(parser.value(options.parity)));
        inv.comm.parity = p.at(0).toLatin1();
    }
    if (parser.isSet(options.dataBits)) {
        const QString d = parser.value(options.dataBits);
        if (d != QLatin1String("7") && d != QLatin1String("8"))
            return error(QStringLiteral("--data-bits %1: 7 or 8").arg(d));
        inv.comm.dataBits = d.toInt();
    }
    if (parser.isSet(options.network)) {
        const QString n = parser.value(options.network).toLower();
        if (n != QLatin1String("on") && n != QLatin1String("off"))
            return error(QStringLiteral("--network %1: on or off").arg(parser.value(options.network)));
        inv.comm.netModeOn = n == QLatin1String("on");
    }
    if (parser.isSet(options.address)) {
        const auto list = parseAddressList(parser.value(options.address));
        if (!list)
            return error(QStringLiteral("--address %1: reader addresses 0 to 127, as 5, 3,5,9, 1-20 or a mix")
                             .arg(parser.value(options.address)));
        inv.addresses = *list;
    }
    inv.json = parser.isSet(options.json);
    inv.yes = parser.isSet(options.yes);
    inv.quiet = parser.isSet(options.quiet);
    if (parser.isSet(options.trace)) {
        inv.trace = parser.value(options.trace);
        if (inv.trace.isEmpty())
            return error(QStringLiteral("--trace needs a file"));
    }
    if (parser.isSet(options.traceMax)) {
        const auto mb = numberIn(parser.value(options.traceMax), 1, 100000);
        if (!mb)
            return error(
                QStringLiteral("--trace-max %1: megabytes from 1 to 100000").arg(parser.value(options.traceMax)));
        // Depends on --trace having been read just above; the order of the two options on the
        // command line does not matter.
        if (inv.trace.isEmpty())
            return error(QStringLiteral("--trace-max needs --trace FILE"));
        inv.traceMaxMb = *mb;
    }

    if (parser.isSet(options.latency)) {
        const auto ms = numberIn(parser.value(options.latency), 0, MaxLatencyMs);
        if (!ms)
            return error(QStringLiteral("--latency %1: milliseconds from 0 to %2")
                             .arg(parser.value(options.latency))
                             .arg(MaxLatencyMs));
        inv.latencyMs = *ms;
    }
    if (parser.isSet(options.waitPort)) {
        const auto seconds = numberIn(parser.value(options.waitPort), 1, MaxWaitPortSeconds);
        if (!seconds)
            return error(QStringLiteral("--wait-port %1: seconds from 1 to %2")
                             .arg(parser.value(options.waitPort))
                             .arg(MaxWaitPortSeconds));
        inv.waitPortSeconds = *seconds;
    }
    if (parser.isSet(options.retries)) {
        const auto n = numberIn(parser.value(options.retries), 0, MaxRetries);
        if (!n)
            return error(QStringLiteral("--retries %1: a number from 0 to %2")
                             .arg(parser.value(options.retries))
                             .arg(MaxRetries));
        inv.retries = *n;
    }
    // Has to come after the line options and --address are stored, as they are the defaults it
    // copies into each line, and before the check for address 127, which needs the lines.
    if (const std::optional<ParseOutcome> wrong = readLines(parser, options, ports, arguments, inv))
        return *wrong;
    // The global address reaches every reader on the line at once: a command
    // that changes readers goes there only when asked for outright.
    if (changesReaders(inv.command) && !inv.yes) {
        // A run on one line is judged by inv.comm and inv.addresses, a run of several by each
        // line's own values, because a site file can set the mode and the addresses line by line.
        // With Network Mode off, 127 is not held back.
        if (inv.lines.isEmpty() && inv.comm.netModeOn && inv.addresses.contains(127))
            return error(QStringLiteral("address 127 sends to every reader on the line; add --yes to do so"));
        for (const LineSpec& line : inv.lines) {
            if (line.comm.netModeOn && line.addresses.contains(127) && inv.command != Command::Scan)
                return error(QStringLiteral("line %1: address 127 sends to every reader on the line; add --yes to do "
                                            "so")
                                 .arg(line.name));
        }
    }

    // With no arguments wanted args is empty and first() must not be called; the file then stays
    // unset.
    if (wanted)
        inv.file = args.first();
    if (wanted > 1)
        inv.output = args.at(1);
    switch (inv.command) {
    case Command::ClockSet:
        if (parser.isSet(commandOptions.time)) {
            const QDateTime t =
                QDateTime::fromString(parser.value(commandOptions.time), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!t.isValid())
                return error(QStringLiteral("--time '%1': a date and time as \"YYYY-MM-DD HH:MM:SS\"")
                                 .arg(parser.value(commandOptions.time)));
            inv.time = t;
        }
        break;
    case Command::Send: {
        QString why;
        // The TEXT argument was stored as the file by the general code above. It is decoded from
        // there, and the field is cleared afterwards so that a send carries no file name.
        const auto text = parseEscapes(inv.file, &why);
        if (!text)
            return error(why);
        // An argument of "" counts as present, so it gets past the counting of arguments and is
        // caught here.
        if (text->isEmpty())
            return error(QStringLiteral("send needs a command text"));
        inv.text = *text;
        inv.file.clear();
        inv.noAck = parser.isSet(commandOptions.noAck);
        inv.reply = parser.isSet(commandOptions.reply);
        if (inv.reply && inv.noAck)
            return error(QStringLiteral("send: --reply waits for the reader's answer; --no-ack does not go with it"));
        break;
    }
    case Command::AccessDownload:
    case Command::AccessUpload:
    case Command::AccessImport:
        // The three commands share the range check, but only the download insists on the option.
        // For the upload and the import inv.recordSize keeps its initial value when the option is
        // left out.
        if (parser.isSet(commandOptions.recordSize)) {
            const auto size =
                numberIn(parser.value(commandOptions.recordSize), access::MinRecordLength, access::MaxRecordSize);
            if (!size)
                return error(QStringLiteral("--record-size %1: a record length from %2 to %3")
                                 .arg(parser.value(commandOptions.recordSize))
                                 .arg(access::MinRecordLength)
                                 .arg(access::MaxRecordSize));
            inv.recordSize = *size;
        } else if (inv.command == Command::AccessDownload) {
            return error(QStringLiteral("access download needs --record-size N, the reader's record length (%1 to %2)")
                             .arg(access::MinRecordLength)
                             .arg(access::MaxRecordSize));
        }
        if (inv.command == Command::AccessImport) {
            if (parser.isSet(commandOptions.columns)) {
                QString why;
                // An empty result means the list was refused, with the reason in why. Without
                // --columns the field is not touched.
                inv.columns = access::parseCsvColumns(parser.value(commandOptions.columns), &why);
                if (!inv.columns)
                    return error(QStringLiteral("--columns %1: %2").arg(parser.value(commandOptions.columns), why));
            }
            inv.acceptWarnings = parser.isSet(commandOptions.acceptWarnings);
        }
        if (inv.command == Command::AccessDownload) {
            inv.verify = parser.isSet(commandOptions.verify);
            // Leaving the option out and writing "fixed" take the same path, and inv.pace then
            // keeps its initial value; any word other than these two is an error.
            const QString pace =
                parser.isSet(commandOptions.pace) ? parser.value(commandOptions.pace) : QStringLiteral("fixed");
            if (pace == QLatin1String("answer"))
                inv.pace = Pacing::Answer;
            else if (pace != QLatin1String("fixed"))
                return error(QStringLiteral("--pace %1: fixed or answer").arg(pace));
            if (inv.pace == Pacing::Answer && !inv.comm.netModeOn)
                return error(QStringLiteral("--pace answer needs --network on (a direct line keeps the fixed pause)"));
        }
        break;
    case Command::Scan: {
        if (inv.lines.isEmpty() && !inv.comm.netModeOn)
            return error(QStringLiteral("scan needs --network on (a direct line has one reader)"));
        for (const LineSpec& line : inv.lines) {
            if (!line.comm.netModeOn)
                return error(
                    QStringLiteral("line %1: scan needs network on (a direct line has one reader)").arg(line.name));
        }
        // Refused instead of ignored, because the address list is rebuilt below from --from and
        // --to and the one given would be lost without notice.
        if (parser.isSet(options.address))
            return error(QStringLiteral("scan takes --from and --to, not --address"));
        // Each end falls back to its own default, so "--from 100" alone checks 100 to 126. The
        // limit of 126 keeps 127, the address of every reader, out of a scan.
        const auto from = parser.isSet(commandOptions.from) ? numberIn(parser.value(commandOptions.from), 0, 126)
                                                            : std::optional<int>(0);
        const auto to = parser.isSet(commandOptions.to) ? numberIn(parser.value(commandOptions.to), 0, 126)
                                                        : std::optional<int>(126);
        if (!from || !to || *from > *to)
            return error(QStringLiteral("scan --from A --to B: addresses 0 to 126, A not above B"));
        inv.from = *from;
        inv.to = *to;
        inv.all = parser.isSet(commandOptions.all);
        // Drops the addresses set so far, including the default, before the range is filled in:
        // --from 3 --to 6 gives 3, 4, 5, 6.
        inv.addresses.clear();
        for (int a = inv.from; a <= inv.to; ++a)
            inv.addresses.append(a);
        break;
    }
    default:
        break;
    }
    // A file to send must be there and readable before anything goes on the
    // line; what stands in the way is named (a folder, a named pipe, a link
    // loop, a folder that may not be searched), and a named pipe is not waited on.
    if (inv.command == Command::AccessDownload || inv.command == Command::ScheduleDownload
        || inv.command == Command::AccessImport || inv.command == Command::AccessExport) {
        // Opened only as a test: the QFile is local and closes at the end of this block, so the
        // command has to open the file again and handle a failure of its own, as the file may have
        // changed by then.
        QFile file(inv.file);
        QString why;
        if (!disk::openInput(file, &why)) {
            // A missing file is singled out after the failed open to give a short message; for
            // other obstacles the reason from openInput is shown after the name.
            if (disk::pathKind(inv.file) == disk::PathKind::Missing)
                return error(QStringLiteral("%1: no such file").arg(inv.file));
            return error(inv.file + QStringLiteral(": ") + why);
        }
    }
    return out;
}

}  // namespace orv::cli
