// The access list editor's File > Import CSV... and Export CSV... as a user
// meets them: real CSV files chosen in the file dialog, the report shown in
// its dialog and accepted or not, the list saved byte for byte afterwards.

#include "files/accesslist.h"
#include "files/ui/accesseditor.h"
#include "files/ui/csvreportdialog.h"
#include "qnrutilwindow.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
// Asks Qt's accessibility layer for the name, as a screen reader would, instead of reading the
// widget's own text. An object without an interface gives an empty string, so the comparison in
// the test fails and no null pointer is followed.
QString accessibleName(QObject* o)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Every test builds its own Editor, so no list, queued file or reply carries over to the next one.
// The file dialogs are answered from rig.prompter: a test queues the path first and then triggers
// the action.
struct Editor : QnrUtilWindow {
    Editor()
    {
        // The order matters: the button opens the editor, the editor is then taken from the
        // screen, and the report from the editor.
        QTest::mouseClick(screen->button(QStringLiteral("Command1")), Qt::LeftButton);
        editor = screen->accessEditor();
        report = editor->importReport();
    }
    // Finds the action by its object name, not its caption. A wrong name gives null, and the
    // callers use the result without a check.
    QAction* action(const char* name) const { return editor->findChild<QAction*>(QString::fromLatin1(name)); }

    /// Import CSV... with the file chosen in its dialog.
    void importFile(const QString& path)
    {
        // The path must be queued before the trigger, because the import runs inside trigger() and
        // takes its answer from the queue there.
        rig.prompter.files << path;
        action("fimport")->trigger();
    }
    /// The problems the report lists, a row each: "row|column|level|problem".
    QStringList problems() const
    {
        // Reads the model behind the view, so a test compares the text the user is shown, numbers
        // included. Every row of the model is listed, in the model's order.
        QStringList out;
        const QAbstractItemModel* m = report->problems()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Saves through the editor's own Save action and returns the bytes of the file. It is a real
    // save, so importAccepted checks filechanged, accessfile() and the title before calling it.
    QByteArray saved()
    {
        const QString path = dir.filePath(QStringLiteral("saved.txt"));
        rig.prompter.files << path;
        action("fsave")->trigger();
        return read(path);
    }

    // Both pointers are set in the constructor and only borrowed: the fixture never deletes them.
    AccessEditor* editor = nullptr;
    CsvReportDialog* report = nullptr;
};
}  // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data fills a
// table, and the slot of the same name without the ending runs once for each row of it.
class TestAccessEditorCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuAndNames();
    void importAccepted_data();
    void importAccepted();
    void errorsImportNothing();
    void cancelKeepsList_data();
    void cancelKeepsList();
    void noHeaderAsks();
    void unreadableFile();
    void exportWritesCsv();
    void exportFailureIsReported();
};

// The two items are in the File menu, named by their captions (the screen
// reader's name without the mnemonic), and reached by their letters.
void TestAccessEditorCsv::menuAndNames()
{
    Editor e;
    auto* file = e.editor->findChild<QMenu*>(QStringLiteral("f"));
    QVERIFY(file);
    QStringList names;
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(file);
    for (int i = 0; i < menu->childCount(); ++i)
        names << menu->child(i)->text(QAccessible::Name);
    // Menu entries without a name are dropped, so the comparison sees captions only.
    names.removeAll(QString());
    QCOMPARE(names, (QStringList{"Open", "Save", "Import CSV...", "Export CSV..."}));
    QCOMPARE(e.action("fimport")->text(), QStringLiteral("&Import CSV..."));
    QCOMPARE(e.action("fexport")->text(), QStringLiteral("&Export CSV..."));
    // Import is the fourth action although only Open and Save are named before it, so one of the
    // first three entries has no name. As mid(3) runs to the end, nothing may follow Export.
    QCOMPARE(file->actions().mid(3), (QList<QAction*>{e.action("fimport"), e.action("fexport")}));
}

// The summaries carry the word PATH where the file's path belongs, since the path is only known
// once the test has written the file.
void TestAccessEditorCsv::importAccepted_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QByteArray>("saved");

    // The name is stored in the CSV as the two UTF-8 bytes C3 BC for the umlaut, and must be saved
    // as the single byte FC. Inside a quoted field a doubled quote stands for one, so the field
    // reads as Müller "Al", and the comma in "Smith, John" does not split the name.
    QTest::newRow("UTF-8 with BOM and quotes")
        << QByteArray("\xEF\xBB\xBFID Number,Employee Name,Schedule\r\n1234,\"Smith, John\",5\r\n777,\"M\xC3\xBCller "
                      "\"\"Al\"\"\",12\r\n")
        << QStringLiteral("2 employees read from PATH, no problems found.\nImport replaces the list with them.\n"
                          "Read as UTF-8 with BOM, fields separated by ',', with a header row.")
        << QStringList()
        << (access::formLine("1234", "Smith, John", "5") + access::formLine("777", "M\xFCller \"Al\"", "12"));
    // E9 followed by a semicolon is not valid UTF-8, so the file is read as Windows-1252. The
    // problem is in row 3 because the header counts as row 1, and B is the second column. The
    // name's 33 characters are cut to 30, which leaves "A name that is longer than thi".
    QTest::newRow("Windows-1252 with semicolons, a name cut")
        << QByteArray("Badge;Name;Schedule\r\n1;Caf\xE9;3\r\n2;A name that is longer than thirty;\r\n")
        << QStringLiteral("2 employees read from PATH, 1 warning.\nImport replaces the list with them, the names cut.\n"
                          "Read as Windows-1252, fields separated by ';', with a header row.")
        << QStringList{"3|B|Warning|The name has 33 characters; it is cut to 30"}
        << (access::formLine("1", "Caf\xE9", "3") + access::formLine("2", "A name that is longer than thirty", ""));
}

// Import: the report, then the list replaced by the file's rows, and saved as
// the editor saves every list.
void TestAccessEditorCsv::importAccepted()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, summary);
    QFETCH(QStringList, problems);
    QFETCH(QByteArray, saved);

    Editor e;
    const QString path = e.file(QStringLiteral("staff.csv"), csv);
    e.importFile(path);
    QVERIFY(e.report->isVisible());
    QCOMPARE(e.report->summary()->text(), QString(summary).replace(QLatin1String("PATH"), path));
    QCOMPARE(accessibleName(e.report->summary()), e.report->summary()->text());
    QCOMPARE(e.problems(), problems);
    QVERIFY(e.report->importButton()->isVisible());
    QCOMPARE(accessibleName(e.report->importButton()), QStringLiteral("Import"));
    QCOMPARE(accessibleName(e.report->cancelButton()), QStringLiteral("Cancel"));
    QCOMPARE(e.editor->rows().size(), 0);  // nothing before the user says so

    // Enter takes Import, which has the focus.
    QTest::keyClick(e.report, Qt::Key_Return);
    QVERIFY(!e.report->isVisible());
    QCOMPARE(e.editor->rows().size(), 2);
    // An accepted import counts as an unsaved change. The CSV file does not become the list's
    // file: accessfile() stays empty and only the title names the CSV.
    QVERIFY(e.editor->filechanged);
    QCOMPARE(e.editor->accessfile(), QString());
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access List: imported from ") + path);
    QCOMPARE(e.saved(), saved);
    QVERIFY(e.rig.prompter.unexpected.isEmpty());
}

// A file with errors: the report says why, and only closes; the list stays.
void TestAccessEditorCsv::errorsImportNothing()
{
    Editor e;
    const QByteArray before = access::formLine("9", "KEPT", "1");
    e.rig.prompter.files << e.file(QStringLiteral("old.txt"), before);
    e.action("fopen")->trigger();
    // Row numbers count the header as row 1. Row 3 repeats the ID of row 2 and has schedule 100,
    // which makes two problems, and row 4 has no ID, so two bad rows give three errors. The valid
    // row 2 is not imported either.
    const QString path = e.file(QStringLiteral("bad.csv"), "ID,Name,Schedule\n1,A,5\n1,B,100\n,C,1\n");
    e.importFile(path);
    QVERIFY(e.report->isVisible());
    QCOMPARE(e.report->summary()->text(),
             QStringLiteral("3 errors in %1.\nNothing is imported while the file has errors: correct them in the file "
                            "and import it again.\nRead as UTF-8, fields separated by ',', with a header row.")
                 .arg(path));
    QCOMPARE(e.problems(), (QStringList{"3|A|Error|The ID is the same as in row 2",
                                        "3|C|Error|The schedule 100 is outside 0 to 99", "4|A|Error|The ID is empty"}));
    // With errors the Import button is hidden and the cancel button is captioned Close, so Enter
    // has to reach that button instead.
    QVERIFY(!e.report->importButton()->isVisible());
    QCOMPARE(e.report->cancelButton()->text(), QStringLiteral("Close"));
    QCOMPARE(accessibleName(e.report->cancelButton()), QStringLiteral("Close"));
    QTest::keyClick(e.report, Qt::Key_Return);  // Close, the only button
    QVERIFY(!e.report->isVisible());
    // The list holds its columns at full width: "9" with 39 spaces and "KEPT" with 26. chopped(2)
    // takes off the CR LF before the line is split, and the schedule "1" was written as "01".
    QCOMPARE(e.editor->rows(), (QList<QList<QByteArray>>{{access::readLine(before.chopped(2)).id,
                                                          access::readLine(before.chopped(2)).name, "01"}}));
    QVERIFY(!e.editor->filechanged);
    QCOMPARE(e.editor->windowTitle(), QStringLiteral("Access File: ") + e.dir.filePath(QStringLiteral("old.txt")));
}

void TestAccessEditorCsv::cancelKeepsList_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

// Cancel (or Esc) after a report: the list, its changes and its file stay.
void TestAccessEditorCsv::cancelKeepsList()
{
    QFETCH(bool, escape);
    Editor e;
    const QString old = e.file(QStringLiteral("old.txt"), access::formLine("9", "KEPT", "1"));
    e.rig.prompter.files << old;
    e.action("fopen")->trigger();
    // Set by hand so that the summary must add its sentence about unsaved changes. The flag must
    // still be set after Cancel, or the user would lose the reminder to save.
    e.editor->filechanged = true;  // as after an edit
    // An ID column alone is enough for an import; the missing name and schedule columns are not
    // reported as problems.
    const QString path = e.file(QStringLiteral("ok.csv"), "ID\n5\n");
    e.importFile(path);
    QCOMPARE(e.report->summary()->text(),
             QStringLiteral("1 employee read from %1, no problems found.\nImport replaces the list with them. The "
                            "changes to the list have not been saved and are lost.\nRead as UTF-8, fields separated "
                            "by ',', with a header row.")
                 .arg(path));
    if (escape)
        QTest::keyClick(e.report, Qt::Key_Escape);
    else
        QTest::mouseClick(e.report->cancelButton(), Qt::LeftButton);
    QVERIFY(!e.report->isVisible());
    QCOMPARE(e.editor->rows().size(), 1);
    // The expected ID is "9" padded to 40 bytes, as the list keeps it.
    QCOMPARE(e.editor->rows().first().first(), access::readLine(access::formLine("9", "", "")).id);
    QVERIFY(e.editor->filechanged);
    QCOMPARE(e.editor->accessfile(), old);
}

// A file without a header: the editor asks before it takes the columns in
// the list's order; No reads nothing.
void TestAccessEditorCsv::noHeaderAsks()
{
    Editor e;
    const QString path = e.file(QStringLiteral("plain.csv"), "1234;SMITH;5\r\n777;JONES;12\r\n");
    const QString question =
        path
        + QStringLiteral(" has no header row naming its columns (ID, Name, Schedule)\rRead its columns in that order?");
    // The reply is queued before the import because the question is asked while the action runs.
    // After No, the import ends without a report.
    e.rig.prompter.replies << false;
    e.importFile(path);
    QCOMPARE(e.rig.prompter.shown, QStringList{question});
    QVERIFY(!e.report->isVisible());

    // Empties what the first attempt recorded; otherwise shown would hold the question twice and
    // the next comparison would fail.
    e.rig.prompter.clear();
    e.rig.prompter.replies << true;
    e.importFile(path);
    QCOMPARE(e.rig.prompter.shown, QStringList{question});
    QCOMPARE(e.report->summary()->text(),
             QStringLiteral("2 employees read from %1, no problems found.\nImport replaces the list with them.\n"
                            "Read as UTF-8, fields separated by ';'.")
                 .arg(path));
    QTest::mouseClick(e.report->importButton(), Qt::LeftButton);
    QCOMPARE(e.saved(), access::formLine("1234", "SMITH", "5") + access::formLine("777", "JONES", "12"));
}

void TestAccessEditorCsv::unreadableFile()
{
    Editor e;
    const QString folder = e.dir.filePath(QStringLiteral("sub"));
    // The folder has to exist, since the message checked below gives "It is a folder" as its
    // reason.
    QVERIFY(QDir().mkpath(folder));
    e.importFile(folder);
    QCOMPARE(e.rig.prompter.shown,
             QStringList{QStringLiteral("Unable to read file %1\rIt is a folder, not a file").arg(folder)});
    QVERIFY(!e.report->isVisible());
    QCOMPARE(e.rig.prompter.dialogs.last().title, QStringLiteral("Import CSV File"));
    QCOMPARE(e.rig.prompter.dialogs.last().filter, QStringLiteral("CSV (*.csv);;All files (*)"));
    QVERIFY(e.rig.prompter.dialogs.last().mustExist);

    // The dialog starts in the access folder, made when it is missing (in a
    // home of the test's own).
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", e.dir.filePath(QStringLiteral("home")).toLocal8Bit());
    // An empty answer stands for a cancelled dialog: nothing is read, but the folder the dialog
    // started in is still recorded.
    e.rig.prompter.files << std::nullopt;
    e.action("fimport")->trigger();
    const QString accessDir = e.dir.filePath(QStringLiteral("home/orv/access"));
    // The result is kept in a variable and HOME is put back before anything is checked. A failing
    // QCOMPARE returns from the function at once, which would leave the changed HOME to the tests
    // that follow.
    const bool made = QDir(accessDir).exists();
    qputenv("HOME", home);
    QCOMPARE(e.rig.prompter.dialogs.last().initialDir, accessDir);
    QVERIFY(made);
}

// Export: the list as the file holds it, UTF-8 with a header row; it reads
// back through Import to the same list.
void TestAccessEditorCsv::exportWritesCsv()
{
    Editor e;
    // The three rows cover a comma with quotes, a semicolon with an empty schedule, and a byte
    // outside ASCII.
    const QByteArray list = access::formLine("1234", "Smith, John \"Jack\"", "5") + access::formLine("55", "A;B", "")
                            + access::formLine("7", "M\xFCller", "12");
    e.rig.prompter.files << e.file(QStringLiteral("list.txt"), list);
    e.action("fopen")->trigger();
    const QString path = e.dir.filePath(QStringLiteral("list.csv"));
    e.rig.prompter.files << path;
    e.action("fexport")->trigger();
    QCOMPARE(e.rig.prompter.dialogs.last().title, QStringLiteral("Export CSV File"));
    QVERIFY(e.rig.prompter.dialogs.last().overwritePrompt);
    // The padding of the columns is gone, quotes are doubled, and "A;B" is quoted although the
    // separator is a comma. The schedules keep their two digits, so the empty one appears as 00,
    // and the byte FC becomes C3 BC.
    QCOMPARE(e.read(path), QByteArray("\xEF\xBB\xBFID Number,Employee Name,Schedule\r\n"
                                      "1234,\"Smith, John \"\"Jack\"\"\",05\r\n"
                                      "55,\"A;B\",00\r\n"
                                      "7,M\xC3\xBCller,12\r\n"));
    QVERIFY(!e.editor->filechanged);

    e.importFile(path);
    QTest::mouseClick(e.report->importButton(), Qt::LeftButton);
    // The saved file must equal the first one byte for byte, so the import has to restore the
    // padding and the single-byte umlaut that the export changed.
    QCOMPARE(e.saved(), list);
    QVERIFY(e.rig.prompter.shown.isEmpty());
}

void TestAccessEditorCsv::exportFailureIsReported()
{
    Editor e;
    // The parent folder does not exist, so the file cannot be created there.
    const QString bad = e.dir.filePath(QStringLiteral("no such folder/x.csv"));
    e.rig.prompter.files << bad;
    e.action("fexport")->trigger();
    QCOMPARE(e.rig.prompter.shown.size(), 1);
    // Only the part up to the CR is compared; the reason after it is left open, and is printed if
    // the check fails.
    QVERIFY2(e.rig.prompter.shown[0].startsWith(QStringLiteral("Unable to write file ") + bad + QLatin1Char('\r')),
             qPrintable(e.rig.prompter.shown[0]));
    QVERIFY(!QFile::exists(bad));
}

QTEST_MAIN(TestAccessEditorCsv)
#include "tst_accesseditorcsv.moc"
