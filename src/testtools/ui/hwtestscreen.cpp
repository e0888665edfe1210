#include "testtools/ui/hwtestscreen.h"

#include "link/receivetimer.h"
#include "testtools/hardwaretest.h"
#include "testtools/ui/profileeditor.h"
#include "testtools/ui/receivebox.h"
#include "text/numbers.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

HwTestScreen::HwTestScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    auto* buttons = new QHBoxLayout;
    QPushButton* start = kit::button(this, "Command25", QStringLiteral("F1  Start"));
    QPushButton* stop = kit::button(this, "Command93", QStringLiteral("F2  Stop"));
    QPushButton* profiles = kit::button(this, "Command19", QStringLiteral("Profiles"));
    QPushButton* clear = kit::button(this, "Command94", QStringLiteral("Clear"));
    buttons->addWidget(start);
    buttons->addWidget(stop);
    buttons->addWidget(profiles);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    body()->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, [this] { Command25_Click(); });
    connect(stop, &QPushButton::clicked, this, [this] { Command93_Click(); });
    connect(profiles, &QPushButton::clicked, this, [this] { Command19_Click(); });
    connect(clear, &QPushButton::clicked, this, [this] { Command94_Click(); });

    auto* grid = new QGridLayout;
    auto* stepsCaption = new QLabel(QStringLiteral("Test Steps"), this);
    label27_ = kit::valueLabel(this, "Label27", QStringLiteral("Test Steps"));
    label27_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label27_->setMinimumWidth(150);
    auto* dataCaption = new QLabel(QStringLiteral("Received Data"), this);
    text29_ = new ReceiveBox(QStringLiteral("Text29"), QStringLiteral("Received Data"), this);
    text29_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text29_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text29_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dataCaption->setBuddy(text29_);
    grid->addWidget(stepsCaption, 0, 0);
    grid->addWidget(dataCaption, 0, 1);
    grid->addWidget(label27_, 1, 0);
    grid->addWidget(text29_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    body()->addLayout(grid, 1);

    auto* delayRow = new QHBoxLayout;
    auto* delayCaption = new QLabel(QStringLiteral("Continuous Test Delay"), this);
    text28_ = kit::lineField(this, "Text28", delayCaption->text(), 32767, false);
    text28_->setMaximumWidth(80);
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

    if (svc.timer3)
        connect(svc.timer3, &ReceiveTimer::timeout, this, &HwTestScreen::Timer3_Timer);
}

void HwTestScreen::Timer3_Timer()
{
    if (svc.state.cur_screen == screencode::HardwareTest)
        text29_->receiveTick(svc);
}

QString HwTestScreen::profileCaption(const QString& path)
{
    return QStringLiteral("Current Profile:   ") + path;
}

void HwTestScreen::showProfile()
{
    profileLabel_->setText(profileCaption(svc.state.testprofilefile));
    profileLabel_->repaint();
}

void HwTestScreen::afterShow()
{
    text29_->clear();
    showProfile();
}

void HwTestScreen::functionKey(int key)
{
    if (key == Qt::Key_F1)
        clickButton(QStringLiteral("Command25"));
    else if (key == Qt::Key_F2)
        clickButton(QStringLiteral("Command93"));
}

void HwTestScreen::Command25_Click()
{
    State& st = svc.state;
    // One test at a time, and none while another exchange holds the line.
    if (running_ || st.lineBusy() || st.polling)
        return;
    const auto delay = fieldNumber(text28_->text().trimmed(), profile::MaxMs);
    if (!delay) {
        svc.prompter.message(profile::BadDelay);
        return;
    }
    st.test_delay = int(*delay);
    st.test_stop = false;
    label27_->clear();
    hardtest();
}

void HwTestScreen::hardtest()
{
    State& st = svc.state;
    if (!svc.link.checkcom())
        return;
    showProfile();
    if (!svc.link.setnetaddr())
        return;
    QString problem;
    const std::optional<profile::Profile> p = profile::load(st.testprofilefile, &problem);
    if (!p) {
        svc.prompter.message(problem);
        return;
    }
    if (const int step = profile::badWaitStep(*p)) {
        svc.prompter.message(profile::badWait(step));
        return;
    }

    const QPointer<HwTestScreen> self(this);
    HardwareTest::Hooks hooks;
    hooks.stopRequested = [&st] { return st.test_stop; };
    hooks.passStarted = [self] {
        if (self) {
            self->label27_->clear();
            self->text29_->clear();
        }
    };
    hooks.step = [self](const QByteArray& caption) {
        if (self) {
            self->label27_->setText(self->label27_->text() + QString::fromLatin1(caption) + QLatin1Char('\n'));
            self->label27_->repaint();
        }
    };
    hooks.stepDone = [self] {
        if (self)
            self->text29_->viewport()->update();
    };
    running_ = true;
    HardwareTest(st, svc.link, std::move(hooks)).run(*p, st.test_delay);
    if (self)
        running_ = false;
}

void HwTestScreen::Command93_Click()
{
    svc.state.test_stop = true;
}

void HwTestScreen::Command94_Click()
{
    text29_->clear();
}

void HwTestScreen::Command19_Click()
{
    Command93_Click();
    if (!editor_) {
        editor_ = new ProfileEditor(svc, svc.window ? svc.window : this);
        connect(editor_, &ProfileEditor::profileChosen, this, [this] { showProfile(); });
    }
    editor_->showEditor();
}

}  // namespace orv
