#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orv {

class NumericField;
class Prompter;

/// The employee dialog `modaccess` of the access list editor: ID, name and
/// schedule of one employee, with ADD (add form; the dialog stays open for the
/// next one), CHANGE and DELETE (modify form; both close it). Closing it with
/// its close box or Esc changes nothing.
class ModAccess : public QDialog {
    Q_OBJECT
public:
    ModAccess(Prompter& prompter, QWidget* parent);

    /// Shows the add form: caption "Add Employee", fields empty, only ADD enabled.
    void showAdd();
    /// Shows the modify form with a row's fields: caption "Modify or Delete
    /// Employee", ADD disabled, CHANGE and DELETE enabled.
    void showModify(const QString& id, const QString& name, const QString& schedule);

    QLineEdit* idField() const { return text1_; }
    QLineEdit* nameField() const { return text2_; }
    QLineEdit* scheduleField() const;

Q_SIGNALS:
    void addEmployee(const QString& id, const QString& name, const QString& schedule);
    void changeEmployee(const QString& id, const QString& name, const QString& schedule);
    void deleteEmployee();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void present(const QString& caption, bool adding);
    /// False, with a message naming the field and the character, when a field
    /// holds a character an access list file cannot hold (one beyond
    /// Latin-1); that character is selected in its field.
    bool fieldsFit();

    Prompter& prompter_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    NumericField* text3_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* delete_ = nullptr;
};

}  // namespace orv
