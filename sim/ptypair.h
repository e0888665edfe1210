#pragma once

#include <QString>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace orv::sim {

/// A bare pseudo-terminal in raw mode: a program opens path as its serial
/// device, and whatever is written to master arrives there as if a reader had
/// sent it. The slave side stays open so the line stays up between opens.
struct PtyPair {
    int master = -1;
    int slave = -1;
    QString path;

    PtyPair() = default;
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }

    bool open()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        path = QString::fromLocal8Bit(ptsname(master));
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        termios tio{};
        if (slave < 0 || tcgetattr(slave, &tio) != 0)
            return false;
        cfmakeraw(&tio);
        return tcsetattr(slave, TCSANOW, &tio) == 0;
    }
};

}  // namespace orv::sim
