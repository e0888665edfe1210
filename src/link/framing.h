#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv {

/// Characters with a meaning on the line.
namespace ch {
constexpr char NUL = 0x00;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char CR = 0x0D;
}  // namespace ch

/// The address byte that carries reader address 127 (every reader accepts it).
constexpr quint8 GlobalAddressByte = 0xFF;

/// Frames a command text: in Network Mode On address byte, STX, text, ETX;
/// in Network Mode Off text, CR. The text goes out unchanged, NULs included.
QByteArray frameCommand(const QByteArray& text, bool netModeOn, quint8 addressByte);

/// The address byte (128 + address) for the text of the Reader Address field,
/// or nothing when the trimmed text is empty, not a whole decimal number, or
/// 128 or more (however many digits it has).
std::optional<quint8> addressByteFor(const QString& addressText);

}  // namespace orv
