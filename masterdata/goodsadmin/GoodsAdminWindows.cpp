// The windows of the goods import, price adjustment, price table and opening stock, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"
#include "masterdata/goodsadmin/TF_M_Input_new.h"
#include "masterdata/goodsadmin/TF_PartBegin.h"
#include "masterdata/goodsadmin/TF_SetPrice.h"
#include "masterdata/goodsadmin/TF_Sptj.h"

namespace Nav {

void RegisterGoodsAdminWindows()
{
    // All four are shown modally by their openers (the menu, the settings hub, the goods list).
    RegisterWindowClass<TF_M_Input_new>(QStringLiteral("TF_M_Input_new"), false);
    RegisterWindowClass<TF_SetPrice>(QStringLiteral("TF_SetPrice"), false);
    RegisterWindowClass<TF_Sptj>(QStringLiteral("TF_Sptj"), false);
    RegisterWindowClass<TF_PartBegin>(QStringLiteral("TF_PartBegin"), false);
}

} // namespace Nav
