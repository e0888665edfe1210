#include "app/screens.h"

#include "config/diagscreen.h"
#include "config/gxsetupscreen.h"
#include "config/pxsetupscreen.h"
#include "config/qnparamscreen.h"
#include "config/symbologyscreen.h"
#include "config/wsetupscreen.h"
#include "screens/asciichartscreen.h"
#include "screens/comscreen.h"
#include "screens/generalscreen.h"
#include "testtools/hwtestscreen.h"
#include "testtools/prottestscreen.h"
#include "testtools/termscreen.h"
#include "transfer/pxutilscreen.h"
#include "transfer/qnrutilscreen.h"

namespace orv {

ScreenTable screenTable()
{
    // caption, container, procedure, cur_screen, receive tick, factory
    return {
        {QStringLiteral("Communication"), QStringLiteral("com"), QStringLiteral("com_window"), 3, false,
         makeScreen<ComScreen>},
        {QStringLiteral("W Setup"), QStringLiteral("wsetup"), QStringLiteral("wsetup_window"), 4, false,
         makeScreen<WSetupScreen>},
        {QStringLiteral("QN/QNR Setup"), QStringLiteral("qnparam"), QStringLiteral("qnparam_window"), 5, false,
         makeScreen<QnParamScreen>},
        {QStringLiteral("PX Setup"), QStringLiteral("pxsetup"), QStringLiteral("pxsetup_window"), 12, false,
         makeScreen<PxSetupScreen>},
        {QStringLiteral("GX Setup"), QStringLiteral("gxsetup"), QStringLiteral("gxsetup_window"), 11, false,
         makeScreen<GxSetupScreen>},
        {QStringLiteral("Terminal Mode"), QStringLiteral("term"), QStringLiteral("term_window"), 2, true,
         makeScreen<TermScreen>},
        {QStringLiteral("Protocol Test"), QStringLiteral("prottest"), QStringLiteral("prottest_window"), 7, false,
         makeScreen<ProtTestScreen>},
        {QStringLiteral("W Hardware Test"), QStringLiteral("test"), QStringLiteral("test_window"), 1, true,
         makeScreen<HwTestScreen>},
        {QStringLiteral("Barcode/Mag Setup"), QStringLiteral("symbology"), QStringLiteral("symbology_window"), 14,
         false, makeScreen<SymbologyScreen>},
        {QStringLiteral("Diagnostics"), QStringLiteral("diag"), QStringLiteral("diag_window"), 13, false,
         makeScreen<DiagScreen>},
        {QStringLiteral("QN/QNR Utilities"), QStringLiteral("qnrutil"), QStringLiteral("qnrutil_window"), 9, false,
         makeScreen<QnrUtilScreen>},
        {QStringLiteral("PX/GX Utilities"), QStringLiteral("pxutil"), QStringLiteral("pxutil_window"), 8, false,
         makeScreen<PxUtilScreen>},
        {QStringLiteral("ASCII Chart"), QStringLiteral("asciichart"), QStringLiteral("asciichart_window"), 10,
         false, makeScreen<AsciiChartScreen>},
        {QStringLiteral("General Info"), QStringLiteral("general"), QStringLiteral("general_window"), 6, false,
         makeScreen<GeneralScreen>},
    };
}

}  // namespace orv
