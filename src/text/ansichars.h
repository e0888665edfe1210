#pragma once

#include <QChar>

#include <optional>

namespace orv {

/// The byte of a character in the ANSI code page of the PC (Windows-1252), as
/// a keyboard there types it and the reader's text fields take it ("é" is
/// 0xE9, "€" 0x80); nothing when the code page has no such character.
std::optional<int> ansiCode(QChar c);

}  // namespace orv
