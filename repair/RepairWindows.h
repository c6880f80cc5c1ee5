#pragma once
// Registers the repair windows (appkit/WindowRegistry.h): the repair order "TF_wx_wxd", the service
// picker "TF_SelectItems", the service item editor "TF_SetItemsAdd", the quotation
// "TF_wx_Quotations" and the quotation query "TF_wx_QuotationsCX". The program entry calls it once,
// after the shell's.

namespace Nav {

void RegisterRepairWindows();

} // namespace Nav
