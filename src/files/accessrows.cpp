#include "files/accessrows.h"

#include <algorithm>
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

bool RowStore::before(const AccessRow& a, const AccessRow& b) const
{
    const int c = compareCells(QLatin1StringView(cell(a, sortColumn_)), QLatin1StringView(cell(b, sortColumn_)));
    return sortOrder_ == Qt::DescendingOrder ? c > 0 : c < 0;
}

void RowStore::assign(QList<AccessRow> rows)
{
    rows_.clear();
    rows_.reserve(size_t(rows.size()));
    for (AccessRow& row : rows)
        rows_.push_back(std::make_unique<AccessRow>(std::move(row)));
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
    std::stable_sort(from.begin(), from.end(), [this](qsizetype a, qsizetype b) { return before(at(a), at(b)); });
    std::vector<std::unique_ptr<AccessRow>> sorted;
    sorted.reserve(rows_.size());
    for (const qsizetype i : from)
        sorted.push_back(std::move(rows_[size_t(i)]));
    rows_ = std::move(sorted);
    return from;
}

qsizetype RowStore::placeFor(const AccessRow& row, qsizetype self) const
{
    const qsizetype count = size() - (self >= 0 ? 1 : 0);
    const qsizetype from = self >= 0 ? self : count;
    if (sortColumn_ < 0)
        return from;
    // Row i of the store without the row placed.
    auto rowAt = [&](qsizetype i) -> const AccessRow& { return at(self >= 0 && i >= self ? i + 1 : i); };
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
    const qsizetype firstEqual = firstRow([&](qsizetype i) { return !before(rowAt(i), row); });
    const qsizetype pastEqual = firstRow([&](qsizetype i) { return before(row, rowAt(i)); });
    return std::clamp(from, firstEqual, pastEqual);
}

void RowStore::insert(qsizetype at, AccessRow row)
{
    rows_.insert(rows_.begin() + at, std::make_unique<AccessRow>(std::move(row)));
}

void RowStore::replace(qsizetype i, AccessRow row)
{
    *rows_[size_t(i)] = std::move(row);
}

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
