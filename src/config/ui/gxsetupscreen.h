#pragma once

#include "widgets/screen.h"

class QCheckBox;
class QLineEdit;

namespace orv {

class DateTimePanel;

/// GX Setup (gxsetup): the two age thresholds, logging and printing of GX
/// age-verification readers, and the date/time panel. Each Set sends its
/// commands in order and stops at the first one not acknowledged.
class GxSetupScreen : public Screen {
    Q_OBJECT
public:
    GxSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    DateTimePanel* dateTimePanel() const { return dateTime_; }

    void Command90_Click();  ///< Set of General
    void Command91_Click();  ///< Set of Age Settings

private:
    QLineEdit* text26_ = nullptr;   // Age 1
    QLineEdit* text27_ = nullptr;   // Age 2
    QCheckBox* check17_ = nullptr;  // Logging On
    QCheckBox* check16_ = nullptr;  // Print On
    DateTimePanel* dateTime_ = nullptr;
};

namespace msg {
inline const QString Age1 = QStringLiteral("Age 1 must be between 0 and 99");
inline const QString Age2 = QStringLiteral("Age 2 must be between 0 and 99");
}  // namespace msg

}  // namespace orv
