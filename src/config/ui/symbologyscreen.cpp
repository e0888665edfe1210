/*
 * Lays out a settings page in two columns and turns each group's Set click into one setup run. The
 * constructor builds the groups from the command tables and keeps pointers to the check boxes and
 * radio buttons; a click handler reads those widgets back at that moment and passes their values
 * to runSetup with svc.link. No copy of the settings is held besides the widgets. Values are
 * matched to commands by position alone, so the check box lists must stay in table order.
 */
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
// Entry i of the result is the state of boxes[i], unchecked boxes included, so the length and
// order match the table the boxes were built from.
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
    // A group: its title, object and accessible names, its controls in a
    // column and its Set button below them.
    struct Group {
        const char* title;
        const char* object;
        const char* accessibleName;  ///< nullptr: the title
        const char* setObject;
        // A pointer to member, so that one builder can connect a different handler for each group.
        void (SymbologyScreen::*click)();
    };
    const Group barcode{"Barcode", "barcodeGroup", nullptr, "Command81", &SymbologyScreen::Command81_Click};
    // This group and the next share the title "Magstripe", so each has an accessible name of its
    // own; it also tells their buttons apart, as "Set Magstripe tracks" and "Set Magstripe
    // options".
    const Group tracks{"Magstripe", "tracksGroup", "Magstripe tracks", "Command82", &SymbologyScreen::Command82_Click};
    const Group options{"Magstripe", "trackOptionsGroup", "Magstripe options", "Command85",
                        &SymbologyScreen::Command85_Click};
    // The tracks read: one choice.
    struct Choice {
        const char* object;
        const char* caption;
        // Where the new button is stored, which lets one loop fill three separate members.
        QRadioButton* SymbologyScreen::*member;
    };
    const Choice trackChoices[] = {
        {"Option38", "Track 2", &SymbologyScreen::track2_},
        {"Option39", "Track 1", &SymbologyScreen::track1_},
        {"Option40", "Tracks 1/2", &SymbologyScreen::bothTracks_},
    };

    // Builds a group around fill, which adds its controls to the column.
    const auto makeGroup = [this](const Group& g, const auto& fill) {
        auto* box = group(this, QString::fromLatin1(g.title), g.object);
        const QString name = QString::fromLatin1(g.accessibleName ? g.accessibleName : g.title);
        if (g.accessibleName)
            box->setAccessibleName(name);
        auto* column = new QVBoxLayout(box);
        // The controls are created before the Set button, so they stand above it and come before
        // it in Qt's default Tab order.
        fill(box, column);
        auto* set = button(box, g.setObject, QStringLiteral("Set"), QStringLiteral("Set ") + name);
        // click is copied out of g: the Group objects are locals of the constructor and are gone
        // by the time the button is pressed.
        onCommand(set, [this, click = g.click] { (this->*click)(); });
        column->addWidget(set, 0, Qt::AlignLeft);
        // Takes up the spare height, so the controls stay at the top of a box that is stretched.
        column->addStretch();
        return box;
    };
    // A check box for each on/off command of a table, in sending order.
    const auto checks = [](const QList<cmd::OnOff>& table, QList<QCheckBox*>& boxes) {
        // Both are held by reference, so the returned function must run before the expression that
        // made it ends; makeGroup calls it at once and does not store it.
        return [&table, &boxes](QWidget* box, QVBoxLayout* column) {
            for (const cmd::OnOff& s : table) {
                auto* c = check(box, s.object, QString::fromLatin1(s.caption));
                boxes.append(c);
                column->addWidget(c);
            }
        };
    };

    QGroupBox* barcodeBox = makeGroup(barcode, checks(cmd::symbologies(), symbologies_));
    QGroupBox* tracksBox = makeGroup(tracks, [&](QWidget* box, QVBoxLayout* column) {
        auto* exclusive = new QButtonGroup(box);
        for (const Choice& c : trackChoices) {
            // Reads as this->*(c.member): for Option38 the new button is stored in track2_.
            this->*c.member = option(box, exclusive, c.object, QString::fromLatin1(c.caption));
            column->addWidget(this->*c.member);
        }
    });
    QGroupBox* optionsBox = makeGroup(options, checks(cmd::trackOptions(), trackOptions_));

    auto* magColumn = new QVBoxLayout;
    magColumn->addWidget(tracksBox);
    magColumn->addWidget(optionsBox);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    // Equal stretch factors share the spare width evenly between the two columns.
    columns->addWidget(barcodeBox, 1);
    columns->addLayout(magColumn, 1);
    body()->addLayout(columns);
    body()->addStretch();
}

void SymbologyScreen::Command81_Click()
{
    runSetup(svc.link, setup::symbologies(states(symbologies_)));
}

void SymbologyScreen::Command82_Click()
{
    // Tracks 1/2, or none chosen: both.
    cmd::Tracks choice = cmd::Tracks::Both;
    // bothTracks_ needs no test: when it is checked, neither branch is taken and Both stands.
    if (track2_->isChecked())
        choice = cmd::Tracks::Track2;
    else if (track1_->isChecked())
        choice = cmd::Tracks::Track1;
    runSetup(svc.link, setup::tracks(choice));
}

void SymbologyScreen::Command85_Click()
{
    runSetup(svc.link, setup::trackOptions(states(trackOptions_)));
}

}  // namespace orv
