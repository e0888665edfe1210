#pragma once

// Shared pieces of the setup screen tests: frames as the program writes them,
// and small lookups.

#include "rig.h"
#include "setupframes.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace orv::test {

inline QString accessibleName(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

}  // namespace orv::test
