// Names of files as the system holds them: any bytes. A name that is not
// UTF-8 keeps every byte from the command line to the open.

#include "disk/inputfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace orv;

namespace {
/// Text, with each "%XX" standing for the lone surrogate U+DCXX (the byte XX kept).
QString escaped(const char* text)
{
    QString out;
    for (const char* p = text; *p; ++p) {
        if (*p == '%' && p[1] && p[2]) {
            out += QChar(char16_t(0xDC00 + QByteArray(p + 1, 2).toInt(nullptr, 16)));
            p += 2;
        } else {
            out += QLatin1Char(*p);
        }
    }
    return out;
}
}  // namespace

class TestInputFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesKeepEveryByte_data();
    void namesKeepEveryByte();
    void nameThatIsNotUtf8IsRead();
};

void TestInputFile::namesKeepEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("/tmp/list.txt") << QStringLiteral("/tmp/list.txt");
    QTest::newRow("UTF-8") << QByteArray("M\xc3\xbcller \xe2\x82\xac.txt") << QStringLiteral("M\u00fcller \u20ac.txt");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("Latin-1 byte") << QByteArray("list\xff.txt") << escaped("list%ff.txt");
    QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << escaped("a%e2%82");
    QTest::newRow("overlong NUL") << QByteArray("\xc0\x80") << escaped("%c0%80");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << escaped("%ed%a0%80");
}

void TestInputFile::namesKeepEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(disk::decodeFileName(bytes), text);
    QCOMPARE(disk::encodeFileName(disk::decodeFileName(bytes)), bytes);
}

// A file whose name is not UTF-8, named as the command line gives it, is
// opened and read (Qt's own decoding turns the byte into U+FFFD, and the name
// found no file).
void TestInputFile::nameThatIsNotUtf8IsRead()
{
    QTemporaryDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + "/list\xff\xfe.txt";
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "01\r\n", 4), ssize_t(4));
    ::close(fd);
    char arg0[] = "orvctl";
    QByteArray arg1 = raw;
    char* argv[] = {arg0, arg1.data(), nullptr};
    const QStringList arguments = disk::commandLine(2, argv);
    QCOMPARE(arguments.size(), 2);
    QFile file(arguments[1]);
    QString why;
    QVERIFY2(disk::openInput(file, &why), qPrintable(why));
    QCOMPARE(file.readAll(), QByteArray("01\r\n"));
    QFile lossy(QFile::decodeName(raw));
    QVERIFY(!disk::openInput(lossy, &why));
    QCOMPARE(why, QStringLiteral("No such file or directory"));
}

QTEST_GUILESS_MAIN(TestInputFile)
#include "tst_inputfile.moc"
