/*
 * Builds the character chart as text, with glyphs from the received-text conversion, so codes 10
 * and 13 read ^J and ^M and never break a row.
 */
#include "text/asciichart.h"

#include "text/oemglyphs.h"

namespace orv {

QString asciiChartCell(int code)
{
    const QString glyph = receivedText(QByteArray(1, char(code)));
    const QLatin1Char blank(' ');
    return QString::number(code).rightJustified(3, QLatin1Char('0')) + blank
           + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')) + blank + glyph + blank;
}

QStringList asciiChartRows()
{
    QStringList rows;
    rows.reserve(32);
    // These rows must exist before the next loop indexes them: code 65 joins row 65 % 32 = 1.
    for (int r = 0; r < 32; ++r)
        rows << asciiChartCell(r);
    // Column by column, codes 32 to 255 in ascending order.
    for (int code = 32; code < 256; ++code)
        rows[code % 32] += asciiChartCell(code);
    return rows;
}

QStringList asciiChartLines()
{
    return QStringList{QString()} + asciiChartRows();
}

}  // namespace orv
