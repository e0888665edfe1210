/*
 * Lays out the PX settings page from tables and sends each group's values when its Set is clicked.
 * The constructor walks the tables with three helpers, which create the controls, store the ones a
 * Set needs in the members named by the table rows, and connect each Set to its click method.
 * Those members are therefore filled before a click can arrive. A click method reads its controls
 * at that moment, hands the values to a setup:: function and runs the result over svc.link.
 */
#include "config/ui/pxsetupscreen.h"

#include "config/pxgxplans.h"
#include "config/ui/datetimepanel.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

using namespace kit;

namespace {
// The parent owns the line and deletes it, so the caller only has to place it in a layout.
QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

using Self = PxSetupScreen;
// The rows of the screen's group tables: each control with the member that
// keeps it, where a Set reads it.
struct Field {
    const char* object;
    const char* label;
    int maxLength;
    bool digitsOnly;
    int widthChars;
    // Points to the screen member that receives the created field, which lets one loop over the
    // rows fill different members.
    QLineEdit* Self::*member;
};
struct Check {
    const char* object;
    const char* caption;
    QCheckBox* Self::*member;
};
// The two options of one setting, "on" first; startsOn: the one chosen at
// start-up. The Set reads the "on" one.
struct OnOff {
    const char* onObject;
    const char* onCaption;
    const char* offObject;
    const char* offCaption;
    bool startsOn;
    // Only this button is kept: the two exclude each other and one is chosen from the start, so an
    // unchecked "on" means off.
    QRadioButton* Self::*on;
};
struct SetButton {
    const char* object;
    const char* description;
    void (Self::*click)();
};
// A model's general parameters: its fields, its time stamping, the ID
// switches beside that, its Set.
struct General {
    const char* title;
    const char* object;
    std::initializer_list<Field> fields;
    OnOff stamping;
    std::initializer_list<Check> checks;
    SetButton set;
};
struct Setting {
    OnOff choice;
    SetButton set;
};
}  // namespace

PxSetupScreen::PxSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    const General generals[] = {
        {"Vorm PX General",
         "vormGroup",
         {{"Text21", "Record Length", 3, true, 5, &Self::vormRecordLength_},
          {"Text20", "Max Records", 5, true, 5, &Self::vormMaxRecords_}},
         {"Option6", "Time Stamping On", "Option10", "Time Stamping Off", true, &Self::vormStampingOn_},
         {},
         {"Command20", "Set Vorm PX General", &Self::Command20_Click}},
        {"Kelt PX General",
         "keltGeneralGroup",
         {{"Text19", "Record Length", 2, true, 5, &Self::keltRecordLength_}},
         {"Option12", "Time Stamping On", "Option11", "Time Stamping Off", true, &Self::keltStampingOn_},
         {{"Check1", "ID 1 On", &Self::keltId1On_}, {"Check2", "ID 2 On", &Self::keltId2On_}},
         {"Command72", "Set Kelt PX General", &Self::Command72_Click}},
    };
    // W takes the "on" side and PX the "off" side, so with startsOn false the page opens on PX and
    // wMode_ is unchecked.
    const OnOff mode{"Option36", "W", "Option37", "PX", false, &Self::wMode_};
    const SetButton modeSet{"Command80", "Set Mode", &Self::Command80_Click};
    // Kelt PX: three on/off settings, then the IDs.
    const Setting keltSettings[] = {
        {{"Option26", "RS232 Logging On", "Option15", "RS232 Logging Off", false, &Self::rs232LoggingOn_},
         {"Command73", "Set RS232 Logging", &Self::Command73_Click}},
        {{"Option27", "Duplicate Read On", "Option33", "Duplicate Read Off", false, &Self::duplicateReadOn_},
         {"Command74", "Set Duplicate Read", &Self::Command74_Click}},
        {{"Option35", "Comma Delimited On", "Option34", "Comma Delimited Off", false, &Self::commaDelimitedOn_},
         {"Command75", "Set Comma Delimited", &Self::Command75_Click}},
    };
    // Unlike the record lengths, the IDs are not limited to digits, which is why Command76_Click
    // takes them as text.
    const std::initializer_list<Field> keltIds = {
        {"Text22", "ID 1", 5, false, 6, &Self::keltId1_},
        {"Text23", "ID 2", 5, false, 6, &Self::keltId2_},
    };
    const SetButton idsSet{"Command76", "Set the IDs", &Self::Command76_Click};

    const auto addFields = [this](QWidget* owner, QFormLayout* form, std::initializer_list<Field> rows) {
        for (const Field& f : rows)
            this->*f.member =
                field(owner, form, f.object, QString::fromLatin1(f.label), f.maxLength, f.digitsOnly, f.widthChars);
    };
    const auto addOnOff = [this](QWidget* owner, const OnOff& o) {
        // Each setting needs its own button group. Radio buttons under one parent otherwise
        // exclude each other, and the three Kelt PX settings share one box, so choosing an option
        // of one would clear the choice made for another.
        auto* exclusive = new QButtonGroup(owner);
        QRadioButton* on = option(owner, exclusive, o.onObject, QString::fromLatin1(o.onCaption));
        QRadioButton* off = option(owner, exclusive, o.offObject, QString::fromLatin1(o.offCaption));
        (o.startsOn ? on : off)->setChecked(true);
        this->*o.on = on;
        return std::pair{on, off};
    };
    const auto addSet = [this](QWidget* owner, const SetButton& b) {
        QPushButton* w = button(owner, b.object, QStringLiteral("Set"), QString::fromLatin1(b.description));
        // The member function pointer is copied into the handler because b refers to a table local
        // to the constructor, which is gone by the time of a click.
        onCommand(w, [this, click = b.click] { (this->*click)(); });
        return w;
    };

    auto* left = new QVBoxLayout;
    for (const General& g : generals) {
        auto* box = group(this, QString::fromLatin1(g.title), g.object);
        auto* grid = new QGridLayout(box);
        auto* form = new QFormLayout;
        addFields(box, form, g.fields);
        grid->addLayout(form, 0, 0, 1, 2);
        const auto [on, off] = addOnOff(box, g.stamping);
        grid->addWidget(on, 1, 0);
        grid->addWidget(off, 2, 0);
        // Next free row of the right-hand column; row 0 is taken by the fields, which span both
        // columns.
        int row = 1;
        for (const Check& c : g.checks) {
            this->*c.member = check(box, c.object, QString::fromLatin1(c.caption));
            grid->addWidget(this->*c.member, row++, 1);
        }
        // The Set below the ID switches, or beside the last option without them.
        grid->addWidget(addSet(box, g.set), std::max(row, 2), 1, Qt::AlignRight);
        left->addWidget(box);
    }

    auto* modeBox = group(this, QStringLiteral("Mode"), "pxModeGroup");
    auto* modeLayout = new QHBoxLayout(modeBox);
    const auto [w, px] = addOnOff(modeBox, mode);
    modeLayout->addWidget(w);
    modeLayout->addWidget(px);
    // The Set beside the options it sends; the group's spare room after it.
    modeLayout->addSpacing(12);
    modeLayout->addWidget(addSet(modeBox, modeSet));
    modeLayout->addStretch();
    left->addWidget(modeBox);
    left->addStretch();

    auto* keltPx = group(this, QStringLiteral("Kelt PX"), "keltGroup");
    auto* keltPxLayout = new QGridLayout(keltPx);
    keltPxLayout->setVerticalSpacing(2);
    int row = 0;
    for (const Setting& s : keltSettings) {
        const auto [on, off] = addOnOff(keltPx, s.choice);
        QPushButton* set = addSet(keltPx, s.set);
        // A line goes above every setting but the first. The option pairs thus take rows 0-1, 3-4
        // and 6-7, the lines rows 2 and 5, and the loop ends with row at 8.
        if (row > 0)
            keltPxLayout->addWidget(rule(keltPx), row++, 0, 1, 2);
        keltPxLayout->addWidget(on, row, 0);
        // Spans the rows of both options, so the Set sits centred beside the pair.
        keltPxLayout->addWidget(set, row, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
        keltPxLayout->addWidget(off, row + 1, 0);
        row += 2;
    }
    // This line takes row 8. The ID form then spans rows 9 and 10, with Set beside it in row 9 and
    // Read in row 10.
    keltPxLayout->addWidget(rule(keltPx), row++, 0, 1, 2);
    auto* idForm = new QFormLayout;
    idForm->setHorizontalSpacing(8);
    idForm->setVerticalSpacing(6);
    addFields(keltPx, idForm, keltIds);
    keltPxLayout->addLayout(idForm, row, 0, 2, 1);
    keltPxLayout->addWidget(addSet(keltPx, idsSet), row, 1, Qt::AlignRight);
    // No command reads the IDs back, so this button stays unavailable.
    auto* command77 =
        button(keltPx, "Command77", QStringLiteral("Read"), QStringLiteral("Reading the IDs back is not available"));
    command77->setEnabled(false);
    keltPxLayout->addWidget(command77, row + 1, 1, Qt::AlignRight);

    auto* right = new QVBoxLayout;
    right->addWidget(keltPx);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->setSpacing(10);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    body()->addLayout(columns);

    // The names must come in the order of DateTimePanel::Names: current label, reader label, Set,
    // Read. The false is readChecksPresence.
    dateTime_ = new DateTimePanel(services, {"Label59", "Label61", "Command78", "Command79"}, false, this);
    body()->addWidget(dateTime_);
    body()->addStretch();
}

// Each Set reads its fields and runs its operation, which shows every message.

void PxSetupScreen::Command20_Click()
{
    // 99999 is the largest number five digits can make, so neither the three-digit record length
    // nor the five-digit record count can exceed it.
    runSetup(svc.link, setup::vormGeneral({fieldValue(vormRecordLength_, 99999), fieldValue(vormMaxRecords_, 99999),
                                           vormStampingOn_->isChecked()}));
}

void PxSetupScreen::Command72_Click()
{
    // The last three values are all booleans, so the compiler would not notice a swap: time
    // stamping comes first, then ID 1, then ID 2.
    runSetup(svc.link, setup::keltGeneral({fieldValue(keltRecordLength_, 99999), keltStampingOn_->isChecked(),
                                           isChecked(keltId1On_), isChecked(keltId2On_)}));
}

void PxSetupScreen::Command73_Click()
{
    runSetup(svc.link, setup::keltRs232Logging(rs232LoggingOn_->isChecked()));
}

void PxSetupScreen::Command74_Click()
{
    runSetup(svc.link, setup::keltDuplicateRead(duplicateReadOn_->isChecked()));
}

void PxSetupScreen::Command75_Click()
{
    runSetup(svc.link, setup::keltCommaDelimited(commaDelimitedOn_->isChecked()));
}

void PxSetupScreen::Command76_Click()
{
    // Passed on as typed, not turned into numbers, so letters and leading zeros survive: "007"
    // stays "007". An empty field passes an empty string.
    runSetup(svc.link, setup::keltIds(keltId1_->text(), keltId2_->text()));
}

void PxSetupScreen::Command80_Click()
{
    // True asks for W and false for PX, so a Set on the untouched page asks for PX.
    runSetup(svc.link, setup::pxMode(wMode_->isChecked()));
}

}  // namespace orv
