#pragma once

#include "config/readerclock.h"
#include "widgets/services.h"

#include <QGroupBox>
#include <QString>

class QLabel;
class QPushButton;

namespace orv {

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

    ReaderClock* service() const { return service_; }
    QLabel* currentLabel() const { return current_; }
    QLabel* readerLabel() const { return reader_; }

private:
    ReaderClock* service_;
    QLabel* current_;
    QLabel* reader_;
    QPushButton* set_;
    QPushButton* read_;
};

}  // namespace orv
