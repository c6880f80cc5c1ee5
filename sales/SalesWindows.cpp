/*
 * Enters the sales windows in the registry under their class names as text, so that other code can
 * create one without knowing its header.
 */
#include "sales/SalesWindows.h"

#include "appkit/WindowRegistry.h"
#include "sales/TF_SK.h"
#include "sales/TF_POS_xscx.h"
#include "sales/TF_SK_SKD.h"
#include "sales/TF_S_XS_TH.h"
#include "sales/promo/TF_cxfa.h"
#include "sales/exchange/TF_S_HH.h"
#include "sales/order/TF_S_DD.h"
#include "sales/sale/TF_S_XS.h"
#include "sales/salesreturn/TF_S_XSTH.h"

namespace Nav {

void RegisterSalesWindows()
{
    // ShowCustomerAccounts looks for exactly this key and casts the result to ListWindow, so a
    // changed key or base class would make it return false.
    RegisterWindowClass<TF_SK>(QStringLiteral("TF_SK"), true);
    RegisterWindowClass<TF_cxfa>(QStringLiteral("TF_cxfa"), true);
    RegisterWindowClass<TF_S_XS>(QStringLiteral("TF_S_XS"), true);
    RegisterWindowClass<TF_S_XSTH>(QStringLiteral("TF_S_XSTH"), true);
    RegisterWindowClass<TF_S_DD>(QStringLiteral("TF_S_DD"), true);
    RegisterWindowClass<TF_S_HH>(QStringLiteral("TF_S_HH"), true);
    RegisterWindowClass<TF_S_XS_TH>(QStringLiteral("TF_S_XS_TH"), true);
    RegisterWindowClass<TF_POS_xscx>(QStringLiteral("TF_POS_xscx"), true);
    RegisterWindowClass<TF_SK_SKD>(QStringLiteral("TF_SK_SKD"), false);
}

} // namespace Nav
