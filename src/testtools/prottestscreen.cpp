#include "testtools/prottestscreen.h"

#include "widgets/fields.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

NumericField* makeField(QWidget* parent, const char* name, const QString& label, QFormLayout* form)
{
    auto* field = new NumericField(parent, 5);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(label);
    field->setMaximumWidth(70);
    form->addRow(label, field);
    return field;
}
}  // namespace

ProtTestScreen::ProtTestScreen(Services& services, QWidget* parent)
    : Screen(services, QStringLiteral("prottest"), QStringLiteral("Protocol Test"), parent)
{
    auto* top = new QHBoxLayout;
    auto* range = new QFormLayout;
    makeField(this, "Text8", QStringLiteral("Addresses to Poll"), range);
    makeField(this, "Text9", QStringLiteral("thru"), range);
    auto* timing = new QFormLayout;
    makeField(this, "Text24", QStringLiteral("Poll Delay (ms)"), timing);
    makeField(this, "Text25", QStringLiteral("Poll Timeout (ms)"), timing);
    top->addLayout(range);
    top->addSpacing(16);
    top->addLayout(timing);
    top->addStretch(1);
    body()->addLayout(top);

    check13_ = new QCheckBox(QStringLiteral("Show all Polls"), this);
    check13_->setObjectName(QStringLiteral("Check13"));
    check13_->setAccessibleName(check13_->text());
    // The setting follows the box and outlives the screen's visits.
    connect(check13_, &QCheckBox::toggled, this, [this](bool on) { svc.state.show_all_polls = on; });
    body()->addWidget(check13_);

    protdisp_ = new QWidget(this);
    protdisp_->setObjectName(QStringLiteral("protdisp"));
    protdisp_->setAccessibleName(QStringLiteral("Poll display"));
    protdisp_->setAutoFillBackground(true);
    QPalette pal = protdisp_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    protdisp_->setPalette(pal);
    protdisp_->setMinimumHeight(200);
    markPointerArea(protdisp_);
    body()->addWidget(protdisp_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeButton(this, "Command86", QStringLiteral("F1 Start")));
    buttons->addWidget(makeButton(this, "Command87", QStringLiteral("F2 Stop")));
    buttons->addStretch(1);
    buttons->addWidget(makeButton(this, "Command92", QStringLiteral("Reset All Readers")));
    body()->addLayout(buttons);
}

void ProtTestScreen::beforeShow()
{
    const std::pair<const char*, const char*> boxes[] = {
        {"Text8", "0"}, {"Text9", "0"}, {"Text24", "100"}, {"Text25", "100"}};
    for (const auto& [name, value] : boxes) {
        if (auto* box = findChild<QLineEdit*>(QLatin1String(name)))
            box->setText(QLatin1String(value));
    }
    check13_->setChecked(svc.state.show_all_polls);
}

void ProtTestScreen::functionKey(int key)
{
    if (key == Qt::Key_F1)
        clickButton(QStringLiteral("Command86"));
    else if (key == Qt::Key_F2)
        clickButton(QStringLiteral("Command87"));
}

}  // namespace orv
