// Access lists from and to CSV: the reading of real spreadsheet files (quotes,
// byte order marks, semicolons, Windows-1252), the report of every bad row,
// and the access list written byte for byte as the editor saves it.

#include "files/accesscsv.h"
#include "files/accesslist.h"
#include "files/csvrecords.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::access;

namespace {
// Checks the conversion between spreadsheet CSV and the fixed-width access list by comparing whole
// results: the list bytes, and each reported problem as one line of text. Import tests build a
// CsvImport from raw bytes and then read its report and its list; export tests walk a list with
// splitLines, readLine and csvLine. The round trip joins both directions and expects the bytes it
// began with. Expected lists are mostly built with the program's own formLine, so the conversion
// is tested here and not the column layout itself.
QByteArray lines(std::initializer_list<std::array<const char*, 3>> rows)
{
    QByteArray out;
    for (const auto& r : rows)
        out += formLine(r[0], r[1], r[2]);
    return out;
}

// A problem as the report shows it: row, column, severity, text.
QString shown(const CsvProblem& p)
{
    // Rows count from 1 and columns from 0, so a dash stands for a row or column that is not
    // given: a problem of the whole file reads "-|-|error|...". The four texts go into one arg()
    // call, which fills all markers in one pass; chained calls would also fill a %1 that came in
    // with an earlier text.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(p.row > 0 ? QString::number(p.row) : QStringLiteral("-"),
             p.column >= 0 ? columnName(p.column) : QStringLiteral("-"),
             p.isError() ? QStringLiteral("error") : QStringLiteral("warning"), p.text());
}

QStringList shown(const CsvReport& r)
{
    QStringList out;
    for (const CsvProblem& p : r.problems)
        out << shown(p);
    return out;
}

// Leaves o.columns unset for an empty text, which makes the import look for its columns in the
// header row; other text is parsed as the user's own choice of columns.
CsvOptions options(const QString& columns, int recordSize = 0)
{
    CsvOptions o;
    if (!columns.isEmpty()) {
        QString why;
        o.columns = parseCsvColumns(columns, &why);
        // Stops the whole test program: with o.columns unset the import would turn to the header
        // row, and the test would check something other than its data says.
        if (!o.columns)
            qFatal("bad columns in a test: %s", qPrintable(why));
    }
    o.recordSize = recordSize;
    return o;
}
}  // namespace

// Lets the enum travel as a test data column through addColumn and QFETCH, which work on Qt meta
// types. The macro specialises a global template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(CsvReport::Encoding)

class TestAccessCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void import_data();
    void import();
    void badFiles_data();
    void badFiles();
    void badRows_data();
    void badRows();
    void exportRows_data();
    void exportRows();
    void roundTrip_data();
    void roundTrip();
    void columnsOption_data();
    void columnsOption();
    void linesStopWhenRefused();
    void fileTooLargeOrUnreadable();
};

// Every row here must import without even a warning. The first two columns go in; the other four
// are expected: the list, and the encoding, separator and header that the import found out for
// itself.
void TestAccessCsv::import_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<CsvReport::Encoding>("encoding");
    QTest::addColumn<char>("separator");
    QTest::addColumn<bool>("header");

    using E = CsvReport::Encoding;
    QTest::newRow("header, LF") << QByteArray("ID,Name,Schedule\n1234,SMITH,5\n777,JONES,12\n") << QString()
                                << lines({{"1234", "SMITH", "05"}, {"777", "JONES", "12"}}) << E::Utf8 << ',' << true;
    QTest::newRow("quotes: comma, doubled quote, semicolon, CR LF")
        << QByteArray("\"ID Number\",\"Employee Name\",\"Schedule\"\r\n\"1234\",\"Smith, John \"\"Jack\"\"\",5\r\n"
                      "\"88\",\"A;B\",\"07\"\r\n")
        << QString() << lines({{"1234", "Smith, John \"Jack\"", "05"}, {"88", "A;B", "07"}}) << E::Utf8 << ',' << true;
    // The UTF-8 pair C3 BC becomes the single byte FC, since the list holds one byte a character
    // and its columns are counted in bytes.
    QTest::newRow("UTF-8 with BOM, Latin-1 letters kept as one byte")
        << QByteArray("\xEF\xBB\xBFId,Name\r\n5,M\xC3\xBCller\r\n6,Jos\xC3\xA9\r\n") << QString()
        << lines({{"5", "M\xFCller", ""}, {"6", "Jos\xE9", ""}}) << E::Utf8Bom << ',' << true;
    QTest::newRow("semicolons, a comma in an unquoted name")
        << QByteArray("Badge;Full Name;Sched\r\n1234;Meier, Hans;7\r\n99;Li;0\r\n") << QString()
        << lines({{"1234", "Meier, Hans", "07"}, {"99", "Li", "00"}}) << E::Utf8 << ';' << true;
    // A lone FC or E9 is not valid UTF-8, which is what makes the import read the file as
    // Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("Card No;Name;Schedule\r\n1;M\xFCller;3\r\n2;Caf\xE9;4\r\n")
                                  << QString() << lines({{"1", "M\xFCller", "03"}, {"2", "Caf\xE9", "04"}})
                                  << E::Windows1252 << ';' << true;
    QTest::newRow("columns in another order, others passed over")
        << QByteArray("Dept,Name,Card Number,Schedule\nSales,Lee,4711,2\nStores,Kim,4712,\n") << QString()
        << lines({{"4711", "Lee", "02"}, {"4712", "Kim", "00"}}) << E::Utf8 << ',' << true;
    QTest::newRow("no schedule column: 00, no name column: blank")
        << QByteArray("employee_id\n12\n13") << QString() << lines({{"12", "", "00"}, {"13", "", "00"}}) << E::Utf8
        << ',' << true;
    QTest::newRow("blanks around unquoted fields taken off, quoted kept")
        << QByteArray("ID, Name ,Schedule\n 1234 , SMITH , 5 \n\" 77\", \"Lee, K\" ,1\n") << QString()
        << lines({{"1234", "SMITH", "05"}, {" 77", "Lee, K", "01"}}) << E::Utf8 << ',' << true;
    // Rows without content are passed over, whether blank lines or a lone comma, also ahead of the
    // header: of the seven lines here, the header and two rows count.
    QTest::newRow("empty rows passed over, CR line ends")
        << QByteArray("\r\rID,Name\r1,A\r\r,\r2,B\r") << QString() << lines({{"1", "A", ""}, {"2", "B", ""}}) << E::Utf8
        << ',' << true;
    // A separator at the end of a line opens one more, empty field. Header and row both have three
    // fields here, so the row is not reported as ragged.
    QTest::newRow("a separator at the very end")
        << QByteArray("ID,Name,\n1,A,") << QString() << lines({{"1", "A", ""}}) << E::Utf8 << ',' << true;
    // A header without rows is a valid empty list, unlike a file with no rows at all, which
    // badFiles expects to be refused.
    QTest::newRow("header only: an empty list")
        << QByteArray("ID Number,Employee Name,Schedule\r\n") << QString() << QByteArray() << E::Utf8 << ',' << true;
    QTest::newRow("columns by position, no header")
        << QByteArray("1234,SMITH,5\n777,JONES,12\n") << QStringLiteral("id,name,schedule")
        << lines({{"1234", "SMITH", "05"}, {"777", "JONES", "12"}}) << E::Utf8 << ',' << false;
    QTest::newRow("columns by position pass over a header")
        << QByteArray("Name;ID\nSMITH;1234\n") << QStringLiteral("name,id") << lines({{"1234", "SMITH", ""}}) << E::Utf8
        << ';' << true;
    QTest::newRow("a column passed over") << QByteArray("x,1,A,9\ny,2,B,8\n") << QStringLiteral("-,id,name,schedule")
                                          << lines({{"1", "A", "09"}, {"2", "B", "08"}}) << E::Utf8 << ',' << false;
    QTest::newRow("an ID of 40 characters") << QByteArray("ID\n" + QByteArray(40, '7') + "\n") << QString()
                                            << formLine(QByteArray(40, '7'), "", "") << E::Utf8 << ',' << true;
}

void TestAccessCsv::import()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, columns);
    QFETCH(QByteArray, list);
    QFETCH(CsvReport::Encoding, encoding);
    QFETCH(char, separator);
    QFETCH(bool, header);

    const CsvImport imported(csv, options(columns));
    const CsvReport& r = imported.report();
    // Compared before ok(), so that a failure prints the problems themselves; the empty list also
    // rules out warnings.
    QCOMPARE(shown(r), QStringList());
    QVERIFY(r.ok());
    QCOMPARE(r.encoding, encoding);
    QCOMPARE(r.separator, separator);
    QCOMPARE(r.header, header);
    // A line of the list is LineWidth bytes and CR LF, 72 + 2 = 74, so two rows give 148 / 74 = 2
    // records and a header alone gives 0.
    QCOMPARE(r.records, qsizetype(list.size() / (LineWidth + 2)));
    QCOMPARE(imported.accessList(), list);
}

void TestAccessCsv::badFiles_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("report");

    QTest::newRow("empty") << QByteArray() << QString() << QStringList{"-|-|error|The file holds no rows"};
    QTest::newRow("only empty rows") << QByteArray("\r\n\r\n,,\r\n") << QString()
                                     << QStringList{"-|-|error|The file holds no rows"};
    QTest::newRow("a BOM and nothing") << QByteArray("\xEF\xBB\xBF") << QString()
                                       << QStringList{"-|-|error|The file holds no rows"};
    // The length is passed because the bytes hold NULs, at which a plain C string would end. Eight
    // bytes stand before the first NUL, which puts it at offset 8.
    QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << QString()
                              << QStringList{"-|-|error|The file is not text: it holds a NUL byte at offset 8"};
    // These bytes hold NULs too, the first at offset 3, so the answer depends on UTF-16 being
    // recognised before a NUL is reported.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEI\0D\0", 6) << QString()
                            << QStringList{"-|-|error|The file is UTF-16 text; save it as CSV in UTF-8"};
    QTest::newRow("no header, no columns")
        << QByteArray("1234,SMITH,5\n") << QString()
        << QStringList{"-|-|error|The first row names no ID column (such as ID, Badge or Card), and no columns were "
                       "chosen"};
    QTest::newRow("two columns headed as the name")
        << QByteArray("ID,Name,Employee Name\n1,A,B\n") << QString()
        << QStringList{"1|C|error|Column C is headed as the name, as column B is"};
    QTest::newRow("unclosed quote")
        << QByteArray("ID,Name\n1,A\n2,\"B\n3,C\n") << QString()
        << QStringList{"3|B|error|A quote in this field is never closed: the rest of the file would be in it"};
}

void TestAccessCsv::badFiles()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, columns);
    QFETCH(QStringList, report);

    const CsvImport imported(csv, options(columns));
    QCOMPARE(shown(imported.report()), report);
    QVERIFY(!imported.report().ok());
    QCOMPARE(imported.accessList(), QByteArray());
    QVERIFY(!imported.forEachLine([](QByteArrayView) { return true; }));
}

// The records column is the number of rows that passed, those with a warning included, even when
// errors elsewhere leave the list empty. The report runs by row and, within a row, by column.
void TestAccessCsv::badRows_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<int>("records");

    const QByteArray id41(41, '1');
    // Row numbers count records, not lines of the file: the quoted name of row 11 spans two lines,
    // so the last record stands on the 13th line and is reported as row 12. A repeated ID points
    // to its first use, so rows 4 and 12 both name row 2. Two rows pass: row 2, and row 9, whose
    // long name is a mere warning.
    QTest::newRow("every check of a row")
        << QByteArray("ID,Name,Schedule\n"
                      "1,A,5\n"  // row 2
                      + id41
                      + ",B,5\n"                                      // 3
                        "1,C,6\n"                                     // 4: the ID of row 2
                        "2,D,100\n"                                   // 5
                        "3,E,x\n"                                     // 6
                        "4,E,-1\n"                                    // 7
                        ",F,1\n"                                      // 8
                        "5,Abcdefghijklmnopqrstuvwxyz0123456789,2\n"  // 9: a warning
                        "6,\xE2\x82\xAC uro,2\n"                      // 10
                        "7,\"two\nlines\",3\n"                        // 11 and on the file's 12th line
                        "1,G,99999999999\n")                          // 12
        << 0
        << QStringList{"3|A|error|The ID has 41 characters; the access list holds 40",
                       "4|A|error|The ID is the same as in row 2",
                       "5|C|error|The schedule 100 is outside 0 to 99",
                       "6|C|error|The schedule is not a number from 0 to 99",
                       "7|C|error|The schedule is not a number from 0 to 99",
                       "8|A|error|The ID is empty",
                       "9|B|warning|The name has 36 characters; it is cut to 30",
                       "10|B|error|The name holds the character '\u20AC' (U+20AC), which the access list cannot hold",
                       "11|B|error|The name holds a line break, which the access list cannot hold",
                       "12|A|error|The ID is the same as in row 2",
                       "12|C|error|The schedule is outside 0 to 99"}
        << 2;
    QTest::newRow("record size") << QByteArray("ID\n12345678\n123456789\n") << 8
                                 << QStringList{"3|A|error|The ID has 9 characters; the record size is 8"} << 1;
    // Missing fields are reported one by one, and an extra field with content, the x in row 4, is
    // an error as well. Row 5 has five fields, but its extra two are empty, so it passes as the
    // one record.
    QTest::newRow("ragged rows") << QByteArray("ID,Name,Schedule\n1,A\n2\n3,B,1,x\n4,C,1,,\n") << 0
                                 << QStringList{"2|C|error|The row has 2 fields; the schedule (column C) is missing",
                                                "3|B|error|The row has 1 field; the name (column B) is missing",
                                                "3|C|error|The row has 1 field; the schedule (column C) is missing",
                                                "4|D|error|The row has 4 fields, the header 3 (a field that holds "
                                                "the separator needs quotes)"}
                                 << 1;
    QTest::newRow("Windows-1252 characters beyond Latin-1")
        << QByteArray("ID;Name\n1;\x80\n2;\x81\n\x9C;x\n") << 0
        << QStringList{"2|B|error|The name holds the character '\u20AC' (U+20AC), which the access list cannot hold",
                       "3|B|error|The name holds the byte 0x81, which is no character of Windows-1252",
                       "4|A|error|The ID holds the character '\u0153' (U+0153), which the access list cannot hold"}
        << 0;
    // The mark at the start does not force UTF-8: C0 8D is no valid sequence, so the file is read
    // as Windows-1252. C0 alone is a letter there and in Latin-1 too, and that row is the one
    // record.
    QTest::newRow("a BOM before bytes that are not UTF-8: Windows-1252")
        << QByteArray("\xEF\xBB\xBFID\n\xC0\x8D\n\xC0\n") << 0
        << QStringList{"2|A|error|The ID holds the byte 0x8D, which is no character of Windows-1252"} << 1;
    // The list pads an ID with blanks to its full width, so "9 " and "9" would become the same 40
    // bytes; they count as a repeated ID.
    QTest::newRow("UTF-8 beyond Latin-1, and trailing blanks the same ID")
        << QByteArray("ID,Name\n\xC5\x81ukasz,x\n\"9 \",y\n9,z\n") << 0
        << QStringList{"2|A|error|The ID holds the character '\u0141' (U+0141), which the access list cannot hold",
                       "4|A|error|The ID is the same as in row 3"}
        << 1;
    QTest::newRow("only warnings") << QByteArray("ID,Name\n1," + QByteArray(31, 'n') + "\n") << 0
                                   << QStringList{"2|B|warning|The name has 31 characters; it is cut to 30"} << 1;
}

void TestAccessCsv::badRows()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, recordSize);
    QFETCH(QStringList, report);
    QFETCH(int, records);

    CsvOptions o;
    o.recordSize = recordSize;
    const CsvImport imported(csv, o);
    const CsvReport& r = imported.report();
    QCOMPARE(shown(r), report);
    QCOMPARE(r.records, qsizetype(records));
    qsizetype errors = 0;
    for (const CsvProblem& p : r.problems)
        errors += p.isError() ? 1 : 0;
    QCOMPARE(r.errors, errors);
    QCOMPARE(r.warnings, r.problems.size() - errors);
    // Only a file without errors gives lines; a warning's name is cut.
    QCOMPARE(imported.accessList().isEmpty(), errors > 0);
    // Reached by the data row "only warnings" alone, whose ID and cut name are written in here.
    // Another row without errors would need an expected list of its own.
    if (errors == 0)
        QCOMPARE(imported.accessList(), formLine("1", QByteArray(30, 'n'), "0"));
}

void TestAccessCsv::exportRows_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("csv");

    QTest::newRow("plain") << lines({{"1234", "SMITH", "5"}, {"777", "JONES", "12"}})
                           << QByteArray("1234,SMITH,05\r\n777,JONES,12\r\n");
    // A field is quoted if it holds a comma, a quote or a semicolon, or begins with a blank, since
    // the import strips blanks around unquoted fields. A quote inside is doubled: "Q" is written
    // as """Q""".
    QTest::newRow("commas, quotes, semicolons, blanks at the ends")
        << lines({{"12,3", "Smith, John", "1"}, {"\"Q\"", "A;B", "2"}, {" 9", " lead", "3"}})
        << QByteArray("\"12,3\",\"Smith, John\",01\r\n\"\"\"Q\"\"\",\"A;B\",02\r\n\" 9\",\" lead\",03\r\n");
    QTest::newRow("Latin-1 to UTF-8") << lines({{"\xE9", "M\xFCller", "0"}})
                                      << QByteArray("\xC3\xA9,M\xC3\xBCller,00\r\n");
    QTest::newRow("a hand-made short line") << QByteArray("1234\r\n") << QByteArray("1234,,00\r\n");
}

void TestAccessCsv::exportRows()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, csv);

    QByteArray out;
    for (const QByteArray& line : splitLines(list)) {
        const AccessRow row = readLine(line);
        out += csvLine(row.id, row.name, row.schedule);
    }
    QCOMPARE(out, csv);
    QCOMPARE(csvBom() + csvHeader(), QByteArray("\xEF\xBB\xBFID Number,Employee Name,Schedule\r\n"));
}

void TestAccessCsv::roundTrip_data()
{
    QTest::addColumn<QByteArray>("list");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("names with commas, quotes and semicolons")
        << lines({{"1234", "Smith, John \"Jack\"", "5"}, {"55", "A;B;C", "99"}, {"\"7", "x\"", "0"}});
    QTest::newRow("blanks kept where they count") << lines({{"  12 34", "  Lee", "7"}, {"8", "Kim  x", "1"}});
    QTest::newRow("full fields and Latin-1")
        << lines({{"1234567890123456789012345678901234567890", "\xC0\xFF name of thirty characters!!", "42"}});
}

void TestAccessCsv::roundTrip()
{
    QFETCH(QByteArray, list);

    // Without the header the import would be refused, because the default options below name no
    // columns. For an empty list the mark and the header are the whole file, which must come back
    // as an empty list.
    QByteArray csv = csvBom() + csvHeader();
    for (const QByteArray& line : splitLines(list)) {
        const AccessRow row = readLine(line);
        csv += csvLine(row.id, row.name, row.schedule);
    }
    const CsvImport imported(csv, {});
    QCOMPARE(shown(imported.report()), QStringList());
    QCOMPARE(imported.accessList(), list);
}

void TestAccessCsv::columnsOption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("all three") << QStringLiteral("id,name,schedule") << QString();
    QTest::newRow("upper case, blanks, passed over") << QStringLiteral(" ID , - ,Name") << QString();
    QTest::newRow("no id") << QStringLiteral("name,schedule") << QStringLiteral("the columns need id");
    QTest::newRow("twice") << QStringLiteral("id,name,name") << QStringLiteral("name is given twice");
    QTest::newRow("unknown") << QStringLiteral("id,badge")
                             << QStringLiteral("'badge' is no column: id, name, schedule or - (a column passed over)");
}

void TestAccessCsv::columnsOption()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    QString why;
    const auto columns = parseCsvColumns(text, &why);
    QCOMPARE(why, error);
    QCOMPARE(columns.has_value(), error.isEmpty());
}

// The callback accepts the first line (size 1 < 2) and refuses the second, so the third must not
// be handed over and forEachLine must return false, though the import itself has no errors.
void TestAccessCsv::linesStopWhenRefused()
{
    const CsvImport imported("ID\n1\n2\n3\n", {});
    QList<QByteArray> taken;
    QVERIFY(!imported.forEachLine([&taken](QByteArrayView line) {
        taken << line.toByteArray();
        return taken.size() < 2;
    }));
    QCOMPARE(taken, (QList<QByteArray>{formLine("1", "", ""), formLine("2", "", "")}));
}

void TestAccessCsv::fileTooLargeOrUnreadable()
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A sparse file: nothing is written, but its size is beyond the limit.
        QVERIFY(f.resize(MaxCsvBytes + 1));
    }
    QString error;
    const auto tooLarge = importCsvFile(big, {}, &error);
    // A file that is too large still gives a result, whose report carries the refusal; a path that
    // cannot be read, as below, gives none and fills error instead.
    QVERIFY(tooLarge);
    QCOMPARE(shown(tooLarge->report()), QStringList{"-|-|error|The file is larger than 256 MB"});

    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    QVERIFY(!importCsvFile(missing, {}, &error));
    QCOMPARE(error, QStringLiteral("Unable to read file %1\rNo such file or directory").arg(missing));
    // The temporary folder itself serves as the path that is no file. The \r in the message parts
    // its first line from the reason.
    QVERIFY(!importCsvFile(dir.path(), {}, &error));
    QCOMPARE(error, QStringLiteral("Unable to read file %1\rIt is a folder, not a file").arg(dir.path()));
}

// Runs without a GUI application, which these tests do not need. The moc file has to be included
// because the Q_OBJECT class stands in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAccessCsv)
#include "tst_accesscsv.moc"
