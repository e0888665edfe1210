// The line monitor window on a simulated line: what an exchange puts in it,
// its tools (pause, clear, the direction filter, find, copy, save) and the
// key that opens it from any screen.

#include "app/screens.h"
#include "fulldisk.h"
#include "monitor/linemonitor.h"
#include "pathidentity.h"
#include "rig.h"
#include "specialfiles.h"
#include "tempfiles.h"
#include "testtools/ui/fullterm.h"
#include "transfer/readerclear.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
/// The rows the view shows: direction, hex and text of each.
QStringList shownRows(const LineMonitorWindow& m)
{
    // The rows of the events so far (the view takes them in batches).
    m.model()->flush();
    QStringList rows;
    // The rows come from the view's own model and not from m.model(), so what the direction filter
    // leaves out is missing here too; the flush has to go to the line model itself.
    const QAbstractItemModel* model = m.view()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        // The three-argument arg() fills the places in one pass, so a percent sign in the line's
        // text is not taken for another place. An event row has an empty hex cell and comes out as
        // "-- |  | ...".
        rows << QStringLiteral("%1 | %2 | %3")
                    .arg(model->index(r, LineMonitorModel::Direction).data().toString(),
                         model->index(r, LineMonitorModel::Hex).data().toString(),
                         model->index(r, LineMonitorModel::Text).data().toString());
    }
    return rows;
}

// A screen rig on the Diagnostics screen with the monitor opened through the program's services.
// The base class is built first, so the program and its line exist by the time the monitor is
// asked for.
struct MonitorRig : ScreenRig {
    MonitorRig() : ScreenRig(readers(true, {5}), 5, QStringLiteral("diag"))
    {
        monitor = LineMonitorWindow::open(program->services());
        if (!monitor)
            QTest::qFail("no line monitor", __FILE__, __LINE__);
    }
    /// The Diagnostics identification: request, ACK, reply, ACK.
    void identify()
    {
        if (!click(QStringLiteral("Command18")))
            QTest::qFail("no Command18", __FILE__, __LINE__);
        // One turn of the event loop, so that what the click left queued is handled before the
        // test reads rows.
        QCoreApplication::processEvents();
    }
    LineMonitorWindow* monitor = nullptr;
};

// What the simulated reader answers between STX and ETX. The tests look for it in the reply's row,
// in the find result and in the copied line.
const QString Ident = QStringLiteral("ORV SIMULATED READER W 1.00");
}  // namespace

class TestLineMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identificationExchange();
    void directionFilterFindAndCopy();
    void pauseKeepsAndClearEmpties();
    void saveAsTextAndJsonLines();
    void saveThatCannotBeWritten_data();
    void saveThatCannotBeWritten();
    void transferSummaryRow();
    void opensWithItsKeyFromEveryControl_data();
    void opensWithItsKeyFromEveryControl();
    void opensFromTheTerminalsWhereCtrlMIsACarriageReturn_data();
    void opensFromTheTerminalsWhereCtrlMIsACarriageReturn();
};

void TestLineMonitor::identificationExchange()
{
    MonitorRig rig;
    QCOMPARE(rig.monitor->windowTitle(), QStringLiteral("Line Monitor"));
    rig.identify();
    const QStringList rows = shownRows(*rig.monitor);
    // Presence check, then the identification itself.
    QVERIFY2(rows.size() >= 4, qPrintable(rows.join('\n')));
    // Printable bytes stand as themselves, control bytes by name and high bytes as hex in angle
    // brackets, so 85 02 56 03 must read <85> STX V ETX.
    QVERIFY2(rows.contains(QStringLiteral("TX | 85 02 56 03 | <85> STX V ETX")), qPrintable(rows.join('\n')));
    QVERIFY(rows.contains(QStringLiteral("TX | 06 | ACK")));
    bool reply = false;
    // The reply is matched by its two ends because the hex column lies between them; the text
    // column has to close with the whole frame, from STX to ETX.
    for (const QString& r : rows)
        reply = reply || (r.startsWith(QStringLiteral("RX | ")) && r.endsWith(QStringLiteral("STX ") + Ident + " ETX"));
    QVERIFY2(reply, qPrintable(rows.join('\n')));
    // Rows are text to assistive technology, the table has its name.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(rig.monitor->view());
    QVERIFY(table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Line events"));
}

// Works through the window's tools on one exchange. The row the search finds is kept and selected
// again for the copy, so the copied line is known to hold the reader's reply.
void TestLineMonitor::directionFilterFindAndCopy()
{
    MonitorRig rig;
    rig.identify();
    auto* direction = rig.monitor->findChild<QComboBox*>(QStringLiteral("Direction"));
    QVERIFY(direction);
    direction->setCurrentIndex(1);
    for (const QString& r : shownRows(*rig.monitor))
        QVERIFY2(r.startsWith(QStringLiteral("TX | ")), qPrintable(r));
    direction->setCurrentIndex(2);
    const QStringList received = shownRows(*rig.monitor);
    // Without this, a filter that hid everything would pass the loop below with no row looked at.
    QVERIFY(!received.isEmpty());
    for (const QString& r : received)
        QVERIFY2(r.startsWith(QStringLiteral("RX | ")), qPrintable(r));
    // The filter goes back to its first entry before the search, so the row number found below and
    // the one selected for the copy count in the same list.
    direction->setCurrentIndex(0);

    auto* find = rig.monitor->findChild<QLineEdit*>(QStringLiteral("Find"));
    QVERIFY(find);
    find->setText(QStringLiteral("SIMULATED"));
    QVERIFY(rig.monitor->findNext());
    // Taken before the search that finds nothing, since the copy below needs the row of the one
    // that succeeded.
    const int row = rig.monitor->view()->currentIndex().row();
    QVERIFY(rig.monitor->view()->model()->index(row, LineMonitorModel::Text).data().toString().contains(Ident));
    find->setText(QStringLiteral("no such text"));
    QVERIFY(!rig.monitor->findNext());

    // Copy: the selected rows as the saved text lines.
    rig.monitor->view()->clearSelection();
    rig.monitor->view()->selectRow(row);
    QAbstractButton* copy = rig.monitor->findChild<QAbstractButton*>(QStringLiteral("Copy"));
    QVERIFY(copy);
    copy->click();
    const QString copied = QApplication::clipboard()->text();
    // One selected row gives one line with its line break, so a second break would mean that more
    // than the selection was copied. The two spaces round RX are those of the saved text, where
    // shownRows() has bars.
    QCOMPARE(copied.count(QLatin1Char('\n')), 1);
    QVERIFY2(copied.contains(QStringLiteral("  RX  ")) && copied.contains(Ident), qPrintable(copied));
}

// Counts rows before, during and after a pause. The events of the second identification must be
// held back, not lost: they appear once the box is unchecked.
void TestLineMonitor::pauseKeepsAndClearEmpties()
{
    MonitorRig rig;
    rig.identify();
    // Rows are built in batches, so without the flush the count could be taken before the first
    // exchange is in it, and the paused count would be compared with too small a number.
    rig.monitor->model()->flush();
    const int before = rig.monitor->view()->model()->rowCount();
    auto* pause = rig.monitor->findChild<QCheckBox*>(QStringLiteral("Pause"));
    QVERIFY(pause);
    pause->setChecked(true);
    rig.identify();
    rig.monitor->model()->flush();
    QCOMPARE(rig.monitor->view()->model()->rowCount(), before);
    pause->setChecked(false);
    // No flush and no turn of the event loop comes between the uncheck and this count, so ending
    // the pause has to bring in the held rows at once.
    QVERIFY(rig.monitor->view()->model()->rowCount() > before);

    QAbstractButton* clear = rig.monitor->findChild<QAbstractButton*>(QStringLiteral("Clear"));
    QVERIFY(clear);
    clear->click();
    QCOMPARE(rig.monitor->view()->model()->rowCount(), 0);
    rig.identify();
    // The batch comes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(rig.monitor->view()->model()->rowCount() > 0, 10000);
}

// Saves the same rows twice, the file's ending choosing the form: .txt for text lines, .jsonl for
// one JSON object a line. A third save into a folder that does not exist must end in one message.
void TestLineMonitor::saveAsTextAndJsonLines()
{
    MonitorRig rig;
    TempFiles files;
    rig.identify();
    rig.monitor->model()->flush();
    const int rows = rig.monitor->view()->model()->rowCount();

    const QString text = files.dir.filePath(QStringLiteral("line.txt"));
    // The prompter answers the save's question for a file with the path queued here, so each path
    // has to be queued before its save().
    rig.prompter.files << text;
    rig.monitor->save();
    QFile t(text);
    QVERIFY(t.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = t.readAll().split('\n');
    QCOMPARE(lines.size(), rows + 1);  // the last line ends with its line break
    QVERIFY(lines.last().isEmpty());
    QVERIFY(lines.join('\n').contains("TX  85 02 56 03  <85> STX V ETX"));

    const QString json = files.dir.filePath(QStringLiteral("line.jsonl"));
    rig.prompter.files << json;
    rig.monitor->save();
    QFile j(json);
    QVERIFY(j.open(QIODevice::ReadOnly));
    QByteArray tx;
    int parsed = 0;
    for (const QByteArray& line : j.readAll().split('\n')) {
        // The split leaves an empty piece after the last line break, which is no row.
        if (line.isEmpty())
            continue;
        // A line that is not JSON gives an empty object, so the check of the four keys below fails
        // and prints that line.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QVERIFY2(o.contains("t_us") && o.contains("dir") && o.contains("hex") && o.contains("note"), line.constData());
        if (o.value("dir").toString() == QLatin1String("tx"))
            tx += QByteArray::fromHex(o.value("hex").toString().toLatin1());
        ++parsed;
    }
    QCOMPARE(parsed, rows);
    // The bytes of the tx rows, put end to end, must equal what the simulated line was sent; a
    // write missed, doubled or out of order shows here.
    QCOMPARE(hex(tx), hex(rig.written()));

    // A file that cannot be written says so and leaves nothing behind.
    const QString bad = files.dir.filePath(QStringLiteral("no/such/folder/line.txt"));
    rig.prompter.files << bad;
    rig.monitor->save();
    // One message in total also proves that the two good saves before it showed none.
    QCOMPARE(rig.prompter.shown.size(), 1);
    QVERIFY2(rig.prompter.shown.last().startsWith(QStringLiteral("Unable to write file ") + bad + "\r"),
             qPrintable(rig.prompter.shown.last()));
}

void TestLineMonitor::saveThatCannotBeWritten_data()
{
    // Has to come first: it sets up the columns kind and reason that the row below fills.
    addSpecialRows();
    QTest::newRow("full disk") << "full"
                               << "";  // the reason: the full disk's
}

// A save that cannot be written says why, and what was at the path stays as it
// was: an earlier save byte for byte on a full disk (no new file left beside
// it), a pipe, folder or device as it is.
void TestLineMonitor::saveThatCannotBeWritten()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    MonitorRig rig;
    rig.identify();
    FullDisk disk;
    QVERIFY(disk.isValid());
    TempFiles files;
    // The bytes C8 FF are not valid UTF-8, so an earlier save that was read and written again as
    // text would not compare equal.
    const QByteArray before = "an earlier save\n\xC8\xFF\n";
    QString path;
    if (kind == QLatin1String("full")) {
        path = disk.fillAfter(QStringLiteral("line.txt"), before);
        QVERIFY(!path.isEmpty());
        // The message for a full disk is known only once the disk is there, so it takes the place
        // of the row's own entry.
        reason = disk.reason();
    } else if ((path = makeSpecial(files.dir, kind, QStringLiteral("line.txt"))).isEmpty()) {
        QSKIP("this kind of path cannot be made here (no folder is closed to the superuser)");
    }
    const QString was = pathIdentity(path);
    rig.prompter.files << path;
    rig.monitor->save();
    // The listing is taken while the disk is still full. Freeing the disk and unlocking the folder
    // come before the checks, because a failed check leaves the function and would skip them.
    const QStringList entries = disk.entries();
    disk.empty();
    unlockSpecial(files.dir);

    QCOMPARE(rig.prompter.shown, QStringList{"Unable to write file " + path + "\r" + reason});
    if (kind == QLatin1String("full")) {
        QCOMPARE(files.read(path), before);
        QCOMPARE(entries, QStringList{"line.txt"});
    } else {
        QCOMPARE(pathIdentity(path), was);
    }
}

void TestLineMonitor::transferSummaryRow()
{
    MonitorRig rig;
    // Run directly on the rig's state and link, without a screen; the monitor gets the summary as
    // a note, so its row has "--" for a direction and no hex.
    ReaderClear(rig.state, rig.link).run(ClearKind::accessList());
    QCOMPARE(rig.prompter.shown, QStringList{"        Reader Access List Cleared         "});
    const QStringList rows = shownRows(*rig.monitor);
    QVERIFY(!rows.isEmpty());
    const QString last = rows.last();
    QVERIFY2(last.startsWith(QStringLiteral("-- |  | Access list clear: complete; 0 records, 0 errors, 0 time-outs; ")),
             qPrintable(last));
    // The byte count and the ratio are not pinned, just that the summary names them.
    QVERIFY2(last.contains(QStringLiteral(" bytes sent, ")) && last.contains(QStringLiteral(", ratio ")),
             qPrintable(last));
}

void TestLineMonitor::opensWithItsKeyFromEveryControl_data()
{
    QTest::addColumn<QString>("container");
    for (const ScreenRow& row : screenTable())
        QTest::newRow(qPrintable(row.container)) << row.container;
}

void TestLineMonitor::opensWithItsKeyFromEveryControl()
{
    QFETCH(QString, container);
    // The test presses F12 itself below, so this ties the program's key to the one it presses.
    QCOMPARE(MonitorKey, QKeySequence(Qt::Key_F12));
    ScreenRig rig(readers(false, {0}), 0, container);
    rig.window->activateWindow();
    // Activation is granted by the window system some time later, and no widget has the focus
    // until then.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == rig.window, 10000);
    auto* screen = rig.find<QWidget>(container);
    QVERIFY(screen);
    int tried = 0;
    for (QWidget* control : screen->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisible() || !control->isEnabled())
            continue;
        control->setFocus();
        // A control may hand its focus on to another widget; such a one cannot receive the key
        // itself and is left out.
        if (QApplication::focusWidget() != control)
            continue;
        QTest::keyClick(control, Qt::Key_F12);
        auto* monitor = rig.window->findChild<LineMonitorWindow*>(QStringLiteral("monitor"));
        QVERIFY2(monitor && monitor->isVisible(), qPrintable(control->objectName()));
        // Hidden again and the main window made active, so that the next control has to open the
        // monitor anew and can take the focus.
        monitor->hide();
        rig.window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == rig.window, 10000);
        ++tried;
    }
    // Guards against a screen where the loop skipped each control and so tested nothing.
    QVERIFY(tried > 0);
    // The key itself goes nowhere: not to the line, not into a field.
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestLineMonitor::opensFromTheTerminalsWhereCtrlMIsACarriageReturn_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("typing box") << false;
    QTest::newRow("full-screen terminal") << true;
}

void TestLineMonitor::opensFromTheTerminalsWhereCtrlMIsACarriageReturn()
{
    QFETCH(bool, fullScreen);
    ScreenRig rig(readers(false, {0}), 0, QStringLiteral("term"));
    rig.window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == rig.window, 10000);
    QWidget* typing = rig.find<QWidget>(QStringLiteral("Text7"));
    QVERIFY(typing);
    if (fullScreen) {
        QVERIFY(rig.click(QStringLiteral("Command21")));
        auto* full = rig.window->findChild<FullTermWindow*>(QStringLiteral("fullterm"));
        QVERIFY(full);
        full->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == full, 10000);
        // From here on the same steps run on the full-screen display in place of the typing box.
        typing = static_cast<QWidget*>(full->display());
    }
    typing->setFocus();
    QTest::keyClick(typing, 'a');
    // Ctrl+M is a control character like every other Ctrl+letter, Shift or not.
    const QString cr(QChar(13));
    // The key events carry the text CR themselves, as Ctrl+M does on a keyboard. Each must send
    // 0D, so with the 'a' before them the line holds 61 0D 0D.
    QTest::sendKeyEvent(QTest::Click, typing, Qt::Key_M, cr, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, typing, Qt::Key_M, cr, Qt::ControlModifier | Qt::ShiftModifier);
    // The monitor already exists as a child of the main window, just not shown, so it can be
    // looked up before the key opens it.
    QCOMPARE(rig.window->findChild<LineMonitorWindow*>(QStringLiteral("monitor"))->isVisible(), false);
    QCOMPARE(QApplication::focusWidget(), typing);
    QCOMPARE(hex(rig.written()), QByteArray("61 0D 0D"));

    QTest::keyClick(typing, Qt::Key_F12);
    auto* monitor = rig.window->findChild<LineMonitorWindow*>(QStringLiteral("monitor"));
    QVERIFY(monitor->isVisible());
    QCOMPARE(hex(rig.written()), QByteArray("61 0D 0D"));
    // It has followed the line from the start: the keys typed before it opened are there.
    QVERIFY2(shownRows(*monitor).contains(QStringLiteral("TX | 61 0D 0D | a^M^M")),
             qPrintable(shownRows(*monitor).join('\n')));
    // It stays open while screens change.
    QVERIFY(rig.show(QStringLiteral("com")));
    QVERIFY(monitor->isVisible());
}

QTEST_MAIN(TestLineMonitor)
#include "tst_linemonitor.moc"
