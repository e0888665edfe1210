/*
 * Shows how far a running transfer has come and lets the user ask it to end. The engine drives it:
 * follow() hooks the panel into the callbacks of a progress label, through which begin(), counts()
 * and end() are reached in that order. Between begin() and end() running_ is set, and counts or an
 * end outside that span change nothing. A cancel only raises a flag in the shared LinkState, which
 * the upload loop tests between records.
 */
#include "transfer/ui/transferpanel.h"

#include "transfer/progresstext.h"
#include "widgets/kit.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace pt = progresstext;

TransferPanel::TransferPanel(LinkState& state, const EventPump& clock, QWidget* parent)
    : QWidget(parent),
      state_(state),
      clock_(clock),
      bar_(kit::progressBar(this, "transferBar", QStringLiteral("Records transferred"))),
      counts_(kit::valueLabel(this, "transferCounts", QStringLiteral("Records transferred"))),
      times_(kit::valueLabel(this, "transferTimes", QStringLiteral("Time elapsed and left"))),
      cancel_(kit::button(this, "transferCancel", cancelCaption(),
                          QStringLiteral("Ends the transfer after the record in flight"))),
      tick_(new QTimer(this))
{
    setObjectName(QStringLiteral("transferPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(bar_, 1);
    top->addWidget(cancel_);
    column->addLayout(top);
    auto* words = new QHBoxLayout;
    words->addWidget(counts_);
    words->addStretch(1);
    words->addWidget(times_);
    column->addLayout(words);
    cancel_->setEnabled(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    // The elapsed time goes on while a record waits for its reply.
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &TransferPanel::refresh);
    // Nothing to show before the first transfer.
    hide();
}

ProgressLabel TransferPanel::follow(ProgressLabel label)
{
    // Copied before it is replaced, so that the label's own callback still runs first; it may be
    // empty. The new callbacks hold this panel's address, so the panel must outlive the returned
    // label.
    const auto counts = label.setCounts;
    label.setCounts = [this, counts](int records, std::optional<int> errors) {
        if (counts)
            counts(records, errors);
        this->counts(records);
    };
    label.setBegin = [this](std::optional<int> total) { begin(total); };
    label.setEnd = [this](TransferEnd how) { end(how); };
    return label;
}

bool TransferPanel::cancel()
{
    // An upload cut short by the program's end never calls end(), so running_ stays set; the
    // link's flags have gone down by then and keep a late cancel from being raised.
    if (!running_ || cancelAsked_ || !(state_.downloading || state_.uploading))
        return false;
    cancelAsked_ = true;
    state_.cancel_requested = true;
    cancel_->setEnabled(false);
    return true;
}

QString TransferPanel::readerWords(const LinkState& state)
{
    if (!state.net_mode)
        return QStringLiteral("the reader");
    if (state.unitaddr == 0xFF)
        return QStringLiteral("all readers");
    // Address 133 gives "reader 5". The global address is tested first, as it would come out as
    // 127 here.
    return QStringLiteral("reader %1").arg(int(state.unitaddr) - 128);
}

QString TransferPanel::runningWork() const
{
    if (!running_)
        return {};
    return (download_ ? QStringLiteral("A download to ") : QStringLiteral("An upload from ")) + readerWords(state_)
           + QStringLiteral(" is running (") + pt::records(done_, total_) + QLatin1Char(')');
}

QString TransferPanel::screenWork(bool clearing) const
{
    if (running_)
        return runningWork();
    if (clearing && state_.line_claimed)
        return QStringLiteral("A clear of ") + readerWords(state_) + QStringLiteral(" is running");
    return {};
}

void TransferPanel::stopScreenWork(bool clearing)
{
    // A clear never sets running_, so cancel() would do nothing for it and the flag is raised
    // directly.
    if (running_)
        cancel();
    else if (clearing)
        state_.cancel_requested = true;
}

void TransferPanel::begin(std::optional<int> total)
{
    running_ = true;
    // Kept for runningWork(), so the engine must have raised its flag before it begins.
    download_ = state_.downloading;
    cancelAsked_ = false;
    total_ = total;
    done_ = 0;
    startMs_ = clock_.nowMs();
    if (total_) {
        // A range of 0 to 0 is Qt's busy indicator, so a total of 0 gets a maximum of 1.
        bar_->setRange(0, qMax(*total_, 1));
        bar_->setValue(0);
    } else {
        // No total: the bar only shows that records are coming.
        bar_->setRange(0, 0);
    }
    bar_->show();
    cancel_->setEnabled(true);
    show();
    tick_->start();
    refresh();
}

void TransferPanel::counts(int records)
{
    if (!running_)
        return;
    done_ = records;
    if (total_)
        bar_->setValue(qMin(records, bar_->maximum()));
    refresh();
}

void TransferPanel::end(TransferEnd how)
{
    if (!running_)
        return;
    endMs_ = clock_.nowMs();
    running_ = false;
    tick_->stop();
    cancel_->setEnabled(false);
    // The count can have fallen since the last record: an upload that could not write its file
    // reports 0 just before it ends.
    if (total_)
        bar_->setValue(qMin(done_, bar_->maximum()));
    else
        bar_->hide();
    counts_->setText(pt::ended(done_, total_, how));
    times_->setText(pt::times(done_, std::nullopt, endMs_ - startMs_));
    repaint();
}

void TransferPanel::refresh()
{
    if (!running_)
        return;
    // Read once, so that both labels speak of the same moment.
    const qint64 ms = elapsedMs();
    counts_->setText(pt::running(done_, total_, ms));
    times_->setText(pt::times(done_, total_, ms));
    // The transfer does not return to the event loop between records.
    repaint();
}

qint64 TransferPanel::elapsedMs() const
{
    return clock_.nowMs() - startMs_;
}

}  // namespace orv
