#pragma once
// What the settings windows ask of the main window after they changed the data it keeps
// in memory. The main window sets these at start; until then the defaults below apply.

#include <functional>

namespace SettingsHooks {

// Reload the main window's goods-category tree (Part_Class) and customer-type tree
// (Customer_Type). Default: nothing (no main window).
extern std::function<void()> ReloadCategoryTrees;

// Reload UserWareList. Default: ReloadUserWareFromTables().
extern std::function<void()> ReloadUserWare;

// UserWareList := the warehouses of U_Ware for CurrentUserName, or every warehouse of
// WareBasic when the operator has none (the data module's LoadUserWare when there is a data
// module). Throws EDatabaseError.
void ReloadUserWareFromTables();

} // namespace SettingsHooks
