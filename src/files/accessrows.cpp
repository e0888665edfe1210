/*
 * Holds rows of three byte strings in display order and defines what that order is. Each row is
 * packed into one heap block, a header of offsets followed by the cells' bytes, and is read back
 * through views into that block. compareCells sets the order and before() turns it round for a
 * descending sort; the full sort and the binary search of placeFor both go through before(), so
 * they agree on where a row belongs. insert, replace and move never look at the sort column: the
 * rows stay sorted only if the index comes from placeFor.
 */
#include "files/accessrows.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace orv::access {

namespace {
// The order of the values is the order of the kinds in a sorted list, since compareCells compares
// them with <.
enum CellKind { BlankCell, NumberCell, TextCell };

CellKind kindOf(QLatin1StringView cell)
{
    if (cell.isEmpty())
        return BlankCell;
    // Only the digits 0 to 9 make a number, so "-5" and "1.5" are text.
    for (const char c : cell) {
        if (c < '0' || c > '9')
            return TextCell;
    }
    return NumberCell;
}
}  // namespace

int compareCells(QLatin1StringView a, QLatin1StringView b)
{
    a = a.trimmed();
    b = b.trimmed();
    const CellKind ka = kindOf(a);
    const CellKind kb = kindOf(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    // Compared as digit strings, never converted, so a number of any length cannot overflow.
    // Leading zeros go first, but one digit stays, so "000" becomes "0". Then the longer number is
    // the larger: "007" against "12" is "7" against "12", size 1 against 2, giving -1. At equal
    // sizes the byte order is the order by value.
    if (ka == NumberCell) {
        while (a.size() > 1 && a.front() == QLatin1Char('0'))
            a = a.mid(1);
        while (b.size() > 1 && b.front() == QLatin1Char('0'))
            b = b.mid(1);
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    return a.compare(b, Qt::CaseInsensitive);
}

const QByteArray& RowStore::cell(const AccessRow& row, int column)
{
    switch (column) {
    case NameColumn:
        return row.name;
    case ScheduleColumn:
        return row.schedule;
    default:
        return row.id;
    }
}

PackedRow::PackedRow(QByteArrayView id, QByteArrayView name, QByteArrayView schedule)
{
    // For the cells "12", "Ann" and "01" the offsets are 2, 5 and 7, counted from the first byte
    // after the header.
    const Layout layout{id.size(), id.size() + name.size(), id.size() + name.size() + schedule.size()};
    block_.reset(new char[sizeof(Layout) + size_t(layout.size)]);
    std::memcpy(block_.get(), &layout, sizeof(Layout));
    char* out = block_.get() + sizeof(Layout);
    for (const QByteArrayView part : {id, name, schedule}) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!part.isEmpty())
            std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    }
}

PackedRow::Layout PackedRow::layout() const
{
    // A row without a block, default-constructed or moved from, reads as three empty cells.
    Layout layout{0, 0, 0};
    if (block_)
        std::memcpy(&layout, block_.get(), sizeof(Layout));
    return layout;
}

QByteArrayView PackedRow::cell(int column) const
{
    const Layout at = layout();
    const char* bytes = block_ ? block_.get() + sizeof(Layout) : nullptr;
    switch (column) {
    case RowStore::NameColumn:
        return {bytes + at.nameAt, at.scheduleAt - at.nameAt};
    case RowStore::ScheduleColumn:
        return {bytes + at.scheduleAt, at.size - at.scheduleAt};
    default:
        return {bytes, at.nameAt};
    }
}

namespace {
PackedRow pack(const AccessRow& row)
{
    return PackedRow(row.id, row.name, row.schedule);
}
}  // namespace

AccessRow RowStore::at(qsizetype i) const
{
    const PackedRow& row = rows_[size_t(i)];
    return AccessRow{row.cell(IdColumn).toByteArray(), row.cell(NameColumn).toByteArray(),
                     row.cell(ScheduleColumn).toByteArray()};
}

// Strict both ways: equal cells come before each other in neither order. std::stable_sort requires
// this, and it keeps ties in place in a descending sort too.
bool RowStore::before(QByteArrayView a, QByteArrayView b) const
{
    const int c = compareCells(QLatin1StringView(a), QLatin1StringView(b));
    return sortOrder_ == Qt::DescendingOrder ? c > 0 : c < 0;
}

void RowStore::appendLine(QByteArrayView line)
{
    // The columns of readLine: ID 1-40, name 41-70, schedule 71-72, each cut
    // short where the line ends.
    auto part = [line](qsizetype from, qsizetype to) {
        // Both ends are held to the line's size because sliced() needs a range inside it. A
        // 50-byte line gives a name of 10 bytes (40 to 50) and an empty schedule.
        const qsizetype a = qMin(line.size(), from);
        return line.sliced(a, qMin(line.size(), to) - a);
    };
    rows_.emplace_back(part(0, IdWidth), part(IdWidth, NameEnd), part(NameEnd, LineWidth));
}

void RowStore::assign(RowStore rows)
{
    rows_ = std::move(rows.rows_);
    if (sortColumn_ >= 0)
        sort(sortColumn_, sortOrder_);
}

QList<qsizetype> RowStore::sort(int column, Qt::SortOrder order)
{
    QList<qsizetype> from(size());
    // Indexes are sorted instead of rows, as they are also the result: the cells 30, 10, 20 sorted
    // ascending give 1, 2, 0.
    std::iota(from.begin(), from.end(), qsizetype(0));
    if (column < 0 || column >= ColumnCount) {
        sortColumn_ = -1;
        return from;
    }
    sortColumn_ = column;
    sortOrder_ = order;
    std::stable_sort(from.begin(), from.end(), [this, column](qsizetype a, qsizetype b) {
        return before(rows_[size_t(a)].cell(column), rows_[size_t(b)].cell(column));
    });
    std::vector<PackedRow> sorted;
    sorted.reserve(rows_.size());
    // The rows move only after the sort, whose comparison reads them in place. Each index occurs
    // once, so no row is moved from twice.
    for (const qsizetype i : from)
        sorted.push_back(std::move(rows_[size_t(i)]));
    rows_ = std::move(sorted);
    return from;
}

qsizetype RowStore::placeFor(const AccessRow& row, qsizetype self) const
{
    // Both values count the rows without self: how many there are, and the place wanted if ties
    // leave a choice.
    const qsizetype count = size() - (self >= 0 ? 1 : 0);
    const qsizetype from = self >= 0 ? self : count;
    if (sortColumn_ < 0)
        return from;
    const QByteArrayView key = cell(row, sortColumn_);
    // The sort cell of row i of the store without the row placed.
    auto cellAt = [&](qsizetype i) { return rows_[size_t(self >= 0 && i >= self ? i + 1 : i)].cell(sortColumn_); };
    // Finds the first row for which holds is true, or count if there is none. The rows must
    // already be sorted, so that holds turns from false to true at most once.
    auto firstRow = [count](auto&& holds) {
        qsizetype lo = 0;
        qsizetype hi = count;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (holds(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    // The rows that compare equal to the row placed lie between these two.
    const qsizetype firstEqual = firstRow([&](qsizetype i) { return !before(cellAt(i), key); });
    const qsizetype pastEqual = firstRow([&](qsizetype i) { return before(key, cellAt(i)); });
    // The wanted place is kept if it lies among the equal rows, else moved to their nearer end.
    // Adding 20 to 10, 20, 20, 30 gives from 4, firstEqual 1 and pastEqual 3, so the row goes to
    // 3.
    return std::clamp(from, firstEqual, pastEqual);
}

void RowStore::insert(qsizetype at, const AccessRow& row)
{
    rows_.insert(rows_.begin() + at, pack(row));
}

void RowStore::replace(qsizetype i, const AccessRow& row)
{
    rows_[size_t(i)] = pack(row);
}

// Only the rows between the two places shift, by one each. Moving 1 to 3 turns A B C D into A C D
// B; equal indexes change nothing.
void RowStore::move(qsizetype from, qsizetype to)
{
    const auto first = rows_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else if (to < from)
        std::rotate(first + to, first + from, first + from + 1);
}

void RowStore::remove(qsizetype i, qsizetype count)
{
    rows_.erase(rows_.begin() + i, rows_.begin() + i + count);
}

}  // namespace orv::access
