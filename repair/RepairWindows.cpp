/*
 * Enters six repair windows in the window registry, each under its own class name as text.
 * Renaming a class therefore does not rename its entry: the string here and the places that ask
 * for it must be changed with it.
 */
#include "repair/RepairWindows.h"

#include "appkit/WindowRegistry.h"
#include "repair/TF_SelectItems.h"
#include "repair/TF_SetItemsAdd.h"
#include "repair/TF_wx_cx.h"
#include "repair/TF_wx_Quotations.h"
#include "repair/TF_wx_QuotationsCX.h"
#include "repair/TF_wx_wxd.h"

namespace Nav {

void RegisterRepairWindows()
{
    RegisterWindowClass<TF_wx_wxd>(QStringLiteral("TF_wx_wxd"), false);
    RegisterWindowClass<TF_SelectItems>(QStringLiteral("TF_SelectItems"), false);
    RegisterWindowClass<TF_SetItemsAdd>(QStringLiteral("TF_SetItemsAdd"), false);
    RegisterWindowClass<TF_wx_cx>(QStringLiteral("TF_wx_cx"), false);
    RegisterWindowClass<TF_wx_Quotations>(QStringLiteral("TF_wx_Quotations"), false);
    RegisterWindowClass<TF_wx_QuotationsCX>(QStringLiteral("TF_wx_QuotationsCX"), false);
}

} // namespace Nav
