#include "screens/asciichartscreen.h"

#include "text/asciichart.h"
#include "widgets/fonts.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orv {

AsciiChartScreen::AsciiChartScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent),
      surface_(new QPlainTextEdit(this))
{
    growWithWindow();
    surface_->setObjectName(QStringLiteral("asciichart_surface"));
    surface_->setAccessibleName(QStringLiteral("ASCII Chart"));
    surface_->setReadOnly(true);
    // Selectable, so a technician can copy a code from it.
    surface_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    surface_->setLineWrapMode(QPlainTextEdit::NoWrap);
    surface_->setFrameShape(QFrame::NoFrame);
    surface_->setFont(fixedFont(QStringLiteral("Courier New"), 8.25, true));
    body()->addWidget(surface_, 1);
}

void AsciiChartScreen::draw()
{
    // Bytes 128 to 255 show their OEM glyphs: the chart maps them itself, so
    // the surface needs no font of that character set.
    surface_->clear();
    surface_->setPlainText(asciiChartLines().join(QLatin1Char('\n')));
    surface_->moveCursor(QTextCursor::Start);
}

}  // namespace orv
