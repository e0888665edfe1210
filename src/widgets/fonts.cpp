/*
 * Builds fixed-pitch fonts, falling back to the system's own when the wanted face is absent.
 */
#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace orv {

QFont fixedFont(const QString& family, qreal pointSize, bool bold)
{
    // Case is ignored, so "courier new" finds "Courier New".
    QFont f = QFontDatabase::families().contains(family, Qt::CaseInsensitive)
                  ? QFont(family)
                  : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

}  // namespace orv
