#pragma once

#include "link/commsettings.h"

#include <QMap>
#include <QString>

class QSettings;

namespace orv {

/// Keeps the device the user chose for port number port (1 to 5) on the
/// Communication screen for the next runs: the one thing the program keeps.
void rememberDevice(QSettings& settings, int port, const QString& device);

/// The ports of a run: the default devices, those remembered, then those named
/// on the command line (--port), which hold for this run only.
PortMap startupPorts(QSettings& settings, const QMap<int, QString>& overrides = {});

}  // namespace orv
