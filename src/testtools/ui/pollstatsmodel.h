#pragma once

#include "testtools/pollstats.h"

#include <QAbstractTableModel>

namespace orv {

/// The figures per polled address as a table for a view (one row per
/// address, the columns of PollStats::headings), updated a row at a time as
/// polls come in.
class PollStatsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PollStatsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void add(const PollCycle::Poll& poll);
    void clear();
    const PollStats& stats() const { return stats_; }

private:
    PollStats stats_;
};

}  // namespace orv
