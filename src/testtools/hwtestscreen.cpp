/*
 * Builds the page of the hardware test: the buttons, the steps beside the received data, the delay
 * field and the profile line. The object names tie the parts together, since functionKey finds the
 * Start and Stop buttons by the names given to them in the constructor. Renaming a button there
 * means changing functionKey too.
 */
#include "testtools/hwtestscreen.h"

#include "widgets/fonts.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orv {

HwTestScreen::HwTestScreen(Services& services, QWidget* parent)
    : Screen(services, QStringLiteral("test"), QStringLiteral("W Hardware Test"), parent)
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(kit::button(this, "Command25", QStringLiteral("F1  Start")));
    buttons->addWidget(kit::button(this, "Command93", QStringLiteral("F2  Stop")));
    buttons->addWidget(kit::button(this, "Command19", QStringLiteral("Profiles")));
    buttons->addStretch(1);
    buttons->addWidget(kit::button(this, "Command94", QStringLiteral("Clear")));
    body()->addLayout(buttons);

    auto* grid = new QGridLayout;
    auto* stepsCaption = new QLabel(QStringLiteral("Test Steps"), this);
    label27_ = kit::valueLabel(this, "Label27", QStringLiteral("Test Steps"));
    label27_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label27_->setMinimumWidth(150);
    auto* dataCaption = new QLabel(QStringLiteral("Received Data"), this);
    text29_ = new QPlainTextEdit(this);
    text29_->setObjectName(QStringLiteral("Text29"));
    text29_->setAccessibleName(QStringLiteral("Received Data"));
    text29_->setReadOnly(true);
    // Each received line stays on one row and scrolls sideways when it is too long.
    text29_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text29_->setFont(fixedFont(QStringLiteral("Courier New"), 9.75));
    dataCaption->setBuddy(text29_);
    grid->addWidget(stepsCaption, 0, 0);
    grid->addWidget(dataCaption, 0, 1);
    grid->addWidget(label27_, 1, 0);
    grid->addWidget(text29_, 1, 1);
    // The spare width and height go to the cell of the received data, so the captions above keep
    // their size.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    body()->addLayout(grid, 1);

    auto* delayRow = new QHBoxLayout;
    auto* delayCaption = new QLabel(QStringLiteral("Continuous Test Delay"), this);
    text28_ = kit::lineField(this, "Text28", delayCaption->text(), 32767, false);
    text28_->setMaximumWidth(80);
    // Starts at 0, with which the test makes a single pass.
    text28_->setText(QStringLiteral("0"));
    delayCaption->setBuddy(text28_);
    delayRow->addWidget(delayCaption);
    delayRow->addWidget(text28_);
    delayRow->addStretch(1);
    body()->addLayout(delayRow);

    profileLabel_ = kit::valueLabel(this, "Label45(57)", QStringLiteral("Current Profile"));
    profileLabel_->setText(QStringLiteral("Current Profile:"));
    profileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(profileLabel_);
}

// The profile name is read from the shared state here and not in the constructor, so a profile
// changed in the meantime shows up. The delay field keeps its text.
void HwTestScreen::afterShow()
{
    text29_->clear();
    profileLabel_->setText(QStringLiteral("Current Profile:   ") + svc.state.testprofilefile);
}

// The keys go through the buttons, so a key and a click take the same path. Other keys do nothing
// here.
void HwTestScreen::functionKey(int key)
{
    if (key == Qt::Key_F1)
        clickButton(QStringLiteral("Command25"));
    else if (key == Qt::Key_F2)
        clickButton(QStringLiteral("Command93"));
}

}  // namespace orv
