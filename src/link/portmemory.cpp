/*
 * Stores the device name of each of five ports in a QSettings store and builds the port map of a
 * run from it. On the program's own store, reading and writing both check the candidate files
 * first, and one file with a problem keeps the store from being opened at all. The overloads that
 * are handed a QSettings do the actual work and leave that check to their caller.
 */
#include "link/portmemory.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace orv {

namespace {
QString key(int port)
{
    return QStringLiteral("ports/%1").arg(port);
}

/// The program's settings (the window's and orvctl's are the same).
const QString Organization = QStringLiteral("ORV");
const QString Application = QStringLiteral("ORV");

/// The first problem among the settings files, as a warning's text; empty when none.
QString settingsProblem()
{
    // The first file with a problem ends the walk, so a user's file is named before a system one.
    for (const QString& file : settingsFiles()) {
        const QString problem = settingsFileProblem(file);
        if (!problem.isEmpty())
            return QStringLiteral("settings file %1 ignored (%2); the default devices are used").arg(file, problem);
    }
    return {};
}
}  // namespace

void rememberDevice(QSettings& settings, int port, const QString& device)
{
    // An empty name, or one that startupPorts would leave out, is not stored, so an earlier value
    // stays in place.
    if (port < 1 || port > 5 || device.isEmpty() || !PortMap::deviceProblem(device).isEmpty())
        return;
    settings.setValue(key(port), device);
    // Writes the value out now, not at a later turn of the event loop.
    settings.sync();
}

void rememberDevice(int port, const QString& device)
{
    if (!settingsProblem().isEmpty())
        return;
    QSettings settings(Organization, Application);
    rememberDevice(settings, port, device);
}

PortMap startupPorts(QSettings& settings, const QMap<int, QString>& overrides, QStringList* warnings)
{
    PortMap ports;
    for (int n = 1; n <= 5; ++n) {
        const QString device = settings.value(key(n)).toString().trimmed();
        if (device.isEmpty())
            continue;
        const QString problem = PortMap::deviceProblem(device);
        if (!problem.isEmpty()) {
            // No device has been set for port n yet, so ports.device(n) names the default it
            // keeps.
            if (warnings)
                *warnings << QStringLiteral("%1 in %2 ignored (%3); port %4 is %5")
                                 .arg(key(n), settings.fileName(), problem)
                                 .arg(n)
                                 .arg(ports.device(n));
            continue;
        }
        ports.setDevice(n, device);
    }
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        ports.setDevice(it.key(), it.value());
    return ports;
}

QStringList settingsFiles()
{
    // As QSettings looks for them: the application's file, then the
    // organization's, in the user's folder and then in each of the system's.
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    // The user's folder is usually in this list too; it is skipped so that its files are not
    // checked twice.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (!folders.contains(folder))
            folders << folder;
    }
    QStringList files;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        // A folder /etc/xdg gives /etc/xdg/ORV/ORV.conf, then /etc/xdg/ORV.conf.
        files << folder + QLatin1Char('/') + Organization + QLatin1Char('/') + Application + QStringLiteral(".conf")
              << folder + QLatin1Char('/') + Organization + QStringLiteral(".conf");
    }
    return files;
}

QString settingsFileProblem(const QString& path)
{
    if (disk::pathKind(path) == disk::PathKind::Missing)
        return {};
    QFile file(path);
    QString why;
    if (!disk::openInput(file, &why))
        return why;
    // Exactly 65536 bytes still passes; 65537 does not.
    if (file.size() > MaxSettingsBytes)
        return QStringLiteral("It is larger than %1 bytes").arg(MaxSettingsBytes);
    return {};
}

PortMap rememberedPorts(const QString& program, const QMap<int, QString>& overrides)
{
    QStringList warnings;
    PortMap ports;
    const QString problem = settingsProblem();
    if (problem.isEmpty()) {
        QSettings settings(Organization, Application);
        ports = startupPorts(settings, overrides, &warnings);
    } else {
        // The store stays unopened here, so the overrides go straight onto the defaults.
        warnings << problem;
        for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
            ports.setDevice(it.key(), it.value());
    }
    for (const QString& line : warnings)
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(line));
    std::fflush(stderr);
    return ports;
}

}  // namespace orv
