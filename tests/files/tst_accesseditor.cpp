// The access list editor (access) and the employee dialog (modaccess) as widgets.

#include "disk/pathkind.h"
#include "files/accesslist.h"
#include "files/ui/accesseditor.h"
#include "files/ui/modaccess.h"
#include "fulldisk.h"
#include "qnrutilwindow.h"
#include "specialfiles.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
// Drives the access list editor and its employee dialog with simulated clicks, key presses and
// menu actions, and checks rows, prompts and saved bytes. Tests make their own Editor, which opens
// the window from the utilities screen. Answers must be queued before the action that asks: paths
// in rig.prompter.files, with nullopt for a cancelled dialog, and yes or no in
// rig.prompter.replies. What was asked then stands in shown and dialogs. Rows read from a file
// carry their padding blanks while typed ones do not, so many expected values add the blanks made
// here.
QByteArray sp(int n)
{
    return QByteArray(n, ' ');
}

// Gives the name a screen reader would get, or an empty text if the widget has no accessible
// interface; the comparison then fails instead of crashing on null.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The editor as a user opens it: "Edit/Modify" of the QN/QNR Utilities screen.
struct Editor : QnrUtilWindow {
    Editor() { open(); }
    // Kept apart from the constructor so that a test can close the window and show it again;
    // editor and dialog are fetched anew each time.
    void open()
    {
        QTest::mouseClick(screen->button(QStringLiteral("Command1")), Qt::LeftButton);
        editor = screen->accessEditor();
        dialog = editor->employeeDialog();
    }

    AccessEditor* editor = nullptr;
    ModAccess* dialog = nullptr;

    QTableView* list() const { return editor->list(); }
    int rowCount() const { return list()->model()->rowCount(); }
    // Finds the action by its object name, as button() does in the dialog. findChild gives null
    // for an unknown name and callers do not check, so the names must keep step with the widgets.
    QAction* action(const char* name) const { return editor->findChild<QAction*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // Queues the path first, because trigger() runs the whole Open action, file dialog included,
    // before it returns.
    void openFile(const QString& path)
    {
        rig.prompter.files << path;
        action("fopen")->trigger();
    }
    // Types into the fields as they stand and clears nothing, so it counts on the empty fields
    // that the dialog has when it opens for adding and after an accepted ADD. The dialog stays
    // open afterwards.
    void add(const QString& id, const QString& name, const QString& schedule)
    {
        QTest::keyClicks(dialog->idField(), id);
        QTest::keyClicks(dialog->nameField(), name);
        QTest::keyClicks(dialog->scheduleField(), schedule);
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
    }
    // visualRect is in viewport coordinates, which is why the clicks below go to the viewport and
    // not to the table itself. The row has to be scrolled into view for a click to reach it.
    QPoint rowCentre(int row) const { return list()->visualRect(list()->model()->index(row, 0)).center(); }
    void clickRow(int row) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(row)); }
    void doubleClickRow(int row)
    {
        // A plain click first selects the row, as a user's double-click does; the dialog opens for
        // the selected row.
        clickRow(row);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowCentre(row));
    }
    void clickHeader(int section)
    {
        QHeaderView* h = list()->horizontalHeader();
        // Ten pixels in from the section's start keeps clear of its edge, where a press would take
        // hold of the section to resize it.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 10, h->height() / 2));
    }
    QList<QByteArray> ids() const
    {
        QList<QByteArray> out;
        for (const auto& row : editor->rows())
            out << row[0];
        return out;
    }
};

// In file order the IDs run 1234, 777, 50: descending by value, so sorting by ID ascending turns
// them round. The blanks that pad them to 40 bytes are 36, 37 and 38, the numbers that recur in
// the tests.
QByteArray threeRows()
{
    return access::formLine("1234", "SMITH", "5") + access::formLine("777", "JONES", "12")
           + access::formLine("50", "LEE", "");
}
}  // namespace

class TestAccessEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void closingAtOnceAsksNothing();
    void addTwice();
    void blankIdRefused_data();
    void blankIdRefused();
    void unholdableCharacterRefused_data();
    void unholdableCharacterRefused();
    void fieldKeys();
    void accessibleNames();
    void modifyChangesRow();
    void deleteRemovesRow();
    void enterOnRowModifies();
    void closingQuestion_data();
    void closingQuestion();
    void cancelledSaveKeepsList_data();
    void cancelledSaveKeepsList();
    void dialogOpenedMarksChanged();
    void saveWritesColumns();
    void saveFailureIsReported();
    void saveOntoNoFileRefused_data();
    void saveOntoNoFileRefused();
    void fullDiskKeepsOldFile();
    void sortByHeader();
    void selectionFollowsItsRow();
    void editsTouchOneRow_data();
    void editsTouchOneRow();
    void editKeepsSortOrder_data();
    void editKeepsSortOrder();
    void openReplacesList();
    void unreadableFileKeepsList();
    void keptAcrossShowings();
    void badFiles_data();
    void badFiles();
    void openNoFileRefused_data();
    void openNoFileRefused();

private:
    // Stands in for the home folder and is removed with the test object.
    QTemporaryDir home_;
};

void TestAccessEditor::initTestCase()
{
    // Set before the first window is made, so that the folder the file dialogs start in,
    // orv/access below the home folder, lies in the temporary folder and not in the home of
    // whoever runs the tests.
    qputenv("HOME", home_.path().toLocal8Bit());
}

void TestAccessEditor::closingAtOnceAsksNothing()
{
    Editor e;
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access List"));
    QCOMPARE(e.rowCount(), 0);
    QCOMPARE(e.list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID Number"));
    QCOMPARE(e.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Employee Name"));
    QCOMPARE(e.list()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Schedule"));
    QTest::keyClick(e.editor, Qt::Key_Escape);
    QVERIFY(!e.editor->isVisible());
    // Nothing was changed, so closing must not raise the question that closingQuestion tests.
    QCOMPARE(e.rig.prompter.shown, QStringList());
}

// Two ADDs in a row without leaving the dialog. After an ADD the fields are empty and the ID field
// has the focus, so that the next employee can be typed at once; add() relies on the empty fields.
void TestAccessEditor::addTwice()
{
    Editor e;
    e.action("new")->trigger();
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(e.dialog->windowTitle(), QStringLiteral("Add Employee"));
    QCOMPARE(e.dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(e.button("Command1")->isEnabled());
    // Adding leaves ADD alone enabled, since there is no row to change or delete; modifyChangesRow
    // expects the reverse.
    QVERIFY(!e.button("Command2")->isEnabled());
    QVERIFY(!e.button("Command3")->isEnabled());
    // Set by opening the dialog, before anything is entered; dialogOpenedMarksChanged shows what
    // follows from it.
    QVERIFY(e.editor->filechanged);

    e.add(QStringLiteral(" 1234"), QStringLiteral("SMITH, JOHN"), QStringLiteral("5"));
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(e.dialog->idField()->text(), QString());
    QCOMPARE(e.dialog->nameField()->text(), QString());
    QCOMPARE(e.dialog->scheduleField()->text(), QString());
    QCOMPARE(e.dialog->focusWidget(), e.dialog->idField());
    e.add(QStringLiteral("777"), QString(), QStringLiteral("12"));
    QVERIFY(e.dialog->isVisible());
    // The ID as typed, leading blank included.
    QCOMPARE(e.editor->rows(), (QList<QList<QByteArray>>{{" 1234", "SMITH, JOHN", "5"}, {"777", "", "12"}}));
    QCOMPARE(e.rig.prompter.shown, QStringList());
}

void TestAccessEditor::blankIdRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

// An ID of blanks is refused like an empty one: one message, no row, and the dialog stays open for
// another try.
void TestAccessEditor::blankIdRefused()
{
    QFETCH(QString, id);
    Editor e;
    e.action("new")->trigger();
    e.add(id, QStringLiteral("NOBODY"), QStringLiteral("1"));
    QCOMPARE(e.rig.prompter.shown, QStringList{"Employee ID cannot be blank"});
    QCOMPARE(e.rowCount(), 0);
    QVERIFY(e.dialog->isVisible());
}

// Text1 is the ID field and Text2 the name field. The emoji takes two UTF-16 units, so its row
// also makes sure that a character is reported and selected whole and not as half a pair.
void TestAccessEditor::unholdableCharacterRefused_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::newRow("ADD, euro sign in the name") << true << "Text2" << QStringLiteral("M\u00dcLLER \u20ac") << "\u20ac";
    QTest::newRow("ADD, Greek letter in the ID") << true << "Text1" << QStringLiteral("12\u03a94") << "\u03a9";
    QTest::newRow("CHANGE, euro sign in the ID") << false << "Text1" << QStringLiteral("\u20ac777") << "\u20ac";
    QTest::newRow("CHANGE, emoji in the name")
        << false << "Text2" << QStringLiteral("JONES \U0001F600") << QStringLiteral("\U0001F600");
}

// The file holds one byte a character, shown as Latin-1: a character beyond
// it is refused by name, the dialog keeps what was typed and the list is
// unchanged; once it is taken out the row goes in, its Latin-1 letters kept.
void TestAccessEditor::unholdableCharacterRefused()
{
    QFETCH(bool, adding);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, character);
    Editor e;
    e.openFile(e.file("three.txt", threeRows()));
    const auto before = e.editor->rows();
    if (adding) {
        e.action("new")->trigger();
    } else {
        e.doubleClickRow(1);
        e.dialog->idField()->setText(QStringLiteral("777"));
        e.dialog->nameField()->setText(QStringLiteral("JONES"));
    }
    auto* box = e.dialog->findChild<QLineEdit*>(field);
    QVERIFY(box);
    // The ID needs a value when the name is under test, because a blank ID is refused with a
    // message of its own.
    if (adding && field == QLatin1String("Text2"))
        QTest::keyClicks(e.dialog->idField(), QStringLiteral("99"));
    box->setText(text);
    const char* button = adding ? "Command1" : "Command2";
    QTest::mouseClick(e.button(button), Qt::LeftButton);

    const QString label =
        field == QLatin1String("Text1") ? QStringLiteral("Employee ID") : QStringLiteral("Employee Name");
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("The ") + label
                         + QStringLiteral(" holds a character an access list file cannot hold: \"") + character
                         + QLatin1Char('"')});
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(box->text(), text);
    QCOMPARE(e.dialog->focusWidget(), box);
    // The selection must cover the offending character exactly, so that typing replaces it; for
    // the emoji that is two units long.
    QCOMPARE(box->selectedText(), character);
    QCOMPARE(e.editor->rows(), before);

    // Taken out, the row goes in; the Latin-1 letters stay what they are.
    e.rig.prompter.clear();
    // Takes the character out and appends an e acute, the single byte E9 in the file. The ID with
    // the Greek letter between 12 and 4 thus becomes 124 and that letter.
    box->setText(QString(text).remove(character) + QStringLiteral("\u00e9"));
    QTest::mouseClick(e.button(button), Qt::LeftButton);
    QCOMPARE(e.rig.prompter.shown, QStringList());
    // ADD keeps the dialog open for the next employee, CHANGE closes it.
    QCOMPARE(e.dialog->isVisible(), adding);
    const QByteArray latin1 = (QString(text).remove(character) + QStringLiteral("\u00e9")).toLatin1();
    // No sort column is chosen, so an added row stands last, at index 3 after the three of the
    // file; a changed one keeps its index 1.
    const QList<QByteArray> row = adding ? e.editor->rows().value(3) : e.editor->rows().value(1);
    QCOMPARE(row.value(field == QLatin1String("Text1") ? 0 : 1), latin1);
    const QString saved = e.dir.filePath(QStringLiteral("saved.txt"));
    e.rig.prompter.files << saved;
    if (adding)
        QTest::keyClick(e.dialog, Qt::Key_Escape);
    e.action("fsave")->trigger();
    QVERIFY(e.read(saved).contains(latin1));
}

void TestAccessEditor::fieldKeys()
{
    Editor e;
    e.action("new")->trigger();
    QLineEdit* t1 = e.dialog->idField();
    QLineEdit* t2 = e.dialog->nameField();
    QLineEdit* t3 = e.dialog->scheduleField();
    // Letters are dropped as they are typed, and the 3 is refused because the field holds two
    // characters: a1b23 leaves 12.
    QTest::keyClicks(t3, QStringLiteral("a1b23"));
    QCOMPARE(t3->text(), QStringLiteral("12"));
    QTest::keyClick(t3, Qt::Key_Backspace);
    QCOMPARE(t3->text(), QStringLiteral("1"));

    struct Move {
        QLineEdit* from;
        Qt::Key key;
        QLineEdit* to;
    };
    // Return, Enter and Down move to the next field, Up to the one before. At the ends, Down in
    // the last field and Up in the first stay where they are.
    const Move moves[] = {{t1, Qt::Key_Return, t2}, {t2, Qt::Key_Up, t1}, {t1, Qt::Key_Down, t2},
                          {t2, Qt::Key_Enter, t3},  {t3, Qt::Key_Up, t2}, {t2, Qt::Key_Down, t3},
                          {t3, Qt::Key_Down, t3},   {t1, Qt::Key_Up, t1}};
    for (const Move& m : moves) {
        // Each move starts from a focus set here, so the moves do not depend on one another.
        m.from->setFocus();
        QTest::keyClick(m.from, m.key);
        QCOMPARE(e.dialog->focusWidget(), m.to);
    }
    // Enter moves on and never presses a button.
    QCOMPARE(e.rowCount(), 0);
    QVERIFY(e.dialog->isVisible());
}

void TestAccessEditor::accessibleNames()
{
    Editor e;
    e.action("new")->trigger();
    QCOMPARE(accessibleName(e.dialog->idField()), QStringLiteral("Employee ID"));
    QCOMPARE(accessibleName(e.dialog->nameField()), QStringLiteral("Employee Name"));
    QCOMPARE(accessibleName(e.dialog->scheduleField()), QStringLiteral("Schedule #"));
    QCOMPARE(accessibleName(e.button("Command1")), QStringLiteral("ADD"));
    QCOMPARE(accessibleName(e.button("Command2")), QStringLiteral("CHANGE"));
    QCOMPARE(accessibleName(e.button("Command3")), QStringLiteral("DELETE"));
    QCOMPARE(e.dialog->scheduleField()->maxLength(), 2);
    // The ampersand marks the shortcut letter in the menu text and is taken out before comparing.
    QCOMPARE(e.action("fopen")->text().remove(QLatin1Char('&')), QStringLiteral("Open"));
    QCOMPARE(e.action("fsave")->text().remove(QLatin1Char('&')), QStringLiteral("Save"));
    QCOMPARE(e.action("new")->text().remove(QLatin1Char('&')), QStringLiteral("New Employee"));
    QCOMPARE(accessibleName(e.list()), QStringLiteral("Access list"));
    QCOMPARE(e.list()->objectName(), QStringLiteral("pop1"));
}

void TestAccessEditor::modifyChangesRow()
{
    Editor e;
    e.openFile(e.file("three.txt", threeRows()));
    e.doubleClickRow(1);
    // The ID comes with its padding, 3 + 37 = 40 bytes, just as the file holds it.
    QCOMPARE(e.editor->selectedid(), QString::fromLatin1("777" + sp(37)));
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(e.dialog->windowTitle(), QStringLiteral("Modify or Delete Employee"));
    QVERIFY(!e.button("Command1")->isEnabled());
    QVERIFY(e.button("Command2")->isEnabled());
    QVERIFY(e.button("Command3")->isEnabled());
    QCOMPARE(e.dialog->idField()->text(), QString::fromLatin1("777" + sp(37)));
    QCOMPARE(e.dialog->nameField()->text(), QString::fromLatin1("JONES" + sp(25)));
    QCOMPARE(e.dialog->scheduleField()->text(), QStringLiteral("12"));

    e.dialog->nameField()->setText(QStringLiteral("JONES, MARY"));
    e.dialog->scheduleField()->setText(QStringLiteral("3"));
    QTest::mouseClick(e.button("Command2"), Qt::LeftButton);
    QVERIFY(!e.dialog->isVisible());
    // Unedited text goes back as it was loaded, so the ID keeps its 37 blanks while the name and
    // schedule, set anew above, have none.
    QCOMPARE(e.editor->rows()[1], (QList<QByteArray>{"777" + sp(37), "JONES, MARY", "3"}));
    QCOMPARE(e.rowCount(), 3);

    // Closing the dialog with Esc changes nothing.
    e.doubleClickRow(0);
    e.dialog->idField()->setText(QStringLiteral("CHANGED"));
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    QVERIFY(!e.dialog->isVisible());
    QCOMPARE(e.editor->rows()[0][0], "1234" + sp(36));
}

void TestAccessEditor::deleteRemovesRow()
{
    Editor e;
    e.openFile(e.file("three.txt", threeRows()));
    e.doubleClickRow(1);
    QTest::mouseClick(e.button("Command3"), Qt::LeftButton);
    QVERIFY(!e.dialog->isVisible());
    QCOMPARE(e.rig.prompter.shown, QStringList());  // no confirmation
    QCOMPARE(e.ids(), (QList<QByteArray>{"1234" + sp(36), "50" + sp(38)}));
    // No row is selected now: a double-click in the list does nothing.
    QTest::mouseDClick(e.list()->viewport(), Qt::LeftButton, {}, QPoint(5, e.list()->viewport()->height() - 5));
    // The direct call reaches the handler with no row selected, whatever the view does with a
    // click on blank space; it must leave the dialog closed and not fall back on the deleted ID.
    e.editor->pop1_DblClick();
    QVERIFY(!e.dialog->isVisible());
}

void TestAccessEditor::enterOnRowModifies()
{
    Editor e;
    e.openFile(e.file("three.txt", threeRows()));
    e.list()->setFocus();
    // Making the cell current also selects its row, and it is the selected row that Return opens.
    e.list()->setCurrentIndex(e.list()->model()->index(2, 0));
    QTest::keyClick(e.list(), Qt::Key_Return);
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(e.dialog->idField()->text(), QString::fromLatin1("50" + sp(38)));
}

void TestAccessEditor::closingQuestion_data()
{
    QTest::addColumn<QString>("from");  // "open", "save" (a new list saved once) or "none"
    QTest::addColumn<bool>("yes");
    QTest::newRow("opened file, Yes writes it") << "open" << true;
    QTest::newRow("opened file, No leaves it") << "open" << false;
    QTest::newRow("saved file, Yes writes it") << "save" << true;
    QTest::newRow("saved file, No leaves it") << "save" << false;
    QTest::newRow("no file, Yes asks where") << "none" << true;
    QTest::newRow("no file, No") << "none" << false;
}

void TestAccessEditor::closingQuestion()
{
    QFETCH(QString, from);
    QFETCH(bool, yes);
    // A list that was saved once counts as having a file, just like an opened one: the question
    // then names that file, and Yes writes to it without a file dialog.
    const bool opened = from != QLatin1String("none");
    Editor e;
    // For "save" the old content must be gone after the first save; for "none" the file is there
    // but the editor is not told of it.
    const QString path = e.file("list.txt", from == QLatin1String("open") ? threeRows() : QByteArray("old\r\n"));
    const QString other = e.dir.filePath(QStringLiteral("other.txt"));
    QByteArray before = threeRows();
    if (from == QLatin1String("open")) {
        e.openFile(path);
    } else if (from == QLatin1String("save")) {
        // A new list saved once is the window's file from then on.
        e.action("new")->trigger();
        e.add(QStringLiteral("1"), QStringLiteral("FIRST"), QStringLiteral("1"));
        QTest::keyClick(e.dialog, Qt::Key_Escape);
        e.rig.prompter.files << path;
        e.action("fsave")->trigger();
        before = access::formLine("1", "FIRST", "1");
        QCOMPARE(e.read(path), before);
        // Forgets the first save, so that the checks below see the closing question and nothing
        // before it.
        e.rig.prompter.clear();
    }
    e.action("new")->trigger();
    e.add(QStringLiteral("42"), QStringLiteral("NEW"), QStringLiteral("7"));
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    e.rig.prompter.replies << yes;
    // Closing an unsaved new list with Yes is the one case that should open a file dialog, so a
    // path is queued for it alone.
    if (!opened && yes)
        e.rig.prompter.files << other;
    e.editor->close();

    QVERIFY(!e.editor->isVisible());
    const QString question =
        opened ? QStringLiteral("Access File ") + path + QStringLiteral(" has changed\rDo you wish to replace it")
               : QStringLiteral("The access list has changed\rDo you wish to save it");
    QCOMPARE(e.rig.prompter.shown, QStringList{question});
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
    const QByteArray added = access::formLine("42", "NEW", "7");
    // No leaves the bytes as they were; Yes writes the old rows followed by the added one, as no
    // sort column is chosen.
    if (opened)
        QCOMPARE(e.read(path), yes ? before + added : before);
    if (!opened && yes) {
        QCOMPARE(e.rig.prompter.dialogs.last().title, QStringLiteral("Save Access File"));
        QCOMPARE(e.read(other), added);
    }
    if (!yes)
        QVERIFY(!QFile::exists(other));
}

void TestAccessEditor::cancelledSaveKeepsList_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close box, Yes, Save cancelled") << QStringLiteral("close");
    QTest::newRow("Esc, Yes, Save cancelled") << QStringLiteral("esc");
    QTest::newRow("File Save cancelled") << QStringLiteral("fsave");
}

// With no file opened, Yes to the closing question asks for a file: cancelling
// that dialog (or File Save's) keeps the window, its rows and the question.
void TestAccessEditor::cancelledSaveKeepsList()
{
    QFETCH(QString, way);
    Editor e;
    e.action("new")->trigger();
    e.add(QStringLiteral("1234"), QStringLiteral("SMITH"), QStringLiteral("5"));
    e.add(QStringLiteral("777"), QStringLiteral("JONES"), QStringLiteral("12"));
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    const auto rowsBefore = e.editor->rows();
    const QString question = QStringLiteral("The access list has changed\rDo you wish to save it");

    // An empty optional stands for a file dialog that the user cancels.
    e.rig.prompter.files << std::nullopt;
    if (way == QLatin1String("fsave")) {
        e.action("fsave")->trigger();
        QCOMPARE(e.rig.prompter.shown, QStringList());
    } else {
        e.rig.prompter.replies << true;
        // close() returns false when the window refuses to close; the key press has no such
        // result, so isVisible() below covers both ways.
        if (way == QLatin1String("close"))
            QVERIFY(!e.editor->close());
        else
            QTest::keyClick(e.list(), Qt::Key_Escape);
        QCOMPARE(e.rig.prompter.shown, QStringList{question});
    }
    QCOMPARE(e.rig.prompter.dialogs.size(), 1);
    QCOMPARE(e.rig.prompter.dialogs[0].title, QStringLiteral("Save Access File"));
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.editor->rows(), rowsBefore);
    QVERIFY(e.editor->filechanged);
    // The folder is still empty: a cancelled save must leave no file behind, not even an empty
    // one.
    QCOMPARE(QDir(e.dir.path()).entryList(QDir::Files), QStringList());

    // The next close asks again; No closes without writing.
    e.rig.prompter.clear();
    e.rig.prompter.replies << false;
    QVERIFY(e.editor->close());
    QCOMPARE(e.rig.prompter.shown, QStringList{question});
    QVERIFY(!e.editor->isVisible());
    QCOMPARE(QDir(e.dir.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
}

// Opening the dialog counts as a change even if nothing is added, so an empty list also raises the
// question on closing.
void TestAccessEditor::dialogOpenedMarksChanged()
{
    Editor e;
    e.action("new")->trigger();
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    QVERIFY(e.editor->filechanged);
    e.rig.prompter.replies << false;
    e.editor->close();
    QCOMPARE(e.rig.prompter.shown, QStringList{"The access list has changed\rDo you wish to save it"});
}

void TestAccessEditor::saveWritesColumns()
{
    Editor e;
    e.action("new")->trigger();
    e.add(QStringLiteral("1234"), QStringLiteral("SMITH"), QStringLiteral("5"));
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    const QString path = e.file("saved.txt", "an older list\r\n");
    e.rig.prompter.files << path;
    e.action("fsave")->trigger();
    const QByteArray bytes = e.read(path);
    // The layout of a line: ID in bytes 0 to 39, name in 40 to 69, schedule in 70 and 71, then CR
    // LF. The schedule 5 is written with a leading zero.
    QCOMPARE(bytes, "1234" + sp(36) + "SMITH" + sp(25) + "05\r\n");
    QCOMPARE(bytes.mid(70, 2), QByteArray("05"));
    QVERIFY(!e.editor->filechanged);
    // The window shows the file it was saved to.
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access File: ") + path);
    QCOMPARE(e.editor->accessfile(), path);
    const FileDialogSpec& d = e.rig.prompter.dialogs.last();
    QVERIFY(d.save);
    QCOMPARE(d.title, QStringLiteral("Save Access File"));
    QCOMPARE(d.fileName, QStringLiteral("defaccess.txt"));
    QCOMPARE(d.filter, QStringLiteral("Text (*.txt)"));
    QCOMPARE(d.defaultExt, QStringLiteral("txt"));
    // The folder comes from HOME, which initTestCase pointed at home_.
    QCOMPARE(d.initialDir, home_.path() + QStringLiteral("/orv/access"));
    QVERIFY(d.overwritePrompt);
    // Saved, nothing asks on closing.
    e.editor->close();
    QCOMPARE(e.rig.prompter.shown, QStringList());
}

void TestAccessEditor::saveFailureIsReported()
{
    Editor e;
    e.action("new")->trigger();
    e.add(QStringLiteral("1"), QString(), QString());
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    // The folder in this path does not exist, so the file cannot be created.
    const QString bad = e.dir.filePath(QStringLiteral("no such folder/x.txt"));
    e.rig.prompter.files << bad;
    e.action("fsave")->trigger();
    QCOMPARE(e.rig.prompter.shown.size(), 1);
    QVERIFY2(e.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to write file ") + bad + QLatin1Char('\r')),
             qPrintable(e.rig.prompter.shown[0]));
    QVERIFY(e.editor->filechanged);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access List"));
    QCOMPARE(e.editor->accessfile(), QString());

    // The closing question's Yes with a save that fails keeps the window and its list.
    e.rig.prompter.clear();
    e.rig.prompter.replies << true;
    e.rig.prompter.files << bad;
    e.editor->close();
    // The closing question comes first and the write error second; the failed save then keeps the
    // window open, because closing would lose the row.
    QCOMPARE(e.rig.prompter.shown.size(), 2);
    QVERIFY(e.rig.prompter.shown[1].startsWith(QStringLiteral("Unable to write file ")));
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.rowCount(), 1);
}

void TestAccessEditor::saveOntoNoFileRefused_data()
{
    // Fills the columns kind and reason that the test fetches: what to make at the path, and the
    // reason the message must give.
    addSpecialRows();
}

// A Save onto what is no file is refused before anything is written: the
// pipe, folder or device stays what it was, and so does the window.
void TestAccessEditor::saveOntoNoFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Editor e;
    e.action("new")->trigger();
    e.add(QStringLiteral("1"), QString(), QString());
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    const QString path = makeSpecial(e.dir, kind);
    if (path.isEmpty())
        QSKIP("this system cannot make that kind of path here");
    // Taken before the save, to show afterwards that the save has not replaced the pipe, folder or
    // device by a plain file.
    const disk::PathKind before = disk::pathKind(path);
    e.rig.prompter.files << path;
    e.action("fsave")->trigger();
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to write file ") + path + QLatin1Char('\r') + reason});
    QCOMPARE(disk::pathKind(path), before);
    unlockSpecial(e.dir);
    QVERIFY(e.editor->filechanged);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access List"));
    QCOMPARE(e.rowCount(), 1);
}

// A full disk keeps the old file byte for byte and says so; the list stays in
// the window, to be saved elsewhere.
void TestAccessEditor::fullDiskKeepsOldFile()
{
    // Declared ahead of the Editor, so it is destroyed after it and the disk outlasts the window.
    FullDisk disk;
    QVERIFY(disk.isValid());
    Editor e;
    e.action("new")->trigger();
    e.add(QStringLiteral("1234"), QStringLiteral("SMITH"), QStringLiteral("5"));
    QTest::keyClick(e.dialog, Qt::Key_Escape);
    // The old list is on the disk before the save begins, so the test can tell a kept file from a
    // half-written one.
    const QString path = disk.fillAfter(QStringLiteral("list.txt"), threeRows());
    QVERIFY(!path.isEmpty());
    e.rig.prompter.files << path;
    e.action("fsave")->trigger();
    disk.empty();
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to write file ") + path + QLatin1Char('\r') + disk.reason()});
    QCOMPARE(e.read(path), threeRows());
    // A save that fails must not leave a partial or temporary file beside the old one.
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("list.txt")});
    QVERIFY(e.editor->filechanged);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access List"));
    QCOMPARE(e.rowCount(), 1);

    const QString elsewhere = e.dir.filePath(QStringLiteral("elsewhere.txt"));
    e.rig.prompter.files << elsewhere;
    e.action("fsave")->trigger();
    // The rows were kept after the failure, so a second save to another folder writes them
    // complete, and that clears the changed mark.
    QCOMPARE(e.read(elsewhere), access::formLine("1234", "SMITH", "5"));
    QVERIFY(!e.editor->filechanged);
}

void TestAccessEditor::sortByHeader()
{
    Editor e;
    e.openFile(e.file("ids.txt", access::formLine("999", "B", "1") + access::formLine("abc", "A", "2")
                                     + access::formLine("1234", "D", "3") + access::formLine("50", "C", "4")));
    const QList<QByteArray> fileOrder = e.ids();
    e.clickHeader(0);
    // IDs that are numbers go by value and stand before those that are text: 50, 999, 1234, abc.
    // By characters alone 1234 would come before 50.
    QCOMPARE(e.ids(), (QList<QByteArray>{"50" + sp(38), "999" + sp(37), "1234" + sp(36), "abc" + sp(37)}));
    e.clickHeader(0);
    QCOMPARE(e.ids(), (QList<QByteArray>{"abc" + sp(37), "1234" + sp(36), "999" + sp(37), "50" + sp(38)}));
    // A click on another column begins ascending again, even though the ID column was last sorted
    // descending.
    e.clickHeader(1);  // by name: A, B, C, D
    QCOMPARE(e.ids(), (QList<QByteArray>{"abc" + sp(37), "999" + sp(37), "50" + sp(38), "1234" + sp(36)}));
    QVERIFY(e.ids() != fileOrder);
    // Save writes the rows in the order shown.
    const QString path = e.dir.filePath(QStringLiteral("sorted.txt"));
    e.rig.prompter.files << path;
    e.action("fsave")->trigger();
    QCOMPARE(e.read(path), access::formLine("abc", "A", "2") + access::formLine("999", "B", "1")
                               + access::formLine("50", "C", "4") + access::formLine("1234", "D", "3"));
}

// The arrow keys select as a click does, and the selected row stays selected
// wherever a header click sorts it to: Enter opens that row, not the one now
// standing where it stood.
void TestAccessEditor::selectionFollowsItsRow()
{
    Editor e;
    e.openFile(e.file("three.txt", threeRows()));
    QHeaderView* header = e.list()->horizontalHeader();
    // No column is marked until a header is clicked: the rows stand in file order.
    QVERIFY(!header->isSortIndicatorShown());
    e.list()->setFocus();
    e.list()->setCurrentIndex(e.list()->model()->index(0, 0));
    QTest::keyClick(e.list(), Qt::Key_Down);
    QCOMPARE(e.editor->selectedid(), QString::fromLatin1("777" + sp(37)));
    QTest::keyClick(e.list(), Qt::Key_Up);
    QCOMPARE(e.editor->selectedid(), QString::fromLatin1("1234" + sp(36)));

    const auto selectedRow = [&e] {
        const QModelIndexList rows = e.list()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows[0].row() : -rows.size();
    };
    e.clickHeader(0);  // 50, 777, 1234
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The selected 1234 has moved from row 0 to row 2; a selection kept by position would now be
    // on 50.
    QCOMPARE(selectedRow(), 2);
    e.clickHeader(0);  // 1234, 777, 50
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(selectedRow(), 0);
    e.clickHeader(2);  // by schedule: 50 (blank), 1234 (5), 777 (12)
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(selectedRow(), 1);
    e.list()->setFocus();
    // Return must open 1234, now in row 1, where 777 stood until this last sort.
    QTest::keyClick(e.list(), Qt::Key_Return);
    QVERIFY(e.dialog->isVisible());
    QCOMPARE(e.dialog->idField()->text(), QString::fromLatin1("1234" + sp(36)));
    QCOMPARE(e.rig.prompter.shown, QStringList());
}

void TestAccessEditor::editsTouchOneRow_data()
{
    // The expected entries are signals of the model with their row numbers, and for a change also
    // its columns, as the handlers in editsTouchOneRow write them.
    QTest::addColumn<int>("row");     // the row changed or deleted; -1 adds one
    QTest::addColumn<QString>("id");  // empty: DELETE
    QTest::addColumn<QStringList>("signals");
    // The list sorted by ID: 50, 777, 1234.
    QTest::newRow("ADD") << -1 << QStringLiteral("900") << QStringList{"inserted 2-2"};
    QTest::newRow("ADD, first") << -1 << QStringLiteral("1") << QStringList{"inserted 0-0"};
    // Qt counts the target of a move with the row still in its old place: row 0 moves before 3 and
    // ends at 2, where the change of columns 0 to 2 is then reported.
    QTest::newRow("CHANGE, moves down") << 0 << QStringLiteral("5000")
                                        << QStringList{"moved 0 before 3", "changed 2-2 0-2"};
    // Going up, target and final row are the same: 60 belongs between 50 and 777, so row 2 moves
    // before 1 and ends at 1.
    QTest::newRow("CHANGE, moves up") << 2 << QStringLiteral("60")
                                      << QStringList{"moved 2 before 1", "changed 1-1 0-2"};
    // 778 still lies between 50 and 1234, so no move is reported.
    QTest::newRow("CHANGE, stays") << 1 << QStringLiteral("778") << QStringList{"changed 1-1 0-2"};
    QTest::newRow("DELETE") << 1 << QString() << QStringList{"removed 1-1"};
}

// An edit tells the view about the one row it touches: never a reset or a new
// layout of the whole list, which would make the view lay out every row again.
void TestAccessEditor::editsTouchOneRow()
{
    QFETCH(int, row);
    QFETCH(QString, id);
    // This variable name compiles only with Qt's keyword macro signals turned off; Q_SLOTS in the
    // class works without the keywords.
    QFETCH(QStringList, signals);
    Editor e;
    e.openFile(e.file("three.txt", threeRows()));
    // Sorted before the handlers are connected, since the signals of a sort of the whole list do
    // not belong to the edit.
    e.clickHeader(0);
    QAbstractItemModel* model = e.list()->model();
    QStringList seen;
    const auto range = [](int first, int last) { return QStringLiteral("%1-%2").arg(first).arg(last); };
    connect(model, &QAbstractItemModel::rowsInserted, model,
            [&](const QModelIndex&, int first, int last) { seen << "inserted " + range(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, model,
            [&](const QModelIndex&, int first, int last) { seen << "removed " + range(first, last); });
    connect(model, &QAbstractItemModel::rowsMoved, model,
            [&](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                seen << QStringLiteral("moved %1 before %2").arg(first).arg(to);
            });
    connect(model, &QAbstractItemModel::dataChanged, model, [&](const QModelIndex& a, const QModelIndex& b) {
        seen << "changed " + range(a.row(), b.row()) + ' ' + range(a.column(), b.column());
    });
    // No data row expects this entry or the reset below, so a new layout or a reset makes the
    // comparison fail.
    connect(model, &QAbstractItemModel::layoutChanged, model, [&] { seen << QStringLiteral("layout"); });
    connect(model, &QAbstractItemModel::modelReset, model, [&] { seen << QStringLiteral("reset"); });

    if (row < 0) {
        e.action("new")->trigger();
        e.add(id, QStringLiteral("NEW"), QStringLiteral("1"));
    } else {
        e.doubleClickRow(row);
        e.dialog->idField()->setText(id);
        // An empty ID in the data means DELETE here, so the text set in the field just before has
        // no effect on the result.
        QTest::mouseClick(e.button(id.isEmpty() ? "Command3" : "Command2"), Qt::LeftButton);
    }
    QCOMPARE(seen, signals);
}

// The row column is an index into the fixture as sorted by the given column, not into the file:
// under ID ascending row 0 is Lee, under schedule descending it is Adams.
void TestAccessEditor::editKeepsSortOrder_data()
{
    QTest::addColumn<int>("column");  // -1: no sort column
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("row");  // the row changed; -1 adds one
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QStringList>("names");  // the rows' names afterwards

    // The fixture sorted (ties keep their order, names tell the rows apart):
    //   ID ascending:        50 Lee, 0050 Zed, 999 smith, 1234 Smith, abc Adams, ABC adams
    //   ID descending:       Adams, adams, Smith, smith, Lee, Zed
    //   name ascending:      Adams, adams, Lee, smith, Smith, Zed
    //   name descending:     Zed, smith, Smith, Lee, Adams, adams
    //   schedule ascending:  "" Smith, 3 Lee, 03 smith, 3 Zed, 5 adams, 12 Adams
    //   schedule descending: Adams, adams, Lee, smith, Zed, Smith
    const auto edit = [](const char* name, int column, bool descending, int row, const char* id, const char* rowName,
                         const char* schedule, const QStringList& names) {
        QTest::newRow(name) << column << descending << row << QString::fromLatin1(id) << QString::fromLatin1(rowName)
                            << QString::fromLatin1(schedule) << names;
    };
    const auto add = [&edit](const char* name, int column, bool descending, const char* id, const char* rowName,
                             const char* schedule, const QStringList& names) {
        edit(name, column, descending, -1, id, rowName, schedule, names);
    };
    // 1000 lies between 999 and 1234 by value; compared as text it would stand ahead of both.
    add("ADD, ID ascending, by value", 0, false, "1000", "NEW", "1",
        {"Lee", "Zed", "smith", "NEW", "Smith", "Adams", "adams"});
    // 050, 50 and 0050 all have the value 50; the new row goes behind those already there.
    add("ADD, ID ascending, equal value goes after", 0, false, "050", "NEW", "1",
        {"Lee", "Zed", "NEW", "smith", "Smith", "Adams", "adams"});
    // 9a is no number, so it comes after 1234; among the texts it precedes abc.
    add("ADD, ID ascending, text after numbers", 0, false, "9a", "NEW", "1",
        {"Lee", "Zed", "smith", "Smith", "NEW", "Adams", "adams"});
    add("ADD, ID ascending, text last", 0, false, "b", "NEW", "",
        {"Lee", "Zed", "smith", "Smith", "Adams", "adams", "NEW"});
    add("ADD, ID ascending, padding blanks ignored", 0, false, "  1  ", "NEW", "",
        {"NEW", "Lee", "Zed", "smith", "Smith", "Adams", "adams"});
    // Descending reverses the values but not the ties: the new row still goes behind its equals
    // and so lands at the very end.
    add("ADD, ID descending, equal value goes after", 0, true, "00050", "NEW", "",
        {"Adams", "adams", "Smith", "smith", "Lee", "Zed", "NEW"});
    add("ADD, ID descending, case ignored", 0, true, "Abc", "NEW", "",
        {"Adams", "adams", "NEW", "Smith", "smith", "Lee", "Zed"});
    add("ADD, name ascending, case ignored", 1, false, "1", "ADAMS", "",
        {"Adams", "adams", "ADAMS", "Lee", "smith", "Smith", "Zed"});
    add("ADD, name descending, case ignored", 1, true, "1", "SMITH", "",
        {"Zed", "smith", "Smith", "SMITH", "Lee", "Adams", "adams"});
    add("ADD, name ascending, first", 1, false, "1", "AARON", "",
        {"AARON", "Adams", "adams", "Lee", "smith", "Smith", "Zed"});
    add("ADD, schedule ascending, 3 equals 03", 2, false, "1", "NEW", "3",
        {"Smith", "Lee", "smith", "Zed", "NEW", "adams", "Adams"});
    add("ADD, schedule ascending, blank first", 2, false, "1", "NEW", "",
        {"Smith", "NEW", "Lee", "smith", "Zed", "adams", "Adams"});
    add("ADD, schedule descending, blank last", 2, true, "1", "NEW", "",
        {"Adams", "adams", "Lee", "smith", "Zed", "Smith", "NEW"});
    add("ADD, no sort column, appended", -1, false, "1", "NEW", "",
        {"Lee", "Adams", "smith", "adams", "Smith", "Zed", "NEW"});

    edit("CHANGE, ID ascending, moves down", 0, false, 0, "5000", "Lee", "3",
         {"Zed", "smith", "Smith", "Lee", "Adams", "adams"});
    edit("CHANGE, ID ascending, moves up", 0, false, 5, "1", "adams", "5",
         {"adams", "Lee", "Zed", "smith", "Smith", "Adams"});
    // Smith was in row 3, behind Lee and Zed. Given their value 50 it moves up, but stays behind
    // both.
    edit("CHANGE, ID ascending, after equals that stood before", 0, false, 3, "50", "Smith", "",
         {"Lee", "Zed", "Smith", "smith", "Adams", "adams"});
    // The counterpart: Lee stood ahead of smith, so with the equal value 999 it stays ahead. An
    // edited row keeps its side among equals, as a stable sort would have it.
    edit("CHANGE, ID ascending, before equals that stood after", 0, false, 0, "0999", "Lee", "3",
         {"Zed", "Lee", "smith", "Smith", "Adams", "adams"});
    // CHANGE takes an empty ID, which ADD refuses; it sorts ahead of the numbers.
    edit("CHANGE, ID ascending, empty ID first", 0, false, 4, "", "Adams", "12",
         {"Adams", "Lee", "Zed", "smith", "Smith", "adams"});
    edit("CHANGE, ID descending, case ignored", 0, true, 4, "ABC", "Lee", "3",
         {"Adams", "adams", "Lee", "Smith", "smith", "Zed"});
    edit("CHANGE, name ascending, before equals that stood after", 1, false, 1, "ABC", "SMITH", "5",
         {"Adams", "Lee", "SMITH", "smith", "Smith", "Zed"});
    // Blanks come last when descending. Adams stood ahead of Smith, so it goes ahead of it among
    // the blanks.
    edit("CHANGE, schedule descending, blank among blanks", 2, true, 0, "abc", "Adams", "",
         {"adams", "Lee", "smith", "Zed", "Adams", "Smith"});
    edit("CHANGE, ID ascending, other column keeps the place", 0, false, 2, "999", "Jones", "03",
         {"Lee", "Zed", "Jones", "Smith", "Adams", "adams"});
    edit("CHANGE, no sort column, in place", -1, false, 1, "1", "Adams", "12",
         {"Lee", "Adams", "smith", "adams", "Smith", "Zed"});
}

// ADD and CHANGE put the row where a full sort of the list puts it: the order
// is the one given, and reading the same rows back from a file (Open sorts the
// whole list) gives it too.
void TestAccessEditor::editKeepsSortOrder()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(int, row);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, schedule);
    QFETCH(QStringList, names);

    // Lines with the schedule columns as they stand, blank ones included.
    const auto line = [](const QByteArray& i, const QByteArray& n, const QByteArray& s) {
        // Built by hand because formLine turns an empty schedule into 00, while the sort tests
        // need it truly blank. Each text is padded or cut to its column, 40 and 30 bytes, so that
        // the columns stay aligned.
        return i.leftJustified(access::IdWidth, ' ', true)
               + n.leftJustified(access::NameEnd - access::IdWidth, ' ', true) + s + "\r\n";
    };
    Editor e;
    e.openFile(e.file("fixture.txt", line("50", "Lee", "3") + line("abc", "Adams", "12") + line("999", "smith", "03")
                                         + line("ABC", "adams", "5") + line("1234", "Smith", "")
                                         + line("0050", "Zed", "3")));
    if (column >= 0)
        e.clickHeader(column);
    // The first click sorts ascending, a second on the same header descending.
    if (descending)
        e.clickHeader(column);
    // Holds the rows as the editor has them before the edit, so already sorted if a column was
    // clicked. The edit is repeated in it at the old position, or at the end for an added row; as
    // the sort keeps ties in order, sorting this list afresh must give what the editor reached by
    // placing a single row.
    QList<QList<QByteArray>> unsorted = e.editor->rows();

    if (row < 0) {
        e.action("new")->trigger();
        e.add(id, name, schedule);
        QTest::keyClick(e.dialog, Qt::Key_Escape);
        unsorted.append({id.toLatin1(), name.toLatin1(), schedule.toLatin1()});
    } else {
        e.doubleClickRow(row);
        e.dialog->idField()->setText(id);
        e.dialog->nameField()->setText(name);
        e.dialog->scheduleField()->setText(schedule);
        QTest::mouseClick(e.button("Command2"), Qt::LeftButton);
        unsorted[row] = {id.toLatin1(), name.toLatin1(), schedule.toLatin1()};
        // The changed row stays the selected one.
        const QModelIndexList selected = e.list()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].siblingAtColumn(1).data().toString(), name);
    }
    // Names are trimmed because rows from the file carry padding and the edited one does not.
    const auto rowNames = [&e] {
        QStringList out;
        for (const auto& r : e.editor->rows())
            out << QString::fromLatin1(r[1].trimmed());
        return out;
    };
    QCOMPARE(rowNames(), names);

    QByteArray reference;
    for (const auto& r : unsorted)
        reference += line(r[0], r[1], r[2]);
    // A sort column chosen above is still set in the editor, so Open sorts the reference rows in
    // full.
    e.openFile(e.file("reference.txt", reference));
    QCOMPARE(rowNames(), names);
    QCOMPARE(e.rig.prompter.shown, QStringList());
}

void TestAccessEditor::openReplacesList()
{
    Editor e;
    const QString first = e.file("first.txt", access::formLine("1", "ONE", "1"));
    const QString second = e.file("second.txt", threeRows());
    e.openFile(first);
    QCOMPARE(e.rowCount(), 1);
    e.openFile(second);
    // Three rows and not four: the row of the first file is gone.
    QCOMPARE(e.rowCount(), 3);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access File: ") + second);
    QCOMPARE(e.editor->accessfile(), second);
    QVERIFY(!e.editor->filechanged);  // Open leaves it alone
    const FileDialogSpec& d = e.rig.prompter.dialogs.last();
    QCOMPARE(d.title, QStringLiteral("Open Access File"));
    QCOMPARE(d.fileName, QStringLiteral("defaccess.txt"));
    QCOMPARE(d.initialDir, home_.path() + QStringLiteral("/orv/access"));
    QVERIFY(d.mustExist);
    QVERIFY(!d.save);
    // Cancel changes nothing.
    e.rig.prompter.files << std::nullopt;
    e.action("fopen")->trigger();
    QCOMPARE(e.rowCount(), 3);
    QCOMPARE(e.editor->accessfile(), second);
}

void TestAccessEditor::unreadableFileKeepsList()
{
    Editor e;
    const QString good = e.file("good.txt", threeRows());
    e.openFile(good);
    const QString gone = e.dir.filePath(QStringLiteral("gone.txt"));
    e.openFile(gone);
    QCOMPARE(e.rig.prompter.shown.size(), 1);
    QVERIFY(e.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to read file ") + gone + QLatin1Char('\r')));
    // Rows, file name and title all still belong to the last file that was read.
    QCOMPARE(e.rowCount(), 3);
    QCOMPARE(e.editor->accessfile(), good);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access File: ") + good);
}

// Showing the window again starts with an empty, unchanged list and the plain title, but the path
// and the last selected ID stay. What acts on a row must therefore look at the selection and not
// at selectedid().
void TestAccessEditor::keptAcrossShowings()
{
    Editor e;
    const QString path = e.file("list.txt", threeRows());
    e.openFile(path);
    e.clickRow(2);
    e.editor->close();
    e.open();
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.rowCount(), 0);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access List"));
    QVERIFY(!e.editor->filechanged);
    QCOMPARE(e.editor->accessfile(), path);
    QCOMPARE(e.editor->selectedid(), QString::fromLatin1("50" + sp(38)));
    // The kept ID with no row selected: a double-click does nothing.
    e.editor->pop1_DblClick();
    QVERIFY(!e.dialog->isVisible());
}

void TestAccessEditor::badFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(11);
    QByteArray garbage(50000, '\0');
    for (char& c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("binary garbage") << garbage;
    QTest::newRow("1 MB line") << QByteArray(1024 * 1024, 'M') + "\r\n" + access::formLine("2", "X", "3");
    QTest::newRow("CR-only line ends") << QByteArray("11\r22\r33\r");
    QTest::newRow("LF-only line ends") << QByteArray("11\n22\n33\n");
    // One line ends inside the ID column, one has its name start at byte 1 + 45 = 46, six bytes
    // into the name column, and one is empty.
    QTest::newRow("short lines") << QByteArray("1234\r\n" + QByteArray("1") + sp(45) + "NAME\r\n\r\n");
    QTest::newRow("empty file") << QByteArray();
    QByteArray many;
    // Schedules run through 0 to 99 by i % 100, the range the two-digit column can hold.
    for (int i = 0; i < 100000; ++i)
        many += access::formLine(QByteArray::number(i), "NAME " + QByteArray::number(i), QByteArray::number(i % 100));
    QTest::newRow("100,000 lines") << many;
}

void TestAccessEditor::badFiles()
{
    QFETCH(QByteArray, content);
    Editor e;
    e.openFile(e.file("bad.txt", content));
    const QList<QByteArray> lines = access::splitLines(content);
    QCOMPARE(e.rowCount(), lines.size());
    QCOMPARE(e.rig.prompter.shown, QStringList());
    // Saved again, every byte comes back in its column: the list shows bytes as
    // Latin-1 and gives them back unchanged.
    QByteArray expected;
    // The expected bytes are not the content itself: rows come out as full lines with CR LF even
    // where the file had short lines or other line ends. The test holds the editor to what
    // splitLines, readLine and formLine give when used directly, so it shows that no row is lost
    // or altered on the way through the window.
    for (const QByteArray& l : lines) {
        const access::AccessRow row = access::readLine(l);
        expected += access::formLine(row.id, row.name, row.schedule);
    }
    const QString saved = e.dir.filePath(QStringLiteral("saved.txt"));
    e.rig.prompter.files << saved;
    e.action("fsave")->trigger();
    QCOMPARE(e.read(saved), expected);
}

void TestAccessEditor::openNoFileRefused_data()
{
    addSpecialRows();
}

// Open names what the path is instead of reading it: a named pipe never
// holds the window (the test would wait for a writer for ever), and the list
// shown stays.
void TestAccessEditor::openNoFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Editor e;
    // Opened first, so that there are rows and a file name that the refused Open could lose.
    const QString good = e.file("good.txt", threeRows());
    e.openFile(good);
    const QString path = makeSpecial(e.dir, kind);
    if (path.isEmpty())
        QSKIP("this system cannot make that kind of path here");
    // Has to be in place before openFile, since a read of the named pipe would not return by
    // itself.
    const Watchdog watchdog(path);
    e.openFile(path);
    unlockSpecial(e.dir);
    QVERIFY(!watchdog.fired());
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to read file ") + path + QLatin1Char('\r') + reason});
    QCOMPARE(e.rowCount(), 3);
    QCOMPARE(e.editor->accessfile(), good);
}

// Starts a full QApplication, which the tests need because they create widgets.
QTEST_MAIN(TestAccessEditor)
#include "tst_accesseditor.moc"
