#pragma once

#include "config/commands.h"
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

    /// Highest "Max Records" value a reader takes (signed 16-bit).
    static constexpr qint64 MaxRecordsLimit = 32767;

private:
    bool linkReady();
    bool readerPresent();
    /// Writes each text directly with the acknowledgement rule (or the pause);
    /// false at the first one not acknowledged.
    bool writeAll(const cmd::Steps& steps);
    /// The one-setting buttons: write, then "Parameter has been set".
    void setOne(const cmd::Steps& steps);

    QLineEdit* text21_ = nullptr;       // Vorm Record Length
    QLineEdit* text20_ = nullptr;       // Max Records
    QRadioButton* option6_ = nullptr;   // Vorm Time Stamping On
    QRadioButton* option10_ = nullptr;  // Vorm Time Stamping Off
    QLineEdit* text19_ = nullptr;       // Kelt Record Length
    QRadioButton* option12_ = nullptr;  // Kelt Time Stamping On
    QRadioButton* option11_ = nullptr;  // Kelt Time Stamping Off
    QCheckBox* check1_ = nullptr;       // ID 1 On
    QCheckBox* check2_ = nullptr;       // ID 2 On
    QRadioButton* option26_ = nullptr;  // RS232 Logging On
    QRadioButton* option15_ = nullptr;  // RS232 Logging Off
    QRadioButton* option27_ = nullptr;  // Duplicate Read On
    QRadioButton* option33_ = nullptr;  // Duplicate Read Off
    QRadioButton* option35_ = nullptr;  // Comma Delimited On
    QRadioButton* option34_ = nullptr;  // Comma Delimited Off
    QLineEdit* text22_ = nullptr;       // ID 1
    QLineEdit* text23_ = nullptr;       // ID 2
    QRadioButton* option36_ = nullptr;  // W
    QRadioButton* option37_ = nullptr;  // PX
    DateTimePanel* dateTime_ = nullptr;
};

namespace msg {
inline const QString VormRecordLength = QStringLiteral("Record length must be between 4 and 150");
inline const QString KeltRecordLength = QStringLiteral("Record length must be between 4 and 30");
inline const QString MaxRecords = QStringLiteral("Max records must be between 0 and 32767");
inline const QString ParameterSet = QStringLiteral("Parameter has been set");
inline const QString IdsSet = QStringLiteral("ID's have been set");
}  // namespace msg

}  // namespace orv
