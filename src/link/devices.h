#pragma once

#include <QList>
#include <QString>

namespace orv {

/// A serial port present on this computer, as the device list shows it.
struct PortInfo {
    QString device;          ///< the name to open: its stable /dev/serial/by-id/... name where there is one
    QString systemLocation;  ///< the device node it stands for (/dev/ttyUSB0)
    QString description;
    QString manufacturer;
    QString serialNumber;
};

/// The folder of stable serial device names (symlinks named after the adapter
/// and its serial number, which survive a replug into another socket).
inline const QString SerialByIdDir = QStringLiteral("/dev/serial/by-id");

/// The serial ports present, sorted by name, each by its stable name where
/// byIdDir holds one for it.
QList<PortInfo> presentPorts(const QString& byIdDir = SerialByIdDir);

/// The stable name in byIdDir of the device node systemLocation; the node
/// itself when no symlink there leads to it.
QString stableName(const QString& systemLocation, const QString& byIdDir = SerialByIdDir);

/// The two names reach the same device (symlinks resolved); names of devices
/// that are not there are compared as written.
bool sameDevice(const QString& a, const QString& b);

/// The group that owns device, when joining it would let a user read and write
/// it: the group may read and write the device and is not the superuser's.
/// Empty otherwise, and where groups do not exist.
QString joinableGroup(const QString& device);

}  // namespace orv
