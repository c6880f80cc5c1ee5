#include "members/MembersWindows.h"

#include "appkit/WindowRegistry.h"
#include "members/TF_Member.h"
#include "members/cards/TF_ic.h"
#include "members/remind/TF_Remind.h"
#include "members/sms/TF_SMS.h"

namespace Nav {

void RegisterMembersWindows()
{
    RegisterWindowClass<TF_Member>(QStringLiteral("TF_Member"), true);
    // "会员IC卡设置" of the menu and the member navigation.
    RegisterWindowClass<TF_ic>(QStringLiteral("TF_ic"), false);
    RegisterWindowClass<TF_SMS>(QStringLiteral("TF_SMS"), false);
    RegisterWindowClass<TF_Remind>(QStringLiteral("TF_Remind"), false);
}

} // namespace Nav
