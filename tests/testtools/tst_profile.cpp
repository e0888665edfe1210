// The hardware-test profile file: 30 lines of single bytes, read by position.

#include "specialfiles.h"
#include "tempfiles.h"
#include "testtools/hardwaretest.h"
#include "testtools/profile.h"

#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
/// A profile with every field filled: caption "Cn", command "Dn", wait "n0".
profile::Profile filled()
{
    // A fresh profile each call, so a test may change its copy freely. The last turn, i = 9, gives
    // "C10", "D10" and "100".
    profile::Profile p;
    for (int i = 0; i < profile::Steps; ++i) {
        p.caption[i] = "C" + QByteArray::number(i + 1);
        p.command[i] = "D" + QByteArray::number(i + 1);
        p.wait[i] = QByteArray::number((i + 1) * 10);
    }
    return p;
}

// Each line's text is its own position counted from 1, so a field read back as "L11" shows which
// line it came from.
QByteArray lines(int n, const char* prefix = "L")
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += prefix + QByteArray::number(i) + "\r\n";
    return out;
}
}  // namespace

// Qt Test calls each private slot as a test. A slot ending in _data fills a table first, and its
// partner then runs once per row, with QFETCH taking the columns by name.
class TestProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeIsThirtyCrLfLines();
    void roundTripKeepsEveryByte();
    void readByPosition_data();
    void readByPosition();
    void stepsToRun_data();
    void stepsToRun();
    void waits_data();
    void waits();
    void stepWrites_data();
    void stepWrites();
    void loadReportsUnreadableAndShortFiles();
    void loadRefusesNoFile_data();
    void loadRefusesNoFile();
};

void TestProfile::writeIsThirtyCrLfLines()
{
    const QByteArray out = profile::write(filled());
    QCOMPARE(out, QByteArray("C1\r\nC2\r\nC3\r\nC4\r\nC5\r\nC6\r\nC7\r\nC8\r\nC9\r\nC10\r\n"
                             "D1\r\nD2\r\nD3\r\nD4\r\nD5\r\nD6\r\nD7\r\nD8\r\nD9\r\nD10\r\n"
                             "10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n70\r\n80\r\n90\r\n100\r\n"));
    // Sixty NUL bytes with each pair replaced by CR LF make thirty empty lines: an empty field
    // still takes up its line.
    QCOMPARE(profile::write(profile::Profile{}), QByteArray(30 * 2, '\0').replace(QByteArray(2, '\0'), "\r\n"));
}

void TestProfile::roundTripKeepsEveryByte()
{
    profile::Profile p = filled();
    // Code 130, every high byte, leading and trailing blanks: all kept as they are.
    p.command[0] = "D\x82"
                   "A";
    p.command[1] = "  V  ";
    QByteArray high;
    // The counter is an int because an 8-bit one could not go past 0xFF to end the loop. The 128
    // bytes include no CR or LF, which would split the field.
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    p.caption[2] = high;
    // A wait is stored as text, so the blanks and the unit must come back too; only waitMs turns
    // it into a number.
    p.wait[3] = " 12.5 ms ";
    const profile::Loaded back = profile::read(profile::write(p));
    QVERIFY(back.complete());
    QVERIFY(back.profile == p);
    // The literal is in two parts because a hex escape takes in every hex digit after it, and "A"
    // is one.
    QCOMPARE(back.profile.command[0], QByteArray("D\x82"
                                                 "A"));

    // The same bytes once more through a real file, since load adds opening and the line count
    // check to what read does.
    TempFiles files;
    const QString path = files.file(QStringLiteral("p.txt"), profile::write(p));
    QString problem;
    const auto loaded = profile::load(path, &problem);
    QVERIFY2(loaded, qPrintable(problem));
    QVERIFY(*loaded == p);
}

void TestProfile::readByPosition_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("caption1");
    QTest::addColumn<QByteArray>("command1");
    QTest::addColumn<QByteArray>("wait10");

    QTest::newRow("thirty lines") << lines(30) << 30 << QByteArray("L1") << QByteArray("L11") << QByteArray("L30");
    QTest::newRow("lines after the 30th ignored")
        << lines(45) << 30 << QByteArray("L1") << QByteArray("L11") << QByteArray("L30");
    QTest::newRow("last line without its end")
        << lines(29) + "L30" << 30 << QByteArray("L1") << QByteArray("L11") << QByteArray("L30");
    QTest::newRow("CR or LF alone ends a line")
        << QByteArray(lines(30)).replace("L1\r\n", "L1\r").replace("L11\r\n", "L11\n") << 30 << QByteArray("L1")
        << QByteArray("L11") << QByteArray("L30");
    QTest::newRow("empty lines are lines")
        << QByteArray("\r\n").repeated(30) << 30 << QByteArray() << QByteArray() << QByteArray();
    // Twelve lines are ten captions and two commands. What is there is still read, and the fields
    // beyond stay empty.
    QTest::newRow("short") << lines(12) << 12 << QByteArray("L1") << QByteArray("L11") << QByteArray();
    QTest::newRow("empty file") << QByteArray() << 0 << QByteArray() << QByteArray() << QByteArray();
}

void TestProfile::readByPosition()
{
    QFETCH(QByteArray, file);
    // From here on this name hides the helper lines() in this function.
    QFETCH(int, lines);
    QFETCH(QByteArray, caption1);
    QFETCH(QByteArray, command1);
    QFETCH(QByteArray, wait10);
    const profile::Loaded l = profile::read(file);
    QCOMPARE(l.lines, lines);
    QCOMPARE(l.complete(), lines == 30);
    QCOMPARE(l.profile.caption[0], caption1);
    QCOMPARE(l.profile.command[0], command1);
    QCOMPARE(l.profile.wait[9], wait10);
}

void TestProfile::stepsToRun_data()
{
    QTest::addColumn<QList<QByteArray>>("captions");
    QTest::addColumn<int>("steps");
    QTest::newRow("all ten") << QList<QByteArray>{} << 10;
    QTest::newRow("first blank") << QList<QByteArray>{"   "} << 0;
    QTest::newRow("first empty") << QList<QByteArray>{""} << 0;
    QTest::newRow("fourth blank") << QList<QByteArray>{"A", "B", "C", " \t "} << 3;
    // Only a caption of nothing but blanks ends the run; leading blanks before text do not.
    QTest::newRow("blank-led caption counts") << QList<QByteArray>{"  A"} << 10;
}

void TestProfile::stepsToRun()
{
    QFETCH(QList<QByteArray>, captions);
    QFETCH(int, steps);
    profile::Profile p = filled();
    // Captions past the list stay filled. With "   " first, nine filled ones follow and the result
    // is still 0, so steps are counted up to the first blank caption, not by how many are filled.
    for (int i = 0; i < captions.size(); ++i)
        p.caption[i] = captions[i];
    QCOMPARE(profile::stepsToRun(p), steps);
}

void TestProfile::waits_data()
{
    QTest::addColumn<QByteArray>("wait");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("usable");
    QTest::newRow("250") << QByteArray("250") << qint64(250) << true;
    QTest::newRow("empty") << QByteArray() << qint64(0) << true;
    QTest::newRow("letters only") << QByteArray("abc") << qint64(0) << true;
    QTest::newRow("number then text") << QByteArray("100ms") << qint64(100) << true;
    QTest::newRow("leading blanks") << QByteArray("  40") << qint64(40) << true;
    QTest::newRow("rounded up") << QByteArray("12.6") << qint64(13) << true;
    // A tie goes to the even neighbour: 12.5 gives 12, while 12.6 is past the half and gives 13.
    QTest::newRow("half to even") << QByteArray("12.5") << qint64(12) << true;
    QTest::newRow("largest") << QByteArray("32767") << qint64(32767) << true;
    // The value itself comes back unclamped, here and for -5; judging the range 0 to 32767 is left
    // to badWaitStep.
    QTest::newRow("too large") << QByteArray("32768") << qint64(32768) << false;
    QTest::newRow("negative") << QByteArray("-5") << qint64(-5) << false;
}

void TestProfile::waits()
{
    QFETCH(QByteArray, wait);
    QFETCH(qint64, ms);
    QFETCH(bool, usable);
    QCOMPARE(profile::waitMs(wait), ms);
    profile::Profile p = filled();
    p.wait[2] = wait;
    // The result is a step number counted from 1, with 0 for no bad wait, so index 2 is reported
    // as 3.
    QCOMPARE(profile::badWaitStep(p), usable ? 0 : 3);
    // A step that does not run is not checked.
    p.caption[1].clear();
    // With the second caption empty the run ends after step 1, so the wait of step 3 no longer
    // matters although its own caption is still filled.
    QCOMPARE(profile::badWaitStep(p), 0);
}

void TestProfile::stepWrites_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QList<QByteArray>>("writes");
    using L = QList<QByteArray>;
    // Each list entry is one write. With the net on, the address byte 0x83 and 0x02 go ahead of
    // the command and 0x03 ends it; with it off, the command's bytes are followed by a CR.
    QTest::newRow("V on, address 3") << QByteArray("V") << true << L{"\x83", "\x02", "V", "\x03"};
    QTest::newRow("V off") << QByteArray("V") << false << L{"V", "\r"};
    // The NUL needs the sized constructor, as a "\0" literal would give an empty array.
    QTest::newRow("code 130 is NUL") << QByteArray("D\x82"
                                                   "A")
                                     << false << L{"D", QByteArray(1, '\0'), "A", "\r"};
    QTest::newRow("empty command on") << QByteArray() << true << L{"\x83", "\x02", "\x03"};
    QTest::newRow("empty command off") << QByteArray() << false << L{"\r"};
    QTest::newRow("blanks kept") << QByteArray(" x ") << false << L{" ", "x", " ", "\r"};
}

void TestProfile::stepWrites()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, net);
    QFETCH(QList<QByteArray>, writes);
    // The address is passed for every row, yet must not show up in the writes when net is false.
    QCOMPARE(HardwareTest::stepWrites(command, net, 0x83), writes);
}

void TestProfile::loadReportsUnreadableAndShortFiles()
{
    TempFiles files;
    QString problem;
    const QString missing = files.dir.filePath(QStringLiteral("none.txt"));
    QVERIFY(!profile::load(missing, &problem));
    QVERIFY2(problem.startsWith(QStringLiteral("Unable to read file ") + missing + QLatin1Char('\r')),
             qPrintable(problem));
    // The reason after the CR comes from the system and may differ, so only its presence is
    // checked, by length.
    QVERIFY(problem.size() > QStringLiteral("Unable to read file \r").size() + missing.size());

    const QString shortFile = files.file(QStringLiteral("short.txt"), lines(29));
    // read would accept these 29 lines as an incomplete profile; load must refuse them and say how
    // many it found.
    QVERIFY(!profile::load(shortFile, &problem));
    QCOMPARE(problem,
             QStringLiteral("The profile ") + shortFile + QStringLiteral(" has 29 of the 30 lines a profile holds"));
}

void TestProfile::loadRefusesNoFile_data()
{
    addSpecialRows();
}

// The profile named (by the hardware test or its editor) names what it is
// when it is no file; a named pipe is never waited on.
void TestProfile::loadRefusesNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempFiles files;
    const QString path = makeSpecial(files.dir, kind);
    if (path.isEmpty())
        QSKIP("this system cannot make that kind of path here");
    // Set up before load, so that it already covers the call that might block on a pipe.
    const Watchdog watchdog(path);
    QString problem;
    QVERIFY(!profile::load(path, &problem));
    unlockSpecial(files.dir);
    QVERIFY(!watchdog.fired());
    QCOMPARE(problem, QStringLiteral("Unable to read file ") + path + QLatin1Char('\r') + reason);
}

// No test here needs a window, so the program runs without a GUI application. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
