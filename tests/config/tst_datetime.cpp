// Reader date and time: the date-time text, the year of a reading, and the
// panel of the three setup screens against the simulated reader.

#include "config/datetime.h"
#include "config/ui/datetimepanel.h"
#include "setuptest.h"
#include "simclock.h"

#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orv::test;

// Qt Test keeps table columns in QVariant, so a type the library does not know must be declared as
// a metatype before addColumn and QFETCH can carry it. Both are needed by results_data() and
// results().
Q_DECLARE_METATYPE(orv::ClockResult::End)
Q_DECLARE_METATYPE(orv::sim::Faults)

namespace {
// Monday and Sunday sit at the two ends of the weekday digit: the frames expected below end in 1
// for Monday and 7 for Sunday. Month, day and minute are single digits, so missing zero padding
// would show as well.
const QDateTime Monday(QDate(2001, 3, 5), QTime(14, 7, 9));
const QDateTime Sunday(QDate(2001, 3, 11), QTime(14, 7, 9));
// Lies some 25 years after the two dates above. When the PC runs on this time and the reader on
// Monday, a label showing 2001 can only have come from the reader.
const QDateTime Now2026(QDate(2026, 6, 15), QTime(12, 0, 0));

// The pointer refers to the clock owned by the rig's program, so it must not be kept after the rig
// is gone.
ReaderClock* service(Rig& rig)
{
    return &rig.program->clock();
}

QString label(Rig& rig, const char* name)
{
    auto* l = rig.find<QLabel>(QString::fromLatin1(name));
    // A missing label gives a marker text instead of an empty string. Several tests expect empty
    // labels, and a renamed or lost widget would otherwise pass them.
    return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Reader labels in the order QN/QNR, PX, GX. Tests compare the result with QStringList(3, text),
// which demands the same text on the three screens at once.
QStringList readerLabels(Rig& rig)
{
    return {label(rig, "Label10"), label(rig, "Label61"), label(rig, "Label3")};
}

/// The program's clock and the simulated readers' PC clock both at pc; the
/// reader's own clock at reader.
void setClocks(Rig& rig, const QDateTime& pc, const QDateTime& reader)
{
    // The program and the simulation take the time from separate sources. A test may later move
    // the program's clock alone through service(rig)->setClock(); the simulated PC clock then
    // stays where it was set here. The lambdas capture pc by value because they are called after
    // this function has returned.
    service(rig)->setClock([pc] { return pc; });
    sim::setPcClock([pc] { return pc; });
    // The offset is reader time minus PC time in seconds, so it is negative for a reader that is
    // behind. With pc at Now2026 and reader at Monday it reaches back about 25 years.
    for (int a : rig.line.addresses())
        rig.line.reader(a).clockOffsetSecs = pc.secsTo(reader);
}
}  // namespace

// The tests go from the inside out. text, yearNear and readerText call plain functions; the set
// and read tests click the buttons of a simulated program and compare messages, labels and the
// exact bytes written; results calls the clock service directly and checks the ClockResult it
// returns. Qt Test runs a slot once for each row of the slot of the same name ending in _data.
class TestDateTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function and each data row, failed ones included. The simulated PC
    // clock is set through a free function, not through a rig, so a time set by one test would
    // otherwise reach the next.
    void cleanup() { sim::setPcClock({}); }

    void text_data();
    void text();
    void yearNear_data();
    void yearNear();
    void readerText_data();
    void readerText();

    void oneTimer2ForAllPanels();
    void set_data();
    void set();
    void setNotAcknowledged();
    void setThenReadBack();
    void read_data();
    void read();
    void readRefusals_data();
    void readRefusals();
    void garbledReplyKeepsLabels();
    void accessibleNames();
    void clockLabelsReadTheirValue_data();
    void clockLabelsReadTheirValue();
    void results_data();
    void results();
};

void TestDateTime::text_data()
{
    // Expected form is month/day/year, two blanks, then a 24-hour time, with zeros filled in: 2
    // January 2026 at 3:04:05 becomes 01/02/2026  03:04:05.
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("text");
    QTest::newRow("5 March 2001") << Monday << "03/05/2001  14:07:09";
    QTest::newRow("single digits") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) << "01/02/2026  03:04:05";
    QTest::newRow("last second of a year")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << "12/31/1999  23:59:59";
}

void TestDateTime::text()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, text);
    // Regional settings play no part.
    for (const QLocale& l : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese)}) {
        // German and Japanese write dates in other orders and with other separators than the
        // expected text, so formatting through the default locale would fail here.
        QLocale::setDefault(l);
        QCOMPARE(dateTimeText(at), text);
        // The length is fixed: 10 characters of date, 2 blanks and 8 of time.
        QCOMPARE(dateTimeText(at).size(), 20);
    }
    // The default locale belongs to the whole process, so it is set to the C locale before later
    // tests run.
    QLocale::setDefault(QLocale::c());
}

// The chosen year runs from 50 years before the current one to 49 after it. In 2026 that is 1976
// to 2075, which is why 75 and 76 are tested side by side: 75 gives 2075, 76 gives 1976.
void TestDateTime::yearNear_data()
{
    QTest::addColumn<int>("twoDigits");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<int>("year");
    QTest::newRow("26 in 2026") << 26 << 2026 << 2026;
    QTest::newRow("99 in 2026") << 99 << 2026 << 1999;
    QTest::newRow("00 in 2026") << 0 << 2026 << 2000;
    QTest::newRow("75 in 2026: 49 years ahead") << 75 << 2026 << 2075;
    QTest::newRow("76 in 2026: 50 years back") << 76 << 2026 << 1976;
    QTest::newRow("19 in 2026") << 19 << 2026 << 2019;
    QTest::newRow("20 in 2026") << 20 << 2026 << 2020;
    QTest::newRow("99 in 2001") << 99 << 2001 << 1999;
    // The window crosses the century. From 2099 it covers 2049 to 2148, so 00 becomes 2100, 48
    // becomes 2148 and 49 falls back to 2049.
    QTest::newRow("00 in 2099") << 0 << 2099 << 2100;
    QTest::newRow("48 in 2099") << 48 << 2099 << 2148;
    QTest::newRow("49 in 2099") << 49 << 2099 << 2049;
}

void TestDateTime::yearNear()
{
    QFETCH(int, twoDigits);
    QFETCH(int, currentYear);
    QFETCH(int, year);
    // The qualified name is required: inside the class, plain yearNear is the test slot, which
    // hides the function under test.
    QCOMPARE(orv::yearNear(twoDigits, currentYear), year);
}

void TestDateTime::readerText_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");  // empty: refused
    // The digits are year, month, day, hour, minute and second, two each: 01 03 05 14 07 09. A
    // thirteenth digit, the weekday, may follow and does not change the text.
    QTest::newRow("twelve digits") << QByteArray("010305140709") << "03/05/2001  14:07:09";
    QTest::newRow("weekday after them ignored") << QByteArray("0103051407091") << "03/05/2001  14:07:09";
    QTest::newRow("99 is 1999") << QByteArray("991231235959") << "12/31/1999  23:59:59";
    QTest::newRow("76 is 1976") << QByteArray("760101000000") << "01/01/1976  00:00:00";
    QTest::newRow("75 is 2075") << QByteArray("750101000000") << "01/01/2075  00:00:00";
    QTest::newRow("short") << QByteArray("0103051407") << "";
    QTest::newRow("empty") << QByteArray() << "";
    // The ninth character is the letter O, not a zero, so the length is right and only the digit
    // check can refuse it.
    QTest::newRow("not digits") << QByteArray("01030514O709") << "";
    // The literal is split because a hex escape takes in each hex digit that follows it; joined
    // up, the zero after \x00 would become part of the escape. The length 14, 2 noise bytes and 12
    // digits, is given because the text would otherwise end at the zero byte.
    QTest::newRow("noise before the digits dropped") << QByteArray("\x02\x00"
                                                                   "010305140709",
                                                                   14)
                                                     << "03/05/2001  14:07:09";
    // Leading control bytes are dropped, but a blank is not one of them, so this reply is refused
    // although twelve good digits follow.
    QTest::newRow("a blank before them is no noise") << QByteArray(" 010305140709") << "";
    QTest::newRow("noise inside refused") << QByteArray("010305\x02"
                                                        "140709")
                                          << "";
}

void TestDateTime::readerText()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    // The current year is passed in as 2026, so the two-digit years in the table resolve the same
    // way whenever the test is run.
    const auto got = readerDateTimeText(reply, 2026);
    QCOMPARE(got.value_or(QString()), text);
    // value_or() turns a refusal into an empty string, so the comparison above cannot tell a
    // refused reply from an accepted one with empty text. This check can.
    QCOMPARE(got.has_value(), !text.isEmpty());
}

void TestDateTime::oneTimer2ForAllPanels()
{
    Rig rig;
    // Every panel shows the one clock of the program.
    for (auto* panel : rig.window->findChildren<DateTimePanel*>())
        QCOMPARE(panel->service(), service(rig));
    QCOMPARE(rig.window->findChildren<DateTimePanel*>().size(), 3);
    // One timer serves the three panels. A timer for each panel could let the screens show
    // different seconds.
    QTimer* timer2 = service(rig)->timer();
    QCOMPARE(timer2->objectName(), QStringLiteral("Timer2"));
    QCOMPARE(timer2->interval(), 1000);
    QVERIFY(timer2->isActive());
    service(rig)->setClock([] { return Monday; });
    // One real tick, whichever screen is shown.
    QVERIFY(rig.show(QStringLiteral("diag")));
    // The only place that waits for the real timer. The interval is 1000 ms; the limit of 10
    // seconds leaves room for a slow machine. The two labels after it are read without waiting, so
    // the same tick must have filled them.
    QTRY_COMPARE_WITH_TIMEOUT(label(rig, "Label8"), QStringLiteral("03/05/2001  14:07:09"), 10000);
    QCOMPARE(label(rig, "Label59"), QStringLiteral("03/05/2001  14:07:09"));
    QCOMPARE(label(rig, "Label2"), QStringLiteral("03/05/2001  14:07:09"));
    service(rig)->setClock([] { return Monday.addSecs(1); });
    // Calling the tick handler directly avoids a second wait and shows that the clock is asked
    // again at each tick: 14:07:09 becomes 14:07:10.
    service(rig)->Timer2_Timer();
    QCOMPARE(label(rig, "Label2"), QStringLiteral("03/05/2001  14:07:10"));
}

void TestDateTime::set_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QByteArray>("text");
    // The three Set buttons must send the same bytes. The text is + followed by yymmddhhmmss and
    // the weekday, so Monday gives +010305140709 and then 1.
    for (const char* button : {"Command3", "Command78", "Command88"}) {
        QTest::addRow("%s, off, Monday", button) << false << 0 << button << Monday << QByteArray("+0103051407091");
        QTest::addRow("%s, off, Sunday", button) << false << 0 << button << Sunday << QByteArray("+0103111407097");
        QTest::addRow("%s, on, reader 5", button) << true << 5 << button << Monday << QByteArray("+0103051407091");
        QTest::addRow("%s, on, 127", button) << true << 127 << button << Sunday << QByteArray("+0103111407097");
    }
}

void TestDateTime::set()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, button);
    QFETCH(QDateTime, at);
    QFETCH(QByteArray, text);
    // The simulated line holds reader 5 only. Address 127 has no reader of its own, and the set is
    // still expected to report success there.
    ScreenRig rig(readers(net, {5}), address);
    service(rig)->setClock([at] { return at; });
    rig.clearWritten();
    // Taken from the rig's pump, so an unchanged value at the end means that no time was spent
    // waiting for an answer.
    const qint64 t0 = rig.pump.nowMs();
    QVERIFY(rig.click(button));
    QCOMPARE(hex(rig.written()), hex(framed(net, address, text)));
    QCOMPARE(rig.prompter.shown, QStringList{"Date/Time set in reader"});
    // Only an addressed reader on a network line is waited for.
    if (!net || address == 127)
        QCOMPARE(rig.pump.nowMs(), t0);
}

void TestDateTime::setNotAcknowledged()
{
    sim::Faults f;
    f.noAck = true;
    ScreenRig rig(readers(true, {5}, f), 5);
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command3")));
    // Exactly one command reaches the line: a missing acknowledgement is reported at once and the
    // set is not sent again.
    QCOMPARE(rig.line.commands().size(), 1);
    QCOMPARE(rig.prompter.shown, QStringList{"Error communicating with reader"});
}

void TestDateTime::setThenReadBack()
{
    // The reader takes the PC's time from "+" and gives it back on "t".
    ScreenRig rig(readers(true, {5}), 5);
    // The reader starts 400 days behind, so the offset checked below can only come from the set
    // command.
    setClocks(rig, Now2026, Now2026.addDays(-400));
    // Moves the program's clock alone. The simulated PC stays at Now2026, so after the set the
    // reader's offset must equal the distance from Now2026 to Monday.
    service(rig)->setClock([] { return Monday; });
    QVERIFY(rig.click(QStringLiteral("Command78")));
    QCOMPARE(rig.line.reader(5).clockOffsetSecs, Now2026.secsTo(Monday));
    rig.clearWritten();
    // With the program back in 2026, the Monday text in the labels has to come from the reader's
    // reply and not from the program's own clock.
    service(rig)->setClock([] { return Now2026; });
    QVERIFY(rig.click(QStringLiteral("Command79")));
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(readerLabels(rig), QStringList(3, QStringLiteral("03/05/2001  14:07:09")));
}

void TestDateTime::read_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("line");  // everything the program writes
    // Command6 and Command89 first ask with V whether a reader is there, then send t; Command79
    // sends t straight away. Off the network a command ends in a carriage return. On it, 85 02
    // goes before the command and 03 after it, and the program then writes one ACKB for the
    // presence check and two for the reading.
    const QByteArray presenceOff = "V\r";
    const QByteArray presenceOn = QByteArray::fromHex("85025603") + ACKB;
    const QByteArray readOff = "t\r";
    const QByteArray readOn = QByteArray::fromHex("85027403") + ACKB + ACKB;
    QTest::newRow("QN/QNR, off") << false << 0 << "Command6" << presenceOff + readOff;
    QTest::newRow("QN/QNR, on") << true << 5 << "Command6" << presenceOn + readOn;
    QTest::newRow("GX, off") << false << 0 << "Command89" << presenceOff + readOff;
    QTest::newRow("GX, on") << true << 5 << "Command89" << presenceOn + readOn;
    QTest::newRow("PX, off: no presence check") << false << 0 << "Command79" << readOff;
    QTest::newRow("PX, on") << true << 5 << "Command79" << readOn;
    QTest::newRow("off, address 127 plays no part") << false << 127 << "Command6" << presenceOff + readOff;
}

void TestDateTime::read()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, button);
    QFETCH(QByteArray, line);
    // Off the network the reader sits at 0 whatever address the row gives, so the row with 127
    // reads normally there.
    ScreenRig rig(readers(net, {net ? address : 0}), address);
    setClocks(rig, Now2026, Monday);
    rig.clearWritten();
    QVERIFY(rig.click(button));
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(hex(rig.written()), hex(line));
    // The reading shows on all three screens, whichever button asked.
    QCOMPARE(readerLabels(rig), QStringList(3, QStringLiteral("03/05/2001  14:07:09")));
    // Nothing of the reply may be left unread, or the next command would find old bytes in front
    // of its answer.
    QCOMPARE(rig.port.bytesWaiting(), 0);
}

void TestDateTime::readRefusals_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("message");
    // Address 127 is refused on a network line before a byte is written, with the same message
    // from the three read buttons.
    QTest::newRow("QN/QNR, 127") << true << 127 << false << true << "Command6" << QByteArray()
                                 << "Cannot read from address 127";
    QTest::newRow("PX, 127") << true << 127 << false << true << "Command79" << QByteArray()
                             << "Cannot read from address 127";
    QTest::newRow("GX, 127") << true << 127 << false << true << "Command89" << QByteArray()
                             << "Cannot read from address 127";
    // A silent reader ends the exchange at the presence check: t is never sent, and on the network
    // no ACKB follows. The PX rows below have no such check, so they send t and report a reading
    // error instead.
    QTest::newRow("QN/QNR, no reader") << false << 0 << true << true << "Command6" << QByteArray("V\r")
                                       << "Reader is not Connected";
    QTest::newRow("GX, no reader") << true << 5 << true << true << "Command89" << QByteArray::fromHex("85025603")
                                   << "Reader is not Connected";
    QTest::newRow("PX, no reader") << false << 0 << true << true << "Command79" << QByteArray("t\r")
                                   << "error reading from reader";
    QTest::newRow("PX, no reader, on") << true << 5 << true << true << "Command79" << QByteArray::fromHex("85027403")
                                       << "error reading from reader";
    QTest::newRow("port closed") << false << 0 << false << false << "Command6" << QByteArray()
                                 << "Comm port is not open";
}

void TestDateTime::readRefusals()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(bool, silent);
    QFETCH(bool, portOpen);
    QFETCH(QString, button);
    QFETCH(QByteArray, line);
    QFETCH(QString, message);
    sim::Faults f;
    f.silent = silent;
    ScreenRig rig(readers(net, {5}, f), address);
    if (!portOpen)
        rig.link.closecomm();
    rig.clearWritten();
    QVERIFY(rig.click(button));
    QCOMPARE(rig.prompter.shown, QStringList{message});
    QCOMPARE(hex(rig.written()), hex(line));
    // The labels of a new rig are empty, and a refused reading must leave them so.
    QCOMPARE(readerLabels(rig), QStringList(3, QString()));
}

void TestDateTime::garbledReplyKeepsLabels()
{
    ScreenRig rig(readers(false, {0}), 0);
    setClocks(rig, Now2026, Monday);
    QVERIFY(rig.click(QStringLiteral("Command79")));
    QCOMPARE(readerLabels(rig), QStringList(3, QStringLiteral("03/05/2001  14:07:09")));
    // A reply that is not a date is refused and the last reading stays.
    rig.line.faults().silent = true;
    // The reader is silent from here on, so the injected line is the only answer. It is due 5000
    // microseconds from now, after the click has sent its command. Command79 is used because it
    // has no presence check that would take the injected line as its own answer.
    rig.clearWritten();
    rig.port.inject("01/03/05 14:07\r", rig.pump.nowUs() + 5000);
    QVERIFY(rig.click(QStringLiteral("Command79")));
    QCOMPARE(rig.prompter.shown, QStringList{"error reading from reader"});
    QCOMPARE(readerLabels(rig), QStringList(3, QStringLiteral("03/05/2001  14:07:09")));
}

void TestDateTime::accessibleNames()
{
    Rig rig;
    // The names here are captions, also for the labels. Through the accessibility interface the
    // label's name is its current text and the caption its description;
    // clockLabelsReadTheirValue() tests that side.
    const QList<std::pair<const char*, const char*>> names = {
        {"Label8", "Current Date/Time"}, {"Label10", "Reader Date/Time"}, {"Label59", "Current Date/Time"},
        {"Label61", "Reader Date/Time"}, {"Label2", "Current Date/Time"}, {"Label3", "Reader Date/Time"},
        {"Command3", "Set Date/Time"},   {"Command6", "Read Date/Time"},  {"Command78", "Set Date/Time"},
        {"Command79", "Read Date/Time"}, {"Command88", "Set Date/Time"},  {"Command89", "Read Date/Time"},
    };
    for (const auto& [object, name] : names) {
        QWidget* w = rig.find(QString::fromLatin1(object));
        // Prints the object name on failure, since the loop would otherwise not tell which of the
        // widgets is missing.
        QVERIFY2(w, object);
        QCOMPARE(accessibleName(w), QString::fromLatin1(name));
    }
}

void TestDateTime::clockLabelsReadTheirValue_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("readButton");  // empty: the running clock
    const QString current = QStringLiteral("Current Date/Time");
    const QString reader = QStringLiteral("Reader Date/Time");
    QTest::newRow("QN/QNR current") << "Label8" << current << "";
    QTest::newRow("PX current") << "Label59" << current << "";
    QTest::newRow("GX current") << "Label2" << current << "";
    QTest::newRow("QN/QNR reader") << "Label10" << reader << "Command6";
    QTest::newRow("PX reader") << "Label61" << reader << "Command79";
    QTest::newRow("GX reader") << "Label3" << reader << "Command89";
}

void TestDateTime::clockLabelsReadTheirValue()
{
    // This variable hides the label() helper within the function, so the text is read through the
    // widget pointer below.
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, readButton);
    ScreenRig rig(readers(false, {0}), 0);
    auto* l = rig.find<QLabel>(label);
    QVERIFY(l);
    // Fetched once and used for both readings, so the interface must give the label's present text
    // and not the one from when it was asked for.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(l);
    QVERIFY(iface);
    // A screen reader hears the time shown, and the caption as what it is.
    const auto showsAndReads = [&](const QString& text) {
        QCOMPARE(l->text(), text);
        QCOMPARE(iface->text(QAccessible::Name), text);
        QCOMPARE(iface->text(QAccessible::Description), caption);
    };
    if (readButton.isEmpty()) {
        service(rig)->setClock([] { return Monday; });
        service(rig)->Timer2_Timer();
        showsAndReads(QStringLiteral("03/05/2001  14:07:09"));
        // 61 seconds carry into the minute: 14:07:09 becomes 14:08:10.
        service(rig)->setClock([] { return Monday.addSecs(61); });
        service(rig)->Timer2_Timer();
        showsAndReads(QStringLiteral("03/05/2001  14:08:10"));
    } else {
        setClocks(rig, Now2026, Monday);
        QVERIFY(rig.click(readButton));
        showsAndReads(QStringLiteral("03/05/2001  14:07:09"));
        // The second reading differs in day and hour, Sunday at 15:07:09, so a label or an
        // accessible name left over from the first one fails.
        setClocks(rig, Now2026, Sunday.addSecs(3600));
        QVERIFY(rig.click(readButton));
        showsAndReads(QStringLiteral("03/11/2001  15:07:09"));
    }
}

void TestDateTime::results_data()
{
    // "set"; "read" (with the presence check), "read pulled" (the same, the
    // adapter pulled as the reading goes out), "read PX" (without it)
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("net");
    // The address is a string because it is typed into the screen as text, which lets a row enter
    // "x", something that is no number.
    QTest::addColumn<QString>("address");
    QTest::addColumn<sim::Faults>("faults");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<ClockResult::End>("end");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");  // everything the program writes
    using End = ClockResult::End;
    const sim::Faults none;
    sim::Faults silent;
    silent.silent = true;
    sim::Faults noAck;
    noAck.noAck = true;
    const QString reading = QStringLiteral("03/05/2001  14:07:09");
    // Now2026 as the reader gets it: 26 06 15 12 00 00, then 1, as 15 June 2026 is a Monday.
    const QByteArray setOff = "+2606151200001\r";
    const QByteArray setOn = QByteArray::fromHex("8502") + "+2606151200001" + '\x03';
    const QByteArray presenceOn = QByteArray::fromHex("85025603") + ACKB;
    const QByteArray readOn = QByteArray::fromHex("85027403") + ACKB + ACKB;

    QTest::newRow("read, off") << "read" << false << "0" << none << true << End::Read << reading << QString()
                               << QByteArray("V\rt\r");
    QTest::newRow("read, on") << "read" << true << "5" << none << true << End::Read << reading << QString()
                              << presenceOn + readOn;
    QTest::newRow("read PX, on") << "read PX" << true << "5" << none << true << End::Read << reading << QString()
                                 << readOn;
    QTest::newRow("read at 127") << "read" << true << "127" << none << true << End::AtGlobal << QString()
                                 << "Cannot read from address 127" << QByteArray();
    QTest::newRow("read, port closed") << "read" << false << "0" << none << false << End::Refused << QString()
                                       << "Comm port is not open" << QByteArray();
    // Uses the reading without presence check, and the refusal still comes before anything is
    // written.
    QTest::newRow("read, no address") << "read PX" << true << "x" << none << true << End::Refused << QString()
                                      << "A Network address has not been set" << QByteArray();
    QTest::newRow("read, no reader") << "read" << false << "0" << silent << true << End::NotPresent << QString()
                                     << "Reader is not Connected" << QByteArray("V\r");
    QTest::newRow("read PX, no reply") << "read PX" << true << "5" << silent << true << End::NoReply << QString()
                                       << "error reading from reader" << QByteArray::fromHex("85027403");
    // The adapter is pulled as the reading goes out.
    QTest::newRow("read, cable pulled") << "read pulled" << false << "0" << none << true << End::PortLost << QString()
                                        << QStringLiteral("The comm port was lost\r…") << QByteArray("V\rt\r");
    QTest::newRow("set, off") << "set" << false << "0" << none << true << End::Set << QString()
                              << "Date/Time set in reader" << setOff;
    QTest::newRow("set, on") << "set" << true << "5" << none << true << End::Set << QString()
                             << "Date/Time set in reader" << setOn;
    // The full set frame still goes out; only the result and the message differ from the row
    // above.
    QTest::newRow("set, not acknowledged") << "set" << true << "5" << noAck << true << End::NoAck << QString()
                                           << "Error communicating with reader" << setOn;
    QTest::newRow("set, port closed") << "set" << false << "0" << none << false << End::Refused << QString()
                                      << "Comm port is not open" << QByteArray();
}

void TestDateTime::results()
{
    QFETCH(QString, op);
    QFETCH(bool, net);
    QFETCH(QString, address);
    QFETCH(sim::Faults, faults);
    QFETCH(bool, portOpen);
    QFETCH(ClockResult::End, end);
    QFETCH(QString, dateTime);
    QFETCH(QString, text);  // exact; "…" at the end: the start of it
    QFETCH(QByteArray, line);
    ScreenRig rig(readers(net, {net ? 5 : 0}, faults), 0);
    // The network state and the address go in through the screen after the rig is built, because
    // the constructor takes only a number.
    QVERIFY(rig.setNetwork(net, 0));
    QVERIFY(rig.setAddressText(address));
    setClocks(rig, Now2026, Monday);
    if (!portOpen)
        rig.link.closecomm();
    // Unplugs the port on the first outgoing bytes that hold a small t. The presence check sends a
    // capital V and gets through, so the loss falls on the reading itself and both commands still
    // count as written.
    if (op == QLatin1String("read pulled")) {
        QObject::connect(&rig.tap, &PortTap::lineEvent, &rig.tap, [&rig](const LineEvent& e) {
            if (e.dir == LineEvent::Dir::Tx && e.bytes.contains('t'))
                rig.port.unplug();
        });
    }
    rig.clearWritten();
    // The service is called without a button, so the presence check is chosen by the argument: it
    // is left out only for "read PX".
    const ClockResult r = op == QLatin1String("set") ? service(rig)->setDateTime()
                                                     : service(rig)->readDateTime(op != QLatin1String("read PX"));
    QCOMPARE(r.end, end);
    QCOMPARE(r.dateTime, dateTime);
    // 0x2026 is the ellipsis character. It is cut off and the rest must be the start of the
    // message, so the wording after it is left open; the real text is printed on failure.
    if (text.endsWith(QChar(0x2026)))
        QVERIFY2(r.text.startsWith(text.chopped(1)), qPrintable(r.text));
    else
        QCOMPARE(r.text, text);
    // done() holds for the two successful ends only, Read and Set.
    QCOMPARE(r.done(), end == ClockResult::End::Read || end == ClockResult::End::Set);
    // The text given back is the message the window showed, and the only one.
    QCOMPARE(rig.prompter.shown, r.text.isEmpty() ? QStringList() : QStringList{r.text});
    QCOMPARE(hex(rig.written()), hex(line));
    // Only a successful reading fills the labels. For a set and for the failures dateTime is
    // empty, and so must the labels be.
    QCOMPARE(readerLabels(rig), QStringList(3, dateTime));
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDateTime)
#include "tst_datetime.moc"
