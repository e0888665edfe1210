#pragma once

#include "link/linetrace.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <limits>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace orv {

class Prompter;
struct Services;

/// The key that opens the line monitor from anywhere in the program. It is a
/// key that neither terminal sends (every Ctrl+letter, shifted or not, is a
/// control byte there), so it opens the monitor from their typing areas too.
inline const QKeySequence MonitorKey{Qt::Key_F12};

/// The rows of the line monitor as a table: time, delta, direction, hex bytes
/// and text. Events are taken in batches: the first after a quiet second
/// shows within FirstUpdateMs, then at most one batch every UpdateMs, so a
/// busy line costs a repaint a second rather than one per burst; while paused
/// they wait, and resuming shows them all.
class LineMonitorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Delta, Direction, Hex, Text, ColumnCount };
    /// The most recent rows kept; older ones are dropped.
    static constexpr qsizetype Capacity = 100000;
    static constexpr int FirstUpdateMs = 50;
    static constexpr int UpdateMs = 1000;
    explicit LineMonitorModel(QObject* parent = nullptr);

    void add(const LineEvent& event);
    /// Takes the events waiting for the next batch now (unless paused).
    void flush();
    void clear();
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void setStartedAt(const QDateTime& t) { startedAt_ = t; }

    const LineRows& lineRows() const { return rows_; }
    const QDateTime& startedAt() const { return startedAt_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void append(const LineEvent& event);

    LineRows rows_{std::numeric_limits<qsizetype>::max()};
    qsizetype shown_ = 0;       ///< rows the view knows of
    QList<LineEvent> pending_;  ///< events of the next batch (or that came while paused)
    QTimer* batch_;
    QElapsedTimer sinceFlush_;
    bool paused_ = false;
    QDateTime startedAt_;
};

/// The line monitor: every byte the program sends and receives, on every
/// screen, one row per burst. It stays open while screens change; Pause,
/// Clear, Find, copying rows, a filter for one direction and Save (text, or
/// JSON lines for other tools).
class LineMonitorWindow : public QWidget {
    Q_OBJECT
public:
    /// The monitor of tap; its Save dialog and messages go through prompter.
    LineMonitorWindow(Prompter& prompter, PortTap& tap, QWidget* parent = nullptr);

    /// Shows the monitor of the program's line, making one the first time.
    static LineMonitorWindow* open(Services& services);

    LineMonitorModel* model() const { return model_; }
    QTableView* view() const { return view_; }

    /// Finds the next row (after the current one) whose hex or text holds the Find text.
    bool findNext();
    /// The selected rows (all shown rows when none is selected) as saved text.
    QString selectedText() const;
    /// Writes the rows shown to path: JSON lines for .jsonl/.json, text otherwise.
    bool saveTo(const QString& path, QString* error) const;
    void save();

private:
    void applyFilter(int choice);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Prompter& prompter_;
    LineMonitorModel* model_;
    QSortFilterProxyModel* filter_;
    QTableView* view_;
    QLineEdit* find_;
    QCheckBox* pause_;
    QComboBox* direction_;
};

}  // namespace orv
