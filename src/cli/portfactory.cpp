#include "cli/portfactory.h"

#include "link/qtserialport.h"

namespace orv::cli {

std::unique_ptr<SerialPort> makePort(const QString& deviceOrUrl, QString* error)
{
    // A URL names a port reached over the network; this build opens serial
    // devices only.
    if (deviceOrUrl.contains(QLatin1String("://"))) {
        *error = QStringLiteral("%1: this build opens serial devices only").arg(deviceOrUrl);
        return nullptr;
    }
    auto port = std::make_unique<QtSerialPort>();
    port->setDevice(deviceOrUrl);
    return port;
}

}  // namespace orv::cli
