/*
 * Block reads for ports built on the one-byte and count calls; both functions stop early once the
 * port runs dry.
 */
#include "link/serialport.h"

namespace orv {

QByteArray SerialPort::read(qint64 max)
{
    QByteArray bytes;
    for (qint64 i = 0; i < max; ++i) {
        const int byte = readByte();
        if (byte < 0)
            break;
        bytes.append(char(byte));
    }
    return bytes;
}

QByteArray drainPort(SerialPort& port, qsizetype limit)
{
    QByteArray bytes;
    for (int waiting = port.bytesWaiting(); waiting > 0 && bytes.size() < limit; waiting = port.bytesWaiting()) {
        const qsizetype take = qMin<qsizetype>(waiting, limit - bytes.size());
        const QByteArray block = port.read(take);
        bytes.append(block);
        // A short block ends the loop, which could otherwise spin if bytesWaiting() kept reporting
        // bytes that read() doesn't deliver.
        if (block.size() < take)
            break;
    }
    return bytes;
}

}  // namespace orv
