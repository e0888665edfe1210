#pragma once

#include "app/program.h"
#include "linerig.h"
#include "recordingprinter.h"
#include "widgets/state.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QTest>

#include <memory>

namespace orv::test {

/// A complete program on a simulated line, on virtual time: the line rig with
/// the window's state and (optionally) the main window, shown offscreen.
struct Rig : BasicLineRig<State> {
    explicit Rig(sim::Line::Config config = {}, bool withWindow = true);
    ~Rig();

    /// The composition root; window points at its main window.
    std::unique_ptr<Program> program;
    MainWindow* window = nullptr;
    /// Every print job of the program, recorded: no test reaches a real printer.
    PrintJobs prints;

    /// Sets network mode and reader address through the Communication screen
    /// (or state.comm without a window); false when a control is missing.
    [[nodiscard]] bool setNetwork(bool on, int address);
    [[nodiscard]] bool setAddressText(const QString& text);

    /// A child of the main window by object name.
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return window ? window->findChild<T*>(name) : nullptr;
    }
    /// Clicks a button by object name; false when it is missing.
    [[nodiscard]] bool click(const QString& name);
    /// Shows a screen by container name directly (no menu checks); false when
    /// no screen has that container.
    [[nodiscard]] bool show(const QString& container);
};

/// A program set up to talk to the readers of a line: the Communication screen
/// in the line's network mode and at programAddress, the screen of container
/// shown (none when empty), and nothing written or shown yet. A step that finds
/// no control fails the running test.
struct ScreenRig : Rig {
    ScreenRig(sim::Line::Config readers, int programAddress, const QString& container = {});
};

/// Sets a line edit's text by object name; false when it is missing.
[[nodiscard]] bool type(Rig& rig, const char* field, const QString& text);
/// Checks a radio button by object name; false when it is missing.
[[nodiscard]] bool choose(Rig& rig, const char* option);
/// Sets a check box's state by object name; false when it is missing.
[[nodiscard]] bool tick(Rig& rig, const char* box, Qt::CheckState state = Qt::Checked);

}  // namespace orv::test
