/*
 * Expands one macro list into the compile-time forms of the operator rights: the named constants
 * in namespace Right and the array kAll. RightsCatalogue.cpp expands the same list again into the
 * run-time tables behind the functions declared at the end. A RightId is the value that passes
 * between them: its group picks the rights string, its position the character in it. The
 * static_assert over kAll stops the build when the list is out of order, which is why the run-time
 * lookups can index by position without searching.
 */
#pragma once
// The rights catalogue: every right an operator can be granted, as data.
//
// An operator holds eight rights strings (columns of Users), one per group below. The
// character at position p (counting from 1) of a group's string belongs to the p-th right
// of that group; "0" denies it. The grant dialog shows the groups and rights in this order
// and saves exactly one "1" or "0" per right.
//
// Screens name a right by its constant, never by a bare number:
//     if (!CheckRight(Right::Setup_Operators, this)) return;
//
// Adding a right: append one line at the END of its group in YY_RIGHTS_CATALOGUE with the
// next position (positions never move, strings already saved depend on them; the build
// checks that each group counts 1, 2, 3, ... without gaps). The constant Right::<Group>_<Name>
// and the grant dialog entry follow from that line. Strings saved before the right existed
// are shorter, and a position beyond the end of a string allows the right.

#include <QString>
#include <QVector>

// The numbers serve as indexes: HasRight reads UserRights[group], Catalogue() fills byGroup[group]
// and RightGroupInfo reads its table at group - 1. Renumbering a group would pair it with the
// string, column and caption of another one. The enumerator names matter too, because the
// catalogue macros paste them into RightGroup::group and into constants such as Setup_Operators.
enum class RightGroup : int {
    // Counting starts at 1, which leaves 0 free to mean "no group": HasRight refuses it, and
    // IsWellFormed uses it as the state before the first entry.
    Setup = 1,    // U_Setup    "系统设置"
    Purchase = 2, // U_Purchase "商品进货"
    // The longest group, with 32 positions. The 65 characters of AdminRightsString therefore cover
    // every back-office group with room for new rights.
    Sale = 3,     // U_Sale     "商品销售"
    Kc = 4,       // U_Kc       "库存管理"
    Money = 5,    // U_Money    "钱流管理"
    Other = 6,    // U_Other    "其它操作"
    Member = 7,   // U_Member   "会员管理"
    // LoadOperatorRights stops before this group: it clears UserRights[8] and does not read the
    // column.
    POS = 8,      // U_POS      "操作权限" (front office; used by the counter program)
};

// Lower bound of the range tests and of the login's loops; it must equal the first enumerator.
// IsWellFormed does not use it, but requires 1 as the first group by starting its count at 0.
inline constexpr int kFirstRightGroup = 1;
// LoadOperatorRights fills groups 1 up to this one from the Users row, so the back-office groups
// have to stay contiguous. Raising it also means naming the new column in that function's select,
// because the loop fetches each column by name.
inline constexpr int kLastBackOfficeGroup = 7;
// Upper bound in HasRight and ValidGroup, the highest index of byGroup, and the group on which
// IsWellFormed must end. If lines of a ninth group were added without raising it, the check would
// end on 9 instead of 8 and stop the build. The table of groups in Catalogue() is written by hand
// and needs its own new row, which the build check does not cover.
inline constexpr int kLastRightGroup = 8;

// An aggregate with constexpr members, so that constants and kAll are compile-time values and an
// id can be passed by value at little cost. Nothing checks the pair when it is built:
// {RightGroup::Money, 11} compiles although that group has ten rights. FindRight returns nullptr
// for it, while HasRight sees a position beyond the end of a ten-character string and allows it.
struct RightId {
    RightGroup group;
    // Code that indexes a string or vector has to subtract 1. Sale_SheetPrice has position 2, so
    // HasRight looks at index 1, and the string "101" denies it.
    int position; // 1-based place in the group's string
    // A scoped enum does not convert to int by itself; this gives the number needed for indexing
    // and for the arithmetic in IsWellFormed. For Right::Kc_StockAlarm it is 4.
    constexpr int Group() const { return static_cast<int>(group); }
    // Equality needs both members to match, because a position means nothing without its group:
    // Purchase_Query and Sale_Query both have position 5 and are still different rights. The
    // compiler derives != from this operator. There is no ordering, so an id cannot be a key of a
    // sorted container without a comparison of its own.
    constexpr bool operator==(const RightId&) const = default;
};

// X(group, position, name, caption)
#define YY_RIGHTS_CATALOGUE(X)                                                                                         \
    X(Setup, 1, GoodsView, "查看商品信息")                                                                             \
    X(Setup, 2, GoodsAdd, "添加商品")                                                                                  \
    X(Setup, 3, GoodsEdit, "修改商品")                                                                                 \
    X(Setup, 4, GoodsDelete, "删除商品")                                                                               \
    X(Setup, 5, GoodsBulkPrice, "批量调价")                                                                            \
    X(Setup, 6, GoodsExportPrint, "导出、打印商品信息")                                                                \
    X(Setup, 7, Suppliers, "供货商设置")                                                                               \
    X(Setup, 8, Customers, "客户设置")                                                                                 \
    X(Setup, 9, Warehouses, "仓库设置")                                                                                \
    X(Setup, 10, Employees, "员工设置")                                                                                \
    X(Setup, 11, Operators, "操作员设置")                                                                              \
    X(Setup, 12, Backup, "数据库备份")                                                                                 \
    X(Setup, 13, Restore, "数据库恢复")                                                                                \
    X(Setup, 14, ReportDesign, "报表设置")                                                                             \
    X(Setup, 15, Company, "设置本单位信息")                                                                            \
    X(Setup, 16, LogView, "查看日志")                                                                                  \
    X(Setup, 17, LogDelete, "删除日志")                                                                                \
    X(Setup, 18, Parameters, "参数设置")                                                                               \
    X(Setup, 19, Initialise, "系统初始化")                                                                             \
    X(Setup, 20, OpeningStock, "期初建帐")                                                                             \
    X(Setup, 21, Settlement, "付款方式设置")                                                                           \
    X(Setup, 22, ServiceItems, "维修项目设置")                                                                         \
    X(Purchase, 1, ReceiptAdd, "添加进货单")                                                                           \
    X(Purchase, 2, ReceiptPrice, "进货时修改进货价")                                                                   \
    X(Purchase, 3, ReturnAdd, "添加退货单")                                                                            \
    X(Purchase, 4, ReturnPrice, "退货时修改退货价")                                                                    \
    X(Purchase, 5, Query, "进退货查询")                                                                                \
    X(Purchase, 6, PaymentAnalysis, "查询付款分析")                                                                    \
    X(Purchase, 7, PaymentAdd, "添加付款单")                                                                           \
    X(Purchase, 8, ReceiptSave, "保存进货单(无该权限时只能临时保存进货单)")                                            \
    X(Purchase, 9, ReceiptPendingOpen, "选择临时进货单")                                                               \
    X(Purchase, 10, ReturnSave, "保存退货单(无该权限时只能临时保存退货单)")                                            \
    X(Purchase, 11, ReturnPendingOpen, "选择临时退货单")                                                               \
    X(Purchase, 12, OrderAdd, "添加采购订单")                                                                          \
    X(Purchase, 13, OrderEdit, "修改、删除采购订单")                                                                   \
    X(Purchase, 14, OrderImport, "进货时导入订单")                                                                     \
    X(Purchase, 15, OrderQuery, "查询采购订单")                                                                        \
    X(Purchase, 16, Unpost, "反结账")                                                                                  \
    X(Purchase, 17, DocumentDelete, "删除单据")                                                                        \
    X(Purchase, 18, Summary, "采购汇总表")                                                                             \
    X(Purchase, 19, SupplierGoodsSales, "供货商商品销售查询")                                                          \
    X(Purchase, 20, SupplierEvents, "供货商事件跟踪")                                                                  \
    X(Purchase, 21, PriceAnalysis, "商品进价分析")                                                                     \
    X(Purchase, 22, MonthAnalysis, "商品进货月分析")                                                                   \
    X(Purchase, 23, DateChange, "修改进货单退货单日期")                                                                \
    X(Sale, 1, SheetAdd, "添加销售单")                                                                                 \
    X(Sale, 2, SheetPrice, "销售时修改销售价")                                                                         \
    X(Sale, 3, ReturnAdd, "添加销售退货单")                                                                            \
    X(Sale, 4, ReturnPrice, "退货时修改退货价")                                                                        \
    X(Sale, 5, Query, "销售查询")                                                                                      \
    X(Sale, 6, ReceiptAnalysis, "查询收款分析")                                                                        \
    X(Sale, 7, ReceiptAdd, "添加收款单")                                                                               \
    X(Sale, 8, Commission, "员工提成统计")                                                                             \
    X(Sale, 9, SheetSave, "保存销售单(无该权限时只能临时保存销售单)")                                                  \
    X(Sale, 10, SheetPendingOpen, "选择临时销售单")                                                                    \
    X(Sale, 11, ReturnSave, "保存销售退货单(无该权限时只能临时保存退货单)")                                            \
    X(Sale, 12, ReturnPendingOpen, "选择临时退货单")                                                                   \
    X(Sale, 13, Exchange, "销售换货")                                                                                  \
    X(Sale, 14, ExchangePrice, "销售换货时修改单价")                                                                   \
    X(Sale, 15, OrderAdd, "添加销售订单")                                                                              \
    X(Sale, 16, OrderEdit, "修改、删除销售订单")                                                                       \
    X(Sale, 17, OrderImport, "销售时导入订单")                                                                         \
    X(Sale, 18, OrderQuery, "查询销售订单")                                                                            \
    X(Sale, 19, Unpost, "反结账")                                                                                      \
    X(Sale, 20, Promotion, "促销方案")                                                                                 \
    X(Sale, 21, DocumentDelete, "删除单据")                                                                            \
    X(Sale, 22, Summary, "销售汇总报表")                                                                               \
    X(Sale, 23, GoodsTracking, "商品销售跟踪分析")                                                                     \
    X(Sale, 24, CustomerTracking, "客户销售跟踪分析")                                                                  \
    X(Sale, 25, CustomerRanking, "客户消费能力排行")                                                                   \
    X(Sale, 26, SlowGoods, "滞销商品查询")                                                                             \
    X(Sale, 27, EmployeeSales, "员工销售能力和提成")                                                                   \
    X(Sale, 28, CustomerEvents, "客户事件跟踪")                                                                        \
    X(Sale, 29, Daily, "销售日报")                                                                                     \
    X(Sale, 30, Monthly, "销售月报")                                                                                   \
    X(Sale, 31, GoodsMonthAnalysis, "商品销售月分析")                                                                  \
    X(Sale, 32, DateChange, "修改销售单退货单日期")                                                                    \
    X(Kc, 1, TransferAdd, "添加库存调拔")                                                                              \
    X(Kc, 2, LossAdd, "添加商品报损")                                                                                  \
    X(Kc, 3, OverflowAdd, "添加商品报溢")                                                                              \
    X(Kc, 4, StocktakeAdd, "录入库存盘点")                                                                             \
    X(Kc, 5, StocktakeCorrect, "盘点时修正库存")                                                                       \
    X(Kc, 6, TransferQuery, "库存调拨查询")                                                                            \
    X(Kc, 7, LossOverflowQuery, "报损报溢查询")                                                                        \
    X(Kc, 8, StockAlarm, "库存报警")                                                                                   \
    X(Kc, 9, Split, "拆分商品")                                                                                        \
    X(Kc, 10, Bundle, "捆绑商品")                                                                                      \
    X(Kc, 11, StockQuery, "库存综合查询")                                                                              \
    X(Kc, 12, ExpiryQuery, "有效期查询")                                                                               \
    X(Kc, 13, Distribution, "库存分布情况")                                                                            \
    X(Kc, 14, InOutSummary, "进销存变动情况")                                                                          \
    X(Kc, 15, GoodsMovement, "商品变动情况")                                                                           \
    X(Kc, 16, StockQueryCost, "库存综合查询显示成本")                                                                  \
    X(Kc, 17, DateChange, "修改单据日期")                                                                              \
    X(Kc, 18, LotRepair, "批号及有效期修复")                                                                           \
    X(Kc, 19, Quotation, "维修估价单")                                                                                 \
    X(Kc, 20, RepairOrder, "维修单")                                                                                   \
    X(Kc, 21, RepairPartPrice, "维修单修改配件单价")                                                                   \
    X(Kc, 22, RepairLabourFee, "维修单修改工时费")                                                                     \
    X(Kc, 23, RepairQuery, "维修查询")                                                                                 \
    X(Kc, 24, QuotationQuery, "估价单查询")                                                                            \
    X(Kc, 25, QuotationDelete, "删除估价单")                                                                           \
    X(Money, 1, Expense, "费用支出操作")                                                                               \
    X(Money, 2, OtherIncome, "其它收入操作")                                                                           \
    X(Money, 3, CashBank, "现金银行操作")                                                                              \
    X(Money, 4, Overview, "经营情况表查询")                                                                            \
    X(Money, 5, ExpenseEdit, "修改费用支出")                                                                           \
    X(Money, 6, ExpenseDelete, "删除费用支出")                                                                         \
    X(Money, 7, IncomeEdit, "修改其它收入")                                                                            \
    X(Money, 8, IncomeDelete, "删除其它收入")                                                                          \
    X(Money, 9, CashBankEdit, "修改出入款")                                                                            \
    X(Money, 10, CashBankDelete, "删除出入款")                                                                         \
    X(Other, 1, BusinessHistory, "经营历程查询")                                                                       \
    X(Other, 2, RedReversal, "红冲单据")                                                                               \
    X(Other, 3, StockStatus, "库存状况查询")                                                                           \
    X(Other, 4, StockExportPrint, "导出、打印库存信息")                                                                \
    X(Other, 5, AverageCost, "调整商品均价")                                                                           \
    X(Other, 6, BusinessReport, "营业报表查询")                                                                        \
    X(Other, 7, BusinessReportExport, "导出、打印营业报表")                                                            \
    X(Other, 8, SalesRanking, "销售排行查询")                                                                          \
    X(Other, 9, GridColumns, "设置表格显示列")                                                                         \
    X(Other, 10, MemberPayments, "会员交费统计")                                                                       \
    X(Other, 11, MemberSpending, "会员消费统计")                                                                       \
    X(Other, 12, PriceTable, "商品调价")                                                                               \
    X(Other, 13, AccountSets, "账套管理")                                                                              \
    X(Member, 1, Types, "会员类型设置")                                                                                \
    X(Member, 2, PointsScheme, "会员积分方案")                                                                         \
    X(Member, 3, Add, "增加会员")                                                                                      \
    X(Member, 4, Edit, "修改会员")                                                                                     \
    X(Member, 5, Delete, "删除会员")                                                                                   \
    X(Member, 6, ImportExportPrint, "导入导出打印会员")                                                                \
    X(Member, 7, StoredValue, "会员储值管理")                                                                          \
    X(Member, 8, Points, "会员积分管理")                                                                               \
    X(Member, 9, CardChange, "会员换卡")                                                                               \
    X(Member, 10, SalesTracking, "会员销售跟踪分析")                                                                   \
    X(Member, 11, Spending, "会员消费统计")                                                                            \
    X(POS, 1, Price, "修改单价")                                                                                       \
    X(POS, 2, Discount, "修改折扣率")                                                                                  \
    X(POS, 3, SaleMode, "改变销售方式")                                                                                \
    X(POS, 4, Warehouse, "选择仓库")                                                                                   \
    X(POS, 5, ReceiptSetup, "小票设置")                                                                                \
    X(POS, 6, CheckoutDiscount, "结帐时输入优惠金额")                                                                  \
    X(POS, 7, ReceiptReprint, "补打小票")                                                                              \
    X(POS, 8, ShiftSales, "查看当班销售")                                                                              \
    X(POS, 9, ShiftHandover, "操作员交班")                                                                             \
    X(POS, 10, Return, "药品退货")

// Right::Setup_GoodsView, Right::Sale_SheetSave, ...
namespace Right {
// The line X(Setup, 11, Operators, ...) becomes the constant Setup_Operators{RightGroup::Setup,
// 11}. The group prefix keeps names apart that occur in several groups, such as Query or
// DateChange; using a name twice within one group is a redefinition and does not compile. The
// caption is dropped here. Being inline, each constant is one object shared by all source files
// that include the header.
#define YY_RIGHT_CONSTANT(group, position, name, caption)                                                              \
    inline constexpr RightId group##_##name{RightGroup::group, position};
// Each expansion brings its own semicolon, so none follows here. The helper macro is undefined
// right afterwards and does not reach the including files, but YY_RIGHTS_CATALOGUE has to stay
// defined, because kAll below and Catalogue() in the source file expand it again.
YY_RIGHTS_CATALOGUE(YY_RIGHT_CONSTANT)
#undef YY_RIGHT_CONSTANT
} // namespace Right

namespace rights_detail {
// The ids alone, in the order of the list, for the check at compile time. The run-time tables
// cannot serve for that, since they hold QString and QVector objects that are built only when the
// program runs. The array takes its size from the expansion, so a new catalogue line is checked
// without any change here.
inline constexpr RightId kAll[] = {
#define YY_RIGHT_ENTRY(group, position, name, caption) RightId{RightGroup::group, position},
    YY_RIGHTS_CATALOGUE(YY_RIGHT_ENTRY)
#undef YY_RIGHT_ENTRY
};

// Groups appear in order, each group's positions run 1, 2, 3, ... without gaps.
constexpr bool IsWellFormed()
{
    // No entry has group 0, so the very first one takes the branch for a new group and must be
    // group 1.
    int group = 0;
    // The position that the coming entry has to carry.
    int next = 1;
    // One pass is enough. For example, Setup 22 leaves next at 23; Purchase 1 then moves group
    // from 1 to 2 and sets next back to 1, which matches its position, and next becomes 2.
    for (const RightId& r : kAll) {
        if (r.Group() != group) {
            // Only the directly following group is accepted. A Sale line straight after Setup
            // gives 3 where 2 is needed, so a group left out is noticed. A Setup line placed after
            // the Purchase lines gives 1 where 3 is needed, so a group cannot be continued further
            // down.
            if (r.Group() != group + 1) return false;
            group = r.Group();
            next = 1;
        }
        // Catches gaps and repeats alike: after Money 10 the next position is 11, so a line
        // numbered 12 or a second 10 fails. Without this test FindRight, which takes the entry at
        // index position - 1, could return the caption and key of a different right.
        if (r.position != next) return false;
        ++next;
    }
    // The loop alone cannot notice groups missing at the end. Without the POS lines it would
    // finish normally with group at 7, and this comparison is what fails.
    return group == kLastRightGroup;
}
// Evaluated by the compiler in each source file that includes the header, at no cost at run time.
// It proves order and numbering only: swapping two lines and renumbering them still passes, yet it
// would exchange the meaning of two characters in the strings already saved. Keeping the old
// positions therefore remains the duty of whoever edits the list.
static_assert(IsWellFormed(), "rights catalogue: groups out of order or a position skipped or repeated");
} // namespace rights_detail

// The run-time form of one catalogue line. Catalogue() stores each right twice, once in the full
// list and once in the list of its group, both from the same line. Callers get const references or
// pointers to these entries and need not copy or free them.
struct RightDef {
    // The entry sits at index id.position - 1 of RightsOf(id.group), so Kc_Split, position 9, is
    // at index 8.
    RightId id;
    // Decoded with QString::fromUtf8 from a narrow literal, so the literals must reach the program
    // as UTF-8 or the captions come out garbled. A caption does not identify a right:
    // Purchase_Unpost and Sale_Unpost share theirs.
    QString caption; // as the grant dialog shows it
    // Made by the preprocessor from the group and the name, so it is unique like the constant, and
    // renaming the constant changes it too. Anything that keeps keys outside the program would
    // then hold the old spelling.
    QString key;     // "Setup_GoodsView": the constant's name, for logs and tests
};

// Unlike the rights, these rows are not generated from the macro list but written out in
// Catalogue(). They must follow the order of RightGroup, because RightGroupInfo picks a row by its
// place and does not look at the group member.
struct RightGroupDef {
    // Repeats the place of the row, so that code walking RightGroups() can pass it straight on to
    // RightsOf or RightCount.
    RightGroup group;
    // LoadOperatorRights passes this to FieldByName, so for groups 1 to 7 it has to name a column
    // listed in that function's select.
    QString column;  // the Users column holding the group's string
    QString caption; // the group node of the grant dialog
    // True for POS alone. It draws the same line as kLastBackOfficeGroup, and the two have to be
    // changed together.
    bool frontOffice = false;
};

// The eight groups in order (index 0 is group 1).
const QVector<RightGroupDef>& RightGroups();
// This does not report a bad group: a number outside 1 to 8 cast to RightGroup gets the Setup row,
// where RightsOf gives an empty list and RightCount gives 0. A caller whose number comes from
// elsewhere has to test the range first, or it would work with the column U_Setup by mistake.
const RightGroupDef& RightGroupInfo(RightGroup group);
// The rights of one group in position order.
const QVector<RightDef>& RightsOf(RightGroup group);
// The number of rights of a group (the length of a string the grant dialog saves).
int RightCount(RightGroup group);
// The whole catalogue, group by group.
const QVector<RightDef>& AllRights();
// The catalogue entry of a right; nullptr when the catalogue has no right there.
const RightDef* FindRight(RightId id);
// A string of the group's length with every right denied ("000...").
QString DeniedRightsString(RightGroup group);
