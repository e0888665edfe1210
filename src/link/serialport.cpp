#include "link/serialport.h"

namespace orv {

QByteArray drainPort(SerialPort& port)
{
    QByteArray bytes;
    for (int waiting = port.bytesWaiting(); waiting > 0; waiting = port.bytesWaiting()) {
        bytes.reserve(bytes.size() + waiting);
        for (int i = 0; i < waiting; ++i) {
            const int byte = port.readByte();
            if (byte < 0)
                return bytes;
            bytes.append(char(byte));
        }
    }
    return bytes;
}

}  // namespace orv
