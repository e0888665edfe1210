// What the window's progress display says of a transfer: the records so far
// with their rate, the time elapsed and left, and how it ended.

#include "transfer/progresstext.h"

#include <QTest>

using namespace orv;

// QTest carries data cells as Qt metatypes, so both column types are declared to that system here.
// The macro specialises a Qt template and therefore has to stand at global scope, which is why
// TransferEnd is written with its namespace.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(orv::TransferEnd)

class TestProgressText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void running_data();
    void running();
    void ended_data();
    void ended();
};

// Elapsed time is cut to whole seconds, while time left is rounded up. In the slow schedules row
// 782 records remain at 5 s each, 3910 s, which gives 1:05:10 and brings in the hours field.
void TestProgressText::running_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<std::optional<int>>("total");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("times");
    // An upload does not know its total in advance. An empty total drops both the "of N" and the
    // "Left" part.
    const std::optional<int> none;
    // QTest checks a cell's type against its column, so totals and times are wrapped: a bare 120
    // or 0 would be an int. With nothing done there is neither a rate nor a time left.
    QTest::newRow("download, first record just sent") << 0 << std::optional<int>(120) << qint64(0) << "0 of 120 records"
                                                      << "Elapsed 0:00";
    // 74 records left at 46 in 12 s: 19.3 s, rounded up.
    QTest::newRow("download, under way") << 46 << std::optional<int>(120) << qint64(12000) << "46 of 120 records  3.8/s"
                                         << "Elapsed 0:12  Left 0:20";
    // 120 records in 31 s is 3.87, shown as 3.9/s. With none remaining, the time left stays on
    // display as 0:00.
    QTest::newRow("download, last record")
        << 120 << std::optional<int>(120) << qint64(31000) << "120 of 120 records  3.9/s"
        << "Elapsed 0:31  Left 0:00";
    // 792 schedule commands, past an hour at 0.2 a second.
    QTest::newRow("schedules, slow reader")
        << 10 << std::optional<int>(792) << qint64(50000) << "10 of 792 records  0.2/s"
        << "Elapsed 0:50  Left 1:05:10";
    QTest::newRow("upload has no time left") << 12 << none << qint64(4000) << "12 records  3.0/s"
                                             << "Elapsed 0:04";
    // The rate has to come from the milliseconds: one record in 500 ms is 2.0/s, although the
    // elapsed time reads 0:00. A count of one also takes the singular "record".
    QTest::newRow("upload, one record") << 1 << none << qint64(500) << "1 record  2.0/s"
                                        << "Elapsed 0:00";
    // Time has passed here but no record has, so the rate is left out instead of reading 0.0/s.
    QTest::newRow("upload, none yet") << 0 << none << qint64(2500) << "0 records"
                                      << "Elapsed 0:02";
}

void TestProgressText::running()
{
    QFETCH(int, done);
    QFETCH(std::optional<int>, total);
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, counts);
    QFETCH(QString, times);
    QCOMPARE(progresstext::running(done, total, elapsedMs), counts);
    QCOMPARE(progresstext::times(done, total, elapsedMs), times);
}

// The closing text keeps the count, with or without a total, and puts the outcome after a colon in
// place of the rate.
void TestProgressText::ended_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<std::optional<int>>("total");
    QTest::addColumn<TransferEnd>("end");
    QTest::addColumn<QString>("text");
    QTest::newRow("download timed out") << 52 << std::optional<int>(120) << TransferEnd::TimedOut
                                        << "52 of 120 records: reader timed out";
    QTest::newRow("download cancelled") << 10 << std::optional<int>(50) << TransferEnd::CancelledPartway
                                        << "10 of 50 records: cancelled";
    QTest::newRow("upload complete") << 12 << std::optional<int>() << TransferEnd::Complete << "12 records: complete";
    QTest::newRow("upload, port lost") << 1 << std::optional<int>() << TransferEnd::PortLost << "1 record: port lost";
}

void TestProgressText::ended()
{
    QFETCH(int, done);
    QFETCH(std::optional<int>, total);
    QFETCH(TransferEnd, end);
    QFETCH(QString, text);
    QCOMPARE(progresstext::ended(done, total, end), text);
}

// Only strings are compared, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestProgressText)
#include "tst_progresstext.moc"
