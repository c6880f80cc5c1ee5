#include "purchasing/PurchasingWindows.h"

namespace Nav {

void RegisterPurchasingWindows()
{
}

} // namespace Nav
