// Cancel and quitting in the real window, on the real port and Qt event pump,
// against orv-sim on a pseudo-terminal (Network Mode On, reader 5, 19200
// baud): Cancel in the middle of a download and of an upload, a close request
// answered Keep Running and Stop and Quit, and SIGTERM (once, and twice).

#include "app/program.h"
#include "files/accesslist.h"
#include "link/interruption.h"
#include "simline.h"
#include "simprocess.h"
#include "transfer/ui/qnrutilscreen.h"
#include "transfer/ui/transferpanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace orv;
using namespace orv::test;

namespace {
const QByteArray ACK(1, 0x06);
/// Long past the end of every case here on a loaded machine: a run still
/// going then is ended as quitting ends it.
constexpr int WatchdogMs = 90'000;

QByteArray listLine(int i)
{
    return access::formLine(QByteArray::number(1000 + i), "NAME", "1");
}

/// The program's window on orv-sim's pseudo-terminal, the QN/QNR Utilities
/// screen shown, Network Mode On at reader 5, record length 10.
struct PtyWindow {
    explicit PtyWindow(const QStringList& simOptions)
        : sim(QStringList{"--network", "--address", "5", "--baud", "19200", "--record-size", "10", "--dump-records"}
              + simOptions)
    {
        ports.setDevice(1, sim.device);
        link = std::make_unique<Link>(state, tap, prompter, pump, ports);
        program = std::make_unique<Program>(state, *link);
        window().show();
        auto* on = window().findChild<QRadioButton*>(QStringLiteral("Option2"));
        auto* baud = window().findChild<QRadioButton*>(QStringLiteral("Option21"));
        auto* address = window().findChild<QLineEdit*>(QStringLiteral("Text6"));
        auto* length = window().screen(QStringLiteral("qnparam"))->findChild<QLineEdit*>(QStringLiteral("Text2"));
        if (!on || !baud || !address || !length)
            return;
        on->click();
        baud->click();
        address->setText(QStringLiteral("5"));
        length->setText(QStringLiteral("10"));
        const ScreenTable& rows = window().rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].container == QLatin1String("qnrutil"))
                window().display_window(i);
        }
        screen = qobject_cast<QnrUtilScreen*>(window().screen(QStringLiteral("qnrutil")));
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            overran = true;
            window().quitNow();
        });
        watchdog.start(WatchdogMs);
    }
    ~PtyWindow()
    {
        if (state.comopen)
            link->closecomm();
    }

    bool ready() const { return screen && state.comopen && state.comm.baud == 19200 && state.comm.netModeOn; }
    MainWindow& window() { return program->window(); }
    /// Runs fn once the counter label shows text (checked every few
    /// milliseconds; a record's pause is 250 ms).
    void when(const QString& text, std::function<void()> fn)
    {
        QObject::connect(&watch, &QTimer::timeout, [this, text, fn = std::move(fn)] {
            if (screen->progressLabel()->text() == text && !acted) {
                acted = true;
                fn();
            }
        });
        watch.start(5);
    }
    /// Clicks a button of the open quit question; false when there is none.
    bool answer(const char* name)
    {
        QMessageBox* box = window().quitQuestionBox();
        QPushButton* b = box ? box->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
        if (b)
            b->click();
        return b;
    }
    /// The frame of the n-th record of the list (from 1).
    QByteArray recordFrame(int n) const { return link->frame(access::recordCommand(listLine(n).trimmed(), 10, false)); }

    SimProcess sim;
    State state;
    QtEventPump pump;
    ScriptedPrompter prompter;
    LinePort port;
    PortTap tap{port};
    PortMap ports;
    std::unique_ptr<Link> link;
    std::unique_ptr<Program> program;
    QnrUtilScreen* screen = nullptr;
    QTimer watch;
    QTimer watchdog;
    bool acted = false;
    bool overran = false;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

class TestQuitPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelDownload();
    void cancelUpload();
    void keepRunning();
    void stopAndQuit_data();
    void stopAndQuit();

private:
    QString writeList(int n)
    {
        const QString path = dir_.filePath(QStringLiteral("list%1.txt").arg(n));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            for (int i = 1; i <= n; ++i)
                f.write(listLine(i));
        }
        return path;
    }
    QTemporaryDir dir_;
};

// 50 records, Cancel while the tenth is in flight: exactly 10 in the reader,
// the tenth's frame, the ACK of its reply and the two closing ACKs last.
void TestQuitPty::cancelDownload()
{
    PtyWindow w({});
    QVERIFY2(w.ready(), qPrintable(w.sim.openFailure()));
    w.prompter.files << writeList(50);
    w.when(QStringLiteral("Records Downloaded: 00010  Errors: 00000"),
           [&] { QTest::mouseClick(w.screen->transferPanel()->cancelButton(), Qt::LeftButton); });
    w.screen->button(QStringLiteral("Command7"))->click();
    QVERIFY(w.acted);
    QVERIFY(!w.overran);
    QCOMPARE(w.prompter.shown, QStringList{QStringLiteral("Download cancelled after 10 of 50 records")});
    QCOMPARE(w.screen->transferPanel()->countsLabel()->text(), QStringLiteral("10 of 50 records: cancelled"));
    w.sim.finish();
    QCOMPARE(w.sim.records.size(), 10);
    QVERIFY2(w.sim.in.endsWith(w.recordFrame(10) + ACK + ACK + ACK), w.sim.in.right(40).toHex(' ').constData());
}

// An upload of 12 records cancelled after the fifth: the file holds those
// five, byte for byte.
void TestQuitPty::cancelUpload()
{
    QStringList held;
    for (int i = 1; i <= 12; ++i)
        held << QStringLiteral("%1:%2").arg(200 + i).arg(i);
    PtyWindow w({"--records", held.join(QLatin1Char(','))});
    QVERIFY2(w.ready(), qPrintable(w.sim.openFailure()));
    const QString path = dir_.filePath(QStringLiteral("up.txt"));
    w.prompter.files << path;
    w.when(QStringLiteral("Records Uploaded: 00005"),
           [&] { QTest::mouseClick(w.screen->transferPanel()->cancelButton(), Qt::LeftButton); });
    w.screen->button(QStringLiteral("Command10"))->click();
    QVERIFY(w.acted);
    QVERIFY(!w.overran);
    // Cancel comes at once or while the sixth is asked for, whose record then comes too.
    const int kept = w.prompter.shown.value(0) == QLatin1String("Upload cancelled after 5 records") ? 5 : 6;
    QCOMPARE(w.prompter.shown, QStringList{QStringLiteral("Upload cancelled after %1 records").arg(kept)});
    QByteArray expected;
    for (int i = 1; i <= kept; ++i)
        expected += access::uploadLine(orv::sim::storedRecord(QByteArray::number(200 + i), i, 10).chopped(1), i);
    QCOMPARE(readAll(path), expected);
    w.sim.finish();
    QVERIFY2(w.sim.in.endsWith(w.link->frame("u") + ACK + ACK + ACK), w.sim.in.right(20).toHex(' ').constData());
}

// A close request asks and waits for nothing: the answer comes 6 s later,
// longer than a record's reply limit, and the download goes on to its end.
void TestQuitPty::keepRunning()
{
    PtyWindow w({});
    QVERIFY2(w.ready(), qPrintable(w.sim.openFailure()));
    w.prompter.files << writeList(40);
    QString asked;
    QString later;
    w.when(QStringLiteral("Records Downloaded: 00005  Errors: 00000"), [&] {
        w.window().close();
        if (QMessageBox* box = w.window().quitQuestionBox())
            asked = box->text();
        QTimer::singleShot(6000, [&] {
            if (QMessageBox* box = w.window().quitQuestionBox())
                later = box->text();
            w.answer("keepRunning");
        });
    });
    w.screen->button(QStringLiteral("Command7"))->click();
    QCOMPARE(asked, QStringLiteral("A download to reader 5 is running (5 of 40 records). Stop it and quit?"));
    // The counts in the question followed the download.
    QVERIFY2(later.startsWith(QLatin1String("A download to reader 5 is running (")) && later != asked
                 && later.endsWith(QLatin1String(" of 40 records). Stop it and quit?")),
             qPrintable(later));
    QVERIFY(!w.overran);
    QCOMPARE(w.prompter.shown, QStringList{QStringLiteral("        Download Complete         ")});
    QVERIFY(w.window().isVisible());
    w.sim.finish();
    QCOMPARE(w.sim.records.size(), 40);
}

void TestQuitPty::stopAndQuit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close, Stop and Quit") << "close";
    QTest::newRow("SIGTERM") << "sigterm";
    QTest::newRow("SIGTERM twice") << "sigterm twice";
}

// Stop and Quit, and SIGTERM without a question: the download ends after the
// tenth record with the closing ACKs, the port closes and the window with it.
// A second signal ends the waits at once: nothing more is written.
void TestQuitPty::stopAndQuit()
{
    QFETCH(QString, how);
    PtyWindow w({});
    QVERIFY2(w.ready(), qPrintable(w.sim.openFailure()));
    int signalsCome = 0;
    const Interruption interruption([&] { w.window().interrupted(++signalsCome); });
    w.prompter.files << writeList(50);
    QString asked;
    w.when(QStringLiteral("Records Downloaded: 00010  Errors: 00000"), [&] {
        if (how == QLatin1String("close")) {
            w.window().close();
            if (QMessageBox* box = w.window().quitQuestionBox())
                asked = box->text();
            w.answer("stopAndQuit");
            return;
        }
        ::raise(SIGTERM);
        if (how == QLatin1String("sigterm twice"))
            ::raise(SIGTERM);
    });
    w.screen->button(QStringLiteral("Command7"))->click();
    QVERIFY(w.acted);
    QVERIFY(!w.overran);
    if (how == QLatin1String("close"))
        QCOMPARE(asked, QStringLiteral("A download to reader 5 is running (10 of 50 records). Stop it and quit?"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.window().isVisible(), 15000);
    QVERIFY(!w.state.comopen);
    QVERIFY(!w.port.isOpen());
    w.sim.finish();
    if (how == QLatin1String("sigterm twice")) {
        QCOMPARE(signalsCome, 2);
        QCOMPARE(w.prompter.shown, QStringList());
        QVERIFY(w.sim.records.size() <= 10);
        QVERIFY2(w.sim.in.endsWith(w.recordFrame(10)), w.sim.in.right(40).toHex(' ').constData());
    } else {
        QCOMPARE(w.prompter.shown, QStringList{QStringLiteral("Download cancelled after 10 of 50 records")});
        QCOMPARE(w.sim.records.size(), 10);
        QVERIFY2(w.sim.in.endsWith(w.recordFrame(10) + ACK + ACK + ACK), w.sim.in.right(40).toHex(' ').constData());
    }
}

QTEST_MAIN(TestQuitPty)
#include "tst_quitpty.moc"
