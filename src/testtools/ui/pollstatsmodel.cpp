#include "testtools/ui/pollstatsmodel.h"

namespace orv {

PollStatsModel::PollStatsModel(QObject* parent) : QAbstractTableModel(parent) {}

int PollStatsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(stats_.rows().size());
}

int PollStatsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(PollStats::headings().size());
}

QVariant PollStatsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= stats_.rows().size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return PollStats::cells(stats_.rows()[index.row()]).value(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PollStatsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Shown with a line per word, so that every column fits beside the others
    // on a screen of the window's width; read out and copied on one line.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return PollStats::headings().value(section).replace(QLatin1Char(' '), QLatin1Char('\n'));
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole)
        return PollStats::headings().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PollStatsModel::add(const PollCycle::Poll& poll)
{
    // Where the row will go, so that a new row is announced as inserted.
    const auto& rows = stats_.rows();
    int at = 0;
    while (at < rows.size() && rows[at].address < poll.address)
        ++at;
    const bool isNew = at == rows.size() || rows[at].address != poll.address;
    if (isNew)
        beginInsertRows({}, at, at);
    stats_.add(poll);
    if (isNew)
        endInsertRows();
    else
        Q_EMIT dataChanged(index(at, 0), index(at, columnCount() - 1));
}

void PollStatsModel::clear()
{
    beginResetModel();
    stats_.clear();
    endResetModel();
}

}  // namespace orv
