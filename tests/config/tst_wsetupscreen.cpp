// The W Setup screen as a widget on a simulated line, in both network modes.

#include "config/ui/wsetupscreen.h"
#include "rig.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

QLineEdit* lineEdit(Rig& rig, const QString& name)
{
    return rig.find<QLineEdit>(name);
}

QString accessibleName(QWidget* w)
{
    // A widget may have no accessible interface, in which case the result is an empty string and
    // the caller's comparison fails instead of the test crashing.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QByteArray nul(const char* s)
{
    // Puts the NUL in front by hand, because a C string cannot carry it: nul("DA1") is the four
    // bytes 00 44 41 31. The argument itself ends at its first NUL.
    return QByteArray(1, '\0') + s;
}

// Button, caption, field (or empty), field's maximum length.
struct Control {
    const char* button;
    const char* caption;
    // Must be an empty string and not null for a button without a field, since the loops read its
    // first character to tell the two cases apart.
    const char* field;
    int maxLength;
};
// Thirty buttons, seven of them with a field. The total of 37 is written out in controlsAndLayout,
// so a row added or removed here changes the numbers there.
const Control controls[] = {
    {"Command42", "Sense 1 Auto", "", 0},
    {"Command46", "Sense 2 Auto", "", 0},
    {"Command44", "Sense Inputs Off", "", 0},
    {"Command43", "Sense Input Delay Time", "Text10", 2},
    {"Command45", "Keyboard Enable Beep", "", 0},
    {"Command47", "Keyboard Disable Beep", "", 0},
    {"Command48", "Keyboard Prefix", "Text11", 1},
    {"Command49", "Power Up Red Led On", "", 0},
    {"Command50", "Power Up Red Led Off", "", 0},
    {"Command51", "Power Up Grn Led On", "", 0},
    {"Command52", "Power Up Grn Led Off", "", 0},
    {"Command53", "Good Read Red Led Time", "Text12", 2},
    {"Command54", "Good Read Grn Led Time", "Text13", 2},
    {"Command55", "Good Read Red Led Off", "", 0},
    {"Command56", "Good Read Grn Led Off", "", 0},
    {"Command57", "Good Read Relay Time", "Text14", 2},
    {"Command58", "No Relay for Good Read", "", 0},
    {"Command59", "Good Read Spkr On Time", "Text17", 2},
    {"Command60", "No Spkr for Good Read", "", 0},
    {"Command61", "Set Reader Address", "Text18", 3},
    {"Command62", "C/R Terminator On", "", 0},
    {"Command63", "C/R Terminator Off", "", 0},
    {"Command64", "7 Bits Even", "", 0},
    {"Command65", "7 Bits Odd", "", 0},
    {"Command66", "8 Bits NP", "", 0},
    {"Command67", "1200 Baud", "", 0},
    {"Command68", "2400 Baud", "", 0},
    {"Command69", "4800 Baud", "", 0},
    {"Command70", "9600 Baud", "", 0},
    {"Command71", "19200 Baud", "", 0},
};

}  // namespace

// Drives the real screen by object name and looks at the result on the simulated line. One test
// covers layout, captions and Tab order; commands clicks the buttons other than Command61 in both
// network modes; the last two cover the global address and Command61, which moves the reader to a
// new address and so needs a sequence of its own.
class TestWSetupScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsAndLayout();
    void commands_data();
    void commands();
    void globalAddressStillWaitsForAck();
    void newReaderAddress();
};

void TestWSetupScreen::controlsAndLayout()
{
    ScreenRig rig(readers(false, {0}), 0, QStringLiteral("wsetup"));
    auto* screen = rig.find<QWidget>(QStringLiteral("wsetup"));
    QVERIFY(screen && screen->isVisible());
    // Reading the text as a property keeps the check independent of the heading's widget class.
    QCOMPARE(rig.find<QWidget>(QStringLiteral("wsetup_heading"))->property("text").toString(),
             QStringLiteral("W Setup"));
    // Nothing clipped, also at the window's smallest size.
    for (const bool smallest : {false, true}) {
        if (smallest) {
            rig.window->resize(rig.window->minimumSize());
            // The new size reaches the layout through events, so they have to run before the
            // geometry is read; otherwise the second pass could measure the old positions.
            QCoreApplication::processEvents();
        }
        const QRect area = screen->rect();
        for (const Control& c : controls) {
            auto* b = rig.find<QPushButton>(QString::fromLatin1(c.button));
            QVERIFY2(b, c.button);
            // The position is mapped into the screen's coordinates because a button may sit in a
            // nested container, where its own position would not compare with the screen's area.
            const QRect rb(b->mapTo(screen, QPoint(0, 0)), b->size());
            // A button narrower than its size hint would cut its caption even while it lies fully
            // inside the screen, so both checks are needed.
            QVERIFY2(b->width() >= b->sizeHint().width(), c.caption);
            QVERIFY2(area.contains(rb), c.caption);
            if (*c.field) {
                QLineEdit* f = lineEdit(rig, QString::fromLatin1(c.field));
                QVERIFY2(f, c.field);
                const QRect rf(f->mapTo(screen, QPoint(0, 0)), f->size());
                QVERIFY2(area.contains(rf), c.field);
                QVERIFY2(!rf.intersects(rb), c.field);
            }
        }
    }
    QSet<QString> names;
    for (const Control& c : controls) {
        auto* b = rig.find<QPushButton>(QString::fromLatin1(c.button));
        QVERIFY2(b, c.button);
        QCOMPARE(b->text(), QString::fromLatin1(c.caption));
        QCOMPARE(accessibleName(b), QString::fromLatin1(c.caption));
        names << b->objectName();
        if (*c.field) {
            QLineEdit* f = lineEdit(rig, QString::fromLatin1(c.field));
            QVERIFY2(f, c.field);
            QCOMPARE(accessibleName(f), QString::fromLatin1(c.caption));
            QCOMPARE(f->maxLength(), c.maxLength);
            QVERIFY(f->text().isEmpty());
            names << f->objectName();
        }
    }
    // 30 buttons plus 7 fields. As this is a set, two controls that shared an object name would
    // bring the number below 37.
    QCOMPARE(names.size(), 37);
    // Tab reaches every button and field, each field straight after its button.
    QStringList chain;
    QWidget* w = rig.find<QPushButton>(QStringLiteral("Command42"));
    // The focus chain is a ring, so it needs a limit: 80 steps leave room for other widgets
    // between the 37 wanted ones. The contains test keeps a second trip round the ring from adding
    // a name twice.
    for (int i = 0; i < 80 && w; ++i) {
        if (names.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(chain.size(), 37);
    // The size check above guarantees that both names were found, so a -1 from indexOf cannot slip
    // through here.
    QCOMPARE(chain.indexOf("Text12"), chain.indexOf("Command53") + 1);
    QCOMPARE(chain.indexOf("Text18"), chain.indexOf("Command61") + 1);
}

void TestWSetupScreen::commands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("text");  // the command text, unframed
    QTest::addColumn<QByteArray>("key");   // the reader's setting it changes
    QTest::addColumn<QByteArray>("value");
    // The parameter types do the conversion: the first strings are stored as QString by Qt Test,
    // while literals such as "1" or "bits" become QByteArray on the way in, as their columns
    // require.
    auto row = [](const char* name, const char* button, const char* field, const char* typed, const QByteArray& text,
                  const QByteArray& key,
                  const QByteArray& value) { QTest::newRow(name) << button << field << typed << text << key << value; };
    row("Sense 1 Auto", "Command42", "", "", nul("DA1"), nul("DA1"), "1");
    row("Sense 2 Auto", "Command46", "", "", nul("DA2"), nul("DA2"), "1");
    // The off command has a text of its own, DA0, but it is checked through the setting that Sense
    // 1 Auto turns to 1.
    row("Sense Inputs Off", "Command44", "", "", nul("DA0"), nul("DA1"), "0");
    row("Sense Input Delay Time 7", "Command43", "Text10", "7", nul("D07"), nul("D"), "07");
    row("Keyboard Enable Beep", "Command45", "", "", nul("KSE"), nul("KS"), "E");
    row("Keyboard Disable Beep", "Command47", "", "", nul("KSD"), nul("KS"), "D");
    // The prefix goes out as the decimal code of the character in three digits, so A is 065. The
    // digit 1 in the next row is a character as well and gives 049, not 001.
    row("Keyboard Prefix A", "Command48", "Text11", "A", nul("KP065"), nul("KP"), "065");
    row("Keyboard Prefix digit 1", "Command48", "Text11", "1", nul("KP049"), nul("KP"), "049");
    row("Power Up Red Led On", "Command49", "", "", nul("LRO"), nul("LR"), "O");
    row("Power Up Red Led Off", "Command50", "", "", nul("LRF"), nul("LR"), "F");
    row("Power Up Grn Led On", "Command51", "", "", nul("LGO"), nul("LG"), "O");
    row("Power Up Grn Led Off", "Command52", "", "", nul("LGF"), nul("LG"), "F");
    row("Good Read Red Led Time 5", "Command53", "Text12", "5", nul("LRE05"), nul("LRE"), "05");
    row("Good Read Grn Led Time 12", "Command54", "Text13", "12", nul("LGE12"), nul("LGE"), "12");
    // Off is a different command, LRD, yet it acts on the setting that the LRE time command fills,
    // so the key here is LRE and the value "off".
    row("Good Read Red Led Off", "Command55", "", "", nul("LRD"), nul("LRE"), "off");
    row("Good Read Grn Led Off", "Command56", "", "", nul("LGD"), nul("LGE"), "off");
    // An empty time field is accepted and sent as 00, unlike an empty prefix, which has no value
    // to fall back on.
    row("Good Read Relay Time empty", "Command57", "Text14", "", nul("RTE00"), nul("RTE"), "00");
    row("Good Read Relay Time 5", "Command57", "Text14", "5", nul("RTE05"), nul("RTE"), "05");
    row("No Relay for Good Read", "Command58", "", "", nul("RTD"), nul("RTE"), "off");
    // 49 is the highest speaker time the screen accepts, so this row sits right at the limit.
    row("Good Read Spkr On Time 49", "Command59", "Text17", "49", nul("STE49"), nul("STE"), "49");
    row("Good Read Spkr On Time 0", "Command59", "Text17", "0", nul("STE00"), nul("STE"), "00");
    row("No Spkr for Good Read", "Command60", "", "", nul("STD"), nul("STE"), "off");
    row("C/R Terminator On", "Command62", "", "", nul("ICE"), nul("IC"), "E");
    row("C/R Terminator Off", "Command63", "", "", nul("ICD"), nul("IC"), "D");
    row("7 Bits Even", "Command64", "", "", nul("IBE"), "bits", "7E");
    row("7 Bits Odd", "Command65", "", "", nul("IBO"), "bits", "7O");
    row("8 Bits NP", "Command66", "", "", nul("IBN"), "bits", "8N");
    row("1200 Baud", "Command67", "", "", nul("IB3"), "baud", "1200");
    row("2400 Baud", "Command68", "", "", nul("IB4"), "baud", "2400");
    row("4800 Baud", "Command69", "", "", nul("IB5"), "baud", "4800");
    row("9600 Baud", "Command70", "", "", nul("IB6"), "baud", "9600");
    row("19200 Baud", "Command71", "", "", nul("IB7"), "baud", "19200");
}

void TestWSetupScreen::commands()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    for (const bool net : {false, true}) {
        // The rig is built anew for each mode, so the reader's settings and the bytes written
        // start fresh and the second pass cannot succeed on what the first one left behind.
        ScreenRig rig(readers(net, {5}), 5, QStringLiteral("wsetup"));
        if (!field.isEmpty())
            QTest::keyClicks(lineEdit(rig, field), typed);
        // Taken after the typing, so the difference below measures the click alone. In Network
        // Mode On it equals the full AckWaitMs even though the reader does acknowledge.
        const qint64 t0 = rig.pump.nowMs();
        QVERIFY(rig.click(button));
        // 0x85 is 0x80 plus reader address 5. Network Mode Off carries no address, just the text
        // and a carriage return.
        const QByteArray frame = net ? QByteArray("\x85\x02") + text + "\x03" : text + "\r";
        // Compared in hex because the commands start with a NUL byte, which would make a raw
        // difference hard to read.
        QCOMPARE(hex(rig.written()), hex(frame));
        QCOMPARE(rig.line.commands(), QList<QByteArray>{text});
        QCOMPARE(rig.prompter.shown, QStringList());
        QVERIFY(rig.state.cmd_ok);
        // Network Mode On waits for the reader's ACK; Off reads nothing back.
        QCOMPARE(rig.pump.nowMs() - t0, net ? qint64(Link::AckWaitMs) : qint64(0));
        QCOMPARE(rig.line.reader(5).settings[key], value);
    }
}

void TestWSetupScreen::globalAddressStillWaitsForAck()
{
    // No reader answers the global address, and the screen waits for an ACK
    // there as anywhere else.
    const sim::Line::Config c = readers(true, {5, 6});
    ScreenRig rig(c, 127, QStringLiteral("wsetup"));
    const qint64 t0 = rig.pump.nowMs();
    QVERIFY(rig.click(QStringLiteral("Command70")));
    // FF is 0x80 plus 127, the global address, and 00 49 42 36 is NUL followed by IB6, the 9600
    // baud command.
    QCOMPARE(hex(rig.written()), QByteArray("FF 02 00 49 42 36 03"));
    QCOMPARE(rig.pump.nowMs() - t0, qint64(Link::AckWaitMs));
    QCOMPARE(rig.prompter.shown, QStringList{"Reader does not acknowledge command"});
    // ...but every reader on the line took it.
    QCOMPARE(rig.line.reader(5).settings["baud"], QByteArray("9600"));
    QCOMPARE(rig.line.reader(6).settings["baud"], QByteArray("9600"));
}

void TestWSetupScreen::newReaderAddress()
{
    ScreenRig rig(readers(true, {5}), 5, QStringLiteral("wsetup"));
    QTest::keyClicks(lineEdit(rig, QStringLiteral("Text18")), QStringLiteral("9"));
    QVERIFY(rig.click(QStringLiteral("Command61")));
    // The 9 is filled to three digits, 30 30 39, and the frame still goes to the old address, 85.
    QCOMPARE(hex(rig.written()), QByteArray("85 02 00 49 41 30 30 39 03"));
    QCOMPARE(rig.prompter.shown, QStringList());
    // The reader has moved, and no message was shown, so its ACK to this very command was still
    // accepted.
    QCOMPARE(rig.line.addresses(), QList<int>{9});
    // The Communication screen keeps the old address, so the next command
    // goes to 5, where nobody answers any more.
    QCOMPARE(rig.state.comm.addressText, QStringLiteral("5"));
    // The written bytes pile up from click to click; without this the next comparison would also
    // see the address command.
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command62")));
    QCOMPARE(hex(rig.written()), QByteArray("85 02 00 49 43 45 03"));
    QCOMPARE(rig.prompter.shown, QStringList{"Reader does not acknowledge command"});
    // At the new address the reader answers.
    QVERIFY(rig.setNetwork(true, 9));
    // The check below expects an empty list of messages, so the complaint from the previous click
    // must be gone by then as well.
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command62")));
    QCOMPARE(hex(rig.written()), QByteArray("89 02 00 49 43 45 03"));
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(rig.line.reader(9).settings[nul("IC")], QByteArray("E"));
}

// A full application object is needed here, since the test creates real widgets.
QTEST_MAIN(TestWSetupScreen)
#include "tst_wsetupscreen.moc"
