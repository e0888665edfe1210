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
    // The fields the Set buttons read; their object names are the ones the
    // reference and the tests use.
    QLineEdit* age1_ = nullptr;       // Text26
    QLineEdit* age2_ = nullptr;       // Text27
    QCheckBox* loggingOn_ = nullptr;  // Check17
    QCheckBox* printOn_ = nullptr;    // Check16
    DateTimePanel* dateTime_ = nullptr;
};

namespace msg {
inline const QString Age1 = QStringLiteral("Age 1 must be between 0 and 99");
inline const QString Age2 = QStringLiteral("Age 2 must be between 0 and 99");
}  // namespace msg

}  // namespace orv
