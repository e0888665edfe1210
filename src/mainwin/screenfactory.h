#pragma once

#include "mainwin/services.h"

class QWidget;

namespace orv {

class Screen;

/// Creates the screen of a menu index (0 to 13). Every screen has its own class;
/// this is the one place that knows them all.
Screen* createScreen(int index, Services& services, QWidget* parent);

}  // namespace orv
