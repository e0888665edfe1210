// Transfers at line speed: an access list download of 1,000 records, an
// upload of 1,000 records, a log upload of 1,000 records and a schedule
// download of a full file (99 lines, 792 commands, to reader 5 and to all
// readers) through a pseudo-terminal, against the simulated
// reader on a thread of its own answering at 19200 baud, with the real
// QSerialPort adapter and Qt event pump.
//
// Reports each run's wall time as a ratio of the protocol floor:
//   download, per record: the 250 ms pause, or the line time of the frame and
//                         the reply if that were longer (the frame goes out and
//                         the reply comes back while the pause runs)
//   upload, per record:   the 100 ms doubled-terminator pause + line time of the
//                         request and the reply
//   log, per record:      the same, for "l" and a log record
//   schedules, per command: the 50 ms pause, or the line time of the frame,
//                         the reply and the ACK after it if that were longer
//                         (they travel while the pause runs); to all readers
//                         the frame and the ACK, and 250 ms more after each
//                         schedule command
// plus, for each transfer that makes them, the exchanges around the records:
//   presence check:       "V" framed, the reader's identification framed and,
//                         in Network Mode On, the ACK after it (downloads to
//                         one reader and the access list upload)
//   start of an upload:   "ur" or "lr" framed; in Network Mode On the 100 ms
//                         wait for its ACK, which travels meanwhile
//   end of an upload:     the last request, "END" framed, the 100 ms
//                         doubled-terminator pause after it (and its ACK)
//   Network Mode On:      the two ACKs before the first command and the two
//                         after the end
// and the CPU seconds per wall second of the program's thread (the reader's
// thread is reported apart, as it stands for a device on the far end).
// During each download a 100 ms timer of the program's thread ticks, as the
// window's timers do; how late its ticks come (the gap between two ticks less
// 100 ms) shows whether the window stays responsive while records go out.
//
//   build/bench_transfer [--mode off|on|both] [--down N] [--up N] [--log N] [--sched LINES]
//
// With --server N it measures instead an access list download of N records
// through a serial server: ser2net serving the reader's pseudo-terminal, the
// program on rfc2217://, against the same download on the pseudo-terminal
// itself, one after the other in the same run, and prints the two walls'
// ratio (target <= 1.02):
//   build/bench_transfer --server 200 [--mode off|on|both]
//
// With --monitor N it measures an access list download of N records with the
// line monitor window open and a --trace file written, against the same
// download with nobody following the line tap, one after the other in the
// same run: the walls' ratio (target <= 1.01) and the program thread's CPU per
// wall second with the monitor open (target <= 0.01). Needs a display or
// QT_QPA_PLATFORM=offscreen:
//   build/bench_transfer --monitor 200 [--mode off|on|both]

#include "files/accesslist.h"
#include "files/schedule.h"
#include "link/lineport.h"
#include "link/linetrace.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "link/porttap.h"
#include "link/qteventpump.h"
#include "monitor/linemonitor.h"
#include "ptyserver.h"
#include "ser2net.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "transfer/scheduledownload.h"
#include "transfer/upload.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr int Baud = 19200;
constexpr int RecordSize = 10;

#ifndef RUSAGE_THREAD
#define RUSAGE_THREAD RUSAGE_SELF  // no per-thread figure here: the whole process
#endif

double cpuOf(int who)
{
    rusage ru{};
    getrusage(who, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Seconds a number of characters takes on the line: ten bits each.
double lineSeconds(int chars)
{
    return chars * 10.0 / Baud;
}

// Answers the file dialogs with one path and keeps the messages.
class BenchPrompter : public orv::Prompter {
public:
    QString path;
    QStringList shown;
    void message(const QString& text) override { shown << text; }
    bool okCancel(const QString& text) override
    {
        shown << text;
        return true;
    }
    bool yesNo(const QString& text) override
    {
        shown << text;
        return true;
    }
    Answer yesNoCancel(const QString& text) override
    {
        shown << text;
        return Answer::Yes;
    }
    std::optional<QString> fileDialog(const orv::FileDialogSpec&) override { return path; }
};

struct Result {
    double wall = 0;
    double floor = 0;
    double cpuMain = 0;
    double cpuProcess = 0;
    bool ok = false;
    QString detail;
    // Lateness of a 100 ms timer's ticks during the run (ms); ticks < 0: not measured.
    int ticks = -1;
    double lateMaxMs = 0;
    double lateMeanMs = 0;
};

// A window timer ticking every 100 ms while a transfer runs; each tick's
// lateness is the gap since the previous tick (or the start) less 100 ms.
class TickWatch {
public:
    static constexpr int IntervalMs = 100;
    TickWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        last_ = 0;
        timer_.start(IntervalMs);
    }
    void finish(Result& r)
    {
        timer_.stop();
        // The time since the last tick counts too: a timer that never ticked
        // during the run was late by all of it.
        const double tail = clock_.nsecsElapsed() / 1e6 - last_ - IntervalMs;
        if (tail > 0)
            add(tail);
        r.ticks = count_;
        r.lateMaxMs = max_;
        r.lateMeanMs = count_ > 0 ? sum_ / count_ : 0;
    }

private:
    void tick()
    {
        const double now = clock_.nsecsElapsed() / 1e6;
        add(qMax(0.0, now - last_ - IntervalMs));
        last_ = now;
    }
    void add(double late)
    {
        ++count_;
        sum_ += late;
        max_ = qMax(max_, late);
    }
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    int count_ = 0;
    double sum_ = 0;
    double max_ = 0;
};

struct Bench {
    /// viaServer: the port is rfc2217:// on ser2net serving the pseudo-terminal.
    explicit Bench(bool net, bool viaServer = false) : net(net)
    {
        orv::sim::Line::Config cfg;
        cfg.netMode = net;
        cfg.addresses = {5};
        cfg.baud = Baud;
        server = std::make_unique<orv::sim::PtyServer>(cfg);
        QString error;
        if (!server->open(&error)) {
            std::fprintf(stderr, "cannot create a pseudo-terminal: %s\n", qPrintable(error));
            std::exit(1);
        }
        server->withLine([](orv::sim::Line& l) {
            l.reader(5).recordSize = RecordSize;
            return 0;
        });
        server->startThread();
        ports.setDevice(1, server->devicePath());
        if (viaServer) {
            ser2net = std::make_unique<orv::test::Ser2Net>(server->devicePath());
            if (!ser2net->ok()) {
                std::fprintf(stderr, "%s\n", qPrintable(ser2net->error()));
                std::exit(1);
            }
            ports.setDevice(1, ser2net->rfc2217Url());
        }
        link = std::make_unique<orv::Link>(state, tap, prompter, pump, ports);
        state.comm.baud = Baud;
        state.comm.netModeOn = net;
        state.comm.addressText = QStringLiteral("5");
        state.net_mode = net;
        state.loading = false;
        if (!link->opencomm()) {
            std::fprintf(stderr, "port did not open: %s\n", qPrintable(port.errorString()));
            std::exit(1);
        }
    }
    ~Bench()
    {
        link->closecomm();
        if (ser2net)
            ser2net->stop();
        server->stop();
    }

    // Characters of a frame or of a reply holding `text` characters: address,
    // STX and ETX (ACK, STX and ETX) in Network Mode On, CR after it when Off.
    int framed(int text) const { return text + (net ? 3 : 1); }

    // The presence check before a transfer to one reader.
    double presenceFloor()
    {
        const int ident = server->withLine([](orv::sim::Line& l) { return int(l.reader(5).ident.size()); });
        return lineSeconds(framed(1) + framed(ident) + (net ? 1 : 0));
    }

    // The two ACKs a transfer writes before its first command and the two
    // after its end, in Network Mode On.
    double acksFloor() const { return net ? lineSeconds(4) : 0.0; }

    // An upload's start command ("ur", "lr"), acknowledged in Network Mode On
    // within a fixed wait, and its last request, answered "END" and checked
    // for a doubled terminator like every reply.
    double uploadEndsFloor() const
    {
        const double start =
            net ? qMax(orv::upload::StartAckMs / 1000.0, lineSeconds(framed(2) + 1)) : lineSeconds(framed(2));
        const double end = lineSeconds(framed(1) + framed(3) + (net ? 1 : 0)) + orv::Link::BinaryCheckMs / 1000.0;
        return start + end;
    }

    template <class F>
    Result measure(F run)
    {
        Result r;
        const double main0 = cpuOf(RUSAGE_THREAD);
        const double proc0 = cpuOf(RUSAGE_SELF);
        QElapsedTimer wall;
        wall.start();
        run();
        r.wall = wall.nsecsElapsed() / 1e9;
        r.cpuMain = (cpuOf(RUSAGE_THREAD) - main0) / r.wall;
        r.cpuProcess = (cpuOf(RUSAGE_SELF) - proc0) / r.wall;
        return r;
    }

    Result download(int records)
    {
        QFile f(dir.filePath(QStringLiteral("down.txt")));
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < records; ++i)
            f.write(orv::access::formLine(QByteArray::number(100000 + i), "EMPLOYEE", QByteArray::number(i % 100)));
        f.close();
        prompter.path = f.fileName();
        prompter.shown.clear();
        QString progress;
        orv::AccessDownload engine(state, *link, orv::ProgressLabel{[&](const QString& t) { progress = t; }, {}});
        TickWatch ticks;
        Result r = measure([&] { engine.run(QString::number(RecordSize)); });
        ticks.finish(r);
        // Frame: "AC", three digits, the ID, and the framing; reply: "A" CR, or ACK STX "A" ETX.
        // Both travel while the pause runs, so a record costs the longer of the two.
        const int frame = 5 + RecordSize + (net ? 3 : 1);
        const int reply = net ? 4 : 2;
        r.floor = records * qMax(orv::AccessDownload::PauseMs / 1000.0, lineSeconds(frame + reply)) + presenceFloor()
                  + acksFloor();
        r.ok = prompter.shown == QStringList{QStringLiteral("        Download Complete         ")}
               && progress == orv::AccessDownload::progressText(records, 0);
        r.detail = progress;
        return r;
    }

    Result upload(int records)
    {
        server->withLine([records](orv::sim::Line& l) {
            auto& list = l.reader(5).accessRecords;
            list.clear();
            // Schedules that are never the line's terminator, so no reply is doubled.
            for (int i = 0; i < records; ++i)
                list << QByteArray::number(200000 + i).leftJustified(RecordSize, ' ') + char(20 + i % 80);
            return 0;
        });
        prompter.path = dir.filePath(QStringLiteral("up.txt"));
        prompter.shown.clear();
        QString progress;
        orv::AccessUpload engine(state, *link, orv::ProgressLabel{[&](const QString& t) { progress = t; }, {}});
        Result r = measure([&] { engine.run(); });
        // Request "u" framed (and the ACK after each reply in Network Mode On);
        // reply: the ID and the schedule byte, framed.
        const int request = net ? 4 + 1 : 2;
        const int reply = RecordSize + 1 + (net ? 3 : 1);
        r.floor = records * (orv::Link::BinaryCheckMs / 1000.0 + lineSeconds(request + reply)) + presenceFloor()
                  + uploadEndsFloor() + acksFloor();
        QFile out(prompter.path);
        out.open(QIODevice::ReadOnly);
        const qint64 lines = out.readAll().count("\r\n");
        r.ok = prompter.shown == QStringList{QStringLiteral("Upload Complete")} && lines == records;
        r.detail = progress;
        return r;
    }

    // A schedule file of `lines` lines (the first of a new file, with a week in
    // each) to reader 5, or to all readers at address 127.
    Result schedules(int lines, bool all)
    {
        QList<QByteArray> held = orv::schedule::read(orv::schedule::newFile()).lines.mid(0, lines);
        for (QByteArray& line : held)
            line.replace(6, 16, "0800170009001800");
        QFile f(dir.filePath(QStringLiteral("schedule.txt")));
        f.open(QIODevice::WriteOnly);
        f.write(orv::schedule::write(held));
        f.close();
        prompter.path = f.fileName();
        prompter.shown.clear();
        state.comm.addressText = all ? QStringLiteral("127") : QStringLiteral("5");
        QString progress;
        orv::ScheduleDownload engine(state, *link, orv::ProgressLabel{[&](const QString& t) { progress = t; }, {}});
        TickWatch ticks;
        Result r = measure([&] { engine.run(); });
        ticks.finish(r);
        state.comm.addressText = QStringLiteral("5");
        const int commands = int(held.size()) * orv::ScheduleDownload::CommandsPerLine;
        const int framing = net ? 3 : 1;
        const int ack = net ? 1 : 0;
        const int reply = all ? 0 : (net ? 4 : 2);
        // Seven day commands of 14 characters and one schedule command of 8 per
        // line; each is on the line while its pause runs.
        const double pause = orv::ScheduleDownload::PauseMs / 1000.0;
        const double perLine = 7 * qMax(pause, lineSeconds(14 + framing + reply + ack))
                               + qMax(pause, lineSeconds(8 + framing + reply + ack));
        Q_ASSERT(commands == int(held.size()) * 8);
        // To all readers nothing answers: no presence check is made.
        r.floor = double(held.size()) * perLine
                  + (all ? held.size() * (orv::ScheduleDownload::AllReadersScheduleMs / 1000.0) : presenceFloor())
                  + acksFloor();
        const QString complete = QStringLiteral("        Download Complete         ");
        const QStringList expected =
            all ? QStringList{QStringLiteral("Warning - you are downloading to all readers"), complete}
                : QStringList{complete};
        r.ok = prompter.shown == expected && progress == orv::AccessDownload::progressText(commands, 0);
        r.detail = progress;
        return r;
    }

    Result logUpload(int records)
    {
        constexpr int LogRecordSize = 24;
        server->withLine([records](orv::sim::Line& l) {
            auto& log = l.reader(5).log;
            log.clear();
            // Records without the line's terminator, so no reply is doubled.
            for (int i = 0; i < records; ++i)
                log << ("0101 1200 IN " + QByteArray::number(300000 + i)).leftJustified(LogRecordSize, ' ');
            return 0;
        });
        prompter.path = dir.filePath(QStringLiteral("log.txt"));
        prompter.shown.clear();
        QString progress;
        orv::LogUpload engine(state, *link, orv::ProgressLabel{[&](const QString& t) { progress = t; }, {}});
        Result r = measure([&] { engine.run(orv::LogUploadKind::qnr()); });
        // Request "l" framed (and the ACK after each reply in Network Mode On);
        // reply: the record, framed.
        const int request = net ? 4 + 1 : 2;
        const int reply = LogRecordSize + (net ? 3 : 1);
        // The access log upload makes no presence check.
        r.floor = records * (orv::Link::BinaryCheckMs / 1000.0 + lineSeconds(request + reply)) + uploadEndsFloor()
                  + acksFloor();
        QFile out(prompter.path);
        out.open(QIODevice::ReadOnly);
        const qint64 lines = out.readAll().count("\r\n");
        r.ok = prompter.shown == QStringList{QStringLiteral("Upload Complete")} && lines == records;
        r.detail = progress;
        return r;
    }

    bool net;
    QTemporaryDir dir;
    std::unique_ptr<orv::sim::PtyServer> server;
    orv::PortMap ports;
    orv::LinkState state;
    orv::QtEventPump pump;
    BenchPrompter prompter;
    std::unique_ptr<orv::test::Ser2Net> ser2net;  // before the port: the connection closes first
    orv::LinePort port;
    /// The program's port behind the line tap, as in the program.
    orv::PortTap tap{port};
    std::unique_ptr<orv::Link> link;
};

bool report(const char* what, bool net, int records, const Result& r)
{
    const double ratio = r.wall / r.floor;
    const bool ticksMet = r.ticks < 0 || r.lateMaxMs < 50;
    const bool met = r.ok && ratio <= 1.05 && r.cpuMain <= 0.02 && ticksMet;
    const QString ticks = r.ticks < 0 ? QString()
                                      : QStringLiteral("  100 ms timer late: max %1 ms, mean %2 ms over %3 ticks")
                                            .arg(r.lateMaxMs, 0, 'f', 1)
                                            .arg(r.lateMeanMs, 0, 'f', 2)
                                            .arg(r.ticks);
    std::printf("%-9s  network %-3s  %5d records  wall %7.2f s  floor %7.2f s  ratio %.3f  "
                "cpu %.4f s/s (with the reader's thread %.4f)%s  %s%s\n",
                what, net ? "on" : "off", records, r.wall, r.floor, ratio, r.cpuMain, r.cpuProcess, qPrintable(ticks),
                met ? "met" : "MISSED",
                r.ok ? "" : qPrintable(QStringLiteral("  (transfer failed: ") + r.detail + ")"));
    std::fflush(stdout);
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    // The monitor run needs widgets; the others run without a window system.
    bool withMonitor = false;
    for (int i = 1; i < argc; ++i)
        withMonitor = withMonitor || std::strcmp(argv[i], "--monitor") == 0;
    std::unique_ptr<QCoreApplication> application =
        withMonitor ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QString mode = QStringLiteral("both");
    int down = 1000;
    int up = 1000;
    int sched = 0;
    int logRecords = 1000;
    int serverRecords = 0;
    int monitorRecords = 0;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--mode"))
            mode = args[i + 1];
        else if (args[i] == QLatin1String("--down"))
            down = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--up"))
            up = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--sched"))
            sched = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--log"))
            logRecords = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--server"))
            serverRecords = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--monitor"))
            monitorRecords = args[i + 1].toInt();
    }
    int rc = 0;
    QTimer::singleShot(0, &app, [&] {
        // The engines run inside the event loop, as the program's handlers do.
        if (monitorRecords > 0) {
            for (bool net : {false, true}) {
                if ((net && mode == QLatin1String("off")) || (!net && mode == QLatin1String("on")))
                    continue;
                Bench b(net);
                const Result quiet = b.download(monitorRecords);
                Result watched;
                {
                    orv::LineMonitorWindow monitor(b.prompter, b.tap);
                    monitor.show();
                    orv::TraceWriter trace(b.dir.filePath(QStringLiteral("trace.jsonl")));
                    trace.open(nullptr);
                    trace.follow(b.tap);
                    watched = b.download(monitorRecords);
                }
                const bool okQuiet = report("unwatched", net, monitorRecords, quiet);
                const bool okWatched = report("monitored", net, monitorRecords, watched);
                const double ratio = watched.wall / quiet.wall;
                const bool met = okQuiet && okWatched && ratio <= 1.01 && watched.cpuMain <= 0.01;
                std::printf("download   network %-3s  %5d records  unwatched %7.2f s  monitor+trace %7.2f s  "
                            "ratio %.4f (target <= 1.01)  cpu with the monitor %.4f s/s (target <= 0.01)  %s\n",
                            net ? "on" : "off", monitorRecords, quiet.wall, watched.wall, ratio, watched.cpuMain,
                            met ? "met" : "MISSED");
                std::fflush(stdout);
                if (!met)
                    rc = 1;
            }
            app.exit(rc);
            return;
        }
        if (serverRecords > 0) {
            for (bool net : {false, true}) {
                if ((net && mode == QLatin1String("off")) || (!net && mode == QLatin1String("on")))
                    continue;
                Result direct;
                Result served;
                {
                    Bench b(net);
                    direct = b.download(serverRecords);
                }
                {
                    Bench b(net, true);
                    served = b.download(serverRecords);
                }
                const bool okDirect = report("pty", net, serverRecords, direct);
                const bool okServed = report("rfc2217", net, serverRecords, served);
                const double ratio = served.wall / direct.wall;
                const bool met = okDirect && okServed && ratio <= 1.02;
                std::printf("download   network %-3s  %5d records  direct %7.2f s  rfc2217 %7.2f s  "
                            "rfc2217/direct %.4f (target <= 1.02)  %s\n",
                            net ? "on" : "off", serverRecords, direct.wall, served.wall, ratio, met ? "met" : "MISSED");
                std::fflush(stdout);
                if (!met)
                    rc = 1;
            }
            app.exit(rc);
            return;
        }
        for (bool net : {false, true}) {
            if ((net && mode == QLatin1String("off")) || (!net && mode == QLatin1String("on")))
                continue;
            Bench b(net);
            if (down > 0 && !report("download", net, down, b.download(down)))
                rc = 1;
            if (up > 0 && !report("upload", net, up, b.upload(up)))
                rc = 1;
            // Records here are commands: eight per line.
            const int commands = sched * orv::ScheduleDownload::CommandsPerLine;
            if (sched > 0 && !report("schedules", net, commands, b.schedules(sched, false)))
                rc = 1;
            if (sched > 0 && net && !report("sched/all", net, commands, b.schedules(sched, true)))
                rc = 1;
            if (logRecords > 0 && !report("log", net, logRecords, b.logUpload(logRecords)))
                rc = 1;
        }
        app.exit(rc);
    });
    return app.exec();
}
