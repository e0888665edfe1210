// The menu: choosing screens by mouse and keyboard, the busy guards, the
// highlights, the function keys and the set-up steps of each screen.

#include "app/screens.h"
#include "link/receivetimer.h"
#include "mainwin/menucolumn.h"
#include "rig.h"
#include "widgets/screen.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

using namespace orv;
using namespace orv::test;

namespace {
// The blue part of 1 counts: QColor compares exactly, so an entry drawn in 0, 255, 0 would be no
// match and come out of colours() as "?".
const QColor Green(0, 255, 1);
const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);

// Reads the text colour from the label's palette, not from painted pixels, so the answer is there
// as soon as the palette is set, without waiting for a repaint. The index counts from 0 in menu
// order.
QColor colourOf(Rig& rig, int index)
{
    return rig.window->menuEntry(index)->palette().color(QPalette::WindowText);
}

/// "G" for the selected entry, "B" for a highlighted one, "." for black, in menu order.
QString colours(Rig& rig)
{
    QString s;
    for (int i = 0; i < 14; ++i) {
        const QColor c = colourOf(rig, i);
        // A colour outside the three gives "?", so a comparison with mark() fails and the printed
        // string shows which entry is off.
        s += c == Green   ? QLatin1Char('G')
             : c == Blue  ? QLatin1Char('B')
             : c == Black ? QLatin1Char('.')
                          : QLatin1Char('?');
    }
    return s;
}

// Writes the highlight flags as 14 digits in menu order. The flags count from 1 and the string
// from 0, so hover_flags[10] ends up as character 9, in line with the indexes used for colours().
QString flags(Rig& rig)
{
    QString s;
    for (int n = 1; n <= 14; ++n)
        s += rig.state.hover_flags[n] ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// The object name of the open screen, which is the container name in the screen table. It is empty
// when no screen is open, as after nowindow().
QString shownContainer(Rig& rig)
{
    Screen* s = rig.window->currentScreen();
    return s ? s->objectName() : QString();
}

/// Colours with one entry marked (for expectations).
QString mark(int index, QChar c, int selected = 0)
{
    // The selected entry is written first and the marked one over it, so the mark wins when both
    // are the same. mark(1, 'B') gives "GB" and twelve dots; an index of -1 leaves just the "G".
    QString s(14, QLatin1Char('.'));
    s[selected] = QLatin1Char('G');
    if (index >= 0)
        s[index] = c;
    return s;
}

/// Highlight flags with only the entry of one index set.
QString oneFlag(int index)
{
    QString s(14, QLatin1Char('0'));
    s[index] = QLatin1Char('1');
    return s;
}

/// A key as the user types it: through the window system to the focused control.
void key(Rig& rig, Qt::Key k)
{
    // The key goes to the native window handle, so Qt itself picks the focused widget. Sent to a
    // widget directly, it would skip that choice, and the tests could not tell where the focus is.
    QTest::keyClick(rig.window->windowHandle(), k);
}

void clickEntry(Rig& rig, int index)
{
    // The press and release go straight to the label, at its centre since no point is given. The
    // pointer is not moved there first, so a click by itself makes no hover highlight.
    QTest::mouseClick(rig.window->menuEntry(index), Qt::LeftButton);
}

// The screen table, built at the first call and then shared. The tests take a row's position in it
// as the entry's position in the menu, both counted from 0.
const ScreenTable& rows()
{
    static const ScreenTable table = screenTable();
    return table;
}

// Finds the menu index for a container name. The callers hand the result on without looking at -1,
// so the name has to be one from the table.
int indexOf(const char* container)
{
    for (int i = 0; i < rows().size(); ++i) {
        if (rows()[i].container == QLatin1String(container))
            return i;
    }
    return -1;
}

/// A point of a container's own background, not covered by any of its controls.
QPoint background(QWidget* container)
{
    // Probes a grid from the bottom row upwards, every 3 pixels down and 5 across, and takes the
    // first point where childAt() finds no visible child. The point is in the container's own
    // coordinates; if every probe hits a control the result is (0, 0).
    for (int y = container->height() - 2; y > 0; y -= 3) {
        for (int x = 2; x < container->width(); x += 5) {
            if (!container->childAt(x, y))
                return {x, y};
        }
    }
    return {};
}

QString accessibleName(QWidget* w)
{
    // Asks through Qt's accessibility layer, so the text is what a screen reader would be given
    // and not merely a property of the widget. The interface belongs to Qt's cache and must not be
    // deleted here.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

/// Records the key presses a widget receives.
struct KeyRecorder : QObject {
    QList<int> keys;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(e)->key();
        // Returning false lets the event travel on, so recording a key does not keep it from the
        // widget.
        return false;
    }
};
}  // namespace

// Each test builds a Rig of its own, so window, state and recorded messages start fresh and the
// tests do not depend on their order. A slot ending in _data fills a table, and Qt Test runs the
// slot of the same name once for each row.
class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyEntryShowsItsScreen_data();
    void everyEntryShowsItsScreen();
    void busyGuardsRefuse_data();
    void busyGuardsRefuse();
    void pollingElsewhereDoesNotGuard();
    void hoverAndLeave();
    void hoverSelectedEntry();
    void pointerOverScreen_data();
    void pointerOverScreen();
    void keyboardWalk();
    void upWithoutHighlightDoesNothing();
    void enterWithoutHighlightDoesNothing();
    void enterIsGuarded();
    void terminalIgnoresMenuKeys();
    void functionKeys_data();
    void functionKeys();
    void keysReachTheFocusedControlOnce();
    void protocolTestBoxesReset();
    void reChoosingRunsSetUpAgain();
    void hardwareTestSetUp();
    void terminalSetUp();
    void progressLabelsHidden_data();
    void progressLabelsHidden();
    void valueLabelsReadTheirValue_data();
    void valueLabelsReadTheirValue();
    void nowindowHidesEverything();
    void timer3Ticks();
    void accessibleNames_data();
    void accessibleNames();
    void fieldsTakeOnlyWhatTheyAccept_data();
    void fieldsTakeOnlyWhatTheyAccept();
    void generalInfoDocument();
};

void TestNavigation::everyEntryShowsItsScreen_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("heading");
    // Paired with the screen table by position alone, so a row added to or moved in that table
    // needs the same change here.
    const char* headings[14] = {
        "Communication Setup", "W Setup",         "QN/QNR Setup",    "PX Setup",          "GX Setup",
        "Terminal Mode",       "Protocol Test",   "W Hardware Test", "Barcode/Mag Setup", "Diagnostics",
        "QN/QNR Utilities",    "PX/GX Utilities", "ASCII Chart",     "General Info"};
    for (int i = 0; i < 14; ++i)
        QTest::newRow(qPrintable(rows()[i].caption)) << i << QString::fromLatin1(headings[i]);
}

void TestNavigation::everyEntryShowsItsScreen()
{
    QFETCH(int, index);
    QFETCH(QString, heading);
    Rig rig;
    clickEntry(rig, index);
    // The checks that follow look at one click from several sides: the screen shown, its heading,
    // the numbers kept in the state and the colours in the menu.
    QCOMPARE(shownContainer(rig), rows()[index].container);
    QCOMPARE(rig.window->currentScreen()->headingLabel()->text(), heading);
    // cur_screen holds the table's own code for the screen, while new_screen holds the menu
    // position counted from 1. They often differ: General Info is entry 13, so new_screen is 14,
    // but its code is 6.
    QCOMPARE(rig.state.cur_screen, rows()[index].code);
    QCOMPARE(rig.state.new_screen, index + 1);
    QCOMPARE(colours(rig), mark(-1, QLatin1Char('.'), index));
    QCOMPARE(rig.window->pointerEntry(), index);
    // Only one container is visible, and it fills the area right of the menu.
    int visible = 0;
    for (int i = 0; i < 14; ++i)
        visible += rig.window->screen(rows()[i].container)->isVisible();
    QCOMPARE(visible, 1);
    // Maps the screen's top left corner to window coordinates; it has to lie exactly one menu
    // width in, at the top.
    QCOMPARE(rig.window->currentScreen()->mapTo(rig.window, QPoint(0, 0)), QPoint(MenuColumn::WidthPx, 0));
    // An ordinary change of screen shows no message.
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestNavigation::busyGuardsRefuse_data()
{
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("downloading");
    QTest::addColumn<bool>("uploading");
    QTest::addColumn<QString>("message");
    const QString poll = QStringLiteral("Polling must be stopped before changing screens");
    const QString down =
        QStringLiteral("You are currently downloading and the download must finish before changing screens");
    const QString up = QStringLiteral("You are currently uploading and the upload must finish before changing screens");
    QTest::newRow("polling") << true << false << false << poll;
    QTest::newRow("downloading") << false << true << false << down;
    QTest::newRow("uploading") << false << false << true << up;
    // Several flags are set at once here and in the next row, yet one message is expected.
    // Together the two rows fix the order of the tests: polling, then downloading, then uploading.
    QTest::newRow("polling is tested first") << true << true << true << poll;
    QTest::newRow("then downloading") << false << true << true << down;
}

void TestNavigation::busyGuardsRefuse()
{
    QFETCH(bool, polling);
    QFETCH(bool, downloading);
    QFETCH(bool, uploading);
    QFETCH(QString, message);
    Rig rig;
    const int prottest = indexOf("prottest");
    // The test starts on Protocol Test because the polling guard holds on that screen;
    // pollingElsewhereDoesNotGuard() shows the flag being ignored on another.
    clickEntry(rig, prottest);
    rig.state.polling = polling;
    rig.state.downloading = downloading;
    rig.state.uploading = uploading;
    const QString before = colours(rig);
    // The second target is the screen already open: choosing it again is refused just like a
    // change, since it would run the set-up in the middle of the work.
    for (int target : {indexOf("diag"), prottest}) {
        // Emptied in each round, so the comparison below proves one message per refused click and
        // not one in total.
        rig.prompter.clear();
        clickEntry(rig, target);
        QCOMPARE(rig.prompter.shown, QStringList{message});
        QCOMPARE(shownContainer(rig), QStringLiteral("prottest"));
        QCOMPARE(rig.state.cur_screen, 7);
        // The refused click must not leave its target behind in new_screen: it still names
        // Protocol Test, counted from 1.
        QCOMPARE(rig.state.new_screen, prottest + 1);
        QCOMPARE(colours(rig), before);
    }
    // Once the work is over the click goes through.
    rig.state.polling = rig.state.downloading = rig.state.uploading = false;
    rig.prompter.clear();
    clickEntry(rig, indexOf("diag"));
    QCOMPARE(shownContainer(rig), QStringLiteral("diag"));
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestNavigation::pollingElsewhereDoesNotGuard()
{
    // The poll runs only on Protocol Test; the flag alone keeps no one elsewhere.
    Rig rig;
    // Set while the Communication screen is open, the one shown at start-up.
    rig.state.polling = true;
    clickEntry(rig, indexOf("diag"));
    QCOMPARE(shownContainer(rig), QStringLiteral("diag"));
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestNavigation::hoverAndLeave()
{
    Rig rig;
    const int diag = indexOf("diag");
    QLabel* entry = rig.window->menuEntry(diag);
    QTest::mouseMove(entry, entry->rect().center());
    QCOMPARE(colours(rig), mark(diag, QLatin1Char('B')));
    QCOMPARE(flags(rig), oneFlag(diag));
    // While an entry is highlighted, pointerEntry() gives that entry; without a highlight it falls
    // back to the selected one, which is 0 further down.
    QCOMPARE(rig.window->pointerEntry(), diag);
    QVERIFY(rig.state.hover_active);
    // On to the next entry: the highlight moves with the pointer.
    QLabel* next = rig.window->menuEntry(diag + 1);
    QTest::mouseMove(next, next->rect().center());
    QCOMPARE(colours(rig), mark(diag + 1, QLatin1Char('B')));
    QCOMPARE(rig.window->pointerEntry(), diag + 1);
    // Pointer on to the screen area: back to the selected entry.
    Screen* com = rig.window->currentScreen();
    QTest::mouseMove(com, background(com));
    QCOMPARE(colours(rig), mark(-1, QLatin1Char('.')));
    QCOMPARE(rig.window->pointerEntry(), 0);
    QVERIFY(!rig.state.hover_active);
    // The flags must be cleared together with the colours. A flag left standing would make the
    // entry look highlighted already when the pointer comes back.
    QCOMPARE(flags(rig), QString(14, QLatin1Char('0')));
    // Straight back on to the entry: highlighted again (the flag went with the colour).
    QTest::mouseMove(next, next->rect().center());
    QCOMPARE(colours(rig), mark(diag + 1, QLatin1Char('B')));
    // The menu column's own background counts as elsewhere too.
    QWidget* column = rig.find(QStringLiteral("menu"));
    // A point in the middle of the column, 3 pixels above its lower edge, where the column's own
    // background is expected.
    QTest::mouseMove(column, QPoint(column->width() / 2, column->height() - 3));
    QCOMPARE(colours(rig), mark(-1, QLatin1Char('.')));
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestNavigation::hoverSelectedEntry()
{
    Rig rig;
    // Another entry is highlighted first, so the move to the selected entry has something to take
    // away. Without this step the test would also pass if that move did nothing at all.
    QLabel* other = rig.window->menuEntry(4);
    QTest::mouseMove(other, other->rect().center());
    QLabel* selected = rig.window->menuEntry(0);
    QTest::mouseMove(selected, selected->rect().center());
    // The selected entry keeps its green and gets neither blue nor a flag, while the highlight on
    // entry 4 goes.
    QCOMPARE(colours(rig), mark(-1, QLatin1Char('.')));
    QCOMPARE(flags(rig), QString(14, QLatin1Char('0')));
    QCOMPARE(rig.window->pointerEntry(), 0);
    // Enter opens nothing: no entry is highlighted.
    key(rig, Qt::Key_Return);
    QCOMPARE(shownContainer(rig), QStringLiteral("com"));
}

void TestNavigation::pointerOverScreen_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("widget");
    // True when moving the pointer on to the widget has to remove the menu highlight.
    QTest::addColumn<bool>("clears");
    // Controls inside a screen leave the highlight; the screen's own background
    // and the protocol test's drawing area remove it.
    QTest::newRow("field") << "com"
                           << "Text6" << false;
    QTest::newRow("option") << "com"
                            << "Option22" << false;
    QTest::newRow("group frame") << "com"
                                 << "baudGroup" << false;
    QTest::newRow("button") << "diag"
                            << "Command18" << false;
    QTest::newRow("heading") << "diag"
                             << "diag_heading" << false;
    QTest::newRow("protocol display") << "prottest"
                                      << "protdisp" << true;
    // An empty widget name stands for the screen's own background; pointerOverScreen() then looks
    // for a free point itself.
    QTest::newRow("screen background") << "diag"
                                       << "" << true;
}

void TestNavigation::pointerOverScreen()
{
    QFETCH(QString, container);
    QFETCH(QString, widget);
    QFETCH(bool, clears);
    Rig rig;
    clickEntry(rig, indexOf(container.toLatin1().constData()));
    const int selected = indexOf(container.toLatin1().constData());
    QLabel* entry = rig.window->menuEntry(3);
    // The highlight is made after the screen is opened, so each row starts with something to keep
    // or to remove.
    QTest::mouseMove(entry, entry->rect().center());
    QCOMPARE(colours(rig), mark(3, QLatin1Char('B'), selected));
    Screen* screen = rig.window->currentScreen();
    if (widget.isEmpty()) {
        QTest::mouseMove(screen, background(screen));
    } else {
        auto* w = screen->findChild<QWidget*>(widget);
        QVERIFY2(w, qPrintable(widget));
        // A point of the widget itself, not of a control inside it (a group's frame).
        QPoint at = w->rect().center();
        // If a child covers the centre, this goes down the middle column from y = 1 until a point
        // belongs to the widget itself. When the centre is free the body never runs. The check
        // after the loop catches a column that is covered all the way.
        for (int y = 1; y < w->height() && w->childAt(at); ++y)
            at = QPoint(w->width() / 2, y);
        QVERIFY(!w->childAt(at));
        QTest::mouseMove(w, at);
    }
    QCOMPARE(colours(rig), clears ? mark(-1, QLatin1Char('.'), selected) : mark(3, QLatin1Char('B'), selected));
    // With the highlight gone pointerEntry() is the selected entry again; otherwise it is still 3,
    // although the pointer has left the menu.
    QCOMPARE(rig.window->pointerEntry(), clears ? selected : 3);
    QCOMPARE(rig.state.hover_active, !clears);
    // The rows that keep the highlight go one step further, which shows that it was held on
    // purpose and can still be removed.
    if (!clears) {
        // The screen's background, reached afterwards, removes it.
        QTest::mouseMove(screen, background(screen));
        QCOMPARE(colours(rig), mark(-1, QLatin1Char('.'), selected));
    }
}

void TestNavigation::keyboardWalk()
{
    Rig rig;
    // The menu has the focus from start-up, so the arrows move nothing else
    // (the port options of the Communication screen stay as they are).
    QCOMPARE(rig.window->focusWidget(), rig.find(QStringLiteral("menu")));
    // Without a highlight the walk starts from the selected entry, so the first Down goes from
    // entry 0 to entry 1.
    key(rig, Qt::Key_Down);
    QCOMPARE(colours(rig), mark(1, QLatin1Char('B')));  // "W Setup"
    // menu_cursor counts from 1, so entry 1 is cursor 2 and the last entry, 13, is cursor 14.
    QCOMPARE(rig.state.menu_cursor, 2);
    QCOMPARE(rig.window->pointerEntry(), 1);
    // Twelve presses lead from entry 1 to entry 13. The thirteenth already has to stop at the end,
    // as do the two after it; the walk does not wrap round to the top.
    for (int i = 0; i < 13; ++i)
        key(rig, Qt::Key_Down);
    QCOMPARE(colours(rig), mark(13, QLatin1Char('B')));  // "General Info"
    QCOMPARE(rig.window->pointerEntry(), 13);
    key(rig, Qt::Key_Down);
    key(rig, Qt::Key_Down);
    QCOMPARE(colours(rig), mark(13, QLatin1Char('B')));
    QCOMPARE(rig.state.menu_cursor, 14);
    QCOMPARE(shownContainer(rig), QStringLiteral("com"));  // walking opens nothing
    key(rig, Qt::Key_Return);
    QCOMPARE(shownContainer(rig), QStringLiteral("general"));
    QCOMPARE(rig.state.cur_screen, 6);
    QCOMPARE(rig.state.new_screen, 14);
    QCOMPARE(colours(rig), mark(-1, QLatin1Char('.'), 13));
    // Up from the selected last entry, and back up onto the first: no flag there.
    key(rig, Qt::Key_Up);
    // The highlight is cleared once the screen is open, so Up starts from the selected entry 13
    // and marks 12, while 13 stays green.
    QCOMPARE(colours(rig), mark(12, QLatin1Char('B'), 13));
    // Twelve steps up from entry 12 end exactly on entry 0.
    for (int i = 0; i < 12; ++i)
        key(rig, Qt::Key_Up);
    QCOMPARE(colours(rig), mark(0, QLatin1Char('B'), 13));
    key(rig, Qt::Key_Enter);  // the keypad's Enter works the same
    QCOMPARE(shownContainer(rig), QStringLiteral("com"));
    QCOMPARE(rig.prompter.shown, QStringList());
}

// Tests the state at start-up, with the first entry selected and the cursor at 0. It is no general
// rule for Up without a highlight: in keyboardWalk() the same key goes from the selected entry 13
// to 12.
void TestNavigation::upWithoutHighlightDoesNothing()
{
    Rig rig;
    key(rig, Qt::Key_Up);
    QCOMPARE(colours(rig), mark(-1, QLatin1Char('.')));
    QCOMPARE(flags(rig), QString(14, QLatin1Char('0')));
    QCOMPARE(rig.window->pointerEntry(), 0);
    QCOMPARE(rig.state.menu_cursor, 0);
}

void TestNavigation::enterWithoutHighlightDoesNothing()
{
    Rig rig;
    clickEntry(rig, indexOf("prottest"));
    QLineEdit* text8 = rig.find<QLineEdit>(QStringLiteral("Text8"));
    // Text8 serves as a probe. The set-up of this screen puts it back to 0, so a 7 that survives
    // Enter proves that the set-up did not run.
    text8->setText(QStringLiteral("7"));
    key(rig, Qt::Key_Return);
    QCOMPARE(shownContainer(rig), QStringLiteral("prottest"));
    QCOMPARE(text8->text(), QStringLiteral("7"));  // the set-up did not run again
}

// Enter passes the same guards as a click. The upload guard also holds on the Communication
// screen, unlike the polling guard, which is bound to Protocol Test.
void TestNavigation::enterIsGuarded()
{
    Rig rig;
    key(rig, Qt::Key_Down);
    rig.state.uploading = true;
    key(rig, Qt::Key_Return);
    QCOMPARE(
        rig.prompter.shown,
        QStringList{QStringLiteral("You are currently uploading and the upload must finish before changing screens")});
    QCOMPARE(shownContainer(rig), QStringLiteral("com"));
    // The refused Enter changes nothing: new_screen still names the first entry, counted from 1,
    // and the highlight stays on entry 1, ready for another try.
    QCOMPARE(rig.state.new_screen, 1);
    QCOMPARE(colours(rig), mark(1, QLatin1Char('B')));
}

// On the terminal screen the arrows, Enter, F1 and F2 must leave the menu as it is: no highlight,
// no flag and no change of screen.
void TestNavigation::terminalIgnoresMenuKeys()
{
    Rig rig;
    clickEntry(rig, indexOf("term"));
    QCOMPARE(rig.state.cur_screen, 2);
    const QString before = colours(rig);
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_F1, Qt::Key_F2})
        key(rig, k);
    QCOMPARE(colours(rig), before);
    QCOMPARE(flags(rig), QString(14, QLatin1Char('0')));
    QCOMPARE(rig.window->pointerEntry(), indexOf("term"));
    QCOMPARE(shownContainer(rig), QStringLiteral("term"));
    // A highlight made with the pointer is not opened by Enter either.
    QLabel* entry = rig.window->menuEntry(0);
    // Arrow keys make no highlight on this screen, so the pointer has to make one before Enter can
    // be tried on a highlighted entry.
    QTest::mouseMove(entry, entry->rect().center());
    key(rig, Qt::Key_Return);
    QCOMPARE(shownContainer(rig), QStringLiteral("term"));
}

void TestNavigation::functionKeys_data()
{
    QTest::addColumn<QString>("container");
    // The key travels through the table as an int and is cast back to Qt::Key where it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clicked");  // empty: no button
    QTest::newRow("F1 on Protocol Test") << "prottest" << int(Qt::Key_F1) << "Command86";
    QTest::newRow("F2 on Protocol Test") << "prottest" << int(Qt::Key_F2) << "Command87";
    QTest::newRow("F1 on W Hardware Test") << "test" << int(Qt::Key_F1) << "Command25";
    QTest::newRow("F2 on W Hardware Test") << "test" << int(Qt::Key_F2) << "Command93";
    // The last three rows are the counter-cases: screens without a button for the key, and a key
    // that has no button on a screen where F1 and F2 do.
    QTest::newRow("F1 on ASCII Chart") << "asciichart" << int(Qt::Key_F1) << "";
    QTest::newRow("F2 on Communication") << "com" << int(Qt::Key_F2) << "";
    QTest::newRow("F3 on Protocol Test") << "prottest" << int(Qt::Key_F3) << "";
}

void TestNavigation::functionKeys()
{
    QFETCH(QString, container);
    // This local hides the helper of the same name, which is why the helper is called as ::key
    // further down.
    QFETCH(int, key);
    QFETCH(QString, clicked);
    Rig rig;
    QHash<QString, QSignalSpy*> spies;
    // All four buttons are watched in every row, so a key that sets off the button of a screen not
    // shown is noticed too.
    for (const char* name : {"Command86", "Command87", "Command25", "Command93"}) {
        auto* b = rig.find<QPushButton>(QLatin1String(name));
        QVERIFY2(b, name);
        // A QSignalSpy cannot be copied, so the hash holds pointers, which are deleted at the end
        // of the test.
        spies.insert(QLatin1String(name), new QSignalSpy(b, &QPushButton::clicked));
    }
    QCOMPARE(rig.find<QPushButton>("Command86")->text(), QStringLiteral("F1 Start"));
    QCOMPARE(rig.find<QPushButton>("Command87")->text(), QStringLiteral("F2 Stop"));
    // The captions are compared to the letter: the hardware test's buttons have two spaces after
    // the key name, the protocol test's have one.
    QCOMPARE(rig.find<QPushButton>("Command25")->text(), QStringLiteral("F1  Start"));
    QCOMPARE(rig.find<QPushButton>("Command93")->text(), QStringLiteral("F2  Stop"));
    clickEntry(rig, indexOf(container.toLatin1().constData()));
    // A poll cycle started by F1 runs until Stop: stop it at its first wait.
    rig.pump.soon([&rig] { rig.state.poll_stop = true; });
    ::key(rig, Qt::Key(key));
    // One click is expected on the button named in the row and none on the other three. An empty
    // name matches no button, so then all four counts must be 0.
    for (auto it = spies.begin(); it != spies.end(); ++it)
        QCOMPARE(it.value()->count(), it.key() == clicked ? 1 : 0);
    QCOMPARE(shownContainer(rig), container);
    qDeleteAll(spies);
}

void TestNavigation::keysReachTheFocusedControlOnce()
{
    // The window sees the key first, once, however far it propagates, and the
    // focused control still gets it.
    Rig rig;
    clickEntry(rig, indexOf("prottest"));
    QLineEdit* text9 = rig.find<QLineEdit>(QStringLiteral("Text9"));
    // The focus is set by hand so that the keys below go to an edit box and no longer to the menu.
    text9->setFocus();
    QCOMPARE(rig.window->focusWidget(), text9);
    KeyRecorder recorder;
    text9->installEventFilter(&recorder);
    // Counts the clicks on the F1 button: a key that was handled again at each parent it
    // propagates to would give more than 1.
    QSignalSpy start(rig.find<QPushButton>("Command86"), &QPushButton::clicked);
    rig.pump.soon([&rig] { rig.state.poll_stop = true; });
    key(rig, Qt::Key_F1);
    QCOMPARE(start.count(), 1);
    key(rig, Qt::Key_Down);
    // Protocol Test is entry 6, so Down marks 7 although the focus is in the edit box.
    QCOMPARE(colours(rig), mark(7, QLatin1Char('B'), 6));
    key(rig, Qt::Key_Up);
    // The selected entry counts as a step: from 7 the first Up lands on 6 and the second on 5. If
    // 6 were skipped, two presses would end on 4.
    key(rig, Qt::Key_Up);
    QCOMPARE(colours(rig), mark(5, QLatin1Char('B'), 6));
    // The box got each key once and in order, so the window neither swallows a key it acts on nor
    // passes it on twice.
    QCOMPARE(recorder.keys, (QList<int>{Qt::Key_F1, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}));
    // Typed digits reach the box as well.
    key(rig, Qt::Key_4);
    // The set-up had put "0" into the box, and the typed 4 goes in behind it.
    QCOMPARE(text9->text(), QStringLiteral("04"));
}

void TestNavigation::protocolTestBoxesReset()
{
    Rig rig;
    const int prottest = indexOf("prottest");
    clickEntry(rig, prottest);
    // In the same order as the expected values below; the two lists are compared by position.
    const char* names[4] = {"Text8", "Text9", "Text24", "Text25"};
    for (const char* n : names)
        rig.find<QLineEdit>(QLatin1String(n))->setText(QStringLiteral("42"));
    QCheckBox* check13 = rig.find<QCheckBox>(QStringLiteral("Check13"));
    // Aims at the square at the left end. A check box reacts within its square and caption, and
    // the centre of a wide one may lie outside both.
    const QPoint box(6, check13->height() / 2);
    QTest::mouseClick(check13, Qt::LeftButton, {}, box);
    QVERIFY(rig.state.show_all_polls);
    // Leaves for another screen and comes back, so the reset is seen on an ordinary return.
    // reChoosingRunsSetUpAgain() does it without leaving.
    clickEntry(rig, indexOf("diag"));
    clickEntry(rig, prottest);
    const QStringList expected{"0", "0", "100", "100"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(rig.find<QLineEdit>(QLatin1String(names[i]))->text(), expected[i]);
    QVERIFY(check13->isChecked());  // the check box setting is kept
    QTest::mouseClick(check13, Qt::LeftButton, {}, box);
    QVERIFY(!rig.state.show_all_polls);
    // Written straight to the state while the box is unchecked. The box can therefore be checked
    // afterwards only if the set-up copies the setting into it.
    rig.state.show_all_polls = true;  // the box follows the setting at each showing
    clickEntry(rig, prottest);
    QVERIFY(check13->isChecked());
}

void TestNavigation::reChoosingRunsSetUpAgain()
{
    Rig rig;
    const int prottest = indexOf("prottest");
    clickEntry(rig, prottest);
    QLineEdit* text25 = rig.find<QLineEdit>(QStringLiteral("Text25"));
    // A value the set-up would not leave there: back at 100 after the second click, it proves that
    // choosing the open screen is not skipped as no change.
    text25->setText(QStringLiteral("5"));
    clickEntry(rig, prottest);
    QCOMPARE(text25->text(), QStringLiteral("100"));
    QCOMPARE(shownContainer(rig), QStringLiteral("prottest"));
    QCOMPARE(rig.state.cur_screen, 7);
}

void TestNavigation::hardwareTestSetUp()
{
    Rig rig;
    // Has to be in the state before the click, because opening the screen builds the profile line
    // from it.
    rig.state.testprofilefile = QStringLiteral("/tmp/profiles/wtest.txt");
    auto* text29 = rig.find<QPlainTextEdit>(QStringLiteral("Text29"));
    // Leftover text that opening the screen has to clear; with an empty box the check below would
    // prove nothing.
    text29->setPlainText(QStringLiteral("old answer"));
    QCOMPARE(rig.find<QLineEdit>(QStringLiteral("Text28"))->text(), QStringLiteral("0"));
    QVERIFY(!rig.program->timer3().isActive());  // off from start-up
    clickEntry(rig, indexOf("test"));
    QCOMPARE(rig.state.cur_screen, 1);
    QCOMPARE(text29->toPlainText(), QString());
    auto* profile = rig.find<QLabel>(QStringLiteral("Label45(57)"));
    QCOMPARE(profile->text(), QStringLiteral("Current Profile:   /tmp/profiles/wtest.txt"));
    // A screen reader reads the profile named, not only the caption.
    QCOMPARE(accessibleName(profile), QStringLiteral("Current Profile:   /tmp/profiles/wtest.txt"));
    // The caption alone is given as the description, so the fixed part can still be told from the
    // value that follows it.
    QCOMPARE(QAccessible::queryAccessibleInterface(profile)->text(QAccessible::Description),
             QStringLiteral("Current Profile"));
    QVERIFY(rig.program->timer3().isActive());
    clickEntry(rig, indexOf("diag"));
    // The timer belongs to the open screen: it starts when this one opens and must stop on the way
    // to one that does not use it.
    QVERIFY(!rig.program->timer3().isActive());
}

void TestNavigation::terminalSetUp()
{
    Rig rig;
    QVERIFY(rig.setNetwork(true, 5));
    // Setting the network address alone does not touch unitaddr; it is worked out when the
    // terminal opens.
    QCOMPARE(rig.state.unitaddr, quint8(0));
    clickEntry(rig, indexOf("term"));
    // The address 5 with the top bit of the byte set: 0x80 + 0x05 = 0x85.
    QCOMPARE(rig.state.unitaddr, quint8(0x85));
    QVERIFY(rig.state.net_mode);
    QVERIFY(rig.program->timer3().isActive());
    QCOMPARE(rig.prompter.shown, QStringList());
    // Opening the terminal writes nothing to the port.
    QVERIFY(rig.written().isEmpty());
    // An unusable address is reported; the screen opens all the same.
    clickEntry(rig, 0);
    // The timer is seen to be off before the second try, so the last check proves that the
    // terminal started it again despite the message.
    QVERIFY(!rig.program->timer3().isActive());
    QVERIFY(rig.setAddressText(QString()));
    clickEntry(rig, indexOf("term"));
    QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("A Network address has not been set")});
    QCOMPARE(shownContainer(rig), QStringLiteral("term"));
    QCOMPARE(rig.state.cur_screen, 2);
    QVERIFY(rig.program->timer3().isActive());
}

void TestNavigation::progressLabelsHidden_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("label");
    QTest::newRow("PX/GX Utilities") << "pxutil"
                                     << "Label45(72)";
    QTest::newRow("QN/QNR Utilities") << "qnrutil"
                                      << "Label28";
}

void TestNavigation::progressLabelsHidden()
{
    QFETCH(QString, container);
    QFETCH(QString, label);
    Rig rig;
    // Searched within its own screen rather than in the whole window, so the label is sure to
    // belong to the container that is opened.
    Screen* s = rig.window->screen(container);
    auto* progress = s->findChild<QLabel*>(label);
    QVERIFY2(progress, qPrintable(label));
    clickEntry(rig, indexOf(container.toLatin1().constData()));
    // Opening the screen hides the label, so it is shown by hand as if an upload had just run. The
    // second click then has something to hide.
    progress->show();
    QVERIFY(progress->isVisible());
    clickEntry(rig, indexOf(container.toLatin1().constData()));
    QVERIFY(!progress->isVisible());
    // Needed for the check before it: a label also counts as not visible when its whole screen is
    // hidden.
    QCOMPARE(shownContainer(rig), container);
}

void TestNavigation::valueLabelsReadTheirValue_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("PX/GX log upload progress") << "Label45(72)"
                                               << "Progress"
                                               << "Records Uploaded: 00012";
    // The line breaks are part of the value and must come back unchanged in the accessible name.
    QTest::newRow("hardware test steps") << "Label27"
                                         << "Test Steps"
                                         << "Beep\r\nRed Led On\r\n";
}

void TestNavigation::valueLabelsReadTheirValue()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    Rig rig;
    auto* l = rig.find<QLabel>(label);
    QVERIFY(l);
    // Fetched once, before the text changes, so the name has to be read from the label at each
    // call and not remembered.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(l);
    QVERIFY(iface);
    // The second text carries tags and an ampersand. Taken as rich text or as a shortcut mark, it
    // would lose characters, and the name would no longer equal what was set.
    for (const QString& shown : {text, text + QStringLiteral("<b>&amp;</b>")}) {
        l->setText(shown);
        // Read as it is shown, markup and all; the caption says what it is.
        QCOMPARE(iface->text(QAccessible::Name), shown);
        QCOMPARE(iface->text(QAccessible::Description), caption);
    }
}

void TestNavigation::nowindowHidesEverything()
{
    Rig rig;
    // A screen whose timer runs is opened first, so that hiding everything can be seen to stop the
    // timer as well.
    clickEntry(rig, indexOf("test"));
    QVERIFY(rig.program->timer3().isActive());
    QVERIFY(rig.window->nowindow());
    QVERIFY(!rig.program->timer3().isActive());
    // No screen is current afterwards, so callers of currentScreen() have to be ready for null, as
    // shownContainer() is.
    QCOMPARE(rig.window->currentScreen(), nullptr);
    for (int i = 0; i < 14; ++i)
        QVERIFY(!rig.window->screen(rows()[i].container)->isVisible());
}

void TestNavigation::timer3Ticks()
{
    Rig rig;
    ReceiveTimer* timer3 = &rig.program->timer3();
    QCOMPARE(timer3->objectName(), QStringLiteral("Timer3"));
    QSignalSpy ticks(timer3, &ReceiveTimer::timeout);
    // The signal is raised by hand to stand for arriving bytes.
    Q_EMIT rig.port.readyRead();
    // Lets the event loop run, so that a tick that was merely queued would be counted too.
    QCoreApplication::processEvents();
    QCOMPARE(ticks.count(), 0);  // off: received bytes wait
    clickEntry(rig, indexOf("term"));
    QCoreApplication::processEvents();
    QCOMPARE(ticks.count(), 1);  // switched on: one tick for what is already waiting
    Q_EMIT rig.port.readyRead();
    // No event loop run in between: while the timer is on, the tick comes within the readyRead
    // signal itself.
    QCOMPARE(ticks.count(), 2);
    clickEntry(rig, indexOf("asciichart"));
    Q_EMIT rig.port.readyRead();
    QCoreApplication::processEvents();
    // Off again on a screen without reception: the count stays at 2 even after the event loop has
    // run.
    QCOMPARE(ticks.count(), 2);
}

void TestNavigation::accessibleNames_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::newRow("Barcode/Mag Setup") << "Label38(8)"
                                       << "Barcode/Mag Setup";
    QTest::newRow("General Info") << "Label38(13)"
                                  << "General Info";
    // An edit box has no caption of its own, so its row gives the words a screen reader has to say
    // for it.
    QTest::newRow("Text8") << "Text8"
                           << "Addresses to Poll";
    QTest::newRow("Text9") << "Text9"
                           << "thru";
    QTest::newRow("Text24") << "Text24"
                            << "Poll Delay (ms)";
    QTest::newRow("Text25") << "Text25"
                            << "Poll Timeout (ms)";
    QTest::newRow("Check13") << "Check13"
                             << "Show all Polls";
    QTest::newRow("Command86") << "Command86"
                               << "F1 Start";
    QTest::newRow("Command92") << "Command92"
                               << "Reset All Readers";
    QTest::newRow("Command25") << "Command25"
                               << "F1  Start";
    QTest::newRow("Text28") << "Text28"
                            << "Continuous Test Delay";
    QTest::newRow("Text7") << "Text7"
                           << "Terminal";
    QTest::newRow("Text1") << "Text1"
                           << "Reader";
    QTest::newRow("Command21") << "Command21"
                               << "Full  Screen";
    QTest::newRow("Command84") << "Command84"
                               << "Upload";
    QTest::newRow("Command83") << "Command83"
                               << "Clear";
    QTest::newRow("RichTextBox1") << "RichTextBox1"
                                  << "General Info";
}

void TestNavigation::accessibleNames()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    Rig rig;
    // The screen is not opened first: the names have to be there from the moment the window is
    // built, not from a set-up step.
    QWidget* w = rig.find(object);
    QVERIFY(w);
    QCOMPARE(accessibleName(w), name);
}

void TestNavigation::fieldsTakeOnlyWhatTheyAccept_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("paste");  // false: committed by an input method
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");  // from a field holding "7"
    // The digits-only fields of every screen, the Reader Address among them,
    // with their maximum lengths.
    const std::pair<const char*, int> digitsOnly[] = {{"Text6", 32767}, {"Text12", 2}, {"Text18", 3}, {"Text2", 3},
                                                      {"Text3", 5},     {"Text5", 3},  {"Text21", 3}, {"Text20", 5},
                                                      {"Text19", 2},    {"Text26", 2}, {"Text27", 2}, {"Text8", 5},
                                                      {"Text9", 5},     {"Text24", 5}, {"Text25", 5}};
    for (const auto& [f, max] : digitsOnly) {
        // What does not fit is cut off first, as in any field; the rest is
        // taken only when the field then holds nothing but digits.
        const QString fits = max >= 4 ? QStringLiteral("7") : QStringLiteral("712").left(max);
        // The expected text depends on the length. "7" and "12a" make "712a": a maximum of 2 cuts
        // it to "71" and one of 3 to "712", both digits and so accepted. From 4 on the "a" stays
        // in, the whole paste is refused and "7" remains.
        QTest::addRow("%s, paste 12a", f) << f << true << false << "12a" << fits;
        // With the letter in front, cutting does not help: even a maximum of 2 leaves "7a", so the
        // paste is refused at every length.
        QTest::addRow("%s, paste a12", f) << f << true << false << "a12"
                                          << "7";
        QTest::addRow("%s, paste abc", f) << f << true << false << "abc"
                                          << "7";
        QTest::addRow("%s, paste a digit", f) << f << true << false << "3"
                                              << "73";
        // A refused paste over a selection must bring the selected text back and not leave the
        // field empty.
        QTest::addRow("%s, paste letters over all", f) << f << true << true << "ab"
                                                       << "7";
        QTest::addRow("%s, paste digits over all", f) << f << true << true << "42"
                                                      << "42";
        QTest::addRow("%s, input method letter", f) << f << false << false << "x"
                                                    << "7";
        QTest::addRow("%s, input method digit", f) << f << false << false << "4"
                                                   << "74";
        // U+0663 is a digit in Unicode but not one of 0 to 9. A test such as QChar::isDigit()
        // would let it through.
        QTest::addRow("%s, input method other script's digit", f)
            << f << false << false << QStringLiteral("\u0663") << "7";
    }
    // Fields that take any key take anything else too.
    for (const char* f : {"Text15", "Text22", "Text28"}) {
        QTest::addRow("%s, paste", f) << f << true << false << "a1"
                                      << "7a1";
        QTest::addRow("%s, input method", f) << f << false << false << "x"
                                             << "7x";
    }
}

void TestNavigation::fieldsTakeOnlyWhatTheyAccept()
{
    QFETCH(QString, object);
    QFETCH(bool, paste);
    QFETCH(bool, selectAll);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    Rig rig;
    auto* f = rig.find<QLineEdit>(object);
    QVERIFY(f);
    // setText() leaves the cursor at the end, so what is inserted goes behind the 7 unless
    // everything is selected.
    f->setText(QStringLiteral("7"));
    if (selectAll)
        f->selectAll();
    if (paste) {
        QGuiApplication::clipboard()->setText(inserted);
        // Sent to the field itself, not through the window, so the field needs neither the focus
        // nor an open screen.
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    } else {
        // An input method delivers its text in an event of its own, without a key press, so a
        // filter that looks at keys alone would miss it.
        QInputMethodEvent commit;
        commit.setCommitString(inserted);
        QCoreApplication::sendEvent(f, &commit);
    }
    QCOMPARE(f->text(), expected);
}

void TestNavigation::generalInfoDocument()
{
    Rig rig;
    QTest::mouseClick(rig.window->menuEntry(13), Qt::LeftButton);
    QCOMPARE(rig.state.cur_screen, 6);
    auto* box = rig.find<QTextBrowser>(QStringLiteral("RichTextBox1"));
    QVERIFY(box && box->isVisible() && box->isReadOnly());
    // The headings, in order, each in colour.
    QStringList headings;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0) {
            headings << b.text();
            // A heading without a colour of its own fails here, since an unset foreground brush
            // reports black. The first fragment stands for the whole heading.
            QVERIFY(b.begin().fragment().charFormat().foreground().color() != QColor(Qt::black));
        }
    }
    // The title and the ten section headings listed further down.
    QCOMPARE(headings.size(), 11);
    QVERIFY(headings[0].startsWith(QStringLiteral("ORV")));
    // The program's version stands under the title.
    QTextBlock title = box->document()->begin();
    // Skips blocks ahead of the title. The loop has no check for the end of the document; the
    // count of headings above guarantees that it finds one.
    while (title.blockFormat().headingLevel() == 0)
        title = title.next();
    // ORV_VERSION is a string literal that the compiler joins to the text before it, so the
    // document is checked against the version of this build.
    QCOMPARE(title.next().text(), QStringLiteral("Version " ORV_VERSION));
    // The title is left out, as it has been checked on its own; the rest must match in number,
    // wording and order.
    QCOMPARE(headings.mid(1), (QStringList{"Communications", "W Setup", "QN/QNR Setup", "QN/QNR Access List Support",
                                           "QN/QNR File Formats", "Terminal Mode", "W Hardware Test", "Diagnostics",
                                           "Protocol Test", "Line Monitor"}));
    // A new user learns there how the line monitor opens.
    QVERIFY(
        box->toPlainText().contains(QStringLiteral("Press F12 on any screen to open the line monitor, in the terminals "
                                                   "too (there Ctrl+M sends a CR like every other Ctrl+letter).")));
}

// Supplies main() with a QApplication and runs the slots of the class. The moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
