#include "config/readerclock.h"

#include "config/commands.h"
#include "config/setupsend.h"
#include "link/exchange.h"
#include "link/framing.h"

#include <QTimer>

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

void ReaderClock::readdt()
{
    Link& link = link_;
    LinkState& state = state_;
    if (!link.checkcom() || !link.setnetaddr())
        return;
    const cmd::Step read = cmd::readDateTime();
    const RequestResult result = requestReply(link, read.text, read.numchars, read.timeoutMs);
    if (result == RequestResult::Aborted)
        return;
    // A reply that is not a date is refused like a missing one, after the
    // exchange has been closed as usual.
    const auto text =
        result == RequestResult::Replied ? readerDateTimeText(state.reply_buf, now().date().year()) : std::nullopt;
    if (!text) {
        if (link.portLost())
            link.portlost();
        else
            link_.prompter().message(msg::ErrorReading);
        return;
    }
    readerText_ = *text;
    Q_EMIT readerTextChanged(readerText_);
}

bool ReaderClock::setDateTime()
{
    Link& link = link_;
    if (!link.checkcom() || !link.setnetaddr())
        return false;
    // The clock is read once, so the date, the time and the weekday agree.
    const QDateTime when = now();
    link.clearcomm();
    link.port().discardInput();
    link.write(link.frame(cmd::setDateTimeText(when)));
    if (directAckAwaited(state_) && !link.getack()) {
        if (!link.pump().aborted())
            link_.prompter().message(msg::SetupNoAck);
        return false;
    }
    link_.prompter().message(msg::DateTimeSet);
    return true;
}

void ReaderClock::readDateTime(bool checkPresence)
{
    Link& link = link_;
    ReaderGuard guard;
    guard.globalMessage = msg::CannotRead127;
    guard.presenceCheck = checkPresence;
    if (guardReader(link, guard) == GuardResult::Refused)
        return;
    link.clearcomm();
    readdt();
}

}  // namespace orv
