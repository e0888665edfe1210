#pragma once

// Shared pieces of the setup screen tests: a program on a simulated line set
// up for one network mode and reader address, and small lookups.

#include "rig.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace orv::test {

inline const QByteArray NUL(1, '\0');
inline const QByteArray ACKB(1, 0x06);

/// One reader at readerAddress on a line in the given mode; the program's
/// Communication screen set to the same mode and to programAddress.
inline std::unique_ptr<Rig> setupRig(bool net, int programAddress, int readerAddress = 5,
                                     sim::Faults faults = {})
{
    sim::Line::Config c;
    c.netMode = net;
    c.addresses = {readerAddress};
    c.faults = faults;
    auto rig = std::make_unique<Rig>(c);
    rig->setNetwork(net, programAddress);
    return rig;
}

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

inline void type(Rig& rig, const char* field, const QString& text)
{
    auto* f = rig.find<QLineEdit>(QString::fromLatin1(field));
    QVERIFY2(f, field);
    f->setText(text);
}

inline void choose(Rig& rig, const char* option)
{
    auto* o = rig.find<QRadioButton>(QString::fromLatin1(option));
    QVERIFY2(o, option);
    o->setChecked(true);
}

inline void tick(Rig& rig, const char* box, Qt::CheckState state = Qt::Checked)
{
    auto* c = rig.find<QCheckBox>(QString::fromLatin1(box));
    QVERIFY2(c, box);
    c->setCheckState(state);
}

}  // namespace orv::test
