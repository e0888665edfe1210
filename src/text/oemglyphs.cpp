/*
 * Turns bytes into characters by code page 437. One pair of functions maps each byte to one
 * character and leaves control codes as they are; the other pair spells control codes as caret
 * pairs, differing only in whether CR becomes a line break. Both pairs share the table for bytes
 * 127 and up.
 */
#include "text/oemglyphs.h"

#include <QByteArray>

namespace orv {

namespace {
// Code page 437, bytes 127 to 255.
constexpr char16_t upper[129] = {
    0x2302,                                                          // 127: house
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
}  // namespace

QChar oemGlyph(unsigned char byte)
{
    if (byte < 127)
        return QChar(char16_t(byte));
    // 127 gives index 0 and 255 gives 128, the last of the 129 entries.
    return QChar(upper[byte - 127]);
}

QString oemText(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes)
        s.append(oemGlyph(static_cast<unsigned char>(c)));
    return s;
}

namespace {
// Each byte gives one or two characters: 27 becomes ^ and 27 + 64 = 91, which is [. Only CR can
// break a line, so CR LF with crBreaksLine gives a line break followed by ^J.
QString shown(const QByteArray& bytes, bool crBreaksLine)
{
    // Written straight into a buffer of the longest size (every byte a caret
    // pair) and cut to what was used: no per-character append.
    QString s(bytes.size() * 2, Qt::Uninitialized);
    // A QChar is one 16-bit unit, so the buffer can be filled as char16_t; out cannot pass its
    // end, as a byte writes at most two units.
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    char16_t* const start = out;
    for (char c : bytes) {
        // char may be signed; unconverted, bytes from 128 up would compare below 32 and be taken
        // for control codes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32) {
            *out++ = byte < 127 ? char16_t(byte) : upper[byte - 127];
        } else if (byte == '\r' && crBreaksLine) {
            *out++ = u'\n';
        } else {
            *out++ = u'^';
            *out++ = char16_t(byte + 64);
        }
    }
    s.truncate(out - start);
    return s;
}
}  // namespace

QString receivedText(const QByteArray& bytes)
{
    return shown(bytes, false);
}

QString receivedLines(const QByteArray& bytes)
{
    return shown(bytes, true);
}

}  // namespace orv
