// The page printer: PDF files read back with the PDF tools (text, fonts, pages),
// the files it must not harm, the system printer's missing-printer message and
// the printer each program is wired to.

#include "app/program.h"
#include "fulldisk.h"
#include "pathidentity.h"
#include "rig.h"
#include "specialfiles.h"
#include "tempfiles.h"
#include "testtools/ui/pageprinter.h"

#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace orv;
using namespace orv::test;

namespace {
/// What the printout of the terminal asks for.
const QString Face = QStringLiteral("letter gothic");

/// One call of a job: a font (family, size, bold), a run of text, or a new line.
struct Call {
    enum Kind { Font, Text, NewLine } kind;
    QString text;
    bool bold = false;
};
using Job = QList<Call>;
}  // namespace

Q_DECLARE_METATYPE(Job)

namespace {

Call bold(bool on)
{
    return {Call::Font, {}, on};
}
Call text(const QString& t)
{
    return {Call::Text, t};
}
Call nl()
{
    return {Call::NewLine, {}};
}

void play(Printer& p, const Job& job)
{
    for (const Call& c : job) {
        switch (c.kind) {
        case Call::Font:
            p.setFont(Face, 12, c.bold);
            break;
        case Call::Text:
            p.print(c.text);
            break;
        case Call::NewLine:
            p.newLine();
            break;
        }
    }
}

/// A PDF tool's standard output; empty with a warning when it fails.
QString tool(const QString& name, const QStringList& args)
{
    QProcess p;
    p.start(name, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(name), p.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The printed lines of a PDF (pages first to last, 0 = to the end), as
/// pdftotext reads them (it adds blank lines between blocks and pages).
QStringList pdfLines(const QString& pdf, int first = 1, int last = 0)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    return tool(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"))
        .split(QRegularExpression(QStringLiteral("[\\n\\f]")), Qt::SkipEmptyParts);
}

int pageCount(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(tool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
}  // namespace

class TestPagePrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void textComesBack_data();
    void textComesBack();
    void boldAndRegularFonts_data();
    void boldAndRegularFonts();
    void linesFitThePageWidth_data();
    void linesFitThePageWidth();
    void newPages();
    void replacesTheFileWholly();
    void unwritableFile_data();
    void unwritableFile();
    void fullDisk();
    void notAFile_data();
    void notAFile();
    void noSystemPrinter();
    void programsPrinters();

private:
    /// Prints job into a new PDF of the temporary folder; its path.
    QString printed(const Job& job, const QString& name = QStringLiteral("out.pdf"));
    TempFiles files;
};

void TestPagePrinter::initTestCase()
{
    for (const char* t : {"pdftotext", "pdffonts", "pdfinfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(t)).isEmpty()) {
            const QByteArray why = QStringLiteral("%1 is missing: install poppler-utils (scripts/deps.sh)")
                                       .arg(QString::fromLatin1(t))
                                       .toUtf8();
            QTest::qSkip(why.constData(), __FILE__, __LINE__);
            return;
        }
    }
}

QString TestPagePrinter::printed(const Job& job, const QString& name)
{
    const QString path = files.dir.filePath(name);
    auto p = PagePrinter::pdfFile(path);
    play(*p, job);
    if (!p->endJob())
        qWarning("print failed: %s", qPrintable(p->errorString()));
    return path;
}

void TestPagePrinter::textComesBack_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<QStringList>("lines");  // as pdftotext reads them back
    QTest::newRow("one line") << Job{bold(true), text("Hello reader")} << QStringList{"Hello reader"};
    QTest::newRow("typed bold, received regular, on one line")
        << Job{bold(true), text("V"), bold(false), text("W READER 1.0^M"), bold(true), text("AB")}
        << QStringList{"VW READER 1.0^MAB"};
    QTest::newRow("runs over lines") << Job{bold(true), text("ABC"), nl(), text("DEF"), nl(), text("GHI")}
                                     << QStringList{"ABC", "DEF", "GHI"};
    QTest::newRow("glyphs of the high bytes")
        << Job{bold(false), text(QStringLiteral("\u00C7\u00FC\u00E9 \u2592\u2593\u2502 \u00B1\u00B2"))}
        << QStringList{QStringLiteral("\u00C7\u00FC\u00E9 \u2592\u2593\u2502 \u00B1\u00B2")};
}

// Each run is drawn as text: what was printed is what the PDF gives back.
void TestPagePrinter::textComesBack()
{
    QFETCH(Job, job);
    QFETCH(QStringList, lines);
    QCOMPARE(pdfLines(printed(job)), lines);
}

void TestPagePrinter::boldAndRegularFonts_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("boldFonts");
    QTest::addColumn<int>("regularFonts");
    QTest::newRow("bold and regular") << Job{bold(true), text("AB"), bold(false), text("OK")} << 1 << 1;
    QTest::newRow("bold only") << Job{bold(true), text("AB")} << 1 << 0;
    QTest::newRow("regular only") << Job{bold(false), text("OK"), nl(), text("OK")} << 0 << 1;
}

// The fonts of a PDF as pdffonts lists them: a bold face for bold runs, a
// regular face of the same fixed-pitch family for the others.
void TestPagePrinter::boldAndRegularFonts()
{
    QFETCH(Job, job);
    QFETCH(int, boldFonts);
    QFETCH(int, regularFonts);
    const QStringList lines = tool(QStringLiteral("pdffonts"), {printed(job)}).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 2, qPrintable(lines.join(QLatin1Char('\n'))));
    int b = 0;
    int r = 0;
    for (const QString& line : lines.mid(2)) {
        if (line.isEmpty())
            continue;
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        (name.contains(QStringLiteral("Bold"), Qt::CaseInsensitive) ? b : r) += 1;
    }
    QCOMPARE(b, boldFonts);
    QCOMPARE(r, regularFonts);
}

void TestPagePrinter::linesFitThePageWidth_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("80 columns") << 80;
    QTest::newRow("132 columns: narrowed, not cut") << 132;
}

// A line of the printout, bold and regular, lies whole within the page.
void TestPagePrinter::linesFitThePageWidth()
{
    QFETCH(int, columns);
    QString line;
    for (int i = 0; i < columns; ++i)
        line += QChar(u'0' + (i + 1) % 10);
    const QString pdf = printed(
        {bold(true), text(line.left(columns / 2)), bold(false), text(line.mid(columns / 2)), nl(), text("END")});
    QCOMPARE(pdfLines(pdf), (QStringList{line, "END"}));
    // pdftotext -bbox: the page's size and each word's box, in points.
    const QString boxes = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpressionMatch page = QRegularExpression(QStringLiteral("<page width=\"([\\d.]+)\"")).match(boxes);
    QVERIFY2(page.hasMatch(), qPrintable(boxes));
    const double width = page.captured(1).toDouble();
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>") + line
                           + QStringLiteral("<"))
            .match(boxes);
    QVERIFY2(word.hasMatch(), qPrintable(boxes));
    QVERIFY2(
        word.captured(1).toDouble() > 0 && word.captured(2).toDouble() < width,
        qPrintable(QStringLiteral("%1 to %2 on a page %3 wide").arg(word.captured(1), word.captured(2)).arg(width)));
}

// A line that does not fit below the last one starts a page; every line comes
// out once, in order.
void TestPagePrinter::newPages()
{
    Job job{bold(true)};
    QStringList expected;
    for (int i = 1; i <= 150; ++i) {
        expected << QStringLiteral("LINE %1").arg(i, 3, 10, QLatin1Char('0'));
        job << text(expected.last()) << nl();
    }
    const QString pdf = printed(job);
    const int pages = pageCount(pdf);
    QVERIFY2(pages >= 2 && pages <= 4, qPrintable(QString::number(pages)));
    QCOMPARE(pdfLines(pdf), expected);
    // The first page is full: the second begins with the line that did not fit.
    const int onFirst = int(pdfLines(pdf, 1, 1).size());
    QVERIFY(onFirst > 40);
    QCOMPARE(pdfLines(pdf, 2, 2).value(0), expected[onFirst]);
    // A full page and the new line after its last line: no blank page.
    QCOMPARE(pageCount(printed(job.mid(0, 1 + 2 * onFirst), QStringLiteral("one.pdf"))), 1);

    // Nothing printed: one blank page, a valid PDF all the same.
    const QString empty = printed({}, QStringLiteral("empty.pdf"));
    QCOMPARE(pageCount(empty), 1);
    QCOMPARE(pdfLines(empty), QStringList());
}

// Each print replaces the file: nothing of a longer file before it is left.
void TestPagePrinter::replacesTheFileWholly()
{
    TempFiles folder;
    const QString path = folder.file(QStringLiteral("old.pdf"), QByteArray(200000, 'x'));
    auto p = PagePrinter::pdfFile(path);
    play(*p, {text("NEW")});
    QVERIFY2(p->endJob(), qPrintable(p->errorString()));
    const QByteArray pdf = folder.read(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(!pdf.contains("xxxx"));
    QCOMPARE(pdfLines(path), QStringList{"NEW"});
    QCOMPARE(QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
}

void TestPagePrinter::unwritableFile_data()
{
    QTest::addColumn<QString>("path");  // in the temporary folder
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("tooLarge");  // the file may grow to 4 kB only
    QTest::newRow("no such folder") << "missing/out.pdf"
                                    << "No such file or directory" << false;
    QTest::newRow("a file where the folder should be") << "plain/out.pdf"
                                                       << "Not a directory" << false;
    QTest::newRow("the disk takes no more") << "out.pdf"
                                            << "File too large" << true;
}

// A PDF that cannot be written is named with the system's reason, and a file
// already at its place stays as it was.
void TestPagePrinter::unwritableFile()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(bool, tooLarge);
    TempFiles folder;
    folder.file(QStringLiteral("plain"), "a file");
    const QByteArray before("an earlier printout");
    const QString full = folder.dir.filePath(path);
    if (tooLarge)
        folder.file(path, before);
    auto p = PagePrinter::pdfFile(full);
    p->setFont(Face, 12, true);
    for (int i = 0; i < 20; ++i) {
        p->print(QStringLiteral("A line of the printout, number %1").arg(i));
        p->newLine();
    }
    bool ended = false;
    if (tooLarge) {
        // Every write past 4 kB fails, as on a full disk; the signal that
        // would end the test program is ignored for the while.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 4096;
        auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        ended = p->endJob();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    } else {
        ended = p->endJob();
    }
    QVERIFY(!ended);
    QCOMPARE(p->errorString(), QStringLiteral("Unable to write file ") + full + QStringLiteral("\r") + reason);
    if (tooLarge)
        QCOMPARE(folder.read(full), before);
    QStringList expected{QStringLiteral("plain")};
    if (tooLarge)
        expected << path;
    expected.sort();
    QCOMPARE(QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
    // A second end changes nothing.
    QVERIFY(!p->endJob());
}

// A disk that takes no more bytes: the earlier printout stays byte for byte and
// no new file is left beside it.
void TestPagePrinter::fullDisk()
{
    FullDisk disk;
    QVERIFY(disk.isValid());
    const QByteArray before("an earlier printout\r\n\xC8\xFF");
    const QString path = disk.file(QStringLiteral("out.pdf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(before), before.size());
    }
    auto p = PagePrinter::pdfFile(path);
    play(*p, {text("A LINE"), nl(), text("ANOTHER")});
    disk.fill();
    const bool ended = p->endJob();
    const QString error = p->errorString();
    disk.empty();
    QVERIFY(!ended);
    QCOMPARE(error, "Unable to write file " + path + "\r" + disk.reason());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
    QCOMPARE(disk.entries(), QStringList{"out.pdf"});
}

void TestPagePrinter::notAFile_data()
{
    addSpecialRows();
}

// A print to a path that is not a file is refused, and the path stays what it
// was (a device is not turned into a PDF).
void TestPagePrinter::notAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempFiles folder;
    const QString path = makeSpecial(folder.dir, kind, QStringLiteral("out.pdf"));
    if (path.isEmpty())
        QSKIP("this kind of path cannot be made here (no folder is closed to the superuser)");
    const QString was = pathIdentity(path);
    auto p = PagePrinter::pdfFile(path);
    play(*p, {text("A LINE")});
    const bool ended = p->endJob();
    unlockSpecial(folder.dir);
    QVERIFY(!ended);
    QCOMPARE(p->errorString(), "Unable to write file " + path + "\r" + reason);
    QCOMPARE(pathIdentity(path), was);
}

// With no printer set up, the system printer's job says so (a computer with a
// printer is not printed on by a test).
void TestPagePrinter::noSystemPrinter()
{
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QTest::qSkip("this computer has a default printer: a test does not print on it", __FILE__, __LINE__);
        return;
    }
    auto p = PagePrinter::systemPrinter();
    p->setFont(Face, 12, true);
    p->print(QStringLiteral("ABC"));
    QVERIFY(!p->endJob());
    QCOMPARE(p->errorString(), QStringLiteral("No printer is set up on this computer"));
}

// The desktop program prints to the PDF file it is given; a test program
// records its jobs, and can make them fail.
void TestPagePrinter::programsPrinters()
{
    PortMap nowhere;
    for (int n = 1; n <= 5; ++n)
        nowhere.setDevice(n, files.dir.filePath(QStringLiteral("no-port-%1").arg(n)));
    const QString pdf = files.dir.filePath(QStringLiteral("program.pdf"));
    {
        DesktopProgram desktop(nowhere, pdf);
        auto job = desktop.program.services().printer();
        play(*job, {bold(true), text("TYPED"), bold(false), text("RECEIVED")});
        QVERIFY2(job->endJob(), qPrintable(job->errorString()));
    }
    QCOMPARE(pdfLines(pdf), QStringList{"TYPEDRECEIVED"});

    Rig rig;
    auto job = rig.program->services().printer();
    play(*job, {bold(true), text("AB"), nl(), bold(false), text(" OK ")});
    QVERIFY(job->endJob());
    rig.prints.failure = QStringLiteral("Out of paper");
    auto failing = rig.program->services().printer();
    QVERIFY(!failing->endJob());
    QCOMPARE(failing->errorString(), QStringLiteral("Out of paper"));
    QCOMPARE(rig.prints.count(), 2);
    QCOMPARE(rig.prints.job(0), (QStringList{"font letter gothic 12 bold", "text AB", "newline",
                                             "font letter gothic 12 regular", "text  OK ", "end"}));
    QCOMPARE(rig.prints.last(), QStringList{"end"});
}

QTEST_MAIN(TestPagePrinter)
#include "tst_pageprinter.moc"
