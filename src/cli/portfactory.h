#pragma once

#include "link/serialport.h"

#include <QString>

#include <memory>

namespace orv::cli {

/// The one place orvctl makes its port: the device or URL given with --port
/// (a serial device path, tcp://HOST:PORT or rfc2217://HOST:PORT). Nothing,
/// with the reason in *error, for a port that cannot be made.
std::unique_ptr<SerialPort> makePort(const QString& deviceOrUrl, QString* error);

}  // namespace orv::cli
