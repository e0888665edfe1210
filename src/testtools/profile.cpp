/*
 * Reads, writes and checks hardware-test profiles, held as three tables of ten byte strings.
 * load() opens the path and hands the file to read(), which fills the tables by line position and
 * returns the line count and any read error; load() turns either shortfall into a message.
 * stepsToRun() decides how many steps count, and badWaitStep() looks no further than those.
 */
#include "testtools/profile.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "files/accesslist.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace orv::profile {

Loaded read(QIODevice& device)
{
    Loaded loaded;
    access::LineReader reader(device, MaxLineBytes);
    QByteArray line;
    while (loaded.lines < Lines && reader.nextAny(line)) {
        // The line index gives both table and step: 23 is table 2, the waits, at index 3, which is
        // step 4.
        const int step = loaded.lines % Steps;
        switch (loaded.lines / Steps) {
        case 0:
            loaded.profile.caption[step] = line;
            break;
        case 1:
            loaded.profile.command[step] = line;
            break;
        default:
            loaded.profile.wait[step] = line;
            break;
        }
        ++loaded.lines;
    }
    loaded.failed = reader.failed();
    return loaded;
}

Loaded read(const QByteArray& content)
{
    QByteArray copy = content;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

QByteArray write(const Profile& p)
{
    QByteArray out;
    // This order must match the cases in read(), which knows a line only by its position.
    for (const auto* table : {&p.caption, &p.command, &p.wait}) {
        for (const QByteArray& line : *table)
            out += line + "\r\n";
    }
    return out;
}

int stepsToRun(const Profile& p)
{
    for (int i = 0; i < Steps; ++i) {
        const QByteArray& c = p.caption[i];
        // all_of is true for an empty caption as well, so it ends the run like a blank one; three
        // captions and then a blank give 3.
        if (std::all_of(c.begin(), c.end(), [](char b) { return b == ' ' || b == '\t'; }))
            return i;
    }
    return Steps;
}

QByteArray commandBytes(const QByteArray& command)
{
    QByteArray out = command;
    out.replace(NulStandIn, '\0');
    return out;
}

qint64 waitMs(const QByteArray& wait)
{
    return access::leadingNumber(wait);
}

int badWaitStep(const Profile& p)
{
    const int n = stepsToRun(p);
    for (int i = 0; i < n; ++i) {
        const qint64 ms = waitMs(p.wait[i]);
        if (ms < 0 || ms > MaxMs)
            return i + 1;
    }
    return 0;
}

QString folder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\orv");
#else
    return QDir::homePath() + QStringLiteral("/orv");
#endif
}

QString defaultPath()
{
    return QDir(folder()).filePath(QStringLiteral("wtest.txt"));
}

FileDialogSpec fileDialog(bool save, const QString& title)
{
    QDir().mkpath(folder());
    return FileDialogSpec::textFile(save, title, QStringLiteral("wtest.txt"), folder());
}

std::optional<Profile> load(const QString& path, QString* message)
{
    QFile file(path);
    QString why;
    if (!disk::openInput(file, &why)) {
        *message = disk::cannotRead(path, why);
        return std::nullopt;
    }
    const Loaded loaded = read(file);
    // Tested before the line count, because a read error also leaves too few lines and would be
    // reported as a short profile.
    if (loaded.failed) {
        *message = disk::cannotRead(path, file.errorString());
        return std::nullopt;
    }
    if (loaded.lines < Lines) {
        *message = tooShort(path, loaded.lines);
        return std::nullopt;
    }
    return loaded.profile;
}

}  // namespace orv::profile
