#include "sales/SalesWindows.h"

#include "appkit/WindowRegistry.h"
#include "sales/promo/TF_cxfa.h"

namespace Nav {

void RegisterSalesWindows()
{
    RegisterWindowClass<TF_cxfa>(QStringLiteral("TF_cxfa"), true);
}

} // namespace Nav
