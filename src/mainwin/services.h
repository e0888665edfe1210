#pragma once

#include "link/eventpump.h"
#include "link/link.h"
#include "link/prompter.h"
#include "mainwin/state.h"

#include <QString>

#include <functional>

class QWidget;

namespace orv {

class Screen;

/// What screens and windows are handed: the shared state, the link and the seams.
struct Services {
    State& state;
    Link& link;
    Prompter& prompter;
    EventPump& pump;
    /// A screen by its container name ("com", "qnparam", ...), for the few places
    /// where one screen reads another's field; nullptr when unknown.
    std::function<Screen*(const QString& container)> screen;
    /// The main window, parent of the secondary windows.
    QWidget* window = nullptr;
};

}  // namespace orv
