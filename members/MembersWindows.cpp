/*
 * Enters the window classes of the members area in the window registry, each under a text name and
 * with a flag that is false for the card, SMS and reminder windows and true for the others.
 */
#include "members/MembersWindows.h"

#include "appkit/WindowRegistry.h"
#include "members/TF_Member.h"
#include "members/TF_member_docked.h"
#include "members/cards/TF_ic.h"
#include "members/remind/TF_Remind.h"
#include "members/sms/TF_SMS.h"
#include "members/tracking/TF_hygztj.h"

namespace Nav {

// The compiler checks the class but not the text beside it, so a misspelt name still builds.
void RegisterMembersWindows()
{
    RegisterWindowClass<TF_Member>(QStringLiteral("TF_Member"), true);
    // The member navigation's docked pages and the member statistics.
    RegisterWindowClass<TF_member_hycz>(QStringLiteral("TF_member_hycz"), true);
    RegisterWindowClass<TF_member_hyjf>(QStringLiteral("TF_member_hyjf"), true);
    RegisterWindowClass<TF_member_hylx>(QStringLiteral("TF_member_hylx"), true);
    RegisterWindowClass<TF_member_jffa>(QStringLiteral("TF_member_jffa"), true);
    RegisterWindowClass<TF_hygztj>(QStringLiteral("TF_hygztj"), true);
    RegisterWindowClass<TF_MemberXF>(QStringLiteral("TF_MemberXF"), true);
    // "会员IC卡设置" of the menu and the member navigation.
    RegisterWindowClass<TF_ic>(QStringLiteral("TF_ic"), false);
    RegisterWindowClass<TF_SMS>(QStringLiteral("TF_SMS"), false);
    RegisterWindowClass<TF_Remind>(QStringLiteral("TF_Remind"), false);
}

} // namespace Nav
