#pragma once

#include <QString>

#include <cstdio>

namespace orv {
class EventPump;
}

namespace orv::cli {

/// Progress of a transfer on standard error, for a person watching a terminal:
/// a bar (when the total is known), the records done, the rate and the time
/// left, redrawn in place at most ten times a second and cleared at the end.
/// Disabled, it writes nothing (standard error is no terminal, or --quiet).
class ProgressBar {
public:
    ProgressBar(bool enabled, const EventPump& clock, std::FILE* out = stderr);

    /// A transfer begins; total 0 when the count is not known beforehand.
    void start(const QString& label, int total);
    void update(int done);
    /// Clears the line.
    void finish();

    /// The text drawn for done of total records after seconds (total 0: unknown).
    static QString text(const QString& label, int done, int total, double seconds);

private:
    bool enabled_;
    const EventPump& clock_;
    std::FILE* out_;
    QString label_;
    int total_ = 0;
    qint64 startMs_ = 0;
    qint64 lastMs_ = -1000;
    bool drawn_ = false;
};

}  // namespace orv::cli
