#include "members/MembersWindows.h"

namespace Nav {

void RegisterMembersWindows()
{
}

} // namespace Nav
