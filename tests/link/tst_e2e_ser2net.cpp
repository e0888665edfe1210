// A serial server on the network, end to end: ser2net serves orv-sim's
// pseudo-terminal on loopback ports as raw TCP and as RFC 2217, and the
// program's port (LinePort) and Qt event pump talk to it by URL: the
// identification, a W Setup command to all readers (the address byte 0xFF on
// the line), an access list download and upload, and line settings that
// reach the server's device at every open.

#include "config/commands.h"
#include "files/accesslist.h"
#include "link/exchange.h"
#include "ser2net.h"
#include "simprocess.h"
#include "skip.h"
#include "transfer/accessdownload.h"
#include "transfer/accessupload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {

QString hexText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

/// The baud rate the OS holds for a device: what the server has told the
/// device (a pseudo-terminal keeps the speed, but always runs at 8 data bits
/// without parity, so those are read from what the server reports).
int deviceBaud(const QString& device)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios t{};
    const bool ok = tcgetattr(fd, &t) == 0;
    ::close(fd);
    if (!ok)
        return -1;
    switch (cfgetospeed(&t)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    default:
        return 0;
    }
}

}  // namespace

class TestE2ESer2Net : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exchanges_data();
    void exchanges();
    void settingsReachTheServer();
    void rawTcpKeepsTheServersSettings();
    void bannerIsNoReply_data();
    void bannerIsNoReply();

private:
    QTemporaryDir dir_;
};

void TestE2ESer2Net::initTestCase()
{
    QVERIFY(dir_.isValid());
    qputenv("HOME", dir_.path().toLocal8Bit());
    if (Ser2Net::program().isEmpty())
        ORV_SKIP("ser2net is not installed (scripts/deps.sh installs it with the test dependencies)");
}

void TestE2ESer2Net::exchanges_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::addColumn<bool>("net");
    for (const bool rfc : {false, true}) {
        for (const bool net : {true, false})
            QTest::addRow("%s, network %s", rfc ? "rfc2217" : "tcp", net ? "on" : "off") << rfc << net;
    }
}

void TestE2ESer2Net::exchanges()
{
    QFETCH(bool, rfc2217);
    QFETCH(bool, net);
    QStringList options{"--baud", "19200", "--ident", "W READER 1"};
    if (net)
        options << "--network"
                << "--address"
                << "5";
    // The reader holds a record with schedule 255: its upload brings 0xFF in.
    SimProcess sim(options + QStringList{"--records", "901:255"});
    QVERIFY(!sim.device.isEmpty());
    Ser2Net server(sim.device);
    QVERIFY2(server.ok(), qPrintable(server.error()));
    const QString url = rfc2217 ? server.rfc2217Url() : server.tcpUrl();
    QVERIFY2(sim.openOn(url, net, net ? "5" : "0", 19200), qPrintable(sim.port.errorString()));
    QCOMPARE(sim.port.device(), url);
    Link& link = *sim.link;

    // Identification, as the Diagnostics button asks for it.
    ReaderGuard guard;
    QCOMPARE(guardReader(link, guard), GuardResult::OneReader);
    const cmd::Step ident = cmd::readerIdentification();
    QCOMPARE(requestReply(link, ident.text, ident.numchars, ident.timeoutMs, 3), RequestResult::Replied);
    QCOMPARE(sim.state.reply_buf, QByteArray("W READER 1"));

    // The presence check and the identification (and their ACKs, and the ACK
    // that follows a read in Network Mode On).
    int frames = net ? 5 : 2;
    if (net) {
        // W Setup "Set Baud 9600" to all readers: the address byte 0xFF goes
        // out once, exactly; no reader answers the global address.
        sim.state.comm.addressText = QStringLiteral("127");
        link.send_command(QByteArray("\0IB6", 4), true);
        QCOMPARE(sim.prompter.shown, QStringList{"Reader does not acknowledge command"});
        sim.prompter.clear();
        sim.state.comm.addressText = QStringLiteral("5");
        frames += 1;
        QCOMPARE(sim.received(frames).value(frames - 1), QStringLiteral("FF 02 00 49 42 36 03"));
    }

    // An access list download; the upload gives the records back.
    const QString list = dir_.filePath(QStringLiteral("list.txt"));
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(access::formLine("101", "ANNA", "1") + access::formLine("4321", "CR SCHEDULE", "13")
                + access::formLine("255", "ID 255", "25"));
    }
    QString progress;
    const ProgressLabel label{[&](const QString& t) { progress = t; }, {}};
    sim.prompter.files << list;
    AccessDownload(sim.state, link, label).run(QStringLiteral("8"));
    QCOMPARE(sim.prompter.shown, QStringList{"        Download Complete         "});
    QCOMPARE(progress, QStringLiteral("Records Downloaded: 00003  Errors: 00000"));
    const QByteArray frameStart = net ? QByteArray("\x85\x02") : QByteArray();
    const QByteArray frameEnd = net ? QByteArray("\x03") : QByteArray("\r");
    const QStringList rx = sim.received(frames + (net ? 12 : 4));
    QCOMPARE(rx.size(), frames + (net ? 12 : 4));
    QCOMPARE(rx.value(rx.size() - (net ? 4 : 1)), hexText(frameStart + "AC025255     " + frameEnd));

    const QString up = dir_.filePath(QStringLiteral("up.txt"));
    sim.prompter.clear();
    sim.prompter.files << up;
    AccessUpload(sim.state, link, label).run();
    QCOMPARE(sim.prompter.shown, QStringList{"Upload Complete"});
    QCOMPARE(readAll(up), access::uploadLine("901     ", 255) + access::uploadLine("101     ", 1)
                              + access::uploadLine("4321    ", 13) + access::uploadLine("255     ", 25));
}

// Over RFC 2217 each open sends the settings string: the server reports what
// it set, and the device it serves runs at the baud rate.
void TestE2ESer2Net::settingsReachTheServer()
{
    SimProcess sim({"--baud", "19200"});
    QVERIFY(!sim.device.isEmpty());
    Ser2Net server(sim.device);
    QVERIFY2(server.ok(), qPrintable(server.error()));
    QVERIFY2(sim.openOn(server.rfc2217Url(), false, "0", 19200), qPrintable(sim.port.errorString()));
    QTRY_COMPARE(sim.port.network().serverSettings(), QStringLiteral("19200,N,8,1"));
    QCOMPARE(deviceBaud(sim.device), 19200);

    // As the Communication screen does on each click: new choices, a reopen.
    sim.state.loading = false;
    const struct {
        int baud;
        char parity;
        int bits;
        const char* expected;
    } steps[] = {{2400, 'N', 8, "2400,N,8,1"},
                 {2400, 'E', 8, "2400,E,8,1"},
                 {2400, 'E', 7, "2400,E,7,1"},
                 {1200, 'O', 7, "1200,O,7,1"},
                 {19200, 'N', 8, "19200,N,8,1"}};
    for (const auto& s : steps) {
        sim.state.comm.baud = s.baud;
        sim.state.comm.parity = s.parity;
        sim.state.comm.dataBits = s.bits;
        sim.link->restorecomm();
        QCOMPARE(sim.prompter.shown, QStringList());
        QVERIFY(sim.state.comopen);
        QTRY_COMPARE(sim.port.network().serverSettings(), QString::fromLatin1(s.expected));
        QTRY_COMPARE(deviceBaud(sim.device), s.baud);
    }
    // The line still carries the reader's answers after all the reopens.
    QVERIFY(sim.link->reader_connected());
}

// Over raw TCP the line settings are the server's own.
void TestE2ESer2Net::rawTcpKeepsTheServersSettings()
{
    SimProcess sim({"--baud", "19200"});
    QVERIFY(!sim.device.isEmpty());
    Ser2Net server(sim.device);
    QVERIFY2(server.ok(), qPrintable(server.error()));
    sim.state.comm.parity = 'E';
    sim.state.comm.dataBits = 7;
    QVERIFY2(sim.openOn(server.tcpUrl(), false, "0", 19200), qPrintable(sim.port.errorString()));
    QVERIFY(sim.link->reader_connected());
    QCOMPARE(deviceBaud(sim.device), 9600);
    QCOMPARE(sim.port.network().serverSettings(), QString());
}

void TestE2ESer2Net::bannerIsNoReply_data()
{
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("tcp") << false;
    QTest::newRow("rfc2217") << true;
}

// ser2net greets each connection with a banner: the open puts it aside (a
// note on the line's trace), and the first command's reply is the reader's.
void TestE2ESer2Net::bannerIsNoReply()
{
    QFETCH(bool, rfc2217);
    // Before the reader: the port, closed as the reader ends, still notes into it then.
    QStringList notes;
    SimProcess sim({"--network", "--address", "1", "--ident", "W READER 1"});
    QVERIFY(!sim.device.isEmpty());
    Ser2Net server(sim.device, QStringLiteral("ser2net says hello\\r\\n"));
    QVERIFY2(server.ok(), qPrintable(server.error()));
    connect(&sim.tap, &PortTap::lineEvent, this, [&](const LineEvent& e) {
        if (e.dir == LineEvent::Dir::Event)
            notes << e.note;
    });
    const QString url = rfc2217 ? server.rfc2217Url() : server.tcpUrl();
    QVERIFY2(sim.openOn(url, true, "1"), qPrintable(sim.port.errorString()));
    // The first command of all: the presence check.
    ReaderGuard guard;
    QCOMPARE(guardReader(*sim.link, guard), GuardResult::OneReader);
    const cmd::Step ident = cmd::readerIdentification();
    QCOMPARE(requestReply(*sim.link, ident.text, ident.numchars, ident.timeoutMs, 3), RequestResult::Replied);
    QCOMPARE(sim.state.reply_buf, QByteArray("W READER 1"));
    QVERIFY2(notes.size() >= 3, qPrintable(notes.join(QLatin1Char('\n'))));
    QCOMPARE(notes[0], QStringLiteral("open %1 9600,N,8,1").arg(url));
    QCOMPARE(notes[2], QStringLiteral("20 bytes discarded: received before the first command"));
}

QTEST_GUILESS_MAIN(TestE2ESer2Net)
#include "tst_e2e_ser2net.moc"
