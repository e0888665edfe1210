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
    text7_ = makeBox(this, "Text7", QStringLiteral("Terminal"), body());
    text1_ = makeBox(this, "Text1", QStringLiteral("Reader"), body());
    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* keys = new TerminalKeys(svc.state, Echo::Embedded, svc, text7_);
    connect(keys, &TerminalKeys::typed, text7_, &ReceiveBox::appendText);

    auto* row = new QHBoxLayout;
    auto* help = new QVBoxLayout;
    help->addWidget(new QLabel(QStringLiteral("F9 = NULL"), this));
    help->addWidget(new QLabel(QStringLiteral("F10 = READER ADDRESS"), this));
    row->addLayout(help);
    row->addStretch(1);
    auto* clear = kit::button(this, "Command13", QStringLiteral("Clear Screen"));
    auto* full = kit::button(this, "Command21", QStringLiteral("Full  Screen"));
    auto* print = kit::button(this, "Command26", QStringLiteral("Print"));
    row->addWidget(clear);
    row->addWidget(full);
    row->addWidget(print);
    body()->addLayout(row);
    connect(clear, &QAbstractButton::clicked, this, &TermScreen::Command13_Click);
    connect(full, &QAbstractButton::clicked, this, &TermScreen::Command21_Click);
    connect(print, &QAbstractButton::clicked, this, &TermScreen::Command26_Click);

    if (svc.timer3)
        connect(svc.timer3, &ReceiveTimer::timeout, this, &TermScreen::Timer3_Timer);
}

void TermScreen::Timer3_Timer()
{
    // While W Hardware Test is shown the tick is its display's.
    if (svc.state.cur_screen != screencode::HardwareTest)
        text1_->receiveTick(svc);
}

void TermScreen::afterShow()
{
    svc.link.setnetaddr();
    text7_->setFocus();
}

void TermScreen::Command13_Click()
{
    text7_->clear();
    text1_->clear();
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
