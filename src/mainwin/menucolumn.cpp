#include "mainwin/menucolumn.h"

#include "widgets/state.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orv {

namespace {
const QColor SelectedColour(0, 255, 1);   // 0x01FF00 in blue-green-red order
const QColor HighlightColour(0, 0, 255);  // 0xFF0000 in blue-green-red order
const QColor OtherColour(0, 0, 0);

constexpr int TopPx = 12;
constexpr int PointerLeftPx = 10;  // 150 twips
constexpr int EntryLeftPx = 26;
constexpr int EntryIndentPx = 3;

/// The pointer, drawn at the screen's pixel density so that it stays sharp
/// at a scale factor.
QPixmap pointerPixmap(qreal ratio)
{
    QPixmap pm(QSize(14, 14) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(1, 2);
    path.lineTo(12, 7);
    path.lineTo(1, 12);
    path.closeSubpath();
    p.fillPath(path, QColor(200, 0, 0));
    return pm;
}
}  // namespace

MenuColumn::MenuColumn(State& state, const QStringList& captions, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("menu"));
    // Sizes in pixels where the captions fit, larger where the font is.
    const QFontMetrics metrics = fontMetrics();
    entryHeight_ = std::max(EntryHeightPx, metrics.height() + 6);
    int widest = 0;
    for (const QString& caption : captions)
        widest = std::max(widest, metrics.horizontalAdvance(caption));
    // The caption and the label's indent on both sides.
    const int entryWidth = std::max(WidthPx - EntryLeftPx - 2, widest + 2 * EntryIndentPx + 2);
    setFixedWidth(EntryLeftPx + entryWidth + 2);
    setAutoFillBackground(true);
    // The menu takes the keyboard focus at start and when clicked: the arrow
    // keys then walk the menu only, instead of also moving the option buttons
    // of the screen shown.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Menu"));
    setMouseTracking(true);
    for (int i = 0; i < captions.size(); ++i) {
        auto* label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("Label38(%1)").arg(i));
        label->setIndent(EntryIndentPx);
        label->setMouseTracking(true);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        // Entries are stacked without gaps, each directly below the one before.
        label->setGeometry(EntryLeftPx, TopPx + i * entryHeight_, entryWidth, entryHeight_);
        entries_.append(label);
    }
    image2_ = new QLabel(this);
    image2_->setObjectName(QStringLiteral("Image2"));
    image2_->setPixmap(pointerPixmap(devicePixelRatioF()));
    image2_->setFixedSize(14, 14);
    image2_->setAccessibleName(QStringLiteral("Menu pointer"));
    placePointer(0);
}

int MenuColumn::pointerEntry() const
{
    return (image2_->y() + image2_->height() / 2 - TopPx) / entryHeight_;
}

void MenuColumn::setEntryColour(int index, const QColor& colour)
{
    QLabel* label = entries_.value(index);
    if (!label)
        return;
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    // The selected green is hard to read on a light background: that entry
    // sits on a dark band.
    pal.setColor(QPalette::Window, QColor(40, 44, 52));
    label->setAutoFillBackground(colour == SelectedColour);
    label->setPalette(pal);
}

void MenuColumn::placePointer(int index)
{
    image2_->move(PointerLeftPx, TopPx + index * entryHeight_ + (entryHeight_ - image2_->height()) / 2);
}

void MenuColumn::nohighlights()
{
    // A flag left set on an entry drawn black would make the pointer's return
    // to it draw nothing and Enter open an entry that does not look chosen.
    state_.hover_flags.fill(false);
    for (int i = 0; i < count(); ++i)
        setEntryColour(i, i + 1 == state_.new_screen ? SelectedColour : OtherColour);
    placePointer(state_.new_screen - 1);
}

void MenuColumn::clearHighlights()
{
    for (int n = 1; n <= count(); ++n) {
        state_.hover_flags[n] = false;
        if (n != state_.new_screen)
            setEntryColour(n - 1, OtherColour);
    }
}

int MenuColumn::flaggedEntry() const
{
    for (int n = 1; n <= count(); ++n) {
        if (state_.hover_flags[n])
            return n;
    }
    return 0;
}

void MenuColumn::Label38_MouseMove(int Index)
{
    const int n = Index + 1;
    if (n < 1 || n > count())
        return;
    state_.hover_active = true;
    if (state_.hover_flags[n])
        return;
    clearHighlights();
    if (pointerEntry() != Index)
        placePointer(Index);
    if (n != state_.new_screen) {
        setEntryColour(Index, HighlightColour);
        state_.hover_flags[n] = true;
    }
}

void MenuColumn::pointerElsewhere()
{
    if (state_.hover_active) {
        nohighlights();
        state_.hover_active = false;
    }
}

void MenuColumn::moveHighlight(int step)
{
    const int from = flaggedEntry() ? flaggedEntry() : state_.new_screen;
    const int to = from + step;
    if (to < 1 || to > count())
        return;
    state_.hover_active = true;
    clearHighlights();
    state_.menu_cursor = to;
    placePointer(to - 1);
    if (to != state_.new_screen) {
        setEntryColour(to - 1, HighlightColour);
        state_.hover_flags[to] = true;
    }
}

bool MenuColumn::eventFilter(QObject* watched, QEvent* event)
{
    const int entry = int(entries_.indexOf(qobject_cast<QLabel*>(watched)));
    if (entry < 0)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        Label38_MouseMove(entry);
        event->accept();
        return true;  // not on to the column, which would count it as elsewhere
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            pressedEntry_ = entry;
        return true;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const bool click = me->button() == Qt::LeftButton && pressedEntry_ == entry
                           && entries_[entry]->rect().contains(me->position().toPoint());
        pressedEntry_ = -1;
        if (click)
            Q_EMIT entryClicked(entry);
        return true;
    }
    default:
        return false;
    }
}

void MenuColumn::mouseMoveEvent(QMouseEvent* event)
{
    pointerElsewhere();
    event->accept();
}

}  // namespace orv
