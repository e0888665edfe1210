#include "config/ui/pxsetupscreen.h"

#include "config/commands.h"
#include "config/setupsend.h"
#include "config/ui/datetimepanel.h"
#include "link/exchange.h"
#include "link/framing.h"
#include "widgets/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

using namespace kit;

namespace {
// Where no acknowledgement paces the commands, the reader gets this long
// after each one.
constexpr int PxPauseMs = 100;
}  // namespace

PxSetupScreen::PxSetupScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    // Vorm PX General
    auto* vormBox = group(this, QStringLiteral("Vorm PX General"), "vormGroup");
    auto* vormLayout = new QGridLayout(vormBox);
    auto* vormForm = new QFormLayout;
    text21_ = field(vormBox, vormForm, "Text21", QStringLiteral("Record Length"), 3, true, 5);
    text20_ = field(vormBox, vormForm, "Text20", QStringLiteral("Max Records"), 5, true, 5);
    vormLayout->addLayout(vormForm, 0, 0, 1, 2);
    auto* vormStamp = new QButtonGroup(vormBox);
    option6_ = option(vormBox, vormStamp, "Option6", QStringLiteral("Time Stamping On"));
    option10_ = option(vormBox, vormStamp, "Option10", QStringLiteral("Time Stamping Off"));
    vormLayout->addWidget(option6_, 1, 0);
    vormLayout->addWidget(option10_, 2, 0);
    auto* command20 = button(vormBox, "Command20", QStringLiteral("Set"), QStringLiteral("Set Vorm PX General"));
    vormLayout->addWidget(command20, 2, 1, Qt::AlignRight);

    // Kelt PX General
    auto* keltBox = group(this, QStringLiteral("Kelt PX General"), "keltGeneralGroup");
    auto* keltLayout = new QGridLayout(keltBox);
    auto* keltForm = new QFormLayout;
    text19_ = field(keltBox, keltForm, "Text19", QStringLiteral("Record Length"), 2, true, 5);
    keltLayout->addLayout(keltForm, 0, 0, 1, 2);
    auto* keltStamp = new QButtonGroup(keltBox);
    option12_ = option(keltBox, keltStamp, "Option12", QStringLiteral("Time Stamping On"));
    option11_ = option(keltBox, keltStamp, "Option11", QStringLiteral("Time Stamping Off"));
    check1_ = check(keltBox, "Check1", QStringLiteral("ID 1 On"));
    check2_ = check(keltBox, "Check2", QStringLiteral("ID 2 On"));
    keltLayout->addWidget(option12_, 1, 0);
    keltLayout->addWidget(option11_, 2, 0);
    keltLayout->addWidget(check1_, 1, 1);
    keltLayout->addWidget(check2_, 2, 1);
    auto* command72 = button(keltBox, "Command72", QStringLiteral("Set"), QStringLiteral("Set Kelt PX General"));
    keltLayout->addWidget(command72, 3, 1, Qt::AlignRight);

    // Mode
    auto* modeBox = group(this, QStringLiteral("Mode"), "pxModeGroup");
    auto* modeLayout = new QHBoxLayout(modeBox);
    auto* modeGroup = new QButtonGroup(modeBox);
    option36_ = option(modeBox, modeGroup, "Option36", QStringLiteral("W"));
    option37_ = option(modeBox, modeGroup, "Option37", QStringLiteral("PX"));
    modeLayout->addWidget(option36_);
    modeLayout->addWidget(option37_);
    modeLayout->addStretch();
    auto* command80 = button(modeBox, "Command80", QStringLiteral("Set"), QStringLiteral("Set Mode"));
    modeLayout->addWidget(command80);

    auto* left = new QVBoxLayout;
    left->addWidget(vormBox);
    left->addWidget(keltBox);
    left->addWidget(modeBox);
    left->addStretch();

    // Kelt PX: three on/off settings, then the IDs.
    auto* keltPx = group(this, QStringLiteral("Kelt PX"), "keltGroup");
    auto* keltPxLayout = new QGridLayout(keltPx);
    keltPxLayout->setVerticalSpacing(2);
    int row = 0;
    const auto onOff = [&](const char* onName, const QString& onCaption, const char* offName, const QString& offCaption,
                           const char* setName, const QString& what, QRadioButton*& on, QRadioButton*& off) {
        auto* grp = new QButtonGroup(keltPx);
        on = option(keltPx, grp, onName, onCaption);
        off = option(keltPx, grp, offName, offCaption);
        auto* set = button(keltPx, setName, QStringLiteral("Set"), QStringLiteral("Set ") + what);
        if (row > 0) {
            auto* rule = new QFrame(keltPx);
            rule->setFrameShape(QFrame::HLine);
            rule->setFrameShadow(QFrame::Sunken);
            keltPxLayout->addWidget(rule, row++, 0, 1, 2);
        }
        keltPxLayout->addWidget(on, row, 0);
        keltPxLayout->addWidget(set, row, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
        keltPxLayout->addWidget(off, row + 1, 0);
        row += 2;
        return set;
    };
    auto* command73 =
        onOff("Option26", QStringLiteral("RS232 Logging On"), "Option15", QStringLiteral("RS232 Logging Off"),
              "Command73", QStringLiteral("RS232 Logging"), option26_, option15_);
    auto* command74 =
        onOff("Option27", QStringLiteral("Duplicate Read On"), "Option33", QStringLiteral("Duplicate Read Off"),
              "Command74", QStringLiteral("Duplicate Read"), option27_, option33_);
    auto* command75 =
        onOff("Option35", QStringLiteral("Comma Delimited On"), "Option34", QStringLiteral("Comma Delimited Off"),
              "Command75", QStringLiteral("Comma Delimited"), option35_, option34_);
    auto* rule = new QFrame(keltPx);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    keltPxLayout->addWidget(rule, row++, 0, 1, 2);
    auto* idForm = new QFormLayout;
    idForm->setHorizontalSpacing(8);
    idForm->setVerticalSpacing(6);
    text22_ = field(keltPx, idForm, "Text22", QStringLiteral("ID 1"), 5, false, 6);
    text23_ = field(keltPx, idForm, "Text23", QStringLiteral("ID 2"), 5, false, 6);
    keltPxLayout->addLayout(idForm, row, 0, 2, 1);
    auto* command76 = button(keltPx, "Command76", QStringLiteral("Set"), QStringLiteral("Set the IDs"));
    // No command reads the IDs back, so this button stays unavailable.
    auto* command77 =
        button(keltPx, "Command77", QStringLiteral("Read"), QStringLiteral("Reading the IDs back is not available"));
    command77->setEnabled(false);
    keltPxLayout->addWidget(command76, row, 1, Qt::AlignRight);
    keltPxLayout->addWidget(command77, row + 1, 1, Qt::AlignRight);

    auto* right = new QVBoxLayout;
    right->addWidget(keltPx);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->setSpacing(10);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    body()->addLayout(columns);

    dateTime_ = new DateTimePanel(services, {"Label59", "Label61", "Command78", "Command79"}, false, this);
    body()->addWidget(dateTime_);
    body()->addStretch();

    // Start-up choices.
    option6_->setChecked(true);
    option12_->setChecked(true);
    option15_->setChecked(true);
    option33_->setChecked(true);
    option34_->setChecked(true);
    option37_->setChecked(true);

    onCommand(command20, [this] { Command20_Click(); });
    onCommand(command72, [this] { Command72_Click(); });
    onCommand(command73, [this] { Command73_Click(); });
    onCommand(command74, [this] { Command74_Click(); });
    onCommand(command75, [this] { Command75_Click(); });
    onCommand(command76, [this] { Command76_Click(); });
    onCommand(command80, [this] { Command80_Click(); });
}

bool PxSetupScreen::linkReady()
{
    return svc.link.checkcom() && svc.link.setnetaddr();
}

bool PxSetupScreen::readerPresent()
{
    // After linkReady: the presence check, which all readers at once skip.
    ReaderGuard guard;
    guard.portTest = false;
    guard.address = ReaderGuard::Address::Done;
    guard.atGlobal = ReaderGuard::AtGlobal::Quiet;
    return guardReader(svc.link, guard) != GuardResult::Refused;
}

bool PxSetupScreen::writeAll(const cmd::Steps& steps)
{
    // Every step of these buttons after the first is sent only if ok, so the
    // first one not acknowledged ends the button.
    for (const cmd::Step& s : steps) {
        if (!writeDirect(svc.link, svc.state, s.text, PxPauseMs))
            return false;
    }
    return true;
}

void PxSetupScreen::Command20_Click()
{
    if (!linkReady())
        return;
    const auto recordLength = fieldValue(text21_, 99999);
    const auto maxRecords = fieldValue(text20_, 99999);
    if (!inRange(recordLength, 4, 150)) {
        svc.prompter.message(msg::VormRecordLength);
        return;
    }
    if (!inRange(maxRecords, 0, MaxRecordsLimit)) {
        svc.prompter.message(msg::MaxRecords);
        return;
    }
    if (!svc.prompter.okCancel(msg::EraseConfirm) || !readerPresent())
        return;
    if (!writeAll(cmd::vormGeneral(int(*recordLength), option6_->isChecked(), *maxRecords)))
        return;
    svc.prompter.message(msg::ParametersSet);
}

void PxSetupScreen::Command72_Click()
{
    if (!linkReady())
        return;
    const auto recordLength = fieldValue(text19_, 99999);
    if (!inRange(recordLength, 4, 30)) {
        svc.prompter.message(msg::KeltRecordLength);
        return;
    }
    if (!svc.prompter.okCancel(msg::EraseConfirm) || !readerPresent())
        return;
    const cmd::Steps steps =
        cmd::keltGeneral(int(*recordLength), option12_->isChecked(), isChecked(check1_), isChecked(check2_));
    if (!writeAll(steps))
        return;
    svc.link.emptyReceive();
    svc.prompter.message(msg::ParametersSet);
}

void PxSetupScreen::setOne(const cmd::Steps& steps)
{
    if (!writeAll(steps))
        return;
    svc.link.emptyReceive();
    svc.prompter.message(msg::ParameterSet);
}

void PxSetupScreen::Command73_Click()
{
    if (linkReady())
        setOne(cmd::keltRs232Logging(option26_->isChecked()));
}

void PxSetupScreen::Command74_Click()
{
    if (linkReady())
        setOne(cmd::duplicateRead(option27_->isChecked()));
}

void PxSetupScreen::Command75_Click()
{
    if (linkReady())
        setOne(cmd::commaDelimited(option35_->isChecked()));
}

void PxSetupScreen::Command80_Click()
{
    if (linkReady())
        setOne(cmd::pxSetMode(option36_->isChecked()));
}

void PxSetupScreen::Command76_Click()
{
    if (!linkReady())
        return;
    if (!writeAll(cmd::keltIds(text22_->text(), text23_->text())))
        return;
    svc.prompter.message(msg::IdsSet);
}

}  // namespace orv
