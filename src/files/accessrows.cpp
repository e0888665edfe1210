#include "files/accessrows.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace orv::access {

namespace {
enum CellKind { BlankCell, NumberCell, TextCell };

CellKind kindOf(QLatin1StringView cell)
{
    if (cell.isEmpty())
        return BlankCell;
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

QByteArrayView PackedRow::cell(int column) const
{
    const QByteArrayView all(bytes);
    switch (column) {
    case RowStore::NameColumn:
        return all.sliced(nameAt, scheduleAt - nameAt);
    case RowStore::ScheduleColumn:
        return all.sliced(scheduleAt);
    default:
        return all.first(nameAt);
    }
}

namespace {
// The three cells in one array of exactly their size.
PackedRow pack(QByteArrayView id, QByteArrayView name, QByteArrayView schedule)
{
    PackedRow row{QByteArray(id.size() + name.size() + schedule.size(), Qt::Uninitialized), id.size(),
                  id.size() + name.size()};
    char* out = row.bytes.data();
    for (const QByteArrayView part : {id, name, schedule}) {
        if (!part.isEmpty())
            std::memcpy(out, part.data(), size_t(part.size()));
        out += part.size();
    }
    return row;
}

PackedRow pack(const AccessRow& row)
{
    return pack(row.id, row.name, row.schedule);
}
}  // namespace

AccessRow RowStore::at(qsizetype i) const
{
    const PackedRow& row = rows_[i];
    return AccessRow{row.cell(IdColumn).toByteArray(), row.cell(NameColumn).toByteArray(),
                     row.cell(ScheduleColumn).toByteArray()};
}

bool RowStore::before(QByteArrayView a, QByteArrayView b) const
{
    const int c = compareCells(QLatin1StringView(a), QLatin1StringView(b));
    return sortOrder_ == Qt::DescendingOrder ? c > 0 : c < 0;
}

void RowStore::appendLine(QByteArrayView line)
{
    // The columns of readLine: ID 1-40, name 41-70, schedule 71-72, each cut
    // short where the line ends; one array holds exactly the bytes kept.
    const QByteArrayView kept = line.first(qMin<qsizetype>(line.size(), LineWidth));
    rows_.append(
        PackedRow{kept.toByteArray(), qMin<qsizetype>(kept.size(), IdWidth), qMin<qsizetype>(kept.size(), NameEnd)});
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
    std::iota(from.begin(), from.end(), qsizetype(0));
    if (column < 0 || column >= ColumnCount) {
        sortColumn_ = -1;
        return from;
    }
    sortColumn_ = column;
    sortOrder_ = order;
    std::stable_sort(from.begin(), from.end(), [this, column](qsizetype a, qsizetype b) {
        return before(rows_[a].cell(column), rows_[b].cell(column));
    });
    QList<PackedRow> sorted;
    sorted.reserve(rows_.size());
    for (const qsizetype i : from)
        sorted.append(std::move(rows_[i]));
    rows_ = std::move(sorted);
    return from;
}

qsizetype RowStore::placeFor(const AccessRow& row, qsizetype self) const
{
    const qsizetype count = size() - (self >= 0 ? 1 : 0);
    const qsizetype from = self >= 0 ? self : count;
    if (sortColumn_ < 0)
        return from;
    const QByteArrayView key = cell(row, sortColumn_);
    // The sort cell of row i of the store without the row placed.
    auto cellAt = [&](qsizetype i) { return rows_[self >= 0 && i >= self ? i + 1 : i].cell(sortColumn_); };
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
    return std::clamp(from, firstEqual, pastEqual);
}

void RowStore::insert(qsizetype at, const AccessRow& row)
{
    rows_.insert(at, pack(row));
}

void RowStore::replace(qsizetype i, const AccessRow& row)
{
    rows_[i] = pack(row);
}

void RowStore::move(qsizetype from, qsizetype to)
{
    rows_.move(from, to);
}

void RowStore::remove(qsizetype i, qsizetype count)
{
    rows_.remove(i, count);
}

}  // namespace orv::access
