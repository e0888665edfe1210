// The main window as it is made larger: every screen keeps its groups where
// they are, each button beside (or below) the option or field it sends, and
// nothing overlaps; the window keeps its smallest size, and its size and place
// go through the settings to the next run, unless that place is off every screen.

#include "rig.h"
#include "widgets/screen.h"

#include <QAccessible>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace orv;
using namespace orv::test;

namespace {

/// How a button stands to the control it goes with.
enum class Place {
    Beside,  ///< on the same row, right of it
    Before,  ///< on the same row, left of it (a field at its button's right)
    Below,   ///< under it, in its column
};

/// A button of a setup screen, the control it sends (the one next to it) and its group.
struct Pairing {
    const char* screen;
    const char* group;
    const char* button;
    const char* control;
    Place place;
};

// Each Set with the option or field next to it; W Setup's fields stand at
// the right of their buttons.
const Pairing pairings[] = {
    {"wsetup", "senseGroup", "Command43", "Text10", Place::Before},
    {"wsetup", "keyboardGroup", "Command48", "Text11", Place::Before},
    {"wsetup", "goodReadLedGroup", "Command53", "Text12", Place::Before},
    {"wsetup", "goodReadLedGroup", "Command54", "Text13", Place::Before},
    {"wsetup", "speakerGroup", "Command59", "Text17", Place::Before},
    {"wsetup", "relayGroup", "Command57", "Text14", Place::Before},
    {"wsetup", "addressGroup", "Command61", "Text18", Place::Before},
    {"qnparam", "modeGroup", "Command11", "Option9", Place::Below},
    {"qnparam", "rs232LoggingGroup", "Command15", "Option4", Place::Beside},
    {"qnparam", "badLoggingGroup", "Command16", "Option14", Place::Beside},
    {"qnparam", "generalGroup", "Command2", "Text5", Place::Below},
    {"qnparam", "passwordGroup", "Command5", "Text16", Place::Below},
    {"qnparam", "dateTimeGroup", "Command3", "Label10", Place::Below},
    {"pxsetup", "vormGroup", "Command20", "Option10", Place::Beside},
    {"pxsetup", "keltGeneralGroup", "Command72", "Check2", Place::Below},
    {"pxsetup", "keltGroup", "Command73", "Option15", Place::Beside},
    {"pxsetup", "keltGroup", "Command74", "Option33", Place::Beside},
    {"pxsetup", "keltGroup", "Command75", "Option34", Place::Beside},
    {"pxsetup", "keltGroup", "Command76", "Text22", Place::Beside},
    {"pxsetup", "keltGroup", "Command77", "Text23", Place::Beside},
    {"pxsetup", "pxModeGroup", "Command80", "Option37", Place::Beside},
    {"pxsetup", "dateTimeGroup", "Command78", "Label61", Place::Below},
    {"gxsetup", "ageGroup", "Command91", "Text27", Place::Below},
    {"gxsetup", "gxGeneralGroup", "Command90", "Check16", Place::Below},
    {"gxsetup", "dateTimeGroup", "Command88", "Label3", Place::Below},
    {"symbology", "barcodeGroup", "Command81", "Check9", Place::Below},
    {"symbology", "tracksGroup", "Command82", "Option40", Place::Below},
    {"symbology", "trackOptionsGroup", "Command85", "Check12", Place::Below},
};

/// The sizes the window is tried at: its first size, a laptop's and a desktop's screen.
const QSize sizes[] = {{734, 560}, {1366, 768}, {1920, 1080}};

QRect rectIn(const QWidget* w, const QWidget* ancestor)
{
    return {w->mapTo(ancestor, QPoint(0, 0)), w->size()};
}

/// The room between a button and its control: across for Beside, down for Below.
int gap(const QRect& button, const QRect& control, Place place)
{
    switch (place) {
    case Place::Beside:
        return button.left() - control.right();
    case Place::Before:
        return control.left() - button.right();
    case Place::Below:
        break;
    }
    return button.top() - control.bottom();
}

/// Whether the two stand as the pairing says: on one row (Beside, Before), or
/// with the button starting no further right than the control ends (Below: a
/// form's Set stands under its labels).
bool lined(const QRect& button, const QRect& control, Place place)
{
    if (place != Place::Below)
        return button.top() <= control.center().y() && control.center().y() <= button.bottom();
    return button.left() <= control.right();
}

/// The controls of a group a user works with.
QList<QWidget*> controlsOf(QGroupBox* group)
{
    QList<QWidget*> out;
    for (QWidget* w : group->findChildren<QWidget*>()) {
        if (w->isVisible() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)))
            out << w;
    }
    return out;
}

/// The windows' sizes and places go to settings of this test only.
struct TestSettings {
    QTemporaryDir dir;
    TestSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("ORV"));
        QCoreApplication::setApplicationName(QStringLiteral("ORV"));
    }
};

}  // namespace

class TestWindowSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void buttonsStayBesideTheirControls_data();
    void buttonsStayBesideTheirControls();
    void groupsStayInPlaceAndApart_data();
    void groupsStayInPlaceAndApart();
    void smallestSizeKept();
    void portsLineKeepsEachPortWhole();
    void placeKeptForTheNextRun_data();
    void placeKeptForTheNextRun();
    void placeOffEveryScreenNotRestored_data();
    void placeOffEveryScreenNotRestored();

private:
    TestSettings settings_;
};

void TestWindowSizes::initTestCase()
{
    QVERIFY(settings_.dir.isValid());
    QVERIFY2(QSettings().fileName().startsWith(settings_.dir.path()), qPrintable(QSettings().fileName()));
}

void TestWindowSizes::buttonsStayBesideTheirControls_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize& s : sizes)
        QTest::addRow("%dx%d", s.width(), s.height()) << s;
}

void TestWindowSizes::buttonsStayBesideTheirControls()
{
    QFETCH(QSize, size);
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    // Near: within three lines of text of each other.
    const int near = 3 * rig.window->fontMetrics().height();
    for (const Pairing& p : pairings) {
        const QString what = QStringLiteral("%1 %2 by %3").arg(p.screen, p.button, p.control);
        QVERIFY2(rig.show(QString::fromLatin1(p.screen)), p.screen);
        QWidget* screen = rig.window->currentScreen();
        // Groups of other screens may have the same names.
        auto* group = screen->findChild<QGroupBox*>(QString::fromLatin1(p.group));
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(p.button));
        auto* control = screen->findChild<QWidget*>(QString::fromLatin1(p.control));
        QVERIFY2(group && button && control, qPrintable(what));
        QVERIFY2(group->isAncestorOf(button) && group->isAncestorOf(control), qPrintable(what));

        rig.window->resize(sizes[0]);
        QCoreApplication::processEvents();
        const int first = gap(rectIn(button, screen), rectIn(control, screen), p.place);

        rig.window->resize(size);
        QCoreApplication::processEvents();
        const QRect b = rectIn(button, screen);
        const QRect c = rectIn(control, screen);
        const int now = gap(b, c, p.place);
        QVERIFY2(now >= 0 && now <= near, qPrintable(QStringLiteral("%1: %2 px apart").arg(what).arg(now)));
        QVERIFY2(lined(b, c, p.place), qPrintable(what));
        // The room between them does not grow with the window.
        QVERIFY2(now == first,
                 qPrintable(QStringLiteral("%1: %2 px, %3 at the first size").arg(what).arg(now).arg(first)));
        QVERIFY2(rectIn(group, screen).contains(b), qPrintable(what));
        QVERIFY2(b.width() >= button->sizeHint().width(), qPrintable(what));
    }
}

void TestWindowSizes::groupsStayInPlaceAndApart_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize& s : sizes)
        QTest::addRow("%dx%d", s.width(), s.height()) << s;
}

void TestWindowSizes::groupsStayInPlaceAndApart()
{
    QFETCH(QSize, size);
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    for (const ScreenRow& row : rig.window->rows()) {
        QVERIFY(rig.show(row.container));
        Screen* screen = rig.window->currentScreen();
        const QList<QGroupBox*> groups = screen->findChildren<QGroupBox*>();

        rig.window->resize(sizes[0]);
        QCoreApplication::processEvents();
        QList<QRect> first;
        for (const QGroupBox* g : groups)
            first << rectIn(g, screen);

        rig.window->resize(size);
        QCoreApplication::processEvents();
        const QRect area = screen->rect();
        for (int i = 0; i < groups.size(); ++i) {
            QGroupBox* g = groups[i];
            const QString what = row.container + QLatin1Char(' ') + g->objectName();
            const QRect r = rectIn(g, screen);
            QVERIFY2(area.contains(r), qPrintable(what));
            // A group stays where and as large as it was: the room the window
            // gives goes to the right and below, or to a screen's display.
            QVERIFY2(screen->grows() || r == first[i], qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, was %6,%7 %8x%9")
                                                                      .arg(what)
                                                                      .arg(r.x())
                                                                      .arg(r.y())
                                                                      .arg(r.width())
                                                                      .arg(r.height())
                                                                      .arg(first[i].x())
                                                                      .arg(first[i].y())
                                                                      .arg(first[i].width())
                                                                      .arg(first[i].height())));
            for (int j = i + 1; j < groups.size(); ++j) {
                if (!g->isAncestorOf(groups[j]) && !groups[j]->isAncestorOf(g))
                    QVERIFY2(!r.intersects(rectIn(groups[j], screen)),
                             qPrintable(what + " and " + groups[j]->objectName()));
            }
            // The controls of a group lie within it, each clear of the others.
            const QList<QWidget*> controls = controlsOf(g);
            for (int k = 0; k < controls.size(); ++k) {
                const QRect ck = rectIn(controls[k], g);
                QVERIFY2(g->rect().contains(ck), qPrintable(what + " " + controls[k]->objectName()));
                for (int m = k + 1; m < controls.size(); ++m)
                    QVERIFY2(!ck.intersects(rectIn(controls[m], g)),
                             qPrintable(what + " " + controls[k]->objectName() + " and " + controls[m]->objectName()));
            }
        }
    }
}

void TestWindowSizes::smallestSizeKept()
{
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    // The offscreen screen holds the designed sizes.
    QCOMPARE(rig.window->minimumSize(), QSize(734, 520));
    QCOMPARE(rig.window->size(), QSize(734, 560));
    rig.window->resize(300, 200);
    QCoreApplication::processEvents();
    QCOMPARE(rig.window->size(), QSize(734, 520));
    // Every screen fits there without scrolling.
    for (const ScreenRow& row : rig.window->rows()) {
        QVERIFY(rig.show(row.container));
        QCoreApplication::processEvents();
        QScrollArea* area = rig.window->screenArea();
        QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(row.container));
        QVERIFY2(!area->verticalScrollBar()->isVisible(), qPrintable(row.container));
    }
    // The menu keeps its captions in their order, stacked without gaps.
    for (int i = 0; i < 14; ++i) {
        QCOMPARE(rig.window->menuEntry(i)->text(), rig.window->rows()[i].caption);
        if (i > 0)
            QCOMPARE(rig.window->menuEntry(i)->y(), rig.window->menuEntry(i - 1)->geometry().bottom() + 1);
    }
}

void TestWindowSizes::portsLineKeepsEachPortWhole()
{
    Rig rig;
    // The test's devices make a line too long for the window's smallest size.
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window));
    rig.window->resize(rig.window->minimumSize());
    QCoreApplication::processEvents();
    auto* ports = rig.find<QLabel>(QStringLiteral("portDevices"));
    QVERIFY(ports);
    const QString plain = QStringLiteral("Ports: 1 = sim1, 2 = /nonexistent/orv-test-port2, "
                                         "3 = /nonexistent/orv-test-port3, 4 = /nonexistent/orv-test-port4, "
                                         "5 = /nonexistent/orv-test-port5");
    QCOMPARE(QAccessible::queryAccessibleInterface(ports)->text(QAccessible::Name), plain);
    // Laid out as the label lays it out: each line break falls between two ports.
    QTextDocument doc;
    doc.setDefaultFont(ports->font());
    doc.setDocumentMargin(0);
    doc.setHtml(ports->text());
    doc.setTextWidth(ports->contentsRect().width());
    QVERIFY(doc.size().height() > 0);  // laid out
    const QTextBlock block = doc.firstBlock();
    QVERIFY2(block.layout()->lineCount() > 1, qPrintable(QString::number(ports->width())));
    for (int i = 1; i < block.layout()->lineCount(); ++i) {
        const QTextLine line = block.layout()->lineAt(i);
        const QString before = block.text().left(line.textStart()).trimmed();
        QVERIFY2(before.endsWith(QLatin1Char(',')), qPrintable(before));
    }
}

void TestWindowSizes::placeKeptForTheNextRun_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("moved and larger") << QRect(40, 30, 760, 540) << false;
    // (Qt keeps room for a title bar above a window it puts back.)
    QTest::newRow("at the top left, smallest") << QRect(0, 20, 734, 520) << false;
    QTest::newRow("maximized") << QRect(20, 40, 740, 530) << true;
}

void TestWindowSizes::placeKeptForTheNextRun()
{
    QFETCH(QRect, place);
    QFETCH(bool, maximized);
    QSettings().clear();
    {
        Rig rig;
        rig.window->setGeometry(place);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window));
        if (maximized) {
            rig.window->showMaximized();
            QTRY_VERIFY(rig.window->isMaximized());
        }
        QSettings settings;
        rig.window->savePlacement(settings);
    }
    Rig next;
    const QSettings settings;
    QVERIFY(next.window->restorePlacement(settings));
    next.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(next.window));
    QCOMPARE(next.window->isMaximized(), maximized);
    if (maximized)
        QCOMPARE(next.window->normalGeometry(), place);
    else
        QCOMPARE(next.window->geometry(), place);
}

void TestWindowSizes::placeOffEveryScreenNotRestored_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("validGeometry");
    QTest::newRow("right of every screen") << QRect(5000, 100, 734, 560) << true;
    QTest::newRow("above every screen") << QRect(100, -3000, 734, 560) << true;
    QTest::newRow("only a corner showing") << QRect(-700, -540, 734, 560) << true;
    QTest::newRow("no place kept") << QRect() << true;
    QTest::newRow("geometry that is no geometry") << QRect(40, 30, 760, 540) << false;
}

void TestWindowSizes::placeOffEveryScreenNotRestored()
{
    QFETCH(QRect, frame);
    QFETCH(bool, validGeometry);
    QSettings().clear();
    {
        // A geometry kept on a screen that is gone: the bytes are the window's
        // own, its frame is where that screen was.
        Rig rig;
        rig.window->setGeometry(frame.isValid() ? frame : QRect(40, 30, 760, 540));
        QSettings settings;
        rig.window->savePlacement(settings);
        if (frame.isValid())
            settings.setValue(QLatin1String(MainWindow::FrameKey), frame);
        else
            settings.remove(QLatin1String(MainWindow::FrameKey));
        if (!validGeometry)
            settings.setValue(QLatin1String(MainWindow::GeometryKey), QByteArray("not a geometry"));
        settings.sync();
    }
    Rig next;
    const QSettings settings;
    QVERIFY(!next.window->restorePlacement(settings));
    next.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(next.window));
    // The first run's size, centred on the screen.
    const QRect available = next.window->QWidget::screen()->availableGeometry();
    QCOMPARE(next.window->size(), QSize(734, 560));
    const QPoint off = next.window->geometry().center() - available.center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    QCOMPARE(next.window->minimumSize(), QSize(734, 520));
}

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
