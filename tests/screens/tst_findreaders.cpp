// "Find Readers" on the Communication screen, as a widget on a simulated line
// on virtual time: readers at several addresses, Cancel in the middle, the
// choice that sets the Reader Address, Network Mode Off, no reader, a second
// click, a pulled adapter and the window closed in the middle of the search.

#include "rig.h"
#include "screens/readerlist.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

sim::Faults silentIf(bool silent)
{
    sim::Faults f;
    f.silent = silent;
    return f;
}

/// The presence query to reader a, framed for Network Mode On.
QByteArray query(int a)
{
    return QByteArray(1, char(0x80 + a)) + "\x02V\x03";
}

/// The address of every "V" sent, in order (-1 for a direct line's).
QList<int> queried(const sim::Line& line)
{
    QList<int> out;
    for (const QByteArray& f : line.frames()) {
        if (f.size() == 4 && (f[0] & 0x80) && f.mid(1) == "\x02V\x03")
            out << (static_cast<unsigned char>(f[0]) - 0x80);
        else if (f == "V\r")
            out << -1;
    }
    return out;
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int a = from; a <= to; ++a)
        out << a;
    return out;
}

/// Every address once, and the two found asked again for their identification.
QList<int> fullSearch(const QList<int>& found)
{
    QList<int> out;
    for (int a = 0; a <= 126; ++a) {
        out << a;
        if (found.contains(a))
            out << a;
    }
    return out;
}

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

/// Two readers on an RS-422 line, each with its own identification; the
/// program at address 0 of the Communication screen.
struct TwoReaders : ScreenRig {
    TwoReaders() : ScreenRig(readers(true, {3, 7}), 0, QStringLiteral("com"))
    {
        line.reader(3).ident = "W READER AT 3";
        line.reader(7).ident = "QN READER\x01 7";
    }
    ReaderListDialog* result() const { return find<ReaderListDialog>(QStringLiteral("findReadersResult")); }
    QStringList lines() const
    {
        QStringList out;
        if (auto* list = find<QListWidget>(QStringLiteral("foundReaders"))) {
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text();
        }
        return out;
    }
    QString heading() const
    {
        auto* l = find<QLabel>(QStringLiteral("findReadersHeading"));
        return l ? l->text() : QStringLiteral("<no heading>");
    }
    QString address() const
    {
        auto* f = find<QLineEdit>(QStringLiteral("Text6"));
        return f ? f->text() : QStringLiteral("<no Text6>");
    }
    QProgressDialog* progress() const { return find<QProgressDialog>(QStringLiteral("findReadersProgress")); }
    /// Runs fn on the next wait pass after the program has sent the query to
    /// reader a (in the middle of that address's check).
    void atQuery(int a, std::function<void()> fn)
    {
        line.onFrame = [this, a, fn](const QByteArray& f) {
            if (f == query(a))
                pump.soon(fn);
        };
    }
};

}  // namespace

class TestFindReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsEveryReader();
    void choosingSetsTheAddress_data();
    void choosingSetsTheAddress();
    void cancelInTheMiddle_data();
    void cancelInTheMiddle();
    void noReader();
    void directLine_data();
    void directLine();
    void secondClickIsIgnored();
    void pulledAdapterEndsTheSearch();
    void closingTheWindowEndsTheSearch();
};

void TestFindReaders::findsEveryReader()
{
    TwoReaders rig;
    auto* button = rig.find<QPushButton>(QStringLiteral("findReaders"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Find Readers"));
    QCOMPARE(accessibleName(button), QStringLiteral("Find Readers"));
    QVERIFY(button->focusPolicy() & Qt::TabFocus);

    // The progress dialog tells where the search is, and the line is held.
    QStringList progress;
    bool claimed = false;
    rig.atQuery(40, [&] {
        claimed = rig.state.line_claimed;
        if (QProgressDialog* p = rig.progress())
            progress << p->labelText() << QString::number(p->value()) << QString::number(p->maximum());
    });
    const qint64 t0 = rig.pump.nowMs();
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    const qint64 took = rig.pump.nowMs() - t0;

    QVERIFY(claimed);
    QCOMPARE(progress, (QStringList{"Checking address 40 of 0 to 126\n2 readers found", "40", "127"}));
    QVERIFY(!rig.state.line_claimed);
    QVERIFY(!rig.progress() || !rig.progress()->isVisible());
    QCOMPARE(queried(rig.line), fullSearch({3, 7}));
    QCOMPARE(rig.prompter.shown, QStringList());
    QVERIFY(rig.result());
    QVERIFY(rig.result()->isVisible());
    QCOMPARE(rig.result()->windowTitle(), QStringLiteral("Find Readers"));
    QCOMPARE(rig.heading(), QStringLiteral("Readers that answered at addresses 0 to 126:"));
    // The identification as received, a control character in caret notation.
    QCOMPARE(rig.lines(), (QStringList{"Address 3: W READER AT 3", "Address 7: QN READER^A 7"}));
    // 125 silent addresses at the presence check's 100 ms each, each but the
    // last followed by 100 ms of quiet line before the next address, and 4 ms
    // of the two readers' answers on the simulated line.
    QCOMPARE(took, qint64(125 * 100 + 124 * 100 + 4));
    // The search leaves the address as it was.
    QCOMPARE(rig.state.comm.addressText, QStringLiteral("0"));
    QCOMPARE(rig.address(), QStringLiteral("0"));
}

void TestFindReaders::choosingSetsTheAddress_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("address");
    QTest::newRow("double click") << "double click"
                                  << "7";
    QTest::newRow("Enter") << "Enter"
                           << "7";
    QTest::newRow("OK") << "OK"
                        << "7";
    QTest::newRow("OK on the first") << "OK first"
                                     << "3";
    QTest::newRow("Cancel") << "Cancel"
                            << "0";
}

void TestFindReaders::choosingSetsTheAddress()
{
    QFETCH(QString, how);
    QFETCH(QString, address);
    TwoReaders rig;
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    ReaderListDialog* dialog = rig.result();
    QVERIFY(dialog);
    auto* list = rig.find<QListWidget>(QStringLiteral("foundReaders"));
    QVERIFY(list);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(accessibleName(list), QStringLiteral("Readers that answered at addresses 0 to 126:"));
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    if (how == QLatin1String("double click")) {
        QListWidgetItem* item = list->item(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    } else if (how == QLatin1String("Enter")) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    } else if (how == QLatin1String("OK")) {
        list->setCurrentRow(1);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    } else if (how == QLatin1String("OK first")) {
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    } else {
        list->setCurrentRow(1);
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
    QTRY_VERIFY(!rig.result());  // closed and gone
    QCOMPARE(rig.address(), address);
    QCOMPARE(rig.state.comm.addressText, address);
    QCOMPARE(rig.prompter.shown, QStringList());
}

void TestFindReaders::cancelInTheMiddle_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("lines");
    // Cancelled while reader 5 is checked: 5 is finished, 6 is never asked.
    QTest::newRow("button, one found") << 5 << "button" << QStringList{} << QStringList{"Address 3: W READER AT 3"};
    QTest::newRow("Escape, both found") << 90 << "Escape" << QStringList{}
                                        << QStringList{"Address 3: W READER AT 3", "Address 7: QN READER^A 7"};
    QTest::newRow("button, none found") << 1 << "button"
                                        << QStringList{"No reader answered at addresses 0 to 1 (search cancelled)"}
                                        << QStringList{};
}

void TestFindReaders::cancelInTheMiddle()
{
    QFETCH(int, at);
    QFETCH(QString, how);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, lines);
    TwoReaders rig;
    rig.atQuery(at, [&] {
        QProgressDialog* p = rig.progress();
        QVERIFY(p && p->isVisible());
        if (how == QLatin1String("Escape")) {
            QTest::keyClick(p, Qt::Key_Escape);
        } else {
            auto* cancel = p->findChild<QPushButton*>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    QList<int> expected;
    for (int a = 0; a <= at; ++a)
        expected << a << (a == 3 || a == 7 ? QList<int>{a} : QList<int>{});
    QCOMPARE(queried(rig.line), expected);
    QCOMPARE(rig.prompter.shown, messages);
    QCOMPARE(rig.lines(), lines);
    if (!lines.isEmpty())
        QCOMPARE(rig.heading(),
                 QStringLiteral("Readers that answered at addresses 0 to %1 (search cancelled):").arg(at));
    else
        QVERIFY(!rig.result());
    QVERIFY(!rig.state.line_claimed);
    QCOMPARE(rig.state.comm.addressText, QStringLiteral("0"));
}

void TestFindReaders::noReader()
{
    ScreenRig rig(readers(true, {3}, silentIf(true)), 0, QStringLiteral("com"));
    const qint64 t0 = rig.pump.nowMs();
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    const qint64 took = rig.pump.nowMs() - t0;
    QCOMPARE(queried(rig.line), range(0, 126));
    QCOMPARE(rig.prompter.shown, QStringList{"No reader answered at addresses 0 to 126"});
    QVERIFY(!rig.find<ReaderListDialog>(QStringLiteral("findReadersResult")));
    // A silent line: 127 presence checks of 100 ms each, and 100 ms of quiet
    // line before each next address.
    QCOMPARE(took, qint64(127 * 100 + 126 * 100));
}

void TestFindReaders::directLine_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("asked");
    QTest::newRow("reader") << false << QStringList{"Reader found on the direct line\rW READER DIRECT"}
                            << QList<int>{-1, -1};
    QTest::newRow("no reader") << true << QStringList{"Reader is not Connected"} << QList<int>{-1};
}

void TestFindReaders::directLine()
{
    QFETCH(bool, silent);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, asked);
    ScreenRig rig(readers(false, {0}, silentIf(silent)), 0, QStringLiteral("com"));
    rig.line.reader(0).ident = "W READER DIRECT";
    bool progressShown = false;
    rig.line.onFrame = [&](const QByteArray&) {
        progressShown = progressShown || rig.find<QProgressDialog>(QStringLiteral("findReadersProgress"));
    };
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    QCOMPARE(queried(rig.line), asked);
    QCOMPARE(rig.prompter.shown, messages);
    QVERIFY(!progressShown);
    QVERIFY(!rig.find<ReaderListDialog>(QStringLiteral("findReadersResult")));
}

void TestFindReaders::secondClickIsIgnored()
{
    TwoReaders rig;
    int clicks = 0;
    rig.atQuery(10, [&] {
        // The progress dialog keeps the window's input away; a click that
        // still reaches the button, or another command, starts nothing.
        auto* button = rig.find<QPushButton>(QStringLiteral("findReaders"));
        button->click();
        ++clicks;
    });
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    QCOMPARE(clicks, 1);
    QCOMPARE(queried(rig.line), fullSearch({3, 7}));
    QCOMPARE(rig.prompter.shown, QStringList());
    QCOMPARE(rig.lines(), (QStringList{"Address 3: W READER AT 3", "Address 7: QN READER^A 7"}));
}

void TestFindReaders::pulledAdapterEndsTheSearch()
{
    TwoReaders rig;
    rig.atQuery(20, [&] { rig.port.unplug(); });
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    QCOMPARE(queried(rig.line), fullSearch({3, 7}).mid(0, 23));
    QCOMPARE(rig.prompter.shown, QStringList{"The comm port was lost\rsim1 stopped working: Input/output error"});
    QVERIFY(!rig.state.comopen);
    QVERIFY(!rig.result());
    QVERIFY(!rig.progress() || !rig.progress()->isVisible());
    QVERIFY(!rig.state.line_claimed);
}

void TestFindReaders::closingTheWindowEndsTheSearch()
{
    TwoReaders rig;
    rig.atQuery(30, [&] { rig.window->close(); });
    QVERIFY(rig.click(QStringLiteral("findReaders")));
    // Nothing more is sent or shown once the window is closing.
    QCOMPARE(queried(rig.line), fullSearch({3, 7}).mid(0, 33));
    QCOMPARE(rig.prompter.shown, QStringList());
    QVERIFY(!rig.result());
    QVERIFY(!rig.state.line_claimed);
}

QTEST_MAIN(TestFindReaders)
#include "tst_findreaders.moc"
