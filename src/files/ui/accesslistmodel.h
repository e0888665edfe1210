#pragma once

#include "files/accessrows.h"

#include <QAbstractTableModel>

namespace orv {

/// The rows of the access list editor as a table: ID, name and schedule, the
/// file's bytes shown as Latin-1 (which gives every byte back unchanged), with
/// the captions "ID Number", "Employee Name" and "Schedule". Kept sorted by the
/// column chosen last with sort(); a row added or changed goes to its sorted
/// place and is announced as one row inserted or moved, so a view updates that
/// row only instead of laying out the whole list again.
class AccessListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AccessListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Sorts the rows stably by `column` and keeps them sorted by it; a column
    /// of -1 keeps the order as it stands and stops sorting. Selection and
    /// other persistent indexes follow their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    const access::RowStore& store() const { return store_; }
    int sortColumn() const { return store_.sortColumn(); }
    Qt::SortOrder sortOrder() const { return store_.sortOrder(); }

    /// Every row replaced by the rows of `rows` (a model reset), sorted by
    /// this model's sort column.
    void setRows(access::RowStore rows);
    /// Inserts a row at its sorted place (the end when unsorted); gives its row.
    int addRow(const access::AccessRow& row);
    /// Row `row` (in range) takes the new cells and moves to its sorted place;
    /// gives the row it ends at.
    int changeRow(int row, const access::AccessRow& cells);

private:
    access::RowStore store_;
};

}  // namespace orv
