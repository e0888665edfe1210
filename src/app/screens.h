#pragma once

#include "mainwin/screentable.h"

namespace orv {

/// The fourteen screens of the main window, in menu order. Adding a screen is
/// one class and one row here.
ScreenTable screenTable();

}  // namespace orv
