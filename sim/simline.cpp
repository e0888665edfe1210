/*
 * Turns bytes from the program into timed answer bytes for one or more simulated readers, without
 * doing any input or output itself. Received bytes run through a small parser whose state survives
 * between calls, so a frame may arrive in pieces. A finished command is matched against the table,
 * its handler changes the state of the readers addressed, and the framed reply is spread over
 * time, one entry per byte. Counts of commands and answers decide when the configured faults
 * strike.
 */
#include "simline.h"

#include "commands.h"

#include <algorithm>

namespace orv::sim {

namespace {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char CR = 0x0D;
}  // namespace

void CommandTable::add(const QByteArray& code, Handler handler)
{
    // Adding a code again replaces its handler, so each code has one entry at most.
    entries_.removeIf([&](const auto& e) { return e.first == code; });
    entries_.append({code, std::move(handler)});
    // Longest first, since match() takes the first hit: with "A" and "AC" both present, "AC1" must
    // reach "AC" with "1" as its parameters.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::optional<std::pair<Handler, QByteArray>> CommandTable::match(const QByteArray& text) const
{
    for (const auto& [code, handler] : entries_) {
        if (text.startsWith(code))
            return std::make_pair(handler, text.mid(code.size()));
    }
    return std::nullopt;
}

Line::Line(Config config) : config_(std::move(config))
{
    addAllCommands(table_);
    for (int a : config_.addresses)
        reader(a);
}

ReaderState& Line::reader(int address)
{
    // The configured defaults are copied in only on creation; a reader already there keeps what
    // its commands have changed.
    auto it = readers_.find(address);
    if (it == readers_.end()) {
        ReaderState r;
        r.address = address;
        r.ident = config_.ident;
        r.recordSize = config_.recordSize;
        for (const auto& [id, schedule] : config_.accessRecords)
            r.accessRecords.append(storedRecord(id, schedule, r.recordSize));
        r.log = config_.logRecords;
        r.pollAnswer = config_.pollAnswers.value(address, PollAnswer::Eot);
        it = readers_.insert(address, r);
    }
    return it.value();
}

void Line::clearLog()
{
    // The command and answer counts stay, so faults that strike after n of them go on counting
    // from the start of the line.
    received_.clear();
    frames_.clear();
    commands_.clear();
}

qint64 Line::charTimeUs() const
{
    // Ten bits a character: start, eight data (or seven and parity), stop.
    return config_.baud > 0 ? 10'000'000LL / config_.baud : 0;
}

void Line::completeFrame(const QByteArray& frame)
{
    frames_.append(frame);
    if (onFrame)
        onFrame(frame);
}

QList<Timed> Line::receive(const QByteArray& bytes, qint64 nowUs)
{
    QList<Timed> out;
    received_.append(bytes);
    if (onReceive)
        onReceive(bytes);
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        ++frameBytes_;
        if (!config_.netMode) {
            frame_.append(b);
            if (b == CR) {
                const QByteArray text = frame_.chopped(1);
                completeFrame(frame_);
                // The bytes come in one call, so the time they would take on the wire is added: 5
                // bytes at 9600 baud end 5205 us after nowUs.
                const qint64 arrive = nowUs + frameBytes_ * charTimeUs();
                frame_.clear();
                frameBytes_ = 0;
                dispatch(-1, false, text, arrive, out);
            }
            continue;
        }
        switch (parse_) {
        case Parse::Idle:
            if (u >= 0x80) {
                // The high bit marks an address: 0x85 is reader 5, and 0xFF is 127, which means
                // all readers.
                frameAddress_ = u - 0x80;
                frame_ = QByteArray(1, b);
                parse_ = Parse::Address;
            } else {
                completeFrame(QByteArray(1, b));  // a stray byte, e.g. the program's ACK
                frameBytes_ = 0;
            }
            break;
        case Parse::Address:
            if (b == STX) {
                frame_.append(b);
                text_.clear();
                parse_ = Parse::InFrame;
            } else if (u >= 0x80) {
                // A second address byte ends the first as a frame of its own and starts afresh,
                // itself counted as byte one.
                completeFrame(frame_);
                frameAddress_ = u - 0x80;
                frame_ = QByteArray(1, b);
                frameBytes_ = 1;
            } else {
                frame_.append(b);
                completeFrame(frame_);
                frame_.clear();
                frameBytes_ = 0;
                parse_ = Parse::Idle;
            }
            break;
        case Parse::InFrame:
            frame_.append(b);
            if (b == ETX) {
                completeFrame(frame_);
                const qint64 arrive = nowUs + frameBytes_ * charTimeUs();
                frame_.clear();
                frameBytes_ = 0;
                parse_ = Parse::Idle;
                dispatch(frameAddress_, true, text_, arrive, out);
            } else {
                text_.append(b);
            }
            break;
        }
    }
    return out;
}

void Line::dispatch(int address, bool addressed, const QByteArray& text, qint64 nowUs, QList<Timed>& out)
{
    commands_.append(text);
    ++commandCount_;
    // Tested before this command is answered: with hangUpAfter 2, two answers go out and the next
    // command finds the line dead.
    if (config_.faults.hangUpAfter > 0 && answers_ >= config_.faults.hangUpAfter)
        hungUp_ = true;
    const bool global = addressed && address == 127;
    QList<int> targets;
    if (!addressed) {
        // A direct line: the one reader there takes every command.
        if (!readers_.isEmpty())
            targets.append(readers_.firstKey());
    } else if (global) {
        targets = readers_.keys();
    } else if (readers_.contains(address)) {
        targets.append(address);
    }
    // The command is already recorded and counted by now, even when no reader takes it.
    if (targets.isEmpty() || dead())
        return;

    const CommandContext ctx{config_.netMode, global, nowUs, &config_.faults, config_.storeMs};
    const auto handler = table_.match(text);
    Reply reply;  // a command without a handler is accepted and acknowledged
    for (int a : targets) {
        // Only the last reply is kept; several targets occur only for a global command, which is
        // never answered.
        if (handler)
            reply = handler->first(readers_[a], handler->second, ctx);
    }
    // A reader given a new address (NUL "IA") answers there from now on.
    for (int a : targets) {
        const int now = readers_[a].address;
        if (now != a)
            readers_.insert(now, readers_.take(a));
    }
    // The handlers have run by now, so a silent or refusing reader has still obeyed the command.
    if (global || config_.faults.silent)
        return;
    if (config_.faults.refuseNth > 0 && commandCount_ == config_.faults.refuseNth)
        return;

    QByteArray answer;
    if (config_.netMode) {
        if (reply.ack && !config_.faults.noAck) {
            if (config_.faults.junkBeforeAck)
                answer.append(config_.faults.junkBeforeAck);
            answer.append(ACK);
        }
        if (reply.data) {
            answer.append(config_.faults.junkBeforeText);
            answer.append(STX);
            answer.append(*reply.data);
            answer.append(ETX);
        }
    } else if (reply.data) {
        answer.append(config_.faults.junkBeforeText);
        answer.append(*reply.data);
        answer.append(CR);
    }
    // Looked up by the address the command was sent to, even if the reader has just moved to
    // another.
    const qint64 lateUs = qint64(config_.replyDelayMs.value(targets.constFirst())) * 1000;
    schedule(answer, nowUs + config_.replyDelayUs + reply.delayUs + lateUs, out);
}

void Line::schedule(const QByteArray& bytes, qint64 startUs, QList<Timed>& out)
{
    if (bytes.isEmpty())
        return;
    // Empty answers returned above and do not count towards stopAfter or hangUpAfter.
    ++answers_;
    if (onSend)
        onSend(bytes);
    const qint64 gap = std::max<qint64>(charTimeUs(), qint64(config_.faults.charDelayMs) * 1000);
    // An answer waits until the one before has left the line, so their bytes never interleave.
    qint64 t = std::max(startUs, busyUntilUs_);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            t += gap;
        out.append(Timed{t, bytes[i]});
    }
    busyUntilUs_ = t + charTimeUs();
}

}  // namespace orv::sim
