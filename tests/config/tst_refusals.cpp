// What the setup and diagnostic screens refuse: keys a field does not take,
// and every command button while the port is closed or no address is set.

#include "setuptest.h"

#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
/// The container of the screen that holds a control.
QString screenOf(Rig& rig, QWidget* w)
{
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
    return !container.isEmpty() && rig.show(container);
}
}  // namespace

class TestRefusals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyFilters_data();
    void keyFilters();
    void linkRefusals_data();
    void linkRefusals();
};

void TestRefusals::keyFilters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // W Setup
    QTest::newRow("W: delay: letters discarded") << "Text10" << "1a2" << "12";
    QTest::newRow("W: red time: at most two digits") << "Text12" << "345" << "34";
    QTest::newRow("W: green time: blank discarded") << "Text13" << " 9" << "9";
    QTest::newRow("W: relay: signs discarded") << "Text14" << "-+5" << "5";
    QTest::newRow("W: speaker: dot discarded") << "Text17" << "4.9" << "49";
    QTest::newRow("W: address: digits only, three at most") << "Text18" << "1x2y6 7" << "126";
    QTest::newRow("W: prefix: any key") << "Text11" << "%" << "%";
    QTest::newRow("W: prefix: one character") << "Text11" << "AB" << "A";
    // QN/QNR Setup
    QTest::newRow("QN: record length: digits, at most 3") << "Text2" << "4x0-12" << "401";
    QTest::newRow("QN: relay time: at most 5") << "Text3" << "1234567" << "12345";
    QTest::newRow("QN: red led time") << "Text5" << "1 5a" << "15";
    QTest::newRow("QN: password takes any key") << "Text15" << "a!1 Zq" << "a!1 Z";
    QTest::newRow("QN: new password") << "Text16" << "xy" << "xy";
    // PX Setup
    QTest::newRow("PX: Vorm record length") << "Text21" << "1a5-0 9" << "150";
    QTest::newRow("PX: max records") << "Text20" << "2x00001" << "20000";
    QTest::newRow("PX: Kelt record length") << "Text19" << "3.12" << "31";
    QTest::newRow("PX: ID 1 takes any key") << "Text22" << "A b-1Z" << "A b-1";
    QTest::newRow("PX: ID 2") << "Text23" << "12345" << "12345";
    // GX Setup
    QTest::newRow("GX: age 1: digits, at most 2") << "Text26" << "a1-8 9" << "18";
    QTest::newRow("GX: age 2: digits, at most 2") << "Text27" << "a1-8 9" << "18";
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
    QVERIFY(f->isVisible());
    QTest::keyClicks(f, typed);
    QCOMPARE(f->text(), text);
    // Backspace takes the last character back, and it can be typed again.
    QTest::keyClick(f, Qt::Key_Backspace);
    QCOMPARE(f->text(), text.chopped(1));
    QTest::keyClicks(f, text.right(1));
    QCOMPARE(f->text(), text);
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(rig.prompter.shown, QStringList());
}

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
    ScreenRig rig(readers(net, {net ? 5 : 0}), net ? 5 : 0);
    QVERIFY(showScreenOf(rig, button));
    // Values every screen takes, so that only the link can refuse.
    for (const auto& [field, value] : {std::pair{"Text2", "8"}, {"Text3", "3"}, {"Text5", "15"},
                                       {"Text21", "40"}, {"Text19", "10"}})
        QVERIFY(type(rig, field, QString::fromLatin1(value)));
    QVERIFY(rig.setAddressText(address));
    if (!portOpen)
        rig.link.closecomm();
    rig.clearWritten();
    QVERIFY(rig.click(button));
    QCOMPARE(rig.prompter.shown, QStringList{message});
    QCOMPARE(hex(rig.written()), QByteArray());
    QCOMPARE(rig.line.commands(), QList<QByteArray>());
}

QTEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
