// The editor's rows as they are held: a row read from a file line has the
// columns readLine gives, a row added or changed keeps its cells whatever their
// length, byte for byte.

#include "files/accesslist.h"
#include "files/accessrows.h"

#include <QTest>

using namespace orv::access;

namespace {
QByteArray sp(int n)
{
    return QByteArray(n, ' ');
}

// Copies each column of one row into a QByteArray of its own, so that a row can be compared whole
// with a literal list. An empty cell and {} compare equal, since == looks at the bytes held.
QList<QByteArray> cellsOf(const RowStore& store, qsizetype i)
{
    QList<QByteArray> cells;
    for (int column = 0; column < RowStore::ColumnCount; ++column)
        cells << store.cell(i, column).toByteArray();
    return cells;
}
}  // namespace

class TestAccessRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineGivesItsColumns_data();
    void lineGivesItsColumns();
    void editedRowsKeepTheirCells();
    void assignSortsByTheStoresColumn();
};

void TestAccessRows::lineGivesItsColumns_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<QByteArray>>("cells");
    QTest::newRow("ID alone") << QByteArray("1234") << QList<QByteArray>{"1234", {}, {}};
    // 4 + 66 = 70 characters stand before the 12: the ID takes the first 40, the name the next 30,
    // all blanks, and the schedule the last 2. Trailing blanks stay in the cells.
    QTest::newRow("1234, 66 spaces, 12") << "1234" + sp(66) + "12" << QList<QByteArray>{"1234" + sp(36), sp(30), "12"};
    QTest::newRow("ends inside the name") << "1" + sp(39) + "SMI" << QList<QByteArray>{"1" + sp(39), "SMI", {}};
    QTest::newRow("ends inside the schedule") << "1" + sp(69) + "5" << QList<QByteArray>{"1" + sp(39), sp(30), "5"};
    QTest::newRow("past column 72 not kept")
        << "1" + sp(69) + "05EXTRA" << QList<QByteArray>{"1" + sp(39), sp(30), "05"};
    // Of the 1048576 characters only the first 40 + 30 + 2 = 72 reach the row.
    QTest::newRow("a megabyte line") << QByteArray(1 << 20, 'Q')
                                     << QList<QByteArray>{QByteArray(40, 'Q'), QByteArray(30, 'Q'), "QQ"};
    // The lengths are given because a literal would otherwise end at its NUL. 3 + 37 characters
    // fill the ID, 1 + 29 the name and 2 the schedule.
    QTest::newRow("bytes outside ASCII, NUL")
        << QByteArray("\xE9\x00\xFF", 3) + sp(37) + "\x80" + sp(29) + QByteArray("\x00\x01", 2)
        << QList<QByteArray>{QByteArray("\xE9\x00\xFF", 3) + sp(37), "\x80" + sp(29), QByteArray("\x00\x01", 2)};
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{{}, {}, {}};
}

void TestAccessRows::lineGivesItsColumns()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<QByteArray>, cells);
    RowStore store;
    store.appendLine("before");
    // Placed between two other rows, so that a cell kept with a wrong offset or length would show
    // in a neighbour too.
    store.appendLine(line);
    store.appendLine("after");
    QCOMPARE(store.size(), 3);
    QCOMPARE(cellsOf(store, 1), cells);
    const AccessRow read = readLine(line);
    QCOMPARE(store.at(1), read);
    // Its neighbours are untouched.
    QCOMPARE(cellsOf(store, 0), (QList<QByteArray>{"before", {}, {}}));
    QCOMPARE(cellsOf(store, 2), (QList<QByteArray>{"after", {}, {}}));
}

void TestAccessRows::editedRowsKeepTheirCells()
{
    // A row typed in the dialog has no column limits: an ID of 100 characters,
    // an empty name, control bytes in the schedule.
    const AccessRow longId{QByteArray(100, 'I'), {}, QByteArray("\x00\x03", 2)};
    const AccessRow emptyRow{{}, {}, {}};
    const AccessRow plain{"777", "JONES, MARY", "3"};
    RowStore store;
    store.appendLine("1234" + sp(36) + "SMITH");
    // The rows after each insert: long ID, line; then long ID, line, empty, as 2 is one past the
    // last row; then long ID, plain, line, empty.
    store.insert(0, longId);
    store.insert(2, emptyRow);
    store.insert(1, plain);
    QCOMPARE(store.size(), 4);
    QCOMPARE(store.at(0), longId);
    QCOMPARE(store.at(1), plain);
    QCOMPARE(cellsOf(store, 2), (QList<QByteArray>{"1234" + sp(36), "SMITH", {}}));
    QCOMPARE(store.at(3), emptyRow);

    const AccessRow changed{"8", QByteArray(50, 'N'), "99"};
    // The row that came from a line becomes an edited one in place, with a name of 50 characters
    // where a line gives at most 30.
    store.replace(2, changed);
    QCOMPARE(store.at(2), changed);
    // 3 is the place the row has after the move: plain, changed, empty, long ID.
    store.move(0, 3);
    QCOMPARE(store.at(3), longId);
    QCOMPARE(store.at(0), plain);
    // The second argument is a count: rows 0 and 1 go, plain and changed.
    store.remove(0, 2);
    QCOMPARE(store.size(), 2);
    QCOMPARE(store.at(0), emptyRow);
    QCOMPARE(store.at(1), longId);
}

void TestAccessRows::assignSortsByTheStoresColumn()
{
    RowStore store;
    // Set while the store is empty: assign() then sorts the rows it takes over by the column
    // chosen here.
    store.sort(RowStore::IdColumn, Qt::AscendingOrder);
    RowStore read;
    for (const char* line : {"30", "4", "X", "  ", "004"})
        read.appendLine(line);
    store.assign(std::move(read));
    QList<QByteArray> ids;
    for (qsizetype i = 0; i < store.size(); ++i)
        ids << store.cell(i, RowStore::IdColumn).toByteArray();
    // Blank first, numbers by value (equal ones in file order), then text.
    QCOMPARE(ids, (QList<QByteArray>{"  ", "4", "004", "30", "X"}));
    QCOMPARE(store.sortColumn(), int(RowStore::IdColumn));

    // Unsorted, the rows stay in file order.
    RowStore unsorted;
    RowStore again;
    for (const char* line : {"30", "4"})
        again.appendLine(line);
    unsorted.assign(std::move(again));
    QCOMPARE(cellsOf(unsorted, 0).first(), QByteArray("30"));
    QCOMPARE(cellsOf(unsorted, 1).first(), QByteArray("4"));
}

QTEST_GUILESS_MAIN(TestAccessRows)
#include "tst_accessrows.moc"
