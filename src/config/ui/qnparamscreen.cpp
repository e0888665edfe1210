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

namespace {
// One control of a group, with the member that keeps it.
template <class W>
struct Control {
    const char* object;
    const char* caption;
    W* QnParamScreen::*member;
};
using Choice = Control<QRadioButton>;
// An entry field: at most maxLength characters, widthChars wide (0: maxLength).
struct Entry {
    Control<QLineEdit> control;
    int maxLength;
    bool digitsOnly;
    int widthChars;
    bool secret;  ///< shown as dots
};
// A group's Set button and what it does.
struct SetButton {
    const char* object;
    const char* caption;
    const char* description;  ///< beyond the caption; nullptr: none
    void (QnParamScreen::*click)();
};
// On and Off on one row, the Set button at its right.
struct OnOffGroup {
    const char* title;
    const char* object;
    Choice on;
    Choice off;
    SetButton set;
};
// Labelled fields, the Set button below them.
struct FormGroup {
    const char* title;
    const char* object;
    std::initializer_list<Entry> fields;
    SetButton set;
};
}  // namespace

QnParamScreen::QnParamScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    // Set Mode: four options in two columns (none chosen at start-up), the
    // button below them.
    const Choice modes[] = {
        {"Option7", "W Mode", &QnParamScreen::wMode_},
        {"Option8", "QN Mode", &QnParamScreen::qnMode_},
        {"Option9", "QNR Mode", &QnParamScreen::qnrMode_},
        {"Option5", "Accum Mode", &QnParamScreen::accumMode_},
    };
    const SetButton setMode{"Command11", "Set Mode", nullptr, &QnParamScreen::Command11_Click};
    const OnOffGroup loggings[] = {
        {"RS232 Logging (QN)",
         "rs232LoggingGroup",
         {"Option3", "On", &QnParamScreen::rs232LoggingOn_},
         {"Option4", "Off", &QnParamScreen::rs232LoggingOff_},
         {"Command15", "Set", "Set RS232 Logging (QN)", &QnParamScreen::Command15_Click}},
        {"Bad Logging (QNR)",
         "badLoggingGroup",
         {"Option13", "On", &QnParamScreen::badLoggingOn_},
         {"Option14", "Off", &QnParamScreen::badLoggingOff_},
         {"Command16", "Set", "Set Bad Logging (QNR)", &QnParamScreen::Command16_Click}},
    };
    // General: digits only. Password: any characters; nothing is sent.
    const FormGroup forms[] = {
        {"General",
         "generalGroup",
         {{{"Text2", "Record Length", &QnParamScreen::recordLength_}, 3, true, 5, false},
          {{"Text3", "Relay Time", &QnParamScreen::relayTime_}, 5, true, 5, false},
          {{"Text5", "Red Led Time", &QnParamScreen::redLedTime_}, 3, true, 5, false}},
         {"Command2", "Set", "Set General", &QnParamScreen::Command2_Click}},
        {"Set/Change Password",
         "passwordGroup",
         {{{"Text15", "Current Password", &QnParamScreen::currentPassword_}, 5, false, 0, true},
          {{"Text16", "New Password", &QnParamScreen::newPassword_}, 5, false, 0, true}},
         {"Command5", "Set Password", nullptr, &QnParamScreen::Command5_Click}},
    };

    const auto setButton = [this](QWidget* box, const SetButton& b) {
        auto* w = button(box, b.object, QString::fromLatin1(b.caption),
                         b.description ? QString::fromLatin1(b.description) : QString());
        onCommand(w, [this, click = b.click] { (this->*click)(); });
        return w;
    };
    const auto choice = [this](QWidget* box, QButtonGroup* grp, const Choice& c) {
        return this->*c.member = option(box, grp, c.object, QString::fromLatin1(c.caption));
    };

    auto* leftColumn = new QVBoxLayout;
    auto* modeBox = group(this, QStringLiteral("Set Mode"), "modeGroup");
    auto* modeGroup = new QButtonGroup(modeBox);
    auto* modeLayout = new QGridLayout(modeBox);
    int i = 0;
    for (const Choice& c : modes) {
        modeLayout->addWidget(choice(modeBox, modeGroup, c), i / 2, i % 2);
        ++i;
    }
    modeLayout->addWidget(setButton(modeBox, setMode), 2, 0, 1, 2, Qt::AlignLeft);
    leftColumn->addWidget(modeBox);

    for (const OnOffGroup& g : loggings) {
        auto* box = group(this, QString::fromLatin1(g.title), g.object);
        auto* grp = new QButtonGroup(box);
        auto* row = new QHBoxLayout(box);
        row->addWidget(choice(box, grp, g.on));
        row->addWidget(choice(box, grp, g.off));
        // The Set beside the options it sends; the group's spare room after it.
        row->addSpacing(12);
        row->addWidget(setButton(box, g.set));
        row->addStretch();
        leftColumn->addWidget(box);
    }
    // Start-up choices: RS-232 logging off, bad-read logging on.
    rs232LoggingOff_->setChecked(true);
    badLoggingOn_->setChecked(true);

    auto* rightColumn = new QVBoxLayout;
    for (const FormGroup& g : forms) {
        auto* box = group(this, QString::fromLatin1(g.title), g.object);
        auto* layout = new QVBoxLayout(box);
        auto* form = new QFormLayout;
        for (const Entry& e : g.fields) {
            QLineEdit* f = field(box, form, e.control.object, QString::fromLatin1(e.control.caption), e.maxLength,
                                 e.digitsOnly, e.widthChars);
            if (e.secret)
                f->setEchoMode(QLineEdit::Password);
            this->*e.control.member = f;
        }
        layout->addLayout(form);
        layout->addWidget(setButton(box, g.set), 0, Qt::AlignLeft);
        rightColumn->addWidget(box);
    }
    // The access list download takes its record size from the field as it
    // stands, whether or not Set was clicked.
    svc.state.recordlength = recordLength_->text();
    connect(recordLength_, &QLineEdit::textChanged, this,
            [this](const QString& text) { svc.state.recordlength = text; });

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addLayout(leftColumn, 1);
    columns->addLayout(rightColumn, 1);
    body()->addLayout(columns);

    dateTime_ = new DateTimePanel(services, {"Label8", "Label10", "Command3", "Command6"}, true, this);
    body()->addWidget(dateTime_);
    body()->addStretch();
}

QString QnParamScreen::recordLengthText() const
{
    return recordLength_->text();
}

void QnParamScreen::Command11_Click()
{
    std::optional<cmd::ReaderMode> mode;
    if (wMode_->isChecked())
        mode = cmd::ReaderMode::W;
    else if (qnMode_->isChecked())
        mode = cmd::ReaderMode::QN;
    else if (qnrMode_->isChecked())
        mode = cmd::ReaderMode::QNR;
    else if (accumMode_->isChecked())
        mode = cmd::ReaderMode::Accumulate;
    runSetup(svc.link, setup::qnMode(mode));
}

void QnParamScreen::Command15_Click()
{
    runSetup(svc.link, setup::rs232Logging(rs232LoggingOn_->isChecked()));
}

void QnParamScreen::Command16_Click()
{
    runSetup(svc.link, setup::badLogging(badLoggingOn_->isChecked()));
}

void QnParamScreen::Command2_Click()
{
    // A value that is not a whole number, or too big for any range, gets the
    // field's message like any value out of range.
    runSetup(svc.link, setup::qnGeneral({fieldValue(recordLength_, 99999), fieldValue(relayTime_, 99999),
                                         fieldValue(redLedTime_, 99999)}));
}

void QnParamScreen::Command5_Click()
{
    svc.prompter.message(msg::NotOperational);
}

}  // namespace orv
