#include "inventory/InventoryWindows.h"

namespace Nav {

void RegisterInventoryWindows()
{
}

} // namespace Nav
