// The QN/QNR Utilities screen as widgets, and the access list Clear.

#include "accessfixture.h"
#include "files/accesslist.h"
#include "files/ui/accesseditor.h"

#include <QAccessible>
#include <QGroupBox>

using namespace orv;
using namespace orv::test;

namespace {
// The padding spaces belong to the message: the tests compare whole strings, so trimming them here
// would make the comparisons fail.
const QString Cleared = QStringLiteral("        Reader Access List Cleared         ");

// Asks for the name through the interface that assistive software uses. A widget without one
// yields an empty string, so the comparison fails instead of the test crashing.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}
}  // namespace

// Each test builds its own AccessFixture, so readers, line state and recorded messages do not
// carry over from one to the next. Clicks go to the real buttons. The tests then look at what the
// prompter was asked to show, which bytes were written to the port, and what the simulated reader
// still holds.
class TestQnrUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void controls_data();
    void controls();
    void texts();
    void progressLabelHiddenWhenShown();
    void progressLabelReadsItsValue();
    void editModifyOpensEditor();
    void clear_data();
    void clear();
    void clearRefusals_data();
    void clearRefusals();
    void clearUnanswered();
    void refusedWhileATestRuns_data();
    void refusedWhileATestRuns();
    void clickDuringClear_data();
    void clickDuringClear();
    void closingTheWindowDuringAClear();
    void clickDuringPresenceCheck_data();
    void clickDuringPresenceCheck();

private:
    // A member, so that the directory exists for the whole run and is removed with the test
    // object.
    QTemporaryDir home_;
};

// QTest calls this before the first test, so whatever looks up HOME afterwards finds the temporary
// directory and not the user's own.
void TestQnrUtil::initTestCase()
{
    qputenv("HOME", home_.path().toLocal8Bit());
}

// Captions repeat between groups: Command10 and Command8 both read "Upload". The box column is
// what tells the access list button from the log one.
void TestQnrUtil::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("box");
    QTest::newRow("Command1") << "Command1"
                              << "Edit/Modify"
                              << "Access List";
    QTest::newRow("Command7") << "Command7"
                              << "Download"
                              << "Access List";
    QTest::newRow("Command10") << "Command10"
                               << "Upload"
                               << "Access List";
    QTest::newRow("Command17") << "Command17"
                               << "Clear"
                               << "Access List";
    QTest::newRow("Command8") << "Command8"
                              << "Upload"
                              << "Log";
    QTest::newRow("Command9") << "Command9"
                              << "Clear"
                              << "Log";
    QTest::newRow("Command12") << "Command12"
                               << "Edit/Modify"
                               << "Schedules";
    QTest::newRow("Command4") << "Command4"
                              << "Download"
                              << "Schedules";
}

void TestQnrUtil::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, box);
    AccessFixture f(readers(false));
    QPushButton* b = f.screen->button(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(accessibleName(b), caption);
    // Focus policies are bit sets, and a stronger policy such as Qt::StrongFocus includes the Tab
    // bit. The test therefore masks for it and does not compare for equality.
    QVERIFY(b->focusPolicy() & Qt::TabFocus);
    // The cast gives null unless the direct parent is a group box, so an extra container between
    // button and box would fail here.
    auto* group = qobject_cast<QGroupBox*>(b->parentWidget());
    QVERIFY(group);
    QCOMPARE(group->title(), box);
    QCOMPARE(accessibleName(group), box);
}

void TestQnrUtil::texts()
{
    AccessFixture f(readers(false));
    QCOMPARE(f.screen->headingLabel()->text(), QStringLiteral("QN/QNR Utilities"));
    QCOMPARE(f.screen->findChild<QLabel*>(QStringLiteral("noteHeading"))->text(),
             QStringLiteral("Note on uploading/downloading..."));
    QCOMPARE(f.screen->findChild<QLabel*>(QStringLiteral("noteText"))->text(),
             QStringLiteral("For readers manufactured prior to 2/1/01, it is suggested to put readers into W mode "
                            "prior to any downloading"));
}

void TestQnrUtil::progressLabelHiddenWhenShown()
{
    AccessFixture f(readers(false));
    // isHidden() reports the label's own hidden flag. isVisible() would not do, since it is also
    // false whenever a parent is not on screen.
    QVERIFY(f.label28()->isHidden());
    f.label28()->show();
    // Through the menu, as a user comes back to the screen.
    QTest::mouseClick(f.rig.window->menuEntry(0), Qt::LeftButton);
    // Entry 0 leads away and entry 10 back to this screen. The check of currentScreen() that
    // follows makes sure the label is examined after a real return.
    QTest::mouseClick(f.rig.window->menuEntry(10), Qt::LeftButton);
    QCOMPARE(f.rig.window->currentScreen(), f.screen);
    QVERIFY(f.label28()->isHidden());
}

void TestQnrUtil::progressLabelReadsItsValue()
{
    AccessFixture f(readers(false));
    // Queues the answer to the download's file dialog: a list of three records, enough to watch
    // the count change between frames.
    f.rig.prompter.files << f.file("three.txt", access::formLine("1", "ONE", "1") + access::formLine("2", "TWO", "2")
                                                    + access::formLine("3", "THREE", "3"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.label28());
    QVERIFY(iface);
    // What a screen reader hears as each next record reaches the reader.
    QStringList heard;
    // Called for each frame on the line. Reading the name at every "AC" frame catches the label as
    // it stands when that record goes out, so the second frame hears 00001 and the third 00002.
    f.rig.line.onFrame = [&](const QByteArray& frame) {
        if (frame.startsWith("AC"))
            heard << iface->text(QAccessible::Name);
    };
    QVERIFY(f.click("Command7"));
    QCOMPARE(f.rig.prompter.shown, QStringList{QStringLiteral("        Download Complete         ")});
    // The first record goes out before the label shows anything.
    QCOMPARE(heard.mid(1),
             (QStringList{"Records Downloaded: 00001  Errors: 00000", "Records Downloaded: 00002  Errors: 00000"}));
    // The count of 3 comes only after the last record has gone out, when no further "AC" frame can
    // observe it, so it is read once the click has returned.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Records Downloaded: 00003  Errors: 00000"));
    // The changing value is the accessible name, and the fixed description says what the value is
    // about.
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Progress"));
}

void TestQnrUtil::editModifyOpensEditor()
{
    AccessFixture f(readers(false));
    QVERIFY(f.click("Command1"));
    AccessEditor* editor = f.screen->accessEditor();
    QVERIFY(editor);
    // The click has already returned while the editor is still up: the window is modal, yet
    // opening it does not block the caller.
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->objectName(), QStringLiteral("access"));
    QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Access List"));
    editor->close();  // nothing changed: no question
    QVERIFY(!editor->isVisible());
    QCOMPARE(f.rig.prompter.shown, QStringList());
    QCOMPARE(f.rig.prompter.unexpected, QStringList());
}

// With the network off, the commands go out bare with a carriage return. With it on, they are
// framed for the address and mixed with ACKs. Address 127 reaches all readers: the expected bytes
// then hold no "V" presence check, and a warning comes before the result.
void TestQnrUtil::clear_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("off") << false << 0 << QByteArray("V\rcd\r") << QStringList{Cleared};
    QTest::newRow("on, reader 3") << true << 3 << onFrame(3, "V") + ACK + ACK + ACK + onFrame(3, "cd") + ACK
                                  << QStringList{Cleared};
    QTest::newRow("on, all readers") << true << 127 << ACK + ACK + onFrame(127, "cd") + ACK
                                     << QStringList{"Warning - you are clearing all readers", Cleared};
}

void TestQnrUtil::clear()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, messages);
    AccessFixture f(readers(net, {3}), address);
    // Reader 3 starts with a record in every row, so finding its list empty afterwards proves that
    // "cd" took effect under each kind of addressing.
    f.rig.line.reader(3).accessRecords = {"1234      \x05"};
    const qint64 t0 = f.rig.pump.nowMs();
    QVERIFY(f.click("Command17"));
    // Both sides are turned into hex because the bytes include control characters, which would be
    // hard to read in a failure report.
    QCOMPARE(hex(f.rig.written()), hex(line));
    QCOMPARE(f.rig.prompter.shown, messages);
    QVERIFY(f.rig.line.reader(3).accessRecords.isEmpty());
    // A clear has to take at least 250 ms on the pump's clock, and must not leave Timer4 running
    // behind it.
    QVERIFY(f.rig.pump.nowMs() - t0 >= 250);
    QVERIFY(!f.rig.state.Timer4.active());
}

// The rows fix the order of the checks: busy, then port, then presence. The first row breaks two
// conditions at once, and the message shows which is tested first. Only the silent reader row gets
// as far as sending "V".
void TestQnrUtil::clearRefusals_data()
{
    QTest::addColumn<int>("busy");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("download running, port closed: the busy test first")
        << 1 << false << false << QStringList{"Please wait until upload/download complete"} << QByteArray();
    QTest::newRow("upload running") << 2 << true << false << QStringList{"Please wait until upload/download complete"}
                                    << QByteArray();
    QTest::newRow("port closed") << 0 << false << false << QStringList{"Comm port is not open"} << QByteArray();
    QTest::newRow("reader does not answer")
        << 0 << true << true << QStringList{"Reader is not Connected"} << QByteArray("V\r");
}

void TestQnrUtil::clearRefusals()
{
    QFETCH(int, busy);
    QFETCH(bool, portOpen);
    QFETCH(bool, silent);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, line);
    AccessFixture f(readers(false));
    f.rig.line.reader(0).accessRecords = {"1234      \x05"};
    f.rig.line.faults().silent = silent;
    if (!portOpen)
        f.rig.link.closecomm();
    // The busy column stands for two flags: 1 sets downloading, 2 sets uploading, and 0 leaves
    // both down.
    f.rig.state.downloading = busy == 1;
    f.rig.state.uploading = busy == 2;
    QVERIFY(f.click("Command17"));
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(hex(f.rig.written()), hex(line));
    // A refused clear must leave the reader's record in place.
    QCOMPARE(f.rig.line.reader(0).accessRecords.size(), 1);
}

void TestQnrUtil::refusedWhileATestRuns_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("polling");
    // Six buttons with two kinds of test make twelve rows. The two Edit/Modify buttons are not
    // among them. newRow copies the row name, so the temporary string may go away after the call.
    for (const char* button : {"Command7", "Command10", "Command17", "Command8", "Command9", "Command4"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, protocol test").arg(QLatin1String(button)))) << button << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, hardware test").arg(QLatin1String(button)))) << button << false;
    }
}

void TestQnrUtil::refusedWhileATestRuns()
{
    // Nothing uploads or downloads: the message says what holds the line.
    QFETCH(QString, button);
    QFETCH(bool, polling);
    AccessFixture f(readers(false));
    // A running test holds the line as its own.
    f.rig.state.line_claimed = true;
    // Exactly one of the two flags is set, and both must lead to the same message.
    f.rig.state.polling = polling;
    f.rig.state.testing = !polling;
    QVERIFY(f.click(qPrintable(button)));
    QCOMPARE(f.rig.prompter.shown, QStringList{"Please stop the test first"});
    // The refusal has to come before any file dialog, and before any byte reaches the line that
    // the test is using.
    QVERIFY(f.rig.prompter.dialogs.isEmpty());
    QCOMPARE(hex(f.rig.written()), QByteArray());
}

void TestQnrUtil::clearUnanswered()
{
    AccessFixture f(readers(true, {3}), 3);
    f.rig.line.faults().refuseNth = 2;  // the presence check is answered, "cd" is not
    // Remembers when "cd" goes out. The presence check takes time of its own, so measuring from
    // the click would not give the exact timeout.
    qint64 sent = 0;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.contains("cd"))
            sent = f.rig.pump.nowMs();
    };
    QVERIFY(f.click("Command17"));
    QCOMPARE(f.rig.prompter.shown, QStringList{"Reader timed out"});
    QCOMPARE(f.rig.pump.nowMs() - sent, qint64(5000));
    // A successful clear ends with an ACK. Here no answer arrives to acknowledge, so the "cd"
    // frame stays the last thing written.
    QVERIFY(f.rig.written().endsWith(onFrame(3, "cd")));
}

// Messages are listed in the order shown: the refusal appears while the first clear is still
// waiting, and that clear's own timeout follows.
void TestQnrUtil::clickDuringClear_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    const QString wait = QStringLiteral("Please wait until upload/download complete");
    QTest::newRow("a second clear is refused") << "Command17" << QStringList{wait, "Reader timed out"};
    QTest::newRow("a download does nothing") << "Command7" << QStringList{"Reader timed out"};
    QTest::newRow("an upload does nothing") << "Command10" << QStringList{"Reader timed out"};
}

void TestQnrUtil::clickDuringClear()
{
    // A click in the middle of a clear's wait for an answer that never comes:
    // the clear keeps its own Timer4 and ends on it, once.
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    AccessFixture f(readers(true, {3}), 3);
    f.rig.line.faults().refuseNth = 2;  // the presence check is answered, "cd" is not
    // Lets a transfer that wrongly started go past its dialog, so that the checks on dialogs and
    // commands below would expose it.
    f.rig.prompter.files << f.file("list.txt", access::formLine("1234", "SMITH", "5"));
    qint64 sent = 0;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        if (fr.contains("cd"))
            sent = f.rig.pump.nowMs();
    };
    bool clicked = false;
    // Runs the second click 1 s in, while the first clear still waits. A failing QVERIFY leaves
    // only this lambda, so "clicked" also tells the outer test whether the callback got to its
    // end.
    f.rig.pump.at(f.rig.pump.nowMs() + 1000, [&] {
        QVERIFY(f.rig.state.line_claimed);
        QVERIFY(f.click(qPrintable(button)));
        clicked = true;
    });
    QVERIFY(f.click("Command17"));

    QVERIFY(clicked);
    QCOMPARE(f.rig.prompter.shown, messages);
    QCOMPARE(f.rig.prompter.dialogs.size(), 0);
    QCOMPARE(f.rig.line.commands(), (QList<QByteArray>{"V", "cd"}));
    // Had the second click restarted Timer4, the timeout would come roughly 6000 ms after "cd"
    // instead of 5000.
    QCOMPARE(f.rig.pump.nowMs() - sent, qint64(5000));
    QVERIFY(!f.rig.state.line_claimed);
    QVERIFY(!f.rig.state.downloading);
    QVERIFY(!f.rig.state.uploading);
    QVERIFY(!f.rig.state.Timer4.active());
    // Once it has ended, the buttons work again.
    f.rig.line.faults().refuseNth = 0;
    // Fault and written bytes are reset before the retry, which shows that the earlier timeout
    // released the line.
    f.rig.clearWritten();
    QVERIFY(f.click("Command17"));
    QCOMPARE(f.rig.prompter.shown, QStringList{Cleared});
}

void TestQnrUtil::closingTheWindowDuringAClear()
{
    AccessFixture f(readers(true, {3}), 3);
    f.rig.line.faults().refuseNth = 2;
    // Starts at -1 so that a callback that never ran cannot be mistaken for one that found nothing
    // written.
    qsizetype writtenAtClose = -1;
    f.rig.pump.at(f.rig.pump.nowMs() + 1000, [&] {
        writtenAtClose = f.rig.port.written().size();
        // Quitting at once (a second close request or signal while it stops).
        f.rig.window->quitNow();
    });
    QVERIFY(f.click("Command17"));
    QVERIFY(writtenAtClose > 0);
    // Nothing more may go out once the window has been told to quit, and the pending clear has to
    // end without a timeout message.
    QCOMPARE(f.rig.port.written().size(), writtenAtClose);
    QCOMPARE(f.rig.prompter.shown, QStringList());
    // The interrupted clear must still give up its claim on the line and stop its timer on the way
    // out.
    QVERIFY(!f.rig.state.line_claimed);
    QVERIFY(!f.rig.state.Timer4.active());
}

// Covers both transfers as the first click and both as the second, since either could be started
// on top of the other.
void TestQnrUtil::clickDuringPresenceCheck_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("download, download") << "Command7"
                                        << "Command7";
    QTest::newRow("download, upload") << "Command7"
                                      << "Command10";
    QTest::newRow("upload, upload") << "Command10"
                                    << "Command10";
    QTest::newRow("upload, download") << "Command10"
                                      << "Command7";
}

void TestQnrUtil::clickDuringPresenceCheck()
{
    // A transfer's busy flag goes up only once the reader has answered the
    // presence check; a click that arrives while that check waits (a slow
    // reader) is ignored all the same: no second dialog, one transfer.
    QFETCH(QString, first);
    QFETCH(QString, second);
    AccessFixture f(readers(false));
    // Slow characters keep the presence check waiting, so that the click planned for 30 ms after
    // "V" lands inside it. The two delays belong together: with a quick answer the busy flag would
    // already be up.
    f.rig.line.faults().charDelayMs = 20;
    const QString list = f.file("list.txt", access::formLine("1234", "SMITH", "5"));
    // A download needs a file that exists, while an upload only needs a path to write to.
    f.rig.prompter.files << (first == QLatin1String("Command7") ? list : f.dir.filePath("up.txt"));
    bool clicked = false;
    f.rig.line.onFrame = [&](const QByteArray& fr) {
        // Once the second click has been made, a further "V" frame must not schedule another one.
        if (fr == "V\r" && !clicked) {
            f.rig.pump.at(f.rig.pump.nowMs() + 30, [&] {
                QVERIFY(f.click(qPrintable(second)));
                clicked = true;
            });
        }
    };
    QVERIFY(f.click(qPrintable(first)));
    QVERIFY(clicked);
    QCOMPARE(f.rig.prompter.dialogs.size(), 1);
    // A single "V" shows that the second click did not begin a presence check of its own.
    QCOMPARE(f.rig.line.commands().count("V"), 1);
    QCOMPARE(f.rig.prompter.shown.size(), 1);
    // value(0) gives an empty string for an empty list, where an index would assert.
    QCOMPARE(f.rig.prompter.shown.value(0), first == QLatin1String("Command7")
                                                ? QStringLiteral("        Download Complete         ")
                                                : QStringLiteral("Upload Complete"));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestQnrUtil)
#include "tst_qnrutil.moc"
