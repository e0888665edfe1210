#include "cli/portfactory.h"

#include "link/lineport.h"

namespace orv::cli {

std::unique_ptr<SerialPort> makePort(const QString& deviceOrUrl, QString* error)
{
    // A device path, or a serial server's URL (tcp://, rfc2217://), as in
    // the window.
    Q_UNUSED(error)
    auto port = std::make_unique<LinePort>();
    port->setDevice(deviceOrUrl);
    return port;
}

}  // namespace orv::cli
