// The main window on a 1920x1080 screen at scale factor 2 (960x540 in the
// window's units, less than the window's designed size with its frame): it
// starts at what fits, and the screen area scrolls to what does not.

#include "rig.h"
#include "widgets/screen.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;
using namespace orv::test;

class TestWindowScale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenIsScaled();
    void windowFitsTheScreen();
    void screenAreaScrolls();
    void tabScrollsToTheControl();
    void menuKeepsItsEntries();
};

void TestWindowScale::screenIsScaled()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    QCOMPARE(screen->geometry().size(), QSize(960, 540));
}

void TestWindowScale::windowFitsTheScreen()
{
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    const QRect available = rig.window->QWidget::screen()->availableGeometry();
    // The designed 734x520 is too high with a title bar: the window keeps room for one.
    QCOMPARE(rig.window->minimumSize(), QSize(734, 540 - MainWindow::FrameAllowance.height()));
    QCOMPARE(rig.window->size(), rig.window->minimumSize());
    QVERIFY(available.contains(rig.window->frameGeometry()));
}

void TestWindowScale::screenAreaScrolls()
{
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    QScrollArea* area = rig.window->screenArea();
    // A screen that fits does not scroll, whatever the others need.
    QVERIFY(rig.show(QStringLiteral("com")));
    QCoreApplication::processEvents();
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(rig.show(QStringLiteral("wsetup")));
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    // The screen is taller than the room it has, and scrolled to its end its
    // lowest button shows whole, at its full size.
    QWidget* screen = rig.window->currentScreen();
    QVERIFY(screen->height() > area->viewport()->height());
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    QPushButton* last = nullptr;
    for (QPushButton* b : screen->findChildren<QPushButton*>()) {
        if (!last || b->mapTo(screen, QPoint(0, b->height())).y() > last->mapTo(screen, QPoint(0, last->height())).y())
            last = b;
    }
    QVERIFY(last);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QRect scrolled(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    QVERIFY2(area->viewport()->rect().contains(scrolled), qPrintable(last->text()));
    QVERIFY(last->width() >= last->sizeHint().width());
}

void TestWindowScale::tabScrollsToTheControl()
{
    // A desktop font half as large again: W Setup is well taller than the room.
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    QVERIFY(rig.show(QStringLiteral("wsetup")));
    QScrollArea* area = rig.window->screenArea();
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    auto* first = rig.find<QPushButton>(QStringLiteral("Command42"));
    QWidget* screen = rig.window->currentScreen();
    QPushButton* last = nullptr;
    for (QPushButton* b : screen->findChildren<QPushButton*>()) {
        if (!last || b->mapTo(screen, QPoint(0, b->height())).y() > last->mapTo(screen, QPoint(0, last->height())).y())
            last = b;
    }
    QVERIFY(first && last);
    const QRect outOfView(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    QVERIFY(!area->viewport()->rect().contains(outOfView));
    rig.window->activateWindow();
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    // From control to control, never the area itself, down to a button that
    // was out of view: the area has scrolled to it.
    for (int i = 0; i < 80 && !last->hasFocus(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != area);
    }
    QVERIFY(last->hasFocus());
    QVERIFY(area->verticalScrollBar()->value() > 0);
    const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    QVERIFY(area->viewport()->rect().contains(shown));
    // Round the whole window back to the first: the area is never a stop.
    for (int i = 0; i < 300 && !first->hasFocus(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != area);
    }
    QVERIFY(first->hasFocus());
}

void TestWindowScale::menuKeepsItsEntries()
{
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    for (int i = 0; i < 14; ++i) {
        QLabel* entry = rig.window->menuEntry(i);
        QCOMPARE(entry->text(), rig.window->rows()[i].caption);
        QVERIFY2(rig.window->rect().contains(QRect(entry->mapTo(rig.window, QPoint(0, 0)), entry->size())),
                 qPrintable(entry->text()));
        QVERIFY(entry->width() >= entry->fontMetrics().horizontalAdvance(entry->text()));
    }
}

int main(int argc, char** argv)
{
    // A screen of 1920x1080 pixels, as the offscreen platform makes it from a
    // description, at the scale a desktop sets for it.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "big", "x": 0, "y": 0, "width": 1920, "height": 1080,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
               < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestWindowScale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowscale.moc"
