/*
 * Edits a schedule file through a table of lines held in memory. loadup fills the table,
 * showSchedule copies one line into the entry boxes, Command1_Click puts the boxes back into the
 * table, and saveShown writes the table to disk. Two things count as unsaved: the flag stored_,
 * and box texts that differ from the snapshot shownTexts_. New, Open and closing therefore pass
 * through mayLeaveFile before they go on. An empty schedfile_ stands for no file loaded, and the
 * entry boxes are disabled then.
 */
#include "files/ui/scheduleeditor.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "disk/safefile.h"
#include "files/schedule.h"
#include "text/numbers.h"
#include "widgets/kit.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orv {

namespace {
using schedule::Count;
using schedule::TimeWidth;
constexpr int AssociatedAt = 3;  // columns 4-5, counted from 0

// Days are counted from 0 here, as in the box arrays, while dayColumn counts both days and columns
// from 1. The result is an offset for QByteArray::mid and replace.
int startAt(int day)
{
    return schedule::dayColumn(day + 1) - 1;
}
// The end time follows its start time directly, so one day takes two fields of TimeWidth bytes.
int endAt(int day)
{
    return startAt(day) + TimeWidth;
}

// 7 becomes "07". Longer numbers are not cut: 100 would give three bytes and push the rest of a
// line along, so callers pass at most 99.
QByteArray twoDigits(qint64 n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

// Only ASCII digits pass; an empty text passes too, which validTime rules out by its size test.
bool allDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A stored time is four digits with a value below 2400.
bool validTime(const QByteArray& field)
{
    // The digit test has to come before toInt, which would also take a sign or leading blanks, as
    // in "+930". "2359" passes and "2400" does not.
    return field.size() == TimeWidth && allDigits(QString::fromLatin1(field)) && field.toInt() < 2400;
}

void overwrite(QByteArray& line, int at, const QString& text)
{
    // Exactly as many bytes are replaced as were typed, so the line keeps its length and later
    // columns stay in place. An empty box leaves the stored field as it is, and the cut to
    // TimeWidth keeps a long text out of the next field.
    const QByteArray bytes = text.left(TimeWidth).toLatin1();
    line.replace(at, bytes.size(), bytes);
}

const char* const Days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

const QString CaptionPrefix = QStringLiteral("Schedule File: ");
const QString NoFileCaption = QStringLiteral("Schedules (no file loaded)");
// Room a title bar takes besides its text: the icon and the window buttons.
constexpr int TitleBarExtra = 160;

QString noFileLoaded()
{
    return QStringLiteral("There is no schedule file loaded");
}
QString badNumber()
{
    return QStringLiteral("Schedule # must be a number from 1 to 99");
}

// Line numbers as a reader takes them in: runs of three or more as ranges,
// "2, 3 and 7-99".
QString lineList(const QList<int>& lines)
{
    QStringList parts;
    // For 2, 3, 7 to 99, the run 2-3 is too short for a range, so 2 and 3 are added singly; 7 to
    // 99 then becomes one part.
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype j = i;
        // j stops at the last number of the run that begins at i.
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1)
            ++j;
        // A difference of 2 means three numbers in the run.
        if (j - i >= 2) {
            parts << QString::number(lines[i]) + QLatin1Char('-') + QString::number(lines[j]);
            i = j + 1;
        } else {
            parts << QString::number(lines[i]);
            ++i;
        }
    }
    // This also covers an empty list, on which takeLast below must not be called.
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString completedMessage(const QList<int>& lines, const QString& fname)
{
    const bool one = lines.size() == 1;
    return (one ? QStringLiteral("Line ") : QStringLiteral("Lines ")) + lineList(lines) + QStringLiteral(" of ") + fname
           + (one ? QStringLiteral(" was short or missing and has been completed")
                  : QStringLiteral(" were short or missing and have been completed"))
           + QStringLiteral("\rA completed line holds its own schedule number, and fields that were missing or cut "
                            "short hold 00 and 0000 as in a new file");
}

FileDialogSpec dialog(bool save, const QString& title, const QString& fileName)
{
    return schedule::scheduleFileDialog(save, title, fileName);
}
}  // namespace

// Builds all widgets as children of the dialog, which then owns them, and ends in the state
// without a file. No table exists yet, so schedules_ stays empty until the first loadup.
ScheduleEditor::ScheduleEditor(Services& services, QWidget* parent) : QDialog(parent), svc(services)
{
    setObjectName(QStringLiteral("schedule"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(NoFileCaption);

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menubar"));
    QMenu* fmenu = menuBar_->addMenu(QStringLiteral("&File"));
    fmenu->setObjectName(QStringLiteral("fmenu"));
    QAction* nfile = fmenu->addAction(QStringLiteral("&New"));
    nfile->setObjectName(QStringLiteral("nfile"));
    nfile->setShortcut(QKeySequence::New);
    QAction* fopen = fmenu->addAction(QStringLiteral("&Open"));
    fopen->setObjectName(QStringLiteral("fopen"));
    fopen->setShortcut(QKeySequence::Open);
    QAction* fsave = fmenu->addAction(QStringLiteral("&Save"));
    fsave->setObjectName(QStringLiteral("fsave"));
    fsave->setShortcut(QKeySequence::Save);
    connect(nfile, &QAction::triggered, this, [this] { nfile_Click(); });
    connect(fopen, &QAction::triggered, this, [this] { fopen_Click(); });
    connect(fsave, &QAction::triggered, this, [this] { fsave_Click(); });

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto box = [&](const char* object, const QString& name, int length, bool digitsOnly) {
        QLineEdit* f = kit::lineField(this, object, name, length, digitsOnly, length + 1);
        f->setFont(fixed);
        return f;
    };
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    hint_ = new QLabel(QStringLiteral("Choose File > New or File > Open"), this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setTextFormat(Qt::PlainText);

    auto* top = new QHBoxLayout;
    text1_ = box("Text1", QStringLiteral("Schedule #"), 2, true);
    // The filter sees Enter in this box before the box and the dialog do; see eventFilter.
    text1_->installEventFilter(this);
    top->addWidget(label(QStringLiteral("Schedule &#"), text1_));
    top->addWidget(text1_);
    top->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Start Time"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Time"), this), 0, 2);
    for (int d = 0; d < 7; ++d) {
        const QString day = QString::fromLatin1(Days[d]);
        // Gives names such as "Text2(0)" for Monday. The byte arrays are named locals so that the
        // pointers from constData stay valid during the calls to box.
        const QByteArray start = "Text2(" + QByteArray::number(d) + ')';
        const QByteArray end = "Text3(" + QByteArray::number(d) + ')';
        text2_[d] = box(start.constData(), day + QStringLiteral(" Start Time"), TimeWidth, false);
        text3_[d] = box(end.constData(), day + QStringLiteral(" End Time"), TimeWidth, false);
        grid->addWidget(label(day, text2_[d]), d + 1, 0);
        grid->addWidget(text2_[d], d + 1, 1);
        grid->addWidget(text3_[d], d + 1, 2);
    }
    grid->setColumnStretch(3, 1);

    auto* bottom = new QHBoxLayout;
    text4_ = box("Text4", QStringLiteral("Associated Schedule #"), 2, false);
    bottom->addWidget(label(QStringLiteral("&Associated Schedule #"), text4_));
    bottom->addWidget(text4_);
    bottom->addStretch();

    command1_ = kit::button(this, "Command1", QStringLiteral("Update This Schedule"));
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(hint_);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addWidget(command1_, 0, Qt::AlignLeft);
    layout->addStretch();

    setEntryEnabled(false);
}

// Resets the file, the flags and the boxes, but leaves schedules_ alone. cursched_ 0 means that no
// schedule is shown, so nothing may index the table with it until loadup has run.
void ScheduleEditor::showEditor()
{
    schedfile_.clear();
    stored_ = false;
    cursched_ = 0;
    text1_->clear();
    text4_->clear();
    for (int d = 0; d < 7; ++d) {
        text2_[d]->clear();
        text3_[d]->clear();
    }
    // Taken after the boxes are cleared, so the empty boxes do not count as edited.
    shownTexts_ = boxTexts();
    setEntryEnabled(false);
    // Modal to the whole program, and the call returns at once. The caption
    // is fitted once the window has its size.
    QDialog::show();
    setCaption();
    activateWindow();
}

void ScheduleEditor::setEntryEnabled(bool on)
{
    // Every field is disabled only while no file is loaded.
    hint_->setVisible(!on);
    text1_->setEnabled(on);
    text4_->setEnabled(on);
    for (int d = 0; d < 7; ++d) {
        text2_[d]->setEnabled(on);
        text3_[d]->setEnabled(on);
    }
    command1_->setEnabled(on);
}

// Works on locals until the file has been read completely, so a failure leaves the table, boxes
// and flags untouched. It does not set schedfile_: the menu handlers call loaded for that once it
// returns true.
bool ScheduleEditor::loadup(const QString& fname)
{
    QFile file(fname);
    QString why;
    if (!disk::openInput(file, &why)) {
        svc.prompter.message(disk::cannotRead(fname, why));
        return false;
    }
    schedule::Loaded got = schedule::read(file);
    if (got.failed) {
        svc.prompter.message(disk::cannotRead(fname, file.errorString()));
        return false;
    }
    schedules_ = std::move(got.lines);
    stored_ = false;
    // showSchedule does not touch the number box, so it is set here to agree with schedule 1.
    text1_->setText(QStringLiteral("01"));
    showSchedule(1);
    if (!got.completedLines.isEmpty())
        svc.prompter.message(completedMessage(got.completedLines, fname));
    return true;
}

// n must be from 1 to the number of lines, since at() does not accept an index outside the list.
// The snapshot has to be taken after the last box is filled, or filechanged would report an edit
// that nobody made.
void ScheduleEditor::showSchedule(int n)
{
    const QByteArray& line = schedules_.at(n - 1);
    for (int d = 0; d < 7; ++d) {
        text2_[d]->setText(QString::fromLatin1(line.mid(startAt(d), TimeWidth)));
        text3_[d]->setText(QString::fromLatin1(line.mid(endAt(d), TimeWidth)));
    }
    text4_->setText(QString::fromLatin1(line.mid(AssociatedAt, 2)));
    cursched_ = n;
    shownTexts_ = boxTexts();
}

// The number box is left out on purpose of the comparison: typing another schedule number is not a
// change to the file. The order of the texts matters only in that both snapshots use the same one.
QStringList ScheduleEditor::boxTexts() const
{
    QStringList texts{text4_->text()};
    for (int d = 0; d < 7; ++d)
        texts << text2_[d]->text() << text3_[d]->text();
    return texts;
}

// Because texts are compared, a box edited and then set back to its old text counts as unchanged.
bool ScheduleEditor::filechanged() const
{
    return !schedfile_.isEmpty() && (stored_ || boxTexts() != shownTexts_);
}

// Compares with cursched_, the schedule on screen, and not with the number typed in the box. With
// schedule 5 shown, 0 and 6 pass while 5 is refused; for schedule 99 only 0 is left. Since links
// lead only to higher numbers, a chain that keeps this rule cannot loop.
bool ScheduleEditor::validate_current()
{
    // An empty box is no associated schedule: 0.
    const std::optional<qint64> a = fieldNumber(text4_->text(), 99);
    if (!a || (*a != 0 && *a <= cursched_)) {
        svc.prompter.message(QStringLiteral("Associated schedule must be 0 or greater than schedule number"));
        return false;
    }
    return true;
}

void ScheduleEditor::getschedule()
{
    // parseNumber gets the upper limit; the lower one is tested separately because 0 is a number
    // but not a schedule.
    const std::optional<qint64> n = parseNumber(text1_->text(), Count);
    if (!n || *n < 1) {
        svc.prompter.message(badNumber());
        return;
    }
    showSchedule(int(*n));
}

// Starts from the stored line, so bytes outside the time and associated fields, such as the
// schedule number, are kept. Both callers test text4_ with the same parseNumber call first,
// because the optional is dereferenced here without a check.
QByteArray ScheduleEditor::withBoxes(int n) const
{
    QByteArray line = schedules_.at(n - 1);
    for (int d = 0; d < 7; ++d) {
        overwrite(line, startAt(d), text2_[d]->text());
        overwrite(line, endAt(d), text3_[d]->text());
    }
    line.replace(AssociatedAt, 2, twoDigits(*parseNumber(text4_->text(), 99)));
    return line;
}

void ScheduleEditor::Command1_Click()
{
    if (schedfile_.isEmpty()) {
        svc.prompter.message(noFileLoaded());
        return;
    }
    const std::optional<qint64> s = parseNumber(text1_->text(), Count);
    if (!s || *s < 1) {
        svc.prompter.message(badNumber());
        return;
    }
    const std::optional<qint64> a = parseNumber(text4_->text(), 99);
    if (!a || (*a != 0 && *a <= *s)) {
        svc.prompter.message(QStringLiteral("associated schedule must be 0 or greater than schedule #"));
        return;
    }
    // The times and the associated number go into the line whose number is
    // in the box, which is then the schedule shown. A box shorter than four
    // characters replaces only the front of its field, so what is tested is
    // the field as it will be stored: "800" over "0930" would store 8000.
    const QByteArray line = withBoxes(int(*s));
    for (int d = 0; d < 7; ++d) {
        if (!validTime(line.mid(startAt(d), TimeWidth)) || !validTime(line.mid(endAt(d), TimeWidth))) {
            svc.prompter.message(QStringLiteral("Invalid time entered in schedule (must be < 2400)"));
            return;
        }
    }
    schedules_[*s - 1] = line;
    // Needed because showSchedule takes a new snapshot, after which the box comparison alone would
    // no longer reveal the unsaved change.
    stored_ = true;
    // Refills the boxes from the stored line, so an associated number typed as "7" now reads "07".
    showSchedule(int(*s));
}

bool ScheduleEditor::writeTable(const QString& path, const QList<QByteArray>& table)
{
    // The old file stays byte for byte unless the whole table reached the disk.
    disk::SafeFile file(path);
    // Each step runs only if the one before it succeeded, and commit comes last; the message below
    // serves a failure of any of the three.
    if (file.open() && file.write(schedule::write(table)) && file.commit())
        return true;
    svc.prompter.message(file.message());
    return false;
}

// Works with cursched_, unlike Update, so a number typed but not yet shown has no effect on which
// line is saved. A file must be loaded, as cursched_ is otherwise 0 and no valid index.
bool ScheduleEditor::saveShown(const QString& path)
{
    if (!parseNumber(text4_->text(), 99)) {
        svc.prompter.message(QStringLiteral("Associated Schedule # does not hold a number, so ") + path
                             + QStringLiteral(" was not written"));
        return false;
    }
    // The boxes go into a copy, which replaces schedules_ only after the write succeeded. A failed
    // save thus leaves the table and the unsaved state as they were.
    QList<QByteArray> table = schedules_;
    table[cursched_ - 1] = withBoxes(cursched_);
    if (!writeTable(path, table))
        return false;
    schedules_ = table;
    stored_ = false;
    shownTexts_ = boxTexts();
    return true;
}

// Completes New and Open after a successful loadup. The boxes are enabled before setFocus, because
// a disabled widget does not take the focus.
void ScheduleEditor::loaded(const QString& path)
{
    schedfile_ = path;
    setEntryEnabled(true);
    setCaption();
    text1_->setFocus();
}

QString ScheduleEditor::fullCaption() const
{
    return schedfile_.isEmpty() ? NoFileCaption : CaptionPrefix + schedfile_;
}

void ScheduleEditor::setCaption()
{
    const QString full = fullCaption();
    // Screen readers and UI automation get the whole path.
    setAccessibleName(full);
    QFont titleFont = font();
    titleFont.setBold(true);
    // The dialog's own font in bold serves as an estimate of the title bar's font.
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(full) + TitleBarExtra;
    // Widened no further than a caption of about 80 characters (the form is
    // narrow) or the screen: a longer path has its middle left out.
    int room = QFontMetrics(titleFont).horizontalAdvance(QString(80, QLatin1Char('x'))) + TitleBarExtra;
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect();
    if (screen())
        room = std::min(room, screenArea.width());
    // The window system may apply the new size later: the caption is fitted
    // to the size asked for, and again when the window has it.
    const int target = std::max(width(), std::min(wanted, room));
    if (target != width()) {
        resize(target, height());
        // Widened to the right, the window stays on the screen.
        const int frame = frameGeometry().width() - geometry().width();
        // Counts the pixels past the screen's right edge, using target because width() may still
        // be the old one. With the frame at 1500, target 500, frame 10 and a right edge of 1919,
        // over is 90 and the window moves left by 90.
        const int over = frameGeometry().x() + target + frame - 1 - screenArea.right();
        if (screen() && isVisible() && over > 0)
            move(std::max(screenArea.left(), x() - over), y());
    }
    fitCaption(target);
}

void ScheduleEditor::fitCaption(int windowWidth)
{
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    const QString full = fullCaption();
    if (schedfile_.isEmpty() || fm.horizontalAdvance(full) + TitleBarExtra <= windowWidth) {
        setWindowTitle(full);
        return;
    }
    // Only the path is shortened, in its middle, so the prefix and the file name's end are kept as
    // far as they fit. In a very narrow window room is negative and is raised to 0.
    const int room = windowWidth - TitleBarExtra - fm.horizontalAdvance(CaptionPrefix);
    setWindowTitle(CaptionPrefix + fm.elidedText(schedfile_, Qt::ElideMiddle, std::max(room, 0)));
}

void ScheduleEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitCaption(event->size().width());
}

// A false result means the caller must stop. Answering No clears nothing here, so edits survive if
// the user then cancels the file dialog of New or Open.
bool ScheduleEditor::mayLeaveFile()
{
    if (!filechanged())
        return true;
    const Prompter::Answer answer = svc.prompter.yesNoCancel(QStringLiteral("Schedule File ") + schedfile_
                                                             + QStringLiteral(" has changed\rDo you wish to save it"));
    if (answer == Prompter::Answer::Cancel)
        return false;
    // A save that cannot be done says why and keeps the file in the window.
    return answer == Prompter::Answer::No || saveShown(schedfile_);
}

void ScheduleEditor::nfile_Click()
{
    if (!mayLeaveFile())
        return;
    const std::optional<QString> path =
        svc.prompter.fileDialog(dialog(true, QStringLiteral("New Schedule File"), QStringLiteral("newschedule.txt")));
    if (!path)
        return;
    // The new file is written first and then read back through loadup, so New and Open share one
    // path into the window.
    QList<QByteArray> table;
    for (int n = 1; n <= Count; ++n)
        table.append(schedule::templateLine(n));
    // A file that cannot be written leaves the window as it was.
    if (!writeTable(*path, table) || !loadup(*path))
        return;
    loaded(*path);
}

void ScheduleEditor::fopen_Click()
{
    if (!mayLeaveFile())
        return;
    const std::optional<QString> path =
        svc.prompter.fileDialog(dialog(false, QStringLiteral("Open Schedule File"), QStringLiteral("defschedule.txt")));
    // schedfile_ still names the old file until loadup has succeeded.
    if (!path || !loadup(*path))
        return;
    loaded(*path);
}

void ScheduleEditor::fsave_Click()
{
    // Without a file there is no schedule to store (the boxes are empty).
    if (schedfile_.isEmpty()) {
        svc.prompter.message(noFileLoaded());
        return;
    }
    // Save offers the file loaded, in its own folder.
    const QFileInfo loadedFile(schedfile_);
    // The dialog's path may differ from schedfile_, which is changed only after saveShown has
    // written the new file.
    FileDialogSpec request = dialog(true, QStringLiteral("Save Schedule File"), loadedFile.fileName());
    request.initialDir = loadedFile.absolutePath();
    const std::optional<QString> path = svc.prompter.fileDialog(request);
    // Saved under another name, that file is the one in the window.
    if (path && saveShown(*path) && *path != schedfile_) {
        schedfile_ = *path;
        setCaption();
    }
}

void ScheduleEditor::done(int result)
{
    if (!mayLeaveFile())
        return;
    // After the answer No the edits would still count as unsaved. Clearing both marks keeps a
    // second call from asking again.
    stored_ = false;
    shownTexts_ = boxTexts();
    QDialog::done(result);
}

// Enter moves to another schedule only if the associated number of the one shown passes. Returning
// true consumes the key, so it cannot reach the dialog and press its default button.
bool ScheduleEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter only shows the schedule typed: it presses no button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (validate_current())
                getschedule();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orv
