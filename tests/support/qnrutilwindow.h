#pragma once

// The whole program on a simulated line with the QN/QNR Utilities screen shown,
// and a temporary folder: where the access list and schedule editors open.

#include "rig.h"
#include "tempfiles.h"
#include "transfer/ui/qnrutilscreen.h"

#include <QTest>

namespace orv::test {

struct QnrUtilWindow : TempFiles {
    QnrUtilWindow() : rig(sim::Line::Config{})
    {
        if (!rig.show(QStringLiteral("qnrutil")))
            QTest::qFail("no screen qnrutil", __FILE__, __LINE__);
        screen = qobject_cast<QnrUtilScreen*>(rig.window->screen(QStringLiteral("qnrutil")));
    }

    Rig rig;
    QnrUtilScreen* screen = nullptr;
};

}  // namespace orv::test
