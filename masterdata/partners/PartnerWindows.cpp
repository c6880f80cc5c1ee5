// The windows of the customers and suppliers, by name.
#include "masterdata/MasterdataWindows.h"

#include "appkit/WindowRegistry.h"
#include "masterdata/partners/TF_Set_Customer.h"
#include "masterdata/partners/TF_Set_CustomerAdd.h"
#include "masterdata/partners/TF_Set_Provide.h"
#include "masterdata/partners/TF_Set_ProvideAdd.h"

namespace Nav {

// Ties the class names by which windows are opened to their classes, lists with true and editors
// with false. The strings must match what callers pass, such as "TF_Set_CustomerAdd", or the
// window is not found.
void RegisterPartnerWindows()
{
    RegisterWindowClass<TF_Set_Customer>(QStringLiteral("TF_Set_Customer"), true);
    RegisterWindowClass<TF_Set_Provide>(QStringLiteral("TF_Set_Provide"), true);
    RegisterWindowClass<TF_Set_CustomerAdd>(QStringLiteral("TF_Set_CustomerAdd"), false);
    RegisterWindowClass<TF_Set_ProvideAdd>(QStringLiteral("TF_Set_ProvideAdd"), false);
}

} // namespace Nav
