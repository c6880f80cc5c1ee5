/*
 * Defines the two hooks, both empty until something assigns them.
 */
#include "appkit/ShellHooks.h"

namespace ShellHooks {

std::function<bool(QWidget*)> ShiftLogin;
std::function<void()> ShowOperator;

} // namespace ShellHooks
