#pragma once

#include <QChar>
#include <QString>

namespace orv {

/// The glyph a PC shows for a byte in its OEM character set (code page 437):
/// 32 to 126 are ASCII, 127 is the house sign and 128 to 255 are the accented
/// letters, box-drawing pieces and symbols of that set (255 is a no-break
/// space). Bytes below 32 come back as themselves; displays show them in caret
/// notation instead.
QChar oemGlyph(unsigned char byte);

/// oemGlyph for every byte of a string of bytes.
QString oemText(const QByteArray& bytes);

/// How received bytes are displayed, each as visible characters: a byte below
/// 32 in caret notation ("^" and the character 64 higher, NUL as "^@"), every
/// other byte as its OEM glyph, so 127 to 255 look as the ASCII chart shows them.
QString receivedText(const QByteArray& bytes);

/// receivedText as a receive box of the terminal shows it: the same, except
/// that CR is a line break ("\n").
QString receivedLines(const QByteArray& bytes);

}  // namespace orv
