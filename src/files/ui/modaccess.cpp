/*
 * The form for one employee, used both to add and to modify or delete. showAdd() and showModify()
 * fill the three fields and go through present(), which enables the buttons that suit the purpose.
 * The buttons send the entered texts out as signals, and the form itself neither knows nor changes
 * the list. Adding leaves the form open for the next employee, while changing and deleting close
 * it. An event filter on the fields lets Enter and the arrow keys move between them.
 */
#include "files/ui/modaccess.h"

#include "link/prompter.h"
#include "widgets/fields.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

ModAccess::ModAccess(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("modaccess"));
    setWindowModality(Qt::ApplicationModal);

    auto* grid = new QGridLayout;
    // Sets up a field with its label and grid row. The accessible name given here is also the name
    // fieldsFit() puts in its message, and the event filter is what makes the keys work in that
    // field.
    auto addField = [&](QLineEdit* field, const char* object, const QString& label, int row) {
        field->setObjectName(QString::fromLatin1(object));
        field->setAccessibleName(label);
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        field->installEventFilter(this);
    };
    text1_ = new QLineEdit(this);
    text2_ = new QLineEdit(this);
    text3_ = new NumericField(this, 2);
    addField(text1_, "Text1", QStringLiteral("Employee ID"), 0);
    addField(text2_, "Text2", QStringLiteral("Employee Name"), 1);
    addField(text3_, "Text3", QStringLiteral("Schedule #"), 2);
    const int wide = fontMetrics().horizontalAdvance(QString(30, QLatin1Char('M')));
    text1_->setMinimumWidth(wide);
    text2_->setMinimumWidth(wide);
    text3_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) + 12);

    auto* buttons = new QHBoxLayout;
    // Enter moves between the fields; it must not press a button (kit buttons
    // are never the dialog's default).
    add_ = kit::button(this, "Command1", QStringLiteral("ADD"));
    change_ = kit::button(this, "Command2", QStringLiteral("CHANGE"));
    delete_ = kit::button(this, "Command3", QStringLiteral("DELETE"));
    for (QPushButton* b : {add_, change_, delete_})
        buttons->addWidget(b);
    connect(add_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(change_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(delete_, &QPushButton::clicked, this, [this] { Command3_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The ID, name and schedule follow each other for Tab in the same order that eventFilter()
    // uses for Enter and Down.
    setTabOrder(text1_, text2_);
    setTabOrder(text2_, text3_);
}

QLineEdit* ModAccess::scheduleField() const
{
    return text3_;
}

// Shared end of both ways to open the form. ADD and the pair CHANGE and DELETE are enabled in
// opposition, so a new employee cannot be changed or deleted, nor a listed one added again from
// its own form.
void ModAccess::present(const QString& caption, bool adding)
{
    setWindowTitle(caption);
    add_->setEnabled(adding);
    change_->setEnabled(!adding);
    delete_->setEnabled(!adding);
    // Modal to the whole program, and the call returns at once (open() would
    // make it modal to its parent window only).
    show();
    activateWindow();
    text1_->setFocus();
}

void ModAccess::showAdd()
{
    text1_->clear();
    text2_->clear();
    text3_->clear();
    present(QStringLiteral("Add Employee"), true);
}

void ModAccess::showModify(const QString& id, const QString& name, const QString& schedule)
{
    text1_->setText(id);
    text2_->setText(name);
    // The field holds two characters; a hand-made file may hold others there.
    text3_->setText(schedule);
    present(QStringLiteral("Modify or Delete Employee"), false);
}

bool ModAccess::fieldsFit()
{
    for (QLineEdit* field : {text1_, text2_, static_cast<QLineEdit*>(text3_)}) {
        const QString text = field->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() <= 0xFF)
                continue;
            // A character beyond the first plane is two UTF-16 units.
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, length);
            prompter_.message(QStringLiteral("The %1 holds a character an access list file cannot hold: \"%2\"")
                                  .arg(field->accessibleName(), character));
            field->setFocus(Qt::OtherFocusReason);
            field->setSelection(int(i), int(length));
            return false;
        }
    }
    return true;
}

// The blank test ignores surrounding spaces, but the ID is sent as typed. A refusal returns before
// the signal and keeps the entries. The signal goes out before the fields are cleared, since its
// values are read from them.
void ModAccess::Command1_Click()
{
    if (text1_->text().trimmed().isEmpty()) {
        prompter_.message(QStringLiteral("Employee ID cannot be blank"));
        return;
    }
    if (!fieldsFit())
        return;
    Q_EMIT addEmployee(text1_->text(), text2_->text(), text3_->text());
    text1_->clear();
    text2_->clear();
    text3_->clear();
    text1_->setFocus();
}

// The signal comes before accept(), so a directly connected receiver has the new values before the
// dialog reports that it is finished. A refused character leaves the form open.
void ModAccess::Command2_Click()
{
    if (!fieldsFit())
        return;
    Q_EMIT changeEmployee(text1_->text(), text2_->text(), text3_->text());
    accept();
}

// Carries no values: the receiver must know itself which row the form was opened for. The fields
// are not checked, as their contents are not used.
void ModAccess::Command3_Click()
{
    Q_EMIT deleteEmployee();
    accept();
}

// Enter and Down go forward, Up goes back, without wrapping: Up in the first field and Enter or
// Down in the last find no target and are handled as usual.
bool ModAccess::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool down = key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool up = key == Qt::Key_Up;
    QWidget* to = nullptr;
    if ((watched == text1_ && down) || (watched == text3_ && up))
        to = text2_;
    else if (watched == text2_ && down)
        to = text3_;
    else if (watched == text2_ && up)
        to = text1_;
    if (to) {
        to->setFocus(Qt::TabFocusReason);
        // The key is used up here; passed on, Enter would also reach the field and the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orv
