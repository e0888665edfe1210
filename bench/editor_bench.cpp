// The access list editor on a large list: ADD, CHANGE and DELETE at 100,000
// rows (by default) sorted by the ID column, in milliseconds per operation,
// through the editor window and its employee dialog (buttons clicked, the
// list's layout done before the clock stops), offscreen. Side by side: what
// the same ADD and CHANGE cost when each was followed by a full re-sort with a
// comparator that builds strings on every comparison, as the editor once did,
// and a header click (the full sort the editor still does).
//
//   build/bench_editor [rows [operations]]

#include "files/accesseditor.h"
#include "files/accesslist.h"
#include "files/modaccess.h"
#include "link/link.h"
#include "link/qteventpump.h"
#include "link/qtserialport.h"
#include "widgets/state.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers file dialogs from a queue; anything else the editor asks is a
// failure of the run.
class BenchPrompter : public orv::Prompter {
public:
    void message(const QString& text) override { unexpected << text; }
    bool okCancel(const QString& text) override { return unexpected << text, false; }
    bool yesNo(const QString& text) override { return unexpected << text, false; }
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
    const int oldOps = 10;
    if (rows < 1 || ops < 1) {
        std::fprintf(stderr, "usage: bench_editor [rows [operations]]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    QRandomGenerator rng(7);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        for (int i = 0; i < rows; ++i)
            file.write(orv::access::formLine(randomId(rng).toLatin1(), "NAME " + QByteArray::number(i),
                                             QByteArray::number(i % 100)));
    }

    // The editor as the program builds it, on a port that is never opened.
    orv::State state;
    orv::QtEventPump pump;
    BenchPrompter prompter;
    orv::QtSerialPort port;
    orv::PortMap ports;
    ports.setDevice(1, dir.filePath(QStringLiteral("no-such-port")));
    orv::Link link(state, port, prompter, pump, ports);
    orv::Services services{state, link, prompter, pump, nullptr, nullptr, {}, nullptr};
    orv::AccessEditor editor(services, nullptr);
    editor.showEditor();
    QTreeWidget* list = editor.list();
    orv::ModAccess* dialog = editor.employeeDialog();
    auto button = [dialog](const char* name) {
        return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    };

    QElapsedTimer clock;
    clock.start();
    prompter.files << path;
    editor.findChild<QAction*>(QStringLiteral("fopen"))->trigger();
    QCoreApplication::processEvents();
    const double openMs = double(clock.nsecsElapsed()) / 1e6;
    if (list->topLevelItemCount() != rows) {
        std::fprintf(stderr, "the list holds %d rows, not %d\n", list->topLevelItemCount(), rows);
        return 1;
    }

    QHeaderView* header = list->header();
    auto clickHeader = [header] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    };
    // Descending, then ascending again: the list ends sorted by ID, ascending.
    clickHeader();
    const double headerMs = perOp(2, [&](int) { clickHeader(); });

    // What the list view pays after any row is inserted or removed, once per
    // turn of the event loop: it lays out every row again.
    const double layoutMs = perOp(10, [&](int) { list->doItemsLayout(); });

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
        list->setCurrentItem(list->topLevelItem(int(rng.bounded(list->topLevelItemCount()))));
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
    if (list->topLevelItemCount() != rows || !prompter.unexpected.isEmpty()) {
        std::fprintf(stderr, "the list holds %d rows, not %d; prompts: %s\n", list->topLevelItemCount(), rows,
                     qPrintable(prompter.unexpected.join(QLatin1Char('|'))));
        return 1;
    }
    // The ADDs and CHANGEs kept the order a full sort gives.
    for (int i = 1; i < list->topLevelItemCount(); ++i) {
        const QString a = list->topLevelItem(i - 1)->text(0).trimmed();
        const QString b = list->topLevelItem(i)->text(0).trimmed();
        if (a.size() > b.size() || (a.size() == b.size() && a > b)) {
            std::fprintf(stderr, "rows %d and %d out of order: %s, %s\n", i - 1, i, qPrintable(a), qPrintable(b));
            return 1;
        }
    }
    editor.filechanged = false;
    editor.close();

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
    const double oldSortMs = perOp(2, [&](int i) { old.sortItems(0, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder); });

    std::printf("access list editor, %d rows sorted by ID, offscreen; Open took %.0f ms\n", rows, openMs);
    std::printf("%-34s %12s %24s\n", "ms per operation", "insertion", "full re-sort, copying");
    std::printf("%-34s %12.3f %24.1f\n", "ADD", addMs, oldAddMs);
    std::printf("%-34s %12.3f %24.1f\n", "CHANGE", changeMs, oldChangeMs);
    std::printf("%-34s %12.3f %24s\n", "DELETE (never re-sorted)", deleteMs, "same path");
    std::printf("%-34s %12.1f %24.1f\n", "header click (full sort)", headerMs, oldSortMs);
    std::printf("%-34s %12.1f\n", "of each: the list view's relayout", layoutMs);
    std::printf("ADD, CHANGE and DELETE at most 1 ms each: %s\n",
                addMs <= 1 && changeMs <= 1 && deleteMs <= 1 ? "met" : "NOT met");
    return 0;
}
