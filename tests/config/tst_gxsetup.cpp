// The GX Setup and Barcode/Mag Setup screens as widgets against the simulated
// reader: command groups in order, stopping at the first one not acknowledged.

#include "config/ui/gxsetupscreen.h"
#include "config/ui/symbologyscreen.h"
#include "setuptest.h"

#include <QLabel>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
using Texts = QList<QByteArray>;

// The zero byte is added separately because a C string ends at its first one. n("+0") gives the
// bytes 00 2B 30.
QByteArray n(const char* text)
{
    return NUL + QByteArray(text);
}

// Joins the frames with nothing in between, so a comparison with it also fails on a stray ACK or a
// presence check.
QByteArray lineFor(bool net, int address, const Texts& commands)
{
    QByteArray line;
    for (const QByteArray& c : commands)
        line += framed(net, address, c);
    return line;
}

// What Command81 sends with Check3 and Check9 ticked: AO and CO end in O, the five between them in
// F. Every box gets its command, ticked or not. The refusal rows take their first entries from
// this list, so its order matters.
const Texts BarcodeExample = {n("AO"), n("HF"), n("GF"), n("NF"), n("EF"), n("BF"), n("CO")};
}  // namespace

class TestGxSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUp();
    void accessibleNames();

    void groups_data();
    void groups();
    void unacknowledgedStops_data();
    void unacknowledgedStops();
    void globalAddressGetsNoAck();
};

void TestGxSetup::startUp()
{
    Rig rig;
    QCOMPARE(rig.find<GxSetupScreen>("gxsetup")->headingLabel()->text(), QStringLiteral("GX Setup"));
    QCOMPARE(rig.find<SymbologyScreen>("symbology")->headingLabel()->text(), QStringLiteral("Barcode/Mag Setup"));
    // Comparing checkState() states that no box starts grey either, a state the group tests set on
    // purpose.
    for (const char* c : {"Check17", "Check16", "Check3", "Check4", "Check5", "Check6", "Check7", "Check8", "Check9",
                          "Check14", "Check15", "Check10", "Check11", "Check12"})
        QVERIFY2(rig.find<QCheckBox>(QString::fromLatin1(c))->checkState() == Qt::Unchecked, c);
    // With no radio button chosen at the start, "no track chosen" is a state a user can really
    // send from; groups_data has a row for it.
    for (const char* o : {"Option38", "Option39", "Option40"})
        QVERIFY2(!rig.find<QRadioButton>(QString::fromLatin1(o))->isChecked(), o);
    QVERIFY(rig.find<QLineEdit>("Text26")->text().isEmpty());
    QVERIFY(rig.find<QLineEdit>("Text27")->text().isEmpty());
}

void TestGxSetup::accessibleNames()
{
    Rig rig;
    // Several buttons share the name Set, so the widgets are looked up by object name and only
    // then compared by accessible name.
    const QList<std::pair<const char*, const char*>> names = {
        {"Text26", "Age 1"},
        {"Text27", "Age 2"},
        {"Command91", "Set"},
        {"Check17", "Logging On"},
        {"Check16", "Print On"},
        {"Command90", "Set"},
        {"Check3", "Code 39"},
        {"Check4", "I 2 of 5"},
        {"Check5", "2 of 5"},
        {"Check6", "Upca"},
        {"Check7", "Ean13"},
        {"Check8", "Code128"},
        {"Check9", "Codabar"},
        {"Command81", "Set"},
        {"Option38", "Track 2"},
        {"Option39", "Track 1"},
        {"Option40", "Tracks 1/2"},
        {"Command82", "Set"},
        {"Check14", "Track 1 Start/Stop"},
        {"Check15", "Track 1 T2 Char Set"},
        {"Check10", "Track 2 Start/Stop"},
        {"Check11", "Track 2 \"C\" Start"},
        {"Check12", "Xmit T2 First"},
        {"Command85", "Set"},
    };
    for (const auto& [object, name] : names) {
        // The untyped find serves edits, buttons and boxes alike.
        QWidget* w = rig.find(QString::fromLatin1(object));
        QVERIFY2(w, object);
        QCOMPARE(accessibleName(w), QString::fromLatin1(name));
    }
}

// Commands are listed in the order they must go out. Grey boxes appear in several rows because
// they have to be sent as clear ones.
void TestGxSetup::groups_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("set");  // "Check3", "Option39", "Text26=21", "~Check8" (grey)
    QTest::addColumn<Texts>("commands");
    QTest::newRow("GX general, both clear") << "Command90" << QStringList{} << Texts{n("+0"), n("=0")};
    QTest::newRow("GX general, logging; print grey")
        << "Command90" << QStringList{"Check17", "~Check16"} << Texts{n("+1"), n("=0")};
    QTest::newRow("GX general, print") << "Command90" << QStringList{"Check16"} << Texts{n("+0"), n("=1")};
    QTest::newRow("ages 21 and 18") << "Command91" << QStringList{"Text26=21", "Text27=18"}
                                    << Texts{n("(21"), n("(18")};
    // Ages go out as two digits: 7 becomes "(07" and an empty field "(00". Both fields use the
    // same prefix, so only the order tells the first age from the second.
    QTest::newRow("age 7") << "Command91" << QStringList{"Text26=7", "Text27=65"} << Texts{n("(07"), n("(65")};
    QTest::newRow("empty ages send 00") << "Command91" << QStringList{} << Texts{n("(00"), n("(00")};
    QTest::newRow("barcode: Code 39 and Codabar") << "Command81" << QStringList{"Check3", "Check9"} << BarcodeExample;
    QTest::newRow("barcode: all, Code128 grey")
        << "Command81" << QStringList{"Check3", "Check4", "Check5", "Check6", "Check7", "~Check8", "Check9"}
        << Texts{n("AO"), n("HO"), n("GO"), n("NO"), n("EO"), n("BF"), n("CO")};
    // For a single track the other one is switched off first, then the chosen one on: M1F before
    // M2O. With no choice the commands are those of both tracks.
    QTest::newRow("track 2") << "Command82" << QStringList{"Option38"} << Texts{n("M1F"), n("M2O")};
    QTest::newRow("track 1") << "Command82" << QStringList{"Option39"} << Texts{n("M2F"), n("M1O")};
    QTest::newRow("tracks 1/2") << "Command82" << QStringList{"Option40"} << Texts{n("M2O"), n("M1O")};
    QTest::newRow("no track chosen") << "Command82" << QStringList{} << Texts{n("M2O"), n("M1O")};
    // Five commands are sent whatever is ticked. Check12 picks between two whole texts, M11 when
    // clear and M21 when ticked, while the others change only the last character.
    QTest::newRow("track options clear") << "Command85" << QStringList{}
                                         << Texts{n("M1SD"), n("M1C1"), n("M2SD"), n("M2CF"), n("M11")};
    QTest::newRow("track options checked")
        << "Command85" << QStringList{"Check14", "Check15", "Check10", "Check11", "Check12"}
        << Texts{n("M1SE"), n("M1C2"), n("M2SE"), n("M2CO"), n("M21")};
    QTest::newRow("track options, some grey") << "Command85" << QStringList{"~Check14", "Check10", "~Check12"}
                                              << Texts{n("M1SD"), n("M1C1"), n("M2SE"), n("M2CF"), n("M11")};
}

void TestGxSetup::groups()
{
    QFETCH(QString, button);
    QFETCH(QStringList, set);
    QFETCH(Texts, commands);
    // The simulated reader is at 5 in both passes; address 0 works in the first because the
    // address plays no part with the network off.
    for (const auto& [net, address] : {std::pair{false, 0}, std::pair{true, 5}}) {
        ScreenRig rig(readers(net, {5}), address);
        for (const QString& s : set) {
            // Takes the part before "=" and drops the "~": "Text26=21" gives Text26, "~Check8"
            // gives Check8. The named array keeps the pointer from constData() valid in all the
            // branches below.
            const QByteArray name = s.section(QLatin1Char('='), 0, 0).remove(QLatin1Char('~')).toLatin1();
            if (s.contains(QLatin1Char('=')))
                QVERIFY(type(rig, name.constData(), s.section(QLatin1Char('='), 1)));
            else if (s.startsWith(QLatin1Char('~')))
                QVERIFY(tick(rig, name.constData(), Qt::PartiallyChecked));
            else if (s.startsWith(QLatin1String("Option")))
                QVERIFY(choose(rig, name.constData()));
            else
                QVERIFY(tick(rig, name.constData()));
        }
        // Must come after the widgets are filled in, so that the comparison covers the click
        // alone.
        rig.clearWritten();
        QVERIFY(rig.click(button));
        QCOMPARE(rig.prompter.shown, QStringList());  // nothing is shown on success
        QCOMPARE(hex(rig.written()), hex(lineFor(net, address, commands)));
        QCOMPARE(rig.line.commands(), commands);
    }
}

// The refused command is itself on the line, so each list ends with it: refusing the third leaves
// three commands. Refusing the seventh barcode command leaves the full list, and only the message
// shows the failure.
void TestGxSetup::unacknowledgedStops_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("refuse");
    QTest::addColumn<Texts>("commands");
    QTest::newRow("barcode, third") << "Command81" << 3 << BarcodeExample.mid(0, 3);
    QTest::newRow("barcode, first") << "Command81" << 1 << BarcodeExample.mid(0, 1);
    QTest::newRow("barcode, last") << "Command81" << 7 << BarcodeExample;
    QTest::newRow("tracks, first") << "Command82" << 1 << Texts{n("M2O")};
    QTest::newRow("track options, fourth") << "Command85" << 4 << Texts{n("M1SD"), n("M1C1"), n("M2SD"), n("M2CF")};
    QTest::newRow("GX general, first") << "Command90" << 1 << Texts{n("+0")};
    QTest::newRow("ages, first") << "Command91" << 1 << Texts{n("(00")};
}

void TestGxSetup::unacknowledgedStops()
{
    QFETCH(QString, button);
    QFETCH(int, refuse);
    QFETCH(Texts, commands);
    sim::Faults f;
    f.refuseNth = refuse;
    ScreenRig rig(readers(true, {5}, f), 5);
    // Only the barcode rows depend on these two ticks, which must match BarcodeExample.
    QVERIFY(tick(rig, "Check3"));
    QVERIFY(tick(rig, "Check9"));
    QVERIFY(rig.click(button));
    // One message for the whole group, since nothing follows the refused command. The Auto Sense
    // pair of the Diagnostics screen carries on instead.
    QCOMPARE(rig.prompter.shown, QStringList{"Reader does not acknowledge command"});
    QCOMPARE(rig.line.commands(), commands);
}

void TestGxSetup::globalAddressGetsNoAck()
{
    // Every reader obeys the global address and none answers it, so a group
    // that waits for acknowledgements stops after its first command.
    ScreenRig rig(readers(true, {5}), 127);
    rig.clearWritten();
    QVERIFY(rig.click(QStringLiteral("Command90")));
    QCOMPARE(rig.prompter.shown, QStringList{"Reader does not acknowledge command"});
    // FF is 0x80 plus 127. The second command of the group, "=0", must not appear.
    QCOMPARE(hex(rig.written()), hex(QByteArray::fromHex("ff02002b3003")));
    // The reader took the first command although it sent no acknowledgement, so the message does
    // not mean that nothing changed.
    QCOMPARE(rig.line.reader(5).settings[n("+")], QByteArray("0"));
}

QTEST_MAIN(TestGxSetup)
#include "tst_gxsetup.moc"
