// The command lines of orv and orv-sim: the parser's readings, and the built
// programs answering --help, --version and bad options.

#include "app/options.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;

namespace {
// Puts a program name in front, in the place argv[0] has, so that the rows below list only what
// follows it on a command line.
QStringList withProgram(const QStringList& args)
{
    return QStringList{QStringLiteral("orv")} + args;
}

// What one program run left behind. A Run with its initial values also stands for a program that
// did not start or had to be killed.
struct Run {
    // The exit code, or -1 after a crash or a timeout. The rows of programs_data expect 0 or 2, so
    // either mishap fails the comparison there.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Starts a program, waits for its end and collects exit code, stdout and stderr. The streams are
// read only afterwards, since QProcess buffers them while it waits. A program that cannot be
// started makes waitForFinished return false as well, and so takes the same way out as a timeout.
Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A runtime folder of its own keeps Qt's start-up notes off stderr.
    static QTemporaryDir runtime;
    // The folder is static, so all runs of this test program share one, and it is removed when the
    // test program exits.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // No display at all: help, version and bad options must not need one
    // (a terminal over ssh, a package check).
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    // After the kill, the second wait lets the process end before p is destroyed; QProcess
    // complains when destroyed with its process still running.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
}  // namespace

// Qt Test runs each test slot once for every row that its _data partner adds. Most slots call
// parseOptions within the test process; programs() and helpListsEveryOption() start the built
// programs through run() instead, and logRecords() and recordSize() also build a sim::Line from
// the parsed settings.
class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ports_data();
    void ports();
    void simulatedReader_data();
    void simulatedReader();
    void printTo_data();
    void printTo();
    void refused_data();
    void refused();
    void programs_data();
    void programs();
    void logRecords_data();
    void logRecords();
    void recordSize_data();
    void recordSize();
    void helpListsEveryOption_data();
    void helpListsEveryOption();
};

// A row expects the devices of all five ports, not just of those it names: the list starts from
// the defaults of a fresh PortMap and has single entries replaced. A parser that changed a port
// nobody named would therefore fail too.
void TestOptions::ports_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("devices");  // ports 1 to 5
    const PortMap defaults;
    QStringList d;
    for (int n = 1; n <= 5; ++n)
        d << defaults.device(n);
    // Ports count from 1 and the list from 0, so port 5 is l[4]. The change is made to a copy,
    // which leaves d with the defaults for the next row.
    auto with = [&](int port, const QString& device) {
        QStringList l = d;
        l[port - 1] = device;
        return l;
    };
    QTest::newRow("none") << QStringList() << d;
    QTest::newRow("--port N=DEVICE") << QStringList{"--port", "1=/dev/ttyUSB0"} << with(1, "/dev/ttyUSB0");
    // The first = ends the option's name and the second belongs to the value, so 2=/dev/pts/4
    // reaches port 2.
    QTest::newRow("--port=N=DEVICE") << QStringList{"--port=2=/dev/pts/4"} << with(2, "/dev/pts/4");
    // Port 1 is named twice and must end as /dev/c, with nothing left of /dev/a; index 2 is port
    // 3, named in between.
    QStringList both = with(1, "/dev/c");
    both[2] = QStringLiteral("/dev/b");
    QTest::newRow("repeated, the last for a port wins")
        << QStringList{"--port", "1=/dev/a", "--port=3=/dev/b", "--port", "1=/dev/c"} << both;
    QTest::newRow("with --simulate") << QStringList{"--simulate", "--port", "5=/dev/ttyACM0"}
                                     << with(5, "/dev/ttyACM0");
}

// Checks the parsed devices in two forms: the complete map in ports, and portOverrides, which
// holds just the ports that were named.
void TestOptions::ports()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, devices);
    const ParsedOptions p = parseOptions(withProgram(args));
    QCOMPARE(p.outcome.kind, sim::CommandLineOutcome::Kind::Run);
    QCOMPARE(p.outcome.text, QString());
    const PortMap defaults;
    for (int n = 1; n <= 5; ++n) {
        QCOMPARE(p.options.ports.device(n), devices[n - 1]);
        // The ports named on the command line, and only they, hold over the remembered devices.
        QCOMPARE(p.options.portOverrides.value(n, defaults.device(n)), devices[n - 1]);
        // A port counts as named here when its expected device differs from the default. A new row
        // must therefore not name a port with its own default device, as this comparison could not
        // tell that from a port left alone.
        QCOMPARE(p.options.portOverrides.contains(n), devices[n - 1] != defaults.device(n));
    }
    QCOMPARE(p.options.simulate, args.contains(QStringLiteral("--simulate")));
}

// The faults column packs nine settings into one string, in the order given at the column;
// simulatedReader() writes the parsed settings in the same form and compares the strings.
void TestOptions::simulatedReader_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<QByteArray>("ident");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>(
        "faults");  // silent, noAck, junk, charDelay, refuse, negative, junk before replies, stop, hang-up
    const sim::Line::Config defaults;
    // Without options of their own, the address list is just 0 and the speed is 0; the expected
    // ident comes from a fresh Config, so a changed default needs no change here.
    QTest::newRow("defaults") << QStringList{"--simulate"} << false << QList<int>{0} << defaults.ident << 0
                              << "0 0 0 0 0 0 0 0 0";
    QTest::newRow("network, two readers, ident, speed")
        << QStringList{"--simulate",  "--sim-network", "--sim-address", "5,126",
                       "--sim-ident", "W READER 1.0",  "--sim-baud",    "19200"}
        << true << QList<int>{5, 126} << QByteArray("W READER 1.0") << 19200 << "0 0 0 0 0 0 0 0 0";
    // The string reads: silent 1, noAck 1, junk byte 88, delay 60000, refuse 3, negative 2, junk
    // before replies 1, stop 4, hang-up 5. The third entry is the byte's value, while the seventh
    // is only a yes or no. 60000 is also the longest delay accepted.
    QTest::newRow("every fault") << QStringList{"--simulate",
                                                "--sim-silent",
                                                "--sim-no-ack",
                                                "--sim-junk-before-ack",
                                                "--sim-char-delay",
                                                "60000",
                                                "--sim-refuse",
                                                "3",
                                                "--sim-negative",
                                                "2",
                                                "--sim-junk-before-reply",
                                                "--sim-stop-after",
                                                "4",
                                                "--sim-hang-up-after",
                                                "5"}
                                 << false << QList<int>{0} << defaults.ident << 0 << "1 1 88 60000 3 2 1 4 5";
    // A repeated --sim-address replaces the list instead of adding to it: the result is 0 alone,
    // not 7 and 0. The row has no --simulate, which shows that the reader options are read without
    // it.
    QTest::newRow("the last address wins, 0 and a zero delay")
        << QStringList{"--sim-address", "7", "--sim-address", "0", "--sim-char-delay", "0", "--sim-baud", "1200"}
        << false << QList<int>{0} << defaults.ident << 1200 << "0 0 0 0 0 0 0 0 0";
}

void TestOptions::simulatedReader()
{
    QFETCH(QStringList, args);
    QFETCH(bool, network);
    QFETCH(QList<int>, addresses);
    QFETCH(QByteArray, ident);
    QFETCH(int, baud);
    QFETCH(QString, faults);
    const ParsedOptions p = parseOptions(withProgram(args));
    QCOMPARE(p.outcome.kind, sim::CommandLineOutcome::Kind::Run);
    const sim::Line::Config& c = p.options.sim;
    QCOMPARE(c.netMode, network);
    QCOMPARE(c.addresses, addresses);
    QCOMPARE(c.ident, ident);
    QCOMPARE(c.baud, baud);
    const sim::Faults& f = c.faults;
    // int() makes the flags print as 0 or 1 and the junk byte as its number. Each arg() fills the
    // lowest marker left, so the order of the calls must match the order of the faults column.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(int(f.silent))
                 .arg(int(f.noAck))
                 .arg(int(f.junkBeforeAck))
                 .arg(f.charDelayMs)
                 .arg(f.refuseNth)
                 .arg(f.negativeEvery)
                 .arg(int(f.junkBeforeText == QByteArray(1, sim::JunkByte)))
                 .arg(f.stopAfter)
                 .arg(f.hangUpAfter),
             faults);
}

// The name is expected back exactly as given: a relative one is not made absolute, and blanks do
// not split it, since each list entry is one argument already.
void TestOptions::printTo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printTo");  // empty: the system printer
    QTest::newRow("none: the system printer") << QStringList() << QString();
    QTest::newRow("--print-to FILE") << QStringList{"--print-to", "/tmp/terminal.pdf"} << "/tmp/terminal.pdf";
    QTest::newRow("--print-to=FILE, a relative name") << QStringList{"--print-to=out/print.pdf"} << "out/print.pdf";
    QTest::newRow("a name with blanks") << QStringList{"--print-to", "/tmp/a b.pdf"} << "/tmp/a b.pdf";
    QTest::newRow("repeated: the last wins, with the other options")
        << QStringList{"--print-to", "a.pdf", "--simulate", "--port", "2=/dev/x", "--print-to", "b.pdf"} << "b.pdf";
}

void TestOptions::printTo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, printTo);
    const ParsedOptions p = parseOptions(withProgram(args));
    QCOMPARE(p.outcome.kind, sim::CommandLineOutcome::Kind::Run);
    QCOMPARE(p.options.printTo, printTo);
}

// Pairs a command line with the exact text it must be refused with, so a new wording in the parser
// has to be repeated here, and in programs_data where the same message appears behind the
// program's name.
void TestOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
    QTest::newRow("unknown reader option") << QStringList{"--sim-fast"} << "Unknown option 'sim-fast'.";
    QTest::newRow("stray argument") << QStringList{"/dev/ttyS0"} << "Unexpected argument '/dev/ttyS0'.";
    QTest::newRow("--port without a value") << QStringList{"--port"} << "Missing value after '--port'.";
    QTest::newRow("port 9") << QStringList{"--port", "9=/dev/x"}
                            << "Bad value '9=/dev/x' for --port: N=DEVICE with N from 1 to 5.";
    QTest::newRow("port 0") << QStringList{"--port=0=/dev/x"}
                            << "Bad value '0=/dev/x' for --port: N=DEVICE with N from 1 to 5.";
    // The port number is fine but nothing follows the =, which gets the same message as a port out
    // of range.
    QTest::newRow("no device") << QStringList{"--port", "2="}
                               << "Bad value '2=' for --port: N=DEVICE with N from 1 to 5.";
    // Unlike the rows above, this message and the next do not quote the value: here it holds an
    // escape character, there it is thousands of characters long.
    QTest::newRow("a control character in the device")
        << QStringList{"--port", QStringLiteral("1=/dev/tty") + QChar(0x1b) + QStringLiteral("S0")}
        << "Bad value for --port: the device name is not usable: it holds a control character.";
    // "/dev/" has 5 characters, and 5 + 4092 = 4097 is one more than the limit of 4096.
    QTest::newRow("a device name too long") << QStringList{"--port", "1=/dev/" + QString(4092, QLatin1Char('x'))}
                                            << "Bad value for --port: the device name is not usable: it is longer "
                                               "than 4096 characters.";
    // One bad value refuses the whole command line, even when a good one for the same option came
    // before it.
    QTest::newRow("a good port, then a bad one") << QStringList{"--port", "1=/dev/a", "--port", "/dev/b"}
                                                 << "Bad value '/dev/b' for --port: N=DEVICE with N from 1 to 5.";
    QTest::newRow("--print-to without a value") << QStringList{"--print-to"} << "Missing value after '--print-to'.";
    // An = with nothing after it gives an empty value, which is a bad value and not a missing one;
    // hence the different message from the row above.
    QTest::newRow("--print-to with an empty name")
        << QStringList{"--print-to="} << "Bad value '' for --print-to: a PDF file name.";
    QTest::newRow("baud 1234") << QStringList{"--simulate", "--sim-baud", "1234"}
                               << "Bad value '1234' for --sim-baud: 1200, 2400, 4800, 9600 or 19200.";
    QTest::newRow("baud text") << QStringList{"--sim-baud", "fast"}
                               << "Bad value 'fast' for --sim-baud: 1200, 2400, 4800, 9600 or 19200.";
    QTest::newRow("address abc") << QStringList{
        "--sim-address",
        "abc"} << "Bad value 'abc' for --sim-address: reader addresses from 0 to 126, separated by commas.";
    // 127 is one past the highest address. The 5 before it is valid, yet the list is refused as a
    // whole and quoted as a whole.
    QTest::newRow("address 127") << QStringList{
        "--sim-address",
        "5,127"} << "Bad value '5,127' for --sim-address: reader addresses from 0 to 126, separated by commas.";
    // The trailing comma leaves an empty last entry, which is refused rather than dropped.
    QTest::newRow("address list with a gap")
        << QStringList{"--sim-address", "5,"}
        << "Bad value '5,' for --sim-address: reader addresses from 0 to 126, separated by commas.";
    // One more than the 60000 that the "every fault" row of simulatedReader_data accepts.
    QTest::newRow("char delay too long") << QStringList{"--sim-char-delay", "60001"}
                                         << "Bad value '60001' for --sim-char-delay: milliseconds from 0 to 60000.";
    QTest::newRow("refuse 0") << QStringList{"--sim-refuse", "0"}
                              << "Bad value '0' for --sim-refuse: a command number from 1.";
    // The -1 after the option is taken as its value, not as another option, so the complaint is
    // about the range.
    QTest::newRow("negative -1") << QStringList{"--sim-negative", "-1"}
                                 << "Bad value '-1' for --sim-negative: a record count from 1.";
    QTest::newRow("stop after 0") << QStringList{"--sim-stop-after", "0"}
                                  << "Bad value '0' for --sim-stop-after: an answer count from 1.";
    QTest::newRow("hang up after text") << QStringList{"--sim-hang-up-after", "soon"}
                                        << "Bad value 'soon' for --sim-hang-up-after: an answer count from 1.";
    // There is no colon, so the entry has an ID but no schedule.
    QTest::newRow("record without a schedule") << QStringList{"--sim-records", "1234"}
                                               << "Bad value '1234' for --sim-records: ID:schedule pairs with "
                                                  "schedules from 0 to 255, separated by commas.";
    // 256 is one past the largest schedule; the good pair before it does not save the list.
    QTest::newRow("record schedule 256") << QStringList{"--sim-records", "12:1,34:256"}
                                         << "Bad value '12:1,34:256' for --sim-records: ID:schedule pairs with "
                                            "schedules from 0 to 255, separated by commas.";
    // 3 and 41 lie just outside the range whose ends, 4 and 40, recordSize_data expects to be
    // accepted.
    QTest::newRow("record size 3") << QStringList{"--sim-record-size", "3"}
                                   << "Bad value '3' for --sim-record-size: a record length from 4 to 40.";
    QTest::newRow("record size 41") << QStringList{"--sim-record-size", "41"}
                                    << "Bad value '41' for --sim-record-size: a record length from 4 to 40.";
    // Both values are bad, but the text holds a single message, the one for the speed.
    QTest::newRow("two bad values: one is named") << QStringList{"--sim-baud", "1", "--sim-refuse", "x"}
                                                  << "Bad value '1' for --sim-baud: 1200, 2400, 4800, 9600 or 19200.";
}

// Compares the text as the parser returns it, without the program name and the help hint that the
// programs put around it.
void TestOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const ParsedOptions p = parseOptions(withProgram(args));
    QCOMPARE(p.outcome.kind, sim::CommandLineOutcome::Kind::Error);
    QCOMPARE(p.outcome.text, error);
}

// Runs the built programs rather than the parser. The rows with status 0 expect text on stdout and
// an empty stderr, those with status 2 the reverse. An error is the program's name, the parser's
// message and a second line that points to --help.
void TestOptions::programs_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");  // "Usage: " stands for the help, checked by its start
    QTest::addColumn<QByteArray>("err");
    // QStringLiteral accepts only a literal, so both path macros must expand to quoted strings.
    const QString orv = QStringLiteral(ORV_PATH);
    const QString sim = QStringLiteral(ORV_SIM_PATH);
    const QByteArray version = ORV_VERSION;
    QTest::newRow("orv --help") << orv << QStringList{"--help"} << 0 << QByteArray("Usage: ") << QByteArray();
    QTest::newRow("orv -h") << orv << QStringList{"-h"} << 0 << QByteArray("Usage: ") << QByteArray();
    // The version line says ORV in capitals, while the error lines below begin with orv.
    QTest::newRow("orv --version") << orv << QStringList{"--version"} << 0 << "ORV " + version + "\n" << QByteArray();
    QTest::newRow("orv, bad option") << orv << QStringList{"--bogus"} << 2 << QByteArray()
                                     << QByteArray("orv: Unknown option 'bogus'.\nRun orv --help for the options.\n");
    QTest::newRow("orv, bad port") << orv << QStringList{"--port", "9=/dev/x"} << 2 << QByteArray()
                                   << QByteArray("orv: Bad value '9=/dev/x' for --port: N=DEVICE with N from 1 to 5.\n"
                                                 "Run orv --help for the options.\n");
    QTest::newRow("orv, bad reader speed")
        << orv << QStringList{"--simulate", "--sim-baud", "1234"} << 2 << QByteArray()
        << QByteArray("orv: Bad value '1234' for --sim-baud: 1200, 2400, 4800, 9600 or 19200.\n"
                      "Run orv --help for the options.\n");
    QTest::newRow("orv, bad reader address")
        << orv << QStringList{"--sim-address", "abc"} << 2 << QByteArray()
        << QByteArray("orv: Bad value 'abc' for --sim-address: reader addresses from 0 to 126, separated by commas.\n"
                      "Run orv --help for the options.\n");
    QTest::newRow("orv-sim --help") << sim << QStringList{"--help"} << 0 << QByteArray("Usage: ") << QByteArray();
    QTest::newRow("orv-sim --version") << sim << QStringList{"--version"} << 0 << "orv-sim " + version + "\n"
                                       << QByteArray();
    // orv-sim spells the reader options without "sim-", so the form orv knows is unknown here; the
    // "missing value" row uses its own --network.
    QTest::newRow("orv-sim, bad option")
        << sim << QStringList{"--sim-network"} << 2 << QByteArray()
        << QByteArray("orv-sim: Unknown option 'sim-network'.\nRun orv-sim --help for the options.\n");
    QTest::newRow("orv-sim, bad speed")
        << sim << QStringList{"--baud", "1234"} << 2 << QByteArray()
        << QByteArray("orv-sim: Bad value '1234' for --baud: 1200, 2400, 4800, 9600 or 19200.\n"
                      "Run orv-sim --help for the options.\n");
    QTest::newRow("orv-sim, missing value")
        << sim << QStringList{"--network", "--address"} << 2 << QByteArray()
        << QByteArray("orv-sim: Missing value after '--address'.\nRun orv-sim --help for the options.\n");
}

void TestOptions::programs()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const Run r = run(program, args);
    QCOMPARE(r.status, status);
    // "Usage: " is a marker and not the expected output. The first line must repeat the program
    // exactly as it was started, here with its path, and the help must end with a line break; its
    // other lines are left to helpListsEveryOption().
    if (out == "Usage: ")
        QVERIFY2(r.out.startsWith("Usage: " + program.toLocal8Bit() + " [options]\n") && r.out.endsWith("\n"),
                 r.out.constData());
    else
        QCOMPARE(r.out, out);
    // stderr is compared in full, so a single stray warning from Qt fails the row; the environment
    // that run() sets up matters for this.
    QCOMPARE(r.err, err);
}

// The value is split into records at its commas, and %XX in a record stands for the byte with that
// hexadecimal value.
void TestOptions::logRecords_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<QByteArray>>("records");
    QTest::newRow("plain") << QStringLiteral("0101 IN,0102 OUT") << QList<QByteArray>{"0101 IN", "0102 OUT"};
    // %0D becomes a carriage return and %03 the byte 3. %80%ff must give two single bytes, not
    // their UTF-8 forms, and shows that small hex digits count as well.
    QTest::newRow("terminators and high bytes")
        << QStringLiteral("IN%0D1,OUT%03,%80%ff") << QList<QByteArray>{"IN\r1", "OUT\x03", "\x80\xFF"};
    // Splitting has to come before decoding: A%2CB stays one record, "A,B", where the other order
    // would make two. %25 gives the percent sign itself.
    QTest::newRow("a comma and a percent inside") << QStringLiteral("A%2CB,100%25") << QList<QByteArray>{"A,B", "100%"};
    // Two commas in a row hold an empty record between them, which is kept, so three records are
    // expected and not two.
    QTest::newRow("an empty record between two") << QStringLiteral("A,,B") << QList<QByteArray>{"A", "", "B"};
}

// The log every reader holds from the start, byte for byte.
void TestOptions::logRecords()
{
    QFETCH(QString, value);
    QFETCH(QList<QByteArray>, records);
    const ParsedOptions p = parseOptions(withProgram({"--simulate", "--sim-log", value}));
    QCOMPARE(p.outcome.kind, sim::CommandLineOutcome::Kind::Run);
    QCOMPARE(p.options.sim.logRecords, records);
    // Building a line from the parsed settings shows that the records also arrive in the reader,
    // not only in the options. No address is given, so the line has the default address 0.
    sim::Line line(p.options.sim);
    QCOMPARE(line.reader(0).log, records);
}

// Takes both ends of the accepted range, 4 and 40, as well as the size that holds without the
// option, 8.
void TestOptions::recordSize_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("size");
    QTest::newRow("none: 8") << QStringList{"--simulate"} << 8;
    QTest::newRow("the least") << QStringList{"--simulate", "--sim-record-size", "4"} << 4;
    QTest::newRow("the most") << QStringList{"--simulate", "--sim-record-size=40"} << 40;
    // This row gives the loop at the end of recordSize() a record to measure.
    QTest::newRow("with records held") << QStringList{"--sim-record-size", "12", "--sim-records", "1234:5"} << 12;
}

// The record size every reader starts with, as the QN/QNR general parameters
// would have set it; records held from the start fill slots of that size.
void TestOptions::recordSize()
{
    QFETCH(QStringList, args);
    QFETCH(int, size);
    const ParsedOptions p = parseOptions(withProgram(args));
    QCOMPARE(p.outcome.kind, sim::CommandLineOutcome::Kind::Run);
    QCOMPARE(p.options.sim.recordSize, size);
    sim::Line line(p.options.sim);
    QCOMPARE(line.reader(0).recordSize, size);
    // A stored record is one byte longer than the record size: 13 bytes for a size of 12. With no
    // records held, the loop checks nothing.
    for (const QByteArray& record : line.reader(0).accessRecords)
        QCOMPARE(record.size(), size + 1);
}

// Both programs list the same reader options under different names, --sim-baud in orv and --baud
// in orv-sim; the prefix column carries that difference.
void TestOptions::helpListsEveryOption_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("orv") << QStringLiteral(ORV_PATH) << QStringLiteral("--sim-");
    QTest::newRow("orv-sim") << QStringLiteral(ORV_SIM_PATH) << QStringLiteral("--");
}

void TestOptions::helpListsEveryOption()
{
    QFETCH(QString, program);
    QFETCH(QString, prefix);
    // Should the program fail to run, the help is empty and the first check below fails.
    const QString help = QString::fromLocal8Bit(run(program, {QStringLiteral("--help")}).out);
    // Entries that end in a blank are options without a value; the blank keeps a longer name with
    // the same beginning from passing for them. The two blanks put before the prefix are the
    // help's indent. An option is looked for only when it stands in this list.
    for (const char* o :
         {"network ", "address <N[,N...]>", "ident <TEXT>", "baud <N>", "silent ", "no-ack ", "junk-before-ack ",
          "char-delay <MS>", "refuse <N>", "negative <N>", "log <TEXT[,TEXT...]>", "record-size <N>"})
        QVERIFY2(help.contains(QStringLiteral("  ") + prefix + QLatin1String(o)), o);
    QVERIFY(help.contains(QStringLiteral("-h, --help")));
    QVERIFY(help.contains(QStringLiteral("-v, --version")));
    // The prefix also tells the programs apart: "--sim-" means orv, which alone is asked for the
    // options of the window program.
    if (prefix == QLatin1String("--sim-")) {
        QVERIFY(help.contains(QStringLiteral("  --port <N=DEVICE>")));
        QVERIFY(help.contains(QStringLiteral("  --simulate ")));
        QVERIFY(help.contains(QStringLiteral("  --print-to <FILE>")));
    }
}

// This main creates a QCoreApplication only, so the test itself runs without a display, like the
// programs it starts.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
