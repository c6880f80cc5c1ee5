#pragma once
// Registers the windows of this part (appkit/WindowRegistry.h), so the menu, the navigation and the
// windows of other parts open them by name. The program entry calls it once, after the shell's.

namespace Nav {

void RegisterFinanceWindows();

} // namespace Nav
