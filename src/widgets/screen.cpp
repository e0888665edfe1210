#include "widgets/screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {
const char PointerAreaProperty[] = "orvPointerArea";
}  // namespace

Screen::Screen(Services& services, const ScreenRow& row, QWidget* parent) : QWidget(parent), svc(services)
{
    setObjectName(row.container);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 8);
    heading_ = new QLabel(row.headingText(), this);
    heading_->setObjectName(row.container + QStringLiteral("_heading"));
    QFont f = heading_->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    heading_->setFont(f);
    heading_->setAlignment(Qt::AlignHCenter);
    outer->addWidget(heading_);
    body_ = new QVBoxLayout;
    outer->addLayout(body_, 1);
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
