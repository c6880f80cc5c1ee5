// The windows of the goods list and goods editor, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"

namespace Nav {

void RegisterGoodsWindows()
{
}

} // namespace Nav
