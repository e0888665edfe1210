// A reader that answers just after the time it is allowed, end to end: orv-sim
// on a pseudo-terminal with readers at 3 and 10, the one at 3 starting each
// answer late. Find Readers in the window and orvctl's scan and identify
// batches never credit the late answer of 3 to the address asked after it.

#include "app/program.h"
#include "screens/readerlist.h"
#include "simprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {
const QString Ident = QStringLiteral("W READER 1");

QStringList simOptions(int lateMs)
{
    return {QStringLiteral("--network"),
            QStringLiteral("--address"),
            QStringLiteral("3,10"),
            QStringLiteral("--baud"),
            QStringLiteral("19200"),
            QStringLiteral("--ident"),
            Ident,
            QStringLiteral("--reply-delay"),
            QStringLiteral("3:%1").arg(lateMs)};
}

/// orvctl on the simulator's line in Network Mode On at 19200 baud: its exit
/// status and its JSON rows.
struct Run {
    int status = -1;
    QList<QJsonObject> rows;
    QByteArray err;
};

Run orvctl(const SimProcess& sim, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ORVCTL_PATH),
            QStringList{QStringLiteral("--port"), sim.device, QStringLiteral("--network"), QStringLiteral("on"),
                        QStringLiteral("--baud"), QStringLiteral("19200"), QStringLiteral("--json"),
                        QStringLiteral("--quiet")}
                + args);
    Run r;
    if (!p.waitForFinished(90'000)) {
        p.kill();
        p.waitForFinished();
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = p.readAllStandardError();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            r.rows << QJsonDocument::fromJson(line).object();
    }
    return r;
}

/// The addresses of the rows that are ok.
QList<int> okAddresses(const Run& r)
{
    QList<int> out;
    for (const QJsonObject& row : r.rows) {
        if (row.value(QStringLiteral("ok")).toBool())
            out << row.value(QStringLiteral("address")).toInt();
    }
    return out;
}

QList<int> rowAddresses(const Run& r)
{
    QList<int> out;
    for (const QJsonObject& row : r.rows)
        out << row.value(QStringLiteral("address")).toInt();
    return out;
}
}  // namespace

class TestLateReply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findReaders_data();
    void findReaders();
    void orvctlBatches_data();
    void orvctlBatches();
};

void TestLateReply::findReaders_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::newRow("in time") << 40;
    QTest::newRow("just after the limit") << 120;
}

// The window's Find Readers lists the readers that are there, each at its own
// address. Whether it lists 3 depends on whether its answer came in time for
// the program: when the program gave up on it (and said on the line that it
// discarded what came after), 3 is not listed at all.
void TestLateReply::findReaders()
{
    QFETCH(int, lateMs);
    SimProcess sim(simOptions(lateMs));
    QVERIFY2(!sim.device.isEmpty(), qPrintable(sim.openFailure()));
    PortMap ports;
    ports.setDevice(1, sim.device);
    // Before the program: it notes the port's closing as it ends.
    QStringList notes;
    DesktopProgram desktop(ports);
    connect(&desktop.tap, &PortTap::lineEvent, this, [&](const LineEvent& e) {
        if (e.dir == LineEvent::Dir::Event)
            notes << e.note;
    });
    MainWindow& window = desktop.program.window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* on = window.findChild<QRadioButton*>(QStringLiteral("Option2"));
    auto* baud = window.findChild<QRadioButton*>(QStringLiteral("Option21"));
    QVERIFY(on && baud);
    on->click();
    baud->click();
    QVERIFY(desktop.state.comopen);

    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        hung = true;
        window.close();
    });
    watchdog.start(120'000);
    window.findChild<QPushButton*>(QStringLiteral("findReaders"))->click();
    watchdog.stop();
    QVERIFY2(!hung, "the search did not end");

    auto* list = window.findChild<QListWidget*>(QStringLiteral("foundReaders"));
    QVERIFY(list);
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    const QString late = QStringLiteral("bytes discarded: arrived after address 3 timed out");
    const bool gaveUp = std::any_of(notes.cbegin(), notes.cend(), [&](const QString& n) { return n.endsWith(late); });
    if (lateMs == 40)
        QVERIFY2(!gaveUp, qPrintable(notes.join(QLatin1Char('|'))));
    // On a quiet machine the program gives up on 3 at 100 ms; a machine so
    // busy that the program looks later than the answer takes it in time.
    if (lateMs == 120 && !gaveUp)
        qWarning("the late answer of 3 came before the program gave up on it");
    const QStringList expected =
        gaveUp ? QStringList{"Address 10: " + Ident} : QStringList{"Address 3: " + Ident, "Address 10: " + Ident};
    QCOMPARE(rows, expected);
    window.close();
}

void TestLateReply::orvctlBatches_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::newRow("in time") << 40;
    QTest::newRow("just after the limit") << 120;
    QTest::newRow("well after the limit") << 180;
}

// orvctl: a scan over 2 to 4 and an identify batch over 2, 3, 4 and 11, 10
// never report the address after 3 (or after 10) as answering.
void TestLateReply::orvctlBatches()
{
    QFETCH(int, lateMs);
    SimProcess sim(simOptions(lateMs));
    QVERIFY2(!sim.device.isEmpty(), qPrintable(sim.openFailure()));

    const Run scan = orvctl(sim, {QStringLiteral("scan"), QStringLiteral("--from"), QStringLiteral("2"),
                                  QStringLiteral("--to"), QStringLiteral("4")});
    QVERIFY2(scan.status == 0 || scan.status == 1, scan.err.constData());
    QVERIFY2(!okAddresses(scan).contains(2) && !okAddresses(scan).contains(4), scan.err.constData());
    if (lateMs == 40)
        QCOMPARE(okAddresses(scan), QList<int>{3});

    const Run ident =
        orvctl(sim, {QStringLiteral("--address"), QStringLiteral("2,3,4,10,11"), QStringLiteral("identify")});
    QCOMPARE(rowAddresses(ident), (QList<int>{2, 3, 4, 10, 11}));
    const QList<int> ok = okAddresses(ident);
    QVERIFY2(!ok.contains(2) && !ok.contains(4) && !ok.contains(11), qPrintable(QString::number(ok.size())));
    QVERIFY(ok.contains(10));
    if (lateMs == 40)
        QCOMPARE(ok, (QList<int>{3, 10}));
    if (lateMs == 180)
        QCOMPARE(ok, QList<int>{10});
    for (const QJsonObject& row : ident.rows) {
        if (row.value(QStringLiteral("ok")).toBool())
            QCOMPARE(row.value(QStringLiteral("ident")).toString(), Ident);
    }
}

QTEST_MAIN(TestLateReply)
#include "tst_latereply.moc"
