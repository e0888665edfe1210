#pragma once

#include "widgets/screen.h"

class QPlainTextEdit;

namespace orv {

/// The ASCII Chart screen: all 256 codes in decimal, hexadecimal and glyph,
/// control codes in caret notation, the upper half in the PC's OEM glyphs.
class AsciiChartScreen : public Screen {
    Q_OBJECT
public:
    AsciiChartScreen(Services& services, const ScreenRow& tableRow, QWidget* parent = nullptr);

    /// Each showing draws the chart afresh.
    void afterShow() override { draw(); }

    /// Clears the surface and prints the chart afresh (an empty line, then
    /// the 32 rows).
    void draw();
    /// The read-only, fixed-pitch surface the chart is printed on.
    QPlainTextEdit* surface() const { return surface_; }

private:
    QPlainTextEdit* surface_;
};

}  // namespace orv
