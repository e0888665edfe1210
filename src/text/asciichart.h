#pragma once

#include <QString>
#include <QStringList>

namespace orv {

/// One cell of the ASCII chart: the code in decimal ("000"), a blank, in two
/// upper-case hexadecimal digits, a blank, the glyph, a blank. Codes 0 to 31
/// show their glyph in caret notation ("013 0D ^M "); the others show their
/// OEM glyph ("065 41 A ").
QString asciiChartCell(int code);

/// The 32 rows of the chart: column c holds codes 32c to 32c + 31 from top to
/// bottom, so row r (0 to 31) reads the cells of r, r + 32, ... r + 224
/// (73 characters).
QStringList asciiChartRows();

/// The lines the chart screen prints: one empty line, then the 32 rows.
QStringList asciiChartLines();

}  // namespace orv
