#include "monitor/linemonitor.h"

#include "disk/safefile.h"

#include "link/porttap.h"
#include "widgets/kit.h"
#include "widgets/services.h"

#include <QApplication>
#include <QCache>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {
const QColor SentColour(0, 0, 0);        // as the terminal draws what is typed
const QColor ReceivedColour(0, 0, 255);  // and what is received
const QColor EventColour(96, 96, 96);

/// The row's saved text (also its JSON line's note).
QString rowNote(const LineRow& row)
{
    if (row.dir == LineEvent::Dir::Event)
        return row.note;
    const QString text = lineText(row.bytes);
    return row.note.isEmpty() ? text : row.note + QStringLiteral(": ") + text;
}

/// Draws a cell's text from a cache of laid-out texts. A cell's text never
/// changes once its row is complete, and each batch only moves the rows up,
/// so a repaint lays out just the new rows' texts instead of every cell in
/// view: text layout is most of what a repaint costs.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                   : QPalette::Inactive;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty() && textRect.width() > 0) {
            const QStaticText* laidOut = layout(text, textRect.width(), option.font);
            painter->save();
            painter->setFont(option.font);
            painter->setPen(selected ? option.palette.color(group, QPalette::HighlightedText)
                                     : index.data(Qt::ForegroundRole).value<QColor>());
            const QFontMetrics& fm = option.fontMetrics;
            painter->drawStaticText(textRect.left(), textRect.top() + (textRect.height() - fm.height()) / 2, *laidOut);
            painter->restore();
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

private:
    /// The text laid out for a cell width, elided at the right when it is too
    /// long for it.
    const QStaticText* layout(const QString& text, int width, const QFont& font) const
    {
        const QString key = QString::number(width) + QLatin1Char(' ') + text;
        if (const QStaticText* cached = cache_.object(key); cached && font_ == font)
            return cached;
        if (font_ != font) {
            cache_.clear();
            font_ = font;
        }
        const QFontMetrics fm(font);
        last_ = QStaticText(fm.elidedText(text, Qt::ElideRight, width));
        last_.setTextFormat(Qt::PlainText);
        last_.setPerformanceHint(QStaticText::AggressiveCaching);
        last_.prepare(QTransform(), font);
        // The cache gets a copy (the laid-out text is shared, not laid out
        // again) and may drop it at once; the one returned stays valid.
        cache_.insert(key, new QStaticText(last_));
        return &last_;
    }

    /// Enough for the cells of a few screens of rows.
    mutable QCache<QString, QStaticText> cache_{4000};
    mutable QStaticText last_;  ///< the text laid out last
    mutable QFont font_;
};

/// A column header that measures its labels once (again when its font, its
/// style or its columns change): the view asks for its size after every batch
/// of rows, and the labels never change.
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { hint_ = {}; });
    }

    QSize sizeHint() const override
    {
        if (!hint_.isValid())
            hint_ = QHeaderView::sizeHint();
        return hint_;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            hint_ = {};
        return QHeaderView::event(event);
    }

private:
    mutable QSize hint_;
};
}  // namespace

// --- the model ----------------------------------------------------------------------

LineMonitorModel::LineMonitorModel(QObject* parent)
    : QAbstractTableModel(parent),
      batch_(new QTimer(this)),
      slice_(new QTimer(this))
{
    batch_->setSingleShot(true);
    connect(batch_, &QTimer::timeout, this, &LineMonitorModel::update);
    slice_->setSingleShot(true);
    slice_->setInterval(0);
    connect(slice_, &QTimer::timeout, this, &LineMonitorModel::nextSlice);
}

void LineMonitorModel::add(const LineEvent& event)
{
    ring_.push(event);
    if (wanted_)
        scheduleBatch();
}

void LineMonitorModel::scheduleBatch()
{
    if (paused_ || batch_->isActive() || updating() || ring_.isEmpty())
        return;
    const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : UpdateMs;
    batch_->start(int(qMax<qint64>(FirstUpdateMs, UpdateMs - since)));
}

bool LineMonitorModel::updating() const
{
    return batchEnd_ >= 0;
}

void LineMonitorModel::update()
{
    batch_->stop();
    if (paused_ || (!updating() && ring_.isEmpty()))
        return;
    const bool begins = !updating();
    if (begins)
        sinceFlush_.start();
    // Everything waiting now, also what came while a batch was held up.
    if (ring_.pushed() > batchEnd_)
        publishDue_ = false;
    batchEnd_ = ring_.pushed();
    if (begins)
        startCount();
    nextSlice();
}

void LineMonitorModel::flush()
{
    batch_->stop();
    if (paused_ || (!updating() && ring_.isEmpty()))
        return;
    sinceFlush_.start();
    const bool begins = !updating();
    batchEnd_ = ring_.pushed();
    if (begins)
        startCount();
    buildSlice(true);
    finishBatch();
}

void LineMonitorModel::finishBatch()
{
    publishDue_ = false;
    publish();
    batchEnd_ = -1;
    slice_->stop();
    if (!spent_.empty())
        slice_->start();
    if (wanted_)
        scheduleBatch();
}

void LineMonitorModel::nextSlice()
{
    // Rows dropped earlier are freed a few at a time (more when they pile up
    // past what a batch drops).
    const qsizetype toFree = qMax<qsizetype>(SpentPerTurn, qsizetype(spent_.size()) - Capacity);
    for (qsizetype k = 0; k < toFree && !spent_.empty(); ++k)
        spent_.pop_front();
    if (!paused_ && wanted_ && updating()) {
        if (publishDue_) {
            finishBatch();
            return;
        }
        if (!buildSlice(false)) {
            slice_->start();
            return;
        }
        // The view takes a batch on a turn of its own when this turn has
        // already done a slice's work: telling it costs as much again.
        if (sliceWork_ > PublishAloneBytes) {
            publishDue_ = true;
            slice_->start();
            return;
        }
        finishBatch();
        return;
    }
    if (!spent_.empty())
        slice_->start();
}

void LineMonitorModel::startCount()
{
    // What comes after this is built as it is (a batch that grows while it
    // is under way builds its new events in full, and drops what is too many).
    stage_ = Stage::Count;
    begin_ = rows_.tally();
    tally_ = begin_;
    countAt_ = ring_.passed();
    countOff_ = 0;
    countEnd_ = batchEnd_;
    skipRows_ = 0;
    ringDropped_ = ring_.dropped();
    skipped_ = false;
}

bool LineMonitorModel::buildSlice(bool whole)
{
    QElapsedTimer spent;
    spent.start();
    sliceWork_ = 0;
    if (stage_ != Stage::Build && ring_.dropped() != ringDropped_) {
        // The ring let events go that were counted: the count no longer
        // holds, and the rest is built as it is, after what was passed over.
        if (skipped_)
            rows_.startFresh(tally_.lastStart);
        stage_ = Stage::Build;
    }
    if (stage_ == Stage::Count) {
        qsizetype counted = 0;
        while (countAt_ < countEnd_) {
            if (!whole && (counted >= CountBytes || spent.elapsed() >= SliceMs))
                return false;
            const LineEvent& e = ring_.at(countAt_);
            const qsizetype size = e.bytes.size();
            const qsizetype to = e.dir == LineEvent::Dir::Event ? size : qMin(size, countOff_ + 16 * PieceBytes);
            LineRows::count(tally_, e, countOff_, to);
            counted += to - countOff_ + 1;
            sliceWork_ += to - countOff_ + 1;
            countOff_ = to;
            if (countOff_ >= size) {
                ++countAt_;
                countOff_ = 0;
            }
        }
        skipRows_ = qMax<qint64>(0, tally_.rows - Capacity);
        tally_ = begin_;
        stage_ = skipRows_ > 0 ? Stage::Skip : Stage::Build;
    }
    qsizetype built = 0;
    while (stage_ == Stage::Skip) {
        if (!whole && (built >= SliceBytes || spent.elapsed() >= SliceMs))
            return false;
        if (!havePart_) {
            if (ring_.isEmpty()) {
                stage_ = Stage::Build;
                break;
            }
            part_ = ring_.take();
            partAt_ = 0;
            havePart_ = true;
        }
        // Up to where the first row kept begins: from there the rows are
        // built as though everything before had been.
        const qsizetype size = part_.bytes.size();
        const qsizetype to = part_.dir == LineEvent::Dir::Event ? size : qMin(size, partAt_ + PieceBytes);
        const qsizetype at = LineRows::count(tally_, part_, partAt_, to, skipRows_);
        if (at >= 0) {
            built += at - partAt_ + 1;
            sliceWork_ += at - partAt_ + 1;
            partAt_ = at;
            rows_.startFresh(tally_.lastStart);
            stage_ = Stage::Build;
            break;
        }
        built += to - partAt_ + 1;
        sliceWork_ += to - partAt_ + 1;
        partAt_ = to;
        skipped_ = true;
        if (partAt_ >= size) {
            part_ = {};
            havePart_ = false;
        }
    }
    for (;;) {
        if (!whole && (built >= SliceBytes || spent.elapsed() >= SliceMs))
            return false;
        if (!havePart_) {
            if (ring_.passed() >= batchEnd_ || ring_.isEmpty())
                break;
            part_ = ring_.take();
            partAt_ = 0;
            havePart_ = true;
        }
        // A long event in pieces: its rows are the same, a piece joining the
        // one before it as the bytes of one event do.
        LineEvent piece;
        piece.t_us = part_.t_us;
        piece.dir = part_.dir;
        piece.note = part_.note;
        if (partAt_ == 0 && part_.bytes.size() <= PieceBytes) {
            piece.bytes = std::move(part_.bytes);
            havePart_ = false;
        } else {
            const qsizetype n = qMin(PieceBytes, part_.bytes.size() - partAt_);
            piece.bytes = QByteArray::fromRawData(part_.bytes.constData() + partAt_, n);
            partAt_ += n;
            havePart_ = partAt_ < part_.bytes.size();
        }
        built += piece.bytes.size() + 1;
        sliceWork_ += piece.bytes.size() + 1;
        const qsizetype before = rows_.size();
        bool extended = false;
        rows_.add(piece, &extended);
        if (extended && before == shown_)
            lastExtended_ = true;
        if (!havePart_)
            part_ = {};
        // Rows built past what the view may hold push the oldest of them
        // out before it ever sees them (a few at a time: the rows after them move up).
        const qsizetype fresh = rows_.size() - shown_;
        if (fresh >= Capacity + Capacity / 8)
            rows_.dropRange(shown_, fresh - Capacity, &spent_);
    }
    return true;
}

void LineMonitorModel::publish()
{
    const qsizetype shownBefore = shown_;
    const qsizetype excess = rows_.size() - Capacity;
    qsizetype gone = 0;
    if (excess > 0) {
        gone = qMin(excess, shown_);
        if (gone > 0) {
            beginRemoveRows({}, 0, int(gone - 1));
            rows_.dropFront(gone, &spent_);
            shown_ -= gone;
            endRemoveRows();
        }
        // Built in this batch and already past the capacity: never shown.
        rows_.dropFront(excess - gone, &spent_);
    }
    if (lastExtended_ && gone < shownBefore)
        Q_EMIT dataChanged(index(int(shown_ - 1), 0), index(int(shown_ - 1), ColumnCount - 1));
    lastExtended_ = false;
    if (rows_.size() > shown_) {
        beginInsertRows({}, int(shown_), int(rows_.size() - 1));
        shown_ = rows_.size();
        endInsertRows();
    }
}

void LineMonitorModel::clear()
{
    beginResetModel();
    batch_->stop();
    slice_->stop();
    rows_.clear();
    ring_.clear();
    spent_.clear();
    part_ = {};
    havePart_ = false;
    shown_ = 0;
    batchEnd_ = -1;
    stage_ = Stage::Build;
    publishDue_ = false;
    lastExtended_ = false;
    endResetModel();
}

void LineMonitorModel::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    if (paused_) {
        batch_->stop();
    } else {
        update();
    }
}

void LineMonitorModel::setShown(bool shown)
{
    wanted_ = shown;
    if (wanted_) {
        update();
    } else {
        // What is left of a batch waits for the window to open again (the
        // rows dropped are still freed).
        batch_->stop();
        if (spent_.empty())
            slice_->stop();
    }
}

int LineMonitorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_);
}

int LineMonitorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LineMonitorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown_)
        return {};
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::UserRole && role != Qt::AccessibleTextRole
        && role != Qt::ToolTipRole)
        return {};
    const LineRow& row = rows_.at(index.row());
    if (role == Qt::ForegroundRole) {
        return row.dir == LineEvent::Dir::Tx   ? SentColour
               : row.dir == LineEvent::Dir::Rx ? ReceivedColour
                                               : EventColour;
    }
    if (role == Qt::UserRole)
        return int(row.dir);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Time:
        return rowTime(row, startedAt_);
    case Delta:
        return QStringLiteral("+%1").arg(double(row.delta_us) / 1000.0, 0, 'f', 1);
    case Direction:
        return rowDirection(row.dir);
    case Hex:
        return QString::fromLatin1(row.bytes.toHex(' ').toUpper());
    case Text:
        return rowNote(row);
    default:
        return {};
    }
}

QVariant LineMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time:
        return QStringLiteral("Time");
    case Delta:
        return QStringLiteral("Delta (ms)");
    case Direction:
        return QStringLiteral("Dir");
    case Hex:
        return QStringLiteral("Bytes (hex)");
    case Text:
        return QStringLiteral("Text");
    default:
        return {};
    }
}

// --- the window -----------------------------------------------------------------------

LineMonitorWindow::LineMonitorWindow(Prompter& prompter, PortTap& tap, QWidget* parent)
    : QWidget(parent, Qt::Window),
      prompter_(prompter),
      model_(new LineMonitorModel(this)),
      filter_(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("monitor"));
    setWindowTitle(QStringLiteral("Line Monitor"));
    model_->setStartedAt(tap.startedAt().isValid() ? tap.startedAt() : QDateTime::currentDateTime());
    connect(&tap, &PortTap::lineEvent, model_, [this, &tap](const LineEvent& e) {
        if (!model_->startedAt().isValid() || model_->lineRows().size() == 0)
            model_->setStartedAt(tap.startedAt());
        model_->add(e);
    });

    // The filter stands between the rows and the view only while it filters:
    // with both directions shown, a batch of rows costs the view alone.
    filter_->setFilterRole(Qt::UserRole);
    filter_->setFilterKeyColumn(LineMonitorModel::Direction);

    pause_ = kit::check(this, "Pause", QStringLiteral("Pause"));
    connect(pause_, &QCheckBox::toggled, model_, &LineMonitorModel::setPaused);
    QAbstractButton* clear = kit::button(this, "Clear", QStringLiteral("Clear"), QStringLiteral("Empty the monitor"));
    connect(clear, &QAbstractButton::clicked, model_, &LineMonitorModel::clear);
    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("Direction"));
    direction_->setAccessibleName(QStringLiteral("Show"));
    direction_->addItems(
        {QStringLiteral("Both directions"), QStringLiteral("Sent only (TX)"), QStringLiteral("Received only (RX)")});
    connect(direction_, &QComboBox::currentIndexChanged, this, &LineMonitorWindow::applyFilter);
    auto* findLabel = new QLabel(QStringLiteral("Find"), this);
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("Find"));
    find_->setAccessibleName(QStringLiteral("Find"));
    findLabel->setBuddy(find_);
    connect(find_, &QLineEdit::returnPressed, this, &LineMonitorWindow::findNext);
    QAbstractButton* next = kit::button(this, "FindNext", QStringLiteral("Find Next"));
    connect(next, &QAbstractButton::clicked, this, &LineMonitorWindow::findNext);
    QAbstractButton* copy = kit::button(this, "Copy", QStringLiteral("Copy"), QStringLiteral("Copy the selected rows"));
    connect(copy, &QAbstractButton::clicked, this, [this] { QApplication::clipboard()->setText(selectedText()); });
    QAbstractButton* save = kit::button(this, "Save", QStringLiteral("Save..."), QStringLiteral("Save the rows shown"));
    connect(save, &QAbstractButton::clicked, this, &LineMonitorWindow::save);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("rows"));
    view_->setAccessibleName(QStringLiteral("Line events"));
    view_->setHorizontalHeader(new ColumnHeader(view_));
    view_->setModel(model_);
    view_->setItemDelegate(new CellDelegate(view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setWordWrap(false);
    view_->verticalHeader()->setVisible(false);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setStretchLastSection(true);
    setColumnWidths();
    view_->installEventFilter(this);
    // The newest row stays in view while the view is at its end.
    const auto followEnd = [this] {
        if (view_->selectionModel()->hasSelection())
            return;
        // New rows lay the view out again and repaint it whole, so moving the
        // old rows' pixels up first would be wasted work.
        view_->viewport()->setUpdatesEnabled(false);
        view_->scrollToBottom();
        view_->viewport()->setUpdatesEnabled(true);
    };
    connect(model_, &QAbstractItemModel::rowsInserted, view_, [this, followEnd] {
        if (view_->model() == model_)
            followEnd();
    });
    connect(filter_, &QAbstractItemModel::rowsInserted, view_, followEnd);

    auto* bar = new QHBoxLayout;
    bar->addWidget(pause_);
    bar->addWidget(clear);
    bar->addWidget(direction_);
    bar->addSpacing(12);
    bar->addWidget(findLabel);
    bar->addWidget(find_, 1);
    bar->addWidget(next);
    bar->addSpacing(12);
    bar->addWidget(copy);
    bar->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    resize(900, 420);
}

LineMonitorWindow* LineMonitorWindow::open(Services& services)
{
    auto* tap = qobject_cast<PortTap*>(&services.link.port());
    if (!tap)
        return nullptr;
    QWidget* owner = services.window;
    LineMonitorWindow* w =
        owner ? owner->findChild<LineMonitorWindow*>(QStringLiteral("monitor"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!w)
        w = new LineMonitorWindow(services.prompter, *tap, owner);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void LineMonitorWindow::applyFilter(int choice)
{
    if (choice == 1 || choice == 2) {
        if (!filter_->sourceModel())
            filter_->setSourceModel(model_);
        filter_->setFilterFixedString(QString::number(int(choice == 1 ? LineEvent::Dir::Tx : LineEvent::Dir::Rx)));
        if (view_->model() != filter_)
            showModel(filter_);
    } else if (view_->model() != model_) {
        showModel(model_);
        filter_->setSourceModel(nullptr);
    }
}

void LineMonitorWindow::showModel(QAbstractItemModel* model)
{
    // The view leaves the selection of the model it showed to its caller.
    QItemSelectionModel* selection = view_->selectionModel();
    view_->setModel(model);
    delete selection;
    setColumnWidths();
}

void LineMonitorWindow::setColumnWidths()
{
    view_->setColumnWidth(LineMonitorModel::Time,
                          view_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.0000")));
    view_->setColumnWidth(LineMonitorModel::Delta,
                          view_->fontMetrics().horizontalAdvance(QStringLiteral("Delta (ms)00")));
    view_->setColumnWidth(LineMonitorModel::Direction,
                          view_->fontMetrics().horizontalAdvance(QStringLiteral("Dir000")));
    view_->setColumnWidth(LineMonitorModel::Hex, view_->fontMetrics().horizontalAdvance(QString(36, QLatin1Char('0'))));
}

int LineMonitorWindow::sourceRow(int row) const
{
    return view_->model() == model_ ? row : filter_->mapToSource(filter_->index(row, 0)).row();
}

bool LineMonitorWindow::findNext()
{
    model_->flush();
    const QString what = find_->text().trimmed();
    const QAbstractItemModel* shown = view_->model();
    const int rows = shown->rowCount();
    if (what.isEmpty() || rows == 0)
        return false;
    const int from = view_->currentIndex().isValid() ? view_->currentIndex().row() + 1 : 0;
    for (int k = 0; k < rows; ++k) {
        const int r = (from + k) % rows;
        for (int c : {int(LineMonitorModel::Hex), int(LineMonitorModel::Text)}) {
            if (shown->index(r, c).data().toString().contains(what, Qt::CaseInsensitive)) {
                view_->setCurrentIndex(shown->index(r, 0));
                view_->selectRow(r);
                view_->scrollTo(shown->index(r, 0));
                return true;
            }
        }
    }
    return false;
}

QString LineMonitorWindow::selectedText() const
{
    model_->flush();
    QList<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty()) {
        for (int r = 0; r < view_->model()->rowCount(); ++r)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int r : rows) {
        lines << rowText(model_->lineRows().at(sourceRow(r)), model_->startedAt());
    }
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool LineMonitorWindow::saveTo(const QString& path, QString* error) const
{
    model_->flush();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool json = suffix == QLatin1String("jsonl") || suffix == QLatin1String("json");
    // Beside the old file, every write checked, then in its place: a full
    // disk leaves the old file as it was.
    disk::SafeFile file(path);
    if (!file.open()) {
        *error = file.message();
        return false;
    }
    for (int r = 0; r < view_->model()->rowCount(); ++r) {
        const LineRow& row = model_->lineRows().at(sourceRow(r));
        if (json) {
            LineEvent e;
            e.t_us = row.t_us;
            e.dir = row.dir;
            e.bytes = row.bytes;
            e.note = row.note;
            file.write(traceJson(e) + '\n');
        } else {
            file.write(rowText(row, model_->startedAt()).toUtf8() + '\n');
        }
    }
    if (!file.commit()) {
        *error = file.message();
        return false;
    }
    return true;
}

void LineMonitorWindow::save()
{
    FileDialogSpec dialog =
        FileDialogSpec::textFile(true, QStringLiteral("Save Line Monitor"), QStringLiteral("line.txt"));
    dialog.filter = QStringLiteral("Text (*.txt);;JSON lines (*.jsonl)");
    const std::optional<QString> path = prompter_.fileDialog(dialog);
    if (!path)
        return;
    QString error;
    if (!saveTo(*path, &error))
        prompter_.message(error);
}

void LineMonitorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_->setShown(true);
}

void LineMonitorWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_->setShown(false);
}

bool LineMonitorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orv
