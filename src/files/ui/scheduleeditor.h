#pragma once

#include "widgets/services.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace orv {

/// The schedule editor window `schedule`: one schedule of a schedule file at a
/// time (its number, a start and an end time for each day, its associated
/// schedule), stored into the table of 99 lines with "Update This Schedule"
/// and written with File Save. It never talks to a reader. Shown modally; each
/// showing starts without a file, while the table is kept until the next New
/// or Open.
class ScheduleEditor : public QDialog {
    Q_OBJECT
public:
    ScheduleEditor(Services& services, QWidget* parent);

    /// A new showing: no file, every entry box and Update disabled, caption
    /// "Schedules (no file loaded)", shown modally (the call returns at once).
    void showEditor();

    /// Reads the first 99 lines of the file into the table and shows schedule
    /// 1. Missing lines get the new-file line of their number, lines shorter
    /// than a schedule are completed by whole fields as schedules of their own
    /// position, and a message names the lines completed. A file that cannot be
    /// read is reported and changes nothing.
    bool loadup(const QString& fname);
    /// Tests the associated number of the schedule shown (0, or greater than
    /// cursched; an empty box is 0); shows its message and returns false
    /// otherwise.
    bool validate_current();
    /// Shows the schedule whose number is in the "Schedule #" box; a number
    /// outside 1 to 99 is refused with a message.
    void getschedule();

    void nfile_Click();
    void fopen_Click();
    void fsave_Click();
    void Command1_Click();

    /// The table: line n - 1 holds schedule n, as it would be saved.
    const QList<QByteArray>& schedules() const { return schedules_; }
    int cursched() const { return cursched_; }
    const QString& schedfile() const { return schedfile_; }
    /// The file holds changes not saved: schedules stored with Update, or
    /// boxes edited since their schedule was shown.
    bool filechanged() const;

    QLineEdit* numberBox() const { return text1_; }
    QLineEdit* associatedBox() const { return text4_; }
    QLineEdit* startBox(int day) const { return text2_.at(day); }
    QLineEdit* endBox(int day) const { return text3_.at(day); }
    QPushButton* updateButton() const { return command1_; }

    /// The line that tells what to do while no file is loaded.
    QLabel* hint() const { return hint_; }

protected:
    /// Every way of closing (close box, Esc) asks about unsaved changes first.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Keeps the caption within the window's width.
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Asks about unsaved changes, as closing does; false when the user
    /// cancelled or a save asked for could not be done.
    bool mayLeaveFile();
    /// The caption: "Schedules (no file loaded)", or "Schedule File: " and the
    /// path of the file loaded; the window is widened so that it fits (up to a
    /// caption of about 80 characters and the screen's width), and the path's
    /// middle is left out where it still does not.
    void setCaption();
    void fitCaption(int windowWidth);
    QString fullCaption() const;
    void setEntryEnabled(bool on);
    /// Fills the boxes from line n (1..99), which becomes cursched.
    void showSchedule(int n);
    QStringList boxTexts() const;
    /// The line n with the boxes written over it as Update and Save do; the
    /// associated box must hold a number.
    QByteArray withBoxes(int n) const;
    /// Writes the table to path through a temporary file; a failure is
    /// reported, naming the file, and leaves the old file whole.
    bool writeTable(const QString& path, const QList<QByteArray>& table);
    /// Stores the shown schedule unchecked and writes the table; false, with a
    /// message, when the associated box holds no number or the write fails.
    bool saveShown(const QString& path);
    void loaded(const QString& path);

    Services& svc;
    QMenuBar* menuBar_ = nullptr;
    QLabel* hint_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text4_ = nullptr;
    std::array<QLineEdit*, 7> text2_{};
    std::array<QLineEdit*, 7> text3_{};
    QPushButton* command1_ = nullptr;

    QList<QByteArray> schedules_;
    int cursched_ = 0;
    QString schedfile_;
    bool stored_ = false;     // Update stored a schedule since the file was read or saved
    QStringList shownTexts_;  // the boxes as the shown schedule filled them
};

}  // namespace orv
