#pragma once
// Registers the windows of the application shell that the navigation opens (WindowRegistry.h).
// The main window calls it once at start, before it builds the menu and the pages; each further
// part of the program registers its own windows the same way.

namespace Nav {

void RegisterShellWindows();

} // namespace Nav
