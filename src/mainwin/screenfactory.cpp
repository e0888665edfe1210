#include "mainwin/screenfactory.h"

#include "config/diagscreen.h"
#include "config/gxsetupscreen.h"
#include "config/pxsetupscreen.h"
#include "config/qnparamscreen.h"
#include "config/symbologyscreen.h"
#include "config/wsetupscreen.h"
#include "link/comscreen.h"
#include "mainwin/screen.h"
#include "mainwin/screentable.h"

namespace orv {

Screen* createScreen(int index, Services& services, QWidget* parent)
{
    const ScreenRow& row = screenTable[index];
    const QString container = QString::fromLatin1(row.container);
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
    // Screens without controls yet show their caption as heading.
    return new Screen(services, container, QString::fromLatin1(row.caption), parent);
}

}  // namespace orv
