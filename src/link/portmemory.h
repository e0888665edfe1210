#pragma once

#include "link/commsettings.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QSettings;

namespace orv {

/// The largest settings file read: the program keeps five device names in it.
inline constexpr qint64 MaxSettingsBytes = qint64(64) * 1024;

/// Keeps the device the user chose for port number port (1 to 5) on the
/// Communication screen for the next runs: the one thing the program keeps.
void rememberDevice(QSettings& settings, int port, const QString& device);
/// The same in the program's own settings; nothing is kept while a settings
/// file is not safe to use (see rememberedPorts).
void rememberDevice(int port, const QString& device);

/// The ports of a run: the default devices, those remembered, then those named
/// on the command line (--port), which hold for this run only. A remembered
/// name that cannot be a device (PortMap::deviceProblem) is left out, with a
/// line for *warnings saying so, and the port keeps its default.
PortMap startupPorts(QSettings& settings, const QMap<int, QString>& overrides = {}, QStringList* warnings = nullptr);

/// The settings files the program reads (the user's, then the system's), each
/// whether it is there or not.
QStringList settingsFiles();

/// Why the settings file at path must not be read: it is no regular file (a
/// named pipe would hold the start for ever), cannot be read, or is larger than
/// MaxSettingsBytes. Empty when it can be read or is not there.
QString settingsFileProblem(const QString& path);

/// startupPorts on the program's own settings, which are read only when every
/// settings file may be read; each thing left out is said in one line on
/// standard error, "PROGRAM: ...", and the defaults are used instead. Start-up
/// neither waits nor fails on a settings file.
PortMap rememberedPorts(const QString& program, const QMap<int, QString>& overrides = {});

}  // namespace orv
