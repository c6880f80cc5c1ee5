// The windows of the employees, warehouses, settlement accounts and branches, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"

namespace Nav {

void RegisterStaffWindows()
{
}

} // namespace Nav
