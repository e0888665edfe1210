#include "mainwin/mainwindow.h"

#include "mainwin/screen.h"
#include "mainwin/screenfactory.h"
#include "mainwin/screentable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

namespace orv {

namespace {
const QColor SelectedColour(0, 255, 1);  // 0x01FF00 in blue-green-red order
const QColor HighlightColour(0, 0, 255);  // 0xFF0000 in blue-green-red order
const QColor OtherColour(0, 0, 0);

constexpr int MenuTopPx = 12;
constexpr int PointerLeftPx = 10;  // 150 twips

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
}  // namespace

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

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuColumn_ = new QWidget(this);
    menuColumn_->setObjectName(QStringLiteral("menu"));
    menuColumn_->setFixedWidth(MenuWidthPx);
    menuColumn_->setAutoFillBackground(true);
    layout->addWidget(menuColumn_);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("screens"));
    layout->addWidget(stack_, 1);

    buildMenu();
    for (int i = 0; i < 14; ++i) {
        Screen* s = createScreen(i, services_, stack_);
        screens_.append(s);
        stack_->addWidget(s);
    }
    Form_Load();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu()
{
    for (int i = 0; i < 14; ++i) {
        auto* label = new QLabel(QString::fromLatin1(screenTable[i].caption), menuColumn_);
        label->setObjectName(QStringLiteral("Label38(%1)").arg(i));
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
    // The screens select their own start-up options as they are built; the
    // Communication screen has already handed its defaults to state.comm.
    resize(WindowWidthPx, 560);
    setMinimumSize(WindowWidthPx, 520);
#ifdef Q_OS_WIN
    state_.testprofilefile = QStringLiteral("c:\\orv\\wtest.txt");
#else
    state_.testprofilefile = QDir::homePath() + QStringLiteral("/orv/wtest.txt");
#endif
    state_.uploadfile.clear();
    state_.net_mode = false;
    // Entries are stacked without gaps, each directly below the one before.
    for (int i = 0; i < menu_.size(); ++i)
        menu_[i]->setGeometry(28, MenuTopPx + i * EntryHeightPx, MenuWidthPx - 32, EntryHeightPx);
    state_.hover_flags.fill(false);
    display_window(0);
    placePointer(0);
    state_.new_screen = 1;
    nohighlights();
    state_.hover_active = true;
    if (link_.opencomm())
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

void MainWindow::display_window(int index)
{
    if (index < 0 || index >= screens_.size())
        return;
    Screen* s = screens_[index];
    s->beforeShow();
    stack_->setCurrentWidget(s);
    state_.cur_screen = screenTable[index].code;
    s->afterShow();
}

void MainWindow::setEntryColour(int index, const QColor& colour)
{
    QLabel* label = menu_.value(index);
    if (!label)
        return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

void MainWindow::placePointer(int index)
{
    image2_->move(PointerLeftPx, MenuTopPx + index * EntryHeightPx + (EntryHeightPx - image2_->height()) / 2);
}

void MainWindow::nohighlights()
{
    for (int i = 0; i < menu_.size(); ++i)
        setEntryColour(i, i + 1 == state_.new_screen ? SelectedColour : OtherColour);
    placePointer(state_.new_screen - 1);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    // Waits in progress return at once and their handlers unwind quietly.
    link_.pump().abort();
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
