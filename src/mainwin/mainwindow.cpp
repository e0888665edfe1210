#include "mainwin/mainwindow.h"

#include "mainwin/asciichartscreen.h"
#include "mainwin/receivetimer.h"
#include "mainwin/screen.h"
#include "mainwin/screenfactory.h"
#include "mainwin/screentable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>

namespace orv {

namespace {
const QColor SelectedColour(0, 255, 1);  // 0x01FF00 in blue-green-red order
const QColor HighlightColour(0, 0, 255);  // 0xFF0000 in blue-green-red order
const QColor OtherColour(0, 0, 0);

constexpr int MenuTopPx = 12;
constexpr int PointerLeftPx = 10;  // 150 twips
constexpr int EntryLeftPx = 26;
constexpr int EntryCount = 14;

QPixmap pointerPixmap()
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(1, 2);
    path.lineTo(12, 7);
    path.lineTo(1, 12);
    path.closeSubpath();
    p.fillPath(path, QColor(200, 0, 0));
    return pm;
}

/// Sets the text of a box or label whatever kind of widget it is.
void setWidgetText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
}
}  // namespace

/// Key preview: an application event filter that hands every key press of the
/// main window to the window first and lets it go on to the focused control.
/// A press is taken where Qt delivers it first (the keyboard grabber, else the
/// window's focus widget, else the window itself); the copies Qt offers again
/// to each parent while the press propagates are left alone, also when the
/// press ran a long handler that let other keys through meanwhile.
class MainWindow::KeyPreview : public QObject {
public:
    explicit KeyPreview(MainWindow* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || watched != firstReceiver())
            return false;
        const QPointer<MainWindow> guard(window_);
        const int key = static_cast<QKeyEvent*>(event)->key();
        window_->Form_KeyDown(key);
        if (guard && (key == Qt::Key_Return || key == Qt::Key_Enter))
            window_->Form_KeyPress(13);
        return false;
    }

private:
    QObject* firstReceiver() const
    {
        if (QWidget* grabber = QWidget::keyboardGrabber())
            return grabber->window() == window_ ? grabber : nullptr;
        QWidget* focus = window_->focusWidget();
        return focus ? focus : window_;
    }

    MainWindow* window_;
};

QString MainWindow::windowTitleText()
{
    return QStringLiteral(" ORV            W  QN/QNR  PX  GX  SERIES                READER  UTILITY");
}

MainWindow::MainWindow(State& state, Link& link, QWidget* parent)
    : QWidget(parent),
      state_(state),
      link_(link),
      services_{state, link, link.prompter(), link.pump(), nullptr, this}
{
    setObjectName(QStringLiteral("ORV"));
    setWindowTitle(windowTitleText());
    services_.screen = [this](const QString& name) { return screen(name); };
    // Created before the screens, so that a screen can connect to its tick.
    timer3_ = new ReceiveTimer(link_.port(), this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuColumn_ = new QWidget(this);
    menuColumn_->setObjectName(QStringLiteral("menu"));
    menuColumn_->setFixedWidth(MenuWidthPx);
    menuColumn_->setAutoFillBackground(true);
    // The menu takes the keyboard focus at start and when clicked: the arrow
    // keys then walk the menu only, instead of also moving the option buttons
    // of the screen shown.
    menuColumn_->setFocusPolicy(Qt::StrongFocus);
    menuColumn_->setAccessibleName(QStringLiteral("Menu"));
    layout->addWidget(menuColumn_);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("screens"));
    layout->addWidget(stack_, 1);
    // Shown while no screen is (between nowindow and a screen procedure).
    blank_ = new QWidget(stack_);
    blank_->setObjectName(QStringLiteral("noscreen"));
    stack_->addWidget(blank_);

    buildMenu();
    for (int i = 0; i < EntryCount; ++i) {
        Screen* s = createScreen(i, services_, stack_);
        screens_.append(s);
        stack_->addWidget(s);
    }

    // Pointer moves over the window, the menu column's background, the screen
    // containers and the protocol display count as "elsewhere"; moves over the
    // controls inside a screen do not (they have no mouse tracking).
    setMouseTracking(true);
    menuColumn_->setMouseTracking(true);
    menuColumn_->installEventFilter(this);
    blank_->setMouseTracking(true);
    blank_->installEventFilter(this);
    for (Screen* s : screens_) {
        s->setMouseTracking(true);
        s->installEventFilter(this);
    }
    if (Screen* prot = screen(QStringLiteral("prottest"))) {
        if (auto* protdisp = prot->findChild<QWidget*>(QStringLiteral("protdisp"))) {
            protdisp->setMouseTracking(true);
            protdisp->installEventFilter(this);
        }
    }

    keyPreview_ = new KeyPreview(this);
    qApp->installEventFilter(keyPreview_);
    Form_Load();
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(keyPreview_);
}

void MainWindow::buildMenu()
{
    for (int i = 0; i < EntryCount; ++i) {
        auto* label = new QLabel(QString::fromLatin1(screenTable[i].caption), menuColumn_);
        label->setObjectName(QStringLiteral("Label38(%1)").arg(i));
        label->setIndent(3);
        label->setMouseTracking(true);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        menu_.append(label);
    }
    image2_ = new QLabel(menuColumn_);
    image2_->setObjectName(QStringLiteral("Image2"));
    image2_->setPixmap(pointerPixmap());
    image2_->setFixedSize(14, 14);
    image2_->setAccessibleName(QStringLiteral("Menu pointer"));
}

void MainWindow::Form_Load()
{
    state_.loading = true;
    state_.alt_down = state_.polling = state_.comopen = state_.skip_keypress = false;
    state_.downloading = state_.uploading = state_.test_stop = state_.ctrl_down = false;
    state_.show_all_polls = false;
    if (Screen* test = screen(QStringLiteral("test")))
        setWidgetText(test->findChild<QWidget*>(QStringLiteral("Text28")), QStringLiteral("0"));
    // The screens select their own start-up options as they are built; the
    // Communication screen has already handed its defaults to state.comm.
    resize(WindowWidthPx, 560);
    setMinimumSize(WindowWidthPx, 520);
    timer3_->stop();
#ifdef Q_OS_WIN
    state_.testprofilefile = QStringLiteral("c:\\orv\\wtest.txt");
#else
    state_.testprofilefile = QDir::homePath() + QStringLiteral("/orv/wtest.txt");
#endif
    state_.uploadfile.clear();
    state_.net_mode = false;
    // Entries are stacked without gaps, each directly below the one before.
    for (int i = 0; i < menu_.size(); ++i)
        menu_[i]->setGeometry(EntryLeftPx, MenuTopPx + i * EntryHeightPx, MenuWidthPx - EntryLeftPx - 2,
                              EntryHeightPx);
    state_.hover_flags.fill(false);
    com_window();
    menuColumn_->setFocus();
    placePointer(0);
    state_.new_screen = 1;
    nohighlights();
    state_.hover_active = true;
    // The guard comes down even when the port did not open, so that choosing
    // another port (or the same one once it is plugged in) opens it.
    link_.opencomm();
    state_.loading = false;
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

int MainWindow::pointerEntry() const
{
    return (image2_->y() + image2_->height() / 2 - MenuTopPx) / EntryHeightPx;
}

// --- choosing a screen ----------------------------------------------------------

bool MainWindow::screenChangeAllowed()
{
    if (state_.cur_screen == screencode::ProtocolTest && state_.polling) {
        services_.prompter.message(QStringLiteral("Polling must be stopped before changing screens"));
        return false;
    }
    if (state_.downloading) {
        services_.prompter.message(QStringLiteral(
            "You are currently downloading and the download must finish before changing screens"));
        return false;
    }
    if (state_.uploading) {
        services_.prompter.message(QStringLiteral(
            "You are currently uploading and the upload must finish before changing screens"));
        return false;
    }
    return true;
}

void MainWindow::Label38_Click(int Index)
{
    if (Index < 0 || Index >= EntryCount || !screenChangeAllowed())
        return;
    state_.new_screen = Index + 1;
    nohighlights();
    display_window(Index);
}

void MainWindow::display_window(int index)
{
    timer3_->stop();
    using Procedure = void (MainWindow::*)();
    static constexpr Procedure procedures[EntryCount] = {
        &MainWindow::com_window,      &MainWindow::wsetup_window,     &MainWindow::qnparam_window,
        &MainWindow::pxsetup_window,  &MainWindow::gxsetup_window,    &MainWindow::term_window,
        &MainWindow::prottest_window, &MainWindow::test_window,       &MainWindow::symbology_window,
        &MainWindow::diag_window,     &MainWindow::qnrutil_window,    &MainWindow::pxutil_window,
        &MainWindow::asciichart_window, &MainWindow::general_window,
    };
    if (index >= 0 && index < EntryCount)
        (this->*procedures[index])();
}

bool MainWindow::nowindow()
{
    timer3_->stop();
    stack_->setCurrentWidget(blank_);
    return true;
}

void MainWindow::showScreen(int index, const Step& before, const Step& after)
{
    nowindow();
    Screen* s = screens_.value(index);
    if (!s)
        return;
    // The stack places the container right of the menu, filling the window.
    s->beforeShow();
    if (before)
        before(*s);
    stack_->setCurrentWidget(s);
    state_.cur_screen = screenTable[index].code;
    if (after)
        after(*s);
    s->afterShow();
}

// --- the screen procedures --------------------------------------------------------

void MainWindow::com_window() { showScreen(0); }
void MainWindow::wsetup_window() { showScreen(1); }
void MainWindow::qnparam_window() { showScreen(2); }
void MainWindow::pxsetup_window() { showScreen(3); }
void MainWindow::gxsetup_window() { showScreen(4); }

void MainWindow::term_window()
{
    showScreen(5, {}, [this](Screen&) {
        link_.setnetaddr();  // reports an unusable address; the screen opens anyway
        timer3_->start();
    });
}

void MainWindow::prottest_window()
{
    showScreen(6, [this](Screen& s) {
        const std::pair<const char*, const char*> boxes[] = {
            {"Text8", "0"}, {"Text9", "0"}, {"Text24", "100"}, {"Text25", "100"}};
        for (const auto& [name, value] : boxes)
            setWidgetText(s.findChild<QWidget*>(QLatin1String(name)), QLatin1String(value));
        if (auto* check = s.findChild<QAbstractButton*>(QStringLiteral("Check13")))
            check->setChecked(state_.show_all_polls);
    });
}

void MainWindow::test_window()
{
    showScreen(7, {}, [this](Screen& s) {
        setWidgetText(s.findChild<QWidget*>(QStringLiteral("Text29")), QString());
        setWidgetText(s.findChild<QWidget*>(QStringLiteral("Label45(57)")),
                      QStringLiteral("Current Profile:   ") + state_.testprofilefile);
        timer3_->start();
    });
}

void MainWindow::symbology_window() { showScreen(8); }
void MainWindow::diag_window() { showScreen(9); }

void MainWindow::qnrutil_window()
{
    // The screen hides its own progress label in beforeShow as well.
    showScreen(10, [](Screen& s) {
        if (auto* progress = s.findChild<QWidget*>(QStringLiteral("Label28")))
            progress->hide();
    });
}

void MainWindow::pxutil_window()
{
    showScreen(11, [](Screen& s) {
        if (auto* progress = s.findChild<QWidget*>(QStringLiteral("Label45(72)")))
            progress->hide();
    });
}

void MainWindow::asciichart_window()
{
    showScreen(12, {}, [](Screen& s) {
        if (auto* chart = qobject_cast<AsciiChartScreen*>(&s))
            chart->draw();
    });
}

void MainWindow::general_window() { showScreen(13); }

// --- highlights ---------------------------------------------------------------------

void MainWindow::setEntryColour(int index, const QColor& colour)
{
    QLabel* label = menu_.value(index);
    if (!label)
        return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    // The selected green is hard to read on a light background: that entry
    // sits on a dark band.
    const bool selected = colour == SelectedColour;
    pal.setColor(QPalette::Window, QColor(40, 44, 52));
    label->setAutoFillBackground(selected);
    label->setPalette(pal);
}

void MainWindow::placePointer(int index)
{
    image2_->move(PointerLeftPx, MenuTopPx + index * EntryHeightPx + (EntryHeightPx - image2_->height()) / 2);
}

void MainWindow::nohighlights()
{
    // A flag left set on an entry drawn black would make the pointer's return
    // to it draw nothing and Enter open an entry that does not look chosen.
    state_.hover_flags.fill(false);
    for (int i = 0; i < menu_.size(); ++i)
        setEntryColour(i, i + 1 == state_.new_screen ? SelectedColour : OtherColour);
    placePointer(state_.new_screen - 1);
}

void MainWindow::clearHighlights()
{
    for (int n = 1; n <= EntryCount; ++n) {
        state_.hover_flags[n] = false;
        if (n != state_.new_screen)
            setEntryColour(n - 1, OtherColour);
    }
}

int MainWindow::flaggedEntry() const
{
    for (int n = 1; n <= EntryCount; ++n) {
        if (state_.hover_flags[n])
            return n;
    }
    return 0;
}

void MainWindow::Label38_MouseMove(int Index)
{
    const int n = Index + 1;
    if (n < 1 || n > EntryCount)
        return;
    state_.hover_active = true;
    if (state_.hover_flags[n])
        return;
    clearHighlights();
    if (pointerEntry() != Index)
        placePointer(Index);
    if (n != state_.new_screen) {
        setEntryColour(Index, HighlightColour);
        state_.hover_flags[n] = true;
    }
}

void MainWindow::Form_MouseMove()
{
    if (state_.hover_active) {
        nohighlights();
        state_.hover_active = false;
    }
}

// --- keys -------------------------------------------------------------------------------

void MainWindow::moveHighlight(int step)
{
    const int from = flaggedEntry() ? flaggedEntry() : state_.new_screen;
    const int to = from + step;
    if (to < 1 || to > EntryCount)
        return;
    state_.hover_active = true;
    clearHighlights();
    state_.menu_cursor = to;
    placePointer(to - 1);
    if (to != state_.new_screen) {
        setEntryColour(to - 1, HighlightColour);
        state_.hover_flags[to] = true;
    }
}

void MainWindow::clickButton(const QString& container, const QString& name)
{
    if (Screen* s = screen(container)) {
        if (auto* b = s->findChild<QAbstractButton*>(name))
            b->click();
    }
}

void MainWindow::Form_KeyDown(int key)
{
    // The terminal's typing box needs every key.
    if (state_.cur_screen == screencode::Terminal)
        return;
    switch (key) {
    case Qt::Key_Down:
        moveHighlight(+1);
        break;
    case Qt::Key_Up:
        moveHighlight(-1);
        break;
    case Qt::Key_F1:
        if (state_.cur_screen == screencode::HardwareTest)
            clickButton(QStringLiteral("test"), QStringLiteral("Command25"));
        else if (state_.cur_screen == screencode::ProtocolTest)
            clickButton(QStringLiteral("prottest"), QStringLiteral("Command86"));
        break;
    case Qt::Key_F2:
        if (state_.cur_screen == screencode::HardwareTest)
            clickButton(QStringLiteral("test"), QStringLiteral("Command93"));
        else if (state_.cur_screen == screencode::ProtocolTest)
            clickButton(QStringLiteral("prottest"), QStringLiteral("Command87"));
        break;
    default:
        break;
    }
}

void MainWindow::Form_KeyPress(int character)
{
    if (character != 13 || state_.cur_screen == screencode::Terminal)
        return;
    const int n = flaggedEntry();
    if (n == 0 || !screenChangeAllowed())
        return;
    state_.new_screen = n;
    nohighlights();
    display_window(n - 1);
}

// --- pointer events ------------------------------------------------------------------------

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    int entry = -1;
    for (int i = 0; i < menu_.size(); ++i) {
        if (menu_[i] == watched)
            entry = i;
    }
    if (entry >= 0) {
        auto* me = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseMove:
            Label38_MouseMove(entry);
            event->accept();
            return true;  // not on to the menu column, which would count it as elsewhere
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton)
                pressedEntry_ = entry;
            return true;
        case QEvent::MouseButtonRelease:
            if (me->button() == Qt::LeftButton && pressedEntry_ == entry
                && menu_[entry]->rect().contains(me->position().toPoint())) {
                pressedEntry_ = -1;
                Label38_Click(entry);
            } else {
                pressedEntry_ = -1;
            }
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::MouseMove) {
        Form_MouseMove();
    } else if (event->type() == QEvent::Leave && watched == menuColumn_) {
        // Leaving the menu column is a move elsewhere, however fast the pointer
        // crossed the screen's edge.
        Form_MouseMove();
    }
    return false;
}

// --- window events --------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    // Waits in progress return at once and their handlers unwind quietly.
    link_.pump().abort();
    timer3_->stop();
    if (state_.comopen)
        link_.closecomm();
    event->accept();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        state_.screenactive = false;
    QWidget::changeEvent(event);
}

}  // namespace orv
