/*
 * Builds a page of reader test buttons and runs the operation behind each one. Constant tables
 * name the buttons of each group; the constructor looks every name up in cmd::diagButtons(), makes
 * a push button from the entry and ties its click to sendButton, which runs that entry's operation
 * over svc.link. The identification row takes a path of its own: its click empties the text box,
 * asks the reader and shows what came back.
 */
#include "config/ui/diagscreen.h"

#include "config/diagnostics.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {

const cmd::Button& button(const char* object)
{
    return cmd::buttonNamed(cmd::diagButtons(), object);
}

// The screen's groups: title, object name, buttons in reading order, columns.
struct Group {
    const char* title;
    const char* object;
    // The list only refers to an array that lives as long as the Group it was written in, so pass
    // a Group by reference and let no copy outlive it.
    std::initializer_list<const char*> buttons;
    int columns;
};

// The order here is the order on screen, not numeric: Command30 and Command31, at indexes 8 and 9,
// share the last of the two-column rows.
const Group outputs{"Display, LEDs, Relay and Speaker",
                    "outputsGroup",
                    {"Command22", "Command23", "Command24", "Command27", "Command28", "Command29", "Command33",
                     "Command34", "Command30", "Command31"},
                    2};
const Group modes{"Operating Mode", "modeGroup", {"Command35", "Command36", "Command37", "Command38"}, 2};
const Group inputs{"Sense Inputs", "senseGroup", {"Command32", "Command39"}, 1};
const Group protocol{"Protocol", "protocolGroup", {"Command40", "Command41"}, 1};
const Group reset{"Reset", "resetGroup", {"Command14"}, 1};

}  // namespace

DiagScreen::DiagScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    const auto commandButton = [](QWidget* owner, const cmd::Button& b) {
        return kit::button(owner, b.object, QString::fromLatin1(b.caption));
    };

    // Identification: the button, then the string it reads.
    auto* identBox = kit::group(this, QStringLiteral("Identification"), "identGroup");
    auto* identRow = new QHBoxLayout(identBox);
    QPushButton* identify = commandButton(identBox, button("Command18"));
    identify->setMinimumWidth(identify->sizeHint().width() + 16);
    onCommand(identify, [this] { Command18_Click(); });
    identRow->addWidget(identify);
    identification_ = new QLineEdit(identBox);
    identification_->setObjectName(QStringLiteral("Text4"));
    identification_->setReadOnly(true);
    identification_->setAccessibleName(QStringLiteral("Identification"));
    // Room for a long identification at the groups' natural width.
    identification_->setMinimumWidth(identification_->fontMetrics().horizontalAdvance(QString(32, QLatin1Char('0'))));
    identRow->addWidget(identification_, 1);
    body()->addWidget(identBox);

    const auto makeGroup = [&](const Group& g) {
        auto* box = kit::group(this, QString::fromLatin1(g.title), g.object);
        auto* grid = new QGridLayout(box);
        int i = 0;
        for (const char* name : g.buttons) {
            const cmd::Button& b = button(name);
            QPushButton* w = commandButton(box, b);
            // The handler refers to the command entry itself, not to the loop's name for it, so
            // the entry must stay in place as long as the button can be clicked.
            onCommand(w, [this, &b] { sendButton(b); });
            // Fills row by row: with two columns, index 3 (Command27) lands in row 1, column 1.
            grid->addWidget(w, i / g.columns, i % g.columns);
            ++i;
        }
        return box;
    };

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->addWidget(makeGroup(outputs));
    left->addWidget(makeGroup(modes));
    left->addStretch();
    columns->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(makeGroup(inputs));
    right->addWidget(makeGroup(protocol));
    right->addWidget(makeGroup(reset));
    right->addStretch();
    columns->addLayout(right, 2);
    body()->addLayout(columns);
    body()->addStretch();
}

void DiagScreen::sendButton(const cmd::Button& b)
{
    runSetup(svc.link, setup::diagnostic(b));
}

void DiagScreen::Command18_Click()
{
    // Emptied before the read, so that a failed one leaves a blank box instead of the previous
    // reader's string.
    identification_->clear();
    const Identification ident = readIdentification(svc.link);
    if (ident.read())
        identification_->setText(ident.text);
}

}  // namespace orv
