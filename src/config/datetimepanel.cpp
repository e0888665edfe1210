/*
 * Keeps one clock service per window and builds the panels that display it. The service's timer
 * and its reader exchanges store their texts and emit signals, which update the labels of every
 * connected panel. Button clicks go the other way, from a panel into the service, which talks to
 * the reader over the shared link. Each exchange checks the port and address first, then empties
 * the receive side, then writes its command, so that old bytes are not taken for the answer.
 */
#include "config/datetimepanel.h"

#include "link/framing.h"
#include "config/commands.h"
#include "config/setupsend.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace orv {

namespace {
constexpr int Timer2IntervalMs = 1000;
}  // namespace

// --- the shared clock service --------------------------------------------------

DateTimeService* DateTimeService::of(Services& services, QObject* fallbackParent)
{
    QObject* owner = services.window ? static_cast<QObject*>(services.window) : fallbackParent;
    if (owner) {
        // The null name matches any object name, so the type alone decides. Later panels find the
        // service here because it was created as a direct child of the same owner.
        if (auto* found = owner->findChild<DateTimeService*>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    }
    return new DateTimeService(services, owner);
}

DateTimeService::DateTimeService(Services& services, QObject* parent)
    : QObject(parent), svc_(services), timer2_(new QTimer(this))
{
    setObjectName(QStringLiteral("dateTimeService"));
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(Timer2IntervalMs);
    connect(timer2_, &QTimer::timeout, this, &DateTimeService::Timer2_Timer);
    // The first timeout comes one interval after this, so the current text stays empty for about a
    // second.
    timer2_->start();
}

void DateTimeService::Timer2_Timer()
{
    // The text is stored as well as emitted, so a panel built between ticks can start with it.
    currentText_ = dateTimeText(now());
    Q_EMIT currentTextChanged(currentText_);
}

void DateTimeService::readdt()
{
    Link& link = svc_.link;
    State& state = svc_.state;
    if (!link.checkcom() || !link.setnetaddr())
        return;
    const cmd::Step read = cmd::readDateTime();
    link.clearcomm();
    link.port().discardInput();
    link.write(link.frame(read.text));
    state.reply_buf.clear();
    const bool got = link.getinput(state.reply_buf, read.numchars, read.timeoutMs, true, false);
    // Tested before the result, so a program that is ending shows no error message.
    if (link.pump().aborted())
        return;
    if (!got) {
        svc_.prompter.message(msg::ErrorReading);
        return;
    }
    // A reply that is not a date is refused like a missing one, after the
    // exchange has been closed as usual.
    const auto text = readerDateTimeText(state.reply_buf, now().date().year());
    if (text) {
        readerText_ = *text;
        Q_EMIT readerTextChanged(readerText_);
    }
    // This acknowledgement goes out even when the reply was no valid date, since the reader's side
    // of the exchange still has to be closed.
    if (state.net_mode)
        link.write(QByteArray(1, ch::ACK));
    link.clearcomm();
    link.port().discardInput();
    if (!text)
        svc_.prompter.message(msg::ErrorReading);
}

void DateTimeService::setDateTime()
{
    Link& link = svc_.link;
    if (!link.checkcom() || !link.setnetaddr())
        return;
    // The clock is read once, so the date, the time and the weekday agree.
    const QDateTime when = now();
    link.clearcomm();
    link.port().discardInput();
    link.write(link.frame(cmd::setDateTimeText(when)));
    // getack runs only where an acknowledgement is awaited; otherwise the success message follows
    // the write directly.
    if (directAckAwaited(svc_.state) && !link.getack()) {
        if (!link.pump().aborted())
            svc_.prompter.message(msg::SetupNoAck);
        return;
    }
    svc_.prompter.message(msg::DateTimeSet);
}

void DateTimeService::readDateTime(bool checkPresence)
{
    Link& link = svc_.link;
    const State& state = svc_.state;
    if (!link.checkcom() || !link.setnetaddr())
        return;
    // Outside Network Mode the address is not considered, so the read goes ahead whatever unitaddr
    // holds.
    if (state.net_mode && state.unitaddr == GlobalAddressByte) {
        svc_.prompter.message(msg::CannotRead127);
        return;
    }
    if (checkPresence && !link.reader_connected()) {
        link.notconnected();
        return;
    }
    link.clearcomm();
    // readdt is public and repeats the port and address checks itself, so it can also be called on
    // its own.
    readdt();
}

// --- the panel ---------------------------------------------------------------------

DateTimePanel::DateTimePanel(Services& services, const Names& names, bool readChecksPresence, QWidget* parent)
    : QGroupBox(QStringLiteral("Get/Set     Date/Time"), parent), service_(DateTimeService::of(services, parent))
{
    setObjectName(QStringLiteral("dateTimeGroup"));
    setAccessibleName(title());
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(2, 1);

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto valueLabel = [&](const char* object, const QString& caption, int row) {
        auto* cap = new QLabel(caption, this);
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(object));
        value->setAccessibleName(caption);
        value->setFont(fixed);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Room for 22 digits in the fixed font holds the 20-character text with two to spare, so
        // an empty label already has its full width.
        value->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(22, QLatin1Char('0'))));
        cap->setBuddy(value);
        grid->addWidget(cap, row, 0);
        grid->addWidget(value, row, 1);
        return value;
    };
    current_ = valueLabel(names.currentLabel, QStringLiteral("Current Date/Time"), 0);
    reader_ = valueLabel(names.readerLabel, QStringLiteral("Reader Date/Time"), 1);

    const auto button = [this](const char* object, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(object));
        b->setAccessibleName(caption);
        // Inside a dialog, Enter could otherwise press an auto-default button and start an
        // exchange with the reader.
        b->setAutoDefault(false);
        return b;
    };
    set_ = button(names.setButton, QStringLiteral("Set Date/Time"));
    read_ = button(names.readButton, QStringLiteral("Read Date/Time"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(set_);
    buttons->addWidget(read_);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 3);

    // A panel created after the first one takes over the stored texts; by signals alone its reader
    // label would stay blank until the next reading.
    current_->setText(service_->currentText());
    reader_->setText(service_->readerText());
    connect(service_, &DateTimeService::currentTextChanged, current_, &QLabel::setText);
    connect(service_, &DateTimeService::readerTextChanged, reader_, &QLabel::setText);
    connect(set_, &QPushButton::clicked, service_, &DateTimeService::setDateTime);
    // The lambda supplies the presence flag. Connected directly, the clicked signal would pass its
    // own checked state as checkPresence.
    connect(read_, &QPushButton::clicked, this, [this, readChecksPresence] {
        service_->readDateTime(readChecksPresence);
    });
}

}  // namespace orv
