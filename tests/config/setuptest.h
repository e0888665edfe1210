#pragma once

// Shared pieces of the setup screen tests: frames as the program writes them,
// and small lookups.

#include "rig.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace orv::test {

inline const QByteArray NUL(1, '\0');
inline const QByteArray ACKB(1, 0x06);

/// A frame as the program writes it: address byte, STX, text, ETX in Network
/// Mode On; text, CR in Network Mode Off.
inline QByteArray framed(bool net, int address, const QByteArray& text)
{
    if (net)
        return QByteArray(1, char(0x80 + address)) + '\x02' + text + '\x03';
    return text + '\r';
}

inline QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

}  // namespace orv::test
