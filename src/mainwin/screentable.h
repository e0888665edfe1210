#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace orv {

class Screen;
struct Services;

/// One entry of the menu and everything needed to build and show its screen:
/// the caption, the container (the screen's object name), the screen's set-up
/// procedure, its screen code (cur_screen), whether the receive tick (Timer3)
/// runs while it is shown, and the factory that builds it.
struct ScreenRow {
    QString caption;
    QString container;
    QString procedure;
    int code = 0;
    bool receiveTick = false;
    std::function<Screen*(Services& services, QWidget* parent)> make;
};

/// The menu in menu order: index 0 is entry number 1.
using ScreenTable = QList<ScreenRow>;

/// The factory of a screen class that takes (Services&, QWidget* parent).
template <class S>
Screen* makeScreen(Services& services, QWidget* parent)
{
    return new S(services, parent);
}

}  // namespace orv
