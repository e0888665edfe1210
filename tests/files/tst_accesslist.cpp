// The access list file format: forming, reading and splitting lines, byte for byte.

#include "files/accesslist.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using namespace orv::access;

namespace {
// Pads the expected lines to their column widths: "1" + sp(39) fills the 40 bytes of the ID. As it
// returns a QByteArray, the plus joins bytes and is not arithmetic on a char pointer.
QByteArray sp(int n)
{
    return QByteArray(n, ' ');
}

// The line rules written the plain way, over the whole content at once: the
// streaming reader must agree with it wherever its chunks happen to end.
QList<QByteArray> referenceLines(const QByteArray& content, qsizetype keep, qsizetype* skipped)
{
    QList<QByteArray> lines;
    *skipped = 0;
    // Cuts the line to keep bytes first and tests for blank afterwards, so 72 spaces followed by
    // an X count as blank. An empty line is blank too. The tabs are replaced in a copy, because
    // the line itself must keep them.
    auto add = [&](const QByteArray& line) {
        const QByteArray kept = line.left(keep);
        // Blank: nothing but spaces and tabs.
        if (QByteArray(kept).replace('\t', ' ') == QByteArray(kept.size(), ' '))
            ++*skipped;
        else
            lines.append(kept);
    };
    QByteArray line;
    // Tells a last line without a line end from the plain end of the content. After "a\r\n" it is
    // false and no empty line is added; after "a\r\nb" it is true and "b" still counts.
    bool any = false;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            add(line);
            line.clear();
            any = false;
            // CR LF is one line end, so its LF is stepped over. The reverse is not: in "a\n\rb"
            // the LF ends "a" and the CR ends an empty line.
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
        } else {
            line.append(c);
            any = true;
        }
    }
    if (any)
        add(line);
    return lines;
}
}  // namespace

// A stored line has fixed columns: 40 bytes of ID, 30 of name, 2 of schedule, then CR LF. The
// tests take the functions one by one and then together, and check the streaming reader against
// referenceLines. Expected lines are written out with sp(), so a change of a column width shows up
// in many rows.
class TestAccessList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formLine_data();
    void formLine();
    void readLine_data();
    void readLine();
    void roundTrip_data();
    void roundTrip();
    void splitLines_data();
    void splitLines();
    void streamingMatchesWholeFile_data();
    void streamingMatchesWholeFile();
    void hugeLineKeepsOnlyItsColumns();
    void readErrorIsReported();
    void keptLinesStayWhole();
    void uploadLine_data();
    void uploadLine();
    void recordCommand_data();
    void recordCommand();
    void leadingNumber_data();
    void leadingNumber();
};

// ID and name are padded with spaces on the right or cut to their width. The schedule is read as a
// number and written with at least two digits.
void TestAccessList::formLine_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("schedule");
    QTest::addColumn<QByteArray>("line");
    // 4 + 36 bytes fill the ID, 5 + 25 the name, and 5 becomes 05.
    QTest::newRow("1234 SMITH 5") << QByteArray("1234") << QByteArray("SMITH") << QByteArray("5")
                                  << "1234" + sp(36) + "SMITH" + sp(25) + "05\r\n";
    QTest::newRow("empty schedule") << QByteArray("1") << QByteArray("A") << QByteArray()
                                    << "1" + sp(39) + "A" + sp(29) + "00\r\n";
    // The number has to come first, so "x7" counts as 0, while the blank in front of " 7" in the
    // next row is passed over.
    QTest::newRow("schedule not a number")
        << QByteArray("1") << QByteArray("A") << QByteArray("x7") << "1" + sp(39) + "A" + sp(29) + "00\r\n";
    QTest::newRow("schedule with blanks")
        << QByteArray("1") << QByteArray() << QByteArray(" 7") << "1" + sp(69) + "07\r\n";
    // Rounding every half up would give 03 here. A half goes to the even neighbour, so 2.5 gives
    // 02 and 3.5 in the next row gives 04.
    QTest::newRow("schedule rounds a half to even")
        << QByteArray("1") << QByteArray() << QByteArray("2.5") << "1" + sp(69) + "02\r\n";
    QTest::newRow("schedule rounds up past a half")
        << QByteArray("1") << QByteArray() << QByteArray("3.5") << "1" + sp(69) + "04\r\n";
    // The last five bytes, KLMNO, are dropped, and the name starts right after the 40th byte with
    // no space between them.
    QTest::newRow("45-character ID cut to 40")
        << QByteArray("ABCDEFGHIJ").repeated(4) + "KLMNO" << QByteArray("N") << QByteArray("12")
        << QByteArray("ABCDEFGHIJ").repeated(4) + "N" + sp(29) + "12\r\n";
    QTest::newRow("35-character name cut to 30")
        << QByteArray("7") << QByteArray("abcdefghij").repeated(3) + "klmno" << QByteArray("99")
        << "7" + sp(39) + QByteArray("abcdefghij").repeated(3) + "99\r\n";
    QTest::newRow("name with a comma unchanged") << QByteArray("42") << QByteArray("SMITH, JOHN") << QByteArray("3")
                                                 << "42" + sp(38) + "SMITH, JOHN" + sp(19) + "03\r\n";
    QTest::newRow("inner and leading spaces kept")
        << QByteArray(" 12 34") << QByteArray(" A") << QByteArray("1") << " 12 34" + sp(34) + " A" + sp(28) + "01\r\n";
    // The length 3 is needed because the ID contains a NUL, at which a plain literal would end.
    QTest::newRow("bytes outside ASCII unchanged")
        << QByteArray("\xE9\x00\xFF", 3) << QByteArray("\x80") << QByteArray("9")
        << QByteArray("\xE9\x00\xFF", 3) + sp(37) + "\x80" + sp(29) + "09\r\n";
}

void TestAccessList::formLine()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, schedule);
    QFETCH(QByteArray, line);
    // The full name is required: inside the class, formLine alone means the test method.
    const QByteArray got = orv::access::formLine(id, name, schedule);
    QCOMPARE(got, line);
    // 40 + 30 + 2 + 2 bytes, whatever the length of the input.
    QCOMPARE(got.size(), 74);
}

// Columns are taken by position alone: bytes 1 to 40, 41 to 70, and 71 to 72. Nothing is trimmed
// or padded, so a line that ends early gives shorter or empty fields, and the spaces of a full
// line stay in them.
void TestAccessList::readLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("schedule");
    QTest::newRow("ID alone") << QByteArray("1234") << QByteArray("1234") << QByteArray() << QByteArray();
    // The 66 spaces are split by position: 36 belong to the ID and 30 form a blank name, which is
    // not the same as an empty one.
    QTest::newRow("1234, 66 spaces, 12") << "1234" + sp(66) + "12"
                                         << "1234" + sp(36) << sp(30) << QByteArray("12");
    QTest::newRow("ends inside the name") << "1" + sp(39) + "SMI"
                                          << "1" + sp(39) << QByteArray("SMI") << QByteArray();
    QTest::newRow("ends inside the schedule") << "1" + sp(69) + "5"
                                              << "1" + sp(39) << sp(30) << QByteArray("5");
    QTest::newRow("past column 72 ignored") << "1" + sp(69) + "05EXTRA"
                                            << "1" + sp(39) << sp(30) << QByteArray("05");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
}

void TestAccessList::readLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, schedule);
    const AccessRow row = orv::access::readLine(line);
    QCOMPARE(row.id, id);
    QCOMPARE(row.name, name);
    QCOMPARE(row.schedule, schedule);
}

void TestAccessList::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    const QByteArray full = "1234" + sp(36) + "SMITH" + sp(25) + "05\r\n";
    QTest::newRow("72-character lines stay as they are") << full + full << full + full;
    // The name and schedule are missing, so they come back empty from readLine, and formLine
    // writes them as 30 spaces and 00.
    QTest::newRow("hand-made short line gets full columns") << QByteArray("1234\r\n") << "1234" + sp(66) + "00\r\n";
    QTest::newRow("CR-only line ends become CR LF")
        << QByteArray("1\r2\r") << "1" + sp(69) + "00\r\n2" + sp(69) + "00\r\n";
    QTest::newRow("LF-only line ends become CR LF")
        << QByteArray("1\n2\n") << "1" + sp(69) + "00\r\n2" + sp(69) + "00\r\n";
    QTest::newRow("blank lines are left out")
        << QByteArray("1\r\n\r\n    \r\n2\r\n\r\n") << "1" + sp(69) + "00\r\n2" + sp(69) + "00\r\n";
    QTest::newRow("last line without a line end") << QByteArray("9") << "9" + sp(69) + "00\r\n";
    QTest::newRow("past column 72 dropped") << "1" + sp(69) + "07XYZ\r\n"
                                            << "1" + sp(69) + "07\r\n";
    QTest::newRow("empty file stays empty") << QByteArray() << QByteArray();
}

void TestAccessList::roundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QByteArray out;
    // The same three steps as opening and saving a list: split into lines, read the columns, form
    // the line again. splitLines already leaves out the blank lines, so they do not reach
    // formLine.
    for (const QByteArray& line : orv::access::splitLines(file)) {
        const AccessRow row = orv::access::readLine(line);
        out += orv::access::formLine(row.id, row.name, row.schedule);
    }
    QCOMPARE(out, saved);
    // Saved once, the file reads and saves to the same bytes again.
    QByteArray again;
    for (const QByteArray& line : orv::access::splitLines(out)) {
        const AccessRow row = orv::access::readLine(line);
        again += orv::access::formLine(row.id, row.name, row.schedule);
    }
    QCOMPARE(again, out);
}

void TestAccessList::splitLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("skipped");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"} << 0;
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QList<QByteArray>{"a", "b"} << 0;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QList<QByteArray>{"a", "b"} << 0;
    QTest::newRow("all three in one file") << QByteArray("a\r\nb\nc\rd") << QList<QByteArray>{"a", "b", "c", "d"} << 0;
    // The first LF belongs to the CR before it; the second ends a line of its own, which is empty
    // and counted as skipped.
    QTest::newRow("LF after CR LF ends an empty line")
        << QByteArray("a\r\n\nb\r\n") << QList<QByteArray>{"a", "b"} << 1;
    QTest::newRow("LF then CR: two line ends") << QByteArray("a\n\rb") << QList<QByteArray>{"a", "b"} << 1;
    // Read as CR LF, CR, CR LF, LF, which makes four line ends and so four empty lines.
    QTest::newRow("empty lines") << QByteArray("\r\n\r\r\n\n") << QList<QByteArray>{} << 4;
    QTest::newRow("blank lines: spaces, a tab")
        << QByteArray("a\r\n   \r\n\t \r\nb\r\n") << QList<QByteArray>{"a", "b"} << 2;
    // formLine already ends its line with CR LF, so the second CR LF makes the blank line.
    QTest::newRow("blank line at the end") << orv::access::formLine("1", "", "2") + "\r\n"
                                           << QList<QByteArray>{"1" + sp(69) + "02"} << 1;
    QTest::newRow("blank up to column 72, text after it") << sp(72) + "X\r\n" << QList<QByteArray>{} << 1;
    QTest::newRow("blanks around an ID are kept") << QByteArray(" 1 \r\n") << QList<QByteArray>{" 1 "} << 0;
    // Only a line that is blank in all its 72 columns is skipped; here the digits in columns 71
    // and 72 keep it.
    QTest::newRow("blank ID with a schedule is a line") << sp(70) + "05" << QList<QByteArray>{sp(70) + "05"} << 0;
    QTest::newRow("no line end at the end") << QByteArray("a\r\nb") << QList<QByteArray>{"a", "b"} << 0;
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{} << 0;
    // The lengths 5 and 3 are given because the bytes after the NUL would otherwise be lost.
    QTest::newRow("NUL is an ordinary byte")
        << QByteArray("a\0b\r\n", 5) << QList<QByteArray>{QByteArray("a\0b", 3)} << 0;
}

void TestAccessList::splitLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, skipped);
    // Starts at -1 so that a count that is never set cannot pass for the expected 0.
    qsizetype passed = -1;
    QCOMPARE(orv::access::splitLines(content, LineWidth, &passed), lines);
    QCOMPARE(passed, qsizetype(skipped));
}

void TestAccessList::streamingMatchesWholeFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    QByteArray garbage(300 * 1024, '\0');
    for (char& c : garbage)
        c = char(rng.bounded(256));
    QTest::newRow("binary garbage") << garbage;
    QByteArray crlf;
    for (int i = 0; i < 3000; ++i)
        crlf +=
            orv::access::formLine(QByteArray::number(i), "NAME " + QByteArray::number(i), QByteArray::number(i % 100));
    QTest::newRow("CR LF lines") << crlf;
    // A CR as the last byte of a read chunk and its LF as the first of the next.
    QByteArray boundary = QByteArray(64 * 1024 - 1, 'x') + "\r\n" + "tail\r\n";
    // 65,535 bytes of x make the CR byte 65,536, the last of the 64 KiB block. A reader that
    // forgot the CR would take the LF in the next block for an empty line and count one skipped
    // line too many.
    QTest::newRow("CR LF across a chunk boundary") << boundary;
    QByteArray crOnly = QByteArray(64 * 1024 - 1, 'y') + "\r" + "\nz";
    QTest::newRow("CR at a chunk end, LF then data") << crOnly;
    QTest::newRow("LF-only lines") << QByteArray("a\nb\n").repeated(40000);
    QTest::newRow("CR-only lines") << QByteArray("12345\r").repeated(40000);
    // Each repetition is 11 bytes and holds two lines, "1" and "2", and three blank ones, so
    // 60,000 lines are kept and 90,000 skipped. As 11 does not divide the block size, the blocks
    // end at different places in the pattern.
    QTest::newRow("blank lines among lines") << QByteArray("1\r\n \r\n\n2\n\t\r").repeated(30000);
    QByteArray lfBoundary = QByteArray(64 * 1024 - 1, 'w') + "\n" + "\nv";
    // The opposite of the CR case: an LF at the start of a block is a line end of its own when the
    // block before ended in LF, so one empty line has to be counted.
    QTest::newRow("LF at a chunk end, an empty line after it") << lfBoundary;
}

void TestAccessList::streamingMatchesWholeFile()
{
    QFETCH(QByteArray, content);
    qsizetype skipped = -1;
    const QList<QByteArray> lines = orv::access::splitLines(content, LineWidth, &skipped);
    qsizetype expectedSkipped = -1;
    // Both the lines and the number skipped must agree, since a blank line lost or counted twice
    // would not show in the lines alone.
    QCOMPARE(lines, referenceLines(content, LineWidth, &expectedSkipped));
    QCOMPARE(skipped, expectedSkipped);
    for (const QByteArray& l : lines)
        QVERIFY(l.size() <= LineWidth);
}

void TestAccessList::hugeLineKeepsOnlyItsColumns()
{
    const QByteArray content = QByteArray(1024 * 1024, 'Q') + "\r\nnext\r\n";
    const QList<QByteArray> lines = orv::access::splitLines(content);
    QCOMPARE(lines.size(), 2);
    // Of the 1 MiB line only the first 72 bytes are kept. The rest is passed over up to the line
    // end, so the next line still starts at its own first byte.
    QCOMPARE(lines[0], QByteArray(LineWidth, 'Q'));
    QCOMPARE(lines[1], QByteArray("next"));
    // 100,000 lines in one file.
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += orv::access::formLine(QByteArray::number(i), {}, QByteArray::number(i % 100));
    const QList<QByteArray> all = orv::access::splitLines(many);
    QCOMPARE(all.size(), 100000);
    // The last ID is 99999, padded with 35 spaces to 40 bytes, and its schedule is 99999 % 100 =
    // 99.
    QCOMPARE(orv::access::readLine(all.last()).id, "99999" + sp(35));
    QCOMPARE(orv::access::readLine(all.last()).schedule, QByteArray("99"));
}

void TestAccessList::readErrorIsReported()
{
    QBuffer closed;  // never opened: every read fails
    LineReader reader(closed);
    QByteArray line;
    // Must come before the read, as it announces the warning that read() then prints. If the
    // warning does not come, the test fails.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::read (QBuffer): device not open");
    QVERIFY(!reader.next(line));
    // next() returns false at the end of the content as well, so failed() is what tells an error
    // from the end.
    QVERIFY(reader.failed());
}

void TestAccessList::keptLinesStayWhole()
{
    // One array read into line after line, each kept by the caller: a line
    // kept is never written over by the next, shorter or longer.
    const QByteArray content = "a long first line\r\n\r\nxy\r\n" + QByteArray(100, 'L') + "\nlast";
    const QList<QByteArray> lines{"a long first line", "xy", QByteArray(LineWidth, 'L'), "last"};
    QByteArray copy = content;
    // QBuffer takes a pointer to an array it may change, hence the copy of the const content. The
    // array has to outlive the buffer.
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    LineReader reader(device);
    QList<QByteArray> kept;
    QByteArray line;
    while (reader.next(line))
        kept.append(line);
    QCOMPARE(kept, lines);
    QCOMPARE(reader.skipped(), 1);

    // The same by line position, the blank line included.
    device.seek(0);
    // The first reader has run to the end of the device, so the device is set back to its start
    // and a new reader begins there. nextAny() also hands out the blank line, which keeps the
    // position in the list equal to the line's position in the file.
    LineReader any(device);
    kept.clear();
    while (any.nextAny(line))
        kept.append(line);
    QCOMPARE(kept, (QList<QByteArray>{"a long first line", "", "xy", QByteArray(LineWidth, 'L'), "last"}));

    // Without a copy, line by line, across the ends of the reader's blocks.
    const QByteArray across = QByteArray(64 * 1024 - 10, 'x') + "\r\n" + QByteArray(30, 'y') + "\r" + "z";
    // The first line and its CR LF take 65,526 + 2 bytes, so 8 of the 30 y fall in the first block
    // and 22 in the second. The line must still come out in one piece. The earlier buffer reads
    // the same array and is not used from here on.
    copy = across;
    QBuffer blocks(&copy);
    blocks.open(QIODevice::ReadOnly);
    LineReader views(blocks);
    QList<QByteArray> viewed;
    QByteArrayView view;
    // A view does not own its bytes, so each line is copied before the next call moves the reader
    // on.
    while (views.next(view))
        viewed.append(view.toByteArray());
    QCOMPARE(viewed, (QList<QByteArray>{QByteArray(LineWidth, 'x'), QByteArray(30, 'y'), "z"}));
}

// An upload line has no name: the ID is padded or cut to 70 bytes, and the schedule follows with
// at least two digits.
void TestAccessList::uploadLine_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("schedule");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("1234 and code 5") << QByteArray("1234") << 5 << "1234" + sp(66) + "05\r\n";
    // The numbers 3 and 13 are also the codes of ETX and CR. They must be written as the digits 03
    // and 13, never as the control bytes themselves.
    QTest::newRow("ETX as schedule") << QByteArray("1234") << 3 << "1234" + sp(66) + "03\r\n";
    QTest::newRow("CR as schedule") << QByteArray("1234") << 13 << "1234" + sp(66) + "13\r\n";
    // Two digits are the minimum, not a limit: 100 is written in full and makes the line one byte
    // longer.
    QTest::newRow("code 100 gives three digits") << QByteArray("77") << 100 << "77" + sp(68) + "100\r\n";
    QTest::newRow("ID longer than 70 cut") << QByteArray(75, 'i') << 0 << QByteArray(70, 'i') + "00\r\n";
}

void TestAccessList::uploadLine()
{
    QFETCH(QByteArray, id);
    QFETCH(int, schedule);
    QFETCH(QByteArray, line);
    QCOMPARE(orv::access::uploadLine(id, schedule), line);
}

// The command is AC, or AN when all is set, then the schedule in three digits, then the ID padded
// or cut to the given size. The name is not part of it.
void TestAccessList::recordCommand_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QByteArray>("command");
    // Schedule 05 becomes 005, and "1234" is filled with 6 spaces to the size of 10.
    QTest::newRow("size 10, 1234, schedule 05")
        << orv::access::formLine("1234", "SMITH", "5") << 10 << false << QByteArray("AC0051234      ");
    QTest::newRow("all readers") << orv::access::formLine("1234", "SMITH", "5") << 10 << true
                                 << QByteArray("AN0051234      ");
    QTest::newRow("size 4 cuts a 7-character ID")
        << orv::access::formLine("ABCDEFG", "", "12") << 4 << false << QByteArray("AC012ABCD");
    QTest::newRow("size 18") << orv::access::formLine("123456789012345678901", "", "99") << 18 << false
                             << QByteArray("AC099123456789012345678");
    // A schedule that is blank, not a number, or missing because the line is short gives 000; the
    // command is still formed.
    QTest::newRow("blank schedule columns") << "1234" + sp(66) + "  " << 4 << false << QByteArray("AC0001234");
    QTest::newRow("schedule not a number") << "1234" + sp(66) + "x1" << 4 << false << QByteArray("AC0001234");
    QTest::newRow("short line ends before column 71") << QByteArray("1234") << 6 << false << QByteArray("AC0001234  ");
    // The columns go by position, so the blank in front stays part of the ID and does not shift
    // the schedule.
    QTest::newRow("ID with a leading blank keeps its schedule")
        << orv::access::formLine(" 987", "LEE", "7") << 6 << false << QByteArray("AC007 987  ");
    QTest::newRow("name with a comma is not a record of its own")
        << orv::access::formLine("55", "SMITH, JOHN", "4") << 5 << false << QByteArray("AC00455   ");
    QTest::newRow("quoted ID keeps its quotes")
        << orv::access::formLine("\"12\"", "", "2") << 5 << false << QByteArray("AC002\"12\" ");
}

void TestAccessList::recordCommand()
{
    QFETCH(QByteArray, line);
    QFETCH(int, size);
    QFETCH(bool, all);
    QFETCH(QByteArray, command);
    // Lines made by formLine end in CR LF and the ones written by hand do not. The end is taken
    // off so that the function gets a line as splitLines hands it out.
    QByteArray l = line;
    if (l.endsWith("\r\n"))
        l.chop(2);
    QCOMPARE(orv::access::recordCommand(l, size, all), command);
}

// Blanks in front are passed over and reading stops at the first byte that does not fit a number,
// so "7x" gives 7 and "x7" gives 0.
void TestAccessList::leadingNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("empty") << QByteArray() << qint64(0);
    QTest::newRow("05") << QByteArray("05") << qint64(5);
    QTest::newRow("leading blanks") << QByteArray("  12") << qint64(12);
    QTest::newRow("trailing text") << QByteArray("7x") << qint64(7);
    QTest::newRow("text first") << QByteArray("x7") << qint64(0);
    QTest::newRow("negative") << QByteArray("-3") << qint64(-3);
    // Together with the next row this pins the rule for halves: 0.5 goes down to 0 and 1.5 goes up
    // to 2, both even.
    QTest::newRow("0.5 to even") << QByteArray("0.5") << qint64(0);
    QTest::newRow("1.5 to even") << QByteArray("1.5") << qint64(2);
    QTest::newRow("2.51 up") << QByteArray("2.51") << qint64(3);
    QTest::newRow("2.49 down") << QByteArray("2.49") << qint64(2);
    // The text has more digits than a qint64 can hold. The result stops at 1,000,000,000, so a
    // range check by the caller still sees a number that is too large, not one that has wrapped
    // round.
    QTest::newRow("too big stays too big") << QByteArray("99999999999999999999999") << qint64(1'000'000'000);
}

void TestAccessList::leadingNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    QCOMPARE(orv::access::leadingNumber(text), value);
}

// Runs without a GUI application, which is enough because these tests use no widgets.
QTEST_GUILESS_MAIN(TestAccessList)
#include "tst_accesslist.moc"
