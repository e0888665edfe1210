#include "screens/comscreen.h"

#include "widgets/fields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

namespace {
struct OptionRow {
    const char* name;
    const char* caption;
};
// Group title, options in screen order.
struct GroupDef {
    const char* title;
    const char* object;
    std::initializer_list<OptionRow> options;
};
}  // namespace

QRadioButton* ComScreen::addOption(QWidget* group, const QString& name, const QString& caption)
{
    auto* b = new QRadioButton(caption, group);
    b->setObjectName(name);
    group->layout()->addWidget(b);
    options_.append(b);
    return b;
}

ComScreen::ComScreen(Services& services, QWidget* parent)
    : Screen(services, QStringLiteral("com"), QStringLiteral("Communication Setup"), parent)
{
    const GroupDef groups[] = {
        {"Com Port", "comPortGroup", {{"Option16", "1"}, {"Option17", "2"}, {"Option18", "3"}, {"Option19", "4"}, {"Option20", "5"}}},
        {"Baud Rate", "baudGroup", {{"Option24", "1200"}, {"Option25", "2400"}, {"Option23", "4800"}, {"Option22", "9600"}, {"Option21", "19200"}}},
        {"Data Bits", "dataBitsGroup", {{"Option29", "7"}, {"Option30", "8"}}},
        {"Parity", "parityGroup", {{"Option41", "None"}, {"Option28", "Even"}, {"Option31", "Odd"}}},
        {"Network Mode", "netModeGroup", {{"Option2", "On"}, {"Option1", "Off"}}},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int col = 0;
    int row = 0;
    for (const GroupDef& g : groups) {
        auto* box = new QGroupBox(QString::fromLatin1(g.title), this);
        box->setObjectName(QString::fromLatin1(g.object));
        box->setAccessibleName(box->title());
        new QVBoxLayout(box);
        for (const OptionRow& o : g.options)
            addOption(box, QString::fromLatin1(o.name), QString::fromLatin1(o.caption));
        grid->addWidget(box, row, col, Qt::AlignTop);
        if (++col == 3) {
            col = 0;
            ++row;
        }
    }
    auto* addrBox = new QGroupBox(QStringLiteral("Reader Address"), this);
    addrBox->setObjectName(QStringLiteral("addressGroup"));
    addrBox->setAccessibleName(addrBox->title());
    auto* addrLayout = new QVBoxLayout(addrBox);
    text6_ = new NumericField(addrBox, 32767, /*acceptBackspace=*/false);
    text6_->setObjectName(QStringLiteral("Text6"));
    text6_->setAccessibleName(QStringLiteral("Reader Address"));
    text6_->setText(QStringLiteral("0"));
    text6_->setMaximumWidth(80);
    addrLayout->addWidget(text6_);
    addrLayout->addStretch();
    grid->addWidget(addrBox, row, col, Qt::AlignTop);
    // Groups keep their natural size; the space left over stays at the right and below.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    body()->addLayout(grid);
    auto* hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("portDevices"));
    hint->setWordWrap(true);
    body()->addWidget(hint);
    body()->addStretch();

    // Start-up choices: port 1, 9600 baud, 8 data bits, no parity, Network Mode Off.
    for (const char* name : {"Option16", "Option22", "Option30", "Option41", "Option1"})
        option(QString::fromLatin1(name))->setChecked(true);

    QStringList devices;
    for (int n = 1; n <= 5; ++n) {
        const QString dev = svc.link.ports().device(n);
        option(QStringLiteral("Option%1").arg(15 + n))->setToolTip(dev);
        devices << QStringLiteral("%1 = %2").arg(n).arg(dev);
    }
    hint->setText(QStringLiteral("Ports: ") + devices.join(QStringLiteral(", ")));
    refresh();

    for (QRadioButton* b : options_) {
        const QString name = b->objectName();
        connect(b, &QRadioButton::toggled, this, [this, name](bool on) {
            if (!on)
                return;
            refresh();
            if (name == QLatin1String("Option2")) {
                svc.state.net_mode = true;
            } else if (name == QLatin1String("Option1")) {
                svc.state.net_mode = false;
            } else {
                // Port, baud, data bits and parity change only with a reopen.
                svc.link.restorecomm();
            }
        });
    }
    connect(text6_, &QLineEdit::textChanged, this, [this] { refresh(); });
}

QRadioButton* ComScreen::option(const QString& name) const
{
    for (QRadioButton* b : options_) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

void ComScreen::refresh()
{
    CommSettings& c = svc.state.comm;
    auto on = [this](const char* name) { return option(QString::fromLatin1(name))->isChecked(); };
    const char* ports[] = {"Option16", "Option17", "Option18", "Option19", "Option20"};
    for (int i = 0; i < 5; ++i) {
        if (on(ports[i]))
            c.port = i + 1;
    }
    const std::pair<const char*, int> bauds[] = {
        {"Option24", 1200}, {"Option25", 2400}, {"Option23", 4800}, {"Option22", 9600}, {"Option21", 19200}};
    for (const auto& [name, baud] : bauds) {
        if (on(name))
            c.baud = baud;
    }
    c.dataBits = on("Option29") ? 7 : 8;
    c.parity = on("Option28") ? 'E' : on("Option31") ? 'O' : 'N';
    c.netModeOn = on("Option2");
    c.addressText = text6_->text();
}

}  // namespace orv
