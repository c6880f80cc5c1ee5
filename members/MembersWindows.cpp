#include "members/MembersWindows.h"

#include "appkit/WindowRegistry.h"
#include "members/TF_Member.h"

namespace Nav {

void RegisterMembersWindows()
{
    RegisterWindowClass<TF_Member>(QStringLiteral("TF_Member"), true);
}

} // namespace Nav
