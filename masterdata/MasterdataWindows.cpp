/*
 * Runs the four area registrations in turn, so one call covers them.
 */
#include "masterdata/MasterdataWindows.h"

namespace Nav {

void RegisterMasterdataWindows()
{
    RegisterGoodsWindows();
    RegisterGoodsAdminWindows();
    RegisterPartnerWindows();
    RegisterStaffWindows();
}

} // namespace Nav
