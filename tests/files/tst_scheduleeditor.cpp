// The schedule editor (schedule) as widgets, opened from the QN/QNR Utilities screen.

#include "disk/pathkind.h"
#include "files/ui/scheduleeditor.h"
#include "fulldisk.h"
#include "qnrutilwindow.h"
#include "specialfiles.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;
using Answer = Prompter::Answer;

// Lets an Answer be a column of a test table. The macro has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(Prompter::Answer)

namespace {
// Indexed 0 to 6 like the start and end boxes, so Days[d] names the day of startBox(d) and
// endBox(d).
const char* const Days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// A schedule as a new file holds it, 62 characters without a line end: newLine(7) is "07 00 " and
// 56 zeros. It is spelled out here and not taken from the editor's code, so that the expected
// files do not depend on what is tested.
QByteArray newLine(int n)
{
    return QByteArray::number(n).rightJustified(2, '0') + " 00 " + QByteArray(56, '0');
}
QByteArray newFile()
{
    QByteArray out;
    for (int n = 1; n <= 99; ++n)
        out += newLine(n) + "\r\n";
    return out;
}
// Schedule 1 with associated 03 and a different pair of times each day.
QByteArray firstLine()
{
    // After the 6 characters of the two numbers each day takes 8: Monday 0800 to 1700, Tuesday
    // 0900 to 1800, up to Sunday 1400 to 2300. As no two days are alike, a box filled from the
    // wrong column shows.
    return "01 03 08001700090018001000190011002000120021001300220014002300";
}
QByteArray firstLineFile()
{
    QByteArray out = firstLine() + "\r\n";
    for (int n = 2; n <= 99; ++n)
        out += newLine(n) + "\r\n";
    return out;
}
QList<QByteArray> linesOf(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    lines.removeLast();
    for (QByteArray& l : lines)
        l.chop(1);
    return lines;
}

// What a screen reader would be told. A widget without an accessible interface gives an empty
// string, so a comparison with a name fails instead of reading through a null pointer.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The caption's text in a bold title font, with room for the title bar's icon
// and buttons, fits the window's width.
bool captionFitsWindow(QWidget* w)
{
    QFont bold = w->font();
    bold.setBold(true);
    // 160 pixels are allowed for the icon and the buttons, on top of the text's width in the bold
    // font.
    return QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 160 <= w->width();
}

const QString NoFile = QStringLiteral("There is no schedule file loaded");
// Update and Enter word the same rule differently. Keeping both texts lets a test see which of the
// two handlers refused.
const QString UpdateAssociated = QStringLiteral("associated schedule must be 0 or greater than schedule #");
const QString EnterAssociated = QStringLiteral("Associated schedule must be 0 or greater than schedule number");
const QString BadTime = QStringLiteral("Invalid time entered in schedule (must be < 2400)");
const QString BadNumber = QStringLiteral("Schedule # must be a number from 1 to 99");
// Appended to the message about completed lines. The \r at its front begins a new line in the
// message, as it does in the messages about reading, writing and saving.
const QString CompletedRule = QStringLiteral("\rA completed line holds its own schedule number, and fields that were "
                                             "missing or cut short hold 00 and 0000 as in a new file");

// The editor as a user opens it: "Edit/Modify" of the "Schedules" box.
struct Editor : QnrUtilWindow {
    // The editor pointer below is set to null by its initializer before this body runs, so what
    // open() stores in it is kept.
    Editor() { open(); }
    void open()
    {
        // The editor is asked for after the click that shows it. A test may call open() again once
        // the window is closed, which shows it anew.
        QTest::mouseClick(screen->button(QStringLiteral("Command12")), Qt::LeftButton);
        editor = screen->scheduleEditor();
    }

    ScheduleEditor* editor = nullptr;

    // Finds an action by its object name: nfile for New, fopen for Open and fsave for Save. A name
    // that does not exist gives null, which the callers use without a test.
    QAction* action(const char* name) const { return editor->findChild<QAction*>(QString::fromLatin1(name)); }
    QString openFile(const QByteArray& content, const QString& name = QStringLiteral("sched.txt"))
    {
        const QString path = file(name, content);
        // The answer must be queued before the action is triggered, because the file dialog is
        // answered while trigger() runs. The other tests keep to the same order, for files and for
        // choices.
        rig.prompter.files << path;
        action("fopen")->trigger();
        return path;
    }
    // Types into a box as a user does: the old text selected and replaced.
    static void retype(QLineEdit* box, const QString& text)
    {
        // The old text has to go first: a box that is full at its maximum length would take no
        // more keys. With an empty text nothing is typed after the Backspace, so the box is left
        // empty.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // Asks for a schedule as a user does, by typing its number and pressing Enter. Without the
    // Enter the box holds another number while the schedule shown stays, which the Update tests
    // make use of.
    void enter(const QString& number)
    {
        retype(editor->numberBox(), number);
        QTest::keyClick(editor->numberBox(), Qt::Key_Return);
    }
    void update() { QTest::mouseClick(editor->updateButton(), Qt::LeftButton); }
    // All 16 boxes: the two numbers, then start and end for each of the seven days.
    QList<QLineEdit*> entryBoxes() const
    {
        QList<QLineEdit*> boxes{editor->numberBox(), editor->associatedBox()};
        for (int d = 0; d < 7; ++d)
            boxes << editor->startBox(d) << editor->endBox(d);
        return boxes;
    }
};
}  // namespace

class TestScheduleEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void opensWithoutFile();
    void accessibleNames();
    void newWritesTemplate();
    void newThatCannotWrite();
    void openShowsFirstSchedule();
    void shortFileCompleted_data();
    void shortFileCompleted();
    void unreadableFileChangesNothing();
    void numberBoxKeys();
    void enterShowsSchedule();
    void enterRefusesToMove_data();
    void enterRefusesToMove();
    void enterMoves_data();
    void enterMoves();
    void updateRefuses_data();
    void updateRefuses();
    void updateAccepts_data();
    void updateAccepts();
    void partialTimeOverwrites_data();
    void partialTimeOverwrites();
    void storedFieldTested();
    void updateStoresIntoBoxNumber();
    void saveWithoutUpdate();
    void saveWithNonNumericAssociated();
    void saveCancelledWritesNothing();
    void saveThatCannotWrite();
    void closingQuestion_data();
    void closingQuestion();
    void closingYesThatCannotSave();
    void newAndOpenAsk_data();
    void newAndOpenAsk();
    void closingWithoutChangesAsksNothing();
    void captionFits_data();
    void captionFits();
    void nextShowingStartsWithoutFile();
    void openNoFileRefused_data();
    void openNoFileRefused();
    void writeOntoNoFileRefused_data();
    void writeOntoNoFileRefused();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();

private:
    // Lives as long as the test object, so the folder is there for all tests and is removed after
    // the last.
    QTemporaryDir home_;
};

void TestScheduleEditor::initTestCase()
{
    // Qt Test calls initTestCase() once before the other slots, so HOME points into the temporary
    // folder before the first editor is made, and what is looked up under the home folder is not
    // the user's own.
    qputenv("HOME", home_.path().toLocal8Bit());
}

void TestScheduleEditor::opensWithoutFile()
{
    Editor e;
    QVERIFY(e.editor->isVisible());
    QVERIFY(e.editor->isModal());
    QCOMPARE(e.editor->objectName(), QStringLiteral("schedule"));
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Schedules (no file loaded)"));
    QVERIFY(captionFitsWindow(e.editor));
    for (QLineEdit* box : e.entryBoxes())
        QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
    QVERIFY(!e.editor->updateButton()->isEnabled());
    QCOMPARE(e.editor->updateButton()->text(), QStringLiteral("Update This Schedule"));
    // With every field disabled the window says what to do.
    QVERIFY(e.editor->hint()->isVisible());
    QCOMPARE(e.editor->hint()->text(), QStringLiteral("Choose File > New or File > Open"));
    QCOMPARE(accessibleName(e.editor->hint()), QStringLiteral("Choose File > New or File > Open"));
    // Save with nothing loaded says why nothing is written; so does Update,
    // should its handler run without a file.
    e.action("fsave")->trigger();
    // Called directly, as a disabled button takes no mouse click.
    e.editor->Command1_Click();
    // One message from Save and one from Update. That no dialog was opened shows that Save tests
    // for a loaded file before it asks for a name.
    QCOMPARE(e.rig.prompter.shown, (QStringList{NoFile, NoFile}));
    QCOMPARE(e.rig.prompter.dialogs.size(), 0);
    // With no file loaded there is nothing to save, so Esc closes at once and no answer is queued.
    QTest::keyClick(e.editor, Qt::Key_Escape);
    QVERIFY(!e.editor->isVisible());
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
}

void TestScheduleEditor::accessibleNames()
{
    Editor e;
    QCOMPARE(accessibleName(e.editor->numberBox()), QStringLiteral("Schedule #"));
    QCOMPARE(accessibleName(e.editor->associatedBox()), QStringLiteral("Associated Schedule #"));
    QCOMPARE(accessibleName(e.editor->updateButton()), QStringLiteral("Update This Schedule"));
    for (int d = 0; d < 7; ++d) {
        QCOMPARE(accessibleName(e.editor->startBox(d)), QString::fromLatin1(Days[d]) + QStringLiteral(" Start Time"));
        QCOMPARE(accessibleName(e.editor->endBox(d)), QString::fromLatin1(Days[d]) + QStringLiteral(" End Time"));
        // The index in the object name counts from 0, so Text2(0) is Monday's start.
        QCOMPARE(e.editor->startBox(d)->objectName(), QStringLiteral("Text2(%1)").arg(d));
        QCOMPARE(e.editor->endBox(d)->objectName(), QStringLiteral("Text3(%1)").arg(d));
    }
    // The lengths are the widths of the fields in a line, 2 for the numbers and 4 for a time, so a
    // typed text cannot run over into the next field.
    QCOMPARE(e.editor->numberBox()->maxLength(), 2);
    QCOMPARE(e.editor->associatedBox()->maxLength(), 2);
    QCOMPARE(e.editor->startBox(6)->maxLength(), 4);
    // Every label leads to its box from the keyboard.
    const QList<QLabel*> labels = e.editor->findChildren<QLabel*>();
    QList<QWidget*> buddies;
    // Labels that lead to no box give a null here, which does no harm: the list is only searched
    // for the boxes.
    for (QLabel* l : labels)
        buddies << l->buddy();
    QVERIFY(buddies.contains(e.editor->numberBox()));
    QVERIFY(buddies.contains(e.editor->associatedBox()));
    QVERIFY(buddies.contains(e.editor->startBox(3)));
}

void TestScheduleEditor::newWritesTemplate()
{
    Editor e;
    const QString path = e.dir.filePath(QStringLiteral("new.txt"));
    e.rig.prompter.files << path;
    e.action("nfile")->trigger();
    QCOMPARE(e.rig.prompter.dialogs.size(), 1);
    QCOMPARE(e.rig.prompter.dialogs[0].title, QStringLiteral("New Schedule File"));
    QCOMPARE(e.rig.prompter.dialogs[0].fileName, QStringLiteral("newschedule.txt"));
    QVERIFY(e.rig.prompter.dialogs[0].save);
    // Read from the disk: New writes its template at once and does not wait for a Save.
    QCOMPARE(e.read(path), newFile());
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Schedule File: ") + path);
    QCOMPARE(e.editor->schedfile(), path);
    // The current schedule counts from 1, while the list that schedules() gives counts from 0.
    QCOMPARE(e.editor->cursched(), 1);
    QCOMPARE(e.editor->numberBox()->text(), QStringLiteral("01"));
    QCOMPARE(e.editor->associatedBox()->text(), QStringLiteral("00"));
    for (int d = 0; d < 7; ++d) {
        QCOMPARE(e.editor->startBox(d)->text(), QStringLiteral("0000"));
        QCOMPARE(e.editor->endBox(d)->text(), QStringLiteral("0000"));
    }
    for (QLineEdit* box : e.entryBoxes())
        QVERIFY(box->isEnabled());
    QVERIFY(e.editor->updateButton()->isEnabled());
    QVERIFY(!e.editor->hint()->isVisible());
    // An existing file is replaced whole.
    QFile::remove(path);
    // 9000 characters are more than the 99 * 64 = 6336 of a new file, so writing over them without
    // cutting the file would leave 2664 behind. The file just made has no changes, so no question
    // comes before the dialog.
    e.file(QStringLiteral("new.txt"), QByteArray(9000, 'x'));
    e.rig.prompter.files << path;
    e.action("nfile")->trigger();
    QCOMPARE(e.read(path), newFile());
}

void TestScheduleEditor::newThatCannotWrite()
{
    Editor e;
    // The folder does not exist, so the file cannot be made in it.
    const QString path = e.dir.filePath(QStringLiteral("missing/new.txt"));
    e.rig.prompter.files << path;
    e.action("nfile")->trigger();
    QCOMPARE(e.rig.prompter.shown.size(), 1);
    const QString prefix = QStringLiteral("Unable to write file ") + path + QLatin1Char('\r');
    QVERIFY2(e.rig.prompter.shown[0].startsWith(prefix), qPrintable(e.rig.prompter.shown[0]));
    // A reason must follow the \r. Its wording is left open here.
    QVERIFY(e.rig.prompter.shown[0].size() > prefix.size());
    // The window is as it was before New: no file, no Update, and the hint in view again.
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Schedules (no file loaded)"));
    QVERIFY(!e.editor->updateButton()->isEnabled());
    QVERIFY(e.editor->hint()->isVisible());
    QVERIFY(!QFile::exists(path));
}

void TestScheduleEditor::openShowsFirstSchedule()
{
    Editor e;
    const QString path = e.openFile(firstLineFile());
    QCOMPARE(e.rig.prompter.dialogs[0].title, QStringLiteral("Open Schedule File"));
    QCOMPARE(e.rig.prompter.dialogs[0].fileName, QStringLiteral("defschedule.txt"));
    QVERIFY(e.rig.prompter.dialogs[0].mustExist);
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Schedule File: ") + path);
    QCOMPARE(e.editor->numberBox()->text(), QStringLiteral("01"));
    QCOMPARE(e.editor->associatedBox()->text(), QStringLiteral("03"));
    QCOMPARE(e.editor->startBox(0)->text(), QStringLiteral("0800"));
    QCOMPARE(e.editor->endBox(0)->text(), QStringLiteral("1700"));
    QCOMPARE(e.editor->startBox(6)->text(), QStringLiteral("1400"));
    QCOMPARE(e.editor->endBox(6)->text(), QStringLiteral("2300"));
    QVERIFY(e.editor->updateButton()->isEnabled());
    QVERIFY(!e.editor->hint()->isVisible());
    QVERIFY(!e.editor->filechanged());
    // Save offers the file loaded, in its folder. Saved again unchanged under
    // another name, the file is the same byte for byte, and is then the file
    // of the window.
    const QString copy = e.dir.filePath(QStringLiteral("copy.txt"));
    // A path in a folder that exists but with no file yet: what is read back below can only come
    // from this Save.
    e.rig.prompter.files << copy;
    e.action("fsave")->trigger();
    // No box was edited, so storing the boxes on Save must give each field back just as it was
    // read.
    QCOMPARE(e.read(copy), firstLineFile());
    QCOMPARE(e.rig.prompter.dialogs[1].title, QStringLiteral("Save Schedule File"));
    QCOMPARE(e.rig.prompter.dialogs[1].fileName, QStringLiteral("sched.txt"));
    QCOMPARE(e.rig.prompter.dialogs[1].initialDir, QFileInfo(path).absolutePath());
    QVERIFY(e.rig.prompter.dialogs[1].overwritePrompt);
    QCOMPARE(e.editor->schedfile(), copy);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Schedule File: ") + copy);
    // An empty optional stands for a dialog that was cancelled. Only the name it offered is looked
    // at: the last file saved, no longer the one opened.
    e.rig.prompter.files << std::nullopt;
    e.action("fsave")->trigger();
    QCOMPARE(e.rig.prompter.dialogs[2].fileName, QStringLiteral("copy.txt"));
    QCOMPARE(e.rig.prompter.shown, QStringList());
}

void TestScheduleEditor::shortFileCompleted_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("saved");
    // %1 stands for the path, known only once the test has made the file. An empty message means
    // that the file is opened without one.
    QTest::addColumn<QString>("message");
    const QString many = QStringLiteral(" of %1 were short or missing and have been completed") + CompletedRule;
    const QString one = QStringLiteral(" of %1 was short or missing and has been completed") + CompletedRule;
    QByteArray twoLines = firstLine() + "\r\n" + "02 05 0800\r\n";
    QByteArray twoSaved = firstLine() + "\r\n" + "02 05 08000000" + QByteArray(48, '0') + "\r\n";
    for (int n = 3; n <= 99; ++n)
        twoSaved += newLine(n) + "\r\n";
    QTest::newRow("empty file") << QByteArray() << newFile() << QStringLiteral("Lines 1-99") + many;
    QTest::newRow("a short line and 97 missing") << twoLines << twoSaved << QStringLiteral("Lines 2-99") + many;
    QByteArray oneShort = newFile();
    oneShort.replace(newLine(50) + "\r\n", "50 51\n");
    QByteArray oneSaved = newFile();
    oneSaved.replace(newLine(50), "50 51" + newLine(50).mid(5));
    QTest::newRow("one short line, LF") << oneShort << oneSaved << QStringLiteral("Line 50") + one;
    QByteArray blankInside = newFile();
    blankInside.replace(newLine(7) + "\r\n", "\r\n");
    QTest::newRow("a blank line keeps its place") << blankInside << newFile() << QStringLiteral("Line 7") + one;
    // A short line stays the schedule of its position: "2" on line 2 is
    // schedule 02, not 22, and a line holding another number gets its own.
    QByteArray wrongNumbers = newLine(1) + "\r\n2\r\n05 06 1200\r\n" + newLine(4) + "\r\n";
    QByteArray ownNumbers = newFile();
    ownNumbers.replace(newLine(3), "03 06 1200" + QByteArray(52, '0'));
    QTest::newRow("short lines keep their own numbers")
        << wrongNumbers << ownNumbers << QStringLiteral("Lines 2, 3 and 5-99") + many;
    // A lone CR ends a line as CR LF does. All 99 lines are whole, so no message is shown, and
    // Save writes CR LF again.
    QByteArray crOnly = newFile();
    crOnly.replace("\r\n", "\r");
    QTest::newRow("CR line ends, complete") << crOnly << newFile() << QString();
    QByteArray noLastEnd = newFile();
    noLastEnd.chop(2);
    QTest::newRow("no line end after the last") << noLastEnd << newFile() << QString();
    // The extra line is dropped without a message and is not written back.
    QTest::newRow("lines past 99 are left out") << newFile() + "01 00 1234\r\n" << newFile() << QString();
}

void TestScheduleEditor::shortFileCompleted()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, saved);
    QFETCH(QString, message);
    Editor e;
    const QString path = e.openFile(content);
    QCOMPARE(e.rig.prompter.shown, message.isEmpty() ? QStringList() : QStringList{message.arg(path)});
    QCOMPARE(e.editor->schedfile(), path);
    // The lines are completed when the file is read: the table holds them whole before anything is
    // saved.
    QCOMPARE(e.editor->schedules(), linesOf(saved));
    const QString out = e.dir.filePath(QStringLiteral("out.txt"));
    e.rig.prompter.files << out;
    e.action("fsave")->trigger();
    QCOMPARE(e.read(out), saved);
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
}

void TestScheduleEditor::unreadableFileChangesNothing()
{
    Editor e;
    const QString good = e.openFile(firstLineFile());
    const QString missing = e.dir.filePath(QStringLiteral("gone.txt"));
    // This path is given to the dialog but no file is made there.
    e.rig.prompter.files << missing;
    e.action("fopen")->trigger();
    QCOMPARE(e.rig.prompter.shown.size(), 1);
    QVERIFY(e.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to read file ") + missing + QLatin1Char('\r')));
    // Path, lines and caption must all stay. Had any of them been set before the reading was known
    // to succeed, a later Save could mix the two files.
    QCOMPARE(e.editor->schedfile(), good);
    QCOMPARE(e.editor->schedules(), linesOf(firstLineFile()));
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Schedule File: ") + good);
}

void TestScheduleEditor::numberBoxKeys()
{
    Editor e;
    e.openFile(newFile());
    QLineEdit* box = e.editor->numberBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    // The letters, the minus and the blank are refused and leave 4, 7 and 9, of which the 9 comes
    // after the box is full: 47.
    QTest::keyClicks(box, QStringLiteral("a-4 b7x9"));
    QCOMPARE(box->text(), QStringLiteral("47"));
    // The filter on digits must still let the editing keys through.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("4"));
    // The time and associated boxes take any characters, up to their length.
    Editor::retype(e.editor->startBox(0), QStringLiteral("ab:cd"));
    // The fifth character is over the length of 4 and is dropped. The colon stays: times are not
    // tested while they are typed.
    QCOMPARE(e.editor->startBox(0)->text(), QStringLiteral("ab:c"));
}

void TestScheduleEditor::enterShowsSchedule()
{
    Editor e;
    QByteArray content = newFile();
    // 14 times of four digits, a start and an end for seven days, make the 56 characters after the
    // numbers.
    content.replace(newLine(12), "12 40 " + QByteArray("0700").repeated(14));
    const QString path = e.openFile(content);
    // Enter in a time box presses no button either.
    Editor::retype(e.editor->startBox(0), QStringLiteral("1111"));
    QTest::keyClick(e.editor->startBox(0), Qt::Key_Return);
    // The 1111 is not in the table, so Enter did not press Update, as it would press a dialog's
    // default button.
    QCOMPARE(e.editor->schedules(), linesOf(content));
    QVERIFY(e.editor->isVisible());
    // An edit not stored is dropped by Enter in "Schedule #"; no button is pressed.
    e.enter(QStringLiteral("12"));
    QCOMPARE(e.editor->cursched(), 12);
    QCOMPARE(e.editor->associatedBox()->text(), QStringLiteral("40"));
    QCOMPARE(e.editor->startBox(0)->text(), QStringLiteral("0700"));
    QCOMPARE(e.editor->endBox(6)->text(), QStringLiteral("0700"));
    // Neither schedule 1, whose 1111 was given up, nor schedule 12 has changed by being shown.
    QCOMPARE(e.editor->schedules(), linesOf(content));
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QCOMPARE(e.read(path), content);
}

void TestScheduleEditor::enterRefusesToMove_data()
{
    QTest::addColumn<QString>("associated");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    // The number is tested against 5, the schedule being left, and it has to be greater than it:
    // 05 is refused although it differs from the 9 asked for.
    QTest::newRow("associated equal to the schedule") << QStringLiteral("05") << QStringLiteral("9") << EnterAssociated;
    QTest::newRow("associated below the schedule") << QStringLiteral("3") << QStringLiteral("9") << EnterAssociated;
    QTest::newRow("associated not a number") << QStringLiteral("x") << QStringLiteral("9") << EnterAssociated;
    // Associated 00 is allowed with schedule 5, so here only the number asked for can be refused.
    // The same holds for 06 in the two rows after it.
    QTest::newRow("schedule 0") << QStringLiteral("00") << QStringLiteral("0") << BadNumber;
    QTest::newRow("schedule 00") << QStringLiteral("06") << QStringLiteral("00") << BadNumber;
    QTest::newRow("schedule empty") << QStringLiteral("06") << QString() << BadNumber;
}

void TestScheduleEditor::enterRefusesToMove()
{
    QFETCH(QString, associated);
    QFETCH(QString, number);
    QFETCH(QString, message);
    Editor e;
    e.openFile(newFile());
    e.enter(QStringLiteral("5"));
    QCOMPARE(e.editor->cursched(), 5);
    Editor::retype(e.editor->associatedBox(), associated);
    // An edit of Wednesday that is not stored. A refused move must leave it in its box, or the
    // user would lose it through a slip in another box.
    Editor::retype(e.editor->startBox(2), QStringLiteral("0615"));
    e.enter(number);
    QCOMPARE(e.rig.prompter.shown, QStringList{message});
    QCOMPARE(e.editor->cursched(), 5);
    QCOMPARE(e.editor->associatedBox()->text(), associated);
    QCOMPARE(e.editor->startBox(2)->text(), QStringLiteral("0615"));
    // Refusing stores nothing, neither under schedule 5 nor under the number asked for.
    QCOMPARE(e.editor->schedules(), linesOf(newFile()));
    QVERIFY(e.editor->isVisible());
}

// The associated number's value is what the box holds, 0 when it is empty: the
// schedule asked for is shown and the edits of the one left are dropped.
void TestScheduleEditor::enterMoves_data()
{
    QTest::addColumn<QString>("associated");
    QTest::newRow("associated empty") << QString();
    QTest::newRow("associated 0") << QStringLiteral("0");
    QTest::newRow("associated greater") << QStringLiteral("06");
}

void TestScheduleEditor::enterMoves()
{
    QFETCH(QString, associated);
    Editor e;
    QByteArray content = newFile();
    // Schedule 9 is unlike a new one in every field, so that boxes still showing schedule 5 would
    // be noticed.
    content.replace(newLine(9), "09 40 " + QByteArray("0700").repeated(14));
    e.openFile(content);
    e.enter(QStringLiteral("5"));
    Editor::retype(e.editor->associatedBox(), associated);
    e.enter(QStringLiteral("9"));
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QCOMPARE(e.editor->cursched(), 9);
    QCOMPARE(e.editor->associatedBox()->text(), QStringLiteral("40"));
    QCOMPARE(e.editor->startBox(0)->text(), QStringLiteral("0700"));
    // Moving away is not storing: schedule 5 keeps its old associated number whatever its box
    // held.
    QCOMPARE(e.editor->schedules(), linesOf(content));
}

void TestScheduleEditor::updateRefuses_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("associated");
    QTest::addColumn<int>("box");  // 0-6 start, 7-13 end
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::newRow("associated equal") << "5"
                                      << "5" << 0 << "0800" << UpdateAssociated;
    QTest::newRow("associated below") << "05"
                                      << "04" << 0 << "0800" << UpdateAssociated;
    // Update differs from Enter here: Enter takes an empty associated box as 0, Update refuses it.
    QTest::newRow("associated empty") << "05"
                                      << "" << 0 << "0800" << UpdateAssociated;
    QTest::newRow("associated letters") << "05"
                                        << "ab" << 0 << "0800" << UpdateAssociated;
    // 2400 is the first value refused; 2359 is accepted in the table of the accepted entries.
    QTest::newRow("Sunday start 2400") << "05"
                                       << "00" << 6 << "2400" << BadTime;
    // 06 is greater than 5, so only the time can be the reason here. Box 7 is Monday's end.
    QTest::newRow("Monday end 9999") << "05"
                                     << "06" << 7 << "9999" << BadTime;
    QTest::newRow("letters in a time") << "05"
                                       << "00" << 3 << "ab00" << BadTime;
    // As a number -100 is below 2400, so a test of the value alone would let it pass: each
    // character has to be a digit.
    QTest::newRow("a sign in a time") << "05"
                                      << "00" << 10 << "-100" << BadTime;
    QTest::newRow("a blank in a time") << "05"
                                       << "00" << 1 << "08 0" << BadTime;
    QTest::newRow("schedule 0") << "0"
                                << "00" << 0 << "0800" << BadNumber;
    // 07 is greater than 0, so the associated number is in order and the schedule number itself is
    // what is refused.
    QTest::newRow("schedule 00") << "00"
                                 << "07" << 0 << "0800" << BadNumber;
    QTest::newRow("schedule empty") << ""
                                    << "07" << 0 << "0800" << BadNumber;
}

void TestScheduleEditor::updateRefuses()
{
    QFETCH(QString, number);
    QFETCH(QString, associated);
    QFETCH(int, box);
    QFETCH(QString, time);
    QFETCH(QString, message);
    Editor e;
    const QString path = e.openFile(newFile());
    e.enter(QStringLiteral("5"));
    // Typed without Enter, so the current schedule stays 5 whatever the box holds.
    Editor::retype(e.editor->numberBox(), number);
    Editor::retype(e.editor->associatedBox(), associated);
    // 0 to 6 choose a start box, 7 to 13 an end box: 10 is endBox(3), Thursday's end.
    Editor::retype(box < 7 ? e.editor->startBox(box) : e.editor->endBox(box - 7), time);
    e.update();
    QCOMPARE(e.rig.prompter.shown, QStringList{message});
    // Nothing at all is stored. With a wrong time the associated number, which was in order, is
    // not taken over either.
    QCOMPARE(e.editor->schedules(), linesOf(newFile()));
    QCOMPARE(e.editor->cursched(), 5);
    QCOMPARE(e.read(path), newFile());
}

void TestScheduleEditor::updateAccepts_data()
{
    QTest::addColumn<QString>("associated");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QByteArray>("line");
    const QByteArray zeros(56, '0');
    // Sunday starts after six days of 8 characters, so 48 zeros stand before its 2359.
    QTest::newRow("Sunday start 2359") << "00" << 6 << "2359"
                                       << "05 00 " + zeros.left(48) + "23590000";
    // Only the whole number is held against 2400, so 60 minutes pass. The associated 6 is stored
    // with two digits, as 06.
    QTest::newRow("minutes not tested") << "6" << 7 << "0960"
                                        << "05 06 0000" + QByteArray("0960") + zeros.left(48);
    QTest::newRow("associated 0") << "0" << 0 << "0000"
                                  << "05 00 " + zeros;
    // Box 13 is Sunday's end, the last four characters. The 1 replaces just the first of its zeros
    // and gives 1000, not 0001.
    QTest::newRow("associated 99") << "99" << 13 << "1"
                                   << "05 99 " + zeros.left(52) + "1000";
}

void TestScheduleEditor::updateAccepts()
{
    QFETCH(QString, associated);
    QFETCH(int, box);
    QFETCH(QString, time);
    QFETCH(QByteArray, line);
    Editor e;
    const QString path = e.openFile(newFile());
    e.enter(QStringLiteral("5"));
    Editor::retype(e.editor->associatedBox(), associated);
    Editor::retype(box < 7 ? e.editor->startBox(box) : e.editor->endBox(box - 7), time);
    e.update();
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QList<QByteArray> expected = linesOf(newFile());
    // Schedule 5 is at index 4. Comparing the whole list shows that the other 98 were left alone.
    expected[4] = line;
    QCOMPARE(e.editor->schedules(), expected);
    // Columns 3 and 4 are the associated number. The box shows it as stored: 6 was typed, 06 is
    // shown.
    QCOMPARE(e.editor->associatedBox()->text(), QString::fromLatin1(line.mid(3, 2)));
    // Only the table changed.
    QCOMPARE(e.read(path), newFile());
    QVERIFY(e.editor->filechanged());
}

// A short text replaces only the front of its field; the field as it will be
// stored must be a time below 2400, or nothing is stored.
void TestScheduleEditor::partialTimeOverwrites_data()
{
    QTest::addColumn<QString>("typed");  // over Monday's start, 0930
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("0800 replaces the field") << "0800" << QByteArray("0800") << QString();
    // The typed text is laid over 0930 from the left: 120 covers 093 and leaves the last 0, which
    // gives 1200. It is not read as 0120.
    QTest::newRow("120 replaces three characters") << "120" << QByteArray("1200") << QString();
    QTest::newRow("12 replaces two") << "12" << QByteArray("1230") << QString();
    QTest::newRow("23 gives 2330") << "23" << QByteArray("2330") << QString();
    QTest::newRow("1 gives 1930") << "1" << QByteArray("1930") << QString();
    QTest::newRow("empty keeps the field") << "" << QByteArray("0930") << QString();
    // 800 over 0930 gives 8000. By itself 800 is below 2400, so the field has to be put together
    // before it is tested. The same goes for 24 and 2 below, which give 2430 and 2930.
    QTest::newRow("800 would store 8000") << "800" << QByteArray("0930") << BadTime;
    QTest::newRow("24 would store 2430") << "24" << QByteArray("0930") << BadTime;
    QTest::newRow("2 would store 2930") << "2" << QByteArray("0930") << BadTime;
}

void TestScheduleEditor::partialTimeOverwrites()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, field);
    QFETCH(QString, message);
    Editor e;
    QByteArray content = newFile();
    content.replace(newLine(1), "01 00 09301700" + QByteArray(48, '0'));
    e.openFile(content);
    Editor::retype(e.editor->startBox(0), typed);
    e.update();
    QCOMPARE(e.rig.prompter.shown, message.isEmpty() ? QStringList() : QStringList{message});
    // The end time beside it stays 1700, so the text replaced no more than its own field. A
    // refused row still holds 0930.
    QCOMPARE(e.editor->schedules()[0], "01 00 " + field + "1700" + QByteArray(48, '0'));
    // Stored, the box shows the field; refused, it keeps what was typed.
    QCOMPARE(e.editor->startBox(0)->text(), message.isEmpty() ? QString::fromLatin1(field) : typed);
}

// A field of a hand-edited file that is no time is refused too, even when its
// box is left empty, as it would be stored so.
void TestScheduleEditor::storedFieldTested()
{
    Editor e;
    QByteArray content = newFile();
    content.replace(newLine(1), "01 00 0800250" + QByteArray("x") + QByteArray(48, '0'));
    e.openFile(content);
    QCOMPARE(e.editor->endBox(0)->text(), QStringLiteral("250x"));
    // An empty box keeps the field, so Update would store 250x again, which is what it tests and
    // refuses.
    Editor::retype(e.editor->endBox(0), QString());
    e.update();
    QCOMPARE(e.rig.prompter.shown, QStringList{BadTime});
    QCOMPARE(e.editor->schedules(), linesOf(content));
    // 17 covers the 25 and leaves 0x: the field would be 170x, which is still no time.
    Editor::retype(e.editor->endBox(0), QStringLiteral("17"));
    e.update();
    QCOMPARE(e.rig.prompter.shown, (QStringList{BadTime, BadTime}));
    Editor::retype(e.editor->endBox(0), QStringLiteral("1700"));
    e.update();
    // Still two messages: once all four characters are replaced, no trace of the old field is left
    // to refuse.
    QCOMPARE(e.rig.prompter.shown, (QStringList{BadTime, BadTime}));
    QCOMPARE(e.editor->schedules()[0], "01 00 08001700" + QByteArray(48, '0'));
}

// Schedule # changed without Enter: times and associated number both go to
// the schedule in the box, which is then shown.
void TestScheduleEditor::updateStoresIntoBoxNumber()
{
    Editor e;
    e.openFile(firstLineFile());
    // The boxes still show the times of schedule 1, and these are what Update stores under 7.
    Editor::retype(e.editor->numberBox(), QStringLiteral("7"));
    Editor::retype(e.editor->associatedBox(), QStringLiteral("9"));
    e.update();
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QList<QByteArray> expected = linesOf(firstLineFile());
    // Everything from column 5 on comes from schedule 1, after the new numbers 07 and 09. Schedule
    // 1 itself keeps its associated 03 at index 0.
    expected[6] = "07 09" + firstLine().mid(5);
    QCOMPARE(e.editor->schedules(), expected);
    QCOMPARE(e.editor->cursched(), 7);
    QCOMPARE(e.editor->associatedBox()->text(), QStringLiteral("09"));
    QCOMPARE(e.editor->startBox(0)->text(), QStringLiteral("0800"));
}

// Save stores the boxes of the schedule shown, without Update's tests.
void TestScheduleEditor::saveWithoutUpdate()
{
    Editor e;
    const QString path = e.openFile(newFile());
    e.enter(QStringLiteral("3"));
    // Update would refuse both this 2, which is below schedule 3, and the 2500 two lines on.
    Editor::retype(e.editor->associatedBox(), QStringLiteral("2"));
    Editor::retype(e.editor->startBox(0), QStringLiteral("0800"));
    Editor::retype(e.editor->endBox(6), QStringLiteral("2500"));
    e.rig.prompter.files << path;
    e.action("fsave")->trigger();
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QByteArray expected = newFile();
    // The 2 is stored as 02, Monday's start and Sunday's end as typed, with 4 + 5 * 8 + 4 = 48
    // zeros between them.
    expected.replace(newLine(3), "03 02 0800" + QByteArray(48, '0') + "2500");
    QCOMPARE(e.read(path), expected);
    // Saving makes the saved state the one that changes are measured against, so the Esc below
    // closes without asking.
    QVERIFY(!e.editor->filechanged());
    QTest::keyClick(e.editor, Qt::Key_Escape);
    QVERIFY(!e.editor->isVisible());
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
}

void TestScheduleEditor::saveWithNonNumericAssociated()
{
    Editor e;
    const QString path = e.openFile(newFile());
    Editor::retype(e.editor->associatedBox(), QStringLiteral("x"));
    const QString other = e.dir.filePath(QStringLiteral("other.txt"));
    e.rig.prompter.files << other;
    e.action("fsave")->trigger();
    // The message names the file chosen, so the box is tested after the dialog but before anything
    // is written: the file is not even created.
    QCOMPARE(e.rig.prompter.shown, QStringList{QStringLiteral("Associated Schedule # does not hold a number, so ")
                                               + other + QStringLiteral(" was not written")});
    QVERIFY(!QFile::exists(other));
    QCOMPARE(e.read(path), newFile());
    // The x counts as a change although it cannot be stored, so closing would still ask about it.
    QVERIFY(e.editor->filechanged());
}

void TestScheduleEditor::saveCancelledWritesNothing()
{
    Editor e;
    const QString path = e.openFile(newFile());
    Editor::retype(e.editor->startBox(4), QStringLiteral("1234"));
    e.rig.prompter.files << std::nullopt;
    e.action("fsave")->trigger();
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QCOMPARE(e.read(path), newFile());
    // Cancelling leaves the edit in its box, where it can still be changed or saved.
    QCOMPARE(e.editor->startBox(4)->text(), QStringLiteral("1234"));
    QVERIFY(e.editor->filechanged());
    // New and Open cancelled, at the question or in the dialog after No,
    // change nothing either.
    e.rig.prompter.choices << Answer::No << Answer::Cancel;
    // One answer is enough: New goes on to its dialog after No, while Open is cancelled at the
    // question and never gets that far.
    e.rig.prompter.files << std::nullopt;
    e.action("nfile")->trigger();
    e.action("fopen")->trigger();
    // One dialog each from the first Open, from Save and from New.
    QCOMPARE(e.rig.prompter.dialogs.size(), 3);
    QCOMPARE(e.editor->schedfile(), path);
    QCOMPARE(e.editor->startBox(4)->text(), QStringLiteral("1234"));
    // No alone gives up nothing. The edits go only once another file is really loaded, so
    // cancelling the dialog after No still leaves them to be saved.
    QVERIFY(e.editor->filechanged());
    QCOMPARE(e.read(path), newFile());
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
}

void TestScheduleEditor::saveThatCannotWrite()
{
    Editor e;
    e.openFile(newFile());
    Editor::retype(e.editor->startBox(4), QStringLiteral("1234"));
    const QString path = e.dir.filePath(QStringLiteral("missing/out.txt"));
    e.rig.prompter.files << path;
    e.action("fsave")->trigger();
    QCOMPARE(e.rig.prompter.shown.size(), 1);
    QVERIFY(e.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to write file ") + path + QLatin1Char('\r')));
    // Save puts the boxes into the lines it writes, but after a failed write the table is the old
    // one. The edit lives on in its box, and that is why the window still counts as changed.
    QCOMPARE(e.editor->schedules(), linesOf(newFile()));
    QVERIFY(e.editor->filechanged());
}

void TestScheduleEditor::closingQuestion_data()
{
    // Whether the change is in the table, stored by Update, or only in a box. The question must
    // come in both cases.
    QTest::addColumn<bool>("viaUpdate");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Update, Esc, Yes saves") << true << true << Answer::Yes;
    QTest::newRow("Update, close box, No discards") << true << false << Answer::No;
    QTest::newRow("Update, Esc, Cancel keeps the window") << true << true << Answer::Cancel;
    QTest::newRow("box edited, close box, Yes saves") << false << false << Answer::Yes;
    QTest::newRow("box edited, Esc, No discards") << false << true << Answer::No;
    QTest::newRow("box edited, close box, Cancel keeps the window") << false << false << Answer::Cancel;
}

void TestScheduleEditor::closingQuestion()
{
    QFETCH(bool, viaUpdate);
    QFETCH(bool, escape);
    QFETCH(Answer, answer);
    Editor e;
    const QString path = e.openFile(newFile());
    e.enter(QStringLiteral("4"));
    Editor::retype(e.editor->startBox(1), QStringLiteral("0745"));
    if (viaUpdate) {
        e.update();
        // Shows a schedule that was not edited, so the change is to be found in the table alone
        // and no box gives it away.
        e.enter(QStringLiteral("8"));
    }
    QVERIFY(e.editor->filechanged());
    e.rig.prompter.choices << answer;
    // Esc and the window's close button are two ways out, and both have to lead to the same
    // question.
    if (escape)
        QTest::keyClick(e.editor->startBox(0), Qt::Key_Escape);
    else
        e.editor->close();

    // The question is recorded among the texts shown. It is the only one, so neither way of
    // closing asks twice.
    QCOMPARE(e.rig.prompter.shown, QStringList{QStringLiteral("Schedule File ") + path
                                               + QStringLiteral(" has changed\rDo you wish to save it")});
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
    QByteArray changed = newFile();
    // Tuesday's start follows the 6 characters of the numbers and Monday's 8, at column 14; 14 + 4
    // + 44 = 62.
    changed.replace(newLine(4), "04 00 00000000" + QByteArray("0745") + QByteArray(44, '0'));
    // Yes writes to the file loaded without asking for a name. No and Cancel leave it as it was on
    // the disk.
    QCOMPARE(e.read(path), answer == Answer::Yes ? changed : newFile());
    QCOMPARE(e.editor->isVisible(), answer == Answer::Cancel);
    if (answer == Answer::Cancel) {
        QVERIFY(e.editor->filechanged());
        QCOMPARE(e.editor->schedfile(), path);
        if (viaUpdate)
            QCOMPARE(e.editor->schedules()[3], linesOf(changed)[3]);
        else
            QCOMPARE(e.editor->startBox(1)->text(), QStringLiteral("0745"));
    }
}

// Yes with an associated box that holds no number says why nothing was
// written and keeps the window, so the edits can be mended.
void TestScheduleEditor::closingYesThatCannotSave()
{
    Editor e;
    const QString path = e.openFile(newFile());
    Editor::retype(e.editor->associatedBox(), QStringLiteral("?"));
    e.rig.prompter.choices << Answer::Yes;
    QTest::keyClick(e.editor->associatedBox(), Qt::Key_Escape);
    // Both texts in this order: the question first, then why the Yes could not be carried out. The
    // path is that of the loaded file, as Yes opens no dialog.
    QCOMPARE(e.rig.prompter.shown, (QStringList{QStringLiteral("Schedule File ") + path
                                                    + QStringLiteral(" has changed\rDo you wish to save it"),
                                                QStringLiteral("Associated Schedule # does not hold a number, so ")
                                                    + path + QStringLiteral(" was not written")}));
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.read(path), newFile());
    QCOMPARE(e.editor->associatedBox()->text(), QStringLiteral("?"));
    // Mended, the next close saves.
    Editor::retype(e.editor->associatedBox(), QStringLiteral("4"));
    e.rig.prompter.choices << Answer::Yes;
    e.editor->close();
    QVERIFY(!e.editor->isVisible());
    QByteArray saved = newFile();
    // Only columns 3 and 4 change: 04 for 00. The rest from column 5 on is that of the new line.
    saved.replace(newLine(1), "01 04" + newLine(1).mid(5));
    QCOMPARE(e.read(path), saved);
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
}

// New and Open over unsaved changes ask as closing does, before their dialog.
void TestScheduleEditor::newAndOpenAsk_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("savable");  // the associated box holds a number
    for (const char* action : {"nfile", "fopen"}) {
        const QString a = QString::fromLatin1(action);
        // addRow() builds the row's name as printf does, so the same four cases have different
        // names under New and Open.
        QTest::addRow("%s, Yes saves, then loads", action) << a << Answer::Yes << true;
        QTest::addRow("%s, No discards, then loads", action) << a << Answer::No << true;
        QTest::addRow("%s, Cancel keeps the file", action) << a << Answer::Cancel << true;
        QTest::addRow("%s, Yes that cannot save keeps the file", action) << a << Answer::Yes << false;
    }
}

void TestScheduleEditor::newAndOpenAsk()
{
    QFETCH(QString, action);
    QFETCH(Answer, answer);
    QFETCH(bool, savable);
    Editor e;
    const QString path = e.openFile(newFile());
    Editor::retype(e.editor->startBox(1), QStringLiteral("0745"));
    // An associated box without a number makes the save after Yes fail, and then the action must
    // not go on.
    if (!savable)
        Editor::retype(e.editor->associatedBox(), QStringLiteral("?"));
    // New gets a path where no file is yet; Open gets a file that exists and whose times differ
    // from those of the file in the window.
    const QString other = action == QLatin1String("nfile") ? e.dir.filePath(QStringLiteral("made.txt"))
                                                           : e.file(QStringLiteral("other.txt"), firstLineFile());
    // The file in the window may be left when its changes are given up, or when they have really
    // been saved.
    const bool leaves = answer == Answer::No || (answer == Answer::Yes && savable);
    e.rig.prompter.choices << answer;
    // An answer for the file dialog is queued only where one should open, so that none is left
    // over.
    if (leaves)
        e.rig.prompter.files << other;
    e.action(action.toLatin1().constData())->trigger();

    QStringList shown{QStringLiteral("Schedule File ") + path + QStringLiteral(" has changed\rDo you wish to save it")};
    if (answer == Answer::Yes && !savable)
        shown << QStringLiteral("Associated Schedule # does not hold a number, so ") + path
                     + QStringLiteral(" was not written");
    QCOMPARE(e.rig.prompter.shown, shown);
    QCOMPARE(e.rig.prompter.unexpected, QStringList());
    // The question comes first; the dialog only when the file may be left.
    QCOMPARE(e.rig.prompter.dialogs.size(), leaves ? 2 : 1);
    QByteArray changed = newFile();
    changed.replace(newLine(1), "01 00 00000000" + QByteArray("0745") + QByteArray(44, '0'));
    // Yes saves into the old file before the other one is loaded. In the other cases the old file
    // is untouched.
    QCOMPARE(e.read(path), answer == Answer::Yes && savable ? changed : newFile());
    if (leaves) {
        QCOMPARE(e.editor->schedfile(), other);
        QVERIFY(!e.editor->filechanged());
        // Tuesday's start is 0900 in the file opened and 0000 in a new one; neither is the 0745
        // typed, so the box was filled again.
        QCOMPARE(e.editor->startBox(1)->text(),
                 action == QLatin1String("nfile") ? QStringLiteral("0000") : QStringLiteral("0900"));
    } else {
        QCOMPARE(e.editor->schedfile(), path);
        QVERIFY(e.editor->filechanged());
        QCOMPARE(e.editor->startBox(1)->text(), QStringLiteral("0745"));
    }
}

void TestScheduleEditor::closingWithoutChangesAsksNothing()
{
    Editor e;
    e.openFile(newFile());
    // Edited and put back as it was: nothing to save.
    Editor::retype(e.editor->startBox(1), QStringLiteral("0745"));
    // A change is what differs from the lines held, not the fact that keys were pressed: with 0000
    // back in the box nothing is left to save.
    Editor::retype(e.editor->startBox(1), QStringLiteral("0000"));
    e.enter(QStringLiteral("6"));
    QVERIFY(!e.editor->filechanged());
    QTest::keyClick(e.editor->numberBox(), Qt::Key_Escape);
    QVERIFY(!e.editor->isVisible());
    QCOMPARE(e.rig.prompter.shown, QStringList());
}

void TestScheduleEditor::nextShowingStartsWithoutFile()
{
    Editor e;
    e.openFile(firstLineFile());
    QTest::keyClick(e.editor, Qt::Key_Escape);
    QVERIFY(!e.editor->isVisible());
    // Opened a second time from the same screen. Nothing of the first showing may be left: no
    // path, no text in a box, no enabled field.
    e.open();
    QVERIFY(e.editor->isVisible());
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Schedules (no file loaded)"));
    QCOMPARE(e.editor->schedfile(), QString());
    for (QLineEdit* box : e.entryBoxes()) {
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->text(), QString());
    }
    QVERIFY(!e.editor->updateButton()->isEnabled());
    QVERIFY(e.editor->hint()->isVisible());
}

// The caption shows the file: the window is widened until it fits, and where
// the screen is too narrow the path's middle is left out, never its name.
void TestScheduleEditor::captionFits_data()
{
    QTest::addColumn<int>("depth");  // folders of 20 characters between the test folder and the file
    QTest::newRow("short path, whole") << 0;
    QTest::newRow("long path, middle left out") << 12;
}

void TestScheduleEditor::captionFits()
{
    QFETCH(int, depth);
    Editor e;
    // With a depth of 0 the file lies in the test folder itself. cleanPath() takes the "./" out
    // below, as the path is compared with the one the editor reports.
    QString folder = QStringLiteral(".");
    for (int i = 0; i < depth; ++i)
        folder += QStringLiteral("/folder-of-schedules%1").arg(i, 2, 10, QLatin1Char('0'));
    QVERIFY(QDir(e.dir.path()).mkpath(folder));
    const QString path = QDir::cleanPath(e.dir.filePath(folder + QStringLiteral("/sched1.txt")));
    // Taken before a file is loaded, as the measure for the widening tested below.
    const int before = e.editor->width();
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(newFile()), qint64(newFile().size()));
    // Closed before the editor opens it, so that what was written has left the buffer.
    f.close();
    e.rig.prompter.files << path;
    e.action("fopen")->trigger();
    QCOMPARE(e.rig.prompter.shown, QStringList());
    QCOMPARE(e.editor->schedfile(), path);
    const QString full = QStringLiteral("Schedule File: ") + path;
    // The accessible name keeps the whole path even where the caption leaves out its middle.
    QCOMPARE(accessibleName(e.editor), full);

    const QString title = e.editor->windowTitle();
    QVERIFY2(captionFitsWindow(e.editor), qPrintable(title));
    // The limit on widening: past the width of the screen's usable area it is the text that gives
    // way.
    QVERIFY(e.editor->width() <= e.editor->screen()->availableGeometry().width());
    if (depth == 0) {
        QCOMPARE(title, full);
        QVERIFY2(e.editor->width() > before, qPrintable(QString::number(e.editor->width())));
    } else {
        // The front of the path and the file name are both kept, with the ellipsis character
        // U+2026 between them in place of what was left out.
        QVERIFY2(title.startsWith(QStringLiteral("Schedule File: ") + e.dir.path().left(5)), qPrintable(title));
        QVERIFY2(title.endsWith(QStringLiteral("/sched1.txt")), qPrintable(title));
        QVERIFY(title.contains(QChar(0x2026)));
    }
    // Made narrower, the window keeps the caption within its width.
    const int narrowWidth = std::max(300, e.editor->minimumSizeHint().width());
    e.editor->resize(narrowWidth, e.editor->height());
    // A window system may carry out the resize later, so the width is waited for before the
    // caption is read.
    QTRY_COMPARE(e.editor->width(), narrowWidth);
    const QString narrow = e.editor->windowTitle();
    QVERIFY2(captionFitsWindow(e.editor), qPrintable(narrow));
    QVERIFY2(narrow.startsWith(QStringLiteral("Schedule File: ")), qPrintable(narrow));
    QVERIFY(narrow.contains(QChar(0x2026)));
}

void TestScheduleEditor::openNoFileRefused_data()
{
    // Supplies the columns kind and reason, which the test fetches, with a row for each kind of
    // path.
    addSpecialRows();
}

// Open names what the path is instead of reading it (a named pipe would hold
// the window for ever); the file in the window stays.
void TestScheduleEditor::openNoFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Editor e;
    const QString good = e.openFile(firstLineFile());
    // An empty path means that the kind cannot be made on this system. The row is then skipped and
    // does not count as failed.
    const QString path = makeSpecial(e.dir, kind);
    if (path.isEmpty())
        QSKIP("this system cannot make that kind of path here");
    // Has to be there before Open is triggered: were the pipe read, the call would not come back
    // to this function by itself.
    const Watchdog watchdog(path);
    e.rig.prompter.files << path;
    e.action("fopen")->trigger();
    // Done before the checks, since a check that fails returns from the test at once.
    unlockSpecial(e.dir);
    QVERIFY(!watchdog.fired());
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to read file ") + path + QLatin1Char('\r') + reason});
    QCOMPARE(e.editor->schedfile(), good);
    QCOMPARE(e.editor->schedules(), linesOf(firstLineFile()));
}

void TestScheduleEditor::writeOntoNoFileRefused_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const char* action : {"fsave", "nfile"}) {
        // Each kind is tried with both actions, and the row's name joins the two, such as "fsave
        // onto" and the kind's name.
        for (const SpecialKind& k : SpecialKinds)
            QTest::newRow(qPrintable(QStringLiteral("%1 onto %2").arg(QLatin1String(action), QLatin1String(k.name))))
                << QString::fromLatin1(action) << QString::fromLatin1(k.name) << QString::fromLatin1(k.reason);
    }
}

// Save and New onto what is no file are refused before anything is written:
// one message, the path stays what it was, the window keeps its file.
void TestScheduleEditor::writeOntoNoFileRefused()
{
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Editor e;
    const QString good = e.openFile(firstLineFile());
    const QString path = makeSpecial(e.dir, kind);
    if (path.isEmpty())
        QSKIP("this system cannot make that kind of path here");
    // What the path is before the action. The same after it shows that it was not replaced by a
    // plain file.
    const disk::PathKind before = disk::pathKind(path);
    e.rig.prompter.files << path;
    e.action(qPrintable(action))->trigger();
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to write file ") + path + QLatin1Char('\r') + reason});
    QCOMPARE(disk::pathKind(path), before);
    // Only now, so that both looks at the path's kind were taken in the same state.
    unlockSpecial(e.dir);
    // A refused Save must not take over the new path, and a refused New must not put its template
    // into the window.
    QCOMPARE(e.editor->schedfile(), good);
    QCOMPARE(e.editor->schedules(), linesOf(firstLineFile()));
}

void TestScheduleEditor::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Save") << QStringLiteral("fsave");
    QTest::newRow("New") << QStringLiteral("nfile");
}

// A full disk keeps the old file byte for byte with one message naming the
// reason; New loads nothing (no "completed with zeros" of a cut file), Save
// keeps the change in the window to be saved elsewhere.
void TestScheduleEditor::fullDiskKeepsOldFile()
{
    QFETCH(QString, action);
    FullDisk disk;
    QVERIFY(disk.isValid());
    Editor e;
    e.openFile(newFile());
    const bool save = action == QLatin1String("fsave");
    // Only Save needs a change. With one, New would ask about it before its dialog, and no answer
    // is queued for that.
    if (save)
        Editor::retype(e.editor->startBox(0), QStringLiteral("0800"));
    // The old file on the disk is not the one in the window: its first line has times where the
    // window has zeros, so even a part written over it would show.
    const QString path = disk.fillAfter(QStringLiteral("sched.txt"), firstLineFile());
    QVERIFY(!path.isEmpty());
    e.rig.prompter.files << path;
    e.action(qPrintable(action))->trigger();
    // Room is made again before the checks, as a check that fails leaves the test at once.
    disk.empty();
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to write file ") + path + QLatin1Char('\r') + disk.reason()});
    QCOMPARE(e.read(path), firstLineFile());
    // No other file is left beside the old one, such as a half-written copy.
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("sched.txt")});
    // The caption still names the file in the test folder and not the one on the full disk.
    QCOMPARE(e.editor->windowTitle().startsWith(QStringLiteral("Schedule File: ") + e.dir.path()), true);
    // The table is unchanged for both actions. After Save the 0800 is in its box only, so it can
    // still be saved to another place.
    QCOMPARE(e.editor->schedules(), linesOf(newFile()));
    QCOMPARE(e.editor->startBox(0)->text(), save ? QStringLiteral("0800") : QStringLiteral("0000"));
    QCOMPARE(e.editor->filechanged(), save);
}

// Widgets need a QApplication, which this macro makes; the guiless one used for tests without
// windows makes only a QCoreApplication.
QTEST_MAIN(TestScheduleEditor)
#include "tst_scheduleeditor.moc"
