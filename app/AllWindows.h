#pragma once
// The windows of every subsystem, registered by name for the menu, the navigation pages, the
// toolbar and each other: what the program does after the login, and what a test of the whole
// program does the same way.

#include "finance/FinanceWindows.h"
#include "inventory/InventoryWindows.h"
#include "masterdata/MasterdataWindows.h"
#include "members/MembersWindows.h"
#include "purchasing/PurchasingWindows.h"
#include "repair/RepairWindows.h"
#include "sales/SalesWindows.h"
#include "shell/nav/ShellWindows.h"

inline void RegisterAllWindows()
{
    Nav::RegisterShellWindows();
    Nav::RegisterMasterdataWindows();
    Nav::RegisterPurchasingWindows();
    Nav::RegisterSalesWindows();
    Nav::RegisterInventoryWindows();
    Nav::RegisterMembersWindows();
    Nav::RegisterFinanceWindows();
    Nav::RegisterRepairWindows();
}
