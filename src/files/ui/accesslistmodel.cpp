/*
 * Presents a RowStore to Qt's views and announces what happens to its rows. The store decides the
 * order and finds the place for a row; the model turns that into insert, move, remove, reset and
 * layout signals. The announcement that opens a change comes before the store is touched and the
 * closing one after it, or views would hold row numbers that no longer fit.
 */
#include "files/ui/accesslistmodel.h"

#include <utility>

namespace orv {

using access::RowStore;

AccessListModel::AccessListModel(QObject* parent) : QAbstractTableModel(parent) {}

int AccessListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(store_.size());
}

int AccessListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowStore::ColumnCount;
}

QVariant AccessListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return QString::fromLatin1(store_.cell(index.row(), index.column()));
}

QVariant AccessListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case RowStore::IdColumn:
        return QStringLiteral("ID Number");
    case RowStore::NameColumn:
        return QStringLiteral("Employee Name");
    case RowStore::ScheduleColumn:
        return QStringLiteral("Schedule");
    default:
        return {};
    }
}

Qt::ItemFlags AccessListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The store gives, for each new position, the old row that went there; persistent indexes need the
// reverse, so the list is inverted. With from = {2, 0, 1}, to becomes {1, 2, 0}: an index on old
// row 0 moves to row 1. The indexes are collected after the first signal, because views may create
// some in answer to it.
void AccessListModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QList<qsizetype> from = store_.sort(column, order);
    QList<int> to(from.size());
    for (qsizetype i = 0; i < from.size(); ++i)
        to[from[i]] = int(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(to[index.row()], index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool AccessListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > store_.size())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    store_.remove(row, count);
    endRemoveRows();
    return true;
}

void AccessListModel::setRows(access::RowStore rows)
{
    beginResetModel();
    store_.assign(std::move(rows));
    endResetModel();
}

int AccessListModel::addRow(const access::AccessRow& row)
{
    const int at = int(store_.placeFor(row));
    beginInsertRows({}, at, at);
    store_.insert(at, row);
    endInsertRows();
    return at;
}

// The new place is found first, then the row moves with its old cells, and only then takes the new
// ones, so dataChanged names the final row. Moving row 2 to 5 gives Qt the destination 6; moving 5
// to 2 gives 2.
int AccessListModel::changeRow(int row, const access::AccessRow& cells)
{
    const int to = int(store_.placeFor(cells, row));
    if (to != row) {
        // Qt counts the destination among the rows as they stand before the
        // move: below the row, one further.
        beginMoveRows({}, row, row, {}, to > row ? to + 1 : to);
        store_.move(row, to);
        endMoveRows();
    }
    store_.replace(to, cells);
    Q_EMIT dataChanged(index(to, 0), index(to, RowStore::ColumnCount - 1));
    return to;
}

}  // namespace orv
