#pragma once

#include "simline.h"

#include <QString>

#include <atomic>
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

    /// Creates the pseudo-terminal. False with a reason when that fails.
    bool open(QString* error = nullptr);
    /// Path of the slave device, for the program to open.
    QString devicePath() const { return path_; }

    /// Serves until stop(), or until the line hangs up (Faults::hangUpAfter):
    /// then the pseudo-terminal is closed and removed. Call from one thread only.
    void run();
    /// Serves on a thread of its own until stop() or destruction.
    void startThread();
    /// Ends run() from any thread (also from a signal handler).
    void stop();

    /// Runs f on the line under the server's lock (for inspection from another thread).
    template <class F>
    auto withLine(F f)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(line_);
    }

private:
    Line line_;
    std::mutex mutex_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    QString path_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace orv::sim
