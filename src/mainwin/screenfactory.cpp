/*
 * Turns a menu index into a newly built screen. The index picks a row of screenTable, and the
 * row's container name, not its position, decides which class is constructed. Services and parent
 * are passed on unchanged to whichever constructor is chosen. Nothing is cached here, so calling
 * twice with one index gives two separate widgets.
 */
#include "mainwin/screenfactory.h"

#include "config/diagscreen.h"
#include "config/gxsetupscreen.h"
#include "config/pxsetupscreen.h"
#include "config/qnparamscreen.h"
#include "config/symbologyscreen.h"
#include "config/wsetupscreen.h"
#include "link/comscreen.h"
#include "mainwin/asciichartscreen.h"
#include "mainwin/generalscreen.h"
#include "mainwin/screen.h"
#include "mainwin/screentable.h"
#include "testtools/hwtestscreen.h"
#include "testtools/prottestscreen.h"
#include "testtools/termscreen.h"
#include "transfer/pxutilscreen.h"
#include "transfer/qnrutilscreen.h"

namespace orv {

Screen* createScreen(int index, Services& services, QWidget* parent)
{
    // The index is used without a range check, so callers must pass one that has a row.
    const ScreenRow& row = screenTable[index];
    const QString container = QString::fromLatin1(row.container);
    // Names are matched exactly, including case. Moving a row in the table keeps its class, but
    // renaming its container needs the same change here.
    if (container == QLatin1String("com"))
        return new ComScreen(services, parent);
    if (container == QLatin1String("qnparam"))
        return new QnParamScreen(services, parent);
    if (container == QLatin1String("pxsetup"))
        return new PxSetupScreen(services, parent);
    if (container == QLatin1String("gxsetup"))
        return new GxSetupScreen(services, parent);
    if (container == QLatin1String("symbology"))
        return new SymbologyScreen(services, parent);
    if (container == QLatin1String("diag"))
        return new DiagScreen(services, parent);
    if (container == QLatin1String("wsetup"))
        return new WSetupScreen(services, parent);
    if (container == QLatin1String("term"))
        return new TermScreen(services, parent);
    if (container == QLatin1String("prottest"))
        return new ProtTestScreen(services, parent);
    if (container == QLatin1String("test"))
        return new HwTestScreen(services, parent);
    if (container == QLatin1String("pxutil"))
        return new PxUtilScreen(services, parent);
    if (container == QLatin1String("qnrutil"))
        return new QnrUtilScreen(services, parent);
    if (container == QLatin1String("asciichart"))
        return new AsciiChartScreen(services, parent);
    // A name matching none of these tests still yields a screen, never null: a plain one with just
    // a heading. A mistyped name therefore shows up as an empty screen, not as an error.
    if (container == QLatin1String("general"))
        return new GeneralScreen(services, parent);
    // Screens without controls yet show their caption as heading.
    return new Screen(services, container, QString::fromLatin1(row.caption), parent);
}

}  // namespace orv
