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

    /// The reader the next transfers are for: its address and its place in
    /// the batch (position from 1 of count), named before the bar.
    void setReader(int address, int position, int count);
    /// A transfer begins; total 0 when the count is not known beforehand.
    void start(const QString& label, int total);
    void update(int done);
    /// Clears the line.
    void finish();

    /// The text drawn for done of total records after seconds (total 0: unknown).
    static QString text(const QString& label, int done, int total, double seconds);
    /// How the bar names the reader: "reader 5 (2 of 10)", "reader 5" alone
    /// in a batch of one.
    static QString readerText(int address, int position, int count);

private:
    bool enabled_;
    const EventPump& clock_;
    std::FILE* out_;
    QString label_;
    QString reader_;  ///< readerText of the reader now, empty before setReader
    int total_ = 0;
    qint64 startMs_ = 0;
    qint64 lastMs_ = -1000;
    bool drawn_ = false;
};

}  // namespace orv::cli
