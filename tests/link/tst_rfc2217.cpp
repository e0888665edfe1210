// The Telnet COM-PORT-OPTION codec: what a client sends (greeting, line
// settings, escaped data) byte for byte, and how what a server sends splits
// into data and commands, across reads.

#include "link/commsettings.h"
#include "link/rfc2217.h"

#include <QTest>

using namespace orv;
using namespace orv::rfc2217;

namespace {
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}
using Events = QList<Event>;
Event nego(unsigned char verb, unsigned char option)
{
    return {Event::Kind::Negotiation, verb, option, {}};
}
Event sub(const QByteArray& payload)
{
    return {Event::Kind::Subnegotiation, 0, 0, payload};
}
}  // namespace

namespace QTest {
template <>
char* toString(const Event& e)
{
    return qstrdup(
        e.kind == Event::Kind::Negotiation
            ? QByteArray("nego " + QByteArray::number(e.verb) + " " + QByteArray::number(e.option)).constData()
            : QByteArray("sub " + e.payload.toHex(' ')).constData());
}
}  // namespace QTest

class TestRfc2217 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void greeting();
    void lineRequests_data();
    void lineRequests();
    void escapeDoublesEveryFF_data();
    void escapeDoublesEveryFF();
    void decoder_data();
    void decoder();
    void escapedDataRoundTrips();
    void negotiationAnswers_data();
    void negotiationAnswers();
    void serverReportsSettings();
};

void TestRfc2217::greeting()
{
    // WILL COM-PORT-OPTION, WILL and DO BINARY, WILL and DO SUPPRESS-GO-AHEAD.
    QCOMPARE(rfc2217::greeting().toHex(' '), hex("fffb2c fffb00 fffd00 fffb03 fffd03").toHex(' '));
}

void TestRfc2217::lineRequests_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QByteArray>("expected");
    // Every choice of the Communication screen: the baud rate in four bytes,
    // most significant first; data size; parity 1 none, 2 odd, 3 even; stop
    // size 1; and no flow control (SET-CONTROL 1).
    const QList<QPair<int, const char*>> bauds{
        {1200, "000004b0"}, {2400, "00000960"}, {4800, "000012c0"}, {9600, "00002580"}, {19200, "00004b00"}};
    const QList<QPair<char, const char*>> parities{{'N', "01"}, {'E', "03"}, {'O', "02"}};
    for (const auto& [baud, baudHex] : bauds) {
        for (const auto& [parity, parityHex] : parities) {
            for (const int bits : {7, 8}) {
                const QString s = QStringLiteral("%1,%2,%3,1").arg(baud).arg(QLatin1Char(parity)).arg(bits);
                const QByteArray expected = "fffa2c01" + QByteArray(baudHex) + "fff0" + "fffa2c020"
                                            + QByteArray::number(bits) + "fff0" + "fffa2c03" + parityHex + "fff0"
                                            + "fffa2c0401fff0" + "fffa2c0501fff0";
                QTest::newRow(qPrintable(s)) << s << hex(expected.constData());
            }
        }
    }
    // A baud rate with 0xFF among its bytes has it doubled inside the request.
    QTest::newRow("255 baud") << QStringLiteral(
        "255,N,8,2") << hex("fffa2c01000000ffff fff0 fffa2c0208fff0 fffa2c0301fff0 fffa2c0402fff0 fffa2c0501fff0");
}

void TestRfc2217::lineRequests()
{
    QFETCH(QString, settings);
    QFETCH(QByteArray, expected);
    const std::optional<LineSettings> line = LineSettings::parse(settings);
    QVERIFY(line);
    QCOMPARE(rfc2217::lineRequests(*line).toHex(' '), expected.toHex(' '));
}

void TestRfc2217::escapeDoublesEveryFF_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("none") << QByteArray("V\r") << QByteArray("V\r");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // A frame to address 127: the address byte is 0xFF.
    QTest::newRow("global address") << hex("ff02570003") << hex("ffff02570003");
    QTest::newRow("all ff") << hex("ffff") << hex("ffffffff");
    QTest::newRow("ff last") << hex("41ff") << hex("41ffff");
}

void TestRfc2217::escapeDoublesEveryFF()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, wire);
    QCOMPARE(escape(data).toHex(' '), wire.toHex(' '));
}

void TestRfc2217::decoder_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Events>("events");
    QTest::newRow("plain") << QList<QByteArray>{"A\r", "\x06"} << QByteArray("A\r\x06") << Events{};
    QTest::newRow("iac iac") << QList<QByteArray>{hex("41ffff03")} << hex("41ff03") << Events{};
    QTest::newRow("iac iac split") << QList<QByteArray>{hex("41ff"), hex("ff03")} << hex("41ff03") << Events{};
    QTest::newRow("iac iac alone") << QList<QByteArray>{hex("ff"), hex("ff")} << hex("ff") << Events{};
    QTest::newRow("negotiation split") << QList<QByteArray>{hex("41fffd"), hex("2c42")} << QByteArray("AB")
                                       << Events{nego(tn::DO, tn::COMPORT)};
    QTest::newRow("negotiations") << QList<QByteArray>{hex("fffb00fffd03fffe01")} << QByteArray()
                                  << Events{nego(tn::WILL, 0), nego(tn::DO, 3), nego(tn::DONT, 1)};
    // Answers to SET-BAUDRATE (101) and a modem state notification (107) among data.
    QTest::newRow("server answers") << QList<QByteArray>{hex("41fffa2c6500004b00fff042fffa2c6b30fff043")}
                                    << QByteArray("ABC") << Events{sub(hex("2c6500004b00")), sub(hex("2c6b30"))};
    QTest::newRow("iac iac in subnegotiation split")
        << QList<QByteArray>{hex("fffa2c6b"), hex("ff"), hex("ff"), hex("ff"), hex("f0"), "Z"} << QByteArray("Z")
        << Events{sub(hex("2c6bff"))};
    // NOP, data mark, break, go-ahead, are-you-there, a stray SE, and IAC
    // before a byte that is no command: nothing of them is data.
    QTest::newRow("other commands") << QList<QByteArray>{hex("41fff1fff242fff3fff9fff6fff043ff41")} << QByteArray("ABC")
                                    << Events{};
    // A subnegotiation a server left without its SE ends at the next command.
    QTest::newRow("subnegotiation without se") << QList<QByteArray>{hex("fffa2c6b30fffb0141")} << QByteArray("A")
                                               << Events{sub(hex("2c6b30")), nego(tn::WILL, 1)};
    QTest::newRow("long subnegotiation") << QList<QByteArray>{hex("fffa") + QByteArray(100, 'x') + hex("fff0") + "A"}
                                         << QByteArray("A") << Events{sub(QByteArray(Decoder::MaxPayload, 'x'))};
}

void TestRfc2217::decoder()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QByteArray, data);
    QFETCH(Events, events);
    Decoder d;
    QByteArray gotData;
    Events got;
    for (const QByteArray& r : reads)
        d.feed(r, gotData, got);
    QCOMPARE(gotData.toHex(' '), data.toHex(' '));
    QCOMPARE(got, events);
}

// Every byte value, escaped and read back in pieces of every size.
void TestRfc2217::escapedDataRoundTrips()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i)).append(char(0xFF));
    const QByteArray wire = escape(all);
    for (int piece = 1; piece <= 7; ++piece) {
        Decoder d;
        QByteArray data;
        Events events;
        for (qsizetype i = 0; i < wire.size(); i += piece)
            d.feed(wire.mid(i, piece), data, events);
        QCOMPARE(data, all);
        QVERIFY(events.isEmpty());
    }
}

void TestRfc2217::negotiationAnswers_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<bool>("misbehaving");
    // Agreement to what the greeting asked for needs no answer.
    QTest::newRow("agrees") << hex("fffd2cfffb00fffd00fffb03fffd03") << QByteArray() << false;
    // Options we do not speak are refused once on each side; a repeated
    // request is not answered again, so two sides never loop.
    QTest::newRow("refuses echo once") << hex("fffb01fffb01fffd18fffd18") << hex("fffe01fffc18") << false;
    QTest::newRow("refuses each side once")
        << hex("fffd01fffb01fffd01fffb01fffe01fffc01") << hex("fffc01fffe01") << false;
    // Refusing what the greeting asked for is an answer: nothing goes back.
    // Offered after all, each side is agreed to once.
    QTest::newRow("binary refused, then offered")
        << hex("fffe00fffe00fffd00fffc00fffb00fffb00") << hex("fffb00fffd00") << false;
    // Agreed, withdrawn and offered again: each change is answered once.
    QTest::newRow("withdrawn and offered again")
        << hex("fffd2cfffe2cfffe2cfffd2cfffb03fffc03fffb03fffb03") << hex("fffc2cfffb2cfffe03fffd03") << false;
    QTest::newRow("timing mark") << hex("fffd06fffd06") << hex("fffc06") << false;
    // A server toggling options in a loop: each change is answered once
    // until MaxChanges (16), and then nothing more.
    QByteArray toggles;
    for (int i = 0; i < 10; ++i)
        toggles += hex("fffd2c fffe2c fffb00 fffc00");
    QTest::newRow("toggling in a loop") << toggles
                                        << hex("fffc2c fffe00"                // 1 and 2: ours agreed to, then withdrawn
                                               "fffb2c fffc2c fffd00 fffe00"  // 3 to 6
                                               "fffb2c fffc2c fffd00 fffe00"  // 7 to 10
                                               "fffb2c fffc2c fffd00 fffe00"  // 11 to 14
                                               "fffb2c fffc2c")               // 15 and 16
                                        << true;
}

void TestRfc2217::negotiationAnswers()
{
    QFETCH(QByteArray, server);
    QFETCH(QByteArray, answers);
    QFETCH(bool, misbehaving);
    Decoder d;
    Client c;
    QByteArray data;
    Events events;
    d.feed(server, data, events);
    QCOMPARE(c.handle(events).toHex(' '), answers.toHex(' '));
    QVERIFY(data.isEmpty());
    QCOMPARE(c.misbehaving(), misbehaving);
}

void TestRfc2217::serverReportsSettings()
{
    Decoder d;
    Client c;
    QByteArray data;
    Events events;
    // Answers to the four requests, in pieces, with notifications and flow
    // control suspend and resume in between.
    d.feed(hex("fffa2c6500004b00fff0fffa2c6a60fff0"), data, events);
    QCOMPARE(c.handle(events), QByteArray());
    QCOMPARE(c.serverSettings(), QString());
    events.clear();
    d.feed(hex("fffa2c6607fff0fffa2c6c"), data, events);
    d.feed(hex("fff0fffa2c6d fff0 fffa2c6703fff0fffa2c6801fff0"), data, events);
    QCOMPARE(c.handle(events), QByteArray());
    QCOMPARE(c.serverSettings(), QStringLiteral("19200,E,7,1"));
    QVERIFY(data.isEmpty());
    // A server that will not take the option says so (an answer to our
    // request: nothing goes back).
    QVERIFY(!c.comPortRefused());
    events.clear();
    d.feed(hex("fffe2c"), data, events);
    QCOMPARE(c.handle(events).toHex(' '), QByteArray());
    QVERIFY(c.comPortRefused());
}

QTEST_GUILESS_MAIN(TestRfc2217)
#include "tst_rfc2217.moc"
