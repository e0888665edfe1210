/*
 * Builds a group box with two clock labels and two buttons over the shared ReaderClock. Ticks and
 * readings reach the labels through the clock's signals, so a reading started from one panel
 * updates every panel connected to it. The buttons only start a procedure; its messages are shown
 * by the clock's own code.
 */
#include "config/ui/datetimepanel.h"

#include "widgets/kit.h"
#include "widgets/screen.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orv {

// --- the panel ---------------------------------------------------------------------

DateTimePanel::DateTimePanel(Services& services, const Names& names, bool readChecksPresence, QWidget* parent)
    : QGroupBox(QStringLiteral("Get/Set     Date/Time"), parent),
      service_(services.clock)
{
    setObjectName(QStringLiteral("dateTimeGroup"));
    setAccessibleName(title());
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    // Column 2 holds nothing in the label rows, so it takes the spare width and the values stay
    // beside their captions.
    grid->setColumnStretch(2, 1);

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto clockLabel = [&](const char* object, const QString& caption, int row) {
        auto* cap = new QLabel(caption, this);
        QLabel* value = kit::valueLabel(this, object, caption);
        value->setFont(fixed);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Room for 22 fixed-pitch characters, so the width holds while the label is still empty.
        value->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(22, QLatin1Char('0'))));
        cap->setBuddy(value);
        grid->addWidget(cap, row, 0);
        grid->addWidget(value, row, 1);
        return value;
    };
    current_ = clockLabel(names.currentLabel, QStringLiteral("Current Date/Time"), 0);
    reader_ = clockLabel(names.readerLabel, QStringLiteral("Reader Date/Time"), 1);

    set_ = kit::button(this, names.setButton, QStringLiteral("Set Date/Time"));
    read_ = kit::button(this, names.readButton, QStringLiteral("Read Date/Time"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(set_);
    buttons->addWidget(read_);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 3);

    // The signals carry only later changes; without this copy, a panel built after a reading would
    // show no reader time until the next one.
    current_->setText(service_->currentText());
    reader_->setText(service_->readerText());
    connect(service_, &ReaderClock::currentTextChanged, current_, &QLabel::setText);
    connect(service_, &ReaderClock::readerTextChanged, reader_, &QLabel::setText);
    // Setting leaves the reader label as it was, since only a reading emits readerTextChanged.
    Screen::onCommand(set_, this, services.state, [this] { service_->setDateTime(); });
    Screen::onCommand(read_, this, services.state,
                      [this, readChecksPresence] { service_->readDateTime(readChecksPresence); });
}

}  // namespace orv
