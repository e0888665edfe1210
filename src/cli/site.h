#pragma once

#include "link/commsettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orv::cli {

/// One line of a site: a port with its settings and the readers on it.
struct LineSpec {
    QString name;          ///< shown in each row ("line"); a site line's names a folder too
    QString tag;           ///< what a file of the line is named by (a trace per line)
    QString port;          ///< a device path or a serial server's URL
    CommSettings comm;     ///< baud, parity, data bits, network mode
    QList<int> addresses;  ///< as --address lists them
};

/// A site file read: its name and its lines, in the order of the file.
struct Site {
    QString name;
    QList<LineSpec> lines;
};

/// The most lines a site may have: each runs in a process of its own.
constexpr int MaxSiteLines = 64;
/// The largest site file read.
constexpr qint64 MaxSiteFileBytes = qint64(1024) * 1024;

/// Reads a site file: a [site] section with its name, then one section a line
/// with port, network (on|off), baud, parity (N|E|O), data-bits (7|8), address
/// (as --address) and name (the section's name when left out); a key a line
/// leaves out takes the value of defaults. Blank lines and lines starting with
/// '#' or ';' are skipped; blanks around keys and values too. Nothing, with the
/// problem in *error ("PATH:N: ..." for a line of the file), for anything
/// else: an unknown key, a bad value, a key or section twice, a line without a
/// port, the same port on two lines.
std::optional<Site> parseSite(const QByteArray& text, const QString& path, const LineSpec& defaults, QString* error);
/// The same from the file at path; its own problems ("PATH: no such file").
std::optional<Site> readSite(const QString& path, const LineSpec& defaults, QString* error);

/// A name that can be a folder's: letters, digits, '.', '_' and '-', not
/// starting with '.', at most 64 characters.
bool isFolderName(const QString& name);

/// What names a port's line once written alike: a local device by its real
/// path (links such as /dev/serial/by-id resolved), a serial server by its
/// host (lower case) and port, whatever the scheme.
QString lineIdentity(const QString& port);
/// The first two lines that name one port, as a message ("lines a and b are
/// both PORT"); empty when every line has a port of its own.
QString sameLineProblem(const QList<LineSpec>& lines);

/// What is wrong with a port as a line names it (a control character, a URL
/// that cannot be read); empty when it can be used.
QString portProblem(const QString& port);

}  // namespace orv::cli
