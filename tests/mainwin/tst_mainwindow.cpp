// Start-up, shutdown and the Communication screen, as widgets on a simulated line.

#include "link/qteventpump.h"
#include "rig.h"
#include "screens/comscreen.h"
#include "widgets/fields.h"
#include "widgets/qtprompter.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QRadioButton* option(Rig& rig, const char* name)
{
    return rig.find<QRadioButton>(QString::fromLatin1(name));
}

// A click as a user makes it: on the option's round indicator.
void click(QRadioButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}
}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void title();
    void startUpValues();
    void startUpWithUnavailablePortIsSilent();
    void lineSettingClicksReopen();
    void reclickingTheChosenOptionReopens_data();
    void reclickingTheChosenOptionReopens();
    void adapterPluggedInAfterStartUpOpensOnReclick();
    void keyboardChoiceReopensOnce();
    void unavailablePortReportsAndRecovers();
    // Before the closing test: once the program ends, no box is shown any more.
    void reasonOnTheSecondLine();
    void threeWayQuestion_data();
    void threeWayQuestion();
    void networkModeNeverTouchesPort();
    void addressFilter();
    void accessibleNames();
    void closingClosesPortAndEndsWaits();
};

void TestMainWindow::title()
{
    const QString t = MainWindow::windowTitleText();
    QCOMPARE(t.size(), 72);
    QCOMPARE(t, QStringLiteral(" ORV            W  QN/QNR  PX  GX  SERIES                READER  UTILITY"));
    Rig rig;
    QCOMPARE(rig.window->windowTitle(), t);
}

void TestMainWindow::startUpValues()
{
    Rig rig;
    QVERIFY(rig.state.comopen);
    QVERIFY(!rig.state.loading);
    QCOMPARE(rig.port.openCount(), 1);
    QCOMPARE(rig.port.device(), QStringLiteral("sim1"));
    QCOMPARE(rig.port.settings(), QStringLiteral("9600,N,8,1"));
    QCOMPARE(rig.state.comm.settingsString(), QStringLiteral("9600,N,8,1"));
    for (const char* name : {"Option16", "Option22", "Option30", "Option41", "Option1"})
        QVERIFY2(option(rig, name)->isChecked(), name);
    QCOMPARE(rig.find<QLineEdit>("Text6")->text(), QStringLiteral("0"));
    QVERIFY(!rig.state.net_mode);
    QCOMPARE(rig.state.cur_screen, 3);
    QCOMPARE(rig.state.new_screen, 1);
    QCOMPARE(rig.window->currentScreen()->objectName(), QStringLiteral("com"));
    QCOMPARE(rig.window->currentScreen()->headingLabel()->text(), QStringLiteral("Communication Setup"));
    for (int i = 0; i < 14; ++i) {
        const QColor c = rig.window->menuEntry(i)->palette().color(QPalette::WindowText);
        QCOMPARE(c, i == 0 ? QColor(0, 255, 1) : QColor(0, 0, 0));
    }
    QCOMPARE(rig.window->menuEntry(0)->text(), QStringLiteral("Communication"));
    QCOMPARE(rig.window->menuEntry(13)->text(), QStringLiteral("General Info"));
    QVERIFY(!rig.state.downloading && !rig.state.uploading && !rig.state.polling);
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestMainWindow::startUpWithUnavailablePortIsSilent()
{
    Rig rig({}, false);
    rig.link.closecomm();
    rig.port.setAvailableDevices({});
    Program program(rig.state, rig.link);
    MainWindow& window = program.window();
    QVERIFY(!rig.state.comopen);
    QVERIFY(rig.prompter.shown.isEmpty());
    // The first command tries the device again and reports it missing, with the ports present.
    rig.link.send_command("V", true);
    QCOMPARE(rig.prompter.shown,
             QStringList{"Unable to open comm port\rThere is no device sim1.\rNo serial ports are present."});
    // Once the device is there, choosing a port opens it: the start-up guard is down.
    rig.prompter.clear();
    rig.port.setAvailableDevices({QStringLiteral("sim1")});
    auto* port2 = window.findChild<QRadioButton*>(QStringLiteral("Option17"));
    auto* port1 = window.findChild<QRadioButton*>(QStringLiteral("Option16"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    click(port2);
    QCOMPARE(
        rig.prompter.shown,
        QStringList{"Unable to open comm port\rThere is no device /nonexistent/orv-test-port2.\rPorts present: sim1"});
    click(port1);
    QVERIFY(rig.state.comopen);
}

void TestMainWindow::lineSettingClicksReopen()
{
    Rig rig;
    click(option(rig, "Option21"));  // 19200
    click(option(rig, "Option28"));  // Even
    click(option(rig, "Option29"));  // 7
    QCOMPARE(rig.port.openCount(), 4);
    QVERIFY(rig.state.comopen);
    QCOMPARE(rig.state.comm.settingsString(), QStringLiteral("19200,E,7,1"));
    QCOMPARE(rig.port.settings(), QStringLiteral("19200,E,7,1"));
    click(option(rig, "Option41"));  // None again
    QCOMPARE(rig.port.openCount(), 5);
    QCOMPARE(rig.port.settings(), QStringLiteral("19200,N,7,1"));
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestMainWindow::unavailablePortReportsAndRecovers()
{
    Rig rig;
    click(option(rig, "Option18"));  // port 3 does not exist
    QCOMPARE(
        rig.prompter.shown,
        QStringList{"Unable to open comm port\rThere is no device /nonexistent/orv-test-port3.\rPorts present: sim1"});
    QVERIFY(!rig.state.comopen);
    QVERIFY(!rig.port.isOpen());
    QVERIFY(option(rig, "Option18")->isChecked());  // the screen keeps the new choice
    QCOMPARE(rig.link.lastError().text(),
             QStringLiteral("Cannot open /nonexistent/orv-test-port3: No such file or directory"));
    rig.prompter.clear();
    // A command tries the missing device again, and says so while it is missing.
    rig.link.send_command("V", true);
    QCOMPARE(
        rig.prompter.shown,
        QStringList{"Unable to open comm port\rThere is no device /nonexistent/orv-test-port3.\rPorts present: sim1"});
    rig.prompter.clear();
    click(option(rig, "Option16"));
    QVERIFY(rig.state.comopen);
    QCOMPARE(rig.port.device(), QStringLiteral("sim1"));
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestMainWindow::reclickingTheChosenOptionReopens_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("port 1") << "Option16";
    QTest::newRow("9600") << "Option22";
    QTest::newRow("8 data bits") << "Option30";
    QTest::newRow("no parity") << "Option41";
}

void TestMainWindow::reclickingTheChosenOptionReopens()
{
    QFETCH(QString, name);
    Rig rig;
    auto* b = rig.find<QRadioButton>(name);
    QVERIFY(b->isChecked());
    click(b);
    QCOMPARE(rig.port.openCount(), 2);
    click(b);
    QCOMPARE(rig.port.openCount(), 3);
    QVERIFY(b->isChecked());
    QVERIFY(rig.state.comopen);
    QCOMPARE(rig.port.settings(), QStringLiteral("9600,N,8,1"));
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestMainWindow::adapterPluggedInAfterStartUpOpensOnReclick()
{
    Rig rig;
    rig.port.unplug();  // not there: the port closes
    QVERIFY(!rig.state.comopen);
    click(option(rig, "Option16"));
    QCOMPARE(rig.prompter.shown,
             QStringList{"Unable to open comm port\rThere is no device sim1.\rNo serial ports are present."});
    QVERIFY(!rig.state.comopen);
    // Plugged in: a click on the port already chosen opens it.
    rig.prompter.clear();
    rig.port.setAvailableDevices({QStringLiteral("sim1")});
    click(option(rig, "Option16"));
    QVERIFY(rig.state.comopen);
    QVERIFY(rig.port.isOpen());
    QCOMPARE(rig.port.openCount(), 2);
    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(rig.link.lastError().what, LinkError::What::None);
}

void TestMainWindow::keyboardChoiceReopensOnce()
{
    Rig rig;
    auto* b9600 = option(rig, "Option22");
    b9600->setFocus();
    QTest::keyClick(b9600, Qt::Key_Down);  // the arrow moves the choice to 19200
    QVERIFY(option(rig, "Option21")->isChecked());
    QCOMPARE(rig.port.openCount(), 2);
    QCOMPARE(rig.port.settings(), QStringLiteral("19200,N,8,1"));
    QTest::keyClick(option(rig, "Option21"), Qt::Key_Up);
    QVERIFY(b9600->isChecked());
    QCOMPARE(rig.port.openCount(), 3);
    QCOMPARE(rig.port.settings(), QStringLiteral("9600,N,8,1"));
    QTest::keyClick(b9600, Qt::Key_Space);  // Space clicks the chosen option
    QCOMPARE(rig.port.openCount(), 4);
    QVERIFY(rig.state.comopen);
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestMainWindow::networkModeNeverTouchesPort()
{
    Rig rig;
    click(option(rig, "Option2"));
    QVERIFY(rig.state.net_mode);
    QVERIFY(rig.state.comm.netModeOn);
    click(option(rig, "Option2"));  // again, the option already chosen
    QVERIFY(rig.state.net_mode);
    click(option(rig, "Option1"));
    QVERIFY(!rig.state.net_mode);
    QVERIFY(!rig.state.comm.netModeOn);
    option(rig, "Option1")->setFocus();
    QTest::keyClick(option(rig, "Option1"), Qt::Key_Up);  // by keyboard
    QVERIFY(option(rig, "Option2")->isChecked());
    QVERIFY(rig.state.net_mode);
    QCOMPARE(rig.port.openCount(), 1);
}

void TestMainWindow::addressFilter()
{
    Rig rig;
    auto* field = rig.find<QLineEdit>("Text6");
    field->clear();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_1);
    QTest::keyClick(field, Qt::Key_X, Qt::NoModifier);
    QTest::keyClicks(field, QStringLiteral("x-. "));
    QTest::keyClick(field, Qt::Key_2);
    QTest::keyClick(field, Qt::Key_Backspace);  // refused in this field
    QCOMPARE(field->text(), QStringLiteral("12"));
    QCOMPARE(rig.state.comm.addressText, QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);  // types no character: still edits
    QCOMPARE(field->text(), QStringLiteral("2"));
    // The other numeric fields accept Backspace.
    NumericField other;
    other.setText(QStringLiteral("45"));
    other.end(false);
    QTest::keyClick(&other, Qt::Key_Backspace);
    QTest::keyClick(&other, Qt::Key_A);
    QCOMPARE(other.text(), QStringLiteral("4"));
}

void TestMainWindow::accessibleNames()
{
    Rig rig;
    QCOMPARE(accessibleName(rig.find("Text6")), QStringLiteral("Reader Address"));
    QCOMPARE(accessibleName(option(rig, "Option21")), QStringLiteral("19200"));
    QCOMPARE(accessibleName(option(rig, "Option2")), QStringLiteral("On"));
    QCOMPARE(accessibleName(rig.find("netModeGroup")), QStringLiteral("Network Mode"));
    QCOMPARE(accessibleName(rig.window->menuEntry(9)), QStringLiteral("Diagnostics"));
    // Tab enters each option group at its chosen option; the arrows move within it.
    for (auto* b : rig.window->findChildren<QRadioButton*>()) {
        if (b->isChecked())
            QVERIFY2(b->focusPolicy() & Qt::TabFocus, qPrintable(b->objectName()));
    }
    QVERIFY(rig.find("Text6")->focusPolicy() & Qt::TabFocus);
}

void TestMainWindow::closingClosesPortAndEndsWaits()
{
    // A clear waits up to 5 s for an answer the reader never sends (it answers
    // the presence check, then not the "cd"); the window is closed half a
    // second into that wait, Stop and Quit is chosen, and the window is
    // closed again 1 s into it.
    sim::Line::Config c;
    c.netMode = true;
    c.addresses = {3};
    c.faults.refuseNth = 2;
    Rig rig(c);
    QVERIFY(rig.setNetwork(true, 3));
    QVERIFY(rig.show(QStringLiteral("qnrutil")));
    rig.clearWritten();
    const qint64 t0 = rig.pump.nowMs();
    qint64 closedAt = -1;
    qsizetype writtenAtClose = -1;
    QString asked;
    rig.pump.at(t0 + 500, [&] {
        // The first close request asks; Stop and Quit waits for the clear.
        rig.window->close();
        QMessageBox* box = rig.window->quitQuestionBox();
        if (!box)
            return;
        asked = box->text();
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("stopAndQuit")), Qt::LeftButton);
    });
    // A second close request while it stops quits at once.
    rig.pump.at(t0 + 1000, [&] {
        closedAt = rig.pump.nowMs();
        writtenAtClose = rig.written().size();
        rig.window->close();
    });
    QVERIFY(rig.click(QStringLiteral("Command17")));
    QCOMPARE(asked, QStringLiteral("A clear of reader 3 is running. Stop it and quit?"));
    // The clear was under way: the presence check and the "cd" went out.
    QVERIFY(rig.written().contains(QByteArray("\x83\x02"
                                              "cd\x03")));
    QVERIFY(closedAt >= t0 + 1000);
    // The wait ended at the close, not at its 5 s limit, and the handler
    // unwound without a message or another byte.
    QCOMPARE(rig.pump.nowMs(), closedAt);
    QCOMPARE(rig.written().size(), writtenAtClose);
    QCOMPARE(rig.prompter.shown, QStringList());
    QVERIFY(rig.pump.aborted());
    QVERIFY(!rig.state.comopen);
    QVERIFY(!rig.port.isOpen());
    // Later waits return at once.
    QVERIFY(!rig.pump.waitUntil([] { return false; }, 60'000));
    QCOMPARE(rig.pump.nowMs(), closedAt);
}

void TestMainWindow::reasonOnTheSecondLine()
{
    // The real box: the program's title, and the CR of a message is its line break.
    QtEventPump pump;
    QtPrompter prompter(pump);
    QString title, text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    prompter.message(msg::unableToOpen(QStringLiteral("Cannot open /dev/x: Permission denied")));
    QCOMPARE(title, QStringLiteral("ORV"));
    QCOMPARE(text, QStringLiteral("Unable to open comm port\nCannot open /dev/x: Permission denied"));
}

void TestMainWindow::threeWayQuestion_data()
{
    QTest::addColumn<int>("press");  // a QMessageBox button, or 0 for Esc
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << int(Prompter::Answer::Yes);
    QTest::newRow("No") << int(QMessageBox::No) << int(Prompter::Answer::No);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << int(Prompter::Answer::Cancel);
    QTest::newRow("Esc is Cancel") << 0 << int(Prompter::Answer::Cancel);
}

void TestMainWindow::threeWayQuestion()
{
    QFETCH(int, press);
    QFETCH(int, answer);
    QtEventPump pump;
    QtPrompter prompter(pump);
    QString text;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        buttons = int(box->standardButtons());
        if (press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(press))->click();
    });
    const Prompter::Answer got = prompter.yesNoCancel(QStringLiteral("File x has changed\rDo you wish to save it"));
    QCOMPARE(text, QStringLiteral("File x has changed\nDo you wish to save it"));
    QCOMPARE(buttons, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    QCOMPARE(int(got), answer);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
