#include "members/MembersWindows.h"

#include "appkit/WindowRegistry.h"
#include "members/TF_Member.h"
#include "members/remind/TF_Remind.h"
#include "members/sms/TF_SMS.h"

namespace Nav {

void RegisterMembersWindows()
{
    RegisterWindowClass<TF_Member>(QStringLiteral("TF_Member"), true);
    RegisterWindowClass<TF_SMS>(QStringLiteral("TF_SMS"), false);
    RegisterWindowClass<TF_Remind>(QStringLiteral("TF_Remind"), false);
}

} // namespace Nav
