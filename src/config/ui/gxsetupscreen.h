#pragma once

#include "config/pxgxplans.h"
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

}  // namespace orv
