#include "files/accesseditor.h"

#include "files/accesslist.h"
#include "files/modaccess.h"
#include "transfer/transfertexts.h"

#include <QFontDatabase>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSaveFile>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orv {

namespace t = transfertext;

namespace {
enum Column { IdColumn = 0, NameColumn = 1, ScheduleColumn = 2 };

enum CellKind { BlankCell, NumberCell, TextCell };

CellKind kindOf(QStringView cell)
{
    if (cell.isEmpty())
        return BlankCell;
    for (const QChar c : cell) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return TextCell;
    }
    return NumberCell;
}

// The order of the list's rows by one column, ignoring the padding blanks
// around a cell: blank cells first, then whole numbers by their value (999
// before 1234, 05 equal to 5), then every other cell as text regardless of
// case. A number never compares as text, so the order is consistent (no
// cycle such as 9 < 10 < 1a < 9) and a binary search finds the place a full
// sort gives. Works on views of the cells: nothing is allocated.
int compareCells(QStringView a, QStringView b)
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

// A row of the list; the full sort (a header click, Open) compares rows by
// the tree's sort column.
class AccessItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return compareCells(text(column), other.text(column)) < 0;
    }
};

QTreeWidgetItem* makeItem(const QString& id, const QString& name, const QString& schedule)
{
    auto* item = new AccessItem;
    // A flat list: telling the view spares it a lookup per row each time it
    // lays the rows out again (after every row added or removed).
    item->setFlags(item->flags() | Qt::ItemNeverHasChildren);
    item->setText(IdColumn, id);
    item->setText(NameColumn, name);
    item->setText(ScheduleColumn, schedule);
    return item;
}

// The file holds bytes; the list shows them as Latin-1, which gives every byte
// back unchanged on Save.
QString shown(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}
}  // namespace

AccessEditor::AccessEditor(Services& services, QWidget* parent) : QDialog(parent), svc(services)
{
    setObjectName(QStringLiteral("access"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Access List"));

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menubar"));
    QMenu* f = menuBar_->addMenu(QStringLiteral("&File"));
    f->setObjectName(QStringLiteral("f"));
    QAction* fopen = f->addAction(QStringLiteral("&Open"));
    fopen->setObjectName(QStringLiteral("fopen"));
    fopen->setShortcut(QKeySequence::Open);
    QAction* fsave = f->addAction(QStringLiteral("&Save"));
    fsave->setObjectName(QStringLiteral("fsave"));
    fsave->setShortcut(QKeySequence::Save);
    QAction* add = menuBar_->addAction(QStringLiteral("&New Employee"));
    add->setObjectName(QStringLiteral("new"));
    connect(fopen, &QAction::triggered, this, [this] { fopen_Click(); });
    connect(fsave, &QAction::triggered, this, [this] { fsave_Click(); });
    connect(add, &QAction::triggered, this, [this] { new_Click(); });

    pop1_ = new QTreeWidget(this);
    pop1_->setObjectName(QStringLiteral("pop1"));
    pop1_->setAccessibleName(QStringLiteral("Access list"));
    pop1_->setColumnCount(3);
    pop1_->setHeaderLabels({QStringLiteral("ID Number"), QStringLiteral("Employee Name"), QStringLiteral("Schedule")});
    pop1_->setRootIsDecorated(false);
    pop1_->setUniformRowHeights(true);
    pop1_->setAllColumnsShowFocus(true);
    pop1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pop1_->setSelectionMode(QAbstractItemView::SingleSelection);
    pop1_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Wide enough for a whole ID and name, trailing blanks included, so no
    // cell is shortened with an ellipsis.
    const QFontMetrics fm(pop1_->font());
    const int margin = 3 * pop1_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    const int idWidth = fm.horizontalAdvance(QString(access::IdWidth + 1, QLatin1Char('0'))) + margin;
    const int nameWidth =
        fm.horizontalAdvance(QString(access::NameEnd - access::IdWidth + 1, QLatin1Char('M'))) + margin;
    const int scheduleWidth = fm.horizontalAdvance(QStringLiteral("Schedule")) * 3 / 2 + margin;
    pop1_->setColumnWidth(IdColumn, idWidth);
    pop1_->setColumnWidth(NameColumn, nameWidth);
    pop1_->setTextElideMode(Qt::ElideNone);
    pop1_->header()->setSectionsClickable(true);
    pop1_->header()->setStretchLastSection(true);
    pop1_->installEventFilter(this);
    connect(pop1_->header(), &QHeaderView::sectionClicked, this, [this](int column) { sortBy(column); });
    connect(pop1_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { selectedid_ = item->text(IdColumn); });
    // Moving through the rows with the keyboard selects as a click does.
    connect(pop1_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            selectedid_ = item->text(IdColumn);
    });
    connect(pop1_, &QTreeWidget::itemDoubleClicked, this, [this] { pop1_DblClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(pop1_);
    resize(idWidth + nameWidth + scheduleWidth + 48, 460);

    modaccess_ = new ModAccess(svc.prompter, this);
    connect(modaccess_, &ModAccess::addEmployee, this, &AccessEditor::addRow);
    connect(modaccess_, &ModAccess::changeEmployee, this, &AccessEditor::changeRow);
    connect(modaccess_, &ModAccess::deleteEmployee, this, &AccessEditor::deleteRow);
}

void AccessEditor::showEditor()
{
    pop1_->clear();
    editing_ = nullptr;
    sortColumn_ = -1;
    pop1_->header()->setSortIndicatorShown(false);
    filechanged = false;
    setWindowTitle(QStringLiteral("Access List"));
    // Modal to the whole program, and the call returns at once (open() would
    // make it modal to its parent window only).
    show();
    activateWindow();
    pop1_->setFocus();
}

bool AccessEditor::loadup(const QString& fname)
{
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly)) {
        svc.prompter.message(t::cannotRead(fname, file.errorString()));
        return false;
    }
    QList<QTreeWidgetItem*> items;
    access::LineReader lines(file);
    QByteArray line;
    while (lines.next(line)) {
        const access::AccessRow row = access::readLine(line);
        items.append(makeItem(shown(row.id), shown(row.name), shown(row.schedule)));
    }
    if (lines.failed()) {
        qDeleteAll(items);
        svc.prompter.message(t::cannotRead(fname, file.errorString()));
        return false;
    }
    editing_ = nullptr;
    pop1_->clear();
    pop1_->addTopLevelItems(items);
    resort();
    return true;
}

bool AccessEditor::saveTo(const QString& path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (int i = 0; i < pop1_->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = pop1_->topLevelItem(i);
            file.write(access::formLine(item->text(IdColumn).toLatin1(), item->text(NameColumn).toLatin1(),
                                        item->text(ScheduleColumn).toLatin1()));
        }
        if (file.commit())
            return true;
    }
    svc.prompter.message(t::cannotWrite(path, file.errorString()));
    return false;
}

QList<QList<QByteArray>> AccessEditor::rows() const
{
    QList<QList<QByteArray>> out;
    for (int i = 0; i < pop1_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = pop1_->topLevelItem(i);
        out.append({item->text(IdColumn).toLatin1(), item->text(NameColumn).toLatin1(),
                    item->text(ScheduleColumn).toLatin1()});
    }
    return out;
}

void AccessEditor::fopen_Click()
{
    const std::optional<QString> path =
        svc.prompter.fileDialog(access::accessFileDialog(false, QStringLiteral("Open Access File")));
    if (!path)
        return;
    // The name is taken only once the file has been read: a file that cannot
    // be read must not become the target of the closing question's Yes.
    if (!loadup(*path))
        return;
    accessfile_ = *path;
    setWindowTitle(QStringLiteral("Access File: ") + accessfile_);
}

std::optional<QString> AccessEditor::askSavePath()
{
    return svc.prompter.fileDialog(access::accessFileDialog(true, QStringLiteral("Save Access File")));
}

void AccessEditor::fsave_Click()
{
    const std::optional<QString> path = askSavePath();
    if (!path)
        return;
    if (saveTo(*path))
        filechanged = false;
}

void AccessEditor::new_Click()
{
    editing_ = nullptr;
    filechanged = true;
    modaccess_->showAdd();
}

void AccessEditor::pop1_DblClick()
{
    if (selectedid_.isEmpty())
        return;
    const QList<QTreeWidgetItem*> selected = pop1_->selectedItems();
    // After a DELETE no row is selected: nothing to modify.
    if (selected.isEmpty())
        return;
    editing_ = selected.first();
    filechanged = true;
    modaccess_->showModify(editing_->text(IdColumn), editing_->text(NameColumn), editing_->text(ScheduleColumn));
}

void AccessEditor::addRow(const QString& id, const QString& name, const QString& schedule)
{
    QTreeWidgetItem* item = makeItem(id, name, schedule);
    const int place = sortColumn_ < 0 ? pop1_->topLevelItemCount() : sortedPlace(item->text(sortColumn_), -1);
    pop1_->insertTopLevelItem(place, item);
}

void AccessEditor::changeRow(const QString& id, const QString& name, const QString& schedule)
{
    if (!editing_)
        return;
    QTreeWidgetItem* item = std::exchange(editing_, nullptr);
    item->setText(IdColumn, id);
    item->setText(NameColumn, name);
    item->setText(ScheduleColumn, schedule);
    if (sortColumn_ < 0)
        return;
    const int from = pop1_->indexOfTopLevelItem(item);
    const int to = sortedPlace(item->text(sortColumn_), from);
    if (to == from)
        return;
    // Taken out of the list, the row loses its selection: it comes back as
    // the selected row, and selectedid keeps the ID of the row clicked last.
    const QString clicked = selectedid_;
    pop1_->takeTopLevelItem(from);
    pop1_->insertTopLevelItem(to, item);
    pop1_->setCurrentItem(item);
    selectedid_ = clicked;
}

int AccessEditor::sortedPlace(QStringView cell, int self) const
{
    const int count = pop1_->topLevelItemCount() - (self >= 0 ? 1 : 0);
    const int from = self >= 0 ? self : count;
    // Row i of the list without the row placed.
    auto cellAt = [&](int i) { return pop1_->topLevelItem(self >= 0 && i >= self ? i + 1 : i)->text(sortColumn_); };
    auto before = [&](QStringView x, QStringView y) {
        const int c = compareCells(x, y);
        return sortOrder_ == Qt::DescendingOrder ? c > 0 : c < 0;
    };
    auto firstRow = [count](auto&& holds) {
        int lo = 0;
        int hi = count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (holds(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    // The rows that compare equal to the cell lie between these two.
    const int firstEqual = firstRow([&](int i) { return !before(cellAt(i), cell); });
    const int pastEqual = firstRow([&](int i) { return before(cell, cellAt(i)); });
    return std::clamp(from, firstEqual, pastEqual);
}

void AccessEditor::deleteRow()
{
    if (!editing_)
        return;
    delete editing_;
    editing_ = nullptr;
    pop1_->clearSelection();
}

void AccessEditor::sortBy(int column)
{
    sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder;
    sortColumn_ = column;
    resort();
}

void AccessEditor::resort()
{
    QHeaderView* header = pop1_->header();
    if (sortColumn_ < 0) {
        header->setSortIndicatorShown(false);
        return;
    }
    // The items compare by the header's sort column: set it first.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sortColumn_, sortOrder_);
    pop1_->sortItems(sortColumn_, sortOrder_);
}

void AccessEditor::done(int result)
{
    if (filechanged) {
        const QString question = QStringLiteral("Access File ") + accessfile_
                                 + QStringLiteral(" has changed\rDo you wish to replace it");
        if (svc.prompter.yesNo(question)) {
            std::optional<QString> target = accessfile_;
            if (accessfile_.isEmpty())
                target = askSavePath();
            // Yes asked for the list to be kept: a cancelled Save dialog or a
            // save that fails keeps the window and its list (and filechanged,
            // so the next close asks again), so nothing typed is lost.
            if (!target || !saveTo(*target))
                return;
            filechanged = false;
        }
    }
    QDialog::done(result);
}

bool AccessEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pop1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pop1_DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orv
