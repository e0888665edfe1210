// The Device field of the Communication screen: which device or URL each port
// number stands for, picked from the ports present or typed, applied with a
// reopen, and kept between runs.

#include "app/program.h"
#include "link/portmemory.h"
#include "ptypair.h"
#include "rig.h"
#include "screens/comscreen.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QComboBox* deviceField(Rig& rig)
{
    return rig.find<QComboBox>(QStringLiteral("portDevice"));
}

/// Types text over the field's contents as a user does, then presses key
/// (Enter) or, with Qt::Key_Tab, moves on to the next field.
void typeDevice(QComboBox* field, const QString& text, Qt::Key key = Qt::Key_Return)
{
    field->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), key);
    QCoreApplication::processEvents();
}

/// The rows of the field's list, cells joined by " | ".
QStringList listRows(QComboBox* field)
{
    QStringList rows;
    const QAbstractItemModel* m = field->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

const QList<PortInfo> Present = {
    {QStringLiteral("/dev/serial/by-id/usb-Maker_USB_Serial_A1B2-if00-port0"), QStringLiteral("/dev/ttyUSB0"),
     QStringLiteral("USB Serial"), QStringLiteral("Maker"), QStringLiteral("A1B2")},
    {QStringLiteral("sim1"), QStringLiteral("sim1"), QStringLiteral("Simulated line"), {}, {}},
};
}  // namespace

class TestDeviceChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsTheChosenPortsDevice();
    void listsThePortsPresent();
    void pickingFromTheListAppliesAndReopens();
    void typedDevice_data();
    void typedDevice();
    void leavingUnchangedDoesNothing();
    void rememberedBetweenRuns();

private:
    QTemporaryDir settingsDir_;
};

void TestDeviceChoice::initTestCase()
{
    // Settings of this test only: never the user's own.
    QVERIFY(settingsDir_.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
    QCoreApplication::setOrganizationName(QStringLiteral("ORV"));
    QCoreApplication::setApplicationName(QStringLiteral("ORV"));
    QVERIFY2(QSettings().fileName().startsWith(settingsDir_.path()), qPrintable(QSettings().fileName()));
}

void TestDeviceChoice::showsTheChosenPortsDevice()
{
    Rig rig;
    QComboBox* field = deviceField(rig);
    QVERIFY(field);
    QVERIFY(field->isEditable());
    // The field's name is "Device"; on Linux the accessibility bridge names an
    // editable box by its label relation and reads its text as its value, so
    // the name is asserted on the box and on its editor.
    QCOMPARE(field->accessibleName(), QStringLiteral("Device"));
    QCOMPARE(accessibleName(field->lineEdit()), QStringLiteral("Device"));
    auto* label = rig.find<QLabel>(QStringLiteral("deviceLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Device"));
    QCOMPARE(label->buddy(), field);
    QCOMPARE(field->currentText(), QStringLiteral("sim1"));
    QVERIFY(choose(rig, "Option18"));
    QCOMPARE(field->currentText(), QStringLiteral("/nonexistent/orv-test-port3"));
    QVERIFY(choose(rig, "Option16"));
    QCOMPARE(field->currentText(), QStringLiteral("sim1"));
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestDeviceChoice::listsThePortsPresent()
{
    Rig rig;
    rig.port.setPresentPorts(Present);
    QComboBox* field = deviceField(rig);
    QVERIFY(field);
    // The list is read when it opens: the ports present now.
    field->showPopup();
    QCOMPARE(listRows(field),
             (QStringList{"/dev/serial/by-id/usb-Maker_USB_Serial_A1B2-if00-port0 | USB Serial | Maker | A1B2",
                          "sim1 | Simulated line |  | "}));
    QCOMPARE(field->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    QCOMPARE(field->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Serial number"));
    // The row of the chosen port's device is the current one.
    QCOMPARE(field->view()->currentIndex().row(), 1);
    field->hidePopup();
    QCOMPARE(field->currentText(), QStringLiteral("sim1"));
}

void TestDeviceChoice::pickingFromTheListAppliesAndReopens()
{
    Rig rig;
    QList<std::pair<int, QString>> remembered;
    rig.program->services().rememberDevice = [&](int n, const QString& d) { remembered.append({n, d}); };
    rig.port.setPresentPorts(Present);
    QComboBox* field = deviceField(rig);
    QVERIFY(field);
    const int opens = rig.port.openCount();
    // From the keyboard: open the list, up to the adapter, Enter.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(field->view()->isVisible());
    QTest::keyClick(field->view(), Qt::Key_Up);
    QTest::keyClick(field->view(), Qt::Key_Return);
    QTRY_COMPARE(rig.port.openCount(), opens + 1);
    const QString adapter = QStringLiteral("/dev/serial/by-id/usb-Maker_USB_Serial_A1B2-if00-port0");
    QCOMPARE(field->currentText(), adapter);
    QCOMPARE(rig.link.ports().device(1), adapter);
    QCOMPARE(rig.port.device(), adapter);
    QVERIFY(rig.state.comopen);
    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(remembered, (QList<std::pair<int, QString>>{{1, adapter}}));
    QCOMPARE(rig.find<QRadioButton>(QStringLiteral("Option16"))->toolTip(), adapter);
    // Another port keeps its own device.
    QVERIFY(choose(rig, "Option17"));
    QCOMPARE(field->currentText(), QStringLiteral("/nonexistent/orv-test-port2"));
}

void TestDeviceChoice::typedDevice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("device");  // port 1's afterwards
    QTest::addColumn<QStringList>("shown");
    const QString url = QStringLiteral("rfc2217://192.0.2.7:4001");
    QTest::newRow("URL, Enter") << url << int(Qt::Key_Return) << true << url << QStringList();
    QTest::newRow("URL, leaving the field") << url << int(Qt::Key_Tab) << true << url << QStringList();
    QTest::newRow("blanks around the name") << "  " + url + " " << int(Qt::Key_Return) << true << url << QStringList();
    QTest::newRow("missing device") << "/dev/ttyUSB7" << int(Qt::Key_Return) << false << "/dev/ttyUSB7"
                                    << QStringList{"Unable to open comm port\rThere is no device /dev/ttyUSB7.\r"
                                                   "Ports present: "
                                                   + url + ", sim1"};
    // Enter on the device already there reopens, as a click on the port option does.
    QTest::newRow("same device, Enter") << "sim1" << int(Qt::Key_Return) << true << "sim1" << QStringList();
}

void TestDeviceChoice::typedDevice()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, opens);
    QFETCH(QString, device);
    QFETCH(QStringList, shown);
    Rig rig;
    QList<std::pair<int, QString>> remembered;
    rig.program->services().rememberDevice = [&](int n, const QString& d) { remembered.append({n, d}); };
    rig.port.setAvailableDevices({QStringLiteral("sim1"), QStringLiteral("rfc2217://192.0.2.7:4001")});
    QApplication::setActiveWindow(rig.window);
    QComboBox* field = deviceField(rig);
    QVERIFY(field);
    const int opens0 = rig.port.openCount();
    typeDevice(field, typed, Qt::Key(key));
    QCOMPARE(rig.port.openCount(), opens0 + 1 * opens);
    QCOMPARE(rig.state.comopen, opens);
    QCOMPARE(rig.port.device(), device);
    QCOMPARE(rig.link.ports().device(1), device);
    QCOMPARE(field->currentText(), device);
    QCOMPARE(rig.prompter.shown, shown);
    QCOMPARE(remembered, (QList<std::pair<int, QString>>{{1, device}}));
}

void TestDeviceChoice::leavingUnchangedDoesNothing()
{
    Rig rig;
    QList<std::pair<int, QString>> remembered;
    rig.program->services().rememberDevice = [&](int n, const QString& d) { remembered.append({n, d}); };
    QApplication::setActiveWindow(rig.window);
    QComboBox* field = deviceField(rig);
    QVERIFY(field);
    const int opens = rig.port.openCount();
    field->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    // An emptied field names no device: the port keeps its own.
    typeDevice(field, QString());
    QCOMPARE(field->currentText(), QStringLiteral("sim1"));
    QCOMPARE(rig.port.openCount(), opens);
    QCOMPARE(rig.link.ports().device(1), QStringLiteral("sim1"));
    QVERIFY(remembered.isEmpty());
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestDeviceChoice::rememberedBetweenRuns()
{
    // The program as a user runs it, on real pseudo-terminals, three runs in a row.
    sim::PtyPair first, second;
    QVERIFY(first.open() && second.open());
    QSettings().clear();
    const QMap<int, QString> onFirst{{1, first.path}};
    {
        // Run 1, "--port 1=first": the user picks the second device for port 1.
        QSettings settings;
        DesktopProgram run(startupPorts(settings, onFirst));
        auto* field = run.program.window().findChild<QComboBox*>(QStringLiteral("portDevice"));
        QVERIFY(field);
        QCOMPARE(field->currentText(), first.path);
        QVERIFY(run.state.comopen);
        QCOMPARE(QSettings().value(QStringLiteral("ports/1")), QVariant());  // --port is not kept
        typeDevice(field, second.path);
        QTRY_COMPARE(run.port.device(), second.path);
        QVERIFY(run.state.comopen);
        run.link.closecomm();
    }
    QCOMPARE(QSettings().value(QStringLiteral("ports/1")).toString(), second.path);
    QCOMPARE(QSettings().allKeys(), QStringList{"ports/1"});  // nothing else is kept
    {
        // Run 2, no --port: port 1 is the device chosen in run 1, opened at start.
        QSettings settings;
        DesktopProgram run(startupPorts(settings));
        auto* field = run.program.window().findChild<QComboBox*>(QStringLiteral("portDevice"));
        QVERIFY(field);
        QCOMPARE(field->currentText(), second.path);
        QVERIFY(run.state.comopen);
        QCOMPARE(run.port.device(), second.path);
        run.link.closecomm();
    }
    {
        // Run 3, "--port 1=first" again: it holds for this run and is not kept.
        QSettings settings;
        DesktopProgram run(startupPorts(settings, onFirst));
        auto* field = run.program.window().findChild<QComboBox*>(QStringLiteral("portDevice"));
        QVERIFY(field);
        QCOMPARE(field->currentText(), first.path);
        QCOMPARE(run.port.device(), first.path);
        QVERIFY(run.state.comopen);
        run.link.closecomm();
    }
    QCOMPARE(QSettings().value(QStringLiteral("ports/1")).toString(), second.path);
    QSettings().clear();
}

QTEST_MAIN(TestDeviceChoice)
#include "tst_devicechoice.moc"
