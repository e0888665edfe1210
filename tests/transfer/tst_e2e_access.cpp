// Access list download, upload and clear end to end: the real QSerialPort
// adapter and Qt event pump on a pseudo-terminal served by the orv-sim program,
// answering at 19200 baud.

#include "files/accesslist.h"
#include "link/link.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "link/linkstate.h"
#include "simprocess.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"
#include "transfer/readerclear.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orv;
using namespace orv::test;

namespace {

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestE2EAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void networkOnWithNegativeAnswers();
    void networkOffWithCrSchedule();

private:
    QTemporaryDir dir_;
};

void TestE2EAccess::initTestCase()
{
    qputenv("HOME", dir_.path().toLocal8Bit());
}

void TestE2EAccess::networkOnWithNegativeAnswers()
{
    SimProcess sim({"--network", "--address", "5", "--baud", "19200", "--negative", "2"});
    QVERIFY(sim.open(true, "5", 19200));
    const QString list = dir_.filePath(QStringLiteral("list.txt"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 4; ++i)
            f.write(access::formLine("10" + QByteArray::number(i), "NAME", QByteArray::number(i)));
    }
    QString progress;
    const ProgressLabel label{[&](const QString& t) { progress = t; }, {}};

    sim.prompter.files << list;
    QElapsedTimer wall;
    wall.start();
    AccessDownload(sim.state, *sim.link, label).run(QStringLiteral("8"));
    const qint64 ms = wall.elapsed();
    QCOMPARE(sim.prompter.shown, QStringList{"        Download Complete         "});
    QCOMPARE(progress, QStringLiteral("Records Downloaded: 00004  Errors: 00002"));
    QVERIFY2(ms >= 4 * 250 && ms < 4 * 250 + 1500, qPrintable(QString::number(ms)));
    // Presence check and its ACK, two ACKs, each record and its ACK, two ACKs.
    const QString rec1 = hexText(QByteArray("\x85\x02") + "AC001101     " + "\x03");
    const QStringList rx = sim.received(2 + 2 + 8 + 2);
    QCOMPARE(rx.mid(0, 5), (QStringList{"85 02 56 03", "06", "06", "06", rec1}));
    QCOMPARE(rx.size(), 14);

    // The reader took records 1 and 3; the upload gives them back.
    const QString up = dir_.filePath(QStringLiteral("up.txt"));
    sim.prompter.clear();
    sim.prompter.files << up;
    AccessUpload(sim.state, *sim.link, label).run();
    QCOMPARE(sim.prompter.shown, QStringList{"Upload Complete"});
    QCOMPARE(readAll(up), access::uploadLine("101     ", 1) + access::uploadLine("103     ", 3));
    QCOMPARE(progress, QStringLiteral("Records Uploaded: 00002"));

    sim.prompter.clear();
    ReaderClear(sim.state, *sim.link).run(ClearKind::accessList());
    QCOMPARE(sim.prompter.shown, QStringList{"        Reader Access List Cleared         "});
    sim.prompter.clear();
    sim.prompter.files << up;
    AccessUpload(sim.state, *sim.link, label).run();
    QCOMPARE(sim.prompter.shown, QStringList{"Upload Complete"});
    QCOMPARE(readAll(up), QByteArray());
}

void TestE2EAccess::networkOffWithCrSchedule()
{
    SimProcess sim({"--baud", "19200"});
    QVERIFY(sim.open(false, "0", 19200));
    const QString list = dir_.filePath(QStringLiteral("cr.txt"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(access::formLine("4321", "CR SCHEDULE", "13") + access::formLine("9", "NINE", "9"));
    }
    sim.prompter.files << list;
    AccessDownload(sim.state, *sim.link, {}).run(QStringLiteral("8"));
    QCOMPARE(sim.prompter.shown, QStringList{"        Download Complete         "});
    QCOMPARE(sim.received(3), (QStringList{"56 0D", hexText("AC0134321    \r"), hexText("AC0099       \r")}));

    // The schedule byte 13 is the line's own terminator: it comes doubled and survives.
    const QString up = dir_.filePath(QStringLiteral("upcr.txt"));
    sim.prompter.clear();
    sim.prompter.files << up;
    AccessUpload(sim.state, *sim.link, {}).run();
    QCOMPARE(sim.prompter.shown, QStringList{"Upload Complete"});
    QCOMPARE(readAll(up), access::uploadLine("4321    ", 13) + access::uploadLine("9       ", 9));
}

QTEST_GUILESS_MAIN(TestE2EAccess)
#include "tst_e2e_access.moc"
