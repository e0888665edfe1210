#pragma once

#include "widgets/screen.h"

class QCheckBox;

namespace orv {

class NumericField;

/// The Protocol Test screen: the poll range, delay and timeout boxes, "Show
/// all Polls", the display area protdisp and the Start, Stop and Reset
/// buttons. Each showing puts 0, 0, 100 and 100 in the boxes and the check
/// box from show_all_polls.
class ProtTestScreen : public Screen {
    Q_OBJECT
public:
    explicit ProtTestScreen(Services& services, QWidget* parent = nullptr);

    /// Puts 0, 0, 100 and 100 in the boxes and ticks "Show all Polls" from show_all_polls.
    void beforeShow() override;
    /// F1 runs "F1 Start", F2 "F2 Stop".
    void functionKey(int key) override;

    /// The display area the poll lines are printed on.
    QWidget* display() const { return protdisp_; }

private:
    QWidget* protdisp_;
    QCheckBox* check13_;
};

}  // namespace orv
