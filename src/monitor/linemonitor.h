#pragma once

#include "link/linetrace.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <limits>

class QAbstractItemModel;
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
/// and text. Line events wait in a ring of at most RingBytes (the oldest go
/// first) until the rows are wanted: while the window is closed nothing more
/// is done with them. While it is shown they are taken in batches: the first
/// after a quiet second starts within FirstUpdateMs, then at most one batch
/// every UpdateMs, so a busy line costs a repaint a second rather than one
/// per burst; while paused they wait, and resuming shows them. A batch builds
/// rows for at most SliceBytes of line data (or SliceMs) on one turn of the
/// event loop and goes on at the next, so the window never waits for it;
/// the view learns of its rows once, when it is done, as one insert and one
/// removal of the rows dropped.
class LineMonitorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Delta, Direction, Hex, Text, ColumnCount };
    /// The most recent rows kept; older ones are dropped.
    static constexpr qsizetype Capacity = 100000;
    /// The line events kept waiting for the rows to be built, in bytes.
    static constexpr qsizetype RingBytes = qsizetype(8) << 20;
    static constexpr int FirstUpdateMs = 50;
    static constexpr int UpdateMs = 1000;
    /// The line data one turn of the event loop builds rows from, at most.
    static constexpr qsizetype SliceBytes = qsizetype(256) * 1024;
    /// The time a turn spends building rows, at most (on a slow machine the
    /// slice ends before SliceBytes).
    static constexpr int SliceMs = 4;
    explicit LineMonitorModel(QObject* parent = nullptr);

    void add(const LineEvent& event);
    /// Builds the rows of every event waiting now, at once (unless paused).
    void flush();
    /// Starts a batch of the events waiting now (unless paused): its first
    /// slice is built at once, the rest on the next turns of the event loop.
    void update();
    void clear();
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    /// Whether the rows are wanted (the window is shown): only then do batches start by themselves.
    void setShown(bool shown);
    /// A batch is under way (some of its events wait for the next turn).
    bool updating() const;
    void setStartedAt(const QDateTime& t) { startedAt_ = t; }

    const LineRows& lineRows() const { return rows_; }
    const LineEventRing& waiting() const { return ring_; }
    /// The bytes of the event being built in pieces that are not built yet.
    qsizetype leftOfPiece() const { return havePart_ ? part_.bytes.size() - partAt_ : 0; }
    const QDateTime& startedAt() const { return startedAt_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    /// A batch begins: its rows are counted first.
    void startCount();
    /// Builds rows of the batch for one slice; true when the batch is done.
    bool buildSlice(bool whole);
    void nextSlice();
    /// Tells the view of the batch's rows; the next batch may start.
    void finishBatch();
    /// Tells the view of the rows built so far and drops the oldest past Capacity.
    void publish();
    void scheduleBatch();

    LineRows rows_{std::numeric_limits<qsizetype>::max()};
    LineEventRing ring_{RingBytes};
    /// Rows are built from at most this many bytes of an event at a time.
    static constexpr qsizetype PieceBytes = qsizetype(4) * 1024;
    /// Rows dropped are freed at most this many a turn.
    static constexpr int SpentPerTurn = 4000;
    /// A batch whose last turn did more than this much line data (counted,
    /// passed over or built) tells the view on the next turn.
    static constexpr qsizetype PublishAloneBytes = qsizetype(64) * 1024;
    qsizetype sliceWork_ = 0;  ///< the line data the last slice went through
    bool publishDue_ = false;  ///< the batch is built: the view is told on the next turn
    /// The line data one turn counts rows in, at most (counting builds
    /// nothing, so a turn counts more than it builds).
    static constexpr qsizetype CountBytes = qsizetype(2) * 1024 * 1024;
    /// How a batch goes: the rows of its events are counted without building
    /// them; when there are more than Capacity, the events (and bytes) of the
    /// rows that would be dropped at once are passed over; the rest is built.
    enum class Stage { Count, Skip, Build };
    Stage stage_ = Stage::Build;
    LineRows::Tally begin_;      ///< the rows as they were when the batch began
    LineRows::Tally tally_;      ///< the count so far (while passing over: from begin_)
    qint64 countAt_ = 0;         ///< the ring's number of the event being counted
    qsizetype countOff_ = 0;     ///< how much of it is counted
    qint64 countEnd_ = 0;        ///< the events counted: those before this number
    qint64 skipRows_ = 0;        ///< the rows passed over (the first one kept is numbered so)
    qint64 ringDropped_ = 0;     ///< the ring's drops when the count began
    bool skipped_ = false;       ///< some bytes were passed over
    std::deque<LineRow> spent_;  ///< rows dropped, not freed yet
    LineEvent part_;             ///< the event being built when it is longer than a piece
    qsizetype partAt_ = 0;       ///< how much of it has been built
    bool havePart_ = false;      ///< part_ has bytes left to build
    qsizetype shown_ = 0;        ///< rows the view knows of
    qint64 batchEnd_ = -1;       ///< the ring's number of the first event after the batch; -1: none
    bool lastExtended_ = false;  ///< the view's last row got more bytes in this batch
    QTimer* batch_;
    QTimer* slice_;
    QElapsedTimer sinceFlush_;
    bool paused_ = false;
    bool wanted_ = false;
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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyFilter(int choice);
    /// Shows the rows of model (the rows themselves, or the filter over them).
    void showModel(QAbstractItemModel* model);
    /// The widths of the columns before the last (which takes the rest).
    void setColumnWidths();
    /// The model's row shown as the view's row-th.
    int sourceRow(int row) const;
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
