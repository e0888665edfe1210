#include "link/portmemory.h"

#include <QSettings>

namespace orv {

namespace {
QString key(int port)
{
    return QStringLiteral("ports/%1").arg(port);
}
}  // namespace

void rememberDevice(QSettings& settings, int port, const QString& device)
{
    if (port < 1 || port > 5 || device.isEmpty())
        return;
    settings.setValue(key(port), device);
    settings.sync();
}

PortMap startupPorts(QSettings& settings, const QMap<int, QString>& overrides)
{
    PortMap ports;
    for (int n = 1; n <= 5; ++n) {
        const QString device = settings.value(key(n)).toString().trimmed();
        if (!device.isEmpty())
            ports.setDevice(n, device);
    }
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        ports.setDevice(it.key(), it.value());
    return ports;
}

}  // namespace orv
