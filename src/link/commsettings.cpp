/*
 * Converts line settings between text and values and keeps the device name of each port number.
 * The string that CommSettings::settingsString builds has the four-part form that
 * LineSettings::parse reads. PortMap starts with the platform's default names, which setDevice or
 * parseAssignment can replace.
 */
#include "link/commsettings.h"

#include <QStringList>

namespace orv {

std::optional<LineSettings> LineSettings::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    // Digits only: no sign, no blanks, no other base.
    auto number = [](const QString& t) -> std::optional<int> {
        // At most seven digits, so the largest value, 9999999, fits an int and toInt cannot
        // overflow.
        if (t.isEmpty() || t.size() > 7)
            return std::nullopt;
        for (const QChar ch : t) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
        }
        return t.toInt();
    };
    LineSettings s;
    const auto baud = number(parts[0]);
    const auto dataBits = number(parts[2]);
    const auto stopBits = number(parts[3]);
    if (!baud || *baud < 1 || !dataBits || *dataBits < 5 || *dataBits > 8 || !stopBits || *stopBits < 1 || *stopBits > 2
        || parts[1].size() != 1)
        return std::nullopt;
    // A character beyond Latin-1 becomes 0 here and is refused below, as is a lowercase letter
    // such as 'n'.
    s.parity = parts[1].at(0).toLatin1();
    if (s.parity != 'N' && s.parity != 'E' && s.parity != 'O')
        return std::nullopt;
    s.baud = *baud;
    s.dataBits = *dataBits;
    s.stopBits = *stopBits;
    return s;
}

QString baudRatesText(const QString& lastJoiner)
{
    QStringList rates;
    for (const int b : BaudRates)
        rates << QString::number(b);
    const QString last = rates.takeLast();
    return rates.join(QStringLiteral(", ")) + lastJoiner + last;
}

QString CommSettings::settingsString() const
{
    return QStringLiteral("%1,%2,%3,1").arg(baud).arg(QChar::fromLatin1(parity)).arg(dataBits);
}

PortMap::PortMap()
{
    for (int n = 1; n <= 5; ++n) {
#ifdef Q_OS_WIN
        devices_[n] = QStringLiteral("COM%1").arg(n);
#else
        // These device names count from 0, so port 1 is /dev/ttyS0.
        devices_[n] = QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
    }
}

QString PortMap::deviceProblem(const QString& device)
{
    if (device.size() > MaxDeviceLength)
        return QStringLiteral("it is longer than %1 characters").arg(MaxDeviceLength);
    for (const QChar ch : device) {
        if (ch.category() == QChar::Other_Control)
            return QStringLiteral("it holds a control character");
    }
    return {};
}

QString PortMap::device(int port) const
{
    return devices_.value(port);
}

// A port outside 1 to 5 is ignored, so the map keeps exactly its five keys.
void PortMap::setDevice(int port, const QString& device)
{
    if (port >= 1 && port <= 5)
        devices_[port] = device;
}

bool PortMap::parseAssignment(const QString& text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // Covers both a missing '=' (-1) and one with no number before it (0). Only the first '='
    // divides the text, so a device name may contain others.
    if (eq <= 0)
        return false;
    bool ok = false;
    const int n = text.left(eq).trimmed().toInt(&ok);
    const QString dev = text.mid(eq + 1).trimmed();
    if (!ok || n < 1 || n > 5 || dev.isEmpty() || !deviceProblem(dev).isEmpty())
        return false;
    devices_[n] = dev;
    return true;
}

}  // namespace orv
