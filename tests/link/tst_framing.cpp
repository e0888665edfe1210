/*
 * Checks the conversions between the program's settings and the line: command text to frame bytes,
 * address text to address byte, line settings to their string, received bytes to display text, and
 * port numbers to device paths. The _data slots fill tables, and the slot with the matching name
 * runs once for each row. No port is opened and nothing waits, so the tests run without an
 * application object.
 */
#include "link/commsettings.h"
#include "link/framing.h"
#include "text/oemglyphs.h"

#include <QTest>

using namespace orv;

class TestFraming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frame_data();
    void frame();
    void address_data();
    void address();
    void settingsString_data();
    void settingsString();
    void caret();
    void portAssignment();
};

void TestFraming::frame_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("addressByte");
    QTest::addColumn<QByteArray>("bytes");
    // The address byte is 0x80 + 5 = 0x85, then come STX (02), the text (56 is V) and ETX (03).
    // With the network off, the text is followed by CR (0d) alone and the address is ignored.
    QTest::newRow("V to reader 5, on") << QByteArray("V") << true << 0x85 << QByteArray::fromHex("85025603");
    QTest::newRow("V, off") << QByteArray("V") << false << 0x85 << QByteArray::fromHex("560d");
    // The length is given because the text starts with NUL: without it the array would end there
    // and be empty.
    QTest::newRow("lead NUL kept inside the frame")
        << QByteArray("\0LRE05", 6) << true << 0x85 << QByteArray::fromHex("8502004c5245303503");
    QTest::newRow("lead NUL, off") << QByteArray("\0LRE05", 6) << false << 0x80
                                   << QByteArray::fromHex("004c52453035 0d");
    QTest::newRow("global address") << QByteArray("|1") << true << 0xFF << QByteArray::fromHex("ff027c3103");
    QTest::newRow("high bytes unchanged")
        << QByteArray("\xE9\xFF") << true << 0x80 << QByteArray::fromHex("8002e9ff03");
}

void TestFraming::frame()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, net);
    QFETCH(int, addressByte);
    QFETCH(QByteArray, bytes);
    QCOMPARE(frameCommand(text, net, quint8(addressByte)).toHex(' '), bytes.toHex(' '));
}

void TestFraming::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte");  // -1: refused
    QTest::newRow("0") << "0" << 0x80;
    QTest::newRow("5") << "5" << 0x85;
    // The highest address gives 0x80 + 127 = 0xFF; 128 would no longer fit in the byte.
    QTest::newRow("127 is the global address") << "127" << 0xFF;
    QTest::newRow("128 refused") << "128" << -1;
    QTest::newRow("empty refused") << "" << -1;
    QTest::newRow("blanks refused") << "   " << -1;
    QTest::newRow("blanks around") << " 12 " << 0x8C;
    QTest::newRow("leading zeros") << "0005" << 0x85;
    QTest::newRow("many digits, too big") << "99999999999999999999999" << -1;
    QTest::newRow("pasted text") << "12a" << -1;
    QTest::newRow("negative") << "-1" << -1;
}

void TestFraming::address()
{
    QFETCH(QString, text);
    QFETCH(int, byte);
    const auto got = addressByteFor(text);
    // A refusal where a byte was expected shows up as 0, which no row expects, since the valid
    // bytes start at 0x80.
    if (byte < 0)
        QVERIFY(!got);
    else
        QCOMPARE(int(got.value_or(0)), byte);
}

void TestFraming::settingsString_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("text");
    QTest::newRow("start-up") << 9600 << 'N' << 8 << "9600,N,8,1";
    QTest::newRow("19200 even 7") << 19200 << 'E' << 7 << "19200,E,7,1";
    QTest::newRow("1200 odd 8") << 1200 << 'O' << 8 << "1200,O,8,1";
}

void TestFraming::settingsString()
{
    QFETCH(int, baud);
    QFETCH(char, parity);
    QFETCH(int, bits);
    QFETCH(QString, text);
    CommSettings c;
    c.baud = baud;
    c.parity = parity;
    c.dataBits = bits;
    QCOMPARE(c.settingsString(), text);
}

// A control byte is shown as ^ and the character 0x40 above it: 0x1F + 0x40 = 0x5F, the
// underscore, and CR (0x0D) gives ^M.
void TestFraming::caret()
{
    // Received bytes as the displays show them: control bytes in caret
    // notation, 127 and above as the PC's OEM glyphs.
    QCOMPARE(receivedText(QByteArray("\0A\x1f\r\x7f\x80", 6)), QStringLiteral("^@A^_^M\u2302\u00c7"));
}

void TestFraming::portAssignment()
{
    PortMap m;
#ifndef Q_OS_WIN
    // Ports count from 1 and the default devices from 0, so port 5 is ttyS4.
    QCOMPARE(m.device(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(m.device(5), QStringLiteral("/dev/ttyS4"));
#endif
    QVERIFY(m.parseAssignment(QStringLiteral("1=/dev/ttyUSB0")));
    QCOMPARE(m.device(1), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(!m.parseAssignment(QStringLiteral("6=/dev/x")));
    QVERIFY(!m.parseAssignment(QStringLiteral("=/dev/x")));
    QVERIFY(!m.parseAssignment(QStringLiteral("2=")));
    // The refused assignments have left the earlier one in place.
    QCOMPARE(m.device(1), QStringLiteral("/dev/ttyUSB0"));
}

QTEST_APPLESS_MAIN(TestFraming)
#include "tst_framing.moc"
