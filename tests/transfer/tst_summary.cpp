// The line monitor's summary of each transfer and clear, on virtual time: it
// ends at the transfer's last byte, whatever time the user then takes to close
// the final message, and it counts every byte the reader sent, the last
// answer's terminator included.

#include "files/accesslist.h"
#include "files/schedule.h"
#include "fulldisk.h"
#include "linerig.h"
#include "link/link.h"
#include "link/porttap.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/logupload.h"
#include "transfer/readerclear.h"
#include "transfer/scheduledownload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
enum class Op { AccessDownload, ScheduleDownload, AccessUpload, LogUpload, Clear };

/// A prompter whose message boxes stay open for a while, as when the user
/// reads the message before clicking OK.
class HoldingPrompter : public ScriptedPrompter {
public:
    void message(const QString& text) override
    {
        ScriptedPrompter::message(text);
        if (pump)
            pump->sleepMs(holdMs);
    }
    VirtualPump* pump = nullptr;
    int holdMs = 0;
};

/// The program's link on a simulated line, its line tap on the virtual clock,
/// every line event recorded, and every byte the readers sent.
struct SummaryRig {
    SummaryRig(bool net, int holdMs)
        : line(readers(net, {net ? 5 : 0})),
          port(
              line, [this] { return pump.nowUs(); }, false),
          link(state, tap, prompter, pump, simPorts())
    {
        prompter.pump = &pump;
        prompter.holdMs = holdMs;
        pump.addWakeSource([this] { return port.nextDueUs(); });
        tap.setClock([this] { return pump.nowUs(); });
        QObject::connect(&tap, &PortTap::lineEvent, [this](const LineEvent& e) { events << e; });
        line.onSend = [this](const QByteArray& bytes) { sent += bytes; };
        if (link.opencomm())
            state.loading = false;
        state.comm.netModeOn = net;
        state.net_mode = net;
        state.comm.addressText = net ? QStringLiteral("5") : QStringLiteral("0");
    }

    LinkState state;
    HoldingPrompter prompter;
    VirtualPump pump;
    sim::Line line;
    sim::SimSerialPort port;
    PortTap tap{port};
    Link link;
    QList<LineEvent> events;
    QByteArray sent;

    /// The index of the only summary event, or -1.
    qsizetype summaryIndex() const
    {
        qsizetype found = -1;
        for (qsizetype i = 0; i < events.size(); ++i) {
            if (events[i].dir == LineEvent::Dir::Event && events[i].note.contains(QStringLiteral(" s, floor "))) {
                if (found >= 0)
                    return -2;
                found = i;
            }
        }
        return found;
    }
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return {};
    return path;
}

/// Runs one operation to its end; returns the messages it showed.
QStringList runOp(SummaryRig& rig, Op op, const QTemporaryDir& dir)
{
    sim::ReaderState& reader = rig.line.reader(rig.state.net_mode ? 5 : 0);
    switch (op) {
    case Op::AccessDownload: {
        reader.recordSize = 10;
        QByteArray list;
        for (int i = 1; i <= 5; ++i)
            list += access::formLine("ID" + QByteArray::number(i), "NAME", QByteArray::number(i));
        rig.prompter.files << writeFile(dir, QStringLiteral("list.txt"), list);
        AccessDownload(rig.state, rig.link, {}).run(QStringLiteral("10"));
        break;
    }
    case Op::ScheduleDownload:
        rig.prompter.files << writeFile(dir, QStringLiteral("sched.txt"),
                                        schedule::templateLine(1) + "\r\n" + schedule::templateLine(2) + "\r\n");
        ScheduleDownload(rig.state, rig.link, {}).run();
        break;
    case Op::AccessUpload:
        for (int i = 1; i <= 3; ++i)
            reader.accessRecords << sim::storedRecord("ID" + QByteArray::number(i), i, reader.recordSize);
        rig.prompter.files << dir.filePath(QStringLiteral("up.txt"));
        AccessUpload(rig.state, rig.link, {}).run();
        break;
    case Op::LogUpload:
        reader.log = {"0101 IN  1234", "0102 OUT 1234"};
        rig.prompter.files << dir.filePath(QStringLiteral("log.txt"));
        LogUpload(rig.state, rig.link, {}).run(LogUploadKind::qnr());
        break;
    case Op::Clear:
        ReaderClear(rig.state, rig.link).run(ClearKind::accessList());
        break;
    }
    return rig.prompter.shown;
}
}  // namespace

class TestSummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void endsAtTheLastByte_data();
    void endsAtTheLastByte();
    void fullDiskCountsNoRecord_data();
    void fullDiskCountsNoRecord();

private:
    QTemporaryDir home_;
};

void TestSummary::initTestCase()
{
    // The dialogs start in the access folder under the home folder: keep it here.
    qputenv("HOME", home_.path().toLocal8Bit());
}

void TestSummary::endsAtTheLastByte_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("summary");  // exact where given

    const QString downloaded = QStringLiteral("        Download Complete         ");
    const QString uploaded = QStringLiteral("Upload Complete");
    const QString cleared = QStringLiteral("        Reader Access List Cleared         ");
    // Five records of 16 bytes, each answered "A" CR: the last CR too.
    QTest::newRow("access download, Network Mode Off")
        << int(Op::AccessDownload) << false << downloaded
        << "Access list download: complete; 5 records, 0 errors, 0 time-outs; 80 bytes sent, 10 received; "
           "1.25 s, floor 1.25 s, ratio 1.000";
    // Five records of 18 bytes, each with one ACK after its answer ACK STX
    // "A" ETX; the two closing ACK follow the message.
    QTest::newRow("access download, Network Mode On")
        << int(Op::AccessDownload) << true << downloaded
        << "Access list download: complete; 5 records, 0 errors, 0 time-outs; 95 bytes sent, 20 received; "
           "1.25 s, floor 1.25 s, ratio 1.000";
    QTest::newRow("schedule download, Network Mode Off") << int(Op::ScheduleDownload) << false << downloaded << "";
    QTest::newRow("schedule download, Network Mode On") << int(Op::ScheduleDownload) << true << downloaded << "";
    QTest::newRow("access upload, Network Mode Off") << int(Op::AccessUpload) << false << uploaded << "";
    QTest::newRow("access upload, Network Mode On") << int(Op::AccessUpload) << true << uploaded << "";
    QTest::newRow("log upload, Network Mode Off") << int(Op::LogUpload) << false << uploaded << "";
    QTest::newRow("log upload, Network Mode On") << int(Op::LogUpload) << true << uploaded << "";
    QTest::newRow("clear, Network Mode Off") << int(Op::Clear) << false << cleared << "";
    QTest::newRow("clear, Network Mode On") << int(Op::Clear) << true << cleared << "";
}

void TestSummary::endsAtTheLastByte()
{
    QFETCH(int, op);
    QFETCH(bool, net);
    QFETCH(QString, message);
    QFETCH(QString, summary);

    // The same transfer with its final message closed at once and after 6 s.
    QStringList texts;
    for (const int holdMs : {0, 6000}) {
        QTemporaryDir dir;
        SummaryRig rig(net, holdMs);
        QCOMPARE(runOp(rig, Op(op), dir), QStringList{message});
        const qint64 closedUs = rig.tap.nowUs();
        // The next operation begins by throwing away what is left over.
        rig.link.clearcomm();

        const qsizetype at = rig.summaryIndex();
        QVERIFY2(at >= 0, "one summary");
        const LineEvent& s = rig.events[at];
        texts << s.note;
        // Added at the transfer's end, not when the message was closed.
        QVERIFY2(s.t_us <= closedUs - holdMs * 1000, qPrintable(QString::number(closedUs - s.t_us)));
        // Every byte the reader sent was reported before the summary, at a
        // time no later than it; none comes afterwards as thrown away.
        QByteArray before;
        for (qsizetype i = 0; i < rig.events.size(); ++i) {
            const LineEvent& e = rig.events[i];
            if (e.dir != LineEvent::Dir::Rx)
                continue;
            QVERIFY2(i < at, qPrintable(QStringLiteral("%1: %2").arg(e.note, QString::fromLatin1(hex(e.bytes)))));
            QVERIFY(e.t_us <= s.t_us);
            before += e.bytes;
        }
        QCOMPARE(hex(before), hex(rig.sent));
    }
    QCOMPARE(texts[1], texts[0]);
    if (!summary.isEmpty())
        QCOMPARE(texts[0], summary);
}

void TestSummary::fullDiskCountsNoRecord_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("what");
    QTest::newRow("access upload") << int(Op::AccessUpload) << "Access list upload";
    QTest::newRow("log upload") << int(Op::LogUpload) << "Log upload";
}

// The records came but none reached the disk: the summary counts the records
// in the file (none) and says how the upload ended.
void TestSummary::fullDiskCountsNoRecord()
{
    QFETCH(int, op);
    QFETCH(QString, what);
    test::FullDisk disk;
    QVERIFY(disk.isValid());
    disk.fill();
    SummaryRig rig(false, 0);
    const QString file = disk.file(Op(op) == Op::AccessUpload ? QStringLiteral("up.txt") : QStringLiteral("log.txt"));
    sim::ReaderState& reader = rig.line.reader(0);
    if (Op(op) == Op::AccessUpload) {
        for (int i = 1; i <= 3; ++i)
            reader.accessRecords << sim::storedRecord("ID" + QByteArray::number(i), i, reader.recordSize);
        rig.prompter.files << file;
        AccessUpload(rig.state, rig.link, {}).run();
    } else {
        reader.log = {"0101 IN  1234", "0102 OUT 1234"};
        rig.prompter.files << file;
        LogUpload(rig.state, rig.link, {}).run(LogUploadKind::qnr());
    }
    disk.empty();
    QCOMPARE(rig.prompter.shown, QStringList{"Unable to write file " + file + "\r" + disk.reason()});
    const qsizetype at = rig.summaryIndex();
    QVERIFY2(at >= 0, "one summary");
    const QString note = rig.events[at].note;
    QVERIFY2(note.startsWith(what + ": file could not be written; 0 records, 1 errors, 0 time-outs; "),
             qPrintable(note));
}

QTEST_GUILESS_MAIN(TestSummary)

#include "tst_summary.moc"
