#pragma once

#include "widgets/screenrow.h"

#include <QList>

namespace orv {

/// The menu in menu order: index 0 is entry number 1.
using ScreenTable = QList<ScreenRow>;

}  // namespace orv
