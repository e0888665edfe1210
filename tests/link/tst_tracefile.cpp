// The trace file: its header line (when the trace started, the program and
// its version) and its size limit, which drops the oldest events and says so
// where it did; real files throughout.

#include "fulldisk.h"
#include "link/linetrace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace orv;
using orv::test::FullDisk;

namespace {
QList<QByteArray> linesOf(const QString& path, bool* whole)
{
    QFile f(path);
    *whole = f.open(QIODevice::ReadOnly);
    const QByteArray all = f.readAll();
    *whole = *whole && all.endsWith('\n');
    QList<QByteArray> lines = all.split('\n');
    lines.removeLast();
    return lines;
}

/// The nth event: a burst of received bytes whose size varies with n.
LineEvent burst(int n)
{
    LineEvent e;
    e.t_us = 1000 * qint64(n);
    e.dir = n % 3 == 0 ? LineEvent::Dir::Tx : LineEvent::Dir::Rx;
    e.bytes = QByteArray::number(n).repeated(1 + n % 7);
    return e;
}
}  // namespace

class TestTraceFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void headerJson_data();
    void headerJson();
    void headerStartsTheFile();
    void limitDropsTheOldest_data();
    void limitDropsTheOldest();
    void lineLargerThanTheLimit();
    void cutOnAFullDisk();
};

void TestTraceFile::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("orvctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
}

void TestTraceFile::headerJson_data()
{
    QTest::addColumn<QDateTime>("started");
    QTest::addColumn<QByteArray>("line");
    const QDate day(2026, 12, 19);
    const QTime time(14, 30, 5, 7);
    QTest::newRow("UTC") << QDateTime(day, time, QTimeZone(0))
                         << QByteArray(R"({"started":"2026-12-19T14:30:05.007+00:00","program":"orv \"x\"",)"
                                       R"("version":"1.2.3"})");
    QTest::newRow("east of UTC") << QDateTime(day, time, QTimeZone(5 * 3600 + 1800))
                                 << QByteArray(R"({"started":"2026-12-19T14:30:05.007+05:30","program":"orv \"x\"",)"
                                               R"("version":"1.2.3"})");
    QTest::newRow("west of UTC") << QDateTime(day, time, QTimeZone(-3 * 3600))
                                 << QByteArray(R"({"started":"2026-12-19T14:30:05.007-03:00","program":"orv \"x\"",)"
                                               R"("version":"1.2.3"})");
}

// The start time in ISO 8601 with its offset, as the clock showed it.
void TestTraceFile::headerJson()
{
    QFETCH(QDateTime, started);
    QFETCH(QByteArray, line);
    QCOMPARE(TraceWriter::headerJson(started, QStringLiteral("orv \"x\""), QStringLiteral("1.2.3")), line);
}

// A new trace's first line is its header, the events after it; emptying an
// old trace leaves no line of it.
void TestTraceFile::headerStartsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("{\"old\":1}\n");
    }
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    TraceWriter trace(path);
    QVERIFY(trace.open(nullptr));
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    trace.write(burst(1));
    bool whole = false;
    const QList<QByteArray> lines = linesOf(path, &whole);
    QVERIFY(whole);
    QCOMPARE(lines.size(), 2);
    const QJsonObject header = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(header.keys(), (QStringList{"program", "started", "version"}));
    QCOMPARE(header.value(QStringLiteral("program")).toString(), QStringLiteral("orvctl"));
    QCOMPARE(header.value(QStringLiteral("version")).toString(), QStringLiteral("1.2.3"));
    const QString started = header.value(QStringLiteral("started")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"))
                 .match(started)
                 .hasMatch(),
             qPrintable(started));
    const QDateTime at = QDateTime::fromString(started, Qt::ISODateWithMs);
    QVERIFY2(at >= before && at <= after, qPrintable(started));
    QCOMPARE(lines[1], traceJson(burst(1)));
}

void TestTraceFile::limitDropsTheOldest_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("events");
    QTest::newRow("never reached") << qint64(100000) << 200;
    QTest::newRow("cut once") << qint64(6000) << 200;
    QTest::newRow("cut many times") << qint64(3000) << 2000;
}

// Within the limit after every write; the header stays, whole lines only; the
// events kept are the newest, in order, each whole; the line after the header
// counts the bytes of the events dropped so far, exactly.
void TestTraceFile::limitDropsTheOldest()
{
    QFETCH(qint64, limit);
    QFETCH(int, events);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    TraceWriter trace(path);
    QVERIFY(trace.open(nullptr));
    trace.setMaxBytes(limit);
    bool whole = false;
    const QByteArray header = linesOf(path, &whole).value(0);
    qint64 written = 0;
    for (int n = 1; n <= events; ++n) {
        trace.write(burst(n));
        written += traceJson(burst(n)).size() + 1;
        QVERIFY2(QFileInfo(path).size() <= limit, qPrintable(QString::number(n)));
    }
    QVERIFY(!trace.hasFailed());
    const QList<QByteArray> lines = linesOf(path, &whole);
    QVERIFY(whole);
    QCOMPARE(lines.value(0), header);
    qint64 kept = 0;
    qsizetype firstEvent = 1;
    qint64 dropped = 0;
    if (written + header.size() + 1 > limit) {
        // The note bears the time of the first event kept.
        const QJsonObject note = QJsonDocument::fromJson(lines.value(1)).object();
        QCOMPARE(note.value(QStringLiteral("dir")).toString(), QStringLiteral("event"));
        QCOMPARE(note.value(QStringLiteral("t_us")).toInteger(),
                 QJsonDocument::fromJson(lines.value(2)).object().value(QStringLiteral("t_us")).toInteger());
        const QString text = note.value(QStringLiteral("note")).toString();
        const QString tail =
            QStringLiteral(" bytes of older events dropped to keep the trace within %1 bytes").arg(limit);
        QVERIFY2(text.endsWith(tail), qPrintable(text));
        dropped = text.chopped(tail.size()).toLongLong();
        firstEvent = 2;
        // About half the limit is left for the events after a cut.
        QVERIFY(QFileInfo(path).size() > limit / 2 - 200);
    }
    const int firstKept = events - int(lines.size() - firstEvent) + 1;
    for (qsizetype i = firstEvent; i < lines.size(); ++i) {
        QCOMPARE(lines[i], traceJson(burst(firstKept + int(i - firstEvent))));
        kept += lines[i].size() + 1;
    }
    QCOMPARE(dropped + kept, written);
    QCOMPARE(firstKept > 1, dropped > 0);
}

// A line that does not fit in the limit on its own is written all the same,
// after the older events, and goes with the next line.
void TestTraceFile::lineLargerThanTheLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    TraceWriter trace(path);
    QVERIFY(trace.open(nullptr));
    trace.setMaxBytes(1000);
    trace.write(burst(1));
    LineEvent big;
    big.dir = LineEvent::Dir::Rx;
    big.t_us = 5000;
    big.bytes = QByteArray(400, 'A');
    trace.write(big);
    bool whole = false;
    QList<QByteArray> lines = linesOf(path, &whole);
    QVERIFY(whole);
    QCOMPARE(lines.size(), 3);
    const qint64 first = traceJson(burst(1)).size() + 1;
    QCOMPARE(lines.at(1), traceJson(LineEvent{5000, LineEvent::Dir::Event, {}, TraceWriter::droppedText(first, 1000)}));
    QCOMPARE(lines.at(2), traceJson(big));
    trace.write(burst(2));
    QVERIFY(!trace.hasFailed());
    lines = linesOf(path, &whole);
    QVERIFY(whole);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1),
             traceJson(LineEvent{
                 2000, LineEvent::Dir::Event, {}, TraceWriter::droppedText(first + traceJson(big).size() + 1, 1000)}));
    QCOMPARE(lines.at(2), traceJson(burst(2)));
}

// When the file cannot be made again (the disk is full), the trace stops and
// says so once; the file stays as it was, byte for byte.
void TestTraceFile::cutOnAFullDisk()
{
    FullDisk disk;
    QVERIFY(disk.isValid());
    const QString path = disk.file(QStringLiteral("trace.jsonl"));
    TraceWriter trace(path);
    QVERIFY(trace.open(nullptr));
    trace.setMaxBytes(3000);
    QStringList said;
    connect(&trace, &TraceWriter::failed, this, [&said](const QString& message) { said << message; });
    int n = 0;
    while (QFileInfo(path).size() + traceJson(burst(n + 1)).size() + 1 <= 3000)
        trace.write(burst(++n));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    disk.fill();
    trace.write(burst(++n));
    trace.write(burst(++n));
    const QString reason = disk.reason();
    disk.empty();
    QVERIFY(trace.hasFailed());
    QCOMPARE(said, QStringList{"Unable to write file " + path + "\r" + reason});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("trace.jsonl")});
}

QTEST_GUILESS_MAIN(TestTraceFile)
#include "tst_tracefile.moc"
