#include "config/ui/gxsetupscreen.h"

#include "config/commands.h"
#include "config/setupsend.h"
#include "config/ui/datetimepanel.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

using namespace kit;

GxSetupScreen::GxSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    auto* ageBox = group(this, QStringLiteral("Age Settings"), "ageGroup");
    auto* ageLayout = new QVBoxLayout(ageBox);
    auto* ageForm = new QFormLayout;
    text26_ = field(ageBox, ageForm, "Text26", QStringLiteral("Age 1"), 2, true, 4);
    text27_ = field(ageBox, ageForm, "Text27", QStringLiteral("Age 2"), 2, true, 4);
    ageLayout->addLayout(ageForm);
    auto* command91 = button(ageBox, "Command91", QStringLiteral("Set"), QStringLiteral("Set Age Settings"));
    ageLayout->addWidget(command91, 0, Qt::AlignLeft);
    ageLayout->addStretch();

    auto* generalBox = group(this, QStringLiteral("General"), "gxGeneralGroup");
    auto* generalLayout = new QVBoxLayout(generalBox);
    check17_ = check(generalBox, "Check17", QStringLiteral("Logging On"));
    check16_ = check(generalBox, "Check16", QStringLiteral("Print On"));
    generalLayout->addWidget(check17_);
    generalLayout->addWidget(check16_);
    auto* command90 = button(generalBox, "Command90", QStringLiteral("Set"), QStringLiteral("Set General"));
    generalLayout->addWidget(command90, 0, Qt::AlignLeft);
    generalLayout->addStretch();

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addWidget(ageBox, 1);
    columns->addWidget(generalBox, 1);
    body()->addLayout(columns);

    dateTime_ = new DateTimePanel(services, {"Label2", "Label3", "Command88", "Command89"}, true, this);
    body()->addWidget(dateTime_);
    body()->addStretch();

    onCommand(command90, [this] { Command90_Click(); });
    onCommand(command91, [this] { Command91_Click(); });
}

void GxSetupScreen::Command90_Click()
{
    sendSteps(svc.link, svc.state, cmd::gxGeneral(isChecked(check17_), isChecked(check16_)));
}

void GxSetupScreen::Command91_Click()
{
    // Both ages are taken before anything is sent; an empty field sends 00,
    // as empty two-digit fields do elsewhere.
    const auto age1 = fieldValue(text26_, 99);
    const auto age2 = fieldValue(text27_, 99);
    if (!age1) {
        svc.prompter.message(msg::Age1);
        return;
    }
    if (!age2) {
        svc.prompter.message(msg::Age2);
        return;
    }
    sendSteps(svc.link, svc.state, cmd::gxAges(int(*age1), int(*age2)));
}

}  // namespace orv
