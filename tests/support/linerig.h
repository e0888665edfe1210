#pragma once

#include "link/link.h"
#include "link/linkstate.h"
#include "link/porttap.h"
#include "scriptedprompter.h"
#include "simline.h"
#include "simserialport.h"
#include "virtualpump.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orv::test {

/// Readers on a simulated line: configured for the given network mode, at
/// these addresses, with these faults.
inline sim::Line::Config readers(bool net, QList<int> addresses = {0}, sim::Faults faults = {})
{
    sim::Line::Config c;
    c.netMode = net;
    c.addresses = std::move(addresses);
    c.faults = faults;
    return c;
}

/// Port 1 is the simulated line ("sim1"); ports 2 to 5 name devices that do
/// not exist, so opening them fails like a missing port.
inline PortMap simPorts()
{
    PortMap m;
    m.setDevice(1, QStringLiteral("sim1"));
    for (int n = 2; n <= 5; ++n)
        m.setDevice(n, QStringLiteral("/nonexistent/orv-test-port%1").arg(n));
    return m;
}

/// The link of a program on a simulated line, on virtual time, without any
/// window: state, scripted prompter, the simulated readers and the link over
/// them. StateT is the program's shared state (LinkState for the core; the
/// window's State for the rig with a window).
template <class StateT>
struct BasicLineRig {
    /// openPort: open port 1 as the program does at start-up (a window opens
    /// it itself when it is built).
    explicit BasicLineRig(sim::Line::Config config = {}, bool openPort = true)
        : line(std::move(config)),
          port(
              line, [this] { return pump.nowUs(); }, false),
          link(state, tap, prompter, pump, simPorts())
    {
        pump.addWakeSource([this] { return port.nextDueUs(); });
        if (openPort && link.opencomm())
            state.loading = false;
    }
    BasicLineRig(const BasicLineRig&) = delete;
    BasicLineRig& operator=(const BasicLineRig&) = delete;

    StateT state;
    ScriptedPrompter prompter;
    VirtualPump pump;
    sim::Line line;
    sim::SimSerialPort port;
    /// The program's port behind the line tap, as in the real program.
    PortTap tap{port};
    Link link;

    /// Sets network mode and reader address as the Communication screen would.
    [[nodiscard]] bool setNetwork(bool on, int address)
    {
        state.comm.netModeOn = on;
        state.net_mode = on;
        return setAddressText(QString::number(address));
    }
    [[nodiscard]] bool setAddressText(const QString& text)
    {
        state.comm.addressText = text;
        return true;
    }
    /// The simulated line's network mode follows; the reader is configured, not guessing.
    void setReaderNetMode(bool on) { line.setNetMode(on); }

    /// Bytes the program has written since the last clearWritten().
    QByteArray written() const { return port.written().mid(writtenMark_); }
    /// Forgets what was written, what the readers received and what was shown.
    void clearWritten()
    {
        writtenMark_ = port.written().size();
        line.clearLog();
        prompter.clear();
    }

private:
    qsizetype writtenMark_ = 0;
};

/// The link alone on a simulated line, for tests of the core.
using LineRig = BasicLineRig<LinkState>;

/// Hex text of bytes, for readable comparisons ("85 02 56 03").
inline QByteArray hex(const QByteArray& b)
{
    return b.toHex(' ').toUpper();
}

}  // namespace orv::test
