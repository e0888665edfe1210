// orvctl access import and access export as the built program: real CSV files
// in, the report and the exit status out, the access list written byte for
// byte (or not at all), and no port opened.

#include "files/accesscsv.h"
#include "files/accesslist.h"
#include "orvctlrun.h"
#include "specialfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
using Run = orv::test::OrvctlRun;

// Each test starts the program through this function. The port option goes ahead of args, so
// callers pass only the subcommand, its paths and its options.
Run orvctl(const QStringList& args)
{
    // A port that is not there: a command that opened one would fail.
    return orv::test::runOrvctl(QStringLiteral(ORVCTL_PATH),
                                QStringList{QStringLiteral("--port"), QStringLiteral("/nonexistent/tty")} + args,
                                60000);
}

// Returns false when the file cannot be opened or takes fewer bytes than given, so callers wrap it
// in QVERIFY. WriteOnly truncates, which lets a test rewrite the same path with shorter content.
// The QFile is closed on return, before the program under test is started on the path.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives "(missing)" for a file that cannot be opened, so a data row can expect "not written"
// through the same byte comparison as real content. An empty file gives an empty array and stays
// distinct from a missing one.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Row numbers in the reports count the header as row 1. Row 3 has schedule 100, row 4 repeats the
// ID 1001 of row 2, and row 5 has a 33-character name. The comma in "Meier, Hans" needs no quotes
// because the separator here is a semicolon. Both import() and importJson() expect exact counts
// from these rows, so a change here must be carried into both.
const QByteArray badRows = "Card Number;Employee Name;Schedule\r\n"
                           "1001;Meier, Hans;5\r\n"
                           "1002;\"Smith \"\"Jack\"\"\";100\r\n"
                           "1001;Kim;3\r\n"
                           "1003;A name that is longer than thirty;2\r\n";
}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name without the suffix. Such a pair must be renamed together, or the test
// runs without its rows.
class TestOrvctlCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void import_data();
    void import();
    void importJson();
    void replaceNeedsYes();
    void outputNotAFile_data();
    void outputNotAFile();
    void usage_data();
    void usage();
    void exportRoundTrip();
};

// The report's lines, the summary and the file, for files a user has.
void TestOrvctlCsv::import_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    // The paths are known only once import() has made its folder, so the expected text holds IN
    // and OUT in capitals and import() replaces them. No other word in a row's text may contain
    // those capitals.
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("written");  // (missing): not written

    // The quoted comma stays inside one field. The two UTF-8 bytes C3 BC become the single byte FC
    // in the list. A hex escape takes in every hex digit that follows it, so these literals work
    // only because the next character is not one.
    QTest::newRow("UTF-8 with BOM, quotes")
        << QByteArray("\xEF\xBB\xBFID,Name,Schedule\r\n1234,\"Smith, John\",5\r\n777,M\xC3\xBCller,12\r\n")
        << QStringList() << 0 << QByteArray("access import: 2 records written to OUT\n")
        << (access::formLine("1234", "Smith, John", "5") + access::formLine("777", "M\xFCller", "12"));
    // There is no header, so --columns gives the meaning of each position and the first row counts
    // as data. E9 followed by a semicolon is not valid UTF-8, so the bytes can only be read in a
    // single-byte encoding. Row 2 shows that an empty name and an empty schedule are accepted
    // without a warning.
    QTest::newRow("Windows-1252, semicolons, by position")
        << QByteArray("1;Caf\xE9;3\r\n2;;\r\n")
        << QStringList{QStringLiteral("--columns"), QStringLiteral("id,name,schedule")} << 0
        << QByteArray("access import: 2 records written to OUT\n")
        << (access::formLine("1", "Caf\xE9", "3") + access::formLine("2", "", ""));
    // The valid row 2 is not written either: an error in some rows stops the whole file. With
    // errors present, the summary does not offer --accept-warnings.
    QTest::newRow("errors: nothing written")
        << badRows << QStringList() << 1
        << QByteArray("  ROW  COLUMN  LEVEL    PROBLEM\n"
                      "    3  C       error    The schedule 100 is outside 0 to 99\n"
                      "    4  A       error    The ID is the same as in row 2\n"
                      "    5  B       warning  The name has 33 characters; it is cut to 30\n"
                      "access import: FAILED: 2 errors, 1 warning in IN; OUT was not written\n")
        << QByteArray("(missing)");
    // A warning alone also stops the import with status 1, but here the summary names the option
    // that lets it through.
    QTest::newRow("warnings not accepted")
        << QByteArray("ID,Name\n1,A name that is longer than thirty\n") << QStringList() << 1
        << QByteArray("  ROW  COLUMN  LEVEL    PROBLEM\n"
                      "    2  B       warning  The name has 33 characters; it is cut to 30\n"
                      "access import: FAILED: 1 warning in IN; OUT was not written (--accept-warnings writes it)\n")
        << QByteArray("(missing)");
    // Cutting 33 characters to 30 drops "rty" and leaves "A name that is longer than thi". The
    // warning is still listed although the status is 0. The file has no Schedule column, which
    // gives the same line as an empty schedule.
    QTest::newRow("warnings accepted: the name cut")
        << QByteArray("ID,Name\n1,A name that is longer than thirty\n")
        << QStringList{QStringLiteral("--accept-warnings")} << 0
        << QByteArray("  ROW  COLUMN  LEVEL    PROBLEM\n"
                      "    2  B       warning  The name has 33 characters; it is cut to 30\n"
                      "access import: 1 record written to OUT (1 warning accepted)\n")
        << access::formLine("1", "A name that is longer than thi", "");
    // The ID has 5 characters against a record size of 4. It is refused as an error, not cut as a
    // long name is.
    QTest::newRow("record size") << QByteArray("ID\n12345\n")
                                 << QStringList{QStringLiteral("--record-size"), QStringLiteral("4")} << 1
                                 << QByteArray("  ROW  COLUMN  LEVEL    PROBLEM\n"
                                               "    2  A       error    The ID has 5 characters; the record size is 4\n"
                                               "access import: FAILED: 1 error in IN; OUT was not written\n")
                                 << QByteArray("(missing)");
    // Without --columns the first row has to name an ID column, and "1,A,1" does not. The problem
    // belongs to no single cell, so the row and column are shown as dashes.
    QTest::newRow("no header, no columns")
        << QByteArray("1,A,1\n") << QStringList() << 1
        << QByteArray("  ROW  COLUMN  LEVEL    PROBLEM\n"
                      "    -  -       error    The first row names no ID column (such as ID, Badge or Card), and no "
                      "columns were chosen\n"
                      "access import: FAILED: 1 error in IN; OUT was not written\n")
        << QByteArray("(missing)");
    QTest::newRow("empty file") << QByteArray() << QStringList() << 1
                                << QByteArray("  ROW  COLUMN  LEVEL    PROBLEM\n"
                                              "    -  -       error    The file holds no rows\n"
                                              "access import: FAILED: 1 error in IN; OUT was not written\n")
                                << QByteArray("(missing)");
}

void TestOrvctlCsv::import()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, written);

    // A new folder for each data row means OUT never exists beforehand; an existing one would be
    // refused without --yes.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("staff.csv"));
    const QString target = dir.filePath(QStringLiteral("staff.txt"));
    QVERIFY(write(in, csv));
    const Run r = orvctl(QStringList{QStringLiteral("access"), QStringLiteral("import"), in, target} + options);
    QCOMPARE(r.err, QByteArray());
    // replace() edits in place, so it works on a copy of the expected text.
    QCOMPARE(r.out, QByteArray(out).replace("OUT", target.toUtf8()).replace("IN", in.toUtf8()));
    QCOMPARE(r.status, status);
    QCOMPARE(read(target), written);
    // Counts the input plus, on success, the list. Hidden files are included so that a leftover
    // temporary file with a leading dot would fail the test too. The cast is there because
    // QCOMPARE needs the same type on both sides.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(written == "(missing)" ? 1 : 2));
}

void TestOrvctlCsv::importJson()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("staff.csv"));
    const QString target = dir.filePath(QStringLiteral("staff.txt"));
    QVERIFY(write(in, badRows));
    const Run r = orvctl({QStringLiteral("access"), QStringLiteral("import"), in, target, QStringLiteral("--json")});
    QCOMPARE(r.status, 1);
    // Five rows are counted with the header. Of the four data rows, the two with errors drop out,
    // which leaves 2 records; the row with only a warning still counts.
    const QByteArray summary =
        "{\"command\":\"access import\",\"result\":\"failed\",\"ok\":false,\"reason\":\"bad-file\","
        "\"message\":\"2 errors, 1 warning in "
        + in.toUtf8() + "; " + target.toUtf8() + " was not written\",\"records\":2,\"file\":\"" + target.toUtf8()
        + "\",\"written\":false,\"errors\":2,\"warnings\":1,\"rows\":5,"
          "\"encoding\":\"UTF-8\",\"separator\":\";\",\"header\":true}\n";
    // Each problem is one JSON object on its own line, in row order, and the summary object comes
    // last.
    QCOMPARE(r.out, QByteArray("{\"row\":3,\"column\":\"C\",\"field\":\"schedule\",\"level\":\"error\","
                               "\"problem\":\"The schedule 100 is outside 0 to 99\"}\n"
                               "{\"row\":4,\"column\":\"A\",\"field\":\"id\",\"level\":\"error\","
                               "\"problem\":\"The ID is the same as in row 2\"}\n"
                               "{\"row\":5,\"column\":\"B\",\"field\":\"name\",\"level\":\"warning\","
                               "\"problem\":\"The name has 33 characters; it is cut to 30\"}\n")
                        + summary);
    QVERIFY(!QFile::exists(target));

    // A file-wide problem has no row, column or field.
    QVERIFY(write(in, "x\n"));
    const Run none = orvctl({QStringLiteral("access"), QStringLiteral("import"), in, target, QStringLiteral("--json")});
    QCOMPARE(none.status, 1);
    QVERIFY(none.out.startsWith("{\"row\":null,\"column\":null,\"field\":null,\"level\":\"error\",\"problem\":"));

    // A file that cannot be read: the same keys, nothing of how it was read.
    QVERIFY(QFile::remove(in));
    QVERIFY(QDir().mkpath(in));
    const Run folder =
        orvctl({QStringLiteral("access"), QStringLiteral("import"), in, target, QStringLiteral("--json")});
    QCOMPARE(folder.status, 2);  // found before anything runs
    // The message is plain text on the error stream even though --json was given.
    QCOMPARE(folder.err, "orvctl: " + in.toUtf8() + ": It is a folder, not a file\n");
}

// An existing OUT is replaced only with --yes, and then in one step.
void TestOrvctlCsv::replaceNeedsYes()
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("staff.csv"));
    const QString target = dir.filePath(QStringLiteral("staff.txt"));
    // The new record differs from the old one in every field, so the content of the target shows
    // which of the two is there.
    QVERIFY(write(in, "ID,Name,Schedule\n9,NEW,1\n"));
    const QByteArray old = access::formLine("1", "OLD", "2");
    QVERIFY(write(target, old));
    const QStringList args{QStringLiteral("access"), QStringLiteral("import"), in, target};
    // The two runs without --yes must come before the one with it, because that one replaces the
    // old list they check.
    const Run refused = orvctl(args);
    QCOMPARE(refused.out, "access import: FAILED: " + target.toUtf8() + " already exists; --yes replaces it\n");
    QCOMPARE(refused.status, 1);
    QCOMPARE(read(target), old);
    // fromJson accepts only one document, so this relies on the input having no row problems: each
    // would add a line of its own before the summary.
    const Run json = orvctl(args + QStringList{QStringLiteral("--json")});
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value(QStringLiteral("reason")).toString(),
             QStringLiteral("declined"));
    const Run replaced = orvctl(args + QStringList{QStringLiteral("--yes")});
    QCOMPARE(replaced.status, 0);
    QCOMPARE(read(target), access::formLine("9", "NEW", "1"));
}

void TestOrvctlCsv::outputNotAFile_data()
{
    // This call also has to add the columns kind and reason, which outputNotAFile() fetches.
    addSpecialRows();
}

// A folder, a named pipe or a device as OUT: refused before anything is
// written, never waited on, the path left as it was.
void TestOrvctlCsv::outputNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString target = makeSpecial(dir, kind);
    // An empty path means this kind could not be made here; only the current data row is skipped.
    if (target.isEmpty())
        QSKIP("this system cannot make one");
    const QString in = dir.filePath(QStringLiteral("staff.csv"));
    QVERIFY(write(in, "ID\n1\n"));
    // --yes is passed to both commands, so the refusal comes from the kind of path and not from
    // the question about replacing an existing file.
    for (const char* command : {"import", "export"}) {
        // Import reads the CSV file while export needs an access list, so each command gets a
        // valid input and only the target can fail.
        const QString from = QLatin1String(command) == QLatin1String("import") ? in : dir.filePath("list.txt");
        QVERIFY(write(dir.filePath("list.txt"), access::formLine("1", "A", "1")));
        const Run r = orvctl({QStringLiteral("access"), QLatin1String(command), from, target, QStringLiteral("--yes")});
        // The three values go into one arg() call, which fills them in a single pass; a percent
        // sign in a path is then not taken for a placeholder.
        QCOMPARE(r.out, QStringLiteral("access %1: FAILED: Unable to write file %2: %3\n")
                            .arg(QLatin1String(command), target, reason)
                            .toUtf8());
        QCOMPARE(r.status, 1);
    }
    unlockSpecial(dir);
}

void TestOrvctlCsv::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("no OUT") << QStringList{QStringLiteral("access"), QStringLiteral("import"), QStringLiteral("IN")}
                            << QByteArray(
                                   "orvctl: access import needs FILE.csv OUT.txt (orvctl access import --help)\n");
    QTest::newRow("bad columns") << QStringList{QStringLiteral("access"),    QStringLiteral("import"),
                                                QStringLiteral("IN"),        QStringLiteral("x.txt"),
                                                QStringLiteral("--columns"), QStringLiteral("name,schedule")}
                                 << QByteArray("orvctl: --columns name,schedule: the columns need id\n");
    // 19 is one above the largest length allowed.
    QTest::newRow("bad record size")
        << QStringList{QStringLiteral("access"), QStringLiteral("import"),        QStringLiteral("IN"),
                       QStringLiteral("x.txt"),  QStringLiteral("--record-size"), QStringLiteral("19")}
        << QByteArray("orvctl: --record-size 19: a record length from 4 to 18\n");
    QTest::newRow("missing file") << QStringList{QStringLiteral("access"), QStringLiteral("export"),
                                                 QStringLiteral("DIR/none.txt"), QStringLiteral("x.csv")}
                                  << QByteArray("orvctl: DIR/none.txt: no such file\n");
    // The input exists and the option is valid for import, so the error comes only from export not
    // knowing it.
    QTest::newRow("an option of import on export")
        << QStringList{QStringLiteral("access"), QStringLiteral("export"), QStringLiteral("IN"),
                       QStringLiteral("x.csv"), QStringLiteral("--accept-warnings")}
        << QByteArray("orvctl: Unknown option 'accept-warnings'.\n");
}

void TestOrvctlCsv::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.csv"));
    QVERIFY(write(in, "ID\n1\n"));
    // The placeholders are matched by case, so "import" is not touched by IN. Names starting with
    // "x." are moved into the temporary folder, where the file count at the end would notice an
    // output written by mistake.
    for (QString& a : args)
        a.replace(QLatin1String("IN"), in)
            .replace(QLatin1String("DIR"), dir.path())
            .replace(QLatin1String("x."), dir.filePath(QStringLiteral("x.")));
    const Run r = orvctl(args);
    QCOMPARE(r.err, QByteArray(err).replace("DIR", dir.path().toUtf8()));
    // Usage errors end with 2, while a command that ran and failed ends with 1.
    QCOMPARE(r.status, 2);
    // Only in.csv may be left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), qsizetype(1));
}

// A list as the editor saves it, exported and imported again: the same bytes.
void TestOrvctlCsv::exportRoundTrip()
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    const QString back = dir.filePath(QStringLiteral("back.txt"));
    // The records cover what CSV can damage: a comma with quotes, a semicolon, a leading space in
    // the ID, a non-ASCII letter and an empty schedule.
    const QByteArray saved = access::formLine("1234", "Smith, John \"Jack\"", "5") + access::formLine("55", "A;B", "99")
                             + access::formLine(" 7", "M\xFCller", "");
    QVERIFY(write(list, saved));
    const Run exported = orvctl({QStringLiteral("access"), QStringLiteral("export"), list, csv});
    QCOMPARE(exported.out, "access export: 3 records written to " + csv.toUtf8() + "\n");
    QCOMPARE(exported.status, 0);
    // The schedule is written with two digits, so 5 becomes 05 and an empty one 00. "A;B" is
    // quoted although the separator is a comma, and " 7" is quoted around its leading space. The
    // byte FC becomes C3 BC, behind a byte order mark.
    QCOMPARE(read(csv), QByteArray("\xEF\xBB\xBFID Number,Employee Name,Schedule\r\n"
                                   "1234,\"Smith, John \"\"Jack\"\"\",05\r\n"
                                   "55,\"A;B\",99\r\n"
                                   "\" 7\",M\xC3\xBCller,00\r\n"));
    const Run imported = orvctl({QStringLiteral("access"), QStringLiteral("import"), csv, back});
    QCOMPARE(imported.status, 0);
    // Equal bytes also mean that 05 and 00 come back as the same lines that formLine() made from
    // "5" and "".
    QCOMPARE(read(back), saved);

    // The CSV file is still there from the first export, so this run needs --yes.
    const Run json = orvctl({QStringLiteral("access"), QStringLiteral("export"), list, csv, QStringLiteral("--json"),
                             QStringLiteral("--yes")});
    QCOMPARE(json.out, "{\"command\":\"access export\",\"result\":\"ok\",\"ok\":true,\"reason\":\"\",\"message\":\"3 "
                       "records written to "
                           + csv.toUtf8() + "\",\"records\":3,\"file\":\"" + csv.toUtf8() + "\",\"written\":true}\n");
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrvctlCsv)
#include "tst_orvctlcsv.moc"
