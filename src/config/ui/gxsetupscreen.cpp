#include "config/ui/gxsetupscreen.h"

#include "config/pxgxplans.h"
#include "config/ui/datetimepanel.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

using namespace kit;

namespace {
using Self = GxSetupScreen;
// A group of the screen: its fields, then its check boxes, then its Set; each
// control with the member that keeps it for the Set to read.
struct Field {
    const char* object;
    const char* label;
    QLineEdit* Self::*member;
};
struct Check {
    const char* object;
    const char* caption;
    QCheckBox* Self::*member;
};
struct Group {
    const char* title;
    const char* object;
    std::initializer_list<Field> fields;
    std::initializer_list<Check> checks;
    const char* set;
    const char* setDescription;
    void (Self::*click)();
};
}  // namespace

GxSetupScreen::GxSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    const Group groups[] = {
        {"Age Settings",
         "ageGroup",
         {{"Text26", "Age 1", &Self::age1_}, {"Text27", "Age 2", &Self::age2_}},
         {},
         "Command91",
         "Set Age Settings",
         &Self::Command91_Click},
        {"General",
         "gxGeneralGroup",
         {},
         {{"Check17", "Logging On", &Self::loggingOn_}, {"Check16", "Print On", &Self::printOn_}},
         "Command90",
         "Set General",
         &Self::Command90_Click},
    };

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    for (const Group& g : groups) {
        auto* box = group(this, QString::fromLatin1(g.title), g.object);
        auto* layout = new QVBoxLayout(box);
        if (g.fields.size() > 0) {
            auto* form = new QFormLayout;
            for (const Field& f : g.fields)
                this->*f.member = field(box, form, f.object, QString::fromLatin1(f.label), 2, true, 4);
            layout->addLayout(form);
        }
        for (const Check& c : g.checks) {
            this->*c.member = check(box, c.object, QString::fromLatin1(c.caption));
            layout->addWidget(this->*c.member);
        }
        QPushButton* set = button(box, g.set, QStringLiteral("Set"), QString::fromLatin1(g.setDescription));
        onCommand(set, [this, click = g.click] { (this->*click)(); });
        layout->addWidget(set, 0, Qt::AlignLeft);
        layout->addStretch();
        columns->addWidget(box, 1);
    }
    body()->addLayout(columns);

    dateTime_ = new DateTimePanel(services, {"Label2", "Label3", "Command88", "Command89"}, true, this);
    body()->addWidget(dateTime_);
    body()->addStretch();
}

// Each Set reads its fields and runs its operation, which shows every message.

void GxSetupScreen::Command90_Click()
{
    runSetup(svc.link, setup::gxGeneral(isChecked(loggingOn_), isChecked(printOn_)));
}

void GxSetupScreen::Command91_Click()
{
    // Both ages are taken before anything is sent; an empty field sends 00,
    // as empty two-digit fields do elsewhere.
    runSetup(svc.link, setup::gxAges(fieldValue(age1_, 99), fieldValue(age2_, 99)));
}

}  // namespace orv
