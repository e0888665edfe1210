// The ASCII Chart: the rows exactly, the OEM glyphs of the upper half, and the
// screen that prints it afresh at each showing.

#include "rig.h"
#include "screens/asciichartscreen.h"
#include "text/asciichart.h"
#include "text/oemglyphs.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

using namespace orv;
using namespace orv::test;

// Checks the chart from its smallest piece outwards: single cells, whole rows, the glyph table
// behind the upper half, and at last the text a screen really holds. The expected cells and rows
// are written out as literals, so the text functions are compared with fixed values before their
// own output serves as the reference for the column and screen checks. Qt Test runs each slot
// whose name ends in _data first, then calls its partner once per table row. The slots share no
// state; the one that needs a window builds its own.
class TestAsciiChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cells_data();
    void cells();
    void rows_data();
    void rows();
    void everyRowHas73Characters();
    void upperHalfIsCodePage437();
    void receivedBytes_data();
    void receivedBytes();
    void screenPrintsOneChartEachTime();
};

void TestAsciiChart::cells_data()
{
    // Column names and types here must match the QFETCH lines of cells(), which look them up by
    // name at run time.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("cell");
    QTest::newRow("NUL") << 0 << "000 00 ^@ ";
    QTest::newRow("1") << 1 << "001 01 ^A ";
    QTest::newRow("CR") << 13 << "013 0D ^M ";
    QTest::newRow("31") << 31 << "031 1F ^_ ";
    // Three blanks end this cell: the separator after the hex code, the character itself, and the
    // trailing blank each cell has.
    QTest::newRow("blank") << 32 << "032 20   ";
    QTest::newRow("A") << 65 << "065 41 A ";
    QTest::newRow("127") << 127 << QStringLiteral("127 7F \u2302 ");
    QTest::newRow("255") << 255 << QStringLiteral("255 FF \u00A0 ");
}

void TestAsciiChart::cells()
{
    QFETCH(int, code);
    QFETCH(QString, cell);
    QCOMPARE(asciiChartCell(code), cell);
}

void TestAsciiChart::rows_data()
{
    QTest::addColumn<int>("line");  // as printed: line 0 is the empty first line
    QTest::addColumn<QString>("text");
    QTest::newRow("first line empty") << 0 << "";
    QTest::newRow("row 1") << 1
                           << QStringLiteral("000 00 ^@ 032 20   064 40 @ 096 60 ` 128 80 \u00C7 160 A0 \u00E1 "
                                             "192 C0 \u2514 224 E0 \u03B1 ");
    QTest::newRow("row 14") << 14
                            << QStringLiteral("013 0D ^M 045 2D - 077 4D M 109 6D m 141 8D \u00EC 173 AD \u00A1 "
                                              "205 CD \u2550 237 ED \u03C6 ");
    QTest::newRow("row 32") << 32
                            << QStringLiteral("031 1F ^_ 063 3F ? 095 5F _ 127 7F \u2302 159 9F \u0192 191 BF \u2510 "
                                              "223 DF \u2580 255 FF \u00A0 ");
}

void TestAsciiChart::rows()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    const QStringList lines = asciiChartLines();
    // A failed QCOMPARE returns from the slot, so a list that is too short never reaches the index
    // below.
    QCOMPARE(lines.size(), 33);
    QCOMPARE(lines[line], text);
}

void TestAsciiChart::everyRowHas73Characters()
{
    const QStringList rows = asciiChartRows();
    QCOMPARE(rows.size(), 32);
    for (int r = 0; r < 32; ++r) {
        // Codes 0 to 31 take two characters in caret notation, so the first cell is 10 wide and
        // the other seven are 9: 10 + 7 * 9 = 73.
        QCOMPARE(rows[r].size(), 73);
        // Column c of row r is the code 32c + r.
        for (int c = 1; c < 8; ++c) {
            const int code = 32 * c + r;
            // For r = 13 and c = 2 the code is 77 and the cell starts at 10 + 9 = 19, giving "077
            // 4D M ".
            QCOMPARE(rows[r].mid(10 + 9 * (c - 1), 9), asciiChartCell(code));
        }
    }
}

void TestAsciiChart::upperHalfIsCodePage437()
{
    // Spot checks across the table: letters, box drawing, Greek, symbols.
    const QList<std::pair<int, char16_t>> glyphs = {
        {0x80, 0x00C7}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0xA9, 0x2310}, {0xB0, 0x2591},
        {0xBA, 0x2551}, {0xC5, 0x253C}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5},
        {0xF0, 0x2261}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0x7F, 0x2302},
    };
    for (const auto& [byte, unicode] : glyphs)
        QCOMPARE(oemGlyph(static_cast<unsigned char>(byte)), QChar(unicode));
    // Stops before 127, which has a glyph of its own (U+2302, in the list above) instead of its
    // ASCII meaning.
    for (int b = 32; b < 127; ++b)
        QCOMPARE(oemGlyph(static_cast<unsigned char>(b)), QChar(char16_t(b)));
    // Every byte from 128 on has a glyph of its own.
    QSet<QChar> seen;
    for (int b = 128; b < 256; ++b)
        seen.insert(oemGlyph(static_cast<unsigned char>(b)));
    // A set drops duplicates, so 128 entries from 128 bytes means no two share a glyph.
    QCOMPARE(seen.size(), 128);
    QCOMPARE(oemText(QByteArray::fromHex("41b0e0")), QStringLiteral("A\u2591\u03B1"));
}

void TestAsciiChart::receivedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // The explicit length keeps the leading NUL; without it the array would end there and be
    // empty.
    QTest::newRow("control bytes in caret notation") << QByteArray("\0\x01\r\x1f", 4) << "^@^A^M^_";
    QTest::newRow("printable ASCII unchanged") << QByteArray(" Az~") << " Az~";
    QTest::newRow("127 and the upper half as OEM glyphs")
        << QByteArray("\x7f\x80\x9f\xb0\xff") << QStringLiteral("\u2302\u00C7\u0192\u2591\u00A0");
    QTest::newRow("mixed") << QByteArray("\x02ID\x81\x03") << QStringLiteral("^BID\u00FC^C");
    QTest::newRow("empty") << QByteArray() << "";
}

void TestAsciiChart::receivedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(receivedText(bytes), shown);
}

void TestAsciiChart::screenPrintsOneChartEachTime()
{
    Rig rig;
    auto* chart = qobject_cast<AsciiChartScreen*>(rig.window->screen(QStringLiteral("asciichart")));
    QVERIFY(chart);
    QPlainTextEdit* surface = chart->surface();
    QVERIFY(surface->isReadOnly());
    QVERIFY(surface->font().bold());
    QCOMPARE(surface->font().pointSizeF(), 8.25);
    // The columns line up: every row is as wide as every other.
    const QFontMetricsF metrics(surface->font());
    const QStringList rows = asciiChartRows();
    const qreal width = metrics.horizontalAdvance(rows[0]);
    for (const QString& row : rows)
        QVERIFY2(qAbs(metrics.horizontalAdvance(row) - width) < 1.0, qPrintable(row));
    const QStringList expected = asciiChartLines();
    // Line by line from the document: its plain text would turn the no-break
    // space of code 255 into a blank.
    auto printed = [surface] {
        QStringList lines;
        // Each printed line is a text block, the empty first one included, so the list compares
        // directly with asciiChartLines().
        for (QTextBlock b = surface->document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    };
    // The second click comes with the chart already printed; a chart appended to the first would
    // give more lines than expected and fail.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(rig.window->menuEntry(12), Qt::LeftButton);
        QCOMPARE(rig.state.cur_screen, 10);
        QVERIFY(surface->isVisible());
        QCOMPARE(printed(), expected);
    }
}

QTEST_MAIN(TestAsciiChart)
#include "tst_asciichart.moc"
