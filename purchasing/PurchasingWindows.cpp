/*
 * Ties the five purchasing window classes to name strings equal to their class names, with the
 * same flag throughout; type and string are written separately, so renaming a class leaves its
 * string unchanged.
 */
#include "purchasing/PurchasingWindows.h"

#include "appkit/WindowRegistry.h"
#include "purchasing/TF_FK.h"
#include "purchasing/TF_P_Purchase.h"
#include "purchasing/TF_P_RKTH.h"
#include "purchasing/TF_P_TH.h"
#include "purchasing/TF_p_DD.h"

namespace Nav {

void RegisterPurchasingWindows()
{
    RegisterWindowClass<TF_FK>(QStringLiteral("TF_FK"), true);
    RegisterWindowClass<TF_P_Purchase>(QStringLiteral("TF_P_Purchase"), true);
    RegisterWindowClass<TF_P_RKTH>(QStringLiteral("TF_P_RKTH"), true);
    RegisterWindowClass<TF_P_TH>(QStringLiteral("TF_P_TH"), true);
    RegisterWindowClass<TF_p_DD>(QStringLiteral("TF_p_DD"), true);
}

} // namespace Nav
