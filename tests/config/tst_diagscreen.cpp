// The Diagnostics screen as a widget on a simulated line, in both network modes.

#include "config/ui/diagscreen.h"
#include "rig.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
// Built with a count of one, so it can be matched directly against the end of what the program
// wrote.
const QByteArray ACK(1, 0x06);

// Starts from the shared configuration with one reader and swaps in the identification that reader
// returns. The text must be long enough for the presence check, as the SHORT row of
// identification_data shows, or an identification test stops at that check.
sim::Line::Config reader(bool net, int address, QByteArray ident = "ORV SIMULATED READER W 1.00")
{
    sim::Line::Config c = readers(net, {address});
    c.ident = std::move(ident);
    return c;
}

// A missing field comes back as a visible marker, because several rows expect an empty field and
// would otherwise pass with no field at all.
QString shownIdentification(Rig& rig)
{
    auto* field = rig.find<QLineEdit>(QStringLiteral("Text4"));
    return field ? field->text() : QStringLiteral("<no Text4>");
}

// Qt may return no interface for an object; the empty name then fails the caller's comparison.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}
}  // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name plus _data,
// running the test once for each row. Renaming one of a pair means renaming the other, or QFETCH
// finds no data.
class TestDiagScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls();
    void oneShotButtons_data();
    void oneShotButtons();
    void modeButtonsSwitchTheReader_data();
    void modeButtonsSwitchTheReader();
    void resetAwaitsNoAck();
    void unacknowledged_data();
    void unacknowledged();
    void identification_data();
    void identification();
    void identificationPartialReply_data();
    void identificationPartialReply();
};

void TestDiagScreen::controls()
{
    ScreenRig rig(reader(false, 0), 0, QStringLiteral("diag"));
    // Each entry is the object name, a space and the caption. Only the first space separates, so
    // "Command18 Reader Identification" gives Command18 and "Reader Identification".
    const QStringList expected = {"Command18 Reader Identification",
                                  "Command14 Reset Reader",
                                  "Command22 Test Display",
                                  "Command23 Test Clock Display",
                                  "Command24 Red Led On",
                                  "Command27 Red Led Off",
                                  "Command28 Green Led On",
                                  "Command29 Green Led Off",
                                  "Command30 Test Relay",
                                  "Command31 Test Speaker",
                                  "Command33 Blink Red Led",
                                  "Command34 Blink Green Led",
                                  "Command35 W Mode",
                                  "Command36 QN Mode",
                                  "Command37 QNR Mode",
                                  "Command38 Accum Mode",
                                  "Command32 Auto Sense Inputs",
                                  "Command39 No Auto Sense Inputs",
                                  "Command40 Protocol Mode",
                                  "Command41 No Protocol Mode"};
    for (const QString& e : expected) {
        const QString name = e.section(' ', 0, 0);
        const QString caption = e.section(' ', 1);
        auto* b = rig.find<QPushButton>(name);
        // A failed check returns from the function, so a null b is not dereferenced below.
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
        QCOMPARE(accessibleName(b), caption);
        // isVisible() also needs every parent to be shown, so a hidden screen fails here too.
        QVERIFY(b->isVisible());
        // Focus policies are bit sets, and StrongFocus includes TabFocus, so the bit is tested
        // rather than the whole value.
        QVERIFY(b->focusPolicy() & Qt::TabFocus);
    }
    auto* text4 = rig.find<QLineEdit>(QStringLiteral("Text4"));
    QVERIFY(text4);
    QVERIFY(text4->text().isEmpty());
    QCOMPARE(accessibleName(text4), QStringLiteral("Identification"));
    QCOMPARE(rig.find<QWidget>(QStringLiteral("diag_heading"))->property("text").toString(),
             QStringLiteral("Diagnostics"));

    // Tab reaches every button of the screen.
    QSet<QString> reached;
    QWidget* w = rig.find<QPushButton>(QStringLiteral("Command18"));
    // The focus chain is a ring and has no null end, so the loop needs its own limit. Sixty steps
    // must cover the 20 buttons and whatever widgets lie between them; a larger screen needs a
    // higher limit. The chain also holds widgets that refuse focus, which is why the policy is
    // tested separately above.
    for (int i = 0; i < 60 && w; ++i) {
        reached << w->objectName();
        w = w->nextInFocusChain();
    }
    for (const QString& e : expected)
        QVERIFY2(reached.contains(e.section(' ', 0, 0)), qPrintable(e));
}

// Reset and identification have tests of their own, so Command14 and Command18 have no row. Hex
// lets a text begin with a zero byte, and lets "|" separate commands even where the byte 7C, its
// own character code, is part of one.
void TestDiagScreen::oneShotButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("texts");  // command texts in hex, "|" between commands
    QTest::newRow("Test Display") << "Command22" << QByteArray("44 31 32 33 34 41 42 43 44");
    QTest::newRow("Test Clock Display") << "Command23" << QByteArray("54 35 36 37 38");
    QTest::newRow("Red Led On") << "Command24" << QByteArray("7D 30 30");
    QTest::newRow("Red Led Off") << "Command27" << QByteArray("7B 30 30");
    QTest::newRow("Green Led On") << "Command28" << QByteArray("5D 30 30");
    QTest::newRow("Green Led Off") << "Command29" << QByteArray("5B 30 30");
    QTest::newRow("Test Relay") << "Command30" << QByteArray("21 30 31");
    QTest::newRow("Test Speaker") << "Command31" << QByteArray("26 35 30");
    QTest::newRow("Blink Red Led") << "Command33" << QByteArray("29 30 30");
    QTest::newRow("Blink Green Led") << "Command34" << QByteArray("3E 35 30");
    QTest::newRow("W Mode") << "Command35" << QByteArray("7C 31");
    QTest::newRow("QN Mode") << "Command36" << QByteArray("7C 33");
    QTest::newRow("QNR Mode") << "Command37" << QByteArray("7C 34");
    QTest::newRow("Accum Mode") << "Command38" << QByteArray("7C 35");
    QTest::newRow("Auto Sense Inputs") << "Command32" << QByteArray("00 44 41 31|00 44 41 32");
    // Both commands carry the same text, so dropping one shows only in the length of the line and
    // the number of commands.
    QTest::newRow("No Auto Sense Inputs") << "Command39" << QByteArray("00 44 41 30|00 44 41 30");
    QTest::newRow("Protocol Mode") << "Command40" << QByteArray("00 49 54 50");
    QTest::newRow("No Protocol Mode") << "Command41" << QByteArray("00 49 54 4E");
}

void TestDiagScreen::oneShotButtons()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, texts);
    for (const bool net : {false, true}) {
        // A fresh rig on each pass keeps one mode's bytes out of the other's comparison.
        ScreenRig rig(reader(net, 5), 5, QStringLiteral("diag"));
        QVERIFY(rig.click(button));
        // What the program wrote is exactly the framed commands, nothing read back.
        QByteArray line;
        for (const QByteArray& t : texts.split('|')) {
            const QByteArray text = QByteArray::fromHex(t);
            // With the network on, a frame is 0x80 plus the address, 02, the text and 03; with it
            // off, the text and a carriage return. Test Relay thus expects 85 02 21 30 31 03 and
            // then, without the network, 21 30 31 0D. Since text is a QByteArray, its leading zero
            // byte survives the joining.
            line += net ? QByteArray("\x85\x02") + text + "\x03" : text + "\r";
        }
        QCOMPARE(hex(rig.written()), hex(line));
        QByteArrayList arrived;
        for (const QByteArray& c : rig.line.commands())
            arrived << hex(c);
        // The row is compared as it stands with the output of hex(), so new rows must keep the
        // same letter case and spacing.
        QCOMPARE(arrived.join('|'), texts);
        QCOMPARE(rig.prompter.shown, QStringList());
    }
}

void TestDiagScreen::modeButtonsSwitchTheReader_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    QTest::newRow("QN") << "Command36" << 3;
    QTest::newRow("QNR") << "Command37" << 4;
    QTest::newRow("Accum") << "Command38" << 5;
}

void TestDiagScreen::modeButtonsSwitchTheReader()
{
    QFETCH(QString, button);
    QFETCH(int, mode);
    ScreenRig rig(reader(true, 5), 5, QStringLiteral("diag"));
    // Checked first, because a reader already in the target mode would make the click prove
    // nothing. W needs no row: mode 1 is the start and, through Command35, the end of each run.
    QCOMPARE(rig.line.reader(5).mode, 1);
    QVERIFY(rig.click(button));
    QCOMPARE(rig.line.reader(5).mode, mode);
    QVERIFY(rig.state.cmd_ok);
    QVERIFY(rig.click(QStringLiteral("Command35")));
    QCOMPARE(rig.line.reader(5).mode, 1);
}

void TestDiagScreen::resetAwaitsNoAck()
{
    ScreenRig rig(reader(true, 5), 5, QStringLiteral("diag"));
    const qint64 t0 = rig.pump.nowMs();
    QVERIFY(rig.click(QStringLiteral("Command14")));
    QCOMPARE(hex(rig.written()), QByteArray("85 02 00 55 03"));
    QCOMPARE(rig.prompter.shown, QStringList());  // the reader does not acknowledge a reset
    // Waiting for an acknowledgement would move the pump's clock on, so a difference of 0 shows
    // that the click did not wait.
    QCOMPARE(rig.pump.nowMs() - t0, qint64(0));
    // The length 2 is needed: built from the literal alone, the key would end at the zero byte and
    // be empty.
    QCOMPARE(rig.line.reader(5).settings[QByteArray("\0U", 2)], QByteArray("1"));
}

// A button with two commands carries on after a refusal, so messages count the unacknowledged
// commands, not the clicks: a silent reader gives 2 for Auto Sense, refusing only the first gives
// 1.
void TestDiagScreen::unacknowledged_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("silent");    // no reader acknowledges anything
    QTest::addColumn<int>("refuseNth");  // else: the n-th command goes unacknowledged
    QTest::addColumn<int>("messages");
    QTest::newRow("Auto Sense, silent reader: both sent, two messages") << "Command32" << true << 0 << 2;
    QTest::newRow("Auto Sense, first refused: second still sent") << "Command32" << false << 1 << 1;
    QTest::newRow("No Auto Sense, second refused") << "Command39" << false << 2 << 1;
    QTest::newRow("Test Relay, silent reader") << "Command30" << true << 0 << 1;
}

void TestDiagScreen::unacknowledged()
{
    QFETCH(QString, button);
    QFETCH(bool, silent);
    QFETCH(int, refuseNth);
    QFETCH(int, messages);
    auto cfg = reader(true, 5);
    cfg.faults.noAck = silent;
    cfg.faults.refuseNth = refuseNth;
    ScreenRig rig(cfg, 5, QStringLiteral("diag"));
    QVERIFY(rig.click(button));
    QStringList expected;
    for (int i = 0; i < messages; ++i)
        expected << QStringLiteral("Reader does not acknowledge command");
    QCOMPARE(rig.prompter.shown, expected);
    // The count depends on the button alone, whatever fault is set.
    const int sent = button == QLatin1String("Command30") ? 1 : 2;
    QCOMPARE(rig.line.commands().size(), sent);
}

// A successful read sends V twice, for the presence check and then for the identification. With
// the network on, one ACK follows the first reply and two follow the second. A failed presence
// check leaves only the first V on the line.
void TestDiagScreen::identification_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("ident");
    QTest::addColumn<QByteArray>("written");  // hex
    QTest::addColumn<QString>("shown");       // Text4
    QTest::addColumn<QStringList>("messages");
    const QByteArray ident30 = "QN READER FIRMWARE 4.10 REV 2B";
    QTest::newRow("off: 30 characters, without the CR")
        << false << 0 << ident30 << QByteArray("56 0D 56 0D") << QString::fromLatin1(ident30) << QStringList();
    QTest::newRow("off with address 127: the address plays no part")
        << false << 127 << ident30 << QByteArray("56 0D 56 0D") << QString::fromLatin1(ident30) << QStringList();
    QTest::newRow("on, reader 5: the text alone, then two ACKs")
        << true << 5 << ident30 << QByteArray("85 02 56 03 06 85 02 56 03 06 06") << QString::fromLatin1(ident30)
        << QStringList();
    QTest::newRow("on, address 127: refused, nothing written")
        << true << 127 << ident30 << QByteArray() << QString() << QStringList{"Cannot read from unit 127"};
    // The 70 characters start with ten digits, so the first 55 are those digits and 45 X. Text cut
    // at the wrong end would lose the digits.
    QTest::newRow("off, more than 55 characters: the first 55")
        << false << 0 << QByteArray(70, 'X').replace(0, 10, "0123456789") << QByteArray("56 0D 56 0D")
        << QStringLiteral("0123456789") + QString(45, 'X') << QStringList();
    QTest::newRow("off, identification too short for the presence check")
        << false << 0 << QByteArray("SHORT") << QByteArray("56 0D") << QString()
        << QStringList{"Reader is not Connected"};
    // Every byte from 128 on shows as the glyph the ASCII chart gives it.
    const QByteArray high = QByteArray("W ") + "\x80\x9f\xb0\xff" + " FIRMWARE 2.00 OEM";
    // The four high bytes 80, 9F, B0 and FF must become U+00C7, U+0192, U+2591 and U+00A0. A
    // Latin-1 conversion would keep their own values and fail.
    const QString highShown = QStringLiteral("W \u00C7\u0192\u2591\u00A0 FIRMWARE 2.00 OEM");
    QTest::newRow("off: bytes 128 and up as OEM glyphs")
        << false << 0 << high << QByteArray("56 0D 56 0D") << highShown << QStringList();
    QTest::newRow("on: bytes 128 and up as OEM glyphs")
        << true << 5 << high << QByteArray("85 02 56 03 06 85 02 56 03 06 06") << highShown << QStringList();
    QTest::newRow("on, no reader at this address")
        << true << 9 << ident30 << QByteArray("89 02 56 03") << QString() << QStringList{"Reader is not Connected"};
}

void TestDiagScreen::identification()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QByteArray, ident);
    QFETCH(QByteArray, written);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);
    // The reader sits at address 5 in every row, while the screen uses the row's address; that is
    // how address 9 reaches nobody.
    ScreenRig rig(reader(net, 5, ident), address, QStringLiteral("diag"));
    auto* text4 = rig.find<QLineEdit>(QStringLiteral("Text4"));
    // Old text gives the rows with an empty result their meaning: the click must clear the field
    // even when the read fails or is refused.
    text4->setText(QStringLiteral("previous reading"));
    QVERIFY(rig.click(QStringLiteral("Command18")));
    QCOMPARE(rig.prompter.shown, messages);
    QCOMPARE(shownIdentification(rig), shown);
    QCOMPARE(hex(rig.written()), written);
    // The reply must be consumed to its end, including the 15 characters beyond the first 55, or a
    // later command could take the rest for its own reply.
    QCOMPARE(rig.port.bytesWaiting(), 0);
}

void TestDiagScreen::identificationPartialReply_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QByteArray>("partial");  // what the reader sends to the second "V"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("off: 20 characters, then silence")
        << false << QByteArray("W READER 1.00 REV 7A") << "W READER 1.00 REV 7A" << QStringList();
    // Of the 14 bytes sent, the leading 06 is not shown and the 02 appears as ^B.
    QTest::newRow("on: shown as it came, lead character in front")
        << true << QByteArray("\x06\x02W READER 1.0") << "^BW READER 1.0" << QStringList();
    QTest::newRow("off: 3 characters are enough") << false << QByteArray("W R") << "W R" << QStringList();
    QTest::newRow("off: 2 characters are a communication error")
        << false << QByteArray("W ") << QString()
        << QStringList{"Error communicating with reader\rMake sure reader is connected and powered"};
    QTest::newRow("on: an ACK and STX only")
        << true << QByteArray("\x06\x02") << QString()
        << QStringList{"Error communicating with reader\rMake sure reader is connected and powered"};
}

void TestDiagScreen::identificationPartialReply()
{
    QFETCH(bool, net);
    QFETCH(QByteArray, partial);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);
    ScreenRig rig(reader(net, 5), 5, QStringLiteral("diag"));
    // The presence check is answered in full; the identification read after
    // it gets only the partial reply, a character every 10 ms, and then silence.
    int seen = 0;
    qint64 lastCharUs = 0;
    // Only frames with a V are counted, so ACKs pass by. Counting goes on after the second, so the
    // later check for 2 also rules out a third read.
    rig.line.onFrame = [&](const QByteArray& frame) {
        if (!frame.contains('V') || ++seen != 2)
            return;
        // Silencing the reader before this point would fail the presence check; here it suppresses
        // only the full identification reply.
        rig.line.faults().silent = true;
        const qint64 start = rig.pump.nowUs() + 2000;
        rig.port.inject(partial, start, 10'000);
        // The first character lands at start, so n characters have n - 1 gaps: 20 characters end
        // 190 ms later.
        lastCharUs = start + (partial.size() - 1) * 10'000;
    };
    QVERIFY(rig.click(QStringLiteral("Command18")));
    QCOMPARE(seen, 2);
    QCOMPARE(rig.prompter.shown, messages);
    QCOMPARE(shownIdentification(rig), shown);
    // The read gave up after 250 ms of silence.
    QVERIFY(rig.pump.nowUs() - lastCharUs >= 250'000);
    // Without the network no ACK is written, and the rows that end in an error message are left
    // out.
    if (net && messages.isEmpty())
        QVERIFY(rig.written().endsWith(ACK));  // one ACK for what was shown
}

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestDiagScreen)
#include "tst_diagscreen.moc"
