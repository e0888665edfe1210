#include "monitor/linemonitor.h"

#include "link/porttap.h"
#include "widgets/kit.h"
#include "widgets/services.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {
const QColor SentColour(0, 0, 0);         // as the terminal draws what is typed
const QColor ReceivedColour(0, 0, 255);   // and what is received
const QColor EventColour(96, 96, 96);

/// The row's saved text (also its JSON line's note).
QString rowNote(const LineRow& row)
{
    if (row.dir == LineEvent::Dir::Event)
        return row.note;
    const QString text = lineText(row.bytes);
    return row.note.isEmpty() ? text : row.note + QStringLiteral(": ") + text;
}
}  // namespace

// --- the model ----------------------------------------------------------------------

LineMonitorModel::LineMonitorModel(QObject* parent) : QAbstractTableModel(parent), batch_(new QTimer(this))
{
    batch_->setSingleShot(true);
    connect(batch_, &QTimer::timeout, this, &LineMonitorModel::flush);
}

void LineMonitorModel::add(const LineEvent& event)
{
    pending_.append(event);
    // A long pause keeps the most recent events only, as the rows do.
    if (pending_.size() > Capacity)
        pending_.remove(0, pending_.size() - Capacity);
    if (!paused_ && !batch_->isActive()) {
        const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : UpdateMs;
        batch_->start(int(qMax<qint64>(FirstUpdateMs, UpdateMs - since)));
    }
}

void LineMonitorModel::flush()
{
    batch_->stop();
    if (paused_ || pending_.isEmpty())
        return;
    sinceFlush_.start();
    const QList<LineEvent> events = std::move(pending_);
    pending_.clear();
    for (const LineEvent& e : events)
        append(e);
}

void LineMonitorModel::append(const LineEvent& event)
{
    const qsizetype lastBefore = rows_.size() - 1;
    rows_.add(event);
    const qsizetype size = rows_.size();
    if (lastBefore >= 0 && lastBefore < shown_ && event.dir != LineEvent::Dir::Event)
        Q_EMIT dataChanged(index(int(lastBefore), 0), index(int(lastBefore), ColumnCount - 1));
    if (size > shown_) {
        beginInsertRows({}, int(shown_), int(size - 1));
        shown_ = size;
        endInsertRows();
    }
    if (size > Capacity) {
        const qsizetype excess = size - Capacity;
        beginRemoveRows({}, 0, int(excess - 1));
        rows_.dropFront(excess);
        shown_ -= excess;
        endRemoveRows();
    }
}

void LineMonitorModel::clear()
{
    beginResetModel();
    rows_.clear();
    pending_.clear();
    shown_ = 0;
    endResetModel();
}

void LineMonitorModel::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    if (!paused_)
        flush();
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
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::UserRole &&
        role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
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
    case Time: return rowTime(row, startedAt_);
    case Delta: return QStringLiteral("+%1").arg(double(row.delta_us) / 1000.0, 0, 'f', 1);
    case Direction: return rowDirection(row.dir);
    case Hex: return QString::fromLatin1(row.bytes.toHex(' ').toUpper());
    case Text: return rowNote(row);
    default: return {};
    }
}

QVariant LineMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time: return QStringLiteral("Time");
    case Delta: return QStringLiteral("Delta (ms)");
    case Direction: return QStringLiteral("Dir");
    case Hex: return QStringLiteral("Bytes (hex)");
    case Text: return QStringLiteral("Text");
    default: return {};
    }
}

// --- the window -----------------------------------------------------------------------

LineMonitorWindow::LineMonitorWindow(Prompter& prompter, PortTap& tap, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), model_(new LineMonitorModel(this)),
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

    filter_->setSourceModel(model_);
    filter_->setFilterRole(Qt::UserRole);
    filter_->setFilterKeyColumn(LineMonitorModel::Direction);

    pause_ = kit::check(this, "Pause", QStringLiteral("Pause"));
    connect(pause_, &QCheckBox::toggled, model_, &LineMonitorModel::setPaused);
    QAbstractButton* clear = kit::button(this, "Clear", QStringLiteral("Clear"), QStringLiteral("Empty the monitor"));
    connect(clear, &QAbstractButton::clicked, model_, &LineMonitorModel::clear);
    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("Direction"));
    direction_->setAccessibleName(QStringLiteral("Show"));
    direction_->addItems({QStringLiteral("Both directions"), QStringLiteral("Sent only (TX)"),
                          QStringLiteral("Received only (RX)")});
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
    connect(copy, &QAbstractButton::clicked, this,
            [this] { QApplication::clipboard()->setText(selectedText()); });
    QAbstractButton* save = kit::button(this, "Save", QStringLiteral("Save..."), QStringLiteral("Save the rows shown"));
    connect(save, &QAbstractButton::clicked, this, &LineMonitorWindow::save);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("rows"));
    view_->setAccessibleName(QStringLiteral("Line events"));
    view_->setModel(filter_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setWordWrap(false);
    view_->verticalHeader()->setVisible(false);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnWidth(LineMonitorModel::Time, view_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.0000")));
    view_->setColumnWidth(LineMonitorModel::Delta, view_->fontMetrics().horizontalAdvance(QStringLiteral("Delta (ms)00")));
    view_->setColumnWidth(LineMonitorModel::Direction, view_->fontMetrics().horizontalAdvance(QStringLiteral("Dir000")));
    view_->setColumnWidth(LineMonitorModel::Hex, view_->fontMetrics().horizontalAdvance(QString(36, QLatin1Char('0'))));
    view_->installEventFilter(this);
    // The newest row stays in view while the view is at its end.
    connect(filter_, &QAbstractItemModel::rowsInserted, view_, [this] {
        if (!view_->selectionModel()->hasSelection())
            view_->scrollToBottom();
    });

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
    LineMonitorWindow* w = owner ? owner->findChild<LineMonitorWindow*>(QStringLiteral("monitor"),
                                                                       Qt::FindDirectChildrenOnly)
                                 : nullptr;
    if (!w)
        w = new LineMonitorWindow(services.prompter, *tap, owner);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void LineMonitorWindow::applyFilter(int choice)
{
    if (choice == 1)
        filter_->setFilterFixedString(QString::number(int(LineEvent::Dir::Tx)));
    else if (choice == 2)
        filter_->setFilterFixedString(QString::number(int(LineEvent::Dir::Rx)));
    else
        filter_->setFilterFixedString(QString());
}

bool LineMonitorWindow::findNext()
{
    model_->flush();
    const QString what = find_->text().trimmed();
    const int rows = filter_->rowCount();
    if (what.isEmpty() || rows == 0)
        return false;
    const int from = view_->currentIndex().isValid() ? view_->currentIndex().row() + 1 : 0;
    for (int k = 0; k < rows; ++k) {
        const int r = (from + k) % rows;
        for (int c : {int(LineMonitorModel::Hex), int(LineMonitorModel::Text)}) {
            if (filter_->index(r, c).data().toString().contains(what, Qt::CaseInsensitive)) {
                view_->setCurrentIndex(filter_->index(r, 0));
                view_->selectRow(r);
                view_->scrollTo(filter_->index(r, 0));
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
        for (int r = 0; r < filter_->rowCount(); ++r)
            rows << r;
    }
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int r : rows) {
        const QModelIndex source = filter_->mapToSource(filter_->index(r, 0));
        lines << rowText(model_->lineRows().at(source.row()), model_->startedAt());
    }
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool LineMonitorWindow::saveTo(const QString& path, QString* error) const
{
    model_->flush();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool json = suffix == QLatin1String("jsonl") || suffix == QLatin1String("json");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Unable to write file %1\r%2").arg(path, file.errorString());
        return false;
    }
    for (int r = 0; r < filter_->rowCount(); ++r) {
        const LineRow& row = model_->lineRows().at(filter_->mapToSource(filter_->index(r, 0)).row());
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
        *error = QStringLiteral("Unable to write file %1\r%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void LineMonitorWindow::save()
{
    FileDialogSpec dialog = FileDialogSpec::textFile(true, QStringLiteral("Save Line Monitor"), QStringLiteral("line.txt"));
    dialog.filter = QStringLiteral("Text (*.txt);;JSON lines (*.jsonl)");
    const std::optional<QString> path = prompter_.fileDialog(dialog);
    if (!path)
        return;
    QString error;
    if (!saveTo(*path, &error))
        prompter_.message(error);
}

bool LineMonitorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orv
