#include "link/serialport.h"

namespace orv {

QByteArray drainPort(SerialPort& port, qsizetype limit)
{
    QByteArray bytes;
    for (int waiting = port.bytesWaiting(); waiting > 0 && bytes.size() < limit; waiting = port.bytesWaiting()) {
        const qsizetype take = qMin<qsizetype>(waiting, limit - bytes.size());
        bytes.reserve(bytes.size() + take);
        for (qsizetype i = 0; i < take; ++i) {
            const int byte = port.readByte();
            if (byte < 0)
                return bytes;
            bytes.append(char(byte));
        }
    }
    return bytes;
}

}  // namespace orv
