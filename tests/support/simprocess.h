#pragma once

#include "helperwait.h"
#include "link/lineport.h"
#include "link/link.h"
#include "link/linkstate.h"
#include "link/porttap.h"
#include "link/qteventpump.h"
#include "scriptedprompter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace orv::test {

/// The orv-sim program running with the given options, and the link of a
/// program on its pseudo-terminal through the program's real port (LinePort:
/// the QSerialPort adapter, or a serial server's URL with openOn) and Qt event
/// pump. Needs ORV_SIM_PATH (set for every test by orv_test).
struct SimProcess {
    explicit SimProcess(const QStringList& options)
    {
        proc.setProgram(QStringLiteral(ORV_SIM_PATH));
        proc.setArguments(options);
#ifdef Q_OS_LINUX
        // orv-sim ends with the program that started it, also when that is
        // killed (as a test kills a child in the middle of a transfer): left
        // running, it would hold its pseudo-terminal for good.
        proc.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        proc.start();
        if (!proc.waitForStarted(HelperWaitMs) || !proc.waitForReadyRead(HelperWaitMs))
            return;
        device = QString::fromLocal8Bit(proc.readLine()).trimmed();
    }
    ~SimProcess()
    {
        if (link)
            link->closecomm();
        proc.terminate();
        if (!proc.waitForFinished(HelperWaitMs))
            proc.kill();
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    /// Opens port 1 on the simulator's device with the given mode, address and speed.
    bool open(bool net, const QString& address, int baud = 9600)
    {
        return !device.isEmpty() && openOn(device, net, address, baud);
    }
    /// The same on another device for port 1 (a serial server serving the
    /// simulator's device: tcp://... or rfc2217://...).
    bool openOn(const QString& portDevice, bool net, const QString& address, int baud = 9600)
    {
        ports.setDevice(1, portDevice);
        link = std::make_unique<Link>(state, tap, prompter, pump, ports);
        state.comm.netModeOn = net;
        state.comm.addressText = address;
        state.comm.baud = baud;
        state.net_mode = net;
        return link->opencomm();
    }

    /// Why open() or openOn() failed, for the message of a failing test: the
    /// device orv-sim named (none when it did not start or print it), the
    /// port's error and what orv-sim wrote on its error output.
    QString openFailure()
    {
        return QStringLiteral("device \"%1\", port error \"%2\", orv-sim %3, its errors \"%4\"")
            .arg(device, port.errorString(),
                 proc.state() == QProcess::Running ? QStringLiteral("running")
                                                   : QStringLiteral("ended with %1").arg(proc.exitCode()),
                 QString::fromLocal8Bit(proc.readAllStandardError()).trimmed());
    }

    /// The frames orv-sim reports received (hex), once at least count have come
    /// (or after HelperWaitMs). It waits for frames that are due; that nothing
    /// more came is shown by a frame written afterwards arriving next, not by
    /// asking for one more than came.
    QStringList received(int count)
    {
        QElapsedTimer t;
        t.start();
        while (rx.size() < count && t.elapsed() < HelperWaitMs) {
            proc.waitForReadyRead(100);
            readLines();
        }
        return rx;
    }

    /// Ends orv-sim (if its line has not ended it already) and collects what
    /// it printed: every frame received, and the access records and schedules
    /// its readers hold at the end when it runs with --dump-records.
    void finish()
    {
        if (link)
            link->closecomm();
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            if (!proc.waitForFinished(HelperWaitMs))
                proc.kill();
        }
        readLines();
    }

    /// Takes the complete lines orv-sim has printed: RX frames into rx, REC
    /// records into records, SCH schedules into schedules.
    void readLines()
    {
        while (proc.canReadLine()) {
            const QString line = QString::fromLocal8Bit(proc.readLine()).trimmed();
            if (line.startsWith(QLatin1String("RX ")))
                rx << line.mid(3);
            else if (line.startsWith(QLatin1String("IN ")))
                in.append(QByteArray::fromHex(line.mid(3).toLatin1()));
            else if (line.startsWith(QLatin1String("TX ")))
                out.append(QByteArray::fromHex(line.mid(3).toLatin1()));
            else if (line.startsWith(QLatin1String("REC ")))
                records << QByteArray::fromHex(line.section(QLatin1Char(' '), 2).toLatin1());
            else if (line.startsWith(QLatin1String("SCH ")))
                schedules << line.section(QLatin1Char(' '), 2).toLatin1();
        }
    }

    QProcess proc;
    QString device;
    LinkState state;
    QtEventPump pump;
    ScriptedPrompter prompter;
    LinePort port;
    /// The program's port as the program sees it, behind the line tap.
    PortTap tap{port};
    PortMap ports;
    std::unique_ptr<Link> link;
    QStringList rx;
    QByteArray in;   ///< every byte the reader read from the line, in order
    QByteArray out;  ///< every byte the reader sent, in order
    QList<QByteArray> records;
    /// "<number> <days and associated schedule, as the reader keeps them>"
    QList<QByteArray> schedules;
};

}  // namespace orv::test
