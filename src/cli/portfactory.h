#pragma once

#include "link/serialport.h"

#include <QString>

#include <memory>

namespace orv::cli {

/// The one place orvctl makes its port: the device or URL given with --port.
/// Nothing, with the reason in *error, for a port this build cannot make.
std::unique_ptr<SerialPort> makePort(const QString& deviceOrUrl, QString* error);

}  // namespace orv::cli
