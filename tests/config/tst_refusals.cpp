// What the setup and diagnostic screens refuse: keys a field does not take,
// values out of range or pasted in, and every command button while the port is
// closed or no address is set.

#include "setuptest.h"

#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
/// The container of the screen that holds a control.
QString screenOf(Rig& rig, QWidget* w)
{
    // Collects the container names of the window's screens, then climbs from the control through
    // its parents until an object name matches one. A null control skips the loop and gives an
    // empty string, as does a control outside these containers.
    QStringList containers;
    for (const ScreenRow& row : rig.window->rows())
        containers << row.container;
    for (; w; w = w->parentWidget()) {
        if (containers.contains(w->objectName()))
            return w->objectName();
    }
    return {};
}

/// Shows the screen that holds the control named name; false when there is none.
[[nodiscard]] bool showScreenOf(Rig& rig, const QString& name)
{
    const QString container = screenOf(rig, rig.find(name));
    // The empty check comes first, so a misspelt control name makes the test fail here instead of
    // asking the window for a screen without a name.
    return !container.isEmpty() && rig.show(container);
}
}  // namespace

// Three kinds of refusal are kept apart: single keys, whole values and the state of the link. The
// last test covers a click that comes while another button still holds the line.
class TestRefusals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyFilters_data();
    void keyFilters();
    void valueRefusals_data();
    void valueRefusals();
    void linkRefusals_data();
    void linkRefusals();
    void secondClickDuringAnExchange_data();
    void secondClickDuringAnExchange();
};

// Each row gives the keys sent and the text that must remain. Unwanted characters are dropped one
// by one and do not use up the field's length: 1x2y6 7 in Text18 keeps 1, 2 and 6, and only then
// is the 7 refused because the field is full.
void TestRefusals::keyFilters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // W Setup
    QTest::newRow("W: delay: letters discarded") << "Text10"
                                                 << "1a2"
                                                 << "12";
    QTest::newRow("W: red time: at most two digits") << "Text12"
                                                     << "345"
                                                     << "34";
    QTest::newRow("W: green time: blank discarded") << "Text13"
                                                    << " 9"
                                                    << "9";
    QTest::newRow("W: relay: signs discarded") << "Text14"
                                               << "-+5"
                                               << "5";
    QTest::newRow("W: speaker: dot discarded") << "Text17"
                                               << "4.9"
                                               << "49";
    QTest::newRow("W: address: digits only, three at most") << "Text18"
                                                            << "1x2y6 7"
                                                            << "126";
    QTest::newRow("W: prefix: any key") << "Text11"
                                        << "%"
                                        << "%";
    QTest::newRow("W: prefix: one character") << "Text11"
                                              << "AB"
                                              << "A";
    // QN/QNR Setup
    QTest::newRow("QN: record length: digits, at most 3") << "Text2"
                                                          << "4x0-12"
                                                          << "401";
    QTest::newRow("QN: relay time: at most 5") << "Text3"
                                               << "1234567"
                                               << "12345";
    QTest::newRow("QN: red led time") << "Text5"
                                      << "1 5a"
                                      << "15";
    // Blank and punctuation count as characters here, so the fifth is Z and the q is dropped.
    QTest::newRow("QN: password takes any key") << "Text15"
                                                << "a!1 Zq"
                                                << "a!1 Z";
    QTest::newRow("QN: new password") << "Text16"
                                      << "xy"
                                      << "xy";
    // PX Setup
    QTest::newRow("PX: Vorm record length") << "Text21"
                                            << "1a5-0 9"
                                            << "150";
    // The x is skipped, then 2 and four zeros fill the five places, which leaves no room for the
    // final 1.
    QTest::newRow("PX: max records") << "Text20"
                                     << "2x00001"
                                     << "20000";
    QTest::newRow("PX: Kelt record length") << "Text19"
                                            << "3.12"
                                            << "31";
    QTest::newRow("PX: ID 1 takes any key") << "Text22"
                                            << "A b-1Z"
                                            << "A b-1";
    QTest::newRow("PX: ID 2") << "Text23"
                              << "12345"
                              << "12345";
    // GX Setup
    QTest::newRow("GX: age 1: digits, at most 2") << "Text26"
                                                  << "a1-8 9"
                                                  << "18";
    QTest::newRow("GX: age 2: digits, at most 2") << "Text27"
                                                  << "a1-8 9"
                                                  << "18";
}

void TestRefusals::keyFilters()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    ScreenRig rig(readers(false, {0}), 0);
    QVERIFY(showScreenOf(rig, field));
    auto* f = rig.find<QLineEdit>(field);
    QVERIFY(f);
    // The field must be on the visible screen, because key events are sent to it as if typed by a
    // user.
    QVERIFY(f->isVisible());
    QTest::keyClicks(f, typed);
    QCOMPARE(f->text(), text);
    // Backspace takes the last character back, and it can be typed again.
    QTest::keyClick(f, Qt::Key_Backspace);
    // A field that is full after typing must still let go of a character. Retyping it then shows
    // that the length limit counts the present text and not the keys pressed so far.
    QCOMPARE(f->text(), text.chopped(1));
    QTest::keyClicks(f, text.right(1));
    QCOMPARE(f->text(), text);
    // Discarding a key is silent: nothing is sent to the reader and no message appears.
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(rig.prompter.shown, QStringList());
}

// Each row names the button, the contents of its fields and the one message expected. The texts go
// in as a paste would, since several of them, such as -1 or 1.5, could not be typed past the key
// filters.
void TestRefusals::valueRefusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("fields");  // "name=text", put in as a paste would
    QTest::addColumn<QString>("message");
    // Shortens the rows and fixes the cell types, so a braced list of literals arrives as the
    // QStringList the column needs.
    auto row = [](const char* name, const char* button, const QStringList& fields, const QString& message) {
        QTest::newRow(name) << button << fields << message;
    };
    // W Setup
    const QString speaker = QStringLiteral("Max speaker value can be 49");
    const QString address = QStringLiteral("Max reader address can be 126");
    const QString prefix = QStringLiteral("Must set a prefix");
    // The speaker limit is 49, so 50 is the first value refused. Pasted text that is no number
    // gets the same message as a number out of range.
    row("W: speaker 50", "Command59", {"Text17=50"}, speaker);
    row("W: speaker 99", "Command59", {"Text17=99"}, speaker);
    row("W: speaker pasted text", "Command59", {"Text17=a1"}, speaker);
    row("W: address 127", "Command61", {"Text18=127"}, address);
    row("W: address 999", "Command61", {"Text18=999"}, address);
    row("W: address pasted letters", "Command61", {"Text18=12a"}, address);
    // The field keeps only 127 of the pasted 1270, which is still one above the highest address
    // allowed here.
    row("W: address pasted, cut to three characters", "Command61", {"Text18=1270"}, address);
    row("W: prefix blank", "Command48", {"Text11= "}, prefix);
    row("W: prefix empty", "Command48", {"Text11="}, prefix);
    // This letter has the code 1078, too large for one byte, and so gets a message of its own,
    // different from the one for an empty or blank prefix.
    row("W: prefix without a code", "Command48", {QStringLiteral("Text11=\u0436")},
        QStringLiteral("The prefix must be a character with a code from 0 to 255"));
    row("W: delay pasted text", "Command43", {"Text10=x5"},
        QStringLiteral("Enter a number from 0 to 99 for Sense Input Delay Time"));
    row("W: relay pasted text", "Command57", {"Text14=-1"},
        QStringLiteral("Enter a number from 0 to 99 for Good Read Relay Time"));
    // QN/QNR Setup: record length, relay time, red led time
    const QString rec = QStringLiteral("Record length must be between 4 and 40");
    const QString relay = QStringLiteral("Relay time must be between 1 and 99");
    const QString red = QStringLiteral("Red led time must be between 1 and 15");
    // Takes the texts in the order record length, relay time, red led time, and puts them into
    // Text2, Text3 and Text5 for the same button.
    auto qn = [&](const char* name, const char* r, const char* l, const char* d, const QString& message) {
        row(name, "Command2",
            {QStringLiteral("Text2=") + r, QStringLiteral("Text3=") + l, QStringLiteral("Text5=") + d}, message);
    };
    // 3 and 41 lie just outside 4 to 40. The relay rows do the same with 0 and 100, and the red
    // led rows with 0 and 16, while the other two fields hold acceptable values.
    qn("QN: record 3", "3", "1", "1", rec);
    qn("QN: record 41", "41", "1", "1", rec);
    qn("QN: record empty", "", "5", "5", rec);
    // All three values are out of range, and only the record length may be reported. This pins
    // down which field is checked first and that one click gives one message.
    qn("QN: record first of all", "0", "100", "16", rec);
    qn("QN: relay 0", "4", "0", "1", relay);
    qn("QN: relay 100", "40", "100", "15", relay);
    qn("QN: relay five digits", "8", "99999", "1", relay);
    qn("QN: relay pasted text", "8", "3x", "1", relay);
    qn("QN: red 16", "4", "99", "16", red);
    qn("QN: red 0", "4", "1", "0", red);
    qn("QN: red empty", "4", "1", "", red);
    qn("QN: red pasted text", "4", "1", "1.5", red);
    qn("QN: record pasted minus", "-8", "1", "1", rec);
    // PX Setup: Vorm record length and max records, Kelt record length
    const QString vorm = QStringLiteral("Record length must be between 4 and 150");
    const QString max = QStringLiteral("Max records must be between 0 and 32767");
    // Takes the record length for Text21 and the maximum number of records for Text20, which
    // belong to the same button.
    auto px = [&](const char* name, const char* r, const char* m, const QString& message) {
        row(name, "Command20", {QStringLiteral("Text21=") + r, QStringLiteral("Text20=") + m}, message);
    };
    px("PX: Vorm 151", "151", "10", vorm);
    px("PX: Vorm 3", "3", "10", vorm);
    px("PX: Vorm empty", "", "10", vorm);
    px("PX: Vorm pasted text", "1x0", "10", vorm);
    // Both values are wrong here, and the message must be the one for the record length.
    px("PX: Vorm record length first", "151", "99999", vorm);
    // One above the upper limit of 32767. The field holds five digits, so a number this large can
    // be typed and has to be stopped at the button.
    px("PX: max records 32768", "150", "32768", max);
    px("PX: max records five digits", "150", "99999", max);
    px("PX: max records pasted text", "150", "2k", max);
    const QString kelt = QStringLiteral("Record length must be between 4 and 30");
    row("PX: Kelt 31", "Command72", {"Text19=31"}, kelt);
    row("PX: Kelt 3", "Command72", {"Text19=3"}, kelt);
    row("PX: Kelt empty", "Command72", {"Text19="}, kelt);
    // GX Setup: ages
    row("GX: age 1 pasted text", "Command91", {"Text26=1a", "Text27=18"}, "Age 1 must be between 0 and 99");
    row("GX: age 2 pasted text", "Command91", {"Text26=21", "Text27=x"}, "Age 2 must be between 0 and 99");
}

void TestRefusals::valueRefusals()
{
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    // A bad value must be refused in the same way in both network modes, although the reader is
    // present and the link is good.
    for (const bool net : {false, true}) {
        ScreenRig rig(readers(net, {5}), 5);
        QVERIFY(showScreenOf(rig, button));
        // The part before the equals sign is the field name and all that follows is its text, so
        // Text11= empties the field. Only the name is turned into Latin-1; the text stays a
        // QString, which keeps the letter outside Latin-1 intact.
        for (const QString& f : fields)
            QVERIFY(type(rig, f.section('=', 0, 0).toLatin1().constData(), f.section('=', 1)));
        QVERIFY(rig.click(button));
        // Refused before anything is asked or sent.
        QCOMPARE(rig.prompter.shown, QStringList{message});
        QCOMPARE(hex(rig.written()), QByteArray());
    }
}

// Each row breaks one condition of the link, or both, and gives the single message expected. The
// missing address takes several forms: empty, letters, and numbers above 127 such as 128 and 200.
// These rows all have Network Mode On.
void TestRefusals::linkRefusals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("address");  // the Communication screen's address text
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("message");
    const QString noAddress = QStringLiteral("A Network address has not been set");
    const QString closed = QStringLiteral("Comm port is not open");
    // Diagnostics
    QTest::newRow("Diag: one command, no address") << "Command22" << true << "128" << true << noAddress;
    QTest::newRow("Diag: one command, port closed") << "Command22" << true << "5" << false << closed;
    // This button sends two commands. A refusal repeated for each of them would show the message
    // twice and fail the comparison.
    QTest::newRow("Diag: two commands, port closed: said once") << "Command32" << true << "5" << false << closed;
    QTest::newRow("Diag: two commands, no address: said once") << "Command39" << true << "" << true << noAddress;
    QTest::newRow("Diag: identification, port closed") << "Command18" << true << "5" << false << closed;
    QTest::newRow("Diag: identification, no address") << "Command18" << true << "abc" << true << noAddress;
    // W Setup
    QTest::newRow("W: off, port closed") << "Command42" << false << "0" << false << closed;
    QTest::newRow("W: address 200") << "Command57" << true << "200" << true << noAddress;
    // QN/QNR Setup
    for (const char* b : {"Command11", "Command15", "Command16", "Command2"}) {
        QTest::addRow("QN: %s, port closed", b) << b << true << "5" << false << closed;
        QTest::addRow("QN: %s, no address", b) << b << true << "" << true << noAddress;
        // With no address and a closed port together, only the port is mentioned.
        QTest::addRow("QN: %s, both: the port first", b) << b << true << "" << false << closed;
    }
    // PX Setup
    for (const char* b : {"Command20", "Command72", "Command73", "Command74", "Command75", "Command76", "Command80"}) {
        QTest::addRow("PX: %s, port closed", b) << b << true << "5" << false << closed;
        QTest::addRow("PX: %s, no address", b) << b << true << "128" << true << noAddress;
    }
    // GX Setup and Barcode/Mag Setup: the group stops at once
    for (const char* b : {"Command90", "Command91", "Command81", "Command82", "Command85"}) {
        QTest::addRow("GX: %s, port closed", b) << b << true << "5" << false << closed;
        QTest::addRow("GX: %s, no address", b) << b << true << "" << true << noAddress;
    }
}

void TestRefusals::linkRefusals()
{
    QFETCH(QString, button);
    QFETCH(bool, net);
    QFETCH(QString, address);
    QFETCH(bool, portOpen);
    QFETCH(QString, message);
    // The rig starts with a reader and an address that work; the row's address and port state are
    // applied afterwards, so the refusal can come only from them.
    ScreenRig rig(readers(net, {net ? 5 : 0}), net ? 5 : 0);
    QVERIFY(showScreenOf(rig, button));
    // Values every screen takes, so that only the link can refuse.
    for (const auto& [field, value] :
         {std::pair{"Text2", "8"}, {"Text3", "3"}, {"Text5", "15"}, {"Text21", "40"}, {"Text19", "10"}})
        QVERIFY(type(rig, field, QString::fromLatin1(value)));
    QVERIFY(rig.setAddressText(address));
    if (!portOpen)
        rig.link.closecomm();
    // Drops whatever was written while the rig was being prepared, so the check below concerns the
    // click alone.
    rig.clearWritten();
    QVERIFY(rig.click(button));
    // For the QN Set button this also shows that the link is checked before the question about
    // deleting data, which would otherwise be in the list.
    QCOMPARE(rig.prompter.shown, QStringList{message});
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(rig.line.commands(), QList<QByteArray>());
}

// The command list belongs to the first button alone. Reader Identification sends V twice by
// itself, so two of them do not mean that the second click got through. For the clock the list is
// empty, and only the number of commands is compared.
void TestRefusals::secondClickDuringAnExchange_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QList<QByteArray>>("commands");  // what the reader receives
    // The second click lands while the first button's command is on its way
    // and its acknowledgement (or pause) is awaited.
    QTest::newRow("Diagnostics: a command, then another") << "Command22"
                                                          << "Command23" << QList<QByteArray>{"D1234ABCD"};
    QTest::newRow("Diagnostics: a command, then Reader Identification")
        << "Command22"
        << "Command18" << QList<QByteArray>{"D1234ABCD"};
    QTest::newRow("Diagnostics: Reader Identification, then a command") << "Command18"
                                                                        << "Command22" << QList<QByteArray>{"V", "V"};
    QTest::newRow("QN/QNR Setup: Set Date/Time, then Read Date/Time") << "Command3"
                                                                      << "Command6" << QList<QByteArray>{};
}

void TestRefusals::secondClickDuringAnExchange()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QList<QByteArray>, commands);
    ScreenRig rig(readers(true, {5}), 5);
    QVERIFY(showScreenOf(rig, first));
    bool clicked = false;
    // The handler runs when the reader receives a frame, at which point the first button is still
    // busy. Only the first frame schedules a click; without the flag, later frames of the same
    // exchange would add more.
    rig.line.onFrame = [&](const QByteArray&) {
        if (clicked)
            return;
        clicked = true;
        // In the middle of the first button's exchange.
        rig.pump.soon([&] { QVERIFY(rig.click(second)); });
    };
    QVERIFY(rig.click(first));
    // Guards against an empty success: had no frame arrived, the second click would never have
    // been made and the comparison would prove nothing about it.
    QVERIFY(clicked);
    QList<QByteArray> received = rig.line.commands();
    if (!commands.isEmpty())
        QCOMPARE(received, commands);
    else
        QCOMPARE(received.size(), 1);  // the clock set alone
    // The claim on the line must be released when the first exchange ends; one left behind would
    // keep later buttons from working.
    QVERIFY(!rig.state.line_claimed);
    // Once the first has ended, the second button works.
    rig.line.clearLog();
    // The frame handler is still installed, but its flag is already set, so this click runs
    // undisturbed. Some command must now arrive, which shows that the earlier click was dropped
    // because of the exchange and not because the button does nothing.
    QVERIFY(rig.click(second));
    QVERIFY(!rig.line.commands().isEmpty());
}

// The include after this line brings in the meta-object code for the Q_OBJECT class declared in
// this source file; without it the slots could not be found or linked.
QTEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
