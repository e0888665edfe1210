#include "config/ui/wsetupscreen.h"

#include "config/setupplans.h"

#include "widgets/kit.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

const cmd::WSetupButton& entry(const char* object)
{
    return cmd::buttonNamed(cmd::wsetupButtons(), object);
}

// A group of the screen: its rows, each one or more buttons side by side.
struct Group {
    const char* title;
    const char* object;
    std::initializer_list<std::initializer_list<const char*>> rows;
};

// Two columns of groups, each read top to bottom (also the Tab order). The
// field of a button stands beside it, at the right of its group.
const std::initializer_list<Group> columnGroups[2] = {
    {
        {"Sense Inputs", "senseGroup", {{"Command42", "Command46"}, {"Command44"}, {"Command43"}}},
        {"Keyboard", "keyboardGroup", {{"Command45"}, {"Command47"}, {"Command48"}}},
        {"Power Up LEDs", "powerUpGroup", {{"Command49"}, {"Command50"}, {"Command51"}, {"Command52"}}},
        {"Good Read LEDs", "goodReadLedGroup", {{"Command53"}, {"Command54"}, {"Command55"}, {"Command56"}}},
    },
    {
        {"Good Read Relay", "relayGroup", {{"Command57"}, {"Command58"}}},
        {"Good Read Speaker", "speakerGroup", {{"Command59"}, {"Command60"}}},
        {"Address and Terminator", "addressGroup", {{"Command61"}, {"Command62"}, {"Command63"}}},
        {"Data Format", "dataFormatGroup", {{"Command64", "Command65"}, {"Command66"}}},
        {"Baud Rate", "baudGroup", {{"Command67", "Command68"}, {"Command69", "Command70"}, {"Command71"}}},
    },
};

// Prefix and new address take one and three characters; the rest two digits.
int maxLengthOf(const char* field)
{
    if (qstrcmp(field, "Text11") == 0)
        return 1;
    if (qstrcmp(field, "Text18") == 0)
        return 3;
    return 2;
}

}  // namespace

WSetupScreen::WSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    const int fieldWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("0000")) + 14;
    auto* columns = new QHBoxLayout;
    columns->setSpacing(10);
    for (const auto& groups : columnGroups) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        for (const Group& g : groups) {
            auto* box = kit::group(this, QString::fromLatin1(g.title), g.object);
            auto* grid = new QGridLayout(box);
            grid->setContentsMargins(6, 2, 6, 4);
            grid->setHorizontalSpacing(4);
            grid->setVerticalSpacing(3);
            grid->setColumnStretch(0, 1);
            // Groups without fields keep the field column's room too, so the
            // buttons of every group line up.
            bool hasField = false;
            for (const auto& names : g.rows)
                for (const char* name : names)
                    hasField = hasField || entry(name).fieldObject;
            grid->setColumnMinimumWidth(1, hasField ? fieldWidth : fieldWidth + grid->horizontalSpacing());
            int row = 0;
            for (const auto& names : g.rows) {
                auto* buttons = new QHBoxLayout;
                buttons->setSpacing(4);
                for (const char* name : names) {
                    const cmd::WSetupButton& b = entry(name);
                    QPushButton* button = kit::button(box, b.object, QString::fromLatin1(b.caption));
                    onCommand(button, [this, &b] { buttonClicked(b); });
                    buttons->addWidget(button);
                    if (!b.fieldObject)
                        continue;
                    const QString fieldName = QString::fromLatin1(b.fieldObject);
                    const int maxLength = maxLengthOf(b.fieldObject);
                    // The prefix field takes any key; the others digits and Backspace.
                    QLineEdit* f = kit::lineField(box, b.fieldObject, button->text(), maxLength, maxLength != 1);
                    f->setFixedWidth(fieldWidth);
                    grid->addWidget(f, row, 1);
                    fields_.insert(fieldName, f);
                }
                grid->addLayout(buttons, row, 0);
                ++row;
            }
            column->addWidget(box);
        }
        column->addStretch();
        columns->addLayout(column, 1);
    }
    body()->addLayout(columns);
    body()->addStretch();
}

void WSetupScreen::buttonClicked(const cmd::WSetupButton& b)
{
    const QLineEdit* f = b.fieldObject ? field(QString::fromLatin1(b.fieldObject)) : nullptr;
    runSetup(svc.link, setup::wParameter(b, f ? f->text() : QString()));
}

}  // namespace orv
