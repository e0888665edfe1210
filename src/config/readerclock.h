#pragma once

#include "config/datetime.h"
#include "link/link.h"

#include <QObject>
#include <QString>

class QTimer;

namespace orv {

namespace msg {
inline const QString DateTimeSet = QStringLiteral("Date/Time set in reader");
inline const QString ErrorReading = QStringLiteral("error reading from reader");
inline const QString CannotRead127 = QStringLiteral("Cannot read from address 127");
}  // namespace msg

/// How a reading or a setting of the reader's clock ended, what it read, and
/// the message the window showed for it.
struct ClockResult {
    enum class End {
        Read,        ///< the reader's date-time was read (dateTime)
        Set,         ///< the reader took the computer's date-time
        Refused,     ///< the port test or the address check said no
        AtGlobal,    ///< a reading at address 127 in Network Mode On, refused
        NotPresent,  ///< the presence check found no reader
        NoReply,     ///< no reply to the reading, or one that is not a date
        NoAck,       ///< the reader did not acknowledge the date-time sent
        PortLost,    ///< the port failed meanwhile
        Aborted      ///< the program is ending
    };
    End end = End::Refused;
    QString dateTime;  ///< Read: the reader's date-time as the labels show it
    QString text;      ///< the message shown, empty when none was (a reading shows none)

    bool done() const { return end == End::Read || end == End::Set; }
};

/// The reader clock procedures and the running clock shared by the three
/// date/time panels: one Timer2 (1000 ms, running from start-up, never
/// stopped) gives the computer's date-time text every second, and a reading of
/// the reader's clock goes to every panel, whichever screen asked for it.
/// One exists per program; the panels only show what it says.
class ReaderClock : public QObject {
    Q_OBJECT
public:
    ReaderClock(LinkState& state, Link& link, QObject* parent = nullptr);

    /// The computer's clock used for the display, the set command and the
    /// century of the year read back; the system clock unless replaced.
    void setClock(PcClock clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    QTimer* timer() const { return timer2_; }
    /// Texts shown now (empty before the first tick / the first reading).
    QString currentText() const { return currentText_; }
    QString readerText() const { return readerText_; }

    /// One tick of Timer2: the current date-time text to every panel.
    void Timer2_Timer();
    /// Reads the reader's clock into every "Reader Date/Time" label, or shows
    /// "error reading from reader" and leaves them as they were.
    ClockResult readdt();
    /// "Set Date/Time": copies the computer's clock into the reader: Set when
    /// the reader took it ("Date/Time set in reader" shown); otherwise how the
    /// port, the address or the reader's ACK failed (that message shown).
    ClockResult setDateTime();
    /// "Read Date/Time": refuses address 127 in Network Mode On, checks the
    /// reader's presence when asked to (QN/QNR and GX Setup, not PX Setup),
    /// then readdt.
    ClockResult readDateTime(bool checkPresence);

Q_SIGNALS:
    void currentTextChanged(const QString& text);
    void readerTextChanged(const QString& text);

private:
    LinkState& state_;
    Link& link_;
    PcClock clock_ = systemNow;
    QTimer* timer2_;
    QString currentText_;
    QString readerText_;
};

}  // namespace orv
