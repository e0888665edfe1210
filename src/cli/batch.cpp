/*
 * Runs one child process for each line of an invocation and merges their output and exit statuses.
 * runLines starts the children with workerArguments, then waits in an event loop: as output
 * arrives, takeLines cuts it into whole lines, which are printed at once, and the last child to
 * end quits the loop. The handlers share the Worker records and the count of running children. A
 * signal is passed on to the children still running and then decides the exit status.
 */
#include "cli/batch.h"

#include "link/interruption.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace orv::cli {

namespace {

/// One line's worker and what it printed so far of a line not yet ended.
struct Worker {
    LineSpec line;
    std::unique_ptr<QProcess> process;
    QByteArray out;
    QByteArray err;
    int status = -1;
    // Set before the process starts and cleared once by ended(); signals and kills go only to
    // workers that have it set.
    bool running = false;
};

void putLine(std::FILE* to, const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

QString addressText(const QList<int>& addresses)
{
    QStringList parts;
    for (const int a : addresses)
        parts << QString::number(a);
    return parts.join(QLatin1Char(','));
}

/// The whole lines in buffer after more came, taken out of it.
QList<QByteArray> takeLines(QByteArray& buffer, const QByteArray& more, bool all)
{
    // With "ab" kept from before and "c\nde" arriving, "abc" is returned and "de" stays in buffer
    // for the next call. With all set, "de" is returned too, since nothing can follow it.
    buffer += more;
    QList<QByteArray> lines;
    qsizetype end = 0;
    while ((end = buffer.indexOf('\n')) >= 0) {
        lines << buffer.left(end);
        buffer.remove(0, end + 1);
    }
    if (all && !buffer.isEmpty()) {
        lines << buffer;
        buffer.clear();
    }
    return lines;
}

}  // namespace

QString traceForLine(const QString& trace, const QString& tag)
{
    const QFileInfo info(trace);
    const QString suffix = info.suffix();
    // The extra 1 takes the dot off as well. Only the last suffix counts: "run.1.jsonl" with the
    // tag north gives "run.1-north.jsonl", and "trace" gives "trace-north".
    const QString base = suffix.isEmpty() ? trace : trace.chopped(suffix.size() + 1);
    return base + QLatin1Char('-') + tag + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QStringList workerArguments(const Invocation& inv, const LineSpec& line)
{
    QStringList a{QStringLiteral("--worker"),    line.name,
                  QStringLiteral("--port"),      line.port,
                  QStringLiteral("--baud"),      QString::number(line.comm.baud),
                  QStringLiteral("--parity"),    QString(QLatin1Char(line.comm.parity)),
                  QStringLiteral("--data-bits"), QString::number(line.comm.dataBits),
                  QStringLiteral("--network"),   line.comm.netModeOn ? QStringLiteral("on") : QStringLiteral("off"),
                  QStringLiteral("--quiet")};
    // A scan takes its addresses from --from and --to.
    if (inv.command != Command::Scan)
        a << QStringLiteral("--address") << addressText(line.addresses);
    if (!inv.trace.isEmpty())
        a << QStringLiteral("--trace") << traceForLine(inv.trace, line.tag);
    if (!inv.siteName.isEmpty())
        a << QStringLiteral("--worker-site") << inv.siteName;
    if (inv.logDate.isValid())
        a << QStringLiteral("--worker-date") << inv.logDate.toString(Qt::ISODate);
    return a + inv.workerArguments;
}

int runLines(const Invocation& inv, const QString& program)
{
    // 4 is the length of the heading LINE, so shorter names do not narrow the column. The negative
    // width given to arg() below pads on the right.
    qsizetype width = 4;
    for (const LineSpec& line : inv.lines)
        width = qMax(width, line.name.size());
    if (!inv.json)
        putLine(stdout, (QStringLiteral("%1  ").arg(QStringLiteral("LINE"), int(-width)) + tableHeader()).toUtf8());

    // The handlers keep plain Worker pointers. Holding each Worker by unique_ptr keeps those
    // pointers valid when the vector grows.
    std::vector<std::unique_ptr<Worker>> workers;
    int running = 0;
    QEventLoop loop;
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, [&workers] {
        for (const auto& w : workers) {
            if (w->running)
                w->process->kill();
        }
    });
    // The handler needs the object that is still being constructed with it, so it goes through
    // this pointer, which is null until the assignment after the constructor.
    Interruption* self = nullptr;
    // Each signal goes on to every worker: the first asks it to stop after its
    // record, the next ends it at once.
    Interruption interruption([&] {
#ifdef Q_OS_UNIX
        for (const auto& w : workers) {
            // The running check matters: processId() is 0 for an ended process, and kill() with 0
            // would signal this process's own group.
            if (w->running)
                ::kill(pid_t(w->process->processId()), self->signalNumber());
        }
#endif
        // A third signal does not restart the timer, so the time limit counts from the second one.
        if (self->count() > 1 && !killer.isActive())
            killer.start(KillAfterMs);
    });
    self = &interruption;

    // Counts each worker's end once, whichever handler reports it. The count must reach 0 for the
    // loop to quit.
    const auto ended = [&running, &loop](Worker& w, int status) {
        if (!w.running)
            return;
        w.running = false;
        w.status = status;
        if (--running == 0)
            loop.quit();
    };
    const auto passOut = [&inv, width](Worker& w, bool all) {
        for (const QByteArray& line : takeLines(w.out, w.process->readAllStandardOutput(), all)) {
            if (inv.json)
                putLine(stdout, line);
            else
                putLine(stdout, QStringLiteral("%1  ").arg(w.line.name, int(-width)).toUtf8() + line);
        }
    };
    // The worker's own prefix is replaced, so "orvctl: no answer" from the line north is printed
    // as "orvctl: north: no answer".
    const auto passErr = [](Worker& w, bool all) {
        static const QByteArray prefix("orvctl: ");
        for (QByteArray line : takeLines(w.err, w.process->readAllStandardError(), all)) {
            if (line.startsWith(prefix))
                line.remove(0, prefix.size());
            putLine(stderr, prefix + w.line.name.toLocal8Bit() + ": " + line);
        }
    };

    for (const LineSpec& line : inv.lines) {
        auto w = std::make_unique<Worker>();
        Worker* worker = w.get();
        worker->line = line;
        worker->process = std::make_unique<QProcess>();
        QProcess* p = worker->process.get();
        p->setProgram(program);
        p->setArguments(workerArguments(inv, line));
        p->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
        // A group of its own, so that a terminal's Ctrl+C reaches it only as
        // passed on (once); and an end with this process, however it ends.
        const pid_t parent = ::getpid();
        p->setChildProcessModifier([parent] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The death signal is not sent for a parent that ended before prctl() was called. A
            // changed parent id shows that case, and the child then ends itself.
            if (::getppid() != parent)
                ::_exit(127);
        });
#endif
        QObject::connect(p, &QProcess::readyReadStandardOutput, [worker, passOut] { passOut(*worker, false); });
        QObject::connect(p, &QProcess::readyReadStandardError, [worker, passErr] { passErr(*worker, false); });
        // The rest of the output, including a last line without a newline, is passed on before
        // ended(), which may quit the loop.
        QObject::connect(p, &QProcess::finished, [worker, ended, passOut, passErr](int code, QProcess::ExitStatus how) {
            passOut(*worker, true);
            passErr(*worker, true);
            if (how != QProcess::NormalExit)
                putLine(stderr,
                        QStringLiteral("orvctl: %1: the worker ended abnormally").arg(worker->line.name).toLocal8Bit());
            ended(*worker, how == QProcess::NormalExit ? code : 1);
        });
        // No finished signal follows FailedToStart, so the line is ended here with 3. After a
        // crash finished does come, and that handler sets the status.
        QObject::connect(p, &QProcess::errorOccurred, [worker, ended](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart)
                return;
            putLine(stderr, QStringLiteral("orvctl: %1: the worker did not start: %2")
                                .arg(worker->line.name, worker->process->errorString())
                                .toLocal8Bit());
            ended(*worker, 3);
        });
        // Both are set before start(), which may report a failure before it returns; ended() would
        // otherwise ignore that failure.
        worker->running = true;
        ++running;
        workers.push_back(std::move(w));
        p->start();
    }
    // When no worker could start, quit() was called before the loop ran and has no effect on a
    // later exec(), which would then wait forever.
    if (running > 0)
        loop.exec();

    if (interruption.interrupted())
        return 128 + interruption.signalNumber();
    int status = 0;
    bool found = false;
    for (const auto& w : workers) {
        // Two scans ending with 0 and 4 give 0. With 4 and 4 the highest is also 0 but found stays
        // false, so the result is 1. With 4 and 3 it is 3, and a status such as 143 counts as 1.
        found = found || w->status == 0;
        // A worker a signal ended that did not come here failed its line.
        const int s = w->status == WorkerFoundNone ? 0 : w->status > 3 ? 1 : w->status;
        status = qMax(status, s);
    }
    if (status == 0 && !found)
        return 1;
    return status;
}

}  // namespace orv::cli
