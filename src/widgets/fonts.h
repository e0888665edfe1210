#pragma once

#include <QFont>
#include <QString>

namespace orv {

/// A fixed-pitch font: the named face when it is installed, else the
/// system's fixed-pitch font, at the given size and weight.
QFont fixedFont(const QString& family, qreal pointSize, bool bold = false);

}  // namespace orv
