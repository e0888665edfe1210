#pragma once

#include "config/setupplans.h"
#include "widgets/screen.h"

class QLineEdit;
class QRadioButton;

namespace orv {

class DateTimePanel;

/// QN/QNR Setup (qnparam): operating mode, RS-232 logging, bad-read logging,
/// the general parameters (record length, relay time, red LED time; setting
/// them erases the reader), the password panel and the date/time panel.
class QnParamScreen : public Screen {
    Q_OBJECT
public:
    QnParamScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// The "Record Length" field's text as it stands; the access list download
    /// takes its record size from it, whether or not "Set" was clicked.
    QString recordLengthText() const;

    DateTimePanel* dateTimePanel() const { return dateTime_; }

    void Command11_Click();  ///< Set Mode
    void Command15_Click();  ///< Set of RS232 Logging (QN)
    void Command16_Click();  ///< Set of Bad Logging (QNR)
    void Command2_Click();   ///< Set of General
    void Command5_Click();   ///< Set Password

private:
    // Set Mode (Option7, Option8, Option9, Option5)
    QRadioButton* wMode_ = nullptr;
    QRadioButton* qnMode_ = nullptr;
    QRadioButton* qnrMode_ = nullptr;
    QRadioButton* accumMode_ = nullptr;
    // RS232 Logging (Option3, Option4) and Bad Logging (Option13, Option14)
    QRadioButton* rs232LoggingOn_ = nullptr;
    QRadioButton* rs232LoggingOff_ = nullptr;
    QRadioButton* badLoggingOn_ = nullptr;
    QRadioButton* badLoggingOff_ = nullptr;
    // General (Text2, Text3, Text5) and Password (Text15, Text16)
    QLineEdit* recordLength_ = nullptr;
    QLineEdit* relayTime_ = nullptr;
    QLineEdit* redLedTime_ = nullptr;
    QLineEdit* currentPassword_ = nullptr;
    QLineEdit* newPassword_ = nullptr;
    DateTimePanel* dateTime_ = nullptr;
};

namespace msg {
inline const QString NotOperational = QStringLiteral("This feature is not yet operational");
}  // namespace msg

}  // namespace orv
