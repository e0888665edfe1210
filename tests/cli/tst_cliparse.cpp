// orvctl's pure parts: address lists, command text escapes, per-address file
// names, the record comparison of --verify, the
// progress bar's text and the table row.

#include "cli/invocation.h"
#include "cli/progressbar.h"
#include "cli/results.h"
#include "cli/runner.h"
#include "cli/verify.h"

#include "virtualpump.h"

#include <QJsonValue>
#include <QTemporaryFile>
#include <QTest>

using namespace orv::cli;

using Addresses = QList<int>;
// Lets these types travel in the columns of a data table: addColumn registers the type and QFETCH
// reads the value back out of type-erased storage.
Q_DECLARE_METATYPE(std::optional<Addresses>)
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(QList<AccessRecord>)
Q_DECLARE_METATYPE(QList<orv::PortInfo>)

class TestCliParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls a slot whose name ends in _data before its namesake, and then runs the
    // namesake once for each row; the _data slot is not run as a test itself.
    void addressList_data();
    void addressList();
    void escapes_data();
    void escapes();
    void escapedReply();
    void fileNames();
    void comparison_data();
    void comparison();
    void storedRecords();
    void progressText();
    void progressNamesTheReader();
    void tableRow_data();
    void tableRow();
    void globalAddress_data();
    void globalAddress();
    void portsList_data();
    void portsList();
};

void TestCliParse::addressList_data()
{
    // QFETCH finds a column by its name and checks its type, so both must stay in step with the
    // variables in addressList().
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Addresses>>("expected");
    // The expected value is written out as an optional because a row's values must have exactly
    // the column's type; a bare Addresses{5} would not match it.
    QTest::newRow("one") << "5" << std::optional<Addresses>(Addresses{5});
    // The addresses keep the order they were typed in; nothing sorts them.
    QTest::newRow("list in order") << "9,3,5" << std::optional<Addresses>(Addresses{9, 3, 5});
    QTest::newRow("range") << "1-4" << std::optional<Addresses>(Addresses{1, 2, 3, 4});
    // An address keeps the place where it first came: 7, then 1, 2, 3 from the range, then the
    // second 2 is dropped, then 127.
    QTest::newRow("mix, twice once") << "7,1-3,2,127" << std::optional<Addresses>(Addresses{7, 1, 2, 3, 127});
    // Blanks may stand around an item and also around the dash inside a range.
    QTest::newRow("blanks around") << " 1 , 3 - 4" << std::optional<Addresses>(Addresses{1, 3, 4});
    // A range may start and end at the same address, which gives that address once. 0 is a valid
    // address.
    QTest::newRow("one-address range") << "0-0" << std::optional<Addresses>(Addresses{0});
    // From here on the text is refused. 127 is accepted above, so 128 is the first number past the
    // end.
    QTest::newRow("128") << "128" << std::optional<Addresses>();
    QTest::newRow("backwards") << "5-3" << std::optional<Addresses>();
    // One bad item refuses the whole list: the result is no list at all, not the 1 and 2 that
    // could be read.
    QTest::newRow("empty item") << "1,,2" << std::optional<Addresses>();
    QTest::newRow("empty") << "" << std::optional<Addresses>();
    // A dash with nothing before it is neither a negative number nor a range starting at 0.
    QTest::newRow("sign") << "-3" << std::optional<Addresses>();
    QTest::newRow("two dashes") << "1-2-3" << std::optional<Addresses>();
    QTest::newRow("text") << "five" << std::optional<Addresses>();
    // Twenty nines do not fit even in 64 bits, so this row fails if a number that overflows is
    // wrapped or cut instead of refused.
    QTest::newRow("huge") << "99999999999999999999" << std::optional<Addresses>();
}

void TestCliParse::addressList()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Addresses>, expected);
    // The optionals are compared whole, so an empty list in place of a refusal would fail here
    // too.
    QCOMPARE(parseAddressList(text), expected);
}

void TestCliParse::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");  // empty: refused
    QTest::newRow("plain") << "V" << QByteArray("V");
    // The length is given because a QByteArray made from a plain C string stops at the first NUL.
    // It would then be empty, which escapes() takes to mean refused.
    QTest::newRow("NUL lead") << "\\x00U" << QByteArray("\0U", 2);
    // The escape takes exactly two hex digits, so the b after FF stays a letter although it is a
    // hex digit as well. The expected literal is split in two because a C++ \x escape has no such
    // limit and would swallow the b.
    QTest::newRow("high byte, upper case") << "A\\xFFb"
                                           << QByteArray("A\xFF"
                                                         "b");
    // Without the C++ quoting, the text is a, two backslashes, b, and the doubled backslash stands
    // for one.
    QTest::newRow("backslash") << "a\\\\b" << QByteArray("a\\b");
    // The UTF-8 pair C3 A9 is the one character U+00E9, whose code fits a byte and is sent as E9.
    QTest::newRow("Latin-1 character") << QString::fromUtf8("\xc3\xa9") << QByteArray("\xE9");
    QTest::newRow("one digit") << "\\x4" << QByteArray();
    QTest::newRow("not hex") << "\\xG0" << QByteArray();
    // Number conversions commonly accept a sign and would read "+1" as 1, so both characters have
    // to be checked as hex digits.
    QTest::newRow("sign") << "\\x+1" << QByteArray();
    // Replies are shown with \n, \r and \t, but the command text does not take them;
    // escapedReply() has to allow for that difference.
    QTest::newRow("other escape") << "\\n" << QByteArray();
    QTest::newRow("trailing backslash") << "A\\" << QByteArray();
    // These three bytes are the single character U+20AC, which is above FF and so has no one-byte
    // form.
    QTest::newRow("no single byte") << QString::fromUtf8("\xe2\x82\xac") << QByteArray();
}

void TestCliParse::escapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QString error;
    const auto got = parseEscapes(text, &error);
    // An empty expected value marks a refusal, so this table cannot hold a row whose text is
    // accepted and yields no bytes.
    if (bytes.isEmpty()) {
        QVERIFY(!got);
        QVERIFY(error.startsWith(QStringLiteral("TEXT: ")));
    } else {
        QCOMPARE(got, std::optional<QByteArray>(bytes));
    }
}

// A reply shown escaped reads back, through the command text's escapes, as
// the bytes that came.
void TestCliParse::escapedReply()
{
    QByteArray every;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    const QString shown = escapedBytes(every);
    // Sixteen characters are the first four bytes, at four characters an escape.
    QCOMPARE(shown.mid(0, 16), QStringLiteral("\\x00\\x01\\x02\\x03"));
    // Printable bytes stay as they are, a backslash is doubled, CR, LF and tab get their short
    // forms, and the rest, 7F and FF included, become \x with lower-case digits.
    QCOMPARE(escapedBytes("\x06\x02OK 12\\\r\n\t\x03\x7f\xff"),
             QStringLiteral("\\x06\\x02OK 12\\\\\\r\\n\\t\\x03\\x7f\\xff"));
    QString why;
    // \r, \n and \t are not command text escapes: as \xNN they read back.
    QString asInput = shown;
    // Plain text replacement is enough here only because the bytes are in ascending order: the
    // doubled backslash of 5C is followed by ], never by r, n or t, so no half of it is mistaken
    // for a short escape.
    asInput.replace(QStringLiteral("\\r"), QStringLiteral("\\x0d"))
        .replace(QStringLiteral("\\n"), QStringLiteral("\\x0a"))
        .replace(QStringLiteral("\\t"), QStringLiteral("\\x09"));
    // If the text is refused, value_or gives an empty array and the comparison fails, instead of
    // an empty optional being read.
    QCOMPARE(parseEscapes(asInput, &why).value_or(QByteArray()), every);
}

void TestCliParse::fileNames()
{
    // With the last argument true the address goes in before the extension; with false the name is
    // left alone, whatever the address.
    QCOMPARE(fileForAddress(QStringLiteral("/tmp/log.txt"), 5, true), QStringLiteral("/tmp/log-5.txt"));
    QCOMPARE(fileForAddress(QStringLiteral("/tmp/log.txt"), 5, false), QStringLiteral("/tmp/log.txt"));
    // The dot in the folder's name is not taken for the start of an extension, so the address goes
    // at the very end.
    QCOMPARE(fileForAddress(QStringLiteral("dir.d/log"), 12, true), QStringLiteral("dir.d/log-12"));
}

using Records = QList<AccessRecord>;

void TestCliParse::comparison_data()
{
    QTest::addColumn<Records>("sent");
    QTest::addColumn<Records>("held");
    QTest::addColumn<QList<int>>("counts");  // missing, extra, changed
    QTest::addColumn<QStringList>("first");
    // Each record is an ID padded with blanks to eight characters and a schedule number, which the
    // messages show with three digits: 1 as 001.
    const Records sent{{"1234    ", 5}, {"42      ", 1}, {"7       ", 0}};
    QTest::newRow("the same") << sent << sent << QList<int>{0, 0, 0} << QStringList{};
    QTest::newRow("the same, in another order")
        << sent << Records{sent.at(2), sent.at(0), sent.at(1)} << QList<int>{0, 0, 0} << QStringList{};
    // One record refused: the rest still match by ID, not by position.
    QTest::newRow("one missing") << sent << Records{sent.at(0), sent.at(2)} << QList<int>{1, 0, 0}
                                 << QStringList{QStringLiteral("first missing: \"42      \" 001")};
    // The extra record shifts all the others by one place, so a comparison by position would find
    // differences all the way down.
    QTest::newRow("one extra, held first") << sent << Records{{"77      ", 2}} + sent << QList<int>{0, 1, 0}
                                           << QStringList{QStringLiteral("first extra: \"77      \" 002")};
    // An ID on both sides with another schedule counts once as changed, not as one missing and one
    // extra.
    QTest::newRow("a schedule changed") << sent << Records{sent.at(0), {"42      ", 2}, sent.at(2)}
                                        << QList<int>{0, 0, 1}
                                        << QStringList{QStringLiteral(
                                               "first changed: sent \"42      \" 001, reader holds \"42      \" 002")};
    // The ID is padded to ten characters on one side and eight on the other. The two are still
    // paired as the same ID, but the record counts as changed although both schedules are 5.
    QTest::newRow("padded otherwise") << Records{{"1234      ", 5}} << Records{{"1234    ", 5}} << QList<int>{0, 0, 1}
                                      << QStringList{QStringLiteral(
                                             "first changed: sent \"1234      \" 005, reader holds \"1234    \" 005")};
    // 42 and 7 are not held, 9 and 8 were not sent, and 1234 has schedule 6 instead of 5, hence 2,
    // 2, 1. The first missing follows the order sent, the first extra the order held, and the
    // lines come as missing, extra, changed.
    QTest::newRow("one of each, the first of each")
        << sent << Records{{"9       ", 1}, {"1234    ", 6}, {"8       ", 1}} << QList<int>{2, 2, 1}
        << QStringList{QStringLiteral("first missing: \"42      \" 001"),
                       QStringLiteral("first extra: \"9       \" 001"),
                       QStringLiteral("first changed: sent \"1234    \" 005, reader holds \"1234    \" 006")};
    // A held record answers for one sent record only, so of the two sent alike one is left over as
    // missing.
    QTest::newRow("an ID sent twice, held once")
        << Records{{"5       ", 1}, {"5       ", 1}} << Records{{"5       ", 1}} << QList<int>{1, 0, 0}
        << QStringList{QStringLiteral("first missing: \"5       \" 001")};
    QTest::newRow("nothing held") << sent << Records{} << QList<int>{3, 0, 0}
                                  << QStringList{QStringLiteral("first missing: \"1234    \" 005")};
    // Control bytes in an ID are shown in caret notation.
    QTest::newRow("control bytes") << Records{} << Records{{"A\x01", 3}} << QList<int>{0, 1, 0}
                                   << QStringList{QStringLiteral("first extra: \"A^A\" 003")};
}

// --verify's comparison by ID: the counts of each kind, their sum, the first
// of each kind.
void TestCliParse::comparison()
{
    QFETCH(Records, sent);
    QFETCH(Records, held);
    QFETCH(QList<int>, counts);
    QFETCH(QStringList, first);
    const Comparison c = compareRecords(sent, held);
    // The extra parentheses keep the commas inside the braces from being read as separate
    // arguments of the macro.
    QCOMPARE((QList<int>{c.missing, c.extra, c.changed}), counts);
    QCOMPARE(c.differences(), counts.at(0) + counts.at(1) + counts.at(2));
    QCOMPARE(c.first, first);
    QCOMPARE(c.summary(), QStringLiteral("verify: %1 missing, %2 extra, %3 changed")
                              .arg(counts.at(0))
                              .arg(counts.at(1))
                              .arg(counts.at(2)));
}

// As the upload's replies carry them: noise before the ID is no part of it.
void TestCliParse::storedRecords()
{
    // Ten bytes: a NUL as noise, the eight characters of the ID with its padding, and the schedule
    // as one byte, 05. The literal is split after \0 because the digits 12 would otherwise join
    // the octal escape, and the length is given because of the NUL.
    QCOMPARE(storedRecord(QByteArray("\0"
                                     "1234    \x05",
                                     10)),
             (AccessRecord{"1234    ", 5}));
}

void TestCliParse::progressText()
{
    // The bar has 24 places: 50 of 200 fills 24 × 50 / 200 = 6 of them. 50 records in 12.5 s are
    // 4.0/s, and the 150 still to come need 37.5 s, shown as 0:38.
    QCOMPARE(ProgressBar::text(QStringLiteral("download"), 50, 200, 12.5),
             QStringLiteral("download [######..................] 50/200 records  4.0/s  0:38 left"));
    // A total of 0 stands for an unknown one: no bar and no time left, only the count and the
    // rate, 7 / 2.0 = 3.5.
    QCOMPARE(ProgressBar::text(QStringLiteral("upload"), 7, 0, 2.0), QStringLiteral("upload 7 records  3.5/s"));
    // No time has passed, so the rate is given as 0.0 without dividing by zero, and the time left,
    // which would need a rate, is dropped.
    QCOMPARE(ProgressBar::text(QStringLiteral("log"), 0, 10, 0),
             QStringLiteral("log [........................] 0/10 records  0.0/s"));
}

// The bar as drawn names the reader and its place in the batch.
void TestCliParse::progressNamesTheReader()
{
    QCOMPARE(ProgressBar::readerText(5, 2, 10), QStringLiteral("reader 5 (2 of 10)"));
    // In a batch of one the place is left out.
    QCOMPARE(ProgressBar::readerText(127, 1, 1), QStringLiteral("reader 127"));
    std::FILE* out = std::tmpfile();
    QVERIFY(out);
    orv::test::VirtualPump pump;
    ProgressBar bar(true, pump, out);
    // The reader is set before start() because start() already draws the line, with the reader's
    // name at its head.
    bar.setReader(5, 2, 10);
    bar.start(QStringLiteral("download"), 4);
    // The bar takes its time from the pump, so the rate is exact: 4 records in these 2000 ms make
    // 2.0/s.
    pump.sleepMs(2000);
    bar.update(4);
    // finish() wipes the line: the expected bytes end in a carriage return and the sequence that
    // clears to the end of the line, with no newline.
    bar.finish();
    // A stream that was written to must be repositioned before it is read; this also flushes what
    // was drawn.
    std::rewind(out);
    QByteArray drawn(512, 0);
    // Cuts the buffer to the bytes really read, so the zeros behind them do not spoil the
    // comparison.
    drawn.resize(qsizetype(std::fread(drawn.data(), 1, size_t(drawn.size()), out)));
    std::fclose(out);
    QCOMPARE(drawn, QByteArray("\r\033[Kreader 5 (2 of 10) download [........................] 0/4 records  0.0/s"
                               "\r\033[Kreader 5 (2 of 10) download [########################] 4/4 records  2.0/s"
                               "  0:00 left\r\033[K"));
}

void TestCliParse::tableRow_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("json");
    Row done;
    done.address = 5;
    done.command = QStringLiteral("access download");
    done.ok = true;
    done.records = 12;
    done.errors = 0;
    done.seconds = 3.456;
    // The CR inside the first message parts two lines. The table joins the lines of one message
    // with a blank and separate messages with "; ", while the JSON puts a newline between all of
    // them.
    done.messages = {QStringLiteral("        Download Complete         \r1 blank line was not sent"),
                     QStringLiteral("verified")};
    // Inserted out of order on purpose of the row's name: the JSON lists them as differences,
    // file, fixed_pause_after, verified, and keeps the null one.
    done.extra.insert(QStringLiteral("verified"), true);
    done.extra.insert(QStringLiteral("file"), QStringLiteral("list.txt"));
    done.extra.insert(QStringLiteral("differences"), 0);
    done.extra.insert(QStringLiteral("fixed_pause_after"), QJsonValue::Null);
    QTest::newRow("ok, the command's keys after the common ones, by name")
        << done
        << QStringLiteral("   5  access download    ok           12       0     3.46  "
                          "Download Complete 1 blank line was not sent; verified")
        << QByteArray(
               R"({"address":5,"command":"access download","result":"ok","ok":true,"reason":"",)"
               R"("message":"Download Complete\n1 blank line was not sent\nverified","records":12,"errors":0,)"
               R"("timeouts":0,"seconds":3.456,"tries":1,"differences":0,"file":"list.txt","fixed_pause_after":null,)"
               R"("verified":true})");
    // Nothing counted: 0, not left out; a reason kept from a row that went
    // well is not shown.
    Row failed;
    // With none of ok, refused and interrupted set, the result is "failed". The timeout shows only
    // in the JSON, as the table has no column for it.
    failed.address = 2;
    failed.command = QStringLiteral("identify");
    failed.reason = QStringLiteral("not-connected");
    failed.timeouts = 1;
    failed.seconds = 0.1;
    failed.messages = {QStringLiteral("Reader is not Connected")};
    failed.extra.insert(QStringLiteral("ident"), QJsonValue::Null);
    failed.extra.insert(QStringLiteral("ident_hex"), QJsonValue::Null);
    QTest::newRow("failed") << failed
                            << QStringLiteral("   2  identify           FAILED        0       0     0.10  "
                                              "Reader is not Connected")
                            << QByteArray(R"({"address":2,"command":"identify","result":"failed","ok":false,)"
                                          R"("reason":"not-connected","message":"Reader is not Connected",)"
                                          R"("records":0,"errors":0,"timeouts":1,"seconds":0.1,"tries":1,"ident":null,)"
                                          R"("ident_hex":null})");
    Row refused;
    refused.address = 127;
    refused.command = QStringLiteral("access clear");
    // This flag, not the reason, turns the result word from failed into refused; ok stays false.
    refused.refused = true;
    refused.reason = QStringLiteral("declined");
    refused.messages = {QStringLiteral("Warning - you are clearing all readers")};
    refused.extra.insert(QStringLiteral("declined"), true);
    QTest::newRow("refused") << refused
                             << QStringLiteral(" 127  access clear       REFUSED        0       0     0.00  "
                                               "Warning - you are clearing all readers")
                             << QByteArray(
                                    R"({"address":127,"command":"access clear","result":"refused","ok":false,)"
                                    R"("reason":"declined","message":"Warning - you are clearing all readers",)"
                                    R"("records":0,"errors":0,"timeouts":0,"seconds":0,"tries":1,"declined":true})");
    Row interrupted;
    interrupted.address = 9;
    interrupted.command = QStringLiteral("log upload");
    // No reason is set, so the JSON gives "interrupted" as the reason too. In the table the long
    // result word is not cut but pushes the counts after it to the right.
    interrupted.interrupted = true;
    interrupted.records = 4;
    interrupted.messages = {QStringLiteral("Interrupted")};
    QTest::newRow("interrupted, no reason given")
        << interrupted << QStringLiteral("   9  log upload         INTERRUPTED        4       0     0.00  Interrupted")
        << QByteArray(R"({"address":9,"command":"log upload","result":"interrupted","ok":false,)"
                      R"("reason":"interrupted","message":"Interrupted","records":4,"errors":0,"timeouts":0,)"
                      R"("seconds":0,"tries":1})");
}

// The table row and the JSON row: the result word, counts that are always
// there, the messages' lines trimmed (no CR, no padding) and the keys in
// their fixed order.
void TestCliParse::tableRow()
{
    QFETCH(Row, row);
    QFETCH(QString, table);
    QFETCH(QByteArray, json);
    // The full name is needed because inside the class a plain tableRow means this test slot,
    // which hides the function under test.
    QCOMPARE(orv::cli::tableRow(row), table);
    QCOMPARE(jsonRow(row), json);
}

void TestCliParse::portsList_data()
{
    QTest::addColumn<QList<orv::PortInfo>>("ports");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QList<QByteArray>>("json");
    // With no ports the heading still appears, each column as wide as its own title, and there are
    // no JSON objects.
    QTest::newRow("none") << QList<orv::PortInfo>{}
                          << QStringList{QStringLiteral("DEVICE  BY-ID  DESCRIPTION  MANUFACTURER  SERIAL")}
                          << QList<QByteArray>{};
    const orv::PortInfo usb{QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0"),
                            QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
                            QStringLiteral("A1B2")};
    // The first two fields are equal, meaning the port has no stable name: "-" in the table and
    // null in the JSON. The empty texts after them are also "-" in the table but stay empty
    // strings in the JSON.
    const orv::PortInfo builtIn{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS0"), {}, {}, {}};
    // A column is as wide as its longest entry plus two blanks: DEVICE is padded to the 12
    // characters of /dev/ttyUSB0. The last column gets no padding.
    QTest::newRow("a stable name, and none")
        << QList<orv::PortInfo>{usb, builtIn}
        << QStringList{QStringLiteral(
                           "DEVICE        BY-ID                                              DESCRIPTION      "
                           "MANUFACTURER  SERIAL"),
                       QStringLiteral(
                           "/dev/ttyUSB0  /dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0  FT232R USB UART  "
                           "FTDI          A1B2"),
                       QStringLiteral(
                           "/dev/ttyS0    -                                                  -                "
                           "-             -")}
        << QList<QByteArray>{
               R"({"device":"/dev/ttyUSB0","by_id":"/dev/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0",)"
               R"("description":"FT232R USB UART","manufacturer":"FTDI","serial_number":"A1B2"})",
               R"({"device":"/dev/ttyS0","by_id":null,"description":"","manufacturer":"","serial_number":""})"};
}

// orvctl ports: the table's columns as wide as their entries, "-" for what a
// port does not tell; a JSON object a port with every key.
void TestCliParse::portsList()
{
    QFETCH(QList<orv::PortInfo>, ports);
    QFETCH(QStringList, table);
    QFETCH(QList<QByteArray>, json);
    QCOMPARE(portsTable(ports), table);
    QList<QByteArray> objects;
    for (const orv::PortInfo& p : ports)
        objects << portJson(p);
    QCOMPARE(objects, json);
}

void TestCliParse::globalAddress_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changes");  // changes readers: needs --yes at 127
    QTest::newRow("identify") << "identify" << false;
    QTest::newRow("clock get") << "clock get" << false;
    // An upload brings records from the reader into a file and leaves the reader as it was; a
    // download goes the other way and therefore counts as a change.
    QTest::newRow("access upload") << "access upload up.txt" << false;
    QTest::newRow("log upload") << "log upload up.txt" << false;
    QTest::newRow("clock set") << "clock set" << true;
    QTest::newRow("send") << "send V" << true;
    QTest::newRow("access download") << "access download %1 --record-size 8" << true;
    QTest::newRow("access clear") << "access clear" << true;
    QTest::newRow("log clear") << "log clear" << true;
    QTest::newRow("schedule download") << "schedule download %1" << true;
}

// Address 127 in Network Mode On, anywhere in the list, reaches every reader:
// a command that changes readers needs --yes there; on a direct line 127 is
// just the one reader's address.
void TestCliParse::globalAddress()
{
    QFETCH(QString, command);
    QFETCH(bool, changes);
    QTemporaryFile file;
    // The file has to be opened before fileName() is used, since QTemporaryFile settles its real
    // name only then.
    QVERIFY(file.open());
    // Commands without %1 pass through arg() unchanged, at most with a warning from Qt. The split
    // is at each blank, so the temporary file's path must not contain one.
    const QStringList words = command.arg(file.fileName()).split(QLatin1Char(' '));
    const QStringList base{QStringLiteral("orvctl"), QStringLiteral("--port"), QStringLiteral("/dev/null")};
    const auto parse = [&](const QStringList& more) {
        return parseInvocation(base + more + words, QStringLiteral("/dev/null"));
    };
    // 127 is only the end of a range here, so the check has to look at the addresses the list
    // stands for, not at its text.
    const QStringList range{QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address"),
                            QStringLiteral("125-127")};
    const ParseOutcome without = parse(range);
    QCOMPARE(without.kind, changes ? ParseOutcome::Kind::Error : ParseOutcome::Kind::Run);
    if (changes)
        QCOMPARE(without.text, QStringLiteral("address 127 sends to every reader on the line; add --yes to do so"));
    QCOMPARE(parse(range + QStringList{QStringLiteral("--yes")}).kind, ParseOutcome::Kind::Run);
    // Every address from 1 to 126 may be named without --yes: the number of readers does not
    // matter, only 127 does.
    QCOMPARE(
        parse({QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address"), QStringLiteral("1-126")})
            .kind,
        ParseOutcome::Kind::Run);
    // Without --network the line counts as direct, so 127 runs without --yes even for the commands
    // that change readers.
    QCOMPARE(parse({QStringLiteral("--address"), QStringLiteral("127")}).kind, ParseOutcome::Kind::Run);
}

// The guiless main sets up a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCliParse)
#include "tst_cliparse.moc"
