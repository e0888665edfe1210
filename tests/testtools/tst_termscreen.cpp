// The Terminal Mode screen and the full-screen terminal as widgets on a
// simulated line: keys as the window system delivers them, bytes on the line.

#include "link/receivetimer.h"
#include "rig.h"
#include "tempfiles.h"
#include "testtools/printer.h"
#include "testtools/ui/fullterm.h"
#include "testtools/ui/pageprinter.h"
#include "testtools/ui/receivebox.h"
#include "testtools/ui/termscreen.h"
#include "text/oemglyphs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace orv;
using namespace orv::test;

namespace {
void press(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
}
void release(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QKeyEvent e(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &e);
}
void click(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    press(w, key, mods, text);
    release(w, key, mods, text);
}

/// Plays keys on a widget as the window system delivers them. Tokens:
///   x          a character key (letters and digits of the main keyboard)
///   Ctrl+K     Ctrl held around key K (a letter or 2), the key's text as X11 gives it
///   Enter Backspace Tab Delete Escape F9 F10 Left   those keys
///   Alt<  Alt>  Alt goes down, comes up
///   kp6 ... kpRight   a key of the numeric keypad (digits with Num Lock on,
///                     navigation keys with it off) while Alt is held
///   =A         a character the system composed, with no key
///   Ctrl<      Ctrl goes down (and is never released here)
///   focus      the widget loses the keyboard focus and gets it back
///   é € £ Ω    characters of a national keyboard
void play(QWidget* w, const QString& script)
{
    const auto alt = Qt::AltModifier;
    const auto kp = Qt::AltModifier | Qt::KeypadModifier;
    static const QHash<QString, std::pair<int, QString>> named = {
        {"Enter", {Qt::Key_Return, "\r"}},    {"Backspace", {Qt::Key_Backspace, "\b"}},
        {"Tab", {Qt::Key_Tab, "\t"}},         {"Delete", {Qt::Key_Delete, QString(QChar(0x7F))}},
        {"Escape", {Qt::Key_Escape, "\x1b"}}, {"F9", {Qt::Key_F9, {}}},
        {"F10", {Qt::Key_F10, {}}},           {"F8", {Qt::Key_F8, {}}},
        {"Left", {Qt::Key_Left, {}}},         {"é", {Qt::Key_Eacute, "é"}},
        {"€", {Qt::Key_unknown, "€"}},        {"£", {Qt::Key_sterling, "£"}},
        {"Ω", {Qt::Key_unknown, "Ω"}},
    };
    static const QHash<QString, int> keypad = {
        {"kpRight", Qt::Key_Right},
        {"kpHome", Qt::Key_Home},
        {"kpIns", Qt::Key_Insert},
        {"kpClear", Qt::Key_Clear},
    };
    for (const QString& t : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (t == "Alt<") {
            press(w, Qt::Key_Alt, alt);
        } else if (t == "Alt>") {
            release(w, Qt::Key_Alt, Qt::NoModifier);
        } else if (t == "Ctrl<") {
            press(w, Qt::Key_Control, Qt::ControlModifier);
        } else if (t == "focus") {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(w, &out);
            QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(w, &in);
        } else if (t.startsWith("kp")) {
            const QString rest = t.mid(2);
            if (keypad.contains(t))
                click(w, keypad[t], kp);
            else
                click(w, Qt::Key_0 + rest.toInt(), kp, rest);
        } else if (t.startsWith("=")) {
            click(w, 0, Qt::NoModifier, t.mid(1));
        } else if (t.startsWith("Ctrl+")) {
            const QString k = t.mid(5);
            const int key = k == "2" ? int(Qt::Key_2) : int(Qt::Key_A) + (k[0].toUpper().unicode() - 'A');
            const QString text = k == "2" ? QString(QChar(0)) : QString(QChar(char16_t(k[0].toUpper().unicode() - 64)));
            press(w, Qt::Key_Control, Qt::ControlModifier);
            click(w, key, Qt::ControlModifier, text);
            release(w, Qt::Key_Control, Qt::ControlModifier);
        } else if (named.contains(t)) {
            click(w, named[t].first, Qt::NoModifier, named[t].second);
        } else {
            Q_ASSERT(t.size() == 1);
            const QChar c = t[0];
            click(w, c.isLetter() ? int(Qt::Key_A) + (c.toUpper().unicode() - 'A') : c.unicode(), Qt::NoModifier, t);
        }
    }
}

/// A box's text exactly (a no-break space stays one), lines joined by "\n".
QString shown(const QPlainTextEdit* box)
{
    return box->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QString accessibleText(QWidget* w, QAccessible::Text kind)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(kind) : QString();
}

/// Bytes arrive from the reader now.
void arrive(Rig& rig, const QByteArray& bytes)
{
    rig.port.inject(bytes, rig.pump.nowUs());
    Q_EMIT rig.port.readyRead();
    // A flood is read in slices, one per pass of the event loop.
    for (int pass = 0; pass < 1000 && (pass == 0 || rig.port.bytesWaiting() > 0); ++pass)
        QCoreApplication::processEvents();
}

struct TermRig : ScreenRig {
    TermRig() : ScreenRig(readers(false, {5}), 5, QStringLiteral("term"))
    {
        screen = find<TermScreen>(QStringLiteral("term"));
        if (!screen)
            QTest::qFail("no Terminal Mode screen", __FILE__, __LINE__);
    }
    QPlainTextEdit* text7() const { return screen->typingBox(); }
    QPlainTextEdit* text1() const { return screen->receiveBox(); }
    FullTermWindow* openFull()
    {
        if (!click(QStringLiteral("Command21")))
            return nullptr;
        auto* full = window->findChild<FullTermWindow*>(QStringLiteral("fullterm"));
        if (full) {
            full->activateWindow();
            (void)QTest::qWaitFor([full] { return QApplication::activeWindow() == full; }, 10000);
        }
        return full && QApplication::activeWindow() == full ? full : nullptr;
    }
    TermScreen* screen = nullptr;
};
}  // namespace

class TestTermScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls();
    void keys_data();
    void keys();
    void keysWithThePortClosed();
    void receiveRule_data();
    void receiveRule();
    void receiveGoesToTheShownScreensBox();
    void receiveBoxKeepsTheNewestMegabyte();
    void receiveBoxBoundsALineWithoutEnd_data();
    void receiveBoxBoundsALineWithoutEnd();
    void clearAndPrintButtons();
    void fullScreenEchoAndHandOver();
    void fullScreenOwnMessageBoxDoesNotClear();
    void fullScreenBurstShowsTheLastScreen_data();
    void fullScreenBurstShowsTheLastScreen();
    void fullScreenPrintsTheTranscript();
    void fullScreenPrintFailureIsShown();
    void fullScreenEmptyTranscriptPrintsNothing();
    void closingFullScreenResumesOnlyOnTerminalScreens();
    void fullScreenAgainRaisesTheOpenWindowAsItIs();
    void fullScreenShowsAWholeScreenUnmaximized();
};

void TestTermScreen::controls()
{
    TermRig rig;
    QCOMPARE(accessibleText(rig.text7(), QAccessible::Name), QStringLiteral("Terminal"));
    QCOMPARE(accessibleText(rig.text1(), QAccessible::Name), QStringLiteral("Reader"));
    const QList<std::pair<QString, QString>> buttons = {
        {"Command13", "Clear Screen"}, {"Command21", "Full  Screen"}, {"Command26", "Print"}};
    for (const auto& [name, caption] : buttons) {
        auto* b = rig.find<QAbstractButton>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
        QCOMPARE(accessibleText(b, QAccessible::Name), caption);
    }
    // Ctrl+Tab leaves the typing box for the buttons; nothing is sent.
    rig.window->activateWindow();
    rig.text7()->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), rig.text7(), 10000);
    click(rig.text7(), Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
    QVERIFY(QApplication::focusWidget() != rig.text7());
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(shown(rig.text7()), QString());

    // Received text is text to assistive technology.
    arrive(rig, QByteArrayLiteral("OK\r"));
    QCOMPARE(accessibleText(rig.text1(), QAccessible::Value), QStringLiteral("OK\n"));
}

void TestTermScreen::keys_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("shown");
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("letters") << "h i" << QByteArray("hi") << "hi";
    QTest::newRow("Ctrl+A sends 01, no select-all") << "Ctrl+A" << QByteArray("\x01") << "^A";
    QTest::newRow("Ctrl+V sends 16, no paste") << "Ctrl+V" << QByteArray("\x16") << "^V";
    QTest::newRow("Ctrl+Z sends 1A, no undo") << "x Ctrl+Z" << QByteArray("x\x1a") << "x^Z";
    QTest::newRow("Tab sends 09") << "Tab" << QByteArray("\x09") << "^I";
    QTest::newRow("Escape sends 1B") << "Escape" << QByteArray("\x1b") << "^[";
    QTest::newRow("Delete sends nothing") << "a Left Delete" << QByteArray("a") << "a";
    QTest::newRow("Enter sends CR only") << "a Enter b" << QByteArray("a\rb") << "a\nb";
    QTest::newRow("Backspace sends 08, deletes nothing") << "a Backspace" << QByteArray("a\x08") << "a^H";
    QTest::newRow("F9 sends NUL") << "F9" << QByteArray(1, '\0') << "^@";
    QTest::newRow("Ctrl+2 sends NUL") << "Ctrl+2" << QByteArray(1, '\0') << "^@";
    QTest::newRow("F10 sends the address byte") << "F10" << QByteArray("\x85") << QString(QChar(0x00E0));
    QTest::newRow("Alt+6+5 then a letter") << "Alt< kp6 kp5 Alt> x" << QByteArray("Ax") << "Ax";
    QTest::newRow("Alt code, composed char discarded") << "Alt< kp6 kp5 Alt> =A x" << QByteArray("Ax") << "Ax";
    QTest::newRow("Alt code, Num Lock off keys") << "Alt< kpRight kpClear Alt> x" << QByteArray("Ax") << "Ax";
    QTest::newRow("Alt code 0 sends NUL as itself") << "Alt< kpIns Alt>" << QByteArray(1, '\0') << QString(QChar(0));
    QTest::newRow("Alt code 255") << "Alt< kp2 kp5 kp5 Alt>" << QByteArray("\xff") << nbsp;
    QTest::newRow("Alt code above 255 sends nothing") << "Alt< kp3 kp0 kp0 Alt> x" << QByteArray("x") << "x";
    QTest::newRow("Alt alone then a letter") << "Alt< Alt> x" << QByteArray("x") << "x";
    QTest::newRow("keys while Alt is held are swallowed") << "Alt< q Alt> x" << QByteArray("x") << "x";
    QTest::newRow("Alt held across a focus change") << "Alt< kp6 focus x" << QByteArray("x") << "x";
    QTest::newRow("Ctrl held across a focus change") << "Ctrl< focus 2" << QByteArray("2") << "2";
    // What a keyboard of the PC sends: the ANSI code page, Windows-1252.
    QTest::newRow("é goes out as its ANSI byte") << "é" << QByteArray("\xe9") << "é";
    QTest::newRow("£ goes out as its ANSI byte") << "£" << QByteArray("\xa3") << "£";
    QTest::newRow("€ goes out as its ANSI byte") << "€" << QByteArray("\x80") << "€";
    QTest::newRow("a character with no ANSI byte goes nowhere") << "Ω a" << QByteArray("a") << "a";
}

void TestTermScreen::keys()
{
    QFETCH(QString, script);
    TermRig rig;
    play(rig.text7(), script);
    QFETCH(QByteArray, sent);
    QCOMPARE(hex(rig.written()), hex(sent));
    QTEST(shown(rig.text7()), "shown");
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestTermScreen::keysWithThePortClosed()
{
    // Each key that would send tries the port and is told it is not open
    // (seven here; Ctrl, Alt, the keypad digits and Left send nothing and try
    // nothing); nothing goes out or shows.
    TermRig rig;
    rig.link.closecomm();
    rig.state.comopen = false;
    play(rig.text7(), "a Enter Ctrl+A F9 F10 Alt< kp6 kp5 Alt> b Left");
    arrive(rig, QByteArrayLiteral("OK"));
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(rig.text7()->toPlainText(), QString());
    QCOMPARE(rig.text1()->toPlainText(), QString());
    QCOMPARE(rig.prompter.shown, QStringList(7, QStringLiteral("Comm port is not open")));
}

void TestTermScreen::receiveRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR breaks the line, LF is a caret") << QByteArray("A\r\nB") << "A\n^JB";
    QTest::newRow("NUL") << QByteArray(1, '\0') << "^@";
    QTest::newRow("ESC") << QByteArray("\x1b") << "^[";
    QTest::newRow("128 to 255 are OEM glyphs")
        << QByteArray("\x80\x9b\xb0\xff") << QString::fromUtf16(u"\u00C7\u00A2\u2591\u00A0");
    QTest::newRow("DEL") << QByteArray("\x7f") << QString(QChar(0x2302));
}

void TestTermScreen::receiveRule()
{
    QFETCH(QByteArray, bytes);
    TermRig rig;
    arrive(rig, bytes);
    QTEST(shown(rig.text1()), "shown");
    QCOMPARE(rig.text7()->toPlainText(), QString());
}

void TestTermScreen::receiveGoesToTheShownScreensBox()
{
    TermRig rig;
    QVERIFY(rig.show(QStringLiteral("test")));
    auto* text29 = rig.find<ReceiveBox>(QStringLiteral("Text29"));
    QVERIFY(text29);
    arrive(rig, QByteArrayLiteral("A\r\x02"));
    QCOMPARE(shown(text29), QStringLiteral("A\n^B"));
    QCOMPARE(shown(rig.text1()), QString());

    // No receive tick on other screens: the bytes stay for whoever reads next.
    QVERIFY(rig.show(QStringLiteral("diag")));
    arrive(rig, QByteArrayLiteral("Z"));
    QCOMPARE(rig.port.bytesWaiting(), 1);
    QVERIFY(rig.show(QStringLiteral("term")));
    QCoreApplication::processEvents();
    QCOMPARE(shown(rig.text1()), QStringLiteral("Z"));
}

void TestTermScreen::receiveBoxKeepsTheNewestMegabyte()
{
    TermRig rig;
    QByteArray line(99, 'x');
    line.append('\r');
    QByteArray mb;
    for (int i = 0; i < 12000; ++i)
        mb.append(line);
    arrive(rig, mb);
    arrive(rig, QByteArrayLiteral("LAST"));
    const QString shown = rig.text1()->toPlainText();
    QVERIFY(shown.size() <= ReceiveBox::HistoryLimit);
    QVERIFY(shown.size() >= ReceiveBox::HistoryLimit / 2);
    QVERIFY(shown.endsWith(QStringLiteral("\nLAST")));
}

void TestTermScreen::receiveBoxBoundsALineWithoutEnd_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("box");
    QTest::newRow("Terminal Mode") << QStringLiteral("term") << QStringLiteral("Text1");
    QTest::newRow("W Hardware Test") << QStringLiteral("test") << QStringLiteral("Text29");
}

void TestTermScreen::receiveBoxBoundsALineWithoutEnd()
{
    // A reader streaming without CR, a piece at each receive tick: the line
    // keeps its newest characters only, so each append costs the same.
    QFETCH(QString, screen);
    QFETCH(QString, box);
    TermRig rig;
    QVERIFY(rig.show(screen));
    auto* target = rig.find<ReceiveBox>(box);
    QVERIFY(target);
    arrive(rig, QByteArrayLiteral("first\r"));
    QString all;
    for (int i = 0; i < 300; ++i) {
        const QByteArray piece = QByteArray::number(i).rightJustified(100, '.');
        arrive(rig, piece);
        all += QString::fromLatin1(piece);
        const QTextBlock last = target->document()->lastBlock();
        QVERIFY2(last.length() - 1 <= ReceiveBox::LineLimit, qPrintable(QString::number(last.length())));
    }
    const QString text = shown(target);
    QVERIFY(text.startsWith(QStringLiteral("first\n")));
    const QString line = text.mid(6);
    QVERIFY(line.size() >= ReceiveBox::LineLimit * 3 / 4);
    QCOMPARE(line, all.right(line.size()));
    arrive(rig, QByteArrayLiteral("\rnext"));
    QCOMPARE(shown(target), QStringLiteral("first\n") + line + QStringLiteral("\nnext"));
    QCOMPARE(target->document()->blockCount(), 3);
}

void TestTermScreen::clearAndPrintButtons()
{
    TermRig rig;
    play(rig.text7(), "a b");
    arrive(rig, QByteArrayLiteral("OK"));
    QVERIFY(rig.click(QStringLiteral("Command13")));
    QCOMPARE(rig.text7()->toPlainText(), QString());
    QCOMPARE(rig.text1()->toPlainText(), QString());

    QVERIFY(rig.click(QStringLiteral("Command26")));
    QCOMPARE(rig.prompter.shown, QStringList{"Function currently disabled - use full screen mode"});
    QCOMPARE(rig.prints.count(), 0);
}

void TestTermScreen::fullScreenEchoAndHandOver()
{
    TermRig rig;
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    QCOMPARE(full->windowTitle(), QStringLiteral("Terminal Mode - Full Screen"));
    QVERIFY(rig.state.screenactive);
    QWidget* pop1 = full->display();
    QCOMPARE(QApplication::focusWidget(), pop1);

    play(pop1, "A Enter");
    arrive(rig, QByteArrayLiteral("OK\r"));
    QCOMPARE(hex(rig.written()), QByteArray("41 0D"));
    QCOMPARE(full->display()->toPlainText(), QStringLiteral("A^MOK^M"));
    QCOMPARE(accessibleText(pop1, QAccessible::Value), QStringLiteral("A^MOK^M"));
    // Typed text black, received blue.
    const QTextBlock block = full->display()->document()->firstBlock();
    QList<std::pair<QString, QColor>> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        runs.append({it.fragment().text(), it.fragment().charFormat().foreground().color()});
    QCOMPARE(runs, (QList<std::pair<QString, QColor>>{{"A^M", QColor(0, 0, 0)}, {"OK^M", QColor(0, 0, 255)}}));
    QCOMPARE(rig.text1()->toPlainText(), QString());

    // Back to the main window: its receive box gets the bytes again.
    rig.window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.state.screenactive, 10000);
    arrive(rig, QByteArrayLiteral("HI"));
    QCOMPARE(rig.text1()->toPlainText(), QStringLiteral("HI"));
    QCOMPARE(full->display()->toPlainText(), QStringLiteral("A^MOK^M"));

    // And into the full-screen window again: it starts empty.
    full->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(rig.state.screenactive, 10000);
    QCOMPARE(full->display()->toPlainText(), QString());
    QVERIFY(full->terminal().screen_text().isEmpty());
    arrive(rig, QByteArrayLiteral("X"));
    QCOMPARE(full->display()->toPlainText(), QStringLiteral("X"));
    QCOMPARE(rig.text1()->toPlainText(), QStringLiteral("HI"));

    // A typed "é" goes out as its ANSI byte and shows as typed; the same byte
    // coming back shows as its OEM glyph.
    play(full->display(), "é");
    arrive(rig, QByteArrayLiteral("\xe9"));
    QCOMPARE(hex(rig.written()), QByteArray("41 0D E9"));
    QCOMPARE(full->display()->toPlainText(), QStringLiteral("Xé") + QChar(0x0398));
}

namespace {
/// More than a screen: 35 lines that each end with a caret pair reaching the
/// 79th column, then a short line.
QByteArray screenAndMore()
{
    QByteArray burst;
    for (int line = 0; line < 35; ++line)
        burst.append(QByteArray(77, char('a' + line % 26))).append(line % 2 ? '\r' : '\x01');
    return burst.append("tail\xB0");
}
}  // namespace

void TestTermScreen::fullScreenBurstShowsTheLastScreen_data()
{
    QTest::addColumn<int>("split");
    QTest::newRow("one read") << 0;
    QTest::newRow("split after the first byte") << 1;
    QTest::newRow("split in the first line's caret pair") << 78;
    QTest::newRow("split where the 31st line begins") << 30 * 78;
    QTest::newRow("split before the last byte") << int(screenAndMore().size()) - 1;
}

void TestTermScreen::fullScreenBurstShowsTheLastScreen()
{
    // The display shows, all in blue, the lines since the burst's clearing,
    // however the burst was split across reads.
    QFETCH(int, split);
    TermRig rig;
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    const QByteArray burst = screenAndMore();
    if (split > 0)
        arrive(rig, burst.left(split));
    arrive(rig, burst.mid(split));
    QStringList lines;
    for (int line = 30; line < 35; ++line)
        lines << QString(77, QChar(char16_t('a' + line % 26))) + (line % 2 ? "^M" : "^A");
    lines << QStringLiteral("tail") + QChar(0x2591);
    QCOMPARE(full->display()->toPlainText(), lines.join(QLatin1Char('\n')));
    QCOMPARE(full->terminal().line_count(), 6);
    QCOMPARE(full->terminal().col_count(), 5);
    QCOMPARE(full->terminal().screen_text().text(), receivedText(burst));
    for (QTextBlock block = full->display()->document()->firstBlock(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().foreground().color(), QColor(0, 0, 255));
    }
}

void TestTermScreen::fullScreenOwnMessageBoxDoesNotClear()
{
    TermRig rig;
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    play(full->display(), "A B");
    // Another window of the program's own (a message box of the full-screen
    // window) comes and goes: the transcript stays.
    QWidget box(full, Qt::Dialog);
    box.show();
    box.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &box, 10000);
    box.close();
    full->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == full, 10000);
    QCOMPARE(full->terminal().screen_text().text(), QStringLiteral("AB"));
}

void TestTermScreen::fullScreenPrintsTheTranscript()
{
    TermRig rig;
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    play(full->display(), "A B");
    arrive(rig, QByteArray("\xFFOK", 3));
    play(full->display(), "F8");
    const QString nbsp(QChar(0x00A0));
    QCOMPARE(rig.prints.count(), 1);
    QCOMPARE(rig.prints.last(), (QStringList{"font letter gothic 12 bold", "text AB", "font letter gothic 12 regular",
                                             "text " + nbsp + "OK", "end"}));
    QCOMPARE(hex(rig.written()), QByteArray("41 42"));
    // Where it went shows in the window; the keyboard stays with the display.
    QCOMPARE(full->printState()->text(), QStringLiteral("Printed on the printer Recorder"));
    QCOMPARE(accessibleText(full->printState(), QAccessible::Name), QStringLiteral("Printed on the printer Recorder"));
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(QApplication::focusWidget(), full->display());

    // With the port closed F8 does nothing.
    rig.prints.clear();
    rig.link.closecomm();
    rig.state.comopen = false;
    play(full->display(), "F8");
    QCOMPARE(rig.prints.count(), 0);
}

void TestTermScreen::fullScreenPrintFailureIsShown()
{
    TermRig rig;
    rig.prints.failure = QStringLiteral("No printer is set up on this computer");
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    play(full->display(), "A F8");
    QCOMPARE(rig.prompter.shown, QStringList{"No printer is set up on this computer"});
    QCOMPARE(full->printState()->text(), QString());
    // The message box and its answer do not empty the transcript.
    QCOMPARE(full->terminal().screen_text().text(), QStringLiteral("A"));
}

void TestTermScreen::fullScreenEmptyTranscriptPrintsNothing()
{
    // Printing into a real PDF file, as orv --print-to does.
    TempFiles files;
    const QString pdf = files.dir.filePath(QStringLiteral("screen.pdf"));
    TermRig rig;
    rig.program->services().printer = [pdf] { return std::unique_ptr<Printer>(PagePrinter::pdfFile(pdf)); };
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    play(full->display(), "A B F8");
    QCOMPARE(full->printState()->text(), "Printed to the file " + QDir::toNativeSeparators(pdf));
    const QByteArray good = files.read(pdf);
    QVERIFY(good.startsWith("%PDF"));

    // Back from the main window the transcript is empty: F8 and the button
    // print nothing, the good file stays, and the window says why.
    rig.window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.state.screenactive, 10000);
    full->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(rig.state.screenactive, 10000);
    QCOMPARE(full->printState()->text(), QString());
    play(full->display(), "F8");
    QCOMPARE(full->printState()->text(), QStringLiteral("Nothing to print: the screen is empty"));
    QCOMPARE(accessibleText(full->printState(), QAccessible::Name),
             QStringLiteral("Nothing to print: the screen is empty"));
    QCOMPARE(QApplication::focusWidget(), full->display());
    auto* button = full->findChild<QAbstractButton*>(QStringLiteral("Command1"));
    QVERIFY(button);
    button->click();
    QCOMPARE(full->printState()->text(), QStringLiteral("Nothing to print: the screen is empty"));
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(rig.prints.count(), 0);
    QCOMPARE(files.read(pdf), good);
}

void TestTermScreen::closingFullScreenResumesOnlyOnTerminalScreens()
{
    TermRig rig;
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    QVERIFY(rig.show(QStringLiteral("diag")));
    QVERIFY(!rig.program->timer3().isActive());
    full->close();
    QVERIFY(!rig.program->timer3().isActive());
    QVERIFY(!rig.state.screenactive);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // On the W Hardware Test screen closing switches the receive tick on.
    QVERIFY(rig.show(QStringLiteral("term")));
    full = rig.openFull();
    QVERIFY(full);
    QVERIFY(rig.show(QStringLiteral("test")));
    rig.program->timer3().stop();
    full->close();
    QVERIFY(rig.program->timer3().isActive());
}

void TestTermScreen::fullScreenAgainRaisesTheOpenWindowAsItIs()
{
    TermRig rig;
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    QVERIFY(full->isMaximized());
    const QSize maximized = full->size();

    // "Full  Screen" again, from the main window: the same window, still maximized.
    rig.window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == rig.window, 10000);
    QCOMPARE(rig.openFull(), full);
    QVERIFY(full->isMaximized());
    QCOMPARE(full->size(), maximized);

    // A window the user made smaller keeps its size too.
    full->showNormal();
    full->resize(640, 480);
    QTRY_COMPARE_WITH_TIMEOUT(full->size(), QSize(640, 480), 10000);
    rig.window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == rig.window, 10000);
    QCOMPARE(rig.openFull(), full);
    QVERIFY(!full->isMaximized());
    QCOMPARE(full->size(), QSize(640, 480));

    // A minimized window comes back as it was before.
    full->showMaximized();
    full->showMinimized();
    QCOMPARE(rig.openFull(), full);
    QVERIFY(!full->isMinimized());
    QVERIFY(full->isMaximized());
    QCOMPARE(rig.window->findChildren<FullTermWindow*>().size(), 1);
}

void TestTermScreen::fullScreenShowsAWholeScreenUnmaximized()
{
    TermRig rig;
    FullTermWindow* full = rig.openFull();
    QVERIFY(full);
    full->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(full->size(), full->screenSize(), 10000);
    // 30 lines of 80 of the widest character show whole: nothing to scroll.
    QPlainTextEdit* display = full->display();
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QString(80, QLatin1Char('M'));
    display->setPlainText(lines.join(QLatin1Char('\n')));
    QCoreApplication::processEvents();
    QCOMPARE(display->verticalScrollBar()->maximum(), 0);
    QCOMPARE(display->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestTermScreen)
#include "tst_termscreen.moc"
