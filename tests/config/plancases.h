#pragma once

// The table of a setup plan's cases and the run of one row, shared by the
// tests of the setup operations: a plan on a line of one simulated reader at
// address 5, on virtual time; the end, the reason of a refusal, the steps
// written, the text, the messages shown and the exact bytes checked.

#include "config/setupsend.h"
#include "linerig.h"

#include <QTest>

#include <functional>

using PlanFn = std::function<orv::SetupPlan()>;
Q_DECLARE_METATYPE(PlanFn)
Q_DECLARE_METATYPE(orv::SetupEnd)
Q_DECLARE_METATYPE(orv::SetupRefusal)
Q_DECLARE_METATYPE(orv::sim::Faults)

namespace orv::test {

/// The columns of a plan's row: how the line stands, and what must come of it.
inline void addPlanColumns()
{
    QTest::addColumn<PlanFn>("plan");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("address");  // the program's reader address text
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<sim::Faults>("faults");
    QTest::addColumn<QList<bool>>("replies");  // answers to the confirmation
    QTest::addColumn<SetupEnd>("end");
    QTest::addColumn<SetupRefusal>("refusal");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArray>("line");
}

/// Runs the current row's plan and checks what came of it; with pausedMs,
/// also the time the operation paused (a column "pausedMs" of the row).
inline void checkPlanRow(bool pausedMs = false)
{
    QFETCH(PlanFn, plan);
    QFETCH(bool, net);
    QFETCH(QString, address);
    QFETCH(bool, portOpen);
    QFETCH(sim::Faults, faults);
    QFETCH(QList<bool>, replies);
    LineRig rig(readers(net, {5}, faults), portOpen);
    rig.state.loading = false;
    rig.state.comm.netModeOn = net;
    QVERIFY(rig.setAddressText(address));
    rig.prompter.replies = replies;
    rig.clearWritten();
    const int slept = rig.pump.sleepsTotalMs();

    const SetupResult r = runSetup(rig.link, plan());

    QTEST(r.end, "end");
    QTEST(r.refusal, "refusal");
    QTEST(r.sent, "sent");
    QTEST(r.text, "text");
    QTEST(rig.prompter.shown, "shown");
    QFETCH(QByteArray, line);
    QCOMPARE(hex(rig.written()), hex(line));
    if (pausedMs)
        QTEST(rig.pump.sleepsTotalMs() - slept, "pausedMs");
    QVERIFY(rig.prompter.replies.isEmpty());
}

}  // namespace orv::test
