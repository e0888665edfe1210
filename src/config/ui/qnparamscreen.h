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
    QRadioButton* option7_ = nullptr;   // W Mode
    QRadioButton* option8_ = nullptr;   // QN Mode
    QRadioButton* option9_ = nullptr;   // QNR Mode
    QRadioButton* option5_ = nullptr;   // Accum Mode
    QRadioButton* option3_ = nullptr;   // RS232 Logging On
    QRadioButton* option4_ = nullptr;   // RS232 Logging Off
    QRadioButton* option13_ = nullptr;  // Bad Logging On
    QRadioButton* option14_ = nullptr;  // Bad Logging Off
    QLineEdit* text2_ = nullptr;        // Record Length
    QLineEdit* text3_ = nullptr;        // Relay Time
    QLineEdit* text5_ = nullptr;        // Red Led Time
    QLineEdit* text15_ = nullptr;       // Current Password
    QLineEdit* text16_ = nullptr;       // New Password
    DateTimePanel* dateTime_ = nullptr;
};

namespace msg {
inline const QString NotOperational = QStringLiteral("This feature is not yet operational");
}  // namespace msg

}  // namespace orv
