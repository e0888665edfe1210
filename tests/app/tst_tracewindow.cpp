// The window's trace of the line (orv --trace FILE): a write that fails is
// said in a message and turns the trace off; the file keeps whole lines.

#include "app/program.h"
#include "fulldisk.h"
#include "ptypair.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace orv;
using namespace orv::test;

namespace {
/// The texts of the message boxes shown while wait runs, each closed at once.
QStringList boxesWhile(const std::function<void()>& wait)
{
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    closer.start(20);
    wait();
    return shown;
}
}  // namespace

class TestTraceWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("HOME", home_.path().toLocal8Bit()); }
    void fullDiskTurnsTraceOff();

private:
    QTemporaryDir home_;
};

void TestTraceWindow::fullDiskTurnsTraceOff()
{
    FullDisk disk;
    QVERIFY(disk.isValid());
    sim::PtyPair pty;
    QVERIFY(pty.open());
    PortMap ports;
    ports.setDevice(1, pty.path);
    const QString path = disk.file(QStringLiteral("trace.jsonl"));
    DesktopProgram desktop(ports, {}, path);
    desktop.program.window().show();
    QVERIFY(desktop.state.comopen);
    QVERIFY(desktop.trace);
    desktop.tap.note(QStringLiteral("before"));

    // The page the file has takes some more lines; then a line is cut short.
    disk.fill();
    int notes = 0;
    const QStringList shown = boxesWhile([&] {
        while (!desktop.trace->hasFailed() && notes < 1000)
            desktop.tap.note(QStringLiteral("note %1").arg(++notes));
        QTest::qWait(300);
        // Off from the first failure: nothing more is tried or said.
        desktop.tap.note(QStringLiteral("later"));
        QTest::qWait(300);
    });
    disk.empty();
    desktop.tap.note(QStringLiteral("room again"));
    QCOMPARE(shown, QStringList{"Unable to write file " + path + "\n" + disk.reason()});
    QVERIFY(desktop.trace->hasFailed());

    // Whole lines only, up to the last one that fitted.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray trace = file.readAll();
    QVERIFY2(trace.endsWith("\"note\":\"note " + QByteArray::number(notes - 1) + "\"}\n"),
             trace.right(300).constData());
    QVERIFY(trace.contains("\"note\":\"before\"}\n"));
    for (const QByteArray& line : trace.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError e{};
        QJsonDocument::fromJson(line, &e);
        QVERIFY2(e.error == QJsonParseError::NoError, line.constData());
    }
}

QTEST_MAIN(TestTraceWindow)
#include "tst_tracewindow.moc"
