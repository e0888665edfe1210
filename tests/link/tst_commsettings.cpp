// The settings string of the Communication choices and its one reading.

#include "link/commsettings.h"

#include <QTest>

using namespace orv;

// Lets the optional travel through a test data column, which needs a type known to Qt's metatype
// system. The macro specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<orv::LineSettings>)

namespace {
// Returns the optional and not a bare LineSettings, because the type streamed into a row must
// match the column's type exactly.
std::optional<LineSettings> line(int baud, char parity, int dataBits, int stopBits = 1)
{
    return LineSettings{baud, parity, dataBits, stopBits};
}
}  // namespace

// Qt Test pairs the slots by name: parse_data() fills the table, then parse() runs once for each
// row. Renaming one slot of a pair without the other breaks the link.
class TestCommSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void everyChoiceReadsBack_data();
    void everyChoiceReadsBack();
    void portMap_data();
    void portMap();
};

void TestCommSettings::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<LineSettings>>("expected");
    QTest::newRow("start-up") << "9600,N,8,1" << line(9600, 'N', 8);
    QTest::newRow("19200 even 7") << "19200,E,7,1" << line(19200, 'E', 7);
    QTest::newRow("odd, two stop bits") << "1200,O,7,2" << line(1200, 'O', 7, 2);
    QTest::newRow("5 data bits") << "300,N,5,1" << line(300, 'N', 5);
    // From here on an empty optional means that the text must be refused as a whole, with no
    // defaults filled in for bad parts.
    QTest::newRow("empty") << "" << std::optional<LineSettings>();
    QTest::newRow("stop bits missing") << "9600,N,8" << std::optional<LineSettings>();
    QTest::newRow("one part too many") << "9600,N,8,1,1" << std::optional<LineSettings>();
    QTest::newRow("parity lower case") << "9600,n,8,1" << std::optional<LineSettings>();
    QTest::newRow("parity mark") << "9600,M,8,1" << std::optional<LineSettings>();
    QTest::newRow("parity two letters") << "9600,NE,8,1" << std::optional<LineSettings>();
    QTest::newRow("9 data bits") << "9600,N,9,1" << std::optional<LineSettings>();
    QTest::newRow("4 data bits") << "9600,N,4,1" << std::optional<LineSettings>();
    QTest::newRow("3 stop bits") << "9600,N,8,3" << std::optional<LineSettings>();
    QTest::newRow("baud 0") << "0,N,8,1" << std::optional<LineSettings>();
    QTest::newRow("baud negative") << "-9600,N,8,1" << std::optional<LineSettings>();
    QTest::newRow("baud with a blank") << " 9600,N,8,1" << std::optional<LineSettings>();
    QTest::newRow("baud text") << "fast,N,8,1" << std::optional<LineSettings>();
    // 99999999 still fits a 32-bit int, so a failed number conversion alone would not refuse this
    // row.
    QTest::newRow("baud too long") << "99999999,N,8,1" << std::optional<LineSettings>();
}

void TestCommSettings::parse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<LineSettings>, expected);
    const auto got = LineSettings::parse(text);
    // QCOMPARE leaves the function on a mismatch, so got is known to hold a value before the
    // fields below are read through it.
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(got->baud, expected->baud);
        QCOMPARE(got->parity, expected->parity);
        QCOMPARE(got->dataBits, expected->dataBits);
        QCOMPARE(got->stopBits, expected->stopBits);
    }
}

void TestCommSettings::everyChoiceReadsBack_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QString>("text");
    // Five rates, three parities and two data sizes give 30 rows, from "1200,N,7,1" to
    // "19200,O,8,1". The stop bit is 1 throughout.
    for (int baud : {1200, 2400, 4800, 9600, 19200}) {
        for (char parity : {'N', 'E', 'O'}) {
            for (int bits : {7, 8}) {
                const QString text = QStringLiteral("%1,%2,%3,1").arg(baud).arg(QLatin1Char(parity)).arg(bits);
                QTest::newRow(qPrintable(text)) << baud << parity << bits << text;
            }
        }
    }
}

void TestCommSettings::everyChoiceReadsBack()
{
    QFETCH(int, baud);
    QFETCH(char, parity);
    QFETCH(int, dataBits);
    QFETCH(QString, text);
    CommSettings c;
    c.baud = baud;
    c.parity = parity;
    c.dataBits = dataBits;
    QCOMPARE(c.settingsString(), text);
    const auto applied = LineSettings::parse(c.settingsString());
    QVERIFY(applied);
    // Compares whole structs; line() supplies the stop bit of 1 that the string ends in.
    QVERIFY(*applied == *line(baud, parity, dataBits));
}

void TestCommSettings::portMap_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("port 1") << "1=/dev/ttyUSB0" << true << 1 << "/dev/ttyUSB0";
    QTest::newRow("port 5, blanks around") << " 5 = /dev/pts/3 " << true << 5 << "/dev/pts/3";
    // Only the first = separates port from device; later ones belong to the path.
    QTest::newRow("device with =") << "2=/tmp/a=b" << true << 2 << "/tmp/a=b";
    // In refused rows the port and device columns do not affect the result.
    QTest::newRow("port 0") << "0=/dev/x" << false << 0 << "";
    QTest::newRow("port 6") << "6=/dev/x" << false << 6 << "";
    QTest::newRow("no device") << "3=" << false << 3 << "";
    QTest::newRow("no port") << "=/dev/x" << false << 0 << "";
    QTest::newRow("no =") << "/dev/x" << false << 0 << "";
    QTest::newRow("port text") << "one=/dev/x" << false << 0 << "";
}

void TestCommSettings::portMap()
{
    QFETCH(QString, assignment);
    QFETCH(bool, ok);
    QFETCH(int, port);
    QFETCH(QString, device);
    PortMap map;
    // Taken before parsing, so the test does not depend on which devices a new map starts with.
    const PortMap before = map;
    QCOMPARE(map.parseAssignment(assignment), ok);
    // An accepted assignment may change its own port only, and a refused one none. For
    // "2=/tmp/a=b", port 2 must give "/tmp/a=b" while 1, 3, 4 and 5 keep their earlier devices.
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(map.device(n), ok && n == port ? device : before.device(n));
}

QTEST_GUILESS_MAIN(TestCommSettings)
#include "tst_commsettings.moc"
