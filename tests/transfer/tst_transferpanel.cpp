// The progress panel of the utility screens: the bar, the counts and times on
// the pump's clock, the counts kept after a transfer has ended, and Cancel
// (its button and Esc) ending a transfer after the record in flight.

#include "accessfixture.h"
#include "files/accesslist.h"
#include "transfer/ui/transferpanel.h"
#include "virtualpump.h"

#include <QAccessible>
#include <QProgressBar>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QByteArray numbered(int n)
{
    QByteArray content;
    for (int i = 1; i <= n; ++i)
        content += access::formLine("ID" + QByteArray::number(i), "NAME", "1");
    return content;
}

/// Counts the record frames ("AC", or "u" asking for one) the reader gets and
/// runs fn as the n-th arrives, before the program has counted it.
void atRecord(AccessFixture& f, int n, std::function<void()> fn)
{
    auto seen = std::make_shared<int>(0);
    f.rig.line.onFrame = [seen, n, fn = std::move(fn)](const QByteArray& frame) {
        // Address, STX, text, ETX in Network Mode On; text, CR otherwise.
        const QByteArray text = frame.size() > 2 && frame[1] == '\x02' ? frame.mid(2).chopped(1) : frame.chopped(1);
        if ((text.startsWith("AC") || text == "u") && ++*seen == n)
            fn();
    };
}
}  // namespace

class TestTransferPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsAndTimes();
    void namesForScreenReaders();
    void cancel_data();
    void cancel();
    void cancelWhileIdle_data();
    void cancelWhileIdle();
    void secondCancelIgnored();
    void countsStayAfterATimeOut();
};

// The panel on a virtual clock: 46 of 120 records after 12 s.
void TestTransferPanel::countsAndTimes()
{
    VirtualPump pump;
    LinkState state;
    TransferPanel panel(state, pump);
    const ProgressLabel label = panel.follow({});
    QVERIFY(panel.isHidden());
    state.downloading = true;
    label.begin(120);
    QVERIFY(panel.running());
    QCOMPARE(panel.countsLabel()->text(), QStringLiteral("0 of 120 records"));
    QCOMPARE(panel.timesLabel()->text(), QStringLiteral("Elapsed 0:00"));
    pump.sleepMs(12000);
    label.counts(QStringLiteral("Records Downloaded: 00046  Errors: 00000"), 46, 0);
    QCOMPARE(panel.bar()->maximum(), 120);
    QCOMPARE(panel.bar()->value(), 46);
    QCOMPARE(panel.countsLabel()->text(), QStringLiteral("46 of 120 records  3.8/s"));
    QCOMPARE(panel.timesLabel()->text(), QStringLiteral("Elapsed 0:12  Left 0:20"));
    QCOMPARE(panel.runningWork(), QStringLiteral("A download to the reader is running (46 of 120 records)"));
    QVERIFY(panel.cancelButton()->isEnabled());
    pump.sleepMs(1000);
    label.end(TransferEnd::TimedOut);
    QVERIFY(!panel.running());
    QCOMPARE(panel.countsLabel()->text(), QStringLiteral("46 of 120 records: reader timed out"));
    QCOMPARE(panel.timesLabel()->text(), QStringLiteral("Elapsed 0:13"));
    QCOMPARE(panel.bar()->value(), 46);
    QVERIFY(!panel.cancelButton()->isEnabled());
    QCOMPARE(panel.runningWork(), QString());

    // An upload has no total: the bar only says it runs, the rate is shown.
    state.downloading = false;
    state.uploading = true;
    state.net_mode = true;
    state.unitaddr = 0x85;
    label.begin(std::nullopt);
    QCOMPARE(panel.bar()->maximum(), 0);
    pump.sleepMs(4000);
    label.counts(QStringLiteral("Records Uploaded: 00012"), 12);
    QCOMPARE(panel.countsLabel()->text(), QStringLiteral("12 records  3.0/s"));
    QCOMPARE(panel.timesLabel()->text(), QStringLiteral("Elapsed 0:04"));
    QCOMPARE(panel.runningWork(), QStringLiteral("An upload from reader 5 is running (12 records)"));
    label.end(TransferEnd::Complete);
    QCOMPARE(panel.countsLabel()->text(), QStringLiteral("12 records: complete"));
    QVERIFY(panel.bar()->isHidden());
}

void TestTransferPanel::namesForScreenReaders()
{
    VirtualPump pump;
    LinkState state;
    TransferPanel panel(state, pump);
    const ProgressLabel label = panel.follow({});
    state.downloading = true;
    label.begin(50);
    label.counts(QStringLiteral("Records Downloaded: 00007  Errors: 00000"), 7, 0);
    QCOMPARE(accessibleName(panel.bar()), QStringLiteral("Records transferred"));
    QCOMPARE(accessibleName(panel.countsLabel()), panel.countsLabel()->text());
    QCOMPARE(accessibleName(panel.timesLabel()), panel.timesLabel()->text());
    QCOMPARE(accessibleName(panel.cancelButton()), QStringLiteral("Cancel"));
    QVERIFY(panel.cancelButton()->focusPolicy() & Qt::TabFocus);
}

void TestTransferPanel::cancel_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("byKey");  // Esc instead of the button
    QTest::addColumn<QString>("message");
    QTest::newRow("download, Network Mode On")
        << true << "Command7" << false << "Download cancelled after 2 of 5 records";
    QTest::newRow("download, Esc") << true << "Command7" << true << "Download cancelled after 2 of 5 records";
    QTest::newRow("download, direct line") << false << "Command7" << false << "Download cancelled after 2 of 5 records";
    QTest::newRow("upload") << true << "Command10" << false << "Upload cancelled after 2 records";
    QTest::newRow("upload, Esc, direct line") << false << "Command10" << true << "Upload cancelled after 2 records";
}

// Cancel while the second record is in flight: its reply is read (and
// acknowledged), nothing more is asked for, the closing ACKs follow, and the
// panel says how far it got.
void TestTransferPanel::cancel()
{
    QFETCH(bool, net);
    QFETCH(QString, button);
    QFETCH(bool, byKey);
    QFETCH(QString, message);
    const int address = net ? 5 : 0;
    AccessFixture f(readers(net, {address}), address);
    const bool upload = button == QLatin1String("Command10");
    QList<QByteArray> held;
    for (int i = 1; i <= 5; ++i)
        held << QByteArray("ID") + QByteArray::number(i) + QByteArray(7, ' ') + char(i);
    if (upload)
        f.rig.line.reader(address).accessRecords = held;
    const QString path = upload ? f.dir.filePath(QStringLiteral("up.txt")) : f.file("five.txt", numbered(5));
    f.rig.prompter.files << path;
    TransferPanel* panel = f.screen->transferPanel();
    atRecord(f, 2, [&] {
        if (byKey)
            QTest::keyClick(f.rig.window->windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    });
    QVERIFY(f.click(qPrintable(button)));
    QCOMPARE(f.rig.prompter.shown, QStringList{message});
    const QByteArray last =
        upload ? QByteArray("u") : access::recordCommand(numbered(2).mid(numbered(1).size()).trimmed(), 10, false);
    const QByteArray tail = f.rig.link.frame(last) + (net ? ACK + ACK + ACK : QByteArray());
    QVERIFY2(f.rig.written().endsWith(tail), hex(f.rig.written().right(40)).constData());
    if (upload) {
        QCOMPARE(f.read(path), access::uploadLine(held[0].chopped(1), 1) + access::uploadLine(held[1].chopped(1), 2));
        QCOMPARE(panel->countsLabel()->text(), QStringLiteral("2 records: cancelled"));
    } else {
        QCOMPARE(f.rig.line.reader(address).accessRecords.size(), 2);
        QCOMPARE(panel->countsLabel()->text(), QStringLiteral("2 of 5 records: cancelled"));
    }
    QVERIFY(!panel->running());
    QVERIFY(!f.rig.state.cancel_requested);
    QVERIFY(!f.rig.state.lineBusy());
    // The next transfer runs to its end.
    f.rig.prompter.clear();
    f.rig.line.onFrame = nullptr;
    f.rig.prompter.files << path;
    QVERIFY(f.click(qPrintable(button)));
    QCOMPARE(f.rig.prompter.shown, QStringList{upload ? QStringLiteral("Upload Complete")
                                                      : QStringLiteral("        Download Complete         ")});
}

void TestTransferPanel::cancelWhileIdle_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

// With nothing running, Cancel and Esc do nothing: no message, no byte, and the
// next download is not cancelled by them.
void TestTransferPanel::cancelWhileIdle()
{
    QFETCH(bool, byKey);
    AccessFixture f(readers(true, {5}), 5);
    TransferPanel* panel = f.screen->transferPanel();
    if (byKey) {
        QTest::keyClick(f.rig.window->windowHandle(), Qt::Key_Escape);
    } else {
        QVERIFY(!panel->cancelButton()->isEnabled());
        QVERIFY(!panel->cancel());
    }
    QCOMPARE(f.rig.prompter.shown, QStringList());
    QCOMPARE(f.rig.written(), QByteArray());
    QVERIFY(!f.rig.state.cancel_requested);
    f.rig.prompter.files << f.file("three.txt", numbered(3));
    QVERIFY(f.click("Command7"));
    QCOMPARE(f.rig.prompter.shown, QStringList{QStringLiteral("        Download Complete         ")});
    QCOMPARE(panel->countsLabel()->text(), QStringLiteral("3 of 3 records: complete"));
}

void TestTransferPanel::secondCancelIgnored()
{
    AccessFixture f(readers(true, {5}), 5);
    f.rig.prompter.files << f.file("five.txt", numbered(5));
    TransferPanel* panel = f.screen->transferPanel();
    QList<bool> asked;
    atRecord(f, 1, [&] { asked << panel->cancel() << panel->cancel(); });
    QVERIFY(f.click("Command7"));
    QCOMPARE(asked, (QList<bool>{true, false}));
    QCOMPARE(f.rig.prompter.shown, QStringList{QStringLiteral("Download cancelled after 1 of 5 records")});
    QCOMPARE(f.rig.line.reader(5).accessRecords.size(), 1);
}

// After a time-out the documented label goes, the panel keeps the counts and
// says how it ended, until the next transfer begins.
void TestTransferPanel::countsStayAfterATimeOut()
{
    AccessFixture f(readers(false), 0);
    f.rig.line.faults().stopAfter = 3;  // the presence check and two records
    f.rig.prompter.files << f.file("four.txt", numbered(4));
    QVERIFY(f.click("Command7"));
    QCOMPARE(f.rig.prompter.shown, QStringList{QStringLiteral("Reader timed out")});
    QVERIFY(f.label28()->isHidden());
    TransferPanel* panel = f.screen->transferPanel();
    QVERIFY(panel->isVisibleTo(f.screen));
    QCOMPARE(panel->countsLabel()->text(), QStringLiteral("3 of 4 records: reader timed out"));
    QCOMPARE(panel->bar()->value(), 3);
    QVERIFY(!panel->cancelButton()->isEnabled());
    // Showing the screen again keeps them.
    QVERIFY(f.rig.show(QStringLiteral("qnrutil")));
    QCOMPARE(panel->countsLabel()->text(), QStringLiteral("3 of 4 records: reader timed out"));
    // The next transfer starts afresh.
    f.rig.line.faults().stopAfter = 0;
    f.rig.prompter.clear();
    f.rig.prompter.files << f.file("two.txt", numbered(2));
    QString first;
    atRecord(f, 2, [&] { first = panel->countsLabel()->text(); });
    QVERIFY(f.click("Command7"));
    QVERIFY2(first.startsWith(QLatin1String("1 of 2 records")), qPrintable(first));
    QCOMPARE(panel->countsLabel()->text(), QStringLiteral("2 of 2 records: complete"));
}

QTEST_MAIN(TestTransferPanel)
#include "tst_transferpanel.moc"
