// The windows of the employees, warehouses, settlement accounts and branches, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/staff/TF_SelectYG.h"
#include "core/auth/Rights.h"
#include "masterdata/staff/StaffEditors.h"
#include "masterdata/staff/StaffLists.h"
#include "masterdata/staff/TF_ygtc.h"

namespace Nav {

namespace {

// A staff window behind its right, whoever opens it: the menu and the pages test the right before
// (then this test passes without a word); any other opener through the registry gets it tested
// here, and a denied right shows the permission box and opens nothing.
template <class Form> void RegisterGuarded(const QString& className, bool docked, RightId right)
{
    RegisterWindow(
        className,
        [right](QWidget* parent) -> QWidget* {
            if (!CheckRight(right, parent)) return nullptr;
            return new Form(parent);
        },
        docked);
}

} // namespace

void RegisterStaffWindows()
{
    RegisterGuarded<TF_Set_Personnel>(QStringLiteral("TF_Set_Personnel"), true, Right::Setup_Employees);
    RegisterWindowClass<TF_Set_PersonnelAdd>(QStringLiteral("TF_Set_PersonnelAdd"), false);
    // The commission tiers of an employee (RunRegisteredEditor with the employee's code), behind the
    // employee window's right.
    RegisterGuarded<TF_ygtc>(QStringLiteral("TF_ygtc"), false, Right::Setup_Employees);
    RegisterWindowClass<TF_SelectYG>(QStringLiteral("TF_SelectYG"), false);
    RegisterGuarded<TF_Set_WareHouse>(QStringLiteral("TF_Set_WareHouse"), false, Right::Setup_Warehouses);
    RegisterWindowClass<TF_Set_Ware_Add>(QStringLiteral("TF_Set_Ware_Add"), false);
    RegisterGuarded<TF_Set_Settlement>(QStringLiteral("TF_Set_Settlement"), false, Right::Setup_Settlement);
    RegisterWindowClass<TF_Set_SettlementAdd>(QStringLiteral("TF_Set_SettlementAdd"), false);
    // The hub opens the branches without a right.
    RegisterWindowClass<TF_Chain>(QStringLiteral("TF_Chain"), false);
    RegisterWindowClass<TF_ChainAdd>(QStringLiteral("TF_ChainAdd"), false);
}

} // namespace Nav
