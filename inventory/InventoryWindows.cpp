/*
 * Fills the window registry with the inventory windows, so that the rest of the program can refer
 * to them by a string key. Each call ties one window type to a key spelled exactly like the type,
 * together with a flag.
 */
#include "inventory/InventoryWindows.h"

#include "appkit/WindowRegistry.h"
#include "inventory/SplitBundleWindows.h"
#include "inventory/TF_Bsd.h"
#include "inventory/StockSheetQueries.h"
#include "inventory/TF_Byd.h"
#include "inventory/TF_GSP_Phxf.h"
#include "inventory/TF_KC_BJ.h"
#include "inventory/TF_KC_Yxq.h"
#include "inventory/TF_gsp.h"
#include "inventory/TF_KC_Change.h"
#include "inventory/TF_KC_MX.h"
#include "inventory/TF_KC_Stock.h"
#include "inventory/TF_KcPd.h"

namespace Nav {

// The template argument and the string are two separate entries that the compiler does not
// compare. When a window is renamed or added, both have to be changed together by hand.
void RegisterInventoryWindows()
{
    RegisterWindowClass<TF_KC_Change>(QStringLiteral("TF_KC_Change"), true);
    RegisterWindowClass<TF_KC_Cf>(QStringLiteral("TF_KC_Cf"), true);
    RegisterWindowClass<TF_KC_Kb>(QStringLiteral("TF_KC_Kb"), true);
    RegisterWindowClass<TF_Bsd>(QStringLiteral("TF_Bsd"), true);
    RegisterWindowClass<TF_Byd>(QStringLiteral("TF_Byd"), true);
    RegisterWindowClass<TF_KcPd>(QStringLiteral("TF_KcPd"), true);
    RegisterWindowClass<TF_KC_ChangeCX>(QStringLiteral("TF_KC_ChangeCX"), true);
    RegisterWindowClass<TF_BsByCX>(QStringLiteral("TF_BsByCX"), true);
    RegisterWindowClass<TF_KC_BJ>(QStringLiteral("TF_KC_BJ"), true);
    RegisterWindowClass<TF_KC_Yxq>(QStringLiteral("TF_KC_Yxq"), true);
    RegisterWindowClass<TF_GSP_Phxf>(QStringLiteral("TF_GSP_Phxf"), true);
    // The one window registered with false; the others here pass true.
    RegisterWindowClass<TF_gsp>(QStringLiteral("TF_gsp"), false);
    RegisterWindowClass<TF_KC_Stock>(QStringLiteral("TF_KC_Stock"), true);
    RegisterWindowClass<TF_KC_MX>(QStringLiteral("TF_KC_MX"), true);
}

} // namespace Nav
