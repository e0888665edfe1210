#include "screens/comscreen.h"

#include "config/readersearch.h"
#include "screens/readerlist.h"
#include "text/oemglyphs.h"
#include "widgets/fields.h"
#include "widgets/kit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace orv {

namespace {
/// An editable list of devices that reads the ports present each time it opens,
/// so an adapter plugged in meanwhile is there to choose.
class DeviceBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

/// The columns of the device list.
enum DeviceColumn { DeviceCol, DescriptionCol, ManufacturerCol, SerialCol, DeviceColumns };

}  // namespace

ComScreen::ComScreen(Services& services, const ScreenRow& tableRow, QWidget* parent)
    : Screen(services, tableRow, parent)
{
    // An option and the value its choice gives the group's setting (the port
    // number, the baud rate, the data bits, the parity letter, network mode on).
    struct OptionRow {
        const char* name;
        const char* caption;
        int value;
    };
    // Group title, the setting it makes, options in screen order.
    struct GroupDef {
        const char* title;
        const char* object;
        Setting setting;
        std::initializer_list<OptionRow> options;
    };
    const GroupDef groups[] = {
        {"Com Port",
         "comPortGroup",
         Setting::Port,
         {{"Option16", "1", 1},
          {"Option17", "2", 2},
          {"Option18", "3", 3},
          {"Option19", "4", 4},
          {"Option20", "5", 5}}},
        {"Baud Rate",
         "baudGroup",
         Setting::Baud,
         {{"Option24", "1200", 1200},
          {"Option25", "2400", 2400},
          {"Option23", "4800", 4800},
          {"Option22", "9600", 9600},
          {"Option21", "19200", 19200}}},
        {"Data Bits", "dataBitsGroup", Setting::DataBits, {{"Option29", "7", 7}, {"Option30", "8", 8}}},
        {"Parity",
         "parityGroup",
         Setting::Parity,
         {{"Option41", "None", 'N'}, {"Option28", "Even", 'E'}, {"Option31", "Odd", 'O'}}},
        {"Network Mode", "netModeGroup", Setting::NetMode, {{"Option2", "On", 1}, {"Option1", "Off", 0}}},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int col = 0;
    int row = 0;
    QList<QRadioButton*> lineOptions;
    for (const GroupDef& g : groups) {
        QGroupBox* box = kit::group(this, QString::fromLatin1(g.title), g.object);
        auto* layout = new QVBoxLayout(box);
        auto* exclusive = new QButtonGroup(box);
        for (const OptionRow& o : g.options) {
            QRadioButton* b = kit::option(box, exclusive, o.name, QString::fromLatin1(o.caption));
            layout->addWidget(b);
            options_.append(b);
            choices_.append({b, g.setting, o.value});
            // Choosing a port or a line setting reopens the port.
            if (g.setting != Setting::NetMode)
                lineOptions.append(b);
            if (g.setting == Setting::Port)
                portOptions_.append(b);
        }
        grid->addWidget(box, row, col, Qt::AlignTop);
        if (++col == 3) {
            col = 0;
            ++row;
        }
    }
    QGroupBox* addrBox = kit::group(this, QStringLiteral("Reader Address"), "addressGroup");
    auto* addrLayout = new QVBoxLayout(addrBox);
    readerAddress_ = new NumericField(addrBox, 32767, /*acceptBackspace=*/false);
    readerAddress_->setObjectName(QStringLiteral("Text6"));
    readerAddress_->setAccessibleName(QStringLiteral("Reader Address"));
    readerAddress_->setText(QStringLiteral("0"));
    // Room for a few digits in the field's own font, whatever its size.
    readerAddress_->setMaximumWidth(readerAddress_->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
    addrLayout->addWidget(readerAddress_);
    buildFindReaders(addrLayout);
    addrLayout->addStretch();
    grid->addWidget(addrBox, row, col, Qt::AlignTop);
    // Groups keep their natural size; the space left over stays at the right and below.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    body()->addLayout(grid);
    auto* hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("portDevices"));
    hint->setWordWrap(true);
    buildDeviceChoice(hint);
    body()->addWidget(hint);
    body()->addStretch();

    // Start-up choices: port 1, 9600 baud, 8 data bits, no parity, Network Mode Off.
    for (const char* name : {"Option16", "Option22", "Option30", "Option41", "Option1"})
        option(QString::fromLatin1(name))->setChecked(true);

    refresh();
    showPortDevice();

    // The choices follow the options however they are set.
    for (QRadioButton* b : options_)
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                refresh();
        });
    connect(option(QStringLiteral("Option2")), &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            svc.state.net_mode = true;
    });
    connect(option(QStringLiteral("Option1")), &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            svc.state.net_mode = false;
    });
    // Every click on a port or line option closes and reopens the port, also on
    // the option already chosen: an adapter plugged in after start-up opens with
    // a click on its port. An arrow key that moves the choice is one click.
    for (QRadioButton* b : lineOptions)
        connect(b, &QRadioButton::clicked, this, [this] {
            refresh();
            svc.link.restorecomm();
        });
    connect(readerAddress_, &QLineEdit::textChanged, this, [this] { refresh(); });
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
    // A group with no option chosen leaves the port and the baud rate as they
    // were, and stands for 8 data bits, no parity and Network Mode Off.
    c.dataBits = 8;
    c.parity = 'N';
    c.netModeOn = false;
    for (const Choice& choice : choices_) {
        if (!choice.button->isChecked())
            continue;
        switch (choice.setting) {
        case Setting::Port:
            c.port = choice.value;
            break;
        case Setting::Baud:
            c.baud = choice.value;
            break;
        case Setting::DataBits:
            c.dataBits = choice.value;
            break;
        case Setting::Parity:
            c.parity = char(choice.value);
            break;
        case Setting::NetMode:
            c.netModeOn = choice.value != 0;
            break;
        }
    }
    c.addressText = readerAddress_->text();
}

// --- the device of the chosen port ---------------------------------------------

void ComScreen::buildDeviceChoice(QLabel* portHint)
{
    portHint_ = portHint;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Device"), this);
    label->setObjectName(QStringLiteral("deviceLabel"));
    auto* box = new DeviceBox(this);
    device_ = box;
    box->setObjectName(QStringLiteral("portDevice"));
    box->setAccessibleName(QStringLiteral("Device"));
    box->setEditable(true);
    box->lineEdit()->setAccessibleName(QStringLiteral("Device"));
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(40);
    box->setToolTip(QStringLiteral("The device or URL of the chosen port: pick a port present, "
                                   "or type a device path, tcp://HOST:PORT or rfc2217://HOST:PORT"));
    // Each port present in a row: the name to open, then what the system says of it.
    auto* model = new QStandardItemModel(0, DeviceColumns, box);
    model->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("Description"),
                                      QStringLiteral("Manufacturer"), QStringLiteral("Serial number")});
    auto* view = new QTreeView(box);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->setUniformRowHeights(true);
    view->header()->setStretchLastSection(true);
    box->setModel(model);
    box->setView(view);
    box->setModelColumn(DeviceCol);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box, 1);
    body()->addLayout(row);

    box->beforePopup = [this] { fillDeviceList(); };
    fillDeviceList();
    // A choice from the list, Enter, or leaving the field after a change
    // applies the device to the chosen port and reopens the port.
    connect(box, &QComboBox::activated, this, [this](int index) { requestDevice(device_->itemText(index)); });
    connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { returnPressed_ = true; });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const bool entered = std::exchange(returnPressed_, false);
        const QString text = device_->currentText().trimmed();
        if (entered || text != svc.link.ports().device(svc.state.comm.port))
            requestDevice(text);
    });
    for (QRadioButton* port : portOptions_)
        connect(port, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                showPortDevice();
        });
}

void ComScreen::showPortDevice()
{
    refresh();  // the port number from the options, whichever handler runs first
    QStringList devices;
    QStringList unbroken;
    for (int n = 1; n <= 5; ++n) {
        const QString dev = svc.link.ports().device(n);
        portOptions_.at(n - 1)->setToolTip(dev);
        devices << QStringLiteral("%1 = %2").arg(n).arg(dev);
        // No break within it: no-break blanks, and a word joiner (U+2060)
        // after every other character (a slash or a hyphen would allow one).
        QString whole;
        for (const QChar c : devices.last())
            whole += c == QLatin1Char(' ') ? QStringLiteral("&nbsp;")
                                           : QString(c).toHtmlEscaped() + QStringLiteral("&#8288;");
        unbroken << whole;
    }
    const QString hint = QStringLiteral("Ports: ") + devices.join(QStringLiteral(", "));
    // A line too long for the screen wraps between the ports, not within a
    // device's path; screen readers get the plain text as the label's name.
    portHint_->setTextFormat(Qt::RichText);
    portHint_->setText(QStringLiteral("Ports: ") + unbroken.join(QStringLiteral(", ")));
    portHint_->setAccessibleName(hint);
    // On one line where it is not too long.
    const QFontMetrics metrics = portHint_->fontMetrics();
    portHint_->setMinimumWidth(qMin(metrics.horizontalAdvance(hint) + 2, 75 * metrics.averageCharWidth()));
    showDeviceText(svc.link.ports().device(svc.state.comm.port));
}

void ComScreen::showDeviceText(const QString& text)
{
    // The row of the same device is the list's current one, however it is named.
    int match = -1;
    for (int i = 0; i < device_->count() && match < 0; ++i) {
        if (sameDevice(device_->itemText(i), text))
            match = i;
    }
    device_->setCurrentIndex(match);
    device_->setEditText(text);
}

void ComScreen::fillDeviceList()
{
    auto* model = static_cast<QStandardItemModel*>(device_->model());
    const QString text = device_->currentText();
    model->removeRows(0, model->rowCount());
    for (const PortInfo& p : svc.link.port().presentPorts()) {
        QList<QStandardItem*> row;
        for (const QString& cell : {p.device, p.description, p.manufacturer, p.serialNumber}) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            row.append(item);
        }
        row[DeviceCol]->setToolTip(p.systemLocation);
        model->appendRow(row);
    }
    auto* view = static_cast<QTreeView*>(device_->view());
    int width = 0;
    for (int c = 0; c < DeviceColumns; ++c) {
        view->resizeColumnToContents(c);
        width += view->columnWidth(c);
    }
    view->setMinimumWidth(width + view->frameWidth() * 2 + 24);
    showDeviceText(text);
}

void ComScreen::requestDevice(const QString& device)
{
    requested_ = device.trimmed();
    if (requestQueued_)
        return;
    requestQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            requestQueued_ = false;
            applyDevice(requested_);
        },
        Qt::QueuedConnection);
}

void ComScreen::applyDevice(const QString& device)
{
    const int port = svc.state.comm.port;
    if (device.isEmpty()) {
        // An emptied field names no device: the port keeps its own.
        showPortDevice();
        return;
    }
    svc.link.setPortDevice(port, device);
    if (svc.rememberDevice)
        svc.rememberDevice(port, device);
    showPortDevice();
    refresh();
    svc.link.restorecomm();
}

// --- Find Readers ------------------------------------------------------------

namespace findtext {
const QString Title = QStringLiteral("Find Readers");
QString checking(int address, int found)
{
    return QStringLiteral("Checking address %1 of 0 to %2\n%3")
        .arg(address)
        .arg(ReaderSearch::LastAddress)
        .arg(found == 0   ? QStringLiteral("No reader found yet")
             : found == 1 ? QStringLiteral("1 reader found")
                          : QStringLiteral("%1 readers found").arg(found));
}
QString searched(const ReaderSearch::Result& r)
{
    return r.end == ReaderSearch::End::Cancelled
               ? QStringLiteral("addresses 0 to %1 (search cancelled)").arg(r.lastChecked)
               : QStringLiteral("addresses 0 to %1").arg(ReaderSearch::LastAddress);
}
}  // namespace findtext

void ComScreen::buildFindReaders(QLayout* into)
{
    QPushButton* find = kit::button(this, "findReaders", findtext::Title,
                                    QStringLiteral("Look for the readers that answer: every address of the line in "
                                                   "Network Mode On, the direct reader in Network Mode Off"));
    into->addWidget(find);
    // One search holds the line from the click to its end: a second click, or
    // any other command, starts nothing meanwhile.
    onCommand(find, [this] { findReaders(); });
}

void ComScreen::findReaders()
{
    refresh();
    const bool net = svc.state.comm.netModeOn;
    QPointer<QProgressDialog> progress;
    ReaderSearch search(svc.link);
    const ReaderSearch::Result r = search.run([&](int address, const QList<ReaderSearch::Found>& found) {
        // Cancel (its button, Escape, closing the dialog) stops the search
        // before the next address; the one being checked is finished first.
        if (!net)
            return true;
        if (!progress) {
            // Shown once the port has passed its check, for the whole search.
            progress = new QProgressDialog(this);
            progress->setObjectName(QStringLiteral("findReadersProgress"));
            progress->setWindowTitle(findtext::Title);
            progress->setWindowModality(Qt::WindowModal);
            progress->setRange(0, ReaderSearch::LastAddress + 1);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setMinimumDuration(0);
            progress->show();
        } else if (progress->wasCanceled()) {
            return false;
        }
        progress->setLabelText(findtext::checking(address, int(found.size())));
        progress->setValue(address);
        return true;
    });
    if (progress) {
        progress->hide();
        progress->deleteLater();
    }
    switch (r.end) {
    case ReaderSearch::End::Refused:
    case ReaderSearch::End::Lost:
    case ReaderSearch::End::Aborted:
        return;  // said already, or the program is ending
    case ReaderSearch::End::Done:
    case ReaderSearch::End::Cancelled:
        break;
    }
    if (r.direct) {
        if (r.found.isEmpty())
            svc.link.notconnected();
        else
            svc.prompter.message(QStringLiteral("Reader found on the direct line\r")
                                 + receivedText(r.found.constFirst().ident));
        return;
    }
    if (r.found.isEmpty()) {
        if (r.lastChecked >= 0)
            svc.prompter.message(QStringLiteral("No reader answered at ") + findtext::searched(r));
        return;
    }
    auto* list = new ReaderListDialog(
        r.found, QStringLiteral("Readers that answered at ") + findtext::searched(r) + QStringLiteral(":"), this);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setWindowModality(Qt::WindowModal);
    list->chosen = [this](int address) { readerAddress_->setText(QString::number(address)); };
    list->open();
}

}  // namespace orv
