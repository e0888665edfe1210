/*
 * Opens regular files for reading and converts file names between bytes and QString without losing
 * bytes that are not UTF-8. On Unix a path is tested twice, by name before the open and by
 * descriptor after it, because what it names can change in between; only then does the QFile
 * receive the descriptor. The two name conversions must stay exact inverses: arguments are decoded
 * by one, and the open gets its bytes back from the other.
 */
#include "disk/inputfile.h"

#include "disk/pathkind.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv::disk {

namespace {
#ifdef Q_OS_UNIX
// Works on the mode of a file already open, so a refusal describes what was opened and not what
// the path names by now.
PathKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return PathKind::Regular;
    if (S_ISDIR(mode))
        return PathKind::Directory;
    if (S_ISFIFO(mode))
        return PathKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return PathKind::Device;
    if (S_ISSOCK(mode))
        return PathKind::Socket;
    return PathKind::Other;
}
#endif
}  // namespace

bool openInput(QFile& file, QString* reason)
{
    const QString path = file.fileName();
    const PathKind kind = pathKind(path);
    // Missing is let through: the open below then fails and supplies the system's own reason.
    if (kind != PathKind::Regular && kind != PathKind::Missing) {
        *reason = notAFileReason(kind);
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray name = encodeFileName(path);
    // open() takes a C string, so a name holding a zero byte would be cut there and could open
    // another file: "a", zero, "b" would open "a".
    if (name.isEmpty() || name.contains('\0')) {
        *reason = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    // Not waiting, and not taking a terminal as the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        *reason =
            S_ISREG(st.st_mode) ? QString::fromLocal8Bit(std::strerror(error)) : notAFileReason(kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    // A regular file never waits; reads go on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle a successful open makes file the owner of fd, and closing file closes
    // it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
#else
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    return true;
#endif
}

// For the bytes 61 E9 62 the result is "a", U+DCE9, "b": E9 announces three bytes, but only two
// are left, so it is kept as a single escaped byte.
QString decodeFileName(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += QLatin1Char(char(c));
            ++i;
            continue;
        }
        // The lead byte gives the length; 0 marks a byte that cannot begin a sequence, which is 80
        // to C1 and F5 to FF.
        const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length > 0 && i + length <= n) {
            // A sequence is taken only when it is UTF-8 as written (no
            // overlong form, no surrogate): decoding it gives its bytes back.
            const QByteArray sequence = bytes.mid(i, length);
            const QString decoded = QString::fromUtf8(sequence);
            // A genuine U+FFFD in the name (EF BF BD) is refused too and becomes three escaped
            // bytes, which encodeFileName turns back into the same three.
            if (decoded.toUtf8() == sequence && !decoded.contains(QChar(QChar::ReplacementCharacter))) {
                out += decoded;
                i += length;
                continue;
            }
        }
        // c is at least 0x80 here, so the code point lies in U+DC80 to U+DCFF. Just one byte is
        // used up, and the next is tried as a new start.
        out += QChar(char16_t(0xDC00 + c));
        ++i;
    }
    return out;
}

QByteArray encodeFileName(const QString& name)
{
    QByteArray out;
    qsizetype from = 0;  // the text not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // A low surrogate after a high one is half of a real character and must not be taken for
        // an escaped byte: U+1F480 is stored as D83D DC80.
        const bool afterHigh = i > 0 && name.at(i - 1).isHighSurrogate();
        if (u >= 0xDC80 && u <= 0xDCFF && !afterHigh) {
            // The text before the escaped byte goes out first, which keeps the order of the name.
            out += QStringView(name).mid(from, i - from).toUtf8();
            out += char(u - 0xDC00);
            from = i + 1;
        }
    }
    out += QStringView(name).mid(from).toUtf8();
    return out;
}

QStringList commandLine(int argc, char** argv)
{
#ifdef Q_OS_WIN
    // Windows hands the program its arguments as UTF-16: Qt's are whole.
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    return QCoreApplication::arguments();
#endif
    QStringList arguments;
    // Starts at 0, so the program's own name comes first, as in Qt's list.
    for (int i = 0; i < argc; ++i)
        arguments << decodeFileName(QByteArray(argv[i]));
    return arguments;
}

}  // namespace orv::disk
