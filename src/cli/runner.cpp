#include "cli/runner.h"

#include "cli/verify.h"
#include "config/commands.h"
#include "config/identification.h"
#include "disk/inputfile.h"
#include "files/accesslist.h"
#include "files/schedule.h"
#include "link/exchange.h"
#include "link/netport.h"
#include "text/oemglyphs.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "transfer/readerclear.h"
#include "transfer/scheduledownload.h"
#include "transfer/transfertexts.h"

#include <QFile>
#include <QTemporaryDir>

namespace orv::cli {

namespace t = transfertext;

namespace {
/// The row of a command that a signal ended, or that did not start for one.
const QString Interrupted = QStringLiteral("Interrupted");

/// Lines of a file that are records (blank lines are not sent).
int recordLines(const QString& path, qsizetype keep)
{
    QFile f(path);
    QString why;
    if (!disk::openInput(f, &why))
        return 0;
    access::LineReader lines(f, keep);
    QByteArray line;
    int n = 0;
    while (lines.next(line))
        ++n;
    return n;
}
}  // namespace

Runner::Runner(const Invocation& invocation, SerialPort& port, EventPump& pump, ProgressBar& progress)
    : inv_(invocation),
      pump_(pump),
      progress_(progress),
      prompter_(invocation.yes),
      link_(state_, port, prompter_, pump,
            [&] {
                PortMap ports;
                ports.setDevice(1, invocation.port);
                return ports;
            }()),
      clock_(state_, link_)
{
    state_.comm = invocation.comm;
    state_.comm.port = 1;
    // As the Network Mode option does in the window: the mode holds from the
    // start, before any command reads the address.
    state_.net_mode = invocation.comm.netModeOn;
    state_.loading = false;
    // Each loss of the open port (an adapter pulled out) is counted, so that
    // a command it ended is tried again.
    lostWatch_ = QObject::connect(&port, &SerialPort::failed, &port, [this] { ++losses_; });
}

Runner::~Runner()
{
    QObject::disconnect(lostWatch_);
}

bool Runner::open(QString* error)
{
    if (inv_.latencyMs)
        link_.port().setLatencyMs(inv_.latencyMs);
    return openWaiting(error);
}

bool Runner::openWaiting(QString* error)
{
    const qint64 deadline = pump_.nowMs() + qint64(inv_.waitPortSeconds) * 1000;
    while (!openOnce(error)) {
        // A device that is not there (yet) or a server that cannot be reached
        // may come; a device that is busy or forbidden is not waited for.
        const bool mayCome = openFailure_ == OpenFailure::Missing || NetAddress::isNetDevice(inv_.port);
        const qint64 left = deadline - pump_.nowMs();
        if (!mayCome || left <= 0 || interrupted())
            return false;
        link_.port().note(QStringLiteral("The port did not open (%1); trying again").arg(link_.lastError().text()));
        pump_.waitUntil([this] { return interrupted(); }, int(qMin<qint64>(OpenRetryMs, left)));
        if (interrupted())
            return false;
    }
    return true;
}

bool Runner::openOnce(QString* error)
{
    SerialPort& port = link_.port();
    if (!link_.opencomm()) {
        const LinkError& e = link_.lastError();
        openFailure_ = e.failure;
        *error = msg::unableToOpen(link_.openAdvice());
        return false;
    }
    // A server that takes the connection and closes it at once has not opened
    // the line, whichever way it is spoken to: over RFC 2217 the open waits
    // for the server's answer anyway; a raw connection is given one round trip
    // (and a little more) to show that it stays.
    if (NetAddress::isNetDevice(inv_.port) && NetAddress::parse(inv_.port)->kind == NetAddress::Kind::Raw) {
        pump_.waitUntil([&port] { return !port.isOpen(); }, ServerSettleMs + port.latencyMs());
        if (!port.isOpen()) {
            const QString reason = port.errorString();
            link_.closecomm();
            openFailure_ = OpenFailure::Other;
            *error = msg::unableToOpen(LinkError{LinkError::What::Open, inv_.port, reason}.text());
            return false;
        }
    }
    return true;
}

QString Runner::openFailureReason() const
{
    switch (openFailure_) {
    case OpenFailure::PermissionDenied:
        return QStringLiteral("no-permission");
    case OpenFailure::Busy:
        return QStringLiteral("busy");
    case OpenFailure::Missing:
        return QStringLiteral("no-device");
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return NetAddress::isNetDevice(inv_.port) ? QStringLiteral("unreachable") : QStringLiteral("open-failed");
}

Row Runner::run(int address)
{
    Row row;
    int tries = 0;
    const qint64 start = pump_.nowMs();
    for (;;) {
        ++tries;
        // A port lost at an earlier address (or try) may come back: it is
        // waited for before anything is sent, and reopened by the command's
        // own port test when it is back.
        if (!state_.comopen && inv_.waitPortSeconds > 0 && !interrupted()) {
            QString error;
            if (openWaiting(&error))
                link_.port().note(QStringLiteral("The port is back"));
        }
        const bool closedBefore = !state_.comopen;
        const int lossesBefore = losses_;
        retryable_ = false;
        once_ = false;
        row = runOnce(address);
        const bool again = !row.ok && !row.interrupted && !interrupted() && !once_
                           && (retryable_ || closedBefore || losses_ != lossesBefore);
        if (!again || tries > inv_.retries)
            break;
        link_.port().note(QStringLiteral("%1 at address %2 failed; trying again (try %3 of %4)")
                              .arg(inv_.name)
                              .arg(address)
                              .arg(tries + 1)
                              .arg(inv_.retries + 1));
    }
    row.extra.insert(QStringLiteral("tries"), tries);
    // The time of every try and of the waits for the port between them.
    row.seconds = double(pump_.nowMs() - start) / 1000.0;
    return row;
}

Row Runner::runOnce(int address)
{
    Row row;
    row.address = address;
    row.command = inv_.name;
    // After a signal nothing more goes on the line.
    if (interrupted()) {
        row.interrupted = true;
        row.reason = QStringLiteral("interrupted");
        row.messages << Interrupted;
        return row;
    }
    state_.comm.addressText = QString::number(address);
    prompter_.takeMessages();
    const qint64 start = pump_.nowMs();
    // What each command runs.
    struct Entry {
        Command command;
        void (Runner::*step)(Row&);
    };
    static constexpr Entry steps[] = {
        {Command::Identify, &Runner::identify},
        {Command::ClockGet, &Runner::clockGet},
        {Command::ClockSet, &Runner::clockSet},
        {Command::Send, &Runner::send},
        {Command::AccessDownload, &Runner::accessDownload},
        {Command::AccessUpload, &Runner::accessUpload},
        {Command::AccessClear, &Runner::clear},
        {Command::LogClear, &Runner::clear},
        {Command::ScheduleDownload, &Runner::scheduleDownload},
        {Command::LogUpload, &Runner::logUpload},
        {Command::Scan, &Runner::scan},
    };
    for (const Entry& e : steps) {
        if (e.command == inv_.command) {
            (this->*e.step)(row);
            break;
        }
    }
    // Whatever was shown after the command's own result (none expected) stays with it.
    collect(row);
    row.seconds = double(pump_.nowMs() - start) / 1000.0;
    // A command that is no transfer runs to its end after a first signal; a
    // second one ends it at once.
    if (pump_.aborted())
        row.interrupted = true;
    if (row.interrupted) {
        row.ok = false;
        row.reason = QStringLiteral("interrupted");
        row.messages << Interrupted;
    }
    return row;
}

void Runner::noteEnd(Row& row, const TransferResult& result)
{
    if (result.end == TransferEnd::Stopped || result.end == TransferEnd::Aborted)
        row.interrupted = true;
    if (result.end == TransferEnd::TimedOut || result.end == TransferEnd::PortLost)
        retryable_ = true;
}

QString Runner::collect(Row& row)
{
    row.messages << prompter_.takeMessages();
    return row.messages.isEmpty() ? QString() : row.messages.last();
}

ProgressLabel Runner::label(Row& row)
{
    ProgressLabel label;
    label.setCounts = [this, &row](int records, std::optional<int> errors) {
        row.records = records;
        if (errors)
            row.errors = errors;
        progress_.update(records);
    };
    return label;
}

void Runner::identify(Row& row)
{
    // As the Diagnostics screen reads it.
    const Identification ident = readIdentification(link_);
    // No reply, or no reader at the presence check (at 127 nothing answers).
    if (ident.end == Identification::End::Failed
        || (ident.end == Identification::End::Refused && !(inv_.comm.netModeOn && row.address == 127)))
        retryable_ = true;
    if (!ident.read())
        return;
    row.ok = true;
    row.messages << ident.text;
    row.extra.insert(QStringLiteral("ident"), ident.text);
}

void Runner::clockGet(Row& row)
{
    const ClockResult result = clock_.readDateTime(true);
    noteClockEnd(result);
    if (result.end != ClockResult::End::Read)
        return;
    row.ok = true;
    row.messages << result.dateTime;
    row.extra.insert(QStringLiteral("time"), result.dateTime);
}

void Runner::clockSet(Row& row)
{
    if (inv_.time)
        clock_.setClock([when = *inv_.time] { return when; });
    else
        clock_.setClock(systemNow);
    const ClockResult result = clock_.setDateTime();
    noteClockEnd(result);
    row.ok = result.end == ClockResult::End::Set;
    collect(row);
}

void Runner::noteClockEnd(const ClockResult& result)
{
    if (result.end == ClockResult::End::NotPresent || result.end == ClockResult::End::NoReply
        || result.end == ClockResult::End::NoAck || result.end == ClockResult::End::PortLost)
        retryable_ = true;
}

void Runner::send(Row& row)
{
    link_.send_command(inv_.text, !inv_.noAck);
    row.ok = state_.cmd_ok;
}

void Runner::accessDownload(Row& row)
{
    QString why;
    const std::optional<QList<AccessRecord>> sent = sentRecords(inv_.file, inv_.recordSize, &why);
    if (!sent) {
        row.messages << t::cannotRead(inv_.file, why);
        return;
    }
    prompter_.setFile(inv_.file);
    AccessDownload engine(state_, link_, label(row));
    engine.setPacing(inv_.pace);
    progress_.start(QStringLiteral("download"), int(sent->size()));
    const TransferResult result = engine.run(QString::number(inv_.recordSize));
    progress_.finish();
    collect(row);
    noteEnd(row, result);
    const bool complete = result.complete();
    row.ok = complete && result.errors == 0;
    // The reader stores each record it takes, again when it comes again: a
    // list that went in part is not sent a second time.
    if (!complete && result.records > 0)
        once_ = true;
    if (inv_.pace == Pacing::Answer)
        row.extra.insert(QStringLiteral("fixed_pause_after"), engine.pacingEndedAt());
    if (complete && inv_.verify) {
        // A signal during the download leaves the list unread: the row says
        // it was interrupted rather than verified.
        if (interrupted())
            row.interrupted = true;
        else
            verify(row, *sent);
    }
}

void Runner::verify(Row& row, const QList<AccessRecord>& sent)
{
    const QTemporaryDir dir;
    QList<AccessRecord> held;
    prompter_.setFile(dir.filePath(QStringLiteral("verify.txt")));
    Row upload;
    AccessUpload engine(state_, link_, label(upload));
    engine.setRecordObserver([&held](const QByteArray& reply) { held << storedRecord(reply); });
    progress_.start(QStringLiteral("verify"), int(sent.size()));
    const TransferResult result = engine.run();
    progress_.finish();
    const QStringList shown = prompter_.takeMessages();
    noteEnd(row, result);
    if (!result.complete()) {
        row.ok = false;
        for (const QString& m : shown)
            row.messages << QStringLiteral("verify: ") + m;
        row.extra.insert(QStringLiteral("verified"), false);
        return;
    }
    const Comparison c = compareRecords(sent, held);
    row.extra.insert(QStringLiteral("verified"), c.same());
    if (c.same()) {
        row.messages << QStringLiteral("verified");
        return;
    }
    row.ok = false;
    row.extra.insert(QStringLiteral("differences"), c.differences);
    row.messages << QStringLiteral("verify: %1 %2")
                        .arg(c.differences)
                        .arg(c.differences == 1 ? QStringLiteral("difference") : QStringLiteral("differences"));
    row.messages << c.first;
}

void Runner::accessUpload(Row& row)
{
    const QString file = fileForAddress(inv_.file, row.address, inv_.addresses.size() > 1);
    prompter_.setFile(file);
    int wrongSize = 0;
    AccessUpload engine(state_, link_, label(row));
    if (inv_.recordSize > 0) {
        engine.setRecordObserver([&wrongSize, size = inv_.recordSize](const QByteArray& reply) {
            if (storedRecord(reply).id.size() != size)
                ++wrongSize;
        });
    }
    progress_.start(QStringLiteral("upload"), 0);
    const TransferResult result = engine.run();
    progress_.finish();
    collect(row);
    noteEnd(row, result);
    row.ok = result.complete();
    row.extra.insert(QStringLiteral("file"), file);
    if (wrongSize > 0) {
        row.ok = false;
        row.errors = wrongSize;
        row.messages
            << QStringLiteral("%1 of the records are not %2 characters long").arg(wrongSize).arg(inv_.recordSize);
    }
}

void Runner::clear(Row& row)
{
    const ClearKind kind = inv_.command == Command::AccessClear ? ClearKind::accessList() : ClearKind::qnrLog();
    const TransferResult result = ReaderClear(state_, link_).run(kind);
    row.ok = result.complete();
    collect(row);
    noteEnd(row, result);
}

void Runner::scheduleDownload(Row& row)
{
    prompter_.setFile(inv_.file);
    ScheduleDownload engine(state_, link_, label(row));
    progress_.start(QStringLiteral("schedules"),
                    recordLines(inv_.file, schedule::LineWidth) * ScheduleDownload::CommandsPerLine);
    const TransferResult result = engine.run();
    progress_.finish();
    collect(row);
    noteEnd(row, result);
    row.ok = result.complete() && result.errors == 0;
}

void Runner::logUpload(Row& row)
{
    const QString file = fileForAddress(inv_.file, row.address, inv_.addresses.size() > 1);
    prompter_.setFile(file);
    LogUpload engine(state_, link_, label(row));
    progress_.start(QStringLiteral("log"), 0);
    // The upload that first checks that a reader is there.
    const TransferResult result = engine.run(LogUploadKind::px());
    progress_.finish();
    collect(row);
    noteEnd(row, result);
    row.ok = result.complete();
    row.extra.insert(QStringLiteral("file"), file);
}

void Runner::scan(Row& row)
{
    // The window's checks of the addressed reader: the port, the address and
    // the presence check, whose answer is the reader's identification.
    if (guardReader(link_, ReaderGuard{}) == GuardResult::Refused)
        return;
    const QString ident = receivedText(state_.reply_buf);
    row.ok = true;
    row.messages << ident;
    row.extra.insert(QStringLiteral("ident"), ident);
}

}  // namespace orv::cli
