#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orv {

class Screen;
struct ScreenRow;
struct Services;

/// Builds a screen from its row of the screen table.
using ScreenFactory = std::function<Screen*(Services& services, const ScreenRow& row, QWidget* parent)>;

/// One entry of the menu and everything needed to build and show its screen:
/// the caption of the entry, the container (the screen's object name), its
/// screen code (cur_screen), whether the receive tick (Timer3) runs while it is
/// shown, the factory that builds it and, where it is not the caption, the
/// heading over the screen. Each fact is stated here only; the screen takes its
/// name and heading from the row it is built from.
struct ScreenRow {
    QString caption;
    QString container;
    int code = 0;
    bool receiveTick = false;
    ScreenFactory make;
    QString heading = {};

    /// The text over the screen: the heading, or the caption when it has none.
    QString headingText() const { return heading.isEmpty() ? caption : heading; }
};

/// The factory of a screen class that takes (Services&, const ScreenRow&, QWidget* parent).
template <class S>
Screen* makeScreen(Services& services, const ScreenRow& row, QWidget* parent)
{
    return new S(services, row, parent);
}

}  // namespace orv
