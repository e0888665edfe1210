#pragma once

#include "config/datetime.h"
#include "mainwin/services.h"

#include <QGroupBox>
#include <QObject>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

namespace orv {

/// The reader clock procedures and the running clock shared by the three
/// date/time panels: one Timer2 (1000 ms, running from start-up, never
/// stopped) refreshes every "Current Date/Time" label, and a reading of the
/// reader's clock is shown in every "Reader Date/Time" label, whichever screen
/// asked for it. Created once, by the first panel, as a child of the main window.
class DateTimeService : public QObject {
    Q_OBJECT
public:
    /// The one service of the window of these services (created on first use).
    static DateTimeService* of(Services& services, QObject* fallbackParent);

    explicit DateTimeService(Services& services, QObject* parent = nullptr);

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
    void readdt();
    /// "Set Date/Time": copies the computer's clock into the reader.
    void setDateTime();
    /// "Read Date/Time": refuses address 127 in Network Mode On, checks the
    /// reader's presence when asked to (QN/QNR and GX Setup, not PX Setup),
    /// then readdt.
    void readDateTime(bool checkPresence);

Q_SIGNALS:
    void currentTextChanged(const QString& text);
    void readerTextChanged(const QString& text);

private:
    Services& svc_;
    PcClock clock_ = systemNow;
    QTimer* timer2_;
    QString currentText_;
    QString readerText_;
};

namespace msg {
inline const QString DateTimeSet = QStringLiteral("Date/Time set in reader");
inline const QString ErrorReading = QStringLiteral("error reading from reader");
inline const QString CannotRead127 = QStringLiteral("Cannot read from address 127");
}  // namespace msg

/// The "Get/Set     Date/Time" group of a setup screen: the running clock, the
/// reader's clock as last read, and the Set and Read buttons.
class DateTimePanel : public QGroupBox {
    Q_OBJECT
public:
    /// Object names of the panel's controls on its screen.
    struct Names {
        const char* currentLabel;  ///< e.g. "Label8"
        const char* readerLabel;   ///< e.g. "Label10"
        const char* setButton;     ///< e.g. "Command3"
        const char* readButton;    ///< e.g. "Command6"
    };
    DateTimePanel(Services& services, const Names& names, bool readChecksPresence, QWidget* parent);

    DateTimeService* service() const { return service_; }
    QLabel* currentLabel() const { return current_; }
    QLabel* readerLabel() const { return reader_; }

private:
    DateTimeService* service_;
    QLabel* current_;
    QLabel* reader_;
    QPushButton* set_;
    QPushButton* read_;
};

}  // namespace orv
