#pragma once
// Registers the windows of the goods, partner and staff records (WindowRegistry.h), so the menu, the
// navigation and the windows of other parts open them by name. The program entry calls it once, with
// the shell's registration.

namespace Nav {

void RegisterMasterdataWindows();

// Each area registers its own windows.
void RegisterGoodsWindows();
void RegisterGoodsAdminWindows();
void RegisterPartnerWindows();
void RegisterStaffWindows();

} // namespace Nav
