// The file written as it goes (the line trace): readable while it is written,
// targets that are not files refused without waiting, and a full disk ending
// it at the last whole write.

#include "disk/logfile.h"
#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace orv;
using disk::LogFile;

namespace {
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
}  // namespace

class TestLogFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writtenAsItGoes();
    void notAFile_data();
    void notAFile();
    void fullDiskEndsAtTheLastWholeWrite();
};

// Each write is in the file at once; an old file is emptied first; a link
// leads to the file it names and stays a link.
void TestLogFile::writtenAsItGoes()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.jsonl"));
    {
        QFile old(real);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write("an older, longer trace\n") > 0);
    }
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    QVERIFY(QFile::link(real, path));
    LogFile file(path);
    QVERIFY2(file.open(), qPrintable(file.errorString()));
    QCOMPARE(contents(real), QByteArray());
    QVERIFY(file.write("{\"a\":1}\n"));
    QCOMPARE(contents(real), QByteArray("{\"a\":1}\n"));
    QVERIFY(file.write("{\"b\":\"\xC3\xA9\"}\n"));
    QVERIFY(file.close());
    QCOMPARE(contents(real), QByteArray("{\"a\":1}\n{\"b\":\"\xC3\xA9\"}\n"));
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"real.jsonl", "trace.jsonl"}));
}

void TestLogFile::notAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "It is a folder, not a file";
    QTest::newRow("named pipe without a reader") << "fifo"
                                                 << "It is a named pipe (FIFO), not a file";
    QTest::newRow("named pipe with a reader") << "fifo+reader"
                                              << "It is a named pipe (FIFO), not a file";
    QTest::newRow("device") << "device"
                            << "It is a device, not a file";
    QTest::newRow("socket") << "socket"
                            << "It is a socket, not a file";
    QTest::newRow("links in a loop") << "loop"
                                     << "Its symbolic links lead in a loop";
}

// Refused by open() with the reason, before anything is written and without
// waiting for a pipe's other end; the path stays what it was.
void TestLogFile::notAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    const QByteArray name = QFile::encodeName(path);
    int reader = -1;
    QLocalServer server;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind.startsWith(QLatin1String("fifo"))) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        if (kind.endsWith(QLatin1String("reader")))
            QVERIFY((reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK)) >= 0);
    } else if (kind == QLatin1String("device")) {
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
    } else if (kind == QLatin1String("socket")) {
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY(server.listen(path));
    } else {
        QVERIFY(QFile::link(path, path));
    }
    LogFile file(path);
    QVERIFY(!file.open());
    QCOMPARE(file.errorString(), reason);
    QCOMPARE(file.message(), "Unable to write file " + path + "\r" + reason);
    QVERIFY(!file.write("x\n"));
    if (reader >= 0) {
        char byte = 0;
        QCOMPARE(::read(reader, &byte, 1), ssize_t(0));
        ::close(reader);
    }
    struct stat st = {};
    QCOMPARE(::lstat(name.constData(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));
}

// The write that does not fit is taken back whole, it and every later one
// fail with the system's reason, and what was written before stays.
void TestLogFile::fullDiskEndsAtTheLastWholeWrite()
{
    test::FullDisk disk;
    QVERIFY(disk.isValid());
    const QString path = disk.file(QStringLiteral("trace.jsonl"));
    LogFile file(path);
    QVERIFY(file.open());
    const QByteArray first = QByteArray(4000, 'a') + '\n';
    QVERIFY(file.write(first));
    disk.fill();
    const bool second = file.write(QByteArray(300, 'b') + '\n');
    const bool third = file.write("c\n");
    const bool closed = file.close();
    const QByteArray written = contents(path);
    disk.empty();
    QVERIFY(!second);
    QVERIFY(!third);
    QVERIFY(!closed);
    QVERIFY(file.failed());
    QCOMPARE(file.errorString(), disk.reason());
    QCOMPARE(file.message(), "Unable to write file " + path + "\r" + disk.reason());
    QCOMPARE(written, first);
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
