#pragma once

#include "simline.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace orv::sim {

/// Serves a simulated line on a pseudo-terminal: the program opens the slave
/// device like any serial port. The server keeps the slave open itself, in raw
/// mode, so the line never echoes and the master never reads EIO between the
/// program's opens. POSIX only.
class PtyServer {
public:
    explicit PtyServer(Line::Config config);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    /// A symbolic link at path that names the slave device while the line is
    /// plugged in, as a stable device name names an adapter (/dev/serial/by-id/...).
    /// Set before open(); open() refuses a path that is something else than a link.
    void setLink(const QString& path) { link_ = path; }
    /// A pulled line (pull(), or a hang-up of Faults::hangUpAfter) comes back
    /// on a new pseudo-terminal after ms milliseconds, under the same link.
    /// Without it (-1) a hang-up ends run(), and a pulled line comes back at the
    /// next pull().
    void setReplugAfterMs(int ms) { replugAfterMs_ = ms; }

    /// Creates the pseudo-terminal. False with a reason when that fails.
    bool open(QString* error = nullptr);
    /// Path of the slave device, for the program to open.
    QString devicePath() const { return path_; }

    /// Serves until stop(), or until the line hangs up (Faults::hangUpAfter)
    /// and does not come back (setReplugAfterMs): then the pseudo-terminal is
    /// closed and removed. Call from one thread only.
    void run();
    /// Serves on a thread of its own until stop() or destruction.
    void startThread();
    /// Ends run() from any thread (also from a signal handler).
    void stop();
    /// Pulls the line out (from any thread, also a signal handler): the
    /// pseudo-terminal goes at once, unread bytes and all, and the link with
    /// it. While pulled, plugs it in again.
    void pull();

    /// Called by run() when the line is pulled (with an empty path) and when
    /// it is plugged in again (with the new slave device).
    std::function<void(const QString& device)> onPlug;

    /// Runs f on the line under the server's lock (for inspection from another thread).
    template <class F>
    auto withLine(F f)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(line_);
    }

private:
    enum class Served { Stopped, HungUp, Pulled };
    Served serve();
    bool openPty(QString* error);
    void closePty();
    /// Sleeps until the line is to come back; false when stopped meanwhile.
    bool awaitReplug();
    void drainWake();
    /// On stop: takes in what the program wrote before it went and is still
    /// on its way (the last bytes of an exchange, an ACK written just before
    /// the program ended), so that every frame received is reported.
    void takeInLast();

    Line line_;
    std::mutex mutex_;
    QString link_;
    int replugAfterMs_ = -1;
    std::atomic<bool> pulling_{false};
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    QString path_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace orv::sim
