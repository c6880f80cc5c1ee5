// The windows of the employees, warehouses, settlement accounts and branches, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"
#include "appkit/staff/TF_SelectYG.h"
#include "masterdata/staff/StaffEditors.h"
#include "masterdata/staff/StaffLists.h"

namespace Nav {

void RegisterStaffWindows()
{
    RegisterWindowClass<TF_Set_Personnel>(QStringLiteral("TF_Set_Personnel"), true);
    RegisterWindowClass<TF_Set_PersonnelAdd>(QStringLiteral("TF_Set_PersonnelAdd"), false);
    RegisterWindowClass<TF_SelectYG>(QStringLiteral("TF_SelectYG"), false);
    RegisterWindowClass<TF_Set_WareHouse>(QStringLiteral("TF_Set_WareHouse"), false);
    RegisterWindowClass<TF_Set_Ware_Add>(QStringLiteral("TF_Set_Ware_Add"), false);
    RegisterWindowClass<TF_Set_Settlement>(QStringLiteral("TF_Set_Settlement"), false);
    RegisterWindowClass<TF_Set_SettlementAdd>(QStringLiteral("TF_Set_SettlementAdd"), false);
    RegisterWindowClass<TF_Chain>(QStringLiteral("TF_Chain"), false);
    RegisterWindowClass<TF_ChainAdd>(QStringLiteral("TF_ChainAdd"), false);
}

} // namespace Nav
