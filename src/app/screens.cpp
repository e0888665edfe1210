/*
 * Builds the table from which the main window gets its screens, each row pairing a caption and a
 * screen number with a function that makes the screen. No screen is built here, because makeScreen
 * is passed without being called. Program hands the finished table to MainWindow together with the
 * services.
 */
#include "app/screens.h"

#include "config/ui/diagscreen.h"
#include "config/ui/gxsetupscreen.h"
#include "config/ui/pxsetupscreen.h"
#include "config/ui/qnparamscreen.h"
#include "config/ui/symbologyscreen.h"
#include "config/ui/wsetupscreen.h"
#include "screens/asciichartscreen.h"
#include "screens/comscreen.h"
#include "screens/generalscreen.h"
#include "testtools/ui/hwtestscreen.h"
#include "testtools/ui/prottestscreen.h"
#include "testtools/ui/termscreen.h"
#include "transfer/ui/pxutilscreen.h"
#include "transfer/ui/qnrutilscreen.h"
#include "widgets/state.h"

namespace orv {

// The cur_screen numbers do not follow the row order: PX Setup is the fourth row but has 12, so a
// row that moves takes its number along. The receive tick is true for Terminal Mode and W Hardware
// Test and false for the rest. Communication alone gives a sixth value, so that its heading reads
// "Communication Setup" under the shorter caption.
ScreenTable screenTable()
{
    // caption, container, cur_screen, receive tick, factory[, heading when not the caption]
    return {
        {QStringLiteral("Communication"), QStringLiteral("com"), screencode::Communication, false,
         makeScreen<ComScreen>, QStringLiteral("Communication Setup")},
        {QStringLiteral("W Setup"), QStringLiteral("wsetup"), 4, false, makeScreen<WSetupScreen>},
        {QStringLiteral("QN/QNR Setup"), QStringLiteral("qnparam"), 5, false, makeScreen<QnParamScreen>},
        {QStringLiteral("PX Setup"), QStringLiteral("pxsetup"), 12, false, makeScreen<PxSetupScreen>},
        {QStringLiteral("GX Setup"), QStringLiteral("gxsetup"), 11, false, makeScreen<GxSetupScreen>},
        {QStringLiteral("Terminal Mode"), QStringLiteral("term"), screencode::Terminal, true, makeScreen<TermScreen>},
        {QStringLiteral("Protocol Test"), QStringLiteral("prottest"), screencode::ProtocolTest, false,
         makeScreen<ProtTestScreen>},
        {QStringLiteral("W Hardware Test"), QStringLiteral("test"), screencode::HardwareTest, true,
         makeScreen<HwTestScreen>},
        {QStringLiteral("Barcode/Mag Setup"), QStringLiteral("symbology"), 14, false, makeScreen<SymbologyScreen>},
        {QStringLiteral("Diagnostics"), QStringLiteral("diag"), 13, false, makeScreen<DiagScreen>},
        {QStringLiteral("QN/QNR Utilities"), QStringLiteral("qnrutil"), 9, false, makeScreen<QnrUtilScreen>},
        {QStringLiteral("PX/GX Utilities"), QStringLiteral("pxutil"), 8, false, makeScreen<PxUtilScreen>},
        {QStringLiteral("ASCII Chart"), QStringLiteral("asciichart"), 10, false, makeScreen<AsciiChartScreen>},
        {QStringLiteral("General Info"), QStringLiteral("general"), 6, false, makeScreen<GeneralScreen>},
    };
}

}  // namespace orv
