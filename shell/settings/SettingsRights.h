#pragma once
// The rights that the settings windows test, by their place in the rights catalogue
// (group "系统设置" = U_Setup, group "其它操作" = U_Other), and the two tests every guard
// uses. A right is denied only by a "0" at its position; a position beyond the end of the
// operator's string allows it.

#include <QString>

class QWidget;

namespace SettingsRights {

struct Right {
    int group;      // 1 U_Setup ... 7 U_Member (UserRights index)
    int position;   // 1-based place in the group's string
};

inline constexpr int kSetup = 1;
inline constexpr int kOther = 6;

inline constexpr Right Backup{kSetup, 12};        // "数据库备份"
inline constexpr Right Restore{kSetup, 13};       // "数据库恢复"
inline constexpr Right ReportDesign{kSetup, 14};  // "报表设置"
inline constexpr Right Company{kSetup, 15};       // "设置本单位信息"
inline constexpr Right LogView{kSetup, 16};       // "查看日志"
inline constexpr Right LogDelete{kSetup, 17};     // "删除日志"
inline constexpr Right Parameters{kSetup, 18};    // "参数设置"
inline constexpr Right Initialise{kSetup, 19};    // "系统初始化"
inline constexpr Right OpeningStock{kSetup, 20};  // "期初建帐"
inline constexpr Right Settlement{kSetup, 21};    // "付款方式设置"
inline constexpr Right PriceTable{kOther, 12};    // "商品调价"
inline constexpr Right AccountSets{kOther, 13};   // "账套管理"

// True unless the logged-in operator's string holds "0" at the right's position.
bool Has(Right right);
// Has(); when denied, shows the permission-denied box modally and returns false.
bool Check(Right right, QWidget* parent = nullptr);

} // namespace SettingsRights
