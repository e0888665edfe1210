#include "testtools/termscreen.h"

#include "widgets/fonts.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orv {

namespace {
QPlainTextEdit* makeBox(QWidget* parent, const char* name, const QString& label, QVBoxLayout* into)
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
    text7_ = makeBox(this, "Text7", QStringLiteral("Terminal"), body());
    text1_ = makeBox(this, "Text1", QStringLiteral("Reader"), body());
    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);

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
}

void TermScreen::afterShow()
{
    svc.link.setnetaddr();
}

}  // namespace orv
