/*
 * Builds a terminal from two stacked text boxes and keeps its two directions apart. Keys pressed
 * in the upper box go through TerminalKeys, which writes them to the link and hands back the text
 * to show; received bytes reach the lower box by the timer tick. Showing the screen refreshes the
 * address before typing starts.
 */
#include "testtools/ui/termscreen.h"

#include "link/receivetimer.h"
#include "testtools/ui/fullterm.h"
#include "testtools/ui/receivebox.h"
#include "testtools/ui/terminalkeys.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {
// The box alone gets a stretch factor, so two of these share the spare height equally while their
// captions keep their own.
ReceiveBox* makeBox(QWidget* parent, const char* name, const QString& label, QVBoxLayout* into)
{
    auto* caption = new QLabel(label, parent);
    auto* box = new ReceiveBox(QString::fromLatin1(name), label, parent);
    caption->setBuddy(box);
    into->addWidget(caption);
    into->addWidget(box, 1);
    return box;
}
}  // namespace

TermScreen::TermScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    // The typing and receive boxes take the room the window gives.
    growWithWindow();
    typingBox_ = makeBox(this, "Text7", QStringLiteral("Terminal"), body());
    readerBox_ = makeBox(this, "Text1", QStringLiteral("Reader"), body());
    readerBox_->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The typing box becomes the parent of the key filter and deletes it, so no pointer is kept
    // here.
    auto* keys = new TerminalKeys(svc.state, Echo::Embedded, svc, typingBox_);
    connect(keys, &TerminalKeys::typed, typingBox_, &ReceiveBox::appendText);

    auto* row = new QHBoxLayout;
    auto* help = new QVBoxLayout;
    help->addWidget(new QLabel(QStringLiteral("F9 = NULL"), this));
    help->addWidget(new QLabel(QStringLiteral("F10 = READER ADDRESS"), this));
    row->addLayout(help);
    row->addStretch(1);
    struct Button {
        const char* object;
        const char* caption;
        void (TermScreen::*handler)();
    };
    const Button buttons[] = {{"Command13", "Clear Screen", &TermScreen::Command13_Click},
                              {"Command21", "Full  Screen", &TermScreen::Command21_Click},
                              {"Command26", "Print", &TermScreen::Command26_Click}};
    for (const Button& b : buttons) {
        QPushButton* w = kit::button(this, b.object, QLatin1String(b.caption));
        // The handler is copied into the lambda, since the table is gone once the constructor
        // returns.
        onClick(w, [this, h = b.handler] { (this->*h)(); });
        row->addWidget(w);
    }
    body()->addLayout(row);

    if (svc.timer3)
        connect(svc.timer3, &ReceiveTimer::timeout, this, &TermScreen::Timer3_Timer);
}

// The connection outlasts each showing of the screen, so the slot itself checks whose tick it is.
void TermScreen::Timer3_Timer()
{
    // While W Hardware Test is shown the tick is its display's.
    if (svc.state.cur_screen != screencode::HardwareTest)
        readerBox_->receiveTick(svc);
}

void TermScreen::afterShow()
{
    svc.link.setnetaddr();
    typingBox_->setFocus();
}

void TermScreen::Command13_Click()
{
    // Bytes still waiting on the port are not dropped; they appear at a later tick.
    typingBox_->clear();
    readerBox_->clear();
}

void TermScreen::Command21_Click()
{
    FullTermWindow::open(svc);
}

void TermScreen::Command26_Click()
{
    svc.prompter.message(QStringLiteral("Function currently disabled - use full screen mode"));
}

}  // namespace orv
