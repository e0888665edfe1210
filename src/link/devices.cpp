/*
 * Lists the serial ports present and compares device names by where they lead, so that a symlink
 * and its node count as one device. presentPorts asks stableName for a link in byIdDir to each
 * port and sorts by the resulting name.
 */
#include "link/devices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace orv {

namespace {
/// Where a name leads, symlinks resolved; empty when it leads nowhere.
QString target(const QString& name)
{
    return QFileInfo(name).canonicalFilePath();
}
}  // namespace

QString stableName(const QString& systemLocation, const QString& byIdDir)
{
    const QString node = target(systemLocation);
    if (node.isEmpty())
        return systemLocation;
    const QDir dir(byIdDir);
    // QDir::System is needed because links to device nodes are not listed as regular files.
    // Sorting by name makes the choice repeatable when several links lead to one node.
    const QStringList names = dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        QString path = dir.filePath(name);
        if (target(path) == node)
            return path;
    }
    return systemLocation;
}

QList<PortInfo> presentPorts(const QString& byIdDir)
{
    QList<PortInfo> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        PortInfo p;
        p.systemLocation = info.systemLocation();
        p.device = stableName(p.systemLocation, byIdDir);
        p.description = info.description();
        p.manufacturer = info.manufacturer();
        p.serialNumber = info.serialNumber();
        ports.append(p);
    }
    std::sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) { return a.device < b.device; });
    return ports;
}

bool sameDevice(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString ta = target(a);
    // Two names that lead nowhere both resolve to an empty text, which must not make them equal.
    return !ta.isEmpty() && ta == target(b);
}

QString joinableGroup(const QString& device)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0)
        return {};
    // The group must hold both read and write: mode 0660 passes, 0640 does not. Group 0 is never
    // offered.
    if (st.st_gid == 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    const struct group* g = ::getgrgid(st.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
#else
    Q_UNUSED(device);
    return {};
#endif
}

}  // namespace orv
