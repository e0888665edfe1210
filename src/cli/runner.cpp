#include "cli/runner.h"

#include "cli/verify.h"
#include "config/commands.h"
#include "config/identification.h"
#include "disk/inputfile.h"
#include "files/accesslist.h"
#include "files/schedule.h"
#include "link/exchange.h"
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
}

bool Runner::open(QString* error)
{
    if (link_.opencomm())
        return true;
    *error = msg::unableToOpen(link_.lastError().text()).replace(QLatin1Char('\r'), QStringLiteral(": "));
    return false;
}

Row Runner::run(int address)
{
    Row row;
    row.address = address;
    row.command = inv_.name;
    // After a signal nothing more goes on the line.
    if (interrupted()) {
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
    if (interrupted()) {
        row.ok = false;
        row.messages << Interrupted;
    }
    return row;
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
    if (!ident.read())
        return;
    row.ok = true;
    row.messages << ident.text;
    row.extra.insert(QStringLiteral("ident"), ident.text);
}

void Runner::clockGet(Row& row)
{
    const ClockResult result = clock_.readDateTime(true);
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
    row.ok = clock_.setDateTime().end == ClockResult::End::Set;
    collect(row);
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
    const bool complete = result.complete();
    row.ok = complete && result.errors == 0;
    if (inv_.pace == Pacing::Answer)
        row.extra.insert(QStringLiteral("fixed_pause_after"), engine.pacingEndedAt());
    if (complete && inv_.verify)
        verify(row, *sent);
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
    // Clearing every reader at once is confirmed on the command line.
    if (allReaders(row.address) && !inv_.yes) {
        row.messages << t::ClearingAll;
        row.extra.insert(QStringLiteral("declined"), true);
        return;
    }
    row.ok = ReaderClear(state_, link_).run(kind).complete();
    collect(row);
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
    row.ok = result.complete();
    row.extra.insert(QStringLiteral("file"), file);
}

void Runner::scan(Row& row)
{
    // The window's checks of the addressed reader: the port, the address and
    // the presence check, whose answer is the reader's identification.
    if (guardReader(link_, ReaderGuard{}) == GuardResult::Refused)
        return;
    // Asked once more before it counts as found: a reply that came late from
    // the address before, after this one was asked, answers once at most.
    if (!link_.reader_connected()) {
        link_.notconnected();
        row.reason = link_.portLost() ? QStringLiteral("port-lost") : QStringLiteral("not-connected");
        return;
    }
    const QString ident = receivedText(state_.reply_buf);
    row.ok = true;
    row.messages << ident;
    row.extra.insert(QStringLiteral("ident"), ident);
}

}  // namespace orv::cli
