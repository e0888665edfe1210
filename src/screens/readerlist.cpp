/*
 * Shows the result of a reader search as a list and reports the reader picked. Each row carries
 * its address as item data, so the choice is read from there and not from the displayed text. OK,
 * a double click and Enter all end in accept(), and a single handler on accepted passes the
 * address on.
 */
#include "screens/readerlist.h"

#include "text/oemglyphs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

ReaderListDialog::ReaderListDialog(const QList<ReaderSearch::Found>& found, const QString& heading, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("findReadersResult"));
    setWindowTitle(QStringLiteral("Find Readers"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(heading, this);
    label->setObjectName(QStringLiteral("findReadersHeading"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("foundReaders"));
    list_->setAccessibleName(heading);
    label->setBuddy(list_);
    for (const ReaderSearch::Found& r : found) {
        auto* item = new QListWidgetItem(lineOf(r), list_);
        item->setData(Qt::UserRole, r.address);
    }
    list_->setCurrentRow(0);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Set the Reader Address to the reader chosen"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    // Clearing the selection makes the current row -1, which disables OK.
    connect(list_, &QListWidget::currentRowChanged, this,
            [buttons](int row) { buttons->button(QDialogButtonBox::Ok)->setEnabled(row >= 0); });
    // chosen is looked up only on acceptance, so the caller can set it after construction. Without
    // a current item nothing is called.
    connect(this, &QDialog::accepted, this, [this] {
        const QListWidgetItem* item = list_->currentItem();
        if (item && chosen)
            chosen(item->data(Qt::UserRole).toInt());
    });
    // Tall enough for a dozen readers without scrolling, no taller.
    const int rows = qBound(3, int(found.size()), 12);
    // Two readers get the height of 3 rows, 20 readers that of 12, and the rest scroll.
    // sizeHintForRow gives -1 for an empty list, hence the qMax.
    list_->setMinimumHeight(rows * qMax(1, list_->sizeHintForRow(0)) + 2 * list_->frameWidth() + 4);
    list_->setFocus();
    resize(qMax(420, sizeHint().width()), minimumSizeHint().height());
}

QString ReaderListDialog::lineOf(const ReaderSearch::Found& reader)
{
    // The identification goes in last, so a "%1" received from a reader is not taken for a
    // placeholder.
    return QStringLiteral("Address %1: %2").arg(reader.address).arg(receivedText(reader.ident));
}

}  // namespace orv
