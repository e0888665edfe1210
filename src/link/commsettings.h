#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orv {

/// Line settings as a port applies them, read from a settings string.
struct LineSettings {
    int baud = 9600;
    char parity = 'N';  ///< 'N', 'E' or 'O'
    int dataBits = 8;   ///< 5 to 8
    int stopBits = 1;   ///< 1 or 2; no flow control ever

    /// Reads a settings string "baud,parity,data bits,stop bits" such as
    /// "9600,N,8,1": a positive baud rate, parity N, E or O, 5 to 8 data bits,
    /// 1 or 2 stop bits. Nothing for any other text.
    static std::optional<LineSettings> parse(const QString& text);

    bool operator==(const LineSettings& o) const
    {
        return baud == o.baud && parity == o.parity && dataBits == o.dataBits && stopBits == o.stopBits;
    }
};

/// The line speeds a reader takes, slowest first.
inline const QList<int> BaudRates{1200, 2400, 4800, 9600, 19200};
/// The line speeds as a text, the last joined by lastJoiner: "1200, 2400,
/// 4800, 9600 or 19200" for lastJoiner " or ".
QString baudRatesText(const QString& lastJoiner);

/// The choices of the Communication screen, handed to the link as a plain value.
/// The screen refreshes it on every change; the link never reads a widget.
struct CommSettings {
    int port = 1;                               ///< 1 to 5
    int baud = 9600;                            ///< one of BaudRates
    char parity = 'N';                          ///< 'N', 'E' or 'O'
    int dataBits = 8;                           ///< 7 or 8; one stop bit always
    bool netModeOn = false;                     ///< "Network Mode" option "On"
    QString addressText = QStringLiteral("0");  ///< "Reader Address" field as typed

    /// The settings string, e.g. "9600,N,8,1" or "19200,E,7,1": what the port
    /// is given and applies when it opens.
    QString settingsString() const;
};

/// Maps the port numbers 1 to 5 to devices: COM1..COM5 on Windows,
/// /dev/ttyS0../dev/ttyS4 elsewhere, each overridable.
class PortMap {
public:
    /// The longest device name or URL taken (a path is at most 4096 bytes).
    static constexpr int MaxDeviceLength = 4096;

    PortMap();
    /// Why text cannot name a device or serial server ("it holds a control
    /// character", "it is longer than 4096 characters"); empty when it can.
    /// A name from the settings or a command line is checked with it before
    /// anything opens it: a NUL would cut the name the system sees short.
    static QString deviceProblem(const QString& device);
    QString device(int port) const;
    void setDevice(int port, const QString& device);

    /// Parses "N=DEVICE" (the argument of --port). Returns false and leaves the
    /// map unchanged for anything else, for N outside 1 to 5, or for a DEVICE
    /// that deviceProblem refuses.
    bool parseAssignment(const QString& text);

private:
    QMap<int, QString> devices_;
};

}  // namespace orv
