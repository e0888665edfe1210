#include "config/ui/qnparamscreen.h"

#include "config/commands.h"
#include "config/setupplans.h"
#include "config/ui/datetimepanel.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

using namespace kit;

QnParamScreen::QnParamScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    // Set Mode: four options (none chosen at start-up) and the button.
    auto* modeBox = group(this, QStringLiteral("Set Mode"), "modeGroup");
    auto* modeGroup = new QButtonGroup(modeBox);
    auto* modeLayout = new QGridLayout(modeBox);
    option7_ = option(modeBox, modeGroup, "Option7", QStringLiteral("W Mode"));
    option8_ = option(modeBox, modeGroup, "Option8", QStringLiteral("QN Mode"));
    option9_ = option(modeBox, modeGroup, "Option9", QStringLiteral("QNR Mode"));
    option5_ = option(modeBox, modeGroup, "Option5", QStringLiteral("Accum Mode"));
    modeLayout->addWidget(option7_, 0, 0);
    modeLayout->addWidget(option8_, 0, 1);
    modeLayout->addWidget(option9_, 1, 0);
    modeLayout->addWidget(option5_, 1, 1);
    auto* command11 = button(modeBox, "Command11", QStringLiteral("Set Mode"));
    modeLayout->addWidget(command11, 2, 0, 1, 2, Qt::AlignLeft);

    // The two logging options: On / Off and a Set button on one row each.
    const auto onOffBox = [this](const QString& title, const char* object, const char* onName, const char* offName,
                                 const char* setName, QRadioButton*& on, QRadioButton*& off) {
        auto* box = group(this, title, object);
        auto* grp = new QButtonGroup(box);
        auto* row = new QHBoxLayout(box);
        on = option(box, grp, onName, QStringLiteral("On"));
        off = option(box, grp, offName, QStringLiteral("Off"));
        row->addWidget(on);
        row->addWidget(off);
        row->addStretch();
        auto* set = button(box, setName, QStringLiteral("Set"), QStringLiteral("Set ") + title);
        row->addWidget(set);
        return set;
    };
    auto* command15 = onOffBox(QStringLiteral("RS232 Logging (QN)"), "rs232LoggingGroup", "Option3", "Option4",
                               "Command15", option3_, option4_);
    auto* command16 = onOffBox(QStringLiteral("Bad Logging (QNR)"), "badLoggingGroup", "Option13", "Option14",
                               "Command16", option13_, option14_);
    // Start-up choices: RS-232 logging off, bad-read logging on.
    option4_->setChecked(true);
    option13_->setChecked(true);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(modeBox);
    leftColumn->addWidget(command15->parentWidget());
    leftColumn->addWidget(command16->parentWidget());

    // General: three digits-only fields and Set.
    auto* generalBox = group(this, QStringLiteral("General"), "generalGroup");
    auto* generalLayout = new QVBoxLayout(generalBox);
    auto* generalForm = new QFormLayout;
    text2_ = field(generalBox, generalForm, "Text2", QStringLiteral("Record Length"), 3, true, 5);
    svc.state.recordlength = text2_->text();
    connect(text2_, &QLineEdit::textChanged, this, [this](const QString& text) { svc.state.recordlength = text; });
    text3_ = field(generalBox, generalForm, "Text3", QStringLiteral("Relay Time"), 5, true, 5);
    text5_ = field(generalBox, generalForm, "Text5", QStringLiteral("Red Led Time"), 3, true, 5);
    generalLayout->addLayout(generalForm);
    auto* command2 = button(generalBox, "Command2", QStringLiteral("Set"), QStringLiteral("Set General"));
    generalLayout->addWidget(command2, 0, Qt::AlignLeft);

    // Password: any characters, nothing is sent.
    auto* passwordBox = group(this, QStringLiteral("Set/Change Password"), "passwordGroup");
    auto* passwordLayout = new QVBoxLayout(passwordBox);
    auto* passwordForm = new QFormLayout;
    text15_ = field(passwordBox, passwordForm, "Text15", QStringLiteral("Current Password"), 5, false);
    text16_ = field(passwordBox, passwordForm, "Text16", QStringLiteral("New Password"), 5, false);
    text15_->setEchoMode(QLineEdit::Password);
    text16_->setEchoMode(QLineEdit::Password);
    passwordLayout->addLayout(passwordForm);
    auto* command5 = button(passwordBox, "Command5", QStringLiteral("Set Password"));
    passwordLayout->addWidget(command5, 0, Qt::AlignLeft);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(generalBox);
    rightColumn->addWidget(passwordBox);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addLayout(leftColumn, 1);
    columns->addLayout(rightColumn, 1);
    body()->addLayout(columns);

    dateTime_ = new DateTimePanel(services, {"Label8", "Label10", "Command3", "Command6"}, true, this);
    body()->addWidget(dateTime_);
    body()->addStretch();

    onCommand(command11, [this] { Command11_Click(); });
    onCommand(command15, [this] { Command15_Click(); });
    onCommand(command16, [this] { Command16_Click(); });
    onCommand(command2, [this] { Command2_Click(); });
    onCommand(command5, [this] { Command5_Click(); });
}

QString QnParamScreen::recordLengthText() const
{
    return text2_->text();
}

void QnParamScreen::Command11_Click()
{
    std::optional<cmd::ReaderMode> mode;
    if (option7_->isChecked())
        mode = cmd::ReaderMode::W;
    else if (option8_->isChecked())
        mode = cmd::ReaderMode::QN;
    else if (option9_->isChecked())
        mode = cmd::ReaderMode::QNR;
    else if (option5_->isChecked())
        mode = cmd::ReaderMode::Accumulate;
    runSetup(svc.link, setup::qnMode(mode));
}

void QnParamScreen::Command15_Click()
{
    runSetup(svc.link, setup::rs232Logging(option3_->isChecked()));
}

void QnParamScreen::Command16_Click()
{
    runSetup(svc.link, setup::badLogging(option13_->isChecked()));
}

void QnParamScreen::Command2_Click()
{
    // A value that is not a whole number, or too big for any range, gets the
    // field's message like any value out of range.
    runSetup(svc.link,
             setup::qnGeneral({fieldValue(text2_, 99999), fieldValue(text3_, 99999), fieldValue(text5_, 99999)}));
}

void QnParamScreen::Command5_Click()
{
    svc.prompter.message(msg::NotOperational);
}

}  // namespace orv
