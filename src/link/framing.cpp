/*
 * Builds the bytes of a command for the line and turns the typed reader address into the byte that
 * leads a network frame.
 */
#include "link/framing.h"

namespace orv {

QByteArray frameCommand(const QByteArray& text, bool netModeOn, quint8 addressByte)
{
    QByteArray frame;
    // Room for the longer frame: address byte, STX and ETX around the text.
    frame.reserve(text.size() + 3);
    if (netModeOn) {
        frame.append(char(addressByte));
        frame.append(ch::STX);
        frame.append(text);
        frame.append(ch::ETX);
    } else {
        frame.append(text);
        frame.append(ch::CR);
    }
    return frame;
}

std::optional<quint8> addressByteFor(const QString& addressText)
{
    const QString t = addressText.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value >= 128)  // stops before any overflow, whatever the length
            return std::nullopt;
    }
    // value is 0 to 127 here, so the sum fits a byte: "5" gives 133, "127" gives
    // GlobalAddressByte.
    return quint8(value + 128);
}

}  // namespace orv
