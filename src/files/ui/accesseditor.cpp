#include "files/ui/accesseditor.h"

#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "disk/safefile.h"
#include "files/accesscsv.h"
#include "files/accesslist.h"
#include "files/ui/accesslistmodel.h"
#include "files/ui/csvreportdialog.h"
#include "files/ui/modaccess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

namespace orv {

namespace {
using Column = access::RowStore::Column;

// The dialog's texts are shown as Latin-1: they go back to the file's bytes
// the same way. The dialog refuses a character beyond Latin-1, so none is
// turned into "?" here.
access::AccessRow fromFields(const QString& id, const QString& name, const QString& schedule)
{
    return {id.toLatin1(), name.toLatin1(), schedule.toLatin1()};
}

QString shown(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// Draws a cell's text in one pass, without the blanks that pad it to its file
// columns. The style's own item drawing lays out each text three times (to
// size it, to elide it, to draw it) for every visible cell each time the list
// is painted, and the list is painted after every row added, changed or
// removed; the blanks show nothing but would be laid out as well.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStringView text(opt.text);
        while (!text.isEmpty() && text.back() == QLatin1Char(' '))
            text.chop(1);
        const QString shownText = text.toString();
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Background, selection and focus as the style draws them.
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (shownText.isEmpty())
            return;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        QPalette::ColorGroup group = QPalette::Disabled;
        if (opt.state & QStyle::State_Enabled)
            group = opt.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
        const QPalette::ColorRole role =
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, role));
        // Clipped to the cell: an ID typed longer than its column stops there.
        painter->drawText(opt.rect.adjusted(margin, 0, -margin, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText);
        painter->restore();
    }
};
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
    f->addSeparator();
    QAction* fimport = f->addAction(QStringLiteral("&Import CSV..."));
    fimport->setObjectName(QStringLiteral("fimport"));
    QAction* fexport = f->addAction(QStringLiteral("&Export CSV..."));
    fexport->setObjectName(QStringLiteral("fexport"));
    connect(fimport, &QAction::triggered, this, [this] { fimport_Click(); });
    connect(fexport, &QAction::triggered, this, [this] { fexport_Click(); });
    QAction* add = menuBar_->addAction(QStringLiteral("&New Employee"));
    add->setObjectName(QStringLiteral("new"));
    connect(fopen, &QAction::triggered, this, [this] { fopen_Click(); });
    connect(fsave, &QAction::triggered, this, [this] { fsave_Click(); });
    connect(add, &QAction::triggered, this, [this] { new_Click(); });

    model_ = new AccessListModel(this);
    pop1_ = new QTableView(this);
    pop1_->setObjectName(QStringLiteral("pop1"));
    pop1_->setAccessibleName(QStringLiteral("Access list"));
    pop1_->setModel(model_);
    pop1_->setItemDelegate(new CellDelegate(pop1_));
    pop1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pop1_->setSelectionMode(QAbstractItemView::SingleSelection);
    pop1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A list, not a spreadsheet: Tab leaves it rather than stepping through
    // the cells, and there is no grid or row number column.
    pop1_->setTabKeyNavigation(false);
    pop1_->setShowGrid(false);
    pop1_->setCornerButtonEnabled(false);
    pop1_->setWordWrap(false);
    pop1_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Wide enough for a whole ID and name, trailing blanks included, so no
    // cell is shortened with an ellipsis.
    const QFontMetrics fm(pop1_->font());
    const int margin = 3 * pop1_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    const int idWidth = fm.horizontalAdvance(QString(access::IdWidth + 1, QLatin1Char('0'))) + margin;
    const int nameWidth =
        fm.horizontalAdvance(QString(access::NameEnd - access::IdWidth + 1, QLatin1Char('M'))) + margin;
    const int scheduleWidth = fm.horizontalAdvance(QStringLiteral("Schedule")) * 3 / 2 + margin;
    pop1_->setColumnWidth(Column::IdColumn, idWidth);
    pop1_->setColumnWidth(Column::NameColumn, nameWidth);
    pop1_->setTextElideMode(Qt::ElideNone);
    // Every row one line high, set once: no row is ever measured.
    QHeaderView* rowsHeader = pop1_->verticalHeader();
    rowsHeader->hide();
    rowsHeader->setMinimumSectionSize(1);
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setDefaultSectionSize(fm.height() + 4);
    QHeaderView* header = pop1_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(true);
    pop1_->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { sortBy(column); });
    auto idOf = [this](const QModelIndex& index) { return shown(model_->store().at(index.row()).id); };
    connect(pop1_, &QAbstractItemView::clicked, this, [this, idOf](const QModelIndex& index) {
        if (index.isValid())
            selectedid_ = idOf(index);
    });
    // Moving through the rows with the keyboard selects as a click does.
    connect(pop1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, idOf](const QModelIndex& index) {
                if (index.isValid())
                    selectedid_ = idOf(index);
            });
    connect(pop1_, &QAbstractItemView::doubleClicked, this, [this] { pop1_DblClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(pop1_);
    resize(idWidth + nameWidth + scheduleWidth + 48, 460);

    modaccess_ = new ModAccess(svc.prompter, this);
    connect(modaccess_, &ModAccess::addEmployee, this, &AccessEditor::addRow);
    connect(modaccess_, &ModAccess::changeEmployee, this, &AccessEditor::changeRow);
    connect(modaccess_, &ModAccess::deleteEmployee, this, &AccessEditor::deleteRow);

    report_ = new CsvReportDialog(this);
    connect(report_, &QDialog::finished, this, &AccessEditor::importFinished);
}

void AccessEditor::showEditor()
{
    editing_ = QPersistentModelIndex();
    model_->setRows({});
    model_->sort(-1);
    showSortIndicator();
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
    QString why;
    if (!disk::openInput(file, &why)) {
        svc.prompter.message(disk::cannotRead(fname, why));
        return false;
    }
    // One array per row, made straight from the bytes read; room for the
    // rows a file of full lines holds, so the handles are rarely moved.
    access::RowStore rows;
    if (const qint64 size = file.size(); size > 0 && !file.isSequential())
        rows.reserve(qsizetype(qMin<qint64>(size / (access::LineWidth + 2) + 1, 1 << 22)));
    access::LineReader lines(file);
    QByteArrayView line;
    while (lines.next(line))
        rows.appendLine(line);
    if (lines.failed()) {
        svc.prompter.message(disk::cannotRead(fname, file.errorString()));
        return false;
    }
    editing_ = QPersistentModelIndex();
    model_->setRows(std::move(rows));
    return true;
}

bool AccessEditor::saveTo(const QString& path)
{
    // The old file stays byte for byte unless every line reached the disk.
    disk::SafeFile file(path);
    if (file.open()) {
        QByteArray content;
        const access::RowStore& store = model_->store();
        // Each line is formed from views of the row's cells: no copy of a cell.
        for (qsizetype i = 0; i < store.size(); ++i)
            content += access::formLine(store.cell(i, 0), store.cell(i, 1), store.cell(i, 2));
        if (file.write(content) && file.commit())
            return true;
    }
    svc.prompter.message(file.message());
    return false;
}

QList<QList<QByteArray>> AccessEditor::rows() const
{
    QList<QList<QByteArray>> out;
    const access::RowStore& store = model_->store();
    for (qsizetype i = 0; i < store.size(); ++i) {
        const access::AccessRow& row = store.at(i);
        out.append({row.id, row.name, row.schedule});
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
    if (!saveTo(*path))
        return;
    filechanged = false;
    // The list is that file's now: the caption names it, and the closing
    // question offers to replace it.
    accessfile_ = *path;
    setWindowTitle(QStringLiteral("Access File: ") + accessfile_);
}

namespace {
FileDialogSpec csvDialog(bool save, const QString& title)
{
    FileDialogSpec d;
    d.save = save;
    d.title = title;
    d.defaultExt = QStringLiteral("csv");
    d.fileName = save ? QStringLiteral("defaccess.csv") : QString();
    // Personnel systems name their exports as they like.
    d.filter = save ? QStringLiteral("CSV (*.csv)") : QStringLiteral("CSV (*.csv);;All files (*)");
    // The access folder, made when missing as for the access list's own
    // dialogs (a dialog told of a folder that is not there starts elsewhere).
    d.initialDir = access::accessFolder();
    QDir().mkpath(d.initialDir);
    d.mustExist = !save;
    d.overwritePrompt = save;
    return d;
}
}  // namespace

void AccessEditor::fimport_Click()
{
    const std::optional<QString> path = svc.prompter.fileDialog(csvDialog(false, QStringLiteral("Import CSV File")));
    if (!path)
        return;
    QString error;
    std::optional<access::CsvImport> imported = access::importCsvFile(*path, {}, &error);
    if (!imported) {
        svc.prompter.message(error);
        return;
    }
    const auto onlyProblem = [&imported](access::CsvProblem::Kind kind) {
        const QList<access::CsvProblem>& problems = imported->report().problems;
        return problems.size() == 1 && problems.first().kind == kind;
    };
    // Columns without names: the order the editor shows them in, if the user says so.
    if (onlyProblem(access::CsvProblem::Kind::NoColumns)) {
        if (!svc.prompter.yesNo(*path
                                + QStringLiteral(" has no header row naming its columns (ID, Name, Schedule)\r"
                                                 "Read its columns in that order?")))
            return;
        access::CsvOptions byPosition;
        byPosition.columns =
            access::CsvColumns{{access::CsvField::Id, access::CsvField::Name, access::CsvField::Schedule}};
        imported = access::importCsvFile(*path, byPosition, &error);
        if (!imported) {
            svc.prompter.message(error);
            return;
        }
    }
    imported_ = std::move(imported);
    importedFrom_ = *path;
    report_->showReport(*path, imported_->report(), filechanged);
}

void AccessEditor::importFinished(int result)
{
    std::optional<access::CsvImport> imported = std::exchange(imported_, std::nullopt);
    if (result != QDialog::Accepted || !imported || !imported->report().ok())
        return;
    access::RowStore rows;
    rows.reserve(imported->report().records);
    imported->forEachLine([&rows](QByteArrayView line) {
        rows.appendLine(line.chopped(2));  // without its CR LF
        return true;
    });
    editing_ = QPersistentModelIndex();
    model_->setRows(std::move(rows));
    // The list is no file's: the closing question asks where to save it,
    // and never writes it over the file opened before.
    filechanged = true;
    accessfile_.clear();
    setWindowTitle(QStringLiteral("Access List: imported from ") + importedFrom_);
}

bool AccessEditor::exportTo(const QString& path)
{
    disk::SafeFile file(path);
    if (file.open()) {
        QByteArray content = access::csvBom() + access::csvHeader();
        const access::RowStore& store = model_->store();
        for (qsizetype i = 0; i < store.size(); ++i)
            content += access::csvLine(store.cell(i, 0), store.cell(i, 1), store.cell(i, 2));
        if (file.write(content) && file.commit())
            return true;
    }
    svc.prompter.message(file.message());
    return false;
}

void AccessEditor::fexport_Click()
{
    const std::optional<QString> path = svc.prompter.fileDialog(csvDialog(true, QStringLiteral("Export CSV File")));
    if (path)
        exportTo(*path);
}

void AccessEditor::new_Click()
{
    editing_ = QPersistentModelIndex();
    filechanged = true;
    modaccess_->showAdd();
}

void AccessEditor::pop1_DblClick()
{
    if (selectedid_.isEmpty())
        return;
    const QModelIndexList selected = pop1_->selectionModel()->selectedRows();
    // After a DELETE no row is selected: nothing to modify.
    if (selected.isEmpty())
        return;
    editing_ = selected.first();
    filechanged = true;
    const access::AccessRow& row = model_->store().at(editing_.row());
    modaccess_->showModify(shown(row.id), shown(row.name), shown(row.schedule));
}

void AccessEditor::addRow(const QString& id, const QString& name, const QString& schedule)
{
    model_->addRow(fromFields(id, name, schedule));
}

void AccessEditor::changeRow(const QString& id, const QString& name, const QString& schedule)
{
    if (!editing_.isValid())
        return;
    const int row = std::exchange(editing_, QPersistentModelIndex()).row();
    // The selection moves with the row; selectedid keeps the ID of the row
    // clicked last.
    const QString clicked = selectedid_;
    model_->changeRow(row, fromFields(id, name, schedule));
    selectedid_ = clicked;
}

void AccessEditor::deleteRow()
{
    if (!editing_.isValid())
        return;
    model_->removeRow(std::exchange(editing_, QPersistentModelIndex()).row());
    pop1_->clearSelection();
}

void AccessEditor::sortBy(int column)
{
    const Qt::SortOrder order = column == model_->sortColumn() && model_->sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    model_->sort(column, order);
    showSortIndicator();
}

void AccessEditor::showSortIndicator()
{
    QHeaderView* header = pop1_->horizontalHeader();
    header->setSortIndicatorShown(model_->sortColumn() >= 0);
    if (model_->sortColumn() >= 0)
        header->setSortIndicator(model_->sortColumn(), model_->sortOrder());
}

void AccessEditor::done(int result)
{
    if (filechanged) {
        // A list never opened nor saved has no file to name or replace.
        const QString question = accessfile_.isEmpty()
                                     ? QStringLiteral("The access list has changed\rDo you wish to save it")
                                     : QStringLiteral("Access File ") + accessfile_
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
