#include "sales/SalesWindows.h"

namespace Nav {

void RegisterSalesWindows()
{
}

} // namespace Nav
