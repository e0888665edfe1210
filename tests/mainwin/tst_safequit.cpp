// Closing the main window while something runs: the question it opens (and
// does not wait in), Keep Running, Stop and Quit, a second close request, and
// closing while nothing runs; on the simulated line and virtual time.

#include "files/accesslist.h"
#include "rig.h"
#include "tempfiles.h"
#include "testtools/profile.h"
#include "widgets/screen.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {
const QByteArray ACK(1, 0x06);

QByteArray numbered(int n)
{
    QByteArray content;
    for (int i = 1; i <= n; ++i)
        content += access::formLine("ID" + QByteArray::number(i), "NAME", "1");
    return content;
}

/// The reader's frames without their framing: address, STX, ETX in Network
/// Mode On; the CR otherwise.
QByteArray textOf(const QByteArray& frame)
{
    return frame.size() > 2 && frame[1] == '\x02' ? frame.mid(2).chopped(1) : frame.chopped(1);
}

/// A program on the QN/QNR Utilities screen with a record length of 10, and
/// what the window asked when it was closed.
struct QuitRig : TempFiles {
    QuitRig(bool net, int address, const QString& container = QStringLiteral("qnrutil"))
        : rig(readers(net, {address}), address, container)
    {
        for (int a : rig.line.addresses())
            rig.line.reader(a).recordSize = 10;
        if (auto* length =
                rig.window->screen(QStringLiteral("qnparam"))->findChild<QLineEdit*>(QStringLiteral("Text2")))
            length->setText(QStringLiteral("10"));
        rig.clearWritten();
    }
    /// Runs fn as the n-th frame whose text starts with what reaches the reader.
    void atFrame(const QByteArray& what, int n, std::function<void()> fn)
    {
        auto seen = std::make_shared<int>(0);
        rig.line.onFrame = [seen, what, n, fn = std::move(fn)](const QByteArray& frame) {
            // "u" asks for a record ("ur" starts the upload); the others are prefixes.
            const QByteArray text = textOf(frame);
            if ((what == "u" ? text == what : text.startsWith(what)) && ++*seen == n)
                fn();
        };
    }
    /// Asks the window to close; the question's text, empty when none opened.
    QString close()
    {
        rig.window->close();
        QMessageBox* box = rig.window->quitQuestionBox();
        return box ? box->text() : QString();
    }
    /// Answers the open question with the button of this object name.
    bool answer(const char* button)
    {
        QMessageBox* box = rig.window->quitQuestionBox();
        QPushButton* b = box ? box->findChild<QPushButton*>(QString::fromLatin1(button)) : nullptr;
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        return b;
    }

    ScreenRig rig;
};
}  // namespace

class TestSafeQuit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void question_data();
    void question();
    void keepRunning();
    void questionClosesAtTheEnd();
    void stopAndQuit_data();
    void stopAndQuit();
    void secondCloseQuitsAtOnce();
    void pollStopsAsF2();
    void hardwareTestStopsAsF2();
    void nothingRunning();
};

void TestSafeQuit::question_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("download to reader 5") << true << 5 << "Command7"
                                          << "A download to reader 5 is running (2 of 4 records). Stop it and quit?";
    QTest::newRow("download on a direct line")
        << false << 0 << "Command7"
        << "A download to the reader is running (2 of 4 records). Stop it and quit?";
    QTest::newRow("upload from reader 5") << true << 5 << "Command10"
                                          << "An upload from reader 5 is running (2 records). Stop it and quit?";
    QTest::newRow("schedules to reader 5") << true << 5 << "Command4"
                                           << "A download to reader 5 is running (2 of 16 records). Stop it and quit?";
}

// The question names what runs and how far it is; the window stays, and
// Keep Running (the default, also Esc) leaves it running.
void TestSafeQuit::question()
{
    QFETCH(bool, net);
    QFETCH(int, address);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QuitRig q(net, address);
    const bool upload = button == QLatin1String("Command10");
    for (int i = 1; i <= 4; ++i)
        q.rig.line.reader(address).accessRecords
            << QByteArray("ID") + QByteArray::number(i) + QByteArray(7, ' ') + char(i);
    const QByteArray week = "01 00 " + QByteArray(56, '0') + "\r\n";
    q.rig.prompter.files << (upload                                ? q.dir.filePath(QStringLiteral("up.txt"))
                             : button == QLatin1String("Command4") ? q.file(QStringLiteral("s.txt"), week + week)
                                                                   : q.file(QStringLiteral("l.txt"), numbered(4)));
    QString asked;
    bool defaultKeeps = false;
    q.atFrame(upload ? QByteArray("u") : QByteArray(button == QLatin1String("Command4") ? "S" : "AC"), 3, [&] {
        asked = q.close();
        QMessageBox* box = q.rig.window->quitQuestionBox();
        defaultKeeps = box && box->defaultButton() == box->findChild<QPushButton*>(QStringLiteral("keepRunning"))
                       && box->escapeButton() == box->defaultButton() && box->windowModality() == Qt::WindowModal;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QVERIFY(q.rig.click(button));
    QCOMPARE(asked, text);
    QVERIFY(defaultKeeps);
    QCOMPARE(q.rig.prompter.shown, QStringList{upload ? QStringLiteral("Upload Complete")
                                                      : QStringLiteral("        Download Complete         ")});
    QVERIFY(q.rig.window->isVisible());
    QVERIFY(q.rig.state.comopen);
    QVERIFY(!q.rig.window->quitQuestionBox());
}

// Keep Running answered after a while longer than the reply limit: the
// transfer never waited on the question, so nothing timed out.
void TestSafeQuit::keepRunning()
{
    QuitRig q(true, 5);
    q.rig.prompter.files << q.file(QStringLiteral("l.txt"), numbered(40));
    q.atFrame("AC", 2, [&] {
        q.close();
        // Answered some 8 s later, once 30 more records have gone.
        q.rig.pump.at(q.rig.pump.nowMs() + 8000, [&] { q.answer("keepRunning"); });
    });
    QVERIFY(q.rig.click(QStringLiteral("Command7")));
    QCOMPARE(q.rig.prompter.shown, QStringList{QStringLiteral("        Download Complete         ")});
    QCOMPARE(q.rig.line.reader(5).accessRecords.size(), 40);
    QVERIFY(q.rig.window->isVisible());
}

// The transfer ends while the question is open: nothing is left to stop, the
// question closes and the window stays.
void TestSafeQuit::questionClosesAtTheEnd()
{
    QuitRig q(true, 5);
    q.rig.prompter.files << q.file(QStringLiteral("l.txt"), numbered(4));
    QString asked;
    q.atFrame("AC", 2, [&] { asked = q.close(); });
    QVERIFY(q.rig.click(QStringLiteral("Command7")));
    QCOMPARE(asked, QStringLiteral("A download to reader 5 is running (1 of 4 records). Stop it and quit?"));
    QCOMPARE(q.rig.prompter.shown, QStringList{QStringLiteral("        Download Complete         ")});
    QTRY_VERIFY(!q.rig.window->quitQuestionBox());
    QVERIFY(q.rig.window->isVisible());
    QVERIFY(q.rig.state.comopen);
}

void TestSafeQuit::stopAndQuit_data()
{
    QTest::addColumn<bool>("net");
    QTest::addColumn<QString>("button");
    QTest::newRow("download, Network Mode On") << true << "Command7";
    QTest::newRow("download, direct line") << false << "Command7";
    QTest::newRow("upload, Network Mode On") << true << "Command10";
}

// Stop and Quit ends the transfer after the record in flight, with the
// closing ACKs; the upload's file keeps what came; then the port closes and
// the window with it.
void TestSafeQuit::stopAndQuit()
{
    QFETCH(bool, net);
    QFETCH(QString, button);
    const int address = net ? 5 : 0;
    QuitRig q(net, address);
    const bool upload = button == QLatin1String("Command10");
    QList<QByteArray> held;
    for (int i = 1; i <= 6; ++i)
        held << QByteArray("ID") + QByteArray::number(i) + QByteArray(7, ' ') + char(i);
    q.rig.line.reader(address).accessRecords = upload ? held : QList<QByteArray>{};
    const QString path =
        upload ? q.file(QStringLiteral("up.txt"), "earlier\r\n") : q.file(QStringLiteral("l.txt"), numbered(6));
    q.rig.prompter.files << path;
    q.atFrame(upload ? QByteArray("u") : QByteArray("AC"), 3, [&] {
        q.close();
        q.answer("stopAndQuit");
    });
    QVERIFY(q.rig.click(button));
    QCOMPARE(q.rig.prompter.shown, QStringList{upload ? QStringLiteral("Upload cancelled after 3 records")
                                                      : QStringLiteral("Download cancelled after 3 of 6 records")});
    const QByteArray last =
        upload ? QByteArray("u") : access::recordCommand(numbered(3).mid(numbered(2).size()).trimmed(), 10, false);
    QVERIFY2(q.rig.written().endsWith(q.rig.link.frame(last) + (net ? ACK + ACK + ACK : QByteArray())),
             hex(q.rig.written().right(40)).constData());
    if (upload) {
        QByteArray three;
        for (int i = 0; i < 3; ++i)
            three += access::uploadLine(held[i].chopped(1), i + 1);
        QCOMPARE(q.read(path), three);
    } else {
        QCOMPARE(q.rig.line.reader(address).accessRecords.size(), 3);
    }
    // The program quits once the transfer has unwound.
    QTRY_VERIFY(!q.rig.window->isVisible());
    QVERIFY(!q.rig.state.comopen);
    QVERIFY(!q.rig.port.isOpen());
}

// While it stops, a second close request quits at once: the wait ends, and
// nothing more is written.
void TestSafeQuit::secondCloseQuitsAtOnce()
{
    QuitRig q(true, 5);
    q.rig.line.faults().stopAfter = 3;  // the presence check and two records
    q.rig.prompter.files << q.file(QStringLiteral("l.txt"), numbered(6));
    qint64 closedAt = -1;
    qsizetype writtenAtClose = -1;
    q.atFrame("AC", 3, [&] {
        q.close();
        q.answer("stopAndQuit");
        // The third record is never answered: the stop waits for its reply.
        q.rig.pump.at(q.rig.pump.nowMs() + 1000, [&] {
            closedAt = q.rig.pump.nowMs();
            writtenAtClose = q.rig.written().size();
            q.rig.window->close();
        });
    });
    QVERIFY(q.rig.click(QStringLiteral("Command7")));
    QCOMPARE(q.rig.pump.nowMs(), closedAt);
    QCOMPARE(q.rig.written().size(), writtenAtClose);
    QCOMPARE(q.rig.prompter.shown, QStringList());
    QVERIFY(!q.rig.window->isVisible());
    QVERIFY(!q.rig.state.comopen);
}

// A poll cycle stops as F2 stops it, after the poll in flight, then the program quits.
void TestSafeQuit::pollStopsAsF2()
{
    QuitRig q(true, 1, QStringLiteral("prottest"));
    QVERIFY(type(q.rig, "Text8", QStringLiteral("1")));
    QVERIFY(type(q.rig, "Text9", QStringLiteral("2")));
    QVERIFY(type(q.rig, "Text24", QStringLiteral("0")));
    QVERIFY(type(q.rig, "Text25", QStringLiteral("100")));
    QString asked;
    int polls = 0;
    int pollsAtStop = -1;
    q.rig.line.onFrame = [&](const QByteArray& frame) {
        if (textOf(frame) == "?" && ++polls == 5) {
            asked = q.close();
            q.answer("stopAndQuit");
            pollsAtStop = polls;
        }
    };
    QVERIFY(q.rig.click(QStringLiteral("Command86")));
    QCOMPARE(asked, QStringLiteral("A poll cycle is running. Stop it and quit?"));
    QCOMPARE(polls, pollsAtStop);
    QVERIFY(!q.rig.state.polling);
    QTRY_VERIFY(!q.rig.window->isVisible());
    QVERIFY(!q.rig.state.comopen);
}

// A hardware test run over and over (a Continuous Test Delay) stops as F2
// stops it, after the step in flight, then the program quits.
void TestSafeQuit::hardwareTestStopsAsF2()
{
    QuitRig q(false, 0, QStringLiteral("test"));
    q.rig.state.testprofilefile = q.dir.filePath(QStringLiteral("wtest.txt"));
    profile::Profile p;
    p.caption[0] = "Ident";
    p.command[0] = "V";
    p.wait[0] = "100";
    q.file(QStringLiteral("wtest.txt"), profile::write(p));
    QVERIFY(type(q.rig, "Text28", QStringLiteral("10")));
    QString asked;
    int steps = 0;
    q.rig.line.onFrame = [&](const QByteArray& frame) {
        if (textOf(frame) == "V" && ++steps == 3) {
            asked = q.close();
            q.answer("stopAndQuit");
        }
    };
    QVERIFY(q.rig.click(QStringLiteral("Command25")));
    QCOMPARE(asked, QStringLiteral("A hardware test is running. Stop it and quit?"));
    QCOMPARE(steps, 3);
    QVERIFY(!q.rig.state.testing);
    QTRY_VERIFY(!q.rig.window->isVisible());
    QVERIFY(!q.rig.state.comopen);
}

void TestSafeQuit::nothingRunning()
{
    QuitRig q(true, 5);
    QCOMPARE(q.close(), QString());
    QVERIFY(!q.rig.window->isVisible());
    QVERIFY(!q.rig.state.comopen);
    QVERIFY(q.rig.pump.aborted());
}

QTEST_MAIN(TestSafeQuit)
#include "tst_safequit.moc"
