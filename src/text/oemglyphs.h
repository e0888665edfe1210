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

}  // namespace orv
