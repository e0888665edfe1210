#include "config/ui/symbologyscreen.h"

#include "config/commands.h"
#include "config/setupplans.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

using namespace kit;

namespace {
QList<bool> states(const QList<QCheckBox*>& boxes)
{
    QList<bool> out;
    for (const QCheckBox* b : boxes)
        out.append(isChecked(b));
    return out;
}
}  // namespace

SymbologyScreen::SymbologyScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    auto* barcodeBox = group(this, QStringLiteral("Barcode"), "barcodeGroup");
    auto* barcodeLayout = new QVBoxLayout(barcodeBox);
    for (const cmd::OnOff& s : cmd::symbologies()) {
        auto* c = check(barcodeBox, s.object, QString::fromLatin1(s.caption));
        symbologies_.append(c);
        barcodeLayout->addWidget(c);
    }
    auto* command81 = button(barcodeBox, "Command81", QStringLiteral("Set"), QStringLiteral("Set Barcode"));
    barcodeLayout->addWidget(command81, 0, Qt::AlignLeft);
    barcodeLayout->addStretch();

    auto* tracksBox = group(this, QStringLiteral("Magstripe"), "tracksGroup");
    tracksBox->setAccessibleName(QStringLiteral("Magstripe tracks"));
    auto* tracksLayout = new QVBoxLayout(tracksBox);
    auto* tracks = new QButtonGroup(tracksBox);
    option38_ = option(tracksBox, tracks, "Option38", QStringLiteral("Track 2"));
    option39_ = option(tracksBox, tracks, "Option39", QStringLiteral("Track 1"));
    option40_ = option(tracksBox, tracks, "Option40", QStringLiteral("Tracks 1/2"));
    tracksLayout->addWidget(option38_);
    tracksLayout->addWidget(option39_);
    tracksLayout->addWidget(option40_);
    auto* command82 = button(tracksBox, "Command82", QStringLiteral("Set"), QStringLiteral("Set Magstripe tracks"));
    tracksLayout->addWidget(command82, 0, Qt::AlignLeft);
    tracksLayout->addStretch();

    auto* optionsBox = group(this, QStringLiteral("Magstripe"), "trackOptionsGroup");
    optionsBox->setAccessibleName(QStringLiteral("Magstripe options"));
    auto* optionsLayout = new QVBoxLayout(optionsBox);
    for (const cmd::OnOff& s : cmd::trackOptions()) {
        auto* c = check(optionsBox, s.object, QString::fromLatin1(s.caption));
        trackOptions_.append(c);
        optionsLayout->addWidget(c);
    }
    auto* command85 = button(optionsBox, "Command85", QStringLiteral("Set"), QStringLiteral("Set Magstripe options"));
    optionsLayout->addWidget(command85, 0, Qt::AlignLeft);
    optionsLayout->addStretch();

    auto* magColumn = new QVBoxLayout;
    magColumn->addWidget(tracksBox);
    magColumn->addWidget(optionsBox);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addWidget(barcodeBox, 1);
    columns->addLayout(magColumn, 1);
    body()->addLayout(columns);
    body()->addStretch();

    onCommand(command81, [this] { Command81_Click(); });
    onCommand(command82, [this] { Command82_Click(); });
    onCommand(command85, [this] { Command85_Click(); });
}

void SymbologyScreen::Command81_Click()
{
    runSetup(svc.link, setup::symbologies(states(symbologies_)));
}

void SymbologyScreen::Command82_Click()
{
    cmd::Tracks choice = cmd::Tracks::Both;
    if (option38_->isChecked())
        choice = cmd::Tracks::Track2;
    else if (option39_->isChecked())
        choice = cmd::Tracks::Track1;
    runSetup(svc.link, setup::tracks(choice));
}

void SymbologyScreen::Command85_Click()
{
    runSetup(svc.link, setup::trackOptions(states(trackOptions_)));
}

}  // namespace orv
