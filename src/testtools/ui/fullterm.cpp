#include "testtools/ui/fullterm.h"

#include "link/receivetimer.h"
#include "testtools/ui/pageprinter.h"
#include "testtools/ui/receivebox.h"
#include "testtools/ui/terminalkeys.h"
#include "widgets/fonts.h"
#include "widgets/kit.h"
#include "widgets/services.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

namespace orv {

namespace {
const QColor TypedColour(0, 0, 0);
const QColor ReceivedColour(0, 0, 255);
}  // namespace

/// Draws on pop1: each piece at the end of the text, in its kind's colour.
/// A received burst is drawn as one change of the document (begin, the
/// burst's pieces, end), so its lines are laid out and shown once.
class FullTermWindow::Display : public TerminalDisplay {
public:
    explicit Display(QPlainTextEdit* box) : box_(box)
    {
        typed_.setForeground(TypedColour);
        received_.setForeground(ReceivedColour);
    }
    void draw(const QString& text, ScreenText::Kind kind) override
    {
        QTextCursor end(box_->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text, kind == ScreenText::Kind::Typed ? typed_ : received_);
        if (!burst_)
            box_->moveCursor(QTextCursor::End);
    }
    void newLine() override
    {
        QTextCursor end(box_->document());
        end.movePosition(QTextCursor::End);
        end.insertBlock();
    }
    void clearDisplay() override
    {
        if (!burst_) {
            box_->clear();
            return;
        }
        // Within the burst's change: the same empty display, without
        // replacing the document under the open change.
        QTextCursor all(box_->document());
        all.select(QTextCursor::Document);
        all.removeSelectedText();
    }

    void beginBurst()
    {
        batch_ = QTextCursor(box_->document());
        batch_.beginEditBlock();
        burst_ = true;
    }
    void endBurst()
    {
        burst_ = false;
        batch_.endEditBlock();
        box_->moveCursor(QTextCursor::End);
    }

private:
    QPlainTextEdit* box_;
    QTextCharFormat typed_;
    QTextCharFormat received_;
    QTextCursor batch_;
    bool burst_ = false;
};

FullTermWindow::FullTermWindow(Services& services, QWidget* parent) : QWidget(parent, Qt::Window), svc_(services)
{
    setObjectName(QStringLiteral("fullterm"));
    setWindowTitle(QStringLiteral("Terminal Mode - Full Screen"));
    setAttribute(Qt::WA_DeleteOnClose);

    terminalDisplay_ = new QPlainTextEdit(this);
    terminalDisplay_->setObjectName(QStringLiteral("pop1"));
    terminalDisplay_->setAccessibleName(QStringLiteral("Terminal display"));
    terminalDisplay_->setReadOnly(true);
    terminalDisplay_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    terminalDisplay_->setFocusPolicy(Qt::StrongFocus);
    terminalDisplay_->setUndoRedoEnabled(false);
    terminalDisplay_->setLineWrapMode(QPlainTextEdit::NoWrap);
    terminalDisplay_->setFont(fixedFont(QStringLiteral("Courier New"), 9.75, true));
    QPalette white = terminalDisplay_->palette();
    white.setColor(QPalette::Base, QColor(255, 255, 255));
    white.setColor(QPalette::Text, TypedColour);
    terminalDisplay_->setPalette(white);
    display_ = std::make_unique<Display>(terminalDisplay_);

    auto* keys = new TerminalKeys(keys_, Echo::FullScreen, svc_, terminalDisplay_);
    connect(keys, &TerminalKeys::typed, this, [this](const QString& piece) { term_.drawTyped(piece, *display_); });
    connect(keys, &TerminalKeys::printRequested, this, &FullTermWindow::DOPRINT);

    auto* strip = new QGridLayout;
    strip->addWidget(new QLabel(QStringLiteral("F9 = NULL"), this), 0, 0);
    strip->addWidget(new QLabel(QStringLiteral("F10 = READER ADDRESS"), this), 1, 0);
    strip->addWidget(new QLabel(QStringLiteral("SCREEN WILL CLEAR AFTER 30 LINES OF DATA"), this), 2, 0);
    // How the last print went, in the window: a message box would take the
    // keyboard from the display.
    printState_ = new QLabel(this);
    printState_->setObjectName(QStringLiteral("Label4"));
    printState_->setWordWrap(true);
    printState_->setAlignment(Qt::AlignCenter);
    strip->addWidget(printState_, 0, 1, 3, 1);
    strip->setColumnStretch(1, 1);
    QAbstractButton* print = kit::button(this, "Command1", QStringLiteral("F8   Print Screen"));
    QAbstractButton* clear = kit::button(this, "Command2", QStringLiteral("Clear Screen"));
    strip->addWidget(print, 0, 2, 3, 1);
    strip->addWidget(clear, 0, 3, 3, 1);
    // The button prints as F8 does (with the port open).
    connect(print, &QAbstractButton::clicked, this, [this] {
        if (svc_.state.comopen)
            DOPRINT();
    });
    connect(clear, &QAbstractButton::clicked, this, &FullTermWindow::Command2_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(terminalDisplay_, 1);
    layout->addLayout(strip);
    setFocusProxy(terminalDisplay_);

    receiveTimer_ = new ReceiveTimer(svc_.link.port(), this);
    receiveTimer_->setObjectName(QStringLiteral("Timer1"));
    connect(receiveTimer_, &ReceiveTimer::timeout, this, &FullTermWindow::Timer1_Timer);

    // An activation clears the display only when it comes from the main window
    // (not back from this window's own message boxes or from another program).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        const bool fromMain = lastFocus_ && svc_.window && lastFocus_ == svc_.window->windowHandle();
        lastFocus_ = now;
        if (now && now == windowHandle())
            Form_Activate(fromMain);
    });
    Form_Load();
}

FullTermWindow::~FullTermWindow() = default;

QSize FullTermWindow::screenSize() const
{
    // 80 columns (79, and a caret pair begun in the last) and 30 lines of
    // the display's font, with its frame, its margins and room for a scroll bar.
    const QFontMetrics metrics(terminalDisplay_->font());
    const int margins = 2 * (terminalDisplay_->frameWidth() + qCeil(terminalDisplay_->document()->documentMargin()))
                        + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize display(Columns * metrics.horizontalAdvance(QLatin1Char('M')) + margins,
                        Lines * metrics.lineSpacing() + margins);
    const QMargins around = layout()->contentsMargins();
    const QSize rest = layout()->sizeHint() - terminalDisplay_->sizeHint();
    const QSize wanted(qMax(display.width() + around.left() + around.right(), layout()->sizeHint().width()),
                       display.height() + rest.height());
    // Within the screen, with room for the window's title bar and borders.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? wanted.boundedTo(shown->availableGeometry().size() - QSize(16, 48)) : wanted;
}

FullTermWindow* FullTermWindow::open(Services& services)
{
    // A window closed a moment ago is on its way out; a new one loads.
    FullTermWindow* w = nullptr;
    if (services.window) {
        for (FullTermWindow* c :
             services.window->findChildren<FullTermWindow*>(QStringLiteral("fullterm"), Qt::FindDirectChildrenOnly)) {
            if (!c->unloaded_)
                w = c;
        }
    }
    const bool loaded = w != nullptr;
    if (!w)
        w = new FullTermWindow(services, services.window);
    if (!loaded) {
        // Its size when no longer maximized: a whole screen of the terminal.
        w->resize(w->screenSize());
        w->showMaximized();
    } else if (w->isMinimized()) {
        // Back as it was before it was minimized (maximized or not).
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    } else {
        // An open window comes to the front as it is: its size stays.
        w->show();
    }
    w->raise();
    w->activateWindow();
    return w;
}

void FullTermWindow::Form_Load()
{
    keys_ = KeyboardState{};
    svc_.link.clearcomm();
    term_.clear(*display_);
    lastFocus_ = QGuiApplication::focusWindow();
    receiveTimer_->start();
}

void FullTermWindow::Form_Activate(bool fromMainWindow)
{
    svc_.state.screenactive = true;
    if (fromMainWindow) {
        term_.clear(*display_);
        showPrintState(QString());
    }
    terminalDisplay_->setFocus();
    receiveTimer_->kick();
}

void FullTermWindow::Form_Unload()
{
    unloaded_ = true;
    receiveTimer_->stop();
    svc_.state.screenactive = false;
    // The main window's receive tick runs again where it belongs.
    const int screen = svc_.state.cur_screen;
    if (svc_.timer3 && (screen == screencode::Terminal || screen == screencode::HardwareTest))
        svc_.timer3->start();
}

void FullTermWindow::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void FullTermWindow::Timer1_Timer()
{
    const State& st = svc_.state;
    if (!st.screenactive || !st.comopen)
        return;
    // A transfer or a poll started from the main window owns the line.
    if (st.lineBusy() || st.polling)
        return;
    const QByteArray burst = drainPort(svc_.link.port(), ReceiveSlice);
    if (!burst.isEmpty()) {
        display_->beginBurst();
        term_.drawReceived(burst, *display_);
        display_->endBurst();
    }
    if (svc_.link.port().bytesWaiting() > 0)
        receiveTimer_->kick();
}

void FullTermWindow::DOPRINT()
{
    // An empty transcript starts no job: no blank page, no file replaced.
    if (term_.screen_text().isEmpty()) {
        showPrintState(printtext::NothingToPrint);
    } else if (svc_.printer) {
        std::unique_ptr<Printer> job = svc_.printer();
        if (job && orv::DOPRINT(term_.screen_text(), *job)) {
            showPrintState(printtext::printed(job->target()));
        } else if (job) {
            showPrintState(QString());
            svc_.prompter.message(job->errorString());
        }
    }
    terminalDisplay_->setFocus();
}

void FullTermWindow::showPrintState(const QString& text)
{
    printState_->setText(text);
    printState_->setAccessibleName(text);
}

void FullTermWindow::Command2_Click()
{
    term_.clear(*display_);
    showPrintState(QString());
    terminalDisplay_->setFocus();
}

}  // namespace orv
