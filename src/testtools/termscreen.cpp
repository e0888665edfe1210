/*
 * Lays out a typing box, a receive box and a row of buttons, and on a tick of the shared timer
 * moves what has arrived at the port into a receive box. The tick picks its target by the current
 * screen: the box here, or the one named Text29 when the hardware test is showing. Nothing is read
 * while the port is closed or the full-screen terminal is active.
 */
#include "testtools/termscreen.h"

#include "link/receivetimer.h"
#include "testtools/receivebox.h"

#include "widgets/fonts.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orv {

namespace {
// Only the box gets stretch, so the caption above it keeps its height; the reader box is added
// with the same stretch, and the two share spare height equally.
QPlainTextEdit* makeTypingBox(QWidget* parent, const char* name, const QString& label, QVBoxLayout* into)
{
    auto* caption = new QLabel(label, parent);
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(label);
    box->setFont(fixedFont(QStringLiteral("Courier New"), 9.75));
    caption->setBuddy(box);
    into->addWidget(caption);
    into->addWidget(box, 1);
    return box;
}
}  // namespace

TermScreen::TermScreen(Services& services, QWidget* parent)
    : Screen(services, QStringLiteral("term"), QStringLiteral("Terminal Mode"), parent)
{
    text7_ = makeTypingBox(this, "Text7", QStringLiteral("Terminal"), body());
    auto* readerCaption = new QLabel(QStringLiteral("Reader"), this);
    text1_ = new ReceiveBox(QStringLiteral("Text1"), QStringLiteral("Reader"), this);
    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    readerCaption->setBuddy(text1_);
    body()->addWidget(readerCaption);
    body()->addWidget(text1_, 1);

    auto* row = new QHBoxLayout;
    auto* help = new QVBoxLayout;
    help->addWidget(new QLabel(QStringLiteral("F9 = NULL"), this));
    help->addWidget(new QLabel(QStringLiteral("F10 = READER ADDRESS"), this));
    row->addLayout(help);
    row->addStretch(1);
    row->addWidget(kit::button(this, "Command13", QStringLiteral("Clear Screen")));
    row->addWidget(kit::button(this, "Command21", QStringLiteral("Full  Screen")));
    row->addWidget(kit::button(this, "Command26", QStringLiteral("Print")));
    body()->addLayout(row);

    if (svc.timer3)
        connect(svc.timer3, &ReceiveTimer::timeout, this, &TermScreen::Timer3_Timer);
}

void TermScreen::Timer3_Timer()
{
    const State& st = svc.state;
    // The full-screen window drains the same port while it is active; reading here too would split
    // one reply between two displays.
    if (!st.comopen || st.screenactive)
        return;
    ReceiveBox* target = text1_;
    if (st.cur_screen == screencode::HardwareTest) {
        Screen* test = svc.screen ? svc.screen(QStringLiteral("test")) : nullptr;
        auto* text29 = test ? test->findChild<ReceiveBox*>(QStringLiteral("Text29")) : nullptr;
        // Returning before drainPort means this tick takes no bytes when there is no box to put
        // them in.
        if (!text29)
            return;
        target = text29;
    }
    // One tick drains everything that has arrived, in one append.
    target->appendReceived(drainPort(svc.link.port()));
}

void TermScreen::afterShow()
{
    svc.link.setnetaddr();
}

}  // namespace orv
