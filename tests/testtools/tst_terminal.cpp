// The full-screen terminal's display rules and its printout, without widgets.

#include "recordingprinter.h"
#include "testtools/printer.h"
#include "testtools/terminal.h"
#include "text/oemglyphs.h"

#include <QTest>

using namespace orv;

namespace {
using Kind = ScreenText::Kind;

/// Records what the terminal asks its display to do.
struct RecordingDisplay : TerminalDisplay {
    QStringList ops;
    QStringList lines{QString()};  // the display's text, line by line
    void draw(const QString& text, Kind kind) override
    {
        ops << (kind == Kind::Typed ? QStringLiteral("typed ") : QStringLiteral("received ")) + text;
        lines.last().append(text);
    }
    void newLine() override
    {
        ops << QStringLiteral("newline");
        lines << QString();
    }
    void clearDisplay() override
    {
        ops << QStringLiteral("clear");
        lines = QStringList{QString()};
    }
};

/// A printer that records the printout and can fail.
struct FailingPrinter : test::RecordingPrinter {
    FailingPrinter() { failWith(QStringLiteral("out of paper")); }
};

QString typedRun(DumbTerminal& t, RecordingDisplay& d, int count, QChar c = QLatin1Char('a'))
{
    for (int i = 0; i < count; ++i)
        t.drawTyped(QString(c), d);
    return QString(count, c);
}
}  // namespace

class TestTerminal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void receivedBurstIsBlueCaretsNoLineBreak();
    void wrapsAt79Columns_data();
    void wrapsAt79Columns();
    void clearsWhenThe31stLineBegins();
    void longBurstDrawsOnlyTheLastScreen();
    void burstSplitAnywhereDrawsTheSame();
    void receivedBytesShownByTheRule();
    void runsKeepAReceivedFF();
    void screenTextKeepsTheNewest();
    void printoutBoldFollowsTheRuns();
    void printoutLinesOf80Characters();
    void printerFailureIsReported();
    void keyboardComposedCharacterAfterAltCode();
};

void TestTerminal::receivedBurstIsBlueCaretsNoLineBreak()
{
    DumbTerminal t;
    RecordingDisplay d;
    t.drawTyped(QStringLiteral("A"), d);
    t.drawReceived(QByteArrayLiteral("OK\r\n"), d);
    QCOMPARE(d.ops, (QStringList{"typed A", "received OK^M^J"}));
    QCOMPARE(t.col_count(), 7);
    QCOMPARE(t.line_count(), 1);
}

void TestTerminal::wrapsAt79Columns_data()
{
    QTest::addColumn<int>("typedBefore");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("columns");
    const QString a78(78, QLatin1Char('a'));
    QTest::newRow("79th column fills the line") << 78 << "b" << QStringList{a78 + "b"} << 79;
    QTest::newRow("caret pair at column 79 makes 80") << 78 << "^@" << QStringList{a78 + "^@"} << 80;
    QTest::newRow("80th piece starts a new line") << 79 << "b" << QStringList{a78 + "a", "b"} << 1;
}

void TestTerminal::wrapsAt79Columns()
{
    QFETCH(int, typedBefore);
    QFETCH(QString, piece);
    DumbTerminal t;
    RecordingDisplay d;
    typedRun(t, d, typedBefore);
    t.drawTyped(piece, d);
    QTEST(d.lines, "lines");
    QTEST(t.col_count(), "columns");

    // A received burst wraps by the same rule, piece by piece.
    DumbTerminal r;
    RecordingDisplay rd;
    r.drawReceived(QByteArray(typedBefore, 'a') + (piece == "^@" ? QByteArray(1, '\0') : piece.toLatin1()), rd);
    QTEST(rd.lines, "lines");
}

void TestTerminal::clearsWhenThe31stLineBegins()
{
    DumbTerminal t;
    RecordingDisplay d;
    QString all;
    for (int line = 1; line <= 30; ++line)
        all += typedRun(t, d, 79, QChar(char16_t('A' + line % 26)));
    QCOMPARE(t.line_count(), 30);
    QVERIFY(!d.ops.contains("clear"));
    QCOMPARE(d.lines.size(), 30);

    t.drawReceived(QByteArrayLiteral("xy"), d);
    QCOMPARE(d.ops.mid(d.ops.size() - 2), (QStringList{"clear", "received xy"}));
    QCOMPARE(d.lines, QStringList{"xy"});
    QCOMPARE(t.line_count(), 1);
    // The transcript keeps what the display no longer shows.
    QCOMPARE(t.screen_text().text(), all + "xy");
}

void TestTerminal::longBurstDrawsOnlyTheLastScreen()
{
    // 100 lines of 79 columns and 5 more bytes: the display shows what a
    // piece-by-piece drawing would leave, lines 91 to 100 and then the 5 bytes
    // of the next line, without drawing the 90 lines cleared meanwhile.
    QByteArray burst;
    for (int line = 0; line < 100; ++line)
        burst.append(QByteArray(79, char('A' + line % 26)));
    burst.append("tail\x01");
    DumbTerminal piecewise;
    RecordingDisplay expected;
    for (char c : burst)
        piecewise.drawReceived(QByteArray(1, c), expected);

    DumbTerminal t;
    RecordingDisplay d;
    t.drawReceived(burst, d);
    QCOMPARE(d.lines, expected.lines);
    QCOMPARE(d.lines.size(), 11);
    QCOMPARE(d.lines.last(), QStringLiteral("tail^A"));
    QCOMPARE(t.line_count(), piecewise.line_count());
    QCOMPARE(t.col_count(), piecewise.col_count());
    QCOMPARE(t.screen_text().text(), piecewise.screen_text().text());
    QVERIFY(d.ops.size() <= 1 + 2 * 11);
}

void TestTerminal::burstSplitAnywhereDrawsTheSame()
{
    // Lines that wrap with a caret pair at the 79th column, CR and LF among
    // them, high bytes, and more than a screen after typed text, so a clearing
    // falls inside the burst: however the bytes are split across reads, the
    // display ends with what a piece-by-piece drawing leaves, the columns and
    // lines agree, and the transcript holds every piece.
    QByteArray burst;
    for (int line = 0; line < 33; ++line) {
        burst.append(QByteArray(78 - line % 3, char('A' + line % 26)));
        burst.append(line % 2 ? "\x01\r\n" : "\xB0\xFF\x7F");
    }
    burst.append("end\x1B");
    DumbTerminal piecewise;
    RecordingDisplay expected;
    typedRun(piecewise, expected, 5);
    for (char c : burst)
        piecewise.drawReceived(QByteArray(1, c), expected);
    QVERIFY(expected.ops.contains("clear"));

    for (qsizetype at = 0; at <= burst.size(); ++at) {
        DumbTerminal t;
        RecordingDisplay d;
        typedRun(t, d, 5);
        t.drawReceived(burst.left(at), d);
        t.drawReceived(burst.mid(at), d);
        const QByteArray where = "split at " + QByteArray::number(at);
        QVERIFY2(d.lines == expected.lines, where.constData());
        QVERIFY2(t.col_count() == piecewise.col_count(), where.constData());
        QVERIFY2(t.line_count() == piecewise.line_count(), where.constData());
        QVERIFY2(t.screen_text().text() == piecewise.screen_text().text(), where.constData());
    }
}

void TestTerminal::receivedBytesShownByTheRule()
{
    // Every byte value, alone and in one block: below 32 a caret pair, above
    // that its OEM glyph; in the receive box's form CR is a line break.
    QByteArray all;
    QString text;
    QString lines;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
        const QString one = b < 32 ? QStringLiteral("^") + QChar(char16_t(b + 64)) : QString(oemGlyph(quint8(b)));
        QCOMPARE(receivedText(QByteArray(1, char(b))), one);
        text += one;
        lines += b == '\r' ? QStringLiteral("\n") : one;
    }
    QCOMPARE(receivedText(all), text);
    QCOMPARE(receivedLines(all), lines);
    QCOMPARE(receivedText(all).mid(0, 4), QStringLiteral("^@^A"));
    QCOMPARE(receivedText(QByteArray("\x7F\x80\xFF", 3)), QString(QChar(0x2302)) + QChar(0x00C7) + QChar(0x00A0));
    QCOMPARE(receivedLines(QByteArrayLiteral("A\r\nB")), QStringLiteral("A\n^JB"));
    QCOMPARE(receivedText(QByteArray()), QString());
}

void TestTerminal::runsKeepAReceivedFF()
{
    DumbTerminal t;
    RecordingDisplay d;
    t.drawTyped(QStringLiteral("A"), d);
    t.drawTyped(QStringLiteral("B"), d);
    t.drawReceived(QByteArray("\xFFO", 2), d);
    t.drawReceived(QByteArray("K\xFF", 2), d);
    t.drawTyped(QString(QChar(0x00A0)), d);  // Alt+255 typed: the same glyph, typed
    const QList<ScreenText::Run> expected = {
        {Kind::Typed, "AB"},
        {Kind::Received, QString(QChar(0x00A0)) + "OK" + QChar(0x00A0)},
        {Kind::Typed, QString(QChar(0x00A0))},
    };
    QCOMPARE(t.screen_text().runs(), expected);

    t.clear(d);
    QVERIFY(t.screen_text().isEmpty());
    QCOMPARE(t.col_count(), 0);
    QCOMPARE(t.line_count(), 1);
}

void TestTerminal::screenTextKeepsTheNewest()
{
    // A reader that streams while a key is typed now and then: past the limit
    // the oldest quarter goes, whole runs and then the front of the first one
    // kept; the newest text stays as it was shown, each run of its kind.
    DumbTerminal t;
    RecordingDisplay d;
    QString all;
    const QByteArray burst = QByteArray(60000, 'r') + "\r";
    for (int i = 0; i < 40; ++i) {
        t.drawTyped(QStringLiteral("k"), d);
        t.drawReceived(burst, d);
        all += QStringLiteral("k") + receivedText(burst);
    }
    const ScreenText& s = t.screen_text();
    const qsizetype size = s.text().size();
    QVERIFY2(size <= ScreenText::TextLimit && size >= ScreenText::TextLimit * 3 / 4, qPrintable(QString::number(size)));
    QCOMPARE(s.text(), all.right(size));
    QCOMPARE(s.runs().last(), (ScreenText::Run{Kind::Received, receivedText(burst)}));
    QCOMPARE(s.runs()[s.runs().size() - 2], (ScreenText::Run{Kind::Typed, QStringLiteral("k")}));
    QCOMPARE(s.runs().first().kind, Kind::Received);

    t.clear(d);
    QVERIFY(s.isEmpty());
    t.drawTyped(QStringLiteral("x"), d);
    QCOMPARE(s.text(), QStringLiteral("x"));
}

void TestTerminal::printoutBoldFollowsTheRuns()
{
    DumbTerminal t;
    RecordingDisplay d;
    t.drawTyped(QStringLiteral("A"), d);
    t.drawTyped(QStringLiteral("B"), d);
    t.drawReceived(QByteArray("\xFFOK", 3), d);
    t.drawTyped(QStringLiteral("^M"), d);
    test::RecordingPrinter p;
    QVERIFY(DOPRINT(t.screen_text(), p));
    const QString nbsp(QChar(0x00A0));
    QCOMPARE(p.calls(), (QStringList{"font letter gothic 12 bold", "text AB", "font letter gothic 12 regular",
                                     "text " + nbsp + "OK", "font letter gothic 12 bold", "text ^M", "end"}));

    // A transcript that starts with received text prints it regular.
    ScreenText received;
    received.append(Kind::Received, QStringLiteral("OK"));
    test::RecordingPrinter q;
    QVERIFY(DOPRINT(received, q));
    QCOMPARE(q.calls(), (QStringList{"font letter gothic 12 bold", "font letter gothic 12 regular", "text OK", "end"}));
}

void TestTerminal::printoutLinesOf80Characters()
{
    ScreenText s;
    const QString typed(70, QLatin1Char('t'));
    const QString received(100, QLatin1Char('r'));
    s.append(Kind::Typed, typed);
    s.append(Kind::Received, received);
    test::RecordingPrinter p;
    QVERIFY(DOPRINT(s, p));
    QCOMPARE(p.calls(), (QStringList{"font letter gothic 12 bold", "text " + typed, "font letter gothic 12 regular",
                                     "text " + QString(10, 'r'), "newline", "text " + QString(80, 'r'), "newline",
                                     "text " + QString(10, 'r'), "end"}));
}

void TestTerminal::printerFailureIsReported()
{
    ScreenText s;
    s.append(Kind::Typed, QStringLiteral("A"));
    FailingPrinter p;
    QVERIFY(!DOPRINT(s, p));
    QCOMPARE(p.calls().last(), QStringLiteral("end"));
}

void TestTerminal::keyboardComposedCharacterAfterAltCode()
{
    // Alt, keypad 6 and 5, Alt up: "A" goes out once. The character the system
    // composes from the same keys is discarded; a real key after it is not.
    KeyboardState st;
    TerminalKeyboard k(st, Echo::Embedded);
    const auto kp = Qt::AltModifier | Qt::KeypadModifier;
    QVERIFY(k.keyDown(Qt::Key_Alt, Qt::AltModifier, true, 0x85).swallow);
    QVERIFY(k.keyDown(Qt::Key_6, kp, true, 0x85).swallow);
    QVERIFY(k.keyDown(Qt::Key_Right, kp, true, 0x85).swallow);  // Num Lock off: 6 as well
    const KeyResult up = k.keyUp(Qt::Key_Alt, true);
    QCOMPARE(up.send, QByteArray("B"));
    QCOMPARE(up.show, QStringLiteral("B"));
    const KeyResult composed = k.keyPress(QLatin1Char('B'), true);
    QVERIFY(composed.swallow);
    QVERIFY(composed.send.isEmpty());
    QCOMPARE(k.keyPress(QLatin1Char('x'), true).send, QByteArray("x"));

    // No composed character (X11): the next key goes out.
    QVERIFY(k.keyDown(Qt::Key_Alt, Qt::AltModifier, true, 0x85).swallow);
    QVERIFY(k.keyDown(Qt::Key_6, kp, true, 0x85).swallow);
    QVERIFY(k.keyDown(Qt::Key_5, kp, true, 0x85).swallow);
    QCOMPARE(k.keyUp(Qt::Key_Alt, true).send, QByteArray("A"));
    QVERIFY(!k.keyDown(Qt::Key_X, Qt::NoModifier, true, 0x85).swallow);
    QCOMPARE(k.keyPress(QLatin1Char('x'), true).send, QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestTerminal)
#include "tst_terminal.moc"
