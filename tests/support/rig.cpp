#include "rig.h"

#include "screens/comscreen.h"

#include <QLineEdit>
#include <QRadioButton>

namespace orv::test {

namespace {
PortMap simPorts()
{
    PortMap m;
    m.setDevice(1, QStringLiteral("sim1"));
    for (int n = 2; n <= 5; ++n)
        m.setDevice(n, QStringLiteral("/nonexistent/orv-test-port%1").arg(n));
    return m;
}
}  // namespace

Rig::Rig(sim::Line::Config config, bool withWindow)
    : line(std::move(config)),
      port(line, [this] { return pump.nowUs(); }, false),
      link(state, port, prompter, pump, simPorts())
{
    pump.addWakeSource([this] { return port.nextDueUs(); });
    if (withWindow) {
        program = std::make_unique<Program>(state, link);
        window = &program->window();
        // Shown (offscreen in tests), so clicks land where a user's would.
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("main window not exposed");
    } else if (link.opencomm()) {
        state.loading = false;
    }
}

Rig::~Rig()
{
    window = nullptr;
    program.reset();
}

void Rig::setNetwork(bool on, int address)
{
    setAddressText(QString::number(address));
    if (window) {
        auto* opt = find<QRadioButton>(on ? QStringLiteral("Option2") : QStringLiteral("Option1"));
        QVERIFY(opt);
        opt->setChecked(true);
    } else {
        state.comm.netModeOn = on;
        state.net_mode = on;
    }
}

void Rig::setAddressText(const QString& text)
{
    if (window) {
        auto* field = find<QLineEdit>(QStringLiteral("Text6"));
        QVERIFY(field);
        field->setText(text);
    } else {
        state.comm.addressText = text;
    }
}

bool Rig::click(const QString& name)
{
    auto* b = find<QAbstractButton>(name);
    if (!b) {
        qWarning("no button %s", qPrintable(name));
        return false;
    }
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

void Rig::show(const QString& container)
{
    const ScreenTable& rows = window->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].container == container)
            window->display_window(i);
    }
}

}  // namespace orv::test
