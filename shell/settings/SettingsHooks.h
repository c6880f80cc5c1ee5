#pragma once
// The operator's warehouse list after the settings windows changed warehouses or operators.
// What they changed is announced as a data-change notice (core/dm/DataChange.h); the main window
// reloads its trees on it.

namespace SettingsHooks {

// UserWareList := the warehouses of U_Ware for CurrentUserName, or every warehouse of
// WareBasic when the operator has none (the data module's LoadUserWare when there is a data
// module). Throws EDatabaseError.
void ReloadUserWareFromTables();

} // namespace SettingsHooks
