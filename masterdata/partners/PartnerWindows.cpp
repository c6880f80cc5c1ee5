// The windows of the customers and suppliers, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"

namespace Nav {

void RegisterPartnerWindows()
{
}

} // namespace Nav
