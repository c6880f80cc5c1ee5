// The windows of the goods list and goods editor, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"
#include "masterdata/goods/TF_Part.h"
#include "masterdata/goods/TF_PartBasic.h"

namespace Nav {

void RegisterGoodsWindows()
{
    // "商品设置": the goods list, docked as "F_Part".
    RegisterWindowClass<TF_Part>(QStringLiteral("TF_Part"), true);
    // The goods editor; the incoming goods picker opens it with Tag 1.
    RegisterWindowClass<TF_PartBasic>(QStringLiteral("TF_PartBasic"), false);
}

} // namespace Nav
