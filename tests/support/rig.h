#pragma once

#include "link/link.h"
#include "app/program.h"
#include "widgets/state.h"
#include "scriptedprompter.h"
#include "simline.h"
#include "simserialport.h"
#include "virtualpump.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QTest>

#include <memory>

namespace orv::test {

/// A complete program on a simulated line, on virtual time: state, scripted
/// prompter, link, the simulated readers and (optionally) the main window.
/// Port 1 is the simulated line ("sim1"); ports 2 to 5 name devices that do
/// not exist, so opening them fails like a missing port.
struct Rig {
    explicit Rig(sim::Line::Config config = {}, bool withWindow = true);
    ~Rig();

    State state;
    ScriptedPrompter prompter;
    VirtualPump pump;
    sim::Line line;
    sim::SimSerialPort port;
    Link link;
    /// The composition root; window points at its main window.
    std::unique_ptr<Program> program;
    MainWindow* window = nullptr;

    /// Sets network mode and reader address through the Communication screen
    /// (or state.comm without a window).
    void setNetwork(bool on, int address);
    void setAddressText(const QString& text);
    /// The simulated line's network mode follows; the reader is configured, not guessing.
    void setReaderNetMode(bool on) { line.setNetMode(on); }

    /// A child of the main window by object name.
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return window ? window->findChild<T*>(name) : nullptr;
    }
    /// Clicks a button by object name (fails the test when it is missing).
    bool click(const QString& name);
    /// Shows a screen by container name directly (no menu checks).
    void show(const QString& container);

    /// Bytes the program has written since the last clearWritten().
    QByteArray written() const { return port.written().mid(writtenMark_); }
    void clearWritten()
    {
        writtenMark_ = port.written().size();
        line.clearLog();
        prompter.clear();
    }

private:
    qsizetype writtenMark_ = 0;
};

/// Hex text of bytes, for readable comparisons ("85 02 56 03").
inline QByteArray hex(const QByteArray& b)
{
    return b.toHex(' ').toUpper();
}

}  // namespace orv::test
