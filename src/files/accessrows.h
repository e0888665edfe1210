#pragma once

#include "files/accesslist.h"

#include <QLatin1StringView>
#include <QList>

#include <memory>
#include <vector>

namespace orv::access {

/// The order of the editor's rows by one column, ignoring the padding blanks
/// around a cell: blank cells first, then whole numbers by their value (999
/// before 1234, 05 equal to 5), then every other cell as text regardless of
/// case. A number never compares as text, so the order is consistent (no cycle
/// such as 9 < 10 < 1a < 9) and a binary search finds the place a full sort
/// gives. Negative, zero or positive as a sorts before, with or after b.
/// Allocates nothing.
int compareCells(QLatin1StringView a, QLatin1StringView b);

/// One row of the editor as it is held: one block of its own (one allocation)
/// that holds where the second and third cells begin and the three cells'
/// bytes one after the other. A handle of one pointer, moved, never copied.
class PackedRow {
public:
    PackedRow() = default;
    PackedRow(QByteArrayView id, QByteArrayView name, QByteArrayView schedule);
    /// The bytes of cell 0 (ID), 1 (name) or 2 (schedule).
    QByteArrayView cell(int column) const;

private:
    struct Layout {
        qsizetype nameAt;
        qsizetype scheduleAt;
        qsizetype size;
    };
    Layout layout() const;

    std::unique_ptr<char[]> block_;
};

/// The rows of the access list editor in the order the list shows them, each
/// cell the bytes of its file columns, and the column they are kept sorted by.
/// A new store is unsorted (rows stay in the order given). Row indexes given to
/// it must be in range. A row's three cells are held in one block of their own
/// (one allocation per row), the store keeps a pointer per row; adding, moving
/// or removing a row shifts the pointers after it, not the cells.
class RowStore {
public:
    enum Column { IdColumn = 0, NameColumn = 1, ScheduleColumn = 2 };
    static constexpr int ColumnCount = 3;

    /// The bytes of one cell of a row.
    static const QByteArray& cell(const AccessRow& row, int column);

    qsizetype size() const { return qsizetype(rows_.size()); }
    /// Row i's three cells, as copies.
    AccessRow at(qsizetype i) const;
    /// The bytes of one cell of row i, valid until the row changes.
    QByteArrayView cell(qsizetype i, int column) const { return rows_[size_t(i)].cell(column); }

    /// The sort column (0 to 2), or -1 when the rows are not kept sorted.
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    /// Room for `count` rows before the handles are moved to a larger block.
    void reserve(qsizetype count) { rows_.reserve(size_t(count)); }
    /// Adds a row read from a file line at the end, whatever the sort column:
    /// its fields are the line's columns (see readLine), bytes past column 72
    /// are not kept. For reading a file, before assign() puts the rows in order.
    void appendLine(QByteArrayView line);

    /// Replaces every row by the rows of `rows`, in their order, then sorts
    /// them by this store's sort column, if one is chosen.
    void assign(RowStore rows);

    /// Makes `column` the sort column and sorts the rows by it, stably (rows
    /// that compare equal keep their order; descending reverses the order, not
    /// the ties). A column outside 0 to 2 stops sorting and keeps the order.
    /// Gives, for each row's new index, the index it had before.
    QList<qsizetype> sort(int column, Qt::SortOrder order);

    /// Where `row` belongs: the end when unsorted, else the place a stable
    /// sort gives a row added last. With `self` a row of the store, where that
    /// row goes once it holds `row`, counted among the other rows (the place a
    /// stable sort gives it: after the rows equal to it that stood before it,
    /// before those that stood after it; unsorted, it stays). A binary search.
    qsizetype placeFor(const AccessRow& row, qsizetype self = -1) const;

    void insert(qsizetype at, const AccessRow& row);
    void replace(qsizetype i, const AccessRow& row);
    /// Takes row `from` out and puts it back at `to`, counted among the others.
    void move(qsizetype from, qsizetype to);
    /// Removes `count` rows from row `i` on.
    void remove(qsizetype i, qsizetype count = 1);

private:
    bool before(QByteArrayView a, QByteArrayView b) const;

    std::vector<PackedRow> rows_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace orv::access
