// The windows of the goods import, price adjustment, price table and opening stock, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"

namespace Nav {

void RegisterGoodsAdminWindows()
{
}

} // namespace Nav
