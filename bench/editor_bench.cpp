// The access list editor on a large list: ADD, CHANGE and DELETE at 100,000
// rows (by default) sorted by the ID column, in milliseconds per operation,
// through the editor window and its employee dialog (buttons clicked, the
// list's layout done before the clock stops), offscreen. Side by side, on the
// same number of rows:
// - the list as an item tree view (the editor's list before it became a table
//   over its own model): the same binary-search insertion, each change followed
//   by the tree laying out every row again;
// - that tree with a full re-sort after every ADD and CHANGE and a comparator
//   that builds strings on every comparison, as the editor once did;
// and a header click (the full sort).
//
// First, Open of a large file (1,000,000 lines by default) in the editor and,
// as its anchor, a plain table view over one byte array per line read from the
// same file: the time to the list's first layout, the memory the rows take
// (the growth of the resident set over the rows, once the open is done) and
// the highest it reached on the way, side by side with their ratios.
//
//   build/bench_editor [rows [operations [open-lines]]]

#include "files/accesslist.h"
#include "files/accessrows.h"
#include "files/ui/accesseditor.h"
#include "files/ui/accesslistmodel.h"
#include "files/ui/modaccess.h"
#include "link/link.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "widgets/state.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <malloc.h>
#endif

namespace {

// Answers file dialogs from a queue; anything else the editor asks is a
// failure of the run.
class BenchPrompter : public orv::Prompter {
public:
    void message(const QString& text) override { unexpected << text; }
    bool okCancel(const QString& text) override { return unexpected << text, false; }
    bool yesNo(const QString& text) override { return unexpected << text, false; }
    Answer yesNoCancel(const QString& text) override { return unexpected << text, Answer::Cancel; }
    std::optional<QString> fileDialog(const orv::FileDialogSpec&) override
    {
        if (files.isEmpty())
            return std::nullopt;
        return files.takeFirst();
    }
    QStringList files;
    QStringList unexpected;
};

// The row order the editor had before: numbers by value, the rest as text,
// with copies of both cells made for every comparison.
class CopyingItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    static bool allDigits(const QString& s)
    {
        for (const QChar c : s) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        return !s.isEmpty();
    }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString a = text(column).trimmed();
        const QString b = other.text(column).trimmed();
        if (allDigits(a) && allDigits(b)) {
            QString x = a, y = b;
            while (x.size() > 1 && x.startsWith(QLatin1Char('0')))
                x.remove(0, 1);
            while (y.size() > 1 && y.startsWith(QLatin1Char('0')))
                y.remove(0, 1);
            if (x.size() != y.size())
                return x.size() < y.size();
            return x < y;
        }
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};

QString randomId(QRandomGenerator& rng)
{
    return QString::number(rng.bounded(1000000000));
}

// Writes `rows` access list lines of random IDs to path.
bool writeList(const QString& path, int rows, QRandomGenerator& rng)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    QByteArray chunk;
    for (int i = 0; i < rows; ++i) {
        chunk += orv::access::formLine(randomId(rng).toLatin1(), "NAME " + QByteArray::number(i),
                                       QByteArray::number(i % 100));
        if (chunk.size() > (1 << 20) || i + 1 == rows) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return true;
}

// Resident and peak resident set of this process, in bytes (0 where the
// system does not tell).
struct Memory {
    qint64 rss = 0;
    qint64 peak = 0;
};

Memory memory()
{
    Memory m;
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        auto kb = [&line](const char* key) {
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ')[0].toLongLong() * 1024;
        };
        if (line.startsWith("VmRSS:"))
            m.rss = kb("VmRSS:");
        else if (line.startsWith("VmHWM:"))
            m.peak = kb("VmHWM:");
    }
#endif
    return m;
}

// Gives freed memory back to the system and starts the peak afresh from the
// resident set as it stands, so the next measure sees only its own memory.
void freshStart()
{
#ifdef Q_OS_LINUX
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
#endif
}

// The anchor: a table over one byte array per line, the lines read with the
// device's own line reading, the three columns cut from the line when shown.
class LineTable : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const QByteArrayView line(lines[index.row()]);
        static constexpr int from[] = {0, orv::access::IdWidth, orv::access::NameEnd};
        static constexpr int to[] = {orv::access::IdWidth, orv::access::NameEnd, orv::access::LineWidth};
        const qsizetype a = qMin<qsizetype>(line.size(), from[index.column()]);
        const qsizetype b = qMin<qsizetype>(line.size(), to[index.column()]);
        return QString::fromLatin1(line.sliced(a, b - a));
    }
    bool load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        beginResetModel();
        lines.clear();
        char buffer[4096];
        qint64 n = 0;
        while ((n = file.readLine(buffer, sizeof buffer)) > 0) {
            while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r'))
                --n;
            lines.append(QByteArray(buffer, n));
        }
        endResetModel();
        return true;
    }
    QList<QByteArray> lines;
};

struct OpenFigures {
    double ms = 0;
    double bytesPerRow = 0;
    double peakPerRow = 0;
};

// Times open() to the view's first layout and measures what the rows hold.
template <class Open>
OpenFigures measureOpen(int rows, Open open)
{
    QCoreApplication::processEvents();
    freshStart();
    const Memory before = memory();
    QElapsedTimer clock;
    clock.start();
    if (!open())
        return {};
    QCoreApplication::processEvents();
    OpenFigures f;
    f.ms = double(clock.nsecsElapsed()) / 1e6;
    const Memory after = memory();
    f.bytesPerRow = double(after.rss - before.rss) / rows;
    f.peakPerRow = double(after.peak - before.rss) / rows;
    return f;
}

// Milliseconds per call of op, over count calls, each followed by the event
// processing that lays the list out again.
template <class Op>
double perOp(int count, Op op)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        op(i);
        QCoreApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / 1e6 / count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int ops = argc > 2 ? std::atoi(argv[2]) : 200;
    const int openLines = argc > 3 ? std::atoi(argv[3]) : 1000000;
    const int oldOps = 10;
    if (rows < 1 || ops < 1 || openLines < 1) {
        std::fprintf(stderr, "usage: bench_editor [rows [operations [open-lines]]]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    const QString openPath = dir.filePath(QStringLiteral("open.txt"));
    QRandomGenerator rng(7);
    if (!writeList(path, rows, rng) || !writeList(openPath, openLines, rng))
        return 1;

    // The editor as the program builds it, on a port that is never opened.
    orv::State state;
    orv::QtEventPump pump;
    BenchPrompter prompter;
    orv::QtSerialPort port;
    orv::PortMap ports;
    ports.setDevice(1, dir.filePath(QStringLiteral("no-such-port")));
    orv::Link link(state, port, prompter, pump, ports);
    orv::Services services{state, link, prompter, pump, nullptr, nullptr, nullptr, {}, {}};
    orv::AccessEditor editor(services, nullptr);
    editor.showEditor();
    QTableView* list = editor.list();
    const orv::AccessListModel* model = editor.listModel();
    orv::ModAccess* dialog = editor.employeeDialog();
    auto button = [dialog](const char* name) { return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name)); };

    // Open of the large file: the anchor first, in a table view of the
    // editor's size, then the editor.
    OpenFigures anchorOpen;
    {
        QTableView view;
        LineTable table;
        view.setModel(&table);
        view.resize(list->size());
        view.show();
        anchorOpen = measureOpen(openLines, [&] { return table.load(openPath) && table.rowCount() == openLines; });
    }
    const OpenFigures editorOpen = measureOpen(openLines, [&] {
        prompter.files << openPath;
        editor.findChild<QAction*>(QStringLiteral("fopen"))->trigger();
        return model->rowCount() == openLines;
    });
    if (anchorOpen.ms == 0 || editorOpen.ms == 0) {
        std::fprintf(stderr, "the large file did not open with %d rows\n", openLines);
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    prompter.files << path;
    editor.findChild<QAction*>(QStringLiteral("fopen"))->trigger();
    QCoreApplication::processEvents();
    const double openMs = double(clock.nsecsElapsed()) / 1e6;
    if (model->rowCount() != rows) {
        std::fprintf(stderr, "the list holds %d rows, not %d\n", model->rowCount(), rows);
        return 1;
    }

    QHeaderView* header = list->horizontalHeader();
    auto clickHeader = [header] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    };
    // Descending, then ascending again: the list ends sorted by ID, ascending.
    clickHeader();
    const double headerMs = perOp(2, [&](int) { clickHeader(); });

    // What the list pays after any row is inserted, moved or removed, once per
    // turn of the event loop: it paints the rows in sight and its scroll bar,
    // whatever the number of rows.
    const double paintMs = perOp(50, [&](int) {
        list->viewport()->repaint();
        list->verticalScrollBar()->repaint();
    });

    editor.findChild<QAction*>(QStringLiteral("new"))->trigger();
    const double addMs = perOp(ops, [&](int i) {
        dialog->idField()->setText(randomId(rng));
        dialog->nameField()->setText(QStringLiteral("ADDED %1").arg(i));
        dialog->scheduleField()->setText(QStringLiteral("7"));
        button("Command1")->click();
    });
    dialog->reject();

    // The row to change or delete is selected and the dialog opened first;
    // the clock runs for the button and what follows it.
    auto modify = [&] {
        list->setCurrentIndex(model->index(int(rng.bounded(model->rowCount())), 0));
        editor.pop1_DblClick();
    };
    double changeMs = 0;
    double deleteMs = 0;
    for (int i = 0; i < ops; ++i) {
        modify();
        dialog->idField()->setText(randomId(rng));
        changeMs += perOp(1, [&](int) { button("Command2")->click(); });
        modify();
        deleteMs += perOp(1, [&](int) { button("Command3")->click(); });
    }
    changeMs /= ops;
    deleteMs /= ops;
    if (model->rowCount() != rows || !prompter.unexpected.isEmpty()) {
        std::fprintf(stderr, "the list holds %d rows, not %d; prompts: %s\n", model->rowCount(), rows,
                     qPrintable(prompter.unexpected.join(QLatin1Char('|'))));
        return 1;
    }
    // The ADDs and CHANGEs kept the order a full sort gives.
    for (int i = 1; i < model->rowCount(); ++i) {
        const QString a = QString::fromLatin1(model->store().at(i - 1).id.trimmed());
        const QString b = QString::fromLatin1(model->store().at(i).id.trimmed());
        if (a.size() > b.size() || (a.size() == b.size() && a > b)) {
            std::fprintf(stderr, "rows %d and %d out of order: %s, %s\n", i - 1, i, qPrintable(a), qPrintable(b));
            return 1;
        }
    }
    // The same rows, in the same order, for the tree view below.
    QList<QTreeWidgetItem*> treeItems;
    for (int i = 0; i < model->rowCount(); ++i) {
        auto* item = new QTreeWidgetItem;
        item->setFlags(item->flags() | Qt::ItemNeverHasChildren);
        for (int column = 0; column < 3; ++column)
            item->setText(column, model->index(i, column).data().toString());
        treeItems.append(item);
    }
    const QSize listSize = list->size();
    const QFont listFont = list->font();
    editor.filechanged = false;
    editor.close();

    // The list as an item tree view, as the editor had it: the row put at its
    // place by the same binary search, then the tree lays out every row again.
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    tree.setFont(listFont);
    tree.resize(listSize);
    tree.addTopLevelItems(treeItems);
    tree.show();
    QCoreApplication::processEvents();
    auto treePlace = [&tree](const QString& id) {
        const QByteArray key = id.toLatin1();
        int lo = 0;
        int hi = tree.topLevelItemCount();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const QByteArray cell = tree.topLevelItem(mid)->text(0).toLatin1();
            if (orv::access::compareCells(QLatin1StringView(key), QLatin1StringView(cell)) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    auto treeItem = [](const QString& id) {
        auto* item = new QTreeWidgetItem;
        item->setFlags(item->flags() | Qt::ItemNeverHasChildren);
        item->setText(0, id);
        return item;
    };
    const double treeAddMs = perOp(oldOps, [&](int) {
        const QString id = randomId(rng);
        tree.insertTopLevelItem(treePlace(id), treeItem(id));
    });
    const double treeChangeMs = perOp(oldOps, [&](int) {
        QTreeWidgetItem* item = tree.takeTopLevelItem(int(rng.bounded(tree.topLevelItemCount())));
        item->setText(0, randomId(rng));
        tree.insertTopLevelItem(treePlace(item->text(0)), item);
    });
    const double treeDeleteMs =
        perOp(oldOps, [&](int) { delete tree.topLevelItem(int(rng.bounded(tree.topLevelItemCount()))); });
    const double treeLayoutMs = perOp(oldOps, [&](int) { tree.doItemsLayout(); });
    tree.hide();

    // The same list in a plain list view of copying rows, re-sorted in full
    // after every ADD and every CHANGE.
    QTreeWidget old;
    old.setColumnCount(3);
    old.setUniformRowHeights(true);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < rows; ++i) {
        auto* item = new CopyingItem;
        item->setText(0, randomId(rng).leftJustified(orv::access::IdWidth));
        item->setText(1, QStringLiteral("NAME %1").arg(i));
        item->setText(2, QString::number(i % 100));
        items.append(item);
    }
    old.addTopLevelItems(items);
    old.show();
    old.sortItems(0, Qt::AscendingOrder);
    QCoreApplication::processEvents();
    const double oldAddMs = perOp(oldOps, [&](int) {
        auto* item = new CopyingItem;
        item->setText(0, randomId(rng));
        old.addTopLevelItem(item);
        old.sortItems(0, Qt::AscendingOrder);
    });
    const double oldChangeMs = perOp(oldOps, [&](int) {
        old.topLevelItem(int(rng.bounded(old.topLevelItemCount())))->setText(0, randomId(rng));
        old.sortItems(0, Qt::AscendingOrder);
    });
    const double oldSortMs =
        perOp(2, [&](int i) { old.sortItems(0, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder); });

    std::printf("Open of %d lines, offscreen%s\n", openLines,
                editorOpen.bytesPerRow > 0 ? "" : " (no memory figures on this system)");
    std::printf("%-30s %14s %16s %10s\n", "", "editor", "anchor: table", "ratio");
    auto openRow = [](const char* what, double editorValue, double anchorValue, const char* format) {
        char e[32];
        char a[32];
        std::snprintf(e, sizeof e, format, editorValue);
        std::snprintf(a, sizeof a, format, anchorValue);
        std::printf("%-30s %14s %16s %9.2fx\n", what, e, a, anchorValue > 0 ? editorValue / anchorValue : 0.0);
    };
    openRow("open time, ms", editorOpen.ms, anchorOpen.ms, "%.0f");
    openRow("bytes per row", editorOpen.bytesPerRow, anchorOpen.bytesPerRow, "%.0f");
    openRow("peak bytes per row", editorOpen.peakPerRow, anchorOpen.peakPerRow, "%.0f");
    std::printf("editor peak / its final size: %.2fx (at most 1.5x: %s)\n",
                editorOpen.peakPerRow / editorOpen.bytesPerRow,
                editorOpen.peakPerRow <= 1.5 * editorOpen.bytesPerRow ? "met" : "NOT met");
    const bool openMet = editorOpen.ms <= 1.3 * anchorOpen.ms && editorOpen.bytesPerRow <= 1.3 * anchorOpen.bytesPerRow;
    std::printf("Open at most 1.3x the anchor's time and bytes per row: %s\n\n", openMet ? "met" : "NOT met");

    std::printf("access list editor, %d rows sorted by ID, offscreen; Open took %.0f ms\n", rows, openMs);
    std::printf("%-30s %14s %16s %24s\n", "ms per operation", "table, model", "tree, insertion", "tree, full re-sort");
    std::printf("%-30s %14.3f %16.1f %24.1f\n", "ADD", addMs, treeAddMs, oldAddMs);
    std::printf("%-30s %14.3f %16.1f %24.1f\n", "CHANGE", changeMs, treeChangeMs, oldChangeMs);
    std::printf("%-30s %14.3f %16.1f %24s\n", "DELETE (never re-sorted)", deleteMs, treeDeleteMs, "as insertion");
    std::printf("%-30s %14.1f %16s %24.1f\n", "header click (full sort)", headerMs, "", oldSortMs);
    std::printf("%-30s %14.3f %16.1f\n", "of each: paint / relayout", paintMs, treeLayoutMs);
    std::printf("ADD, CHANGE and DELETE at most 1 ms each: %s\n",
                addMs <= 1 && changeMs <= 1 && deleteMs <= 1 ? "met" : "NOT met");
    return 0;
}
