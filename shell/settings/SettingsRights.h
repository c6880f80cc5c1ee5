#pragma once
// The rights that the settings windows test, from the rights catalogue (group "系统设置" =
// U_Setup, group "其它操作" = U_Other). A right is denied only by a "0" at its position;
// a position beyond the end of the operator's string allows it.

#include "appkit/auth/CheckRight.h"

class QWidget;

namespace SettingsRights {

using Right = RightId;

inline constexpr Right Backup = ::Right::Setup_Backup;             // 12 "数据库备份"
inline constexpr Right Restore = ::Right::Setup_Restore;           // 13 "数据库恢复"
inline constexpr Right ReportDesign = ::Right::Setup_ReportDesign; // 14 "报表设置"
inline constexpr Right Company = ::Right::Setup_Company;           // 15 "设置本单位信息"
inline constexpr Right LogView = ::Right::Setup_LogView;           // 16 "查看日志"
inline constexpr Right LogDelete = ::Right::Setup_LogDelete;       // 17 "删除日志"
inline constexpr Right Parameters = ::Right::Setup_Parameters;     // 18 "参数设置"
inline constexpr Right Initialise = ::Right::Setup_Initialise;     // 19 "系统初始化"
inline constexpr Right OpeningStock = ::Right::Setup_OpeningStock; // 20 "期初建帐"
inline constexpr Right Settlement = ::Right::Setup_Settlement;     // 21 "付款方式设置"
inline constexpr Right PriceTable = ::Right::Other_PriceTable;     // U_Other 12 "商品调价"
inline constexpr Right AccountSets = ::Right::Other_AccountSets;   // U_Other 13 "账套管理"

// True unless the logged-in operator's string holds "0" at the right's position.
inline bool Has(Right right)
{
    return HasRight(right);
}
// Has(); when denied, shows the permission-denied box TF_Popedom modally and returns false.
inline bool Check(Right right, QWidget* parent = nullptr)
{
    return CheckRight(right, parent);
}

} // namespace SettingsRights
