#pragma once

#include "config/pxgxplans.h"
#include "widgets/screen.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace orv {

class DateTimePanel;

/// PX Setup (pxsetup): general parameters of Vorm (swipe) and Kelt (slot)
/// readers (setting them erases the reader), the Kelt options and IDs, the
/// switch between PX and W mode, and the date/time panel.
class PxSetupScreen : public Screen {
    Q_OBJECT
public:
    PxSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    DateTimePanel* dateTimePanel() const { return dateTime_; }

    void Command20_Click();  ///< Set of Vorm PX General
    void Command72_Click();  ///< Set of Kelt PX General
    void Command73_Click();  ///< RS232 logging
    void Command74_Click();  ///< duplicate read
    void Command75_Click();  ///< comma delimited
    void Command76_Click();  ///< Kelt IDs
    void Command80_Click();  ///< mode

private:
    // The fields and choices the Set buttons read; their object names
    // (Text21, Option6 ...) are the ones the reference and the tests use.
    QLineEdit* vormRecordLength_ = nullptr;     // Text21
    QLineEdit* vormMaxRecords_ = nullptr;       // Text20
    QRadioButton* vormStampingOn_ = nullptr;    // Option6
    QLineEdit* keltRecordLength_ = nullptr;     // Text19
    QRadioButton* keltStampingOn_ = nullptr;    // Option12
    QCheckBox* keltId1On_ = nullptr;            // Check1
    QCheckBox* keltId2On_ = nullptr;            // Check2
    QRadioButton* rs232LoggingOn_ = nullptr;    // Option26
    QRadioButton* duplicateReadOn_ = nullptr;   // Option27
    QRadioButton* commaDelimitedOn_ = nullptr;  // Option35
    QLineEdit* keltId1_ = nullptr;              // Text22
    QLineEdit* keltId2_ = nullptr;              // Text23
    QRadioButton* wMode_ = nullptr;             // Option36
    DateTimePanel* dateTime_ = nullptr;
};

}  // namespace orv
