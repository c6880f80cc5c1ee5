#include "purchasing/PurchasingWindows.h"

#include "appkit/WindowRegistry.h"
#include "purchasing/TF_P_Purchase.h"

namespace Nav {

void RegisterPurchasingWindows()
{
    RegisterWindowClass<TF_P_Purchase>(QStringLiteral("TF_P_Purchase"), true);
}

} // namespace Nav
