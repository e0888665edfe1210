// The window's size and place from one run of the program to the next: the
// built program, with a home and configuration folder of the test's own, is
// ended by SIGTERM and leaves its place in its settings; the next run opens
// there, unless that place is off every screen.

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

struct Home {
    QTemporaryDir dir;
    QString settingsFile() const { return dir.filePath(QStringLiteral("config/ORV/ORV.conf")); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("system")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
};

/// Runs the window with its simulated reader until it shows, then ends it
/// with SIGTERM; false when it did not start or did not end cleanly.
bool runOnce(const Home& home)
{
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(QStringLiteral(ORV_PATH), {QStringLiteral("--simulate")});
    QByteArray out;
    while (!out.contains("Simulated reader on ") && p.waitForReadyRead(30000))
        out += p.readAllStandardOutput();
    // Shown once it still runs a moment after saying so.
    const bool shown = out.contains("Simulated reader on ") && !p.waitForFinished(1000);
    p.terminate();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return shown && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

/// Keeps a place as the program keeps it: a window's own geometry, and its frame.
void keep(const Home& home, const QRect& place, const QRect& frame)
{
    QWidget w;
    w.setGeometry(place);
    QSettings settings(home.settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("window/geometry"), w.saveGeometry());
    settings.setValue(QStringLiteral("window/frame"), frame);
    settings.sync();
}

/// Whether a kept frame is rect with the window system's frame around it
/// (the offscreen platform draws none or a thin one).
bool framing(const QRect& frame, const QRect& rect)
{
    const QMargins m(frame.left() - rect.left(), frame.top() - rect.top(), rect.right() - frame.right(),
                     rect.bottom() - frame.bottom());
    for (const int side : {m.left(), m.top(), m.right(), m.bottom()}) {
        if (side > 0 || side < -4)
            return false;
    }
    return true;
}

/// The first run's place: its size, centred on the screen (the program runs on
/// the same platform as this test).
QRect centred()
{
    QRect r(0, 0, 734, 560);
    r.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    return r;
}

QRect keptFrame(const Home& home)
{
    return QSettings(home.settingsFile(), QSettings::IniFormat).value(QStringLiteral("window/frame")).toRect();
}

}  // namespace

class TestWindowPlace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunKeepsTheDefault();
    void nextRunOpensWhereTheLastEnded_data();
    void nextRunOpensWhereTheLastEnded();
};

void TestWindowPlace::firstRunKeepsTheDefault()
{
    Home home;
    QVERIFY(runOnce(home));
    const QRect frame = keptFrame(home);
    QVERIFY2(
        framing(frame, centred()),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QVERIFY(!QSettings(home.settingsFile(), QSettings::IniFormat)
                 .value(QStringLiteral("window/geometry"))
                 .toByteArray()
                 .isEmpty());
}

void TestWindowPlace::nextRunOpensWhereTheLastEnded_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("expected");
    const QRect place(60, 40, 760, 540);
    QTest::newRow("on the screen") << place << place << place;
    QTest::newRow("off every screen") << QRect(60, 40, 760, 540) << QRect(4000, 3000, 760, 540) << centred();
}

void TestWindowPlace::nextRunOpensWhereTheLastEnded()
{
    QFETCH(QRect, place);
    QFETCH(QRect, frame);
    QFETCH(QRect, expected);
    Home home;
    keep(home, place, frame);
    QVERIFY(runOnce(home));
    // What the run kept at its end is where it stood.
    const QRect kept = keptFrame(home);
    QVERIFY2(
        framing(kept, expected),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(kept.x()).arg(kept.y()).arg(kept.width()).arg(kept.height())));
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
