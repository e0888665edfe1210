#pragma once

#include "testtools/printer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace orv::test {

/// A printer that records every call as one line of text, in order, so a test
/// compares a printout exactly:
///   "font letter gothic 12 bold", "font letter gothic 12 regular",
///   "text ABC" (the text as given, blanks included), "newline", "end".
/// Calls after the end are recorded too (a test then sees them).
class RecordingPrinter : public Printer {
public:
    /// Records into calls (a list of its own unless one is given).
    explicit RecordingPrinter(std::shared_ptr<QStringList> calls = std::make_shared<QStringList>(),
                              QString failure = {}, PrintTarget target = {PrintTarget::Kind::Printer, RecorderName})
        : calls_(std::move(calls)),
          failure_(std::move(failure)),
          target_(std::move(target))
    {
    }

    void setFont(const QString& family, int pointSize, bool bold) override
    {
        *calls_ << QStringLiteral("font %1 %2 %3")
                       .arg(family)
                       .arg(pointSize)
                       .arg(bold ? QLatin1String("bold") : QLatin1String("regular"));
    }
    void print(const QString& text) override { *calls_ << QStringLiteral("text ") + text; }
    void newLine() override { *calls_ << QStringLiteral("newline"); }
    bool endJob() override
    {
        *calls_ << QStringLiteral("end");
        return failure_.isEmpty();
    }
    QString errorString() const override { return failure_; }
    PrintTarget target() const override { return target_; }

    /// The printer's name unless a test gives another target.
    static inline const QString RecorderName = QStringLiteral("Recorder");

    /// Makes endJob fail with error (an empty error: endJob succeeds).
    void failWith(const QString& error) { failure_ = error; }
    const QStringList& calls() const { return *calls_; }

private:
    std::shared_ptr<QStringList> calls_;
    QString failure_;
    PrintTarget target_;
};

/// The printer of a test program: every job made by factory() is a recording
/// printer, and its calls stay here after the job is gone.
class PrintJobs {
public:
    /// The factory for Services::printer.
    std::function<std::unique_ptr<Printer>()> factory()
    {
        return [this]() -> std::unique_ptr<Printer> {
            jobs_.push_back(std::make_shared<QStringList>());
            return std::make_unique<RecordingPrinter>(jobs_.back(), failure, target);
        };
    }
    /// How many jobs were made.
    int count() const { return int(jobs_.size()); }
    /// The calls of job i (0 = the first), empty when there is none.
    QStringList job(int i) const { return i >= 0 && i < count() ? *jobs_[size_t(i)] : QStringList(); }
    /// The calls of the newest job.
    QStringList last() const { return job(count() - 1); }
    void clear() { jobs_.clear(); }

    /// When set, endJob of every job made from now on fails with this text.
    QString failure;
    /// Where every job made from now on says its pages go.
    PrintTarget target{PrintTarget::Kind::Printer, RecordingPrinter::RecorderName};

private:
    std::vector<std::shared_ptr<QStringList>> jobs_;
};

}  // namespace orv::test
