#include "config/readerclock.h"

#include "config/commands.h"
#include "config/setupsend.h"
#include "link/exchange.h"
#include "link/framing.h"

#include <QTimer>

#include <optional>

namespace orv {

namespace {
constexpr int Timer2IntervalMs = 1000;
}  // namespace

ReaderClock::ReaderClock(LinkState& state, Link& link, QObject* parent)
    : QObject(parent),
      state_(state),
      link_(link),
      timer2_(new QTimer(this))
{
    setObjectName(QStringLiteral("readerClock"));
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(Timer2IntervalMs);
    connect(timer2_, &QTimer::timeout, this, &ReaderClock::Timer2_Timer);
    timer2_->start();
}

void ReaderClock::Timer2_Timer()
{
    currentText_ = dateTimeText(now());
    Q_EMIT currentTextChanged(currentText_);
}

namespace {
using End = ClockResult::End;

ClockResult ended(End end, QString text = {})
{
    ClockResult r;
    r.end = end;
    r.text = std::move(text);
    return r;
}

/// The port test and the address check every clock procedure starts with:
/// the refusal, with the message shown, or nothing.
std::optional<ClockResult> linkRefused(Link& link)
{
    if (!link.checkcom() || !link.setnetaddr())
        return ended(End::Refused, link.shown());
    return std::nullopt;
}

/// How an exchange that failed ended: the port lost (said so), the program
/// ending, or the reader's failure, fault, shown as text.
ClockResult failed(Link& link, End fault, const QString& text)
{
    if (link.pump().aborted())
        return ended(End::Aborted);
    if (link.portLost()) {
        link.portlost();
        return ended(End::PortLost, link.shown());
    }
    link.show(text);
    return ended(fault, text);
}
}  // namespace

ClockResult ReaderClock::readdt()
{
    Link& link = link_;
    if (std::optional<ClockResult> refused = linkRefused(link))
        return *refused;
    const cmd::Step read = cmd::readDateTime();
    const RequestResult result = requestReply(link, read.text, read.numchars, read.timeoutMs);
    if (result == RequestResult::Aborted)
        return ended(End::Aborted);
    // A reply that is not a date is refused like a missing one, after the
    // exchange has been closed as usual.
    const auto text =
        result == RequestResult::Replied ? readerDateTimeText(state_.reply_buf, now().date().year()) : std::nullopt;
    if (!text)
        return failed(link, End::NoReply, msg::ErrorReading);
    readerText_ = *text;
    Q_EMIT readerTextChanged(readerText_);
    ClockResult r = ended(End::Read);
    r.dateTime = *text;
    return r;
}

ClockResult ReaderClock::setDateTime()
{
    Link& link = link_;
    if (std::optional<ClockResult> refused = linkRefused(link))
        return *refused;
    // The clock is read once, so the date, the time and the weekday agree.
    const QDateTime when = now();
    link.clearcomm();
    link.port().discardInput();
    link.write(link.frame(cmd::setDateTimeText(when)));
    if (directAckAwaited(state_) && !link.getack()) {
        // A lost port is said as the reader's silence, as it always has been.
        if (link.pump().aborted())
            return ended(End::Aborted);
        link_.prompter().message(msg::SetupNoAck);
        return ended(link.portLost() ? End::PortLost : End::NoAck, msg::SetupNoAck);
    }
    link_.prompter().message(msg::DateTimeSet);
    return ended(End::Set, msg::DateTimeSet);
}

ClockResult ReaderClock::readDateTime(bool checkPresence)
{
    Link& link = link_;
    // The guard's steps one at a time, so that the result says which refused.
    if (std::optional<ClockResult> refused = linkRefused(link))
        return *refused;
    if (state_.net_mode && state_.unitaddr == GlobalAddressByte) {
        link.show(msg::CannotRead127);
        return ended(End::AtGlobal, msg::CannotRead127);
    }
    if (checkPresence && !link.reader_connected()) {
        link.notconnected();
        if (link.pump().aborted())
            return ended(End::Aborted);
        return ended(link.portLost() ? End::PortLost : End::NotPresent, link.shown());
    }
    if (link.pump().aborted())
        return ended(End::Aborted);
    link.clearcomm();
    return readdt();
}

}  // namespace orv
