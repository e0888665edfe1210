#include "mainwin/mainwindow.h"

#include "link/porttap.h"
#include "link/receivetimer.h"
#include "mainwin/keypreview.h"
#include "mainwin/menucolumn.h"
#include "monitor/linemonitor.h"
#include "widgets/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>

namespace orv {

QString MainWindow::windowTitleText()
{
    return QStringLiteral(" ORV            W  QN/QNR  PX  GX  SERIES                READER  UTILITY");
}

MainWindow::MainWindow(Services& services, ScreenTable rows, QWidget* parent)
    : QWidget(parent),
      svc_(services),
      rows_(std::move(rows))
{
    setObjectName(QStringLiteral("ORV"));
    setWindowTitle(windowTitleText());
    svc_.window = this;

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QStringList captions;
    for (const ScreenRow& row : rows_)
        captions << row.caption;
    menu_ = new MenuColumn(svc_.state, captions, this);
    connect(menu_, &MenuColumn::entryClicked, this, &MainWindow::Label38_Click);
    layout->addWidget(menu_);
    // The screens fill the room right of the menu; where the window is
    // smaller than a screen needs (a small display at a large scale), the
    // screen scrolls instead of being cut off.
    screenArea_ = new QScrollArea(this);
    screenArea_->setObjectName(QStringLiteral("screenArea"));
    screenArea_->setFrameShape(QFrame::NoFrame);
    screenArea_->setWidgetResizable(true);
    // Tab goes from control to control (the area scrolls to each), never to
    // the area itself, and the arrow keys stay the menu's.
    screenArea_->setFocusPolicy(Qt::NoFocus);
    stack_ = new QStackedWidget(screenArea_);
    stack_->setObjectName(QStringLiteral("screens"));
    screenArea_->setWidget(stack_);
    layout->addWidget(screenArea_, 1);
    // Shown while no screen is (between nowindow and a screen procedure).
    blank_ = new QWidget(stack_);
    blank_->setObjectName(QStringLiteral("noscreen"));
    stack_->addWidget(blank_);

    // Pointer moves over the window, the screen containers' empty area and the
    // drawing areas a screen marks count as "elsewhere" for the menu; moves over
    // the controls inside a screen do not.
    setMouseTracking(true);
    for (QWidget* w : {static_cast<QWidget*>(stack_), blank_}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    for (const ScreenRow& row : rows_) {
        Screen* s = row.make(svc_, row, stack_);
        screens_.append(s);
        stack_->addWidget(s);
        s->setMouseTracking(true);
        s->installEventFilter(this);
        for (QWidget* area : s->findChildren<QWidget*>()) {
            if (Screen::isPointerArea(area))
                area->setMouseTracking(true);
        }
    }

    keyPreview_ = new KeyPreview(this, [this](int key) {
        const QPointer<MainWindow> guard(this);
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): the window owns the preview, which never outlives it
        Form_KeyDown(key);
        if (guard && (key == Qt::Key_Return || key == Qt::Key_Enter))
            Form_KeyPress(13);
    });
    qApp->installEventFilter(keyPreview_);

    // The line monitor follows the line from the start, so that opening it
    // shows what went over the wire before; it opens from every screen and
    // every window of the program.
    if (auto* tap = qobject_cast<PortTap*>(&svc_.link.port()))
        new LineMonitorWindow(svc_.prompter, *tap, this);
    auto* monitor = new QShortcut(MonitorKey, this);
    monitor->setContext(Qt::ApplicationShortcut);
    connect(monitor, &QShortcut::activated, this, [this] { LineMonitorWindow::open(svc_); });
#ifndef QT_NO_SESSIONMANAGER
    // The session ending closes the window as a close request does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::sessionEnding);
#endif
    Form_Load();
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(keyPreview_);
}

void MainWindow::Form_Load()
{
    State& st = svc_.state;
    st.loading = true;
    st.alt_down = st.polling = st.comopen = st.skip_keypress = false;
    st.downloading = st.uploading = st.test_stop = st.ctrl_down = false;
    st.show_all_polls = false;
    // The screens select their own start-up values as they are built; the
    // Communication screen has already handed its defaults to state.comm.
    placeDefault();
    svc_.timer3->stop();
#ifdef Q_OS_WIN
    st.testprofilefile = QStringLiteral("c:\\orv\\wtest.txt");
#else
    st.testprofilefile = QDir::homePath() + QStringLiteral("/orv/wtest.txt");
#endif
    st.uploadfile.clear();
    st.net_mode = false;
    st.hover_flags.fill(false);
    display_window(0);
    menu_->setFocus();
    st.new_screen = 1;
    menu_->nohighlights();
    st.hover_active = true;
    // The guard comes down even when the port did not open, so that choosing
    // another port (or the same one once it is plugged in) opens it.
    svc_.link.opencomm();
    st.loading = false;
}

// --- size and place ----------------------------------------------------------------

QRect MainWindow::availableArea() const
{
    const QScreen* shown = QWidget::screen() ? QWidget::screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry() : QRect(0, 0, DefaultSize.width(), DefaultSize.height());
}

QSize MainWindow::fitted(const QSize& wanted, const QRect& available)
{
    // What the window system adds around the window (title bar and borders)
    // is known only once it is shown: room is kept for a common one.
    return wanted.boundedTo(available.size() - FrameAllowance).expandedTo(QSize(1, 1));
}

void MainWindow::placeDefault()
{
    const QRect available = availableArea();
    setMinimumSize(fitted(MinimumSize, available));
    const QSize size = fitted(DefaultSize, available);
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

bool MainWindow::onSomeScreen(const QRect& frame)
{
    // Enough of the window on one screen to see and take its title bar.
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect seen = frame.intersected(s->availableGeometry());
        if (seen.width() >= VisiblePart.width() && seen.height() >= VisiblePart.height())
            return true;
    }
    return false;
}

void MainWindow::savePlacement(QSettings& settings) const
{
    settings.setValue(QLatin1String(GeometryKey), saveGeometry());
    settings.setValue(QLatin1String(FrameKey), isMaximized() || isFullScreen() ? normalGeometry() : frameGeometry());
    settings.sync();
}

bool MainWindow::restorePlacement(const QSettings& settings)
{
    const QByteArray geometry = settings.value(QLatin1String(GeometryKey)).toByteArray();
    const QRect frame = settings.value(QLatin1String(FrameKey)).toRect();
    // A screen unplugged since, or a setting from elsewhere: the window
    // starts as on a first run instead of somewhere nobody sees it.
    if (geometry.isEmpty() || !frame.isValid() || !onSomeScreen(frame) || !restoreGeometry(geometry)) {
        placeDefault();
        return false;
    }
    // Kept within the screen it is on now, which may be smaller than then.
    setMinimumSize(fitted(MinimumSize, availableArea()));
    if (!isMaximized() && !isFullScreen())
        resize(fitted(size(), availableArea()));
    return true;
}

Screen* MainWindow::screen(const QString& container) const
{
    for (Screen* s : screens_) {
        if (s->objectName() == container)
            return s;
    }
    return nullptr;
}

Screen* MainWindow::currentScreen() const
{
    return qobject_cast<Screen*>(stack_->currentWidget());
}

// --- choosing a screen ----------------------------------------------------------

bool MainWindow::screenChangeAllowed()
{
    const State& st = svc_.state;
    if (st.cur_screen == screencode::ProtocolTest && st.polling) {
        svc_.prompter.message(QStringLiteral("Polling must be stopped before changing screens"));
        return false;
    }
    if (st.downloading) {
        svc_.prompter.message(
            QStringLiteral("You are currently downloading and the download must finish before changing screens"));
        return false;
    }
    if (st.uploading) {
        svc_.prompter.message(
            QStringLiteral("You are currently uploading and the upload must finish before changing screens"));
        return false;
    }
    return true;
}

void MainWindow::choose(int number)
{
    svc_.state.new_screen = number;
    menu_->nohighlights();
    display_window(number - 1);
}

void MainWindow::Label38_Click(int Index)
{
    if (Index < 0 || Index >= screens_.size() || !screenChangeAllowed())
        return;
    choose(Index + 1);
}

bool MainWindow::nowindow()
{
    svc_.timer3->stop();
    showInStack(blank_);
    return true;
}

void MainWindow::showInStack(QWidget* page)
{
    // The screen area scrolls by the size of the screen shown, not by that
    // of the largest one: the others do not count while hidden.
    for (int i = 0; i < stack_->count(); ++i) {
        QWidget* w = stack_->widget(i);
        const QSizePolicy::Policy p = w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        w->setSizePolicy(p, p);
    }
    stack_->setCurrentWidget(page);
    stack_->updateGeometry();
}

void MainWindow::display_window(int index)
{
    svc_.timer3->stop();
    Screen* s = screens_.value(index);
    if (!s)
        return;
    nowindow();
    // The stack places the container right of the menu, filling the window.
    s->beforeShow();
    showInStack(s);
    svc_.state.cur_screen = rows_[index].code;
    s->afterShow();
    if (rows_[index].receiveTick)
        svc_.timer3->start();
}

// --- pointer and keys ---------------------------------------------------------------

void MainWindow::Form_MouseMove()
{
    menu_->pointerElsewhere();
}

void MainWindow::Form_KeyDown(int key)
{
    Screen* shown = currentScreen();
    // The terminal's typing box needs every key.
    if (shown && shown->wantsEveryKey())
        return;
    switch (key) {
    case Qt::Key_Down:
        menu_->moveHighlight(+1);
        break;
    case Qt::Key_Up:
        menu_->moveHighlight(-1);
        break;
    case Qt::Key_F1:
    case Qt::Key_F2:
    // Stops a running poll or test as F2 does; the terminal, which sends Esc
    // to the reader, took every key above.
    case Qt::Key_Escape:
        if (shown)
            shown->functionKey(key);
        break;
    default:
        break;
    }
}

void MainWindow::Form_KeyPress(int character)
{
    Screen* shown = currentScreen();
    if (character != 13 || (shown && shown->wantsEveryKey()))
        return;
    const int n = menu_->flaggedEntry();
    if (n == 0 || !screenChangeAllowed())
        return;
    choose(n);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove)
        return false;
    // A move the screen container sees is one over its empty area or one that
    // came up from a control inside it; only the first kind, and moves over the
    // drawing areas a screen marks, reset the menu. Either way the move stops
    // here rather than reaching the window's own background.
    auto* container = static_cast<QWidget*>(watched);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    QWidget* under = container->childAt(at);
    if (!under || Screen::isPointerArea(under))
        Form_MouseMove();
    event->accept();
    return true;
}

// --- window events --------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A second request while what runs is stopping quits at once.
    if (closing_ || stopping_) {
        event->accept();
        quitNow();
        return;
    }
    const QString question = quitQuestion();
    if (question.isEmpty()) {
        event->accept();
        quitNow();
        return;
    }
    // The question is opened, not run here: a nested wait inside this event
    // would hold the transfer's own wait under it until it was answered.
    event->ignore();
    askToQuit(question);
}

void MainWindow::quitNow()
{
    if (closing_)
        return;
    closing_ = true;
    if (stopWatch_)
        stopWatch_->stop();
    // Waits in progress return at once and their handlers unwind quietly.
    svc_.pump.abort();
    svc_.timer3->stop();
    if (svc_.state.comopen)
        svc_.link.closecomm();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

bool MainWindow::workRuns() const
{
    const State& st = svc_.state;
    if (st.polling || st.testing)
        return true;
    for (const Screen* s : screens_) {
        if (!s->runningWork().isEmpty())
            return true;
    }
    return false;
}

QString MainWindow::quitQuestion() const
{
    const State& st = svc_.state;
    QString work;
    for (const Screen* s : screens_) {
        work = s->runningWork();
        if (!work.isEmpty())
            break;
    }
    if (work.isEmpty() && st.polling)
        work = QStringLiteral("A poll cycle is running");
    if (work.isEmpty() && st.testing)
        work = QStringLiteral("A hardware test is running");
    if (work.isEmpty())
        return {};
    return work + QStringLiteral(". Stop it and quit?");
}

void MainWindow::askToQuit(const QString& question)
{
    if (question_) {
        question_->raise();
        question_->activateWindow();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("ORV"), question, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("quitQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* stop = box->addButton(stopAndQuitCaption(), QMessageBox::DestructiveRole);
    stop->setObjectName(QStringLiteral("stopAndQuit"));
    stop->setAccessibleName(stopAndQuitCaption());
    QPushButton* keep = box->addButton(keepRunningCaption(), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepRunning"));
    keep->setAccessibleName(keepRunningCaption());
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    connect(box, &QMessageBox::buttonClicked, this, [this, stop](QAbstractButton* clicked) {
        if (clicked == stop)
            stopAndQuit();
    });
    // The counts in the question follow the transfer while it stays open;
    // once nothing runs there is nothing left to ask.
    auto* follow = new QTimer(box);
    follow->setInterval(250);
    connect(follow, &QTimer::timeout, box, [this, box] {
        const QString now = quitQuestion();
        if (now.isEmpty())
            box->close();
        else if (now != box->text())
            box->setText(now);
    });
    follow->start();
    question_ = box;
    box->open();
}

void MainWindow::stopAndQuit()
{
    if (closing_ || stopping_)
        return;
    if (question_)
        question_->close();
    if (!workRuns()) {
        quitNow();
        return;
    }
    stopping_ = true;
    State& st = svc_.state;
    // What ends now shows no message: nobody is left to read it.
    st.quitting = true;
    for (Screen* s : screens_) {
        if (!s->runningWork().isEmpty())
            s->stopWork();
    }
    // A poll cycle and a hardware test stop as F2 stops them, on their screens.
    for (int i = 0; i < rows_.size(); ++i) {
        const int code = rows_[i].code;
        if ((code == screencode::ProtocolTest && st.polling) || (code == screencode::HardwareTest && st.testing))
            screens_[i]->functionKey(Qt::Key_F2);
    }
    // Quits once everything has ended (its closing bytes written), or at
    // once when a stop takes longer than any record could.
    stopSinceMs_ = svc_.pump.nowMs();
    if (!stopWatch_) {
        stopWatch_ = new QTimer(this);
        stopWatch_->setInterval(20);
        connect(stopWatch_, &QTimer::timeout, this, [this] {
            const bool overdue = svc_.pump.nowMs() - stopSinceMs_ > StopWaitMs + svc_.link.latencyMs();
            if (overdue || (!workRuns() && !svc_.state.lineBusy()))
                quitNow();
        });
    }
    stopWatch_->start();
}

void MainWindow::interrupted(int count)
{
    if (count > 1)
        quitNow();
    else
        stopAndQuit();
}

void MainWindow::sessionEnding(QSessionManager& manager)
{
#ifndef QT_NO_SESSIONMANAGER
    const QString question = quitQuestion();
    if (question.isEmpty())
        return;
    if (manager.allowsInteraction()) {
        // The user decides: the session waits for no one, so it is asked to
        // stay, and the question stays open over the window.
        manager.release();
        manager.cancel();
        askToQuit(question);
        return;
    }
    stopAndQuit();
#else
    Q_UNUSED(manager)
#endif
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        svc_.state.screenactive = false;
        // What arrived while the full-screen terminal stood aside shows now.
        svc_.timer3->kick();
    }
    QWidget::changeEvent(event);
}

}  // namespace orv
