#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace orv::sim {

/// A byte the simulated reader sends, and when (microseconds, same clock as
/// the time given to Line::receive).
struct Timed {
    qint64 atUs = 0;
    char byte = 0;
};

/// Ways the simulated reader can misbehave, so error paths are exercised for real.
struct Faults {
    bool silent = false;     ///< never sends anything
    bool noAck = false;      ///< Network Mode On: never sends ACK
    char junkBeforeAck = 0;  ///< a byte sent before each ACK (0 = none)
    /// Bytes sent before the text of each answer that has one (a noisy line):
    /// Network Mode Off right before the text, On after the ACK, before the STX.
    /// Answers that are an ACK alone are left as they are.
    QByteArray junkBeforeText;
    int charDelayMs = 0;    ///< pause between the characters of an answer
    int refuseNth = 0;      ///< the n-th command (from 1) is not acknowledged
    int negativeEvery = 0;  ///< every n-th access record is answered negatively (0 = never)
    int stopAfter = 0;      ///< after n answers the reader neither answers nor obeys (0 = never)
    int hangUpAfter = 0;    ///< the first command after n answers closes the line, as a pulled cable (0 = never)
};

/// The stray byte the junk-before-reply option puts before every answer's text.
constexpr char JunkByte = '\0';

/// An access record as a reader's slot holds it: the ID padded with spaces or
/// cut to the record size, then the schedule number as one byte.
inline QByteArray storedRecord(const QByteArray& id, int schedule, int recordSize)
{
    return id.left(recordSize).leftJustified(recordSize, ' ') + char(schedule);
}

/// How a reader answers the protocol test's poll "?": with its status byte
/// (EOT: nothing to report, SOH: data waiting, or a plain letter) and "OK",
/// garbled (the answer without its ACK), an ACK alone, or not at all.
enum class PollAnswer { Eot, Soh, Plain, Garbled, AckOnly, Silent };

/// What one reader holds. Command handlers read and change it.
struct ReaderState {
    int address = 0;
    QByteArray ident;
    int mode = 1;  ///< 1 W, 2 PX, 3 QN, 4 QNR, 5 accumulate
    /// Last value received for each setting command (code -> parameters).
    std::map<QByteArray, QByteArray> settings;
    /// Clock: reader time = the line's time + this offset (seconds).
    qint64 clockOffsetSecs = 0;
    /// Access list: the record length set by the general parameters (an "AC"
    /// or "AN" whose ID has another length is refused), and the records in
    /// the order they were stored.
    int recordSize = 8;
    QList<QByteArray> accessRecords;
    int accessRecordsReceived = 0;  ///< access record commands received, stored or refused
    int accessUploadNext = 0;       ///< index of the record the next access upload request gets
    /// Schedules by number (seven day entries of start and end hhmm, Monday
    /// first, then the associated schedule as three digits), and the access
    /// log, as the reader keeps them.
    std::map<int, QByteArray> schedules;
    QList<QByteArray> log;
    int logUploadNext = 0;  ///< index of the record the next log upload request gets
    PollAnswer pollAnswer = PollAnswer::Eot;
    /// Setting the general parameters erases the reader's data, as on a real reader.
    void eraseData()
    {
        accessRecords.clear();
        schedules.clear();
        log.clear();
    }
};

/// The answer of one reader to one command.
struct Reply {
    bool ack = true;                 ///< Network Mode On: acknowledge
    std::optional<QByteArray> data;  ///< answer text, framed by the line (STX..ETX or ..CR)
    qint64 delayUs = 0;              ///< time the reader works on the command before it answers
};

/// What a handler knows about the command it serves.
struct CommandContext {
    bool netMode = false;
    bool global = false;  ///< sent to address 127: obeyed, never answered
    qint64 nowUs = 0;
    const Faults* faults = nullptr;  ///< the line's faults, for answers a handler decides
    int storeMs = 0;                 ///< time an access record takes to store (Line::Config::storeMs)
};

using Handler = std::function<Reply(ReaderState&, const QByteArray& args, const CommandContext&)>;

/// Commands by code; a command text is served by the entry with the longest
/// code it starts with. Adding a command is one add() call.
class CommandTable {
public:
    void add(const QByteArray& code, Handler handler);
    /// The handler and the parameters after the code, or nothing.
    std::optional<std::pair<Handler, QByteArray>> match(const QByteArray& text) const;

private:
    QList<std::pair<QByteArray, Handler>> entries_;  // longest code first
};

/// One serial line with one or more simulated readers on it. Pure: bytes and
/// time in, timed bytes out. Not thread-safe; the server guards it.
class Line {
public:
    struct Config {
        bool netMode = false;     ///< configured like a real reader, never guessed
        QList<int> addresses{0};  ///< readers on the line
        QByteArray ident = QByteArrayLiteral("ORV SIMULATED READER W 1.00");
        int baud = 0;             ///< pace answers as a line at this speed (0: no pacing)
        int replyDelayUs = 1000;  ///< reader's think time before answering
        /// Time a reader takes to store an access record before it answers
        /// ("AC", "AN"), on top of its think time.
        int storeMs = 0;
        Faults faults;
        /// The record size every reader starts with, as the QN/QNR general
        /// parameters set it (4 to 40): the length of an ID the reader stores.
        int recordSize = 8;
        /// Access records every reader holds from the start: an ID and its
        /// schedule number, padded or cut to the record size.
        QList<std::pair<QByteArray, int>> accessRecords;
        /// Log records every reader holds from the start, as the reader keeps them.
        QList<QByteArray> logRecords;
        /// How the readers at these addresses answer a poll (the others: EOT).
        QMap<int, PollAnswer> pollAnswers;
        /// The readers at these addresses start each answer this many
        /// milliseconds late, on top of their think time (a reader slower than
        /// the program waits for).
        QMap<int, int> replyDelayMs;
    };

    explicit Line(Config config);

    /// Bytes from the program arrive at nowUs; returns what the readers send.
    QList<Timed> receive(const QByteArray& bytes, qint64 nowUs);

    const Config& config() const { return config_; }
    Faults& faults() { return config_.faults; }
    void setNetMode(bool on) { config_.netMode = on; }

    /// Answers sent so far (an answer is the bytes one command brings back).
    int answers() const { return answers_; }
    /// The line has been pulled: a command came after Faults::hangUpAfter
    /// answers (so the program has taken the last answer in). Whoever serves
    /// the line closes it.
    bool hungUp() const { return hungUp_; }
    /// The line is plugged in again after a hang-up: the readers work on with
    /// what they hold, and the hang-up fault has struck (it does not again).
    void replug()
    {
        hungUp_ = false;
        config_.faults.hangUpAfter = 0;
    }
    /// The readers no longer work: stopped (Faults::stopAfter) or hung up.
    bool dead() const { return hungUp_ || (config_.faults.stopAfter > 0 && answers_ >= config_.faults.stopAfter); }

    /// Every byte received, in order.
    const QByteArray& received() const { return received_; }
    /// Every complete frame received, framing included, and every stray byte
    /// outside a frame (the program's ACKs) as a frame of its own.
    const QList<QByteArray>& frames() const { return frames_; }
    /// The command texts (unframed) received, in order.
    const QList<QByteArray>& commands() const { return commands_; }
    void clearLog();

    /// The reader at an address (created with the defaults when absent).
    ReaderState& reader(int address);
    QList<int> addresses() const { return readers_.keys(); }

    /// Called with each frame as it completes (logging).
    std::function<void(const QByteArray& frame)> onFrame;
    /// Called with each answer as it is scheduled (logging).
    std::function<void(const QByteArray& bytes)> onSend;
    /// Called with the bytes of each receive, as they came (logging).
    std::function<void(const QByteArray& bytes)> onReceive;

    CommandTable& table() { return table_; }

private:
    void completeFrame(const QByteArray& frame);
    void dispatch(int address, bool addressed, const QByteArray& text, qint64 nowUs, QList<Timed>& out);
    void schedule(const QByteArray& bytes, qint64 startUs, QList<Timed>& out);
    qint64 charTimeUs() const;

    Config config_;
    CommandTable table_;
    QMap<int, ReaderState> readers_;
    QByteArray received_;
    QList<QByteArray> frames_;
    QList<QByteArray> commands_;
    int commandCount_ = 0;
    int answers_ = 0;
    bool hungUp_ = false;
    qint64 busyUntilUs_ = 0;

    enum class Parse { Idle, Address, InFrame };
    Parse parse_ = Parse::Idle;
    int frameAddress_ = 0;
    QByteArray frame_;
    QByteArray text_;
    qint64 frameBytes_ = 0;
};

}  // namespace orv::sim
