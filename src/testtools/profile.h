#pragma once

#include "link/prompter.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

class QIODevice;

namespace orv::profile {

/// The hardware-test profile file: 30 lines of single bytes, CR LF line ends.
/// Lines 1 to 10 are the captions of steps 1 to 10, lines 11 to 20 their
/// commands, lines 21 to 30 their waits in milliseconds. Later lines are
/// ignored. Nothing is trimmed: a command is sent exactly as it stands.
constexpr int Steps = 10;
constexpr int Lines = 3 * Steps;
/// The byte that stands for a NUL in a command (code 130).
constexpr char NulStandIn = char(0x82);
/// Bytes kept of a line; no step needs more.
constexpr qsizetype MaxLineBytes = 4096;
/// The longest wait and Continuous Test Delay (a 16-bit signed number).
constexpr qint64 MaxMs = 32767;

/// The three tables, index 0 for step 1.
struct Profile {
    std::array<QByteArray, Steps> caption;
    std::array<QByteArray, Steps> command;
    std::array<QByteArray, Steps> wait;
    bool operator==(const Profile& o) const { return caption == o.caption && command == o.command && wait == o.wait; }
};

/// A file read by line position.
struct Loaded {
    Profile profile;
    int lines = 0;        ///< lines read, at most 30
    bool failed = false;  ///< a read error ended the file early
    /// All 30 lines were there and read.
    bool complete() const { return !failed && lines == Lines; }
};

/// Reads the first 30 lines (a line ends at CR LF, CR or LF; the last needs
/// none; each line cut to MaxLineBytes). Missing lines stay empty.
Loaded read(QIODevice& device);
Loaded read(const QByteArray& content);

/// The 30 lines, each ended by CR LF.
QByteArray write(const Profile& p);

/// The steps a pass runs: those before the first caption that is empty or
/// blank (spaces and tabs).
int stepsToRun(const Profile& p);

/// The bytes a command sends: each byte as it stands, code 130 as NUL.
QByteArray commandBytes(const QByteArray& command);

/// A step's wait in milliseconds: the number at the start of the text, rounded
/// to a whole number (text that does not begin with a number counts as 0).
qint64 waitMs(const QByteArray& wait);

/// The first step (from 1) that a pass runs whose wait is negative or longer
/// than MaxMs; 0 when there is none.
int badWaitStep(const Profile& p);

/// The folder of the profiles (c:\orv on Windows, $HOME/orv elsewhere).
QString folder();
/// The default profile, "wtest.txt" in folder().
QString defaultPath();
/// A text file dialog in folder() (created when missing) proposing "wtest.txt".
FileDialogSpec fileDialog(bool save, const QString& title);

// What the user is told, exactly as shown.
inline QString tooShort(const QString& path, int lines)
{
    return QStringLiteral("The profile %1 has %2 of the 30 lines a profile holds").arg(path).arg(lines);
}
inline QString badWait(int step)
{
    return QStringLiteral("The wait of step %1 must be a number of milliseconds from 0 to 32767").arg(step);
}
inline const QString BadDelay =
    QStringLiteral("Continuous Test Delay must be a number of milliseconds from 0 to 32767");

/// Reads the profile at path for a test or the editor: the profile, or nothing
/// with the message to show (the file cannot be read, or is short).
std::optional<Profile> load(const QString& path, QString* message);

}  // namespace orv::profile
