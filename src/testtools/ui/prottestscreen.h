#pragma once

#include "testtools/pollcycle.h"
#include "widgets/screen.h"

#include <QColor>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace orv {

class PollStatsModel;

/// The Protocol Test screen: the poll range, delay and timeout boxes, "Show
/// all Polls", the display protdisp (read-only text, one coloured line per
/// poll shown, at most 30 before it starts afresh), the figures per address
/// below it, the Start, Stop and Reset buttons and, beside them, while a
/// poll cycle runs, which pass it is in. Each showing puts 0, 0,
/// 100 and 100 in the boxes and the check box from show_all_polls.
class ProtTestScreen : public Screen {
    Q_OBJECT
public:
    ProtTestScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// Puts 0, 0, 100 and 100 in the boxes and ticks "Show all Polls" from show_all_polls.
    void beforeShow() override;
    /// F1 runs "F1 Start", F2 "F2 Stop"; Esc runs Stop while the cycle runs
    /// and does nothing otherwise.
    void functionKey(int key) override;

    /// Start: reads the four boxes and runs the poll cycle (which checks the
    /// port and the range, and polls until Stop). A Start while the cycle runs
    /// is ignored.
    void Command86_Click();
    /// Stop: the cycle ends after the poll in progress.
    void Command87_Click();
    /// Reset All Readers: NUL "U" to a direct reader, then to address 127.
    void Command92_Click();

    /// The display the poll lines are printed on.
    QPlainTextEdit* display() const { return pollDisplay_; }
    QTableView* figures() const { return figures_; }
    /// "Running: pass n" while the cycle runs, empty otherwise.
    QLabel* pollStatus() const { return pollStatus_; }
    PollStatsModel* figuresModel() const { return figuresModel_; }

private:
    void buildBoxes();
    void buildDisplay();
    void buildButtons();
    /// Clears the display once it holds 30 lines.
    void checkline();
    void print(const QString& text, PollCycle::Colour colour);
    void clearDisplay();
    /// The hooks by which the cycle paints this screen (none once it is gone).
    PollCycle::Hooks displayHooks();

    QLineEdit* firstAddress_ = nullptr;  // Text8
    QLineEdit* lastAddress_ = nullptr;   // Text9
    QLineEdit* pollDelay_ = nullptr;     // Text24
    QLineEdit* pollTimeout_ = nullptr;   // Text25
    QCheckBox* showAllPolls_ = nullptr;  // Check13
    QCheckBox* showFigures_ = nullptr;
    QPlainTextEdit* pollDisplay_ = nullptr;  // protdisp
    QTableView* figures_ = nullptr;
    PollStatsModel* figuresModel_ = nullptr;
    QLabel* pollStatus_ = nullptr;
    /// The drawing colour: the last answer line's, black from start-up.
    QColor drawColour_ = Qt::black;
};

}  // namespace orv
