#pragma once

#include "link/eventpump.h"
#include "link/linkstate.h"
#include "transfer/progress.h"
#include "transfer/transferresult.h"

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace orv {

/// How far the transfer of a utility screen is, under its progress label: a
/// bar towards the total (a download's records, counted in its file before
/// the first is sent; an upload has none, and its bar only shows that it
/// runs), the records so far with their rate, the time elapsed and the time
/// left, and Cancel, which ends the transfer after the record in flight. Once
/// the transfer has ended the panel keeps its last counts and says how it
/// ended, until the next transfer begins. Times come from the pump's clock.
class TransferPanel : public QWidget {
    Q_OBJECT
public:
    TransferPanel(LinkState& state, const EventPump& clock, QWidget* parent = nullptr);

    /// The engines' progress: label's calls, and this panel kept in step.
    ProgressLabel follow(ProgressLabel label);

    /// A transfer of this panel runs (its records have begun and not ended).
    bool running() const { return running_; }
    /// Asks the transfer that runs to end after the record in flight; does
    /// nothing while none runs or once it was asked. True when it asked.
    bool cancel();

    /// How a quit's question names the transfer while it runs: "A download to
    /// reader 5 is running (46 of 120 records)", "An upload from the reader is
    /// running (12 records)"; empty while none runs.
    QString runningWork() const;
    /// What runs on a utility screen, for a quit: this panel's transfer, or
    /// else a clear of the screen (clearing: its handler runs) that holds the
    /// line; a clear refused while a transfer runs is none.
    QString screenWork(bool clearing) const;
    /// Ends what screenWork() names: the transfer as Cancel does; a clear is
    /// not sent once its reader has been checked, and otherwise waits for it.
    void stopScreenWork(bool clearing);
    /// The reader a transfer or a clear talks to, as the question names it:
    /// "reader 5" in Network Mode On, "all readers" at the global address,
    /// "the reader" on a direct line, where no address is used.
    static QString readerWords(const LinkState& state);

    QProgressBar* bar() const { return bar_; }
    QLabel* countsLabel() const { return counts_; }
    QLabel* timesLabel() const { return times_; }
    QPushButton* cancelButton() const { return cancel_; }

    static QString cancelCaption() { return QStringLiteral("Cancel"); }

private:
    void begin(std::optional<int> total);
    void counts(int records);
    void end(TransferEnd how);
    void refresh();
    qint64 elapsedMs() const;

    LinkState& state_;
    const EventPump& clock_;
    QProgressBar* bar_;
    QLabel* counts_;
    QLabel* times_;
    QPushButton* cancel_;
    QTimer* tick_;
    bool running_ = false;
    bool cancelAsked_ = false;
    bool download_ = false;  ///< the transfer that runs sends to the reader
    std::optional<int> total_;
    int done_ = 0;
    qint64 startMs_ = 0;
    qint64 endMs_ = 0;
};

}  // namespace orv
