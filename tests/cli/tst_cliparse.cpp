// orvctl's pure parts: address lists, command text escapes, per-address file
// names, the record comparison of --verify, the
// progress bar's text and the table row.

#include "cli/invocation.h"
#include "cli/progressbar.h"
#include "cli/results.h"
#include "cli/runner.h"
#include "cli/verify.h"

#include <QTemporaryFile>
#include <QTest>

using namespace orv::cli;

using Addresses = QList<int>;
Q_DECLARE_METATYPE(std::optional<Addresses>)

class TestCliParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressList_data();
    void addressList();
    void escapes_data();
    void escapes();
    void fileNames();
    void comparison();
    void progressText();
    void tableRow();
    void globalAddress_data();
    void globalAddress();
};

void TestCliParse::addressList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Addresses>>("expected");
    QTest::newRow("one") << "5" << std::optional<Addresses>(Addresses{5});
    QTest::newRow("list in order") << "9,3,5" << std::optional<Addresses>(Addresses{9, 3, 5});
    QTest::newRow("range") << "1-4" << std::optional<Addresses>(Addresses{1, 2, 3, 4});
    QTest::newRow("mix, twice once") << "7,1-3,2,127" << std::optional<Addresses>(Addresses{7, 1, 2, 3, 127});
    QTest::newRow("blanks around") << " 1 , 3 - 4" << std::optional<Addresses>(Addresses{1, 3, 4});
    QTest::newRow("one-address range") << "0-0" << std::optional<Addresses>(Addresses{0});
    QTest::newRow("128") << "128" << std::optional<Addresses>();
    QTest::newRow("backwards") << "5-3" << std::optional<Addresses>();
    QTest::newRow("empty item") << "1,,2" << std::optional<Addresses>();
    QTest::newRow("empty") << "" << std::optional<Addresses>();
    QTest::newRow("sign") << "-3" << std::optional<Addresses>();
    QTest::newRow("two dashes") << "1-2-3" << std::optional<Addresses>();
    QTest::newRow("text") << "five" << std::optional<Addresses>();
    QTest::newRow("huge") << "99999999999999999999" << std::optional<Addresses>();
}

void TestCliParse::addressList()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Addresses>, expected);
    QCOMPARE(parseAddressList(text), expected);
}

void TestCliParse::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");  // empty: refused
    QTest::newRow("plain") << "V" << QByteArray("V");
    QTest::newRow("NUL lead") << "\\x00U" << QByteArray("\0U", 2);
    QTest::newRow("high byte, upper case") << "A\\xFFb"
                                           << QByteArray("A\xFF"
                                                         "b");
    QTest::newRow("backslash") << "a\\\\b" << QByteArray("a\\b");
    QTest::newRow("Latin-1 character") << QString::fromUtf8("\xc3\xa9") << QByteArray("\xE9");
    QTest::newRow("one digit") << "\\x4" << QByteArray();
    QTest::newRow("not hex") << "\\xG0" << QByteArray();
    QTest::newRow("sign") << "\\x+1" << QByteArray();
    QTest::newRow("other escape") << "\\n" << QByteArray();
    QTest::newRow("trailing backslash") << "A\\" << QByteArray();
    QTest::newRow("no single byte") << QString::fromUtf8("\xe2\x82\xac") << QByteArray();
}

void TestCliParse::escapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QString error;
    const auto got = parseEscapes(text, &error);
    if (bytes.isEmpty()) {
        QVERIFY(!got);
        QVERIFY(error.startsWith(QStringLiteral("TEXT: ")));
    } else {
        QCOMPARE(got, std::optional<QByteArray>(bytes));
    }
}

void TestCliParse::fileNames()
{
    QCOMPARE(fileForAddress(QStringLiteral("/tmp/log.txt"), 5, true), QStringLiteral("/tmp/log-5.txt"));
    QCOMPARE(fileForAddress(QStringLiteral("/tmp/log.txt"), 5, false), QStringLiteral("/tmp/log.txt"));
    QCOMPARE(fileForAddress(QStringLiteral("dir.d/log"), 12, true), QStringLiteral("dir.d/log-12"));
}

void TestCliParse::comparison()
{
    const QList<AccessRecord> sent{{"1234    ", 5}, {"42      ", 1}, {"7       ", 0}};
    QCOMPARE(compareRecords(sent, sent).differences, 0);
    // As the upload's replies carry them: noise before the ID is no part of it.
    QCOMPARE(storedRecord(QByteArray("\0"
                                     "1234    \x05",
                                     10)),
             (AccessRecord{"1234    ", 5}));
    const QList<AccessRecord> held{{"1234    ", 5}, {"42      ", 2}};
    const Comparison c = compareRecords(sent, held);
    QCOMPARE(c.differences, 2);
    QCOMPARE(c.first, (QStringList{QStringLiteral("record 2: sent \"42      \" 001, reader holds \"42      \" 002"),
                                   QStringLiteral("record 3: sent \"7       \" 000, reader holds nothing")}));
    QCOMPARE(compareRecords({}, held, 1).first,
             QStringList{QStringLiteral("record 1: sent nothing, reader holds \"1234    \" 005")});
    // Control bytes in an ID are shown in caret notation.
    QCOMPARE(compareRecords({{"A\x01", 3}}, {}).first,
             QStringList{QStringLiteral("record 1: sent \"A^A\" 003, reader holds nothing")});
}

void TestCliParse::progressText()
{
    QCOMPARE(ProgressBar::text(QStringLiteral("download"), 50, 200, 12.5),
             QStringLiteral("download [######..................] 50/200 records  4.0/s  0:38 left"));
    QCOMPARE(ProgressBar::text(QStringLiteral("upload"), 7, 0, 2.0), QStringLiteral("upload 7 records  3.5/s"));
    QCOMPARE(ProgressBar::text(QStringLiteral("log"), 0, 10, 0),
             QStringLiteral("log [........................] 0/10 records  0.0/s"));
}

void TestCliParse::tableRow()
{
    Row row;
    row.address = 5;
    row.command = QStringLiteral("access download");
    row.ok = true;
    row.records = 12;
    row.errors = 0;
    row.seconds = 3.456;
    row.messages = {QStringLiteral("        Download Complete         \r1 blank line was not sent"),
                    QStringLiteral("verified")};
    QCOMPARE(orv::cli::tableRow(row), QStringLiteral("   5  access download    ok           12       0     3.46  "
                                                     "Download Complete 1 blank line was not sent; verified"));
    QCOMPARE(
        jsonRow(row),
        QByteArray(
            R"({"address":5,"command":"access download","errors":0,"message":"        Download Complete         \r1 blank line was not sent\nverified","ok":true,"records":12,"seconds":3.456})"));
    row.messages = {QStringLiteral("03/05/2001  14:07:09")};
    QVERIFY(orv::cli::tableRow(row).endsWith(QStringLiteral("  03/05/2001  14:07:09")));
}

void TestCliParse::globalAddress_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changes");  // changes readers: needs --yes at 127
    QTest::newRow("identify") << "identify" << false;
    QTest::newRow("clock get") << "clock get" << false;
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
    QVERIFY(file.open());
    const QStringList words = command.arg(file.fileName()).split(QLatin1Char(' '));
    const QStringList base{QStringLiteral("orvctl"), QStringLiteral("--port"), QStringLiteral("/dev/null")};
    const auto parse = [&](const QStringList& more) {
        return parseInvocation(base + more + words, QStringLiteral("/dev/null"));
    };
    const QStringList range{QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address"),
                            QStringLiteral("125-127")};
    const ParseOutcome without = parse(range);
    QCOMPARE(without.kind, changes ? ParseOutcome::Kind::Error : ParseOutcome::Kind::Run);
    if (changes)
        QCOMPARE(without.text, QStringLiteral("address 127 sends to every reader on the line; add --yes to do so"));
    QCOMPARE(parse(range + QStringList{QStringLiteral("--yes")}).kind, ParseOutcome::Kind::Run);
    QCOMPARE(
        parse({QStringLiteral("--network"), QStringLiteral("on"), QStringLiteral("--address"), QStringLiteral("1-126")})
            .kind,
        ParseOutcome::Kind::Run);
    QCOMPARE(parse({QStringLiteral("--address"), QStringLiteral("127")}).kind, ParseOutcome::Kind::Run);
}

QTEST_GUILESS_MAIN(TestCliParse)
#include "tst_cliparse.moc"
