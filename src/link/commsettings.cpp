#include "link/commsettings.h"

namespace orv {

QString CommSettings::settingsString() const
{
    return QStringLiteral("%1,%2,%3,1").arg(baud).arg(QChar::fromLatin1(parity)).arg(dataBits);
}

PortMap::PortMap()
{
    for (int n = 1; n <= 5; ++n) {
#ifdef Q_OS_WIN
        devices_[n] = QStringLiteral("COM%1").arg(n);
#else
        devices_[n] = QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
    }
}

QString PortMap::device(int port) const
{
    return devices_.value(port);
}

void PortMap::setDevice(int port, const QString& device)
{
    if (port >= 1 && port <= 5)
        devices_[port] = device;
}

bool PortMap::parseAssignment(const QString& text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    bool ok = false;
    const int n = text.left(eq).trimmed().toInt(&ok);
    const QString dev = text.mid(eq + 1).trimmed();
    if (!ok || n < 1 || n > 5 || dev.isEmpty())
        return false;
    devices_[n] = dev;
    return true;
}

}  // namespace orv
