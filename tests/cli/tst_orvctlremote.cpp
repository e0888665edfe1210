// orvctl over a remote line: the built program against orv-sim's readers
// served by a real ser2net (greeting each connection with a banner), behind
// a proxy that delays each direction by half a 300 ms round trip. Over
// RFC 2217 the latency is measured at the open, over raw TCP it is given in
// the URL (the proxy takes the connect itself at once, so the connect's round
// trip is the loopback's). The banner never counts as a reply: the first
// address of a batch is found. Identification, a scan, an access list
// download with verify and an upload; and, in a test of its own, a download of
// 100 records with verify.

#include "delayproxy.h"
#include "files/accesslist.h"
#include "orvctlrun.h"
#include "ser2net.h"
#include "simprocess.h"
#include "skip.h"
#include "tempfiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

constexpr int RoundTripMs = 300;
/// What ser2net sends each connection first (19 bytes, as YAML writes it).
const QString Banner = QStringLiteral("remote line ready\\r\\n");
constexpr int BannerBytes = 19;

using Run = orv::test::OrvctlRun;

/// orvctl with JSON rows and no progress, on port, given at most limitMs.
Run orvctl(const QString& port, const QStringList& args, int limitMs)
{
    return orv::test::runOrvctl(QStringLiteral(ORVCTL_PATH),
                                QStringList{QStringLiteral("--port"), port, QStringLiteral("--network"),
                                            QStringLiteral("on"), QStringLiteral("--json"), QStringLiteral("--quiet")}
                                    + args,
                                limitMs);
}

QString text(const Run& r)
{
    return QString::fromUtf8(r.out + r.err);
}

/// The notes of a trace file, in order.
QStringList traceNotes(const QString& path)
{
    QFile f(path);
    QStringList notes;
    if (!f.open(QIODevice::ReadOnly))
        return notes;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("event"))
            notes << o.value(QStringLiteral("note")).toString();
    }
    return notes;
}

/// An access list of n records: IDs 1001 on, schedules 1 to 50, named.
QByteArray accessList(int n, QByteArray* uploaded)
{
    QByteArray list;
    for (int i = 0; i < n; ++i) {
        const QByteArray id = QByteArray::number(1001 + i);
        const int schedule = 1 + i % 50;
        list += access::formLine(id, "HOLDER " + id, QByteArray::number(schedule).rightJustified(2, '0'));
        *uploaded += access::uploadLine(id.leftJustified(8, ' '), schedule);
    }
    return list;
}

/// orv-sim with readers at 1 and 2 (records dumped at the end), ser2net
/// serving it with a banner, and the proxy in front of the kind of server.
struct RemoteLine {
    explicit RemoteLine(bool rfc2217)
        : sim({QStringLiteral("--network"), QStringLiteral("--address"), QStringLiteral("1,2"),
               QStringLiteral("--dump-records")}),
          server(sim.device, Banner)
    {
        if (sim.device.isEmpty()) {
            error = QStringLiteral("orv-sim did not start");
            return;
        }
        if (!server.ok()) {
            error = server.error();
            return;
        }
        const QString direct = rfc2217 ? server.rfc2217Url() : server.tcpUrl();
        proxy = std::make_unique<DelayProxy>(direct.section(QStringLiteral("://"), 1), RoundTripMs);
        if (!proxy->ok())
            error = proxy->error();
        else
            url = proxy->url(rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp"))
                  + (rfc2217 ? QString() : QStringLiteral("?latency=%1").arg(RoundTripMs));
    }

    SimProcess sim;
    Ser2Net server;
    std::unique_ptr<DelayProxy> proxy;
    QString url;
    QString error;
};

}  // namespace

class TestOrvctlRemote : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void batch_data();
    void batch();
    void hundredRecords();

private:
    static void skipWithout(const RemoteLine& line);
};

void TestOrvctlRemote::initTestCase()
{
    if (Ser2Net::program().isEmpty())
        ORV_SKIP("ser2net is not installed (scripts/deps.sh installs it with the test dependencies)");
}

void TestOrvctlRemote::skipWithout(const RemoteLine& line)
{
    if (!line.server.ok() || (line.proxy && !line.proxy->ok()))
        ORV_SKIP(qPrintable(line.error));
}

void TestOrvctlRemote::batch_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("rfc2217, latency measured") << true;
    QTest::newRow("tcp, latency in the URL") << false;
}

void TestOrvctlRemote::batch()
{
    QFETCH(bool, rfc2217);
    TempFiles files;
    RemoteLine line(rfc2217);
    skipWithout(line);
    QVERIFY2(line.error.isEmpty(), qPrintable(line.error));

    // The identification; the trace shows the latency used and the banner
    // put aside before the first command.
    const QString trace = files.dir.filePath(QStringLiteral("trace.txt"));
    Run r = orvctl(line.url,
                   {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--trace"), trace,
                    QStringLiteral("identify")},
                   60000);
    QVERIFY2(r.status == 0, qPrintable(text(r)));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(r.rows[0].value(QStringLiteral("ident")).toString(), QStringLiteral("ORV SIMULATED READER W 1.00"));
    const QStringList notes = traceNotes(trace);
    QVERIFY2(notes.size() >= 3, qPrintable(notes.join(QLatin1Char('\n'))));
    QCOMPARE(notes[0], QStringLiteral("open %1 9600,N,8,1").arg(line.url));
    if (rfc2217) {
        static const QRegularExpression measured(
            QStringLiteral("^line latency (\\d+) ms: round trip measured (\\d+) ms$"));
        const QRegularExpressionMatch m = measured.match(notes[1]);
        QVERIFY2(m.hasMatch(), qPrintable(notes[1]));
        QVERIFY2(m.captured(2).toInt() >= RoundTripMs, qPrintable(notes[1]));
    } else {
        QVERIFY2(notes[1].startsWith(
                     QStringLiteral("line latency %1 ms from the device name, round trip measured ").arg(RoundTripMs)),
                 qPrintable(notes[1]));
    }
    QCOMPARE(notes[2], QStringLiteral("%1 bytes discarded: received before the first command").arg(BannerBytes));

    // A scan over 1 to 3 finds the readers at 1 and 2, and no other.
    r = orvctl(line.url,
               {QStringLiteral("scan"), QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("--to"),
                QStringLiteral("3")},
               90000);
    QVERIFY2(r.status == 0 || r.status == 1, qPrintable(text(r)));
    QList<int> found;
    for (const QJsonObject& row : r.rows) {
        if (row.value(QStringLiteral("ok")).toBool())
            found << row.value(QStringLiteral("address")).toInt();
    }
    QVERIFY2(found == (QList<int>{1, 2}), qPrintable(text(r)));

    if (!rfc2217)
        return;
    // 20 records to the reader at 1, read back and compared; then an upload
    // of what it holds.
    QByteArray uploaded;
    const QString list = files.file(QStringLiteral("list.txt"), accessList(20, &uploaded));
    r = orvctl(line.url,
               {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("access"), QStringLiteral("download"),
                list, QStringLiteral("--record-size"), QStringLiteral("8"), QStringLiteral("--verify")},
               120000);
    QVERIFY2(r.status == 0, qPrintable(text(r)));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(), 20);
    QCOMPARE(r.rows[0].value(QStringLiteral("errors")).toInt(), 0);
    QCOMPARE(r.rows[0].value(QStringLiteral("verified")).toBool(), true);

    const QString up = files.dir.filePath(QStringLiteral("up.txt"));
    r = orvctl(
        line.url,
        {QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("access"), QStringLiteral("upload"), up},
        120000);
    QVERIFY2(r.status == 0, qPrintable(text(r)));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(), 20);
    QCOMPARE(files.read(up), uploaded);

    line.sim.finish();
    QCOMPARE(line.sim.records.size(), 20);
}

// 100 records with verify over RFC 2217 at the same round trip: about a
// minute on a quiet machine.
void TestOrvctlRemote::hundredRecords()
{
    TempFiles files;
    RemoteLine line(true);
    skipWithout(line);
    QVERIFY2(line.error.isEmpty(), qPrintable(line.error));
    QByteArray uploaded;
    const QString list = files.file(QStringLiteral("list.txt"), accessList(100, &uploaded));
    const Run r = orvctl(line.url,
                         {QStringLiteral("--address"), QStringLiteral("2"), QStringLiteral("access"),
                          QStringLiteral("download"), list, QStringLiteral("--record-size"), QStringLiteral("8"),
                          QStringLiteral("--pace"), QStringLiteral("answer"), QStringLiteral("--verify")},
                         400000);
    QVERIFY2(r.status == 0, qPrintable(text(r)));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0].value(QStringLiteral("records")).toInt(), 100);
    QCOMPARE(r.rows[0].value(QStringLiteral("errors")).toInt(), 0);
    QCOMPARE(r.rows[0].value(QStringLiteral("verified")).toBool(), true);
    line.sim.finish();
    QCOMPARE(line.sim.records.size(), 100);
}

QTEST_GUILESS_MAIN(TestOrvctlRemote)
#include "tst_orvctlremote.moc"
