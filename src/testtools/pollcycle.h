#pragma once

#include "link/link.h"
#include "testtools/testresult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

/// The protocol test's poll cycle over a range of reader addresses on a
/// multidrop line: for each address a pause, the 4-byte poll frame (always in
/// the network framing), a one-shot Timer5 wait for the first byte, and one of
/// three outcomes with its display line and the ACKs it sends. It runs until
/// asked to stop, which it tests before every poll, so the poll in progress
/// always completes. Every wait runs the event loop.
class PollCycle {
public:
    /// The four boxes as numbers from 0 to 32767; none where a box holds no
    /// such number. run() checks them.
    struct Settings {
        std::optional<int> first = 0;        ///< first address, 0 to 126
        std::optional<int> last = 0;         ///< last address, first to 126
        std::optional<int> delayMs = 100;    ///< pause before each poll
        std::optional<int> timeoutMs = 100;  ///< longest wait for the first byte (0 counts as the shortest, 1 ms)
    };

    /// How one poll ended.
    enum class Outcome { Valid, Unknown, Timeout };
    /// The colour a display line is drawn in: the answer's, or the last one used.
    enum class Colour { Black, Red, Green, Last };

    /// One poll, for the display and the figures per address.
    struct Poll {
        int address = 0;
        Outcome outcome = Outcome::Timeout;
        QByteArray reply;        ///< the bytes read after the ACK (valid answers)
        int status = -1;         ///< the reply's second byte, -1 without a valid answer
        qint64 responseMs = -1;  ///< from the poll frame to the first byte; -1 on a time-out
    };

    /// What the cycle needs from outside: whether to stop and whether to show
    /// every poll (read at each poll, so a change takes effect at the next),
    /// and where its lines go. line is called only for lines to print.
    struct Hooks {
        std::function<bool()> stopRequested;
        std::function<bool()> showAllPolls;
        std::function<void(const QString& text, Colour colour)> line;
        std::function<void(const Poll& poll)> polled;  ///< every poll, printed or not
        /// A pass over the range begins (1 for the first), before its first poll.
        std::function<void(int pass)> passStarted;
        /// The port test passed: the display starts afresh and Stop is forgotten
        /// (before the boxes are checked).
        std::function<void()> portChecked;
        /// The boxes passed their checks: the cycle begins.
        std::function<void()> started;
    };

    /// How the cycle ended, with its counts.
    struct Result : TestResult {
        int polls = 0;     ///< polls completed (answer, unknown answer or time-out)
        int valid = 0;     ///< valid answers
        int unknown = 0;   ///< answers that were not valid
        int timeouts = 0;  ///< polls without an answer in time
    };

    /// Settle time after an ACK before the answer is counted.
    static constexpr int AnswerPauseMs = 30;
    /// An answer is valid with at least this many bytes after the ACK.
    static constexpr int MinAnswerBytes = 3;

    PollCycle(LinkState& state, Link& link, Hooks hooks);

    /// Refused, showing nothing, while another cycle, test, transfer or
    /// command holds the line; then the port test, and the boxes' checks in
    /// the order the messages below are listed (each shown when it fails).
    /// Then polls until stopped, the port is lost (reported) or the program
    /// ends, with the line claimed and polling True meanwhile.
    Result run(const Settings& settings);

    /// The poll frame for address a: a + 128, STX, "?", ETX.
    static QByteArray pollFrame(int address);
    /// The display line: "Unit ", the address as three digits, then text.
    static QString lineText(int address, const QString& text);
    /// The colour an answer gives its line: by its second byte, SOH red, EOT green.
    static Colour answerColour(const QByteArray& reply);
    /// The reset of every reader: NUL "U" framed for a direct line, then for
    /// the global address 127 in the network framing.
    static QByteArray resetAllFrames();

    static inline const QString UnknownResponse = QStringLiteral("Unknown Response");
    static inline const QString Timeout = QStringLiteral(" TIMEOUT");

    static inline const QString InvalidAddresses = QStringLiteral("Invalid Addresses selected for poll");
    static inline const QString AddressTooBig = QStringLiteral("Address must be < 127");
    static inline const QString BadDelay = QStringLiteral("Poll Delay (ms) must be a number from 0 to 32767");
    static inline const QString BadTimeout = QStringLiteral("Poll Timeout (ms) must be a number from 0 to 32767");

private:
    enum class Wait { Arrived, TimedOut, Ended };
    Wait waitForAnswer(int timeoutMs);
    /// One poll of address a, counted in r; false when the cycle must end.
    bool pollOnce(int address, int timeoutMs, Result& r);
    /// The refusal of the boxes' first failed check, or none.
    static std::optional<TestRefusal> badSettings(const Settings& s);

    LinkState& state_;
    Link& link_;
    Hooks hooks_;
};

}  // namespace orv
