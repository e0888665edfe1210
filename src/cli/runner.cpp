#include "cli/runner.h"

#include "cli/verify.h"
#include "config/commands.h"
#include "config/identification.h"
#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "disk/safefile.h"
#include "files/accesslist.h"
#include "files/schedule.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "link/netport.h"
#include "text/oemglyphs.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "transfer/readerclear.h"
#include "transfer/scheduledownload.h"
#include "transfer/transfertexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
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

/// Sets the row's reason; one that comes before anything went on the line
/// makes the row refused.
void because(Row& row, const QString& reason, bool refused = false)
{
    row.reason = reason;
    row.refused = refused;
}

/// Why the link's checks (the port, the address, the global address, the
/// presence check) said no, from the link's state after they did.
void refusedByLink(Row& row, Link& link)
{
    const LinkState& state = link.state();
    if (link.pump().aborted())
        because(row, QStringLiteral("interrupted"));
    else if (link.portLost())
        because(row, QStringLiteral("port-lost"));
    else if (!state.comopen)
        because(row, QStringLiteral("not-open"), true);
    else if (!addressByteFor(state.comm.addressText))
        because(row, QStringLiteral("no-address"), true);
    else if (state.net_mode && state.unitaddr == GlobalAddressByte)
        because(row, QStringLiteral("global-address"), true);
    else
        because(row, QStringLiteral("not-connected"));
}

/// The reason of a transfer's or clear's end (none when it went and every
/// record was acknowledged).
void transferReason(Row& row, const TransferResult& result, Link& link)
{
    row.timeouts = result.timeouts;
    switch (result.end) {
    case TransferEnd::Complete:
        if (result.errors > 0)
            because(row, QStringLiteral("negative"));
        break;
    case TransferEnd::TimedOut:
        because(row, QStringLiteral("timeout"));
        break;
    case TransferEnd::PortLost:
        because(row, QStringLiteral("port-lost"));
        break;
    case TransferEnd::Refused:
        switch (result.refusal) {
        case Refusal::Reader:
        case Refusal::PortClosed:
        case Refusal::None:
            refusedByLink(row, link);
            break;
        case Refusal::LineBusy:
            because(row, QStringLiteral("busy"), true);
            break;
        case Refusal::RecordSizeNotSet:
        case Refusal::RecordSizeTooBig:
            because(row, QStringLiteral("usage"), true);
            break;
        case Refusal::NotAFile:
            because(row, QStringLiteral("bad-file"), true);
            break;
        }
        break;
    case TransferEnd::Cancelled:
        because(row, QStringLiteral("declined"), true);
        break;
    case TransferEnd::ReadFailed:
        because(row, QStringLiteral("bad-file"));
        break;
    case TransferEnd::WriteFailed:
        because(row, QStringLiteral("write-failed"));
        break;
    case TransferEnd::Bounded:
        because(row, QStringLiteral("bounded"));
        break;
    case TransferEnd::Aborted:
    case TransferEnd::Stopped:
    case TransferEnd::CancelledPartway:  // only the window cancels; a signal here stops
        because(row, QStringLiteral("interrupted"));
        break;
    }
}

/// The keys of each command's own figures, null until the command sets them.
QStringList ownKeys(Command command)
{
    switch (command) {
    case Command::Identify:
    case Command::Scan:
        return {QStringLiteral("ident"), QStringLiteral("ident_hex")};
    case Command::ClockGet:
        return {QStringLiteral("time")};
    case Command::AccessDownload:
        return {QStringLiteral("file"),
                QStringLiteral("verified"),
                QStringLiteral("missing"),
                QStringLiteral("extra"),
                QStringLiteral("changed"),
                QStringLiteral("differences"),
                QStringLiteral("fixed_pause_after")};
    case Command::AccessUpload:
    case Command::ScheduleDownload:
    case Command::LogUpload:
        return {QStringLiteral("file")};
    case Command::Send:
        return {QStringLiteral("reply")};
    case Command::ClockSet:
    case Command::AccessClear:
    case Command::LogClear:
    case Command::Ports:
    case Command::AccessImport:
    case Command::AccessExport:
        break;
    }
    return {};
}

/// The identification's keys: the bytes as the reader sent them (read as
/// Latin-1) and in hex.
void identKeys(Row& row, const QByteArray& reply)
{
    row.extra.insert(QStringLiteral("ident"), QString::fromLatin1(reply));
    row.extra.insert(QStringLiteral("ident_hex"), QString::fromLatin1(reply.toHex()));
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
    // A server that takes the connection and closes it at once fails the
    // open itself, over raw TCP as over RFC 2217.
    if (!link_.opencomm()) {
        const LinkError& e = link_.lastError();
        openFailure_ = e.failure;
        *error = msg::unableToOpen(link_.openAdvice());
        return false;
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
    row.tries = tries;
    // The time of every try and of the waits for the port between them.
    row.seconds = double(pump_.nowMs() - start) / 1000.0;
    return row;
}

Row Runner::runOnce(int address)
{
    Row row;
    row.address = address;
    row.command = inv_.name;
    for (const QString& key : ownKeys(inv_.command))
        row.extra.insert(key, QJsonValue::Null);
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
    switch (ident.end) {
    case Identification::End::Read:
        break;
    case Identification::End::Refused:
        refusedByLink(row, link_);
        return;
    case Identification::End::Failed:
        because(row, link_.portLost() ? QStringLiteral("port-lost") : QStringLiteral("timeout"));
        if (!link_.portLost())
            row.timeouts = 1;
        return;
    case Identification::End::Aborted:
        because(row, QStringLiteral("interrupted"));
        return;
    }
    row.ok = true;
    row.messages << ident.text;
    identKeys(row, state_.reply_buf);
}

void Runner::clockGet(Row& row)
{
    const ClockResult result = clock_.readDateTime(true);
    noteClockEnd(result);
    if (result.end != ClockResult::End::Read) {
        clockReason(row, result);
        return;
    }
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
    if (!row.ok)
        clockReason(row, result);
    collect(row);
}

void Runner::noteClockEnd(const ClockResult& result)
{
    if (result.end == ClockResult::End::NotPresent || result.end == ClockResult::End::NoReply
        || result.end == ClockResult::End::NoAck || result.end == ClockResult::End::PortLost)
        retryable_ = true;
}

void Runner::clockReason(Row& row, const ClockResult& result)
{
    switch (result.end) {
    case ClockResult::End::Read:
    case ClockResult::End::Set:
        break;
    case ClockResult::End::Refused:
    case ClockResult::End::NotPresent:
        refusedByLink(row, link_);
        break;
    case ClockResult::End::AtGlobal:
        because(row, QStringLiteral("global-address"), true);
        break;
    case ClockResult::End::NoReply:
        because(row, QStringLiteral("timeout"));
        row.timeouts = 1;
        break;
    case ClockResult::End::NoAck:
        because(row, QStringLiteral("no-ack"));
        break;
    case ClockResult::End::PortLost:
        because(row, QStringLiteral("port-lost"));
        break;
    case ClockResult::End::Aborted:
        because(row, QStringLiteral("interrupted"));
        break;
    }
}

void Runner::send(Row& row)
{
    // As send_command sends it: the address, the port, the frame; what comes
    // back is kept for the row instead of discarded.
    if (!link_.setnetaddr() || !link_.checkcom()) {
        refusedByLink(row, link_);
        return;
    }
    QByteArray came;
    if (inv_.reply) {
        // As a request with a reply reads it, a character at a time.
        constexpr int ReplyChars = 1024;
        constexpr int CharMs = 250;
        const RequestResult result = requestReply(link_, inv_.text, ReplyChars, CharMs, -1);
        came = state_.reply_buf;
        switch (result) {
        case RequestResult::Replied:
        case RequestResult::Partial:
            row.ok = true;
            break;
        case RequestResult::Failed:
            if (link_.portLost()) {
                because(row, QStringLiteral("port-lost"));
                link_.portlost();
            } else {
                because(row, QStringLiteral("timeout"));
                row.timeouts = 1;
                link_.commerror();
            }
            break;
        case RequestResult::Aborted:
            because(row, QStringLiteral("interrupted"));
            break;
        }
    } else {
        link_.emptyReceive();
        link_.write(link_.frame(inv_.text));
        row.ok = true;
        if (!inv_.noAck && state_.net_mode) {
            link_.pause(Link::AckWaitMs);
            came = link_.port().read(link_.port().bytesWaiting());
            row.ok = came.startsWith(ch::ACK);
            if (!row.ok && link_.pump().aborted()) {
                because(row, QStringLiteral("interrupted"));
            } else if (!row.ok && link_.portLost()) {
                because(row, QStringLiteral("port-lost"));
                link_.portlost();
            } else if (!row.ok) {
                because(row, QStringLiteral("no-ack"));
                link_.show(msg::NoAck);
            }
        }
        link_.clearcomm();
        link_.port().discardInput();
    }
    row.extra.insert(QStringLiteral("reply"), escapedBytes(came));
    if (!came.isEmpty())
        row.messages << escapedBytes(came);
}

void Runner::accessDownload(Row& row)
{
    QString why;
    const std::optional<QList<AccessRecord>> sent = sentRecords(inv_.file, inv_.recordSize, &why);
    row.extra.insert(QStringLiteral("file"), inv_.file);
    if (!sent) {
        row.messages << t::cannotRead(inv_.file, why);
        because(row, QStringLiteral("bad-file"), true);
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
    transferReason(row, result, link_);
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
        // The download's own reason (negative answers) comes first.
        if (row.reason.isEmpty())
            transferReason(row, result, link_);
        for (const QString& m : shown)
            row.messages << QStringLiteral("verify: ") + m;
        row.extra.insert(QStringLiteral("verified"), false);
        return;
    }
    const Comparison c = compareRecords(sent, held);
    row.extra.insert(QStringLiteral("verified"), c.same());
    row.extra.insert(QStringLiteral("missing"), c.missing);
    row.extra.insert(QStringLiteral("extra"), c.extra);
    row.extra.insert(QStringLiteral("changed"), c.changed);
    row.extra.insert(QStringLiteral("differences"), c.differences());
    if (c.same()) {
        row.messages << QStringLiteral("verified");
        return;
    }
    row.ok = false;
    if (row.reason.isEmpty())
        because(row, QStringLiteral("verify-failed"));
    row.messages << c.summary();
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
    transferReason(row, result, link_);
    row.extra.insert(QStringLiteral("file"), file);
    if (wrongSize > 0) {
        row.ok = false;
        because(row, QStringLiteral("wrong-size"));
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
    transferReason(row, result, link_);
    collect(row);
    noteEnd(row, result);
}

void Runner::scheduleDownload(Row& row)
{
    prompter_.setFile(inv_.file);
    ScheduleDownload engine(state_, link_, label(row));
    progress_.start(QStringLiteral("schedules"),
                    recordLines(inv_.file, schedule::LineWidth) * ScheduleDownload::CommandsPerLine);
    row.extra.insert(QStringLiteral("file"), inv_.file);
    const TransferResult result = engine.run();
    progress_.finish();
    collect(row);
    noteEnd(row, result);
    row.ok = result.complete() && result.errors == 0;
    transferReason(row, result, link_);
}

void Runner::logUpload(Row& row)
{
    if (!inv_.logDir.isEmpty()) {
        datedLogUpload(row);
        return;
    }
    const QString file = fileForAddress(inv_.file, row.address, inv_.addresses.size() > 1);
    uploadLog(row, file);
    row.extra.insert(QStringLiteral("file"), file);
}

void Runner::uploadLog(Row& row, const QString& file)
{
    prompter_.setFile(file);
    LogUpload engine(state_, link_, label(row));
    progress_.start(QStringLiteral("log"), 0);
    // The upload that first checks that a reader is there.
    const TransferResult result = engine.run(LogUploadKind::px());
    progress_.finish();
    collect(row);
    noteEnd(row, result);
    row.ok = result.complete();
    transferReason(row, result, link_);
}

QString datedLogFile(const Invocation& inv, int address)
{
    return QDir(inv.logDir)
        .filePath(QStringLiteral("%1/%2-%3/%4.txt")
                      .arg(inv.siteName, inv.lineName)
                      .arg(address)
                      .arg(inv.logDate.toString(Qt::ISODate)));
}

void Runner::datedLogUpload(Row& row)
{
    const QString file = datedLogFile(inv_, row.address);
    row.extra.insert(QStringLiteral("file"), file);
    const QString folder = QFileInfo(file).path();
    const auto writeFailed = [&row](const QString& text) {
        row.ok = false;
        row.reason = QStringLiteral("write-failed");
        row.records = 0;
        row.messages << text;
    };
    // What stands in the way of the file is said before the reader is asked.
    // A reader's folder made for this run goes again when no record came.
    const bool made = !QFileInfo::exists(folder);
    const auto tidy = qScopeGuard([&] {
        if (made && !QFileInfo::exists(file))
            QDir().rmdir(folder);
    });
    if (!QDir().mkpath(folder)) {
        writeFailed(t::cannotWrite(file, QStringLiteral("The folder %1 cannot be made").arg(folder)));
        return;
    }
    const disk::PathKind kind = disk::pathKind(file);
    const bool existed = kind == disk::PathKind::Regular;
    if (const QString why = disk::notAFileReason(kind); !why.isEmpty()) {
        writeFailed(t::cannotWrite(file, why));
        return;
    }
    // The upload goes into a file of its own beside the day's; its records
    // are then added to a copy of the day's file, which replaces it in one
    // step (synced first), so that the earlier records stay whatever happens.
    const QString part = QFileInfo(file).dir().filePath(QStringLiteral(".%1.part").arg(QFileInfo(file).fileName()));
    QFile::remove(part);  // one a run that was killed outright left behind
    uploadLog(row, part);
    // The messages name the day's file, the one the user knows.
    for (QString& m : row.messages) {
        m.replace(t::fileLeftAsItWas(part, false), t::fileLeftAsItWas(file, existed));
        m.replace(part, file);
    }
    if (disk::pathKind(part) != disk::PathKind::Regular)
        return;  // no record came, or the upload could not write them
    const auto done = qScopeGuard([&part] { QFile::remove(part); });
    QFile received(part);
    QFile earlier(file);
    QString why;
    if (!disk::openInput(received, &why)) {
        writeFailed(t::cannotRead(part, why));
        return;
    }
    if (existed && !disk::openInput(earlier, &why)) {
        writeFailed(t::cannotRead(file, why));
        return;
    }
    disk::SafeFile day(file);
    bool written = day.open();
    while (written && existed && !earlier.atEnd()) {
        const QByteArray block = earlier.read(qint64(64) * 1024);
        written = !block.isEmpty() && day.write(block);
    }
    while (written && !received.atEnd()) {
        const QByteArray block = received.read(qint64(64) * 1024);
        written = !block.isEmpty() && day.write(block);
    }
    if (!written || !day.commit())
        writeFailed(day.message());
}

void Runner::scan(Row& row)
{
    // The window's checks of the addressed reader: the port, the address and
    // the presence check, whose answer is the reader's identification.
    if (guardReader(link_, ReaderGuard{}) == GuardResult::Refused) {
        refusedByLink(row, link_);
        return;
    }
    // Asked once more before it counts as found: a reply that came late from
    // the address before, after this one was asked, answers once at most.
    if (!link_.reader_connected()) {
        link_.notconnected();
        refusedByLink(row, link_);
        return;
    }
    const QString ident = receivedText(state_.reply_buf);
    row.ok = true;
    row.messages << ident;
    identKeys(row, state_.reply_buf);
}

}  // namespace orv::cli
