/*
 * Measures one transfer or clear from construction to end() and words the result for the line
 * monitor. The constructor notes the clock and the tap's byte counters, and text() reports
 * differences from them: live until end() has run, frozen afterwards.
 */
#include "transfer/summary.h"

#include "link/porttap.h"

namespace orv {

namespace {
PortTap* tapOf(Link& link)
{
    // Gives nullptr when the link's port is not a PortTap; the byte counts are then 0.
    return qobject_cast<PortTap*>(&link.port());
}
}  // namespace

TransferSummary::TransferSummary(Link& link, QString what, int pauseMs)
    : link_(link),
      what_(std::move(what)),
      pauseMs_(pauseMs),
      startMs_(link.pump().nowMs())
{
    if (PortTap* tap = tapOf(link_)) {
        tx0_ = tap->txBytes();
        rx0_ = tap->rxBytes();
    }
}

QString TransferSummary::text() const
{
    const PortTap* tap = qobject_cast<const PortTap*>(&link_.port());
    const qint64 tx = ended_ ? tx_ : tap ? tap->txBytes() - tx0_ : 0;
    const qint64 rx = ended_ ? rx_ : tap ? tap->rxBytes() - rx0_ : 0;
    const qint64 elapsedMs = (ended_ ? endMs_ : link_.pump().nowMs()) - startMs_;
    // With 8 data bits and parity 'N' a byte takes 10 bits, so 960 bytes at 9600 baud make 1 s of
    // line time.
    const CommSettings& comm = link_.state().comm;
    // Start bit, data bits, parity, stop bit.
    const int bitsPerByte = 1 + comm.dataBits + (comm.parity == 'N' ? 0 : 1) + 1;
    const double lineSeconds = double(tx + rx) * bitsPerByte / double(qMax(1, comm.baud));
    const double pauseSeconds = (double(records) * pauseMs_ + fixedMs) / 1000.0;
    const double floor = qMax(lineSeconds, pauseSeconds);
    const double seconds = double(elapsedMs) / 1000.0;
    // Without bytes or pauses the floor is 0, and "-" stands in for a division by zero.
    const QString ratio = floor > 0 ? QString::number(seconds / floor, 'f', 3) : QStringLiteral("-");
    return QStringLiteral("%1: %2; %3 records, %4 errors, %5 time-outs; %6 bytes sent, %7 received; "
                          "%8 s, floor %9 s, ratio %10")
        .arg(what_, outcome)
        .arg(records)
        .arg(errors)
        .arg(timeouts)
        .arg(tx)
        .arg(rx)
        .arg(seconds, 0, 'f', 2)
        .arg(floor, 0, 'f', 2)
        .arg(ratio);
}

void TransferSummary::end()
{
    if (ended_)
        return;
    PortTap* tap = tapOf(link_);
    const bool add = report && tap && tap->listened() && !link_.pump().aborted();
    // Must come before the counters are read, so that bytes still waiting in the port are in rx_.
    if (add)
        tap->takeIn();
    endMs_ = link_.pump().nowMs();
    tx_ = tap ? tap->txBytes() - tx0_ : 0;
    rx_ = tap ? tap->rxBytes() - rx0_ : 0;
    // Set before text() is called below, so that the note carries the frozen figures.
    ended_ = true;
    if (add)
        tap->note(text());
}

TransferSummary::~TransferSummary()
{
    end();
}

}  // namespace orv
