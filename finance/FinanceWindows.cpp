/*
 * Enters the finance windows in the window registry, each class paired with the name under which
 * it is opened. The analysis windows are added through their own function, called from here.
 */
#include "finance/FinanceWindows.h"

#include "appkit/WindowRegistry.h"
#include "finance/TF_Money_Jyqk.h"
#include "finance/TF_Money_Out.h"
#include "finance/TF_Money_OutAdd.h"
#include "finance/TF_Money_Yh.h"
#include "finance/TF_jb.h"
#include "finance/TF_yybb.h"
#include "finance/analysis/Reports.h"
#include "finance/commission/CommissionWindows.h"
#include "finance/TFzhcx.h"

namespace Nav {

// The name strings are what callers look up, so renaming a class must leave its string alone or
// change it together with its users. A class missing here cannot be opened by name.
void RegisterFinanceWindows()
{
    RegisterWindowClass<TF_Money_Out>(QStringLiteral("TF_Money_Out"), false);
    RegisterWindowClass<TF_Money_In>(QStringLiteral("TF_Money_In"), false);
    RegisterWindowClass<TF_Money_OutAdd>(QStringLiteral("TF_Money_OutAdd"), false);
    RegisterWindowClass<TF_Money_InAdd>(QStringLiteral("TF_Money_InAdd"), false);
    RegisterWindowClass<TF_Money_Yh>(QStringLiteral("TF_Money_Yh"), false);
    RegisterWindowClass<TF_Money_Yh_Zz>(QStringLiteral("TF_Money_Yh_Zz"), false);
    RegisterWindowClass<TF_Money_Jyqk>(QStringLiteral("TF_Money_Jyqk"), false);
    RegisterWindowClass<TF_jb>(QStringLiteral("TF_jb"), true);
    // The registered name leaves out the namespace, here and for TF_tcmx.
    RegisterWindowClass<finance::TF_ygtctj>(QStringLiteral("TF_ygtctj"), true);
    RegisterWindowClass<finance::TF_tcmx>(QStringLiteral("TF_tcmx"), false);
    RegisterWindowClass<TF_yybb>(QStringLiteral("TF_yybb"), true);
    RegisterWindowClass<TF_yybb_sms>(QStringLiteral("TF_yybb_sms"), false);
    analysis::RegisterAnalysisWindows();
    RegisterWindowClass<TFzhcx>(QStringLiteral("TFzhcx"), true);
}

} // namespace Nav
