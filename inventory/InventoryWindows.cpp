#include "inventory/InventoryWindows.h"

#include "appkit/WindowRegistry.h"
#include "inventory/TF_KC_Change.h"

namespace Nav {

void RegisterInventoryWindows()
{
    RegisterWindowClass<TF_KC_Change>(QStringLiteral("TF_KC_Change"), true);
}

} // namespace Nav
