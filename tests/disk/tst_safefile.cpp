// The one file writer: new and replaced files, a full disk, targets that are not
// files, a target replaced while it is written, and the path kinds behind the
// refusals.

#include "disk/inputfile.h"
#include "disk/pathkind.h"
#include "disk/safefile.h"
#include "fulldisk.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using disk::PathKind;
using disk::SafeFile;

namespace {

// A file that cannot be opened gives "<unreadable>" and not an empty array, so a missing file
// cannot pass for an empty one in a comparison.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The QFile closes when it goes out of scope, so the bytes are in the file by the time the caller
// goes on. WriteOnly truncates an existing file in place; it does not make a new one under the
// same name.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Hidden and System are included so that a temporary file left beside the target, a pipe, a socket
// or a dangling link shows up in the list. QDir sorts by name, so callers can compare against a
// fixed list.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Permission bits alone: the mask 07777 drops the file type. stat() follows links, and a path it
// cannot read gives 0 because the struct starts zeroed.
mode_t modeOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// QTest runs the private slots in order of declaration and feeds a slot from the one of the same
// name ending in _data. Each test builds its own temporary folder or full disk, so none relies on
// what another left behind.
class TestSafeFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesANewFile();
    void nameThatIsNotUtf8();
    void replacesAFileKeepingItsMode();
    void fullDiskKeepsTheOldFile();
    void fullDiskThroughTheDevice();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void writesThroughALink();
    void targetChangedWhileWriting_data();
    void targetChangedWhileWriting();
    void goingWithoutCommitKeepsTheOldFile();
};

void TestSafeFile::writesANewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    SafeFile file(path);
    QVERIFY(file.open());
    QVERIFY(file.write("0001 one\r\n"));
    // An empty write counts as success and adds nothing: the size checked below is 10 + 10 = 20
    // bytes.
    QVERIFY(file.write(QByteArray()));
    QVERIFY(file.write("0002 two\r\n"));
    QVERIFY(!QFile::exists(path));  // nothing in place before the commit
    QVERIFY(file.commit());
    QCOMPARE(contents(path), QByteArray("0001 one\r\n0002 two\r\n"));
    QCOMPARE(file.size(), 20);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("new.txt")});
    // umask() can be read only by setting it, so the second call puts the old value back at once.
    // With a mask of 022 the new file must have mode 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(modeOf(path), mode_t(0666 & ~mask));
}

void TestSafeFile::nameThatIsNotUtf8()
{
    QTemporaryDir dir;
    // "list\xe9.txt" as written in Latin-1: the byte 0xE9 alone is no UTF-8.
    const QByteArray bytes = QFile::encodeName(dir.path()) + QByteArrayLiteral("/list\xe9.txt");
    const QString path = disk::decodeFileName(bytes);
    SafeFile file(path);
    QVERIFY(file.open());
    QVERIFY(file.write("x"));
    QVERIFY(file.commit());
    // Asked with the raw bytes, past any Qt decoding, so this proves that the name on disk holds
    // the byte 0xE9 itself and not a replacement character.
    QVERIFY(::access(bytes.constData(), F_OK) == 0);
    QCOMPARE(int(disk::pathKind(path)), int(PathKind::Regular));
}

void TestSafeFile::replacesAFileKeepingItsMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    put(path, "old contents\r\n");
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so the check at
    // the end can tell a kept mode from a default one.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    SafeFile file(path);
    QVERIFY(file.open());
    QVERIFY(file.write("new\r\n"));
    // Until the commit, readers of the path still see the old contents whole.
    QCOMPARE(contents(path), QByteArray("old contents\r\n"));
    QVERIFY(file.commit());
    QCOMPARE(contents(path), QByteArray("new\r\n"));
    QCOMPARE(modeOf(path), mode_t(0640));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("old.txt")});
}

void TestSafeFile::fullDiskKeepsTheOldFile()
{
    test::FullDisk disk;
    QVERIFY(disk.isValid());
    const QByteArray old = QByteArray("12345678 Old Name      001\r\n").repeated(40);
    const QString path = disk.fillAfter(QStringLiteral("list.txt"), old);
    QVERIFY(!path.isEmpty());
    SafeFile file(path);
    QVERIFY(file.open());
    // Small writes may sit in no buffer at all here, so the failure shows
    // either on a write or at the latest in the commit; never as success.
    bool wrote = true;
    // Up to 200 records of 28 bytes, 5600 in all, against an old file of 40 * 28 = 1120. The loop
    // stops at the first refused write; whether one was refused is left open, and the commit must
    // fail either way.
    for (int i = 0; i < 200 && wrote; ++i)
        wrote = file.write(QByteArray("87654321 New Name      002\r\n"));
    QVERIFY(!file.commit());
    disk.empty();
    QCOMPARE(file.errorString(), disk.reason());
    QCOMPARE(file.message(), QStringLiteral("Unable to write file ") + path + QLatin1Char('\r') + disk.reason());
    QCOMPARE(contents(path), old);
    // A failed commit must also clear away its own partial file, so the old one stands alone.
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("list.txt")});
}

void TestSafeFile::fullDiskThroughTheDevice()
{
    test::FullDisk disk;
    const QString path = disk.fillAfter(QStringLiteral("page.pdf"), "%PDF old");
    QVERIFY(!path.isEmpty());
    SafeFile file(path);
    QVERIFY(file.open());
    QIODevice* device = file.device();
    QVERIFY(device->isOpen());
    // For code that writes to a QIODevice, the failure has to arrive by that interface's own
    // rules: -1 from write() and the system's reason in errorString().
    QCOMPARE(device->write(QByteArray(8192, 'p')), qint64(-1));
    QCOMPARE(device->errorString(), disk.reason());
    QVERIFY(!file.commit());
    // The failed commit closes the device as well, so a holder of the pointer can see that writing
    // is over.
    QVERIFY(!device->isOpen());
    disk.empty();
    QCOMPARE(contents(path), QByteArray("%PDF old"));
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("page.pdf")});
}

void TestSafeFile::refusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "dir" << int(PathKind::Directory) << "It is a folder, not a file";
    QTest::newRow("named pipe") << "fifo" << int(PathKind::Fifo) << "It is a named pipe (FIFO), not a file";
    QTest::newRow("device") << "device" << int(PathKind::Device) << "It is a device, not a file";
    QTest::newRow("socket") << "socket" << int(PathKind::Socket) << "It is a socket, not a file";
    QTest::newRow("link loop") << "loop" << int(PathKind::Loop) << "Its symbolic links lead in a loop";
    // The link is followed: the kind and the reason are those of the pipe it leads to.
    QTest::newRow("link to a pipe") << "link-fifo" << int(PathKind::Fifo) << "It is a named pipe (FIFO), not a file";
}

void TestSafeFile::refusesWhatIsNotAFile()
{
    QFETCH(QString, make);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("target"));
    // Declared at function level because the server removes its socket file when it closes; the
    // socket must last until the final checks.
    QLocalServer server;
    const QByteArray name = QFile::encodeName(path);
    if (make == QLatin1String("dir")) {
        QVERIFY(QDir().mkdir(path));
    } else if (make == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    } else if (make == QLatin1String("device")) {
        // /dev/null is there without root rights, unlike a node made by mknod. The path now lies
        // outside the temporary folder, which stays empty in this row.
        path = QStringLiteral("/dev/null");
    } else if (make == QLatin1String("socket")) {
        QVERIFY(server.listen(path));
    } else if (make == QLatin1String("loop")) {
        // The link target is relative, so "target" names the link itself and resolving it never
        // ends.
        QVERIFY(::symlink("target", name.constData()) == 0);
    } else {
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600) == 0);
        QVERIFY(::symlink("pipe", name.constData()) == 0);
    }
    QCOMPARE(int(disk::pathKind(path)), kind);
    QCOMPARE(disk::notAFileReason(PathKind(kind)), reason);

    // Taken before the open, so the comparison at the end shows that a refusal adds nothing to the
    // folder and removes nothing from it.
    const QStringList before = entries(dir.path());
    SafeFile file(path);
    QVERIFY(!file.open());
    QCOMPARE(file.errorString(), reason);
    // After a refused open, write and commit fail too, and the first reason must outlast both
    // calls.
    QVERIFY(!file.write("x"));
    QVERIFY(!file.commit());
    QCOMPARE(file.errorString(), reason);
    QCOMPARE(int(disk::pathKind(path)), kind);  // still what it was
    QCOMPARE(entries(dir.path()), before);
}

void TestSafeFile::writesThroughALink()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    put(real, "old");
    QVERIFY(QFile::link(real, link));
    SafeFile file(link);
    QVERIFY(file.open());
    QVERIFY(file.write("new"));
    QVERIFY(file.commit());
    // The commit has to replace the file behind the link; putting the new file at the link's own
    // path would turn the link into a regular file and leave "old" in real.txt.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(real), QByteArray("new"));
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("link.txt"), QStringLiteral("real.txt")}));
}

void TestSafeFile::targetChangedWhileWriting_data()
{
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    const QString another = QStringLiteral("The file was replaced by another program while it was being written");
    QTest::newRow("replaced by a folder") << true << "dir"
                                          << "The file was replaced while it was being written: "
                                             "it is a folder, not a file";
    QTest::newRow("replaced by another file") << true << "file" << another;
    // No file existed at the open, so a file found there at the commit belongs to someone else and
    // must not be overwritten.
    QTest::newRow("made while writing") << false << "file" << another;
    QTest::newRow("removed") << true << "remove"
                             << "The file was removed while it was being written";
}

void TestSafeFile::targetChangedWhileWriting()
{
    QFETCH(bool, existed);
    QFETCH(QString, change);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    if (existed) {
        put(path, "old");
        // Older than anything written now, as a file chosen for an upload is.
        QFile old(path);
        // ReadWrite, since setFileTime() needs an open file and WriteOnly would truncate the
        // contents.
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    SafeFile file(path);
    QVERIFY(file.open());
    QVERIFY(file.write("new records\r\n"));
    // The old file is removed first because put() alone would rewrite the same file in place, and
    // mkdir() would fail on an existing name. In the "removed" row nothing takes its place.
    if (existed)
        QVERIFY(QFile::remove(path));
    if (change == QLatin1String("dir"))
        QVERIFY(QDir().mkdir(path));
    else if (change == QLatin1String("file"))
        put(path, "theirs");
    QVERIFY(!file.commit());
    QCOMPARE(file.errorString(), reason);
    // Whatever the other program left at the path stays as it is: its folder, its contents, or the
    // absence of a file.
    if (change == QLatin1String("dir"))
        QVERIFY(QFileInfo(path).isDir());
    else if (change == QLatin1String("file"))
        QCOMPARE(contents(path), QByteArray("theirs"));
    else
        QVERIFY(!QFile::exists(path));
    // One entry at most, so the unfinished file is gone as well.
    QCOMPARE(entries(dir.path()), change == QLatin1String("remove") ? QStringList() : QStringList{"log.txt"});
}

void TestSafeFile::goingWithoutCommitKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    put(path, "keep me");
    {
        // The inner block ends the writer's life with data written and no commit, so its
        // destructor has to discard that data.
        SafeFile file(path);
        QVERIFY(file.open());
        QVERIFY(file.write("lost"));
    }
    QCOMPARE(contents(path), QByteArray("keep me"));
    SafeFile cancelled(path);
    QVERIFY(cancelled.open());
    QVERIFY(cancelled.write("lost too"));
    cancelled.cancel();
    // Cancelling is final: a later commit reports failure and does not bring the data back.
    QVERIFY(!cancelled.commit());
    QCOMPARE(contents(path), QByteArray("keep me"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("keep.txt")});
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
