#pragma once
// What a window asks of the main window and its login without knowing either: shell/ sets the
// hooks when it wires the main window's session (InstallSessionHooks); an empty hook does nothing.

#include <functional>

class QWidget;

namespace ShellHooks {

// The login of the next operator at a shift change: the login dialog in its shift mode over the
// main window (its cancel leaves everything as it was). True after a login; empty: no login.
extern std::function<bool(QWidget* from)> ShiftLogin;

// Shows the operator logged in now in the main window's status bar ("当前操作员：").
extern std::function<void()> ShowOperator;

} // namespace ShellHooks
