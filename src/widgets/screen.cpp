#include "widgets/screen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {
const char PointerAreaProperty[] = "orvPointerArea";
}  // namespace

Screen::Screen(Services& services, const ScreenRow& row, QWidget* parent) : QWidget(parent), svc(services)
{
    setObjectName(row.container);
    outer_ = new QHBoxLayout(this);
    outer_->setContentsMargins(12, 8, 12, 8);
    outer_->setSpacing(0);
    auto* block = new QVBoxLayout;
    heading_ = new QLabel(row.headingText(), this);
    heading_->setObjectName(row.container + QStringLiteral("_heading"));
    QFont f = heading_->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    heading_->setFont(f);
    heading_->setAlignment(Qt::AlignHCenter);
    block->addWidget(heading_);
    body_ = new QVBoxLayout;
    block->addLayout(body_);
    // And their natural height at the top: the room below stays empty.
    block->addStretch(1);
    block_ = block;
    // The heading and the groups keep their natural width at the left; what
    // the window gives beyond it stays empty at the right, so that no button
    // moves away from its option or field as the window grows.
    outer_->addLayout(block, 0);
    room_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    outer_->addItem(room_);
    outer_->setStretch(1, 1);
}

void Screen::growWithWindow()
{
    grows_ = true;
    room_->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    outer_->setStretch(0, 1);
    outer_->setStretch(1, 0);
    block_->setStretch(1, 1);
    block_->setStretch(2, 0);
    if (QSpacerItem* below = block_->itemAt(2)->spacerItem())
        below->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    outer_->invalidate();
}

void Screen::markPointerArea(QWidget* area)
{
    area->setProperty(PointerAreaProperty, true);
}

bool Screen::isPointerArea(const QWidget* w)
{
    return w && w->property(PointerAreaProperty).toBool();
}

void Screen::clickButton(const QString& name)
{
    if (auto* b = findChild<QAbstractButton*>(name))
        b->click();
}

}  // namespace orv
