// The schedule file format: the new file, day entries by column, reading by
// line position with completion, and the commands built from a line.

#include "files/schedule.h"

#include <QTest>

using namespace orv::schedule;

namespace {
// Seven days with a start and an end of four digits each: 7 * 8 = 56. After the two numbers and
// their blanks, 6 characters, that makes a line of 62.
const QByteArray Zeros56 = "00000000000000000000000000000000000000000000000000000000";

// Schedule 05, associated 07, Monday 0800-1700, Tuesday 0900-1800, ...,
// Sunday 1234-2359.
const QByteArray Week = "05 07 08001700090018000000000000000000000000000000000012342359";
}  // namespace

// Qt Test fills the table of a slot from the slot of the same name ending in _data, then runs the
// slot once for each row.
class TestSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newFileHoldsTheTemplate();
    void dayEntries_data();
    void dayEntries();
    void fields();
    void writeKeepsLinesAsHeld();
    void reading_data();
    void reading();
    void commands_data();
    void commands();
};

void TestSchedule::newFileHoldsTheTemplate()
{
    const QByteArray file = newFile();
    // 62 characters and CR LF make 64 to a line, so schedule n starts at (n - 1) * 64, the fifth
    // at 256.
    QCOMPARE(file.size(), 99 * 64);
    QCOMPARE(Zeros56.size(), 56);
    for (int n = 1; n <= 99; ++n) {
        const QByteArray expected = QByteArray(n < 10 ? "0" : "") + QByteArray::number(n) + " 00 " + Zeros56 + "\r\n";
        QCOMPARE(file.mid((n - 1) * 64, 64), expected);
    }
    QVERIFY(file.startsWith("01 00 " + Zeros56 + "\r\n02 00 "));
    QVERIFY(file.endsWith("\r\n99 00 " + Zeros56 + "\r\n"));
    QCOMPARE(templateLine(7), "07 00 " + Zeros56);
}

void TestSchedule::dayEntries_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("day");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("monday") << Week << 1 << QByteArray("0800") << QByteArray("1700");
    QTest::newRow("tuesday") << Week << 2 << QByteArray("0900") << QByteArray("1800");
    QTest::newRow("sunday") << Week << 7 << QByteArray("1234") << QByteArray("2359");
    // Day d starts at column 6 + (d - 1) * 8, Sunday at 54. Of 60 characters Sunday's start is
    // whole and two digits of its end are left; of 54 characters Sunday has nothing.
    QTest::newRow("sunday cut short") << Week.left(60) << 7 << QByteArray("1234") << QByteArray("23");
    QTest::newRow("sunday missing") << Week.left(54) << 7 << QByteArray() << QByteArray();
    // Hand-edited values are read as they stand, nothing is checked here.
    QTest::newRow("monday as typed") << QByteArray("01 00 ab9-2400") << 1 << QByteArray("ab9-") << QByteArray("2400");
}

void TestSchedule::dayEntries()
{
    QFETCH(QByteArray, line);
    QFETCH(int, day);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);
    // The inner parentheses keep the comma between the braces from splitting the macro's argument.
    QCOMPARE(dayOf(line, day), (DayEntry{start, end}));
}

void TestSchedule::fields()
{
    QCOMPARE(numberOf(Week), QByteArray("05"));
    QCOMPARE(associatedOf(Week), QByteArray("07"));
    QCOMPARE(associatedOf(templateLine(3)), QByteArray("00"));
    // Three characters end just before the column of the associated number, which then reads as
    // empty and not as 00.
    QCOMPARE(associatedOf(QByteArray("03 ")), QByteArray());
}

void TestSchedule::writeKeepsLinesAsHeld()
{
    // CR LF follows the short and the empty line too: writing neither pads nor drops a line.
    QCOMPARE(write({Week, QByteArray("12 "), QByteArray()}), Week + "\r\n12 \r\n\r\n");
    QCOMPARE(write({}), QByteArray());
}

void TestSchedule::reading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("first");  // the lines expected at the front
    // The positions, counted from 1, whose lines had to be completed. The last column counts only
    // positions the file has no line for, so the two can differ.
    QTest::addColumn<QList<int>>("completedLines");
    QTest::addColumn<int>("missing");

    QList<int> from2;
    for (int n = 2; n <= 99; ++n)
        from2 << n;
    const QList<int> all = QList<int>{1} + from2;
    // mid(1) drops the 2, leaving 3 to 99; mid(2) below drops the 3 as well.
    const QList<int> from3 = from2.mid(1);
    const QList<int> from4 = from2.mid(2);

    const QByteArray full = newFile();
    QTest::newRow("new file") << full << QList<QByteArray>{templateLine(1), templateLine(2)} << QList<int>{} << 0;
    QByteArray withWeek = full;
    withWeek.replace(4 * 64, 62, Week);
    QTest::newRow("fifth line as held")
        << withWeek
        << QList<QByteArray>{templateLine(1), templateLine(2), templateLine(3), templateLine(4), Week, templateLine(6)}
        << QList<int>{} << 0;
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{templateLine(1)} << all << 99;
    QTest::newRow("one line, CR LF") << Week + "\r\n" << QList<QByteArray>{Week, templateLine(2)} << from2 << 98;
    // Text after the last line end counts as a line: three are held and 96 are missing.
    QTest::newRow("line ends CR, LF, none")
        << Week + "\r" + Week + "\n" + Week << QList<QByteArray>{Week, Week, Week, templateLine(4)} << from4 << 96;
    // The blank line is completed but not missing: 97 lines are completed while only 96 have no
    // place in the file.
    QTest::newRow("blank line keeps its position")
        << Week + "\r\n\r\n" + Week + "\r\n"
        << QList<QByteArray>{Week, templateLine(2), Week, templateLine(4)} << QList<int>{2} + from4 << 96;
    QTest::newRow("long line cut at column 62") << Week + "tail\r\n"
                                                << QList<QByteArray>{Week, templateLine(2)} << from2 << 98;
    QByteArray longer = full + Week + "\r\n";
    QTest::newRow("lines past 99 ignored") << longer << QList<QByteArray>{templateLine(1)} << QList<int>{} << 0;

    // A short line is completed by whole fields: what it holds whole stays,
    // a field cut short or missing is that of a new file, and its number is
    // its position, never a number pieced together from two.
    QTest::newRow("number cut short is the position")
        << Week + "\r\n2\r\n"
        << QList<QByteArray>{Week, templateLine(2), templateLine(3)} << from2 << 97;
    QTest::newRow("number alone") << QByteArray("09\n") << QList<QByteArray>{templateLine(1)} << all << 98;
    // The 07 and Monday's 0800 are whole and stay. The number becomes 01, and 52 zeros bring the
    // 10 characters to 62.
    QTest::newRow("another schedule's number is the position")
        << QByteArray("05 07 0800\r\n") << QList<QByteArray>{"01 07 0800" + Zeros56.left(52), templateLine(2)} << all
        << 98;
    QTest::newRow("associated cut short") << QByteArray("01 4") << QList<QByteArray>{templateLine(1)} << all << 98;
    // After Monday's whole start 0800 only a 1 is left of the end, which becomes 0000 and not
    // 1000.
    QTest::newRow("time cut short") << full.left(64) + "02 03 08001\r\n"
                                    << QList<QByteArray>{templateLine(1), "02 03 08000000" + Zeros56.left(48),
                                                         templateLine(3)}
                                    << from2 << 97;
    // Two template lines take 128 characters. Of the third, columns 5 to 57 stay, up to Sunday's
    // start; the 23 left of its end gives way to 0000, and the number 05 to 03.
    QTest::newRow("Sunday end cut short")
        << full.left(128) + Week.left(60)
        << QList<QByteArray>{templateLine(1), templateLine(2), "03 07" + Week.mid(5, 53) + "0000"} << from3 << 96;
}

void TestSchedule::reading()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, first);
    QFETCH(QList<int>, completedLines);
    QFETCH(int, missing);
    const Loaded loaded = read(content);
    QCOMPARE(loaded.lines.size(), 99);
    for (const QByteArray& line : loaded.lines)
        QCOMPARE(line.size(), 62);
    QCOMPARE(loaded.lines.mid(0, first.size()), first);
    QCOMPARE(loaded.completedLines, completedLines);
    QCOMPARE(loaded.completed, int(completedLines.size()));
    QCOMPARE(loaded.missing, missing);
    QVERIFY(!loaded.failed);
    if (missing > 0 || content.size() > 99 * 64)
        QCOMPARE(loaded.lines.last(), templateLine(99));
}

void TestSchedule::commands_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<QByteArray>>("expected");  // seven day commands, then the schedule command
    // A day command is SA, the schedule in three digits, the day from 1 to 7, the start and the
    // end. The schedule command is SS with the schedule and the associated number in three digits
    // each. Week gives 005, 1, 0800, 1700 after SA and 005, 007 after SS.
    QTest::newRow("new file, schedule 1")
        << templateLine(1) << QList<QByteArray>{"SA001100000000", "SA001200000000", "SA001300000000", "SA001400000000",
                                                "SA001500000000", "SA001600000000", "SA001700000000", "SS001000"};
    QTest::newRow("week") << Week
                          << QList<QByteArray>{"SA005108001700", "SA005209001800", "SA005300000000", "SA005400000000",
                                               "SA005500000000", "SA005600000000", "SA005712342359", "SS005007"};
    // A short line gives shorter commands; nothing is padded.
    QTest::newRow("short line") << QByteArray("12 03 0800170009")
                                << QList<QByteArray>{"SA012108001700", "SA012209", "SA0123", "SA0124",
                                                     "SA0125",         "SA0126",   "SA0127", "SS012003"};
}

void TestSchedule::commands()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<QByteArray>, expected);
    QList<QByteArray> got;
    for (int day = 1; day <= 7; ++day)
        got.append(dayCommand(line, day));
    got.append(scheduleCommand(line));
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
