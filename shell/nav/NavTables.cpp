/*
 * Holds the fixed tables that drive navigation: the commands behind tiles, links, toolbar buttons
 * and menu items, the nine pages, the menu titles and the operations offered as shortcuts. A
 * command row either describes its own action or forwards with Runs to the row that does, so a
 * right or a window is stated once for all controls that share it. Rows refer to each other by a
 * key and a control name, plain text that the compiler does not check. Each accessor builds its
 * table on the first call and then hands out a reference to that same constant object.
 */
#include "shell/nav/NavTables.h"

#include "core/dm/Globals.h"
#include "shell/nav/FormPrepare.h"
#include "shell/nav/Navigator.h"

#include <QDateTime>

namespace Nav {

namespace {

using R = RightId;
namespace P = FormPrepare;

// The lists down to Q7and6 are the query names that command rows pass to Closes. They are shared
// because several rows need the same set: this one serves the promotion schemes, the member
// payments, the business report from two places, and the business history.
const QStringList Q1to2 = {QStringLiteral("ADOQuery1"), QStringLiteral("ADOQuery2")};
const QStringList Q1to3 = {QStringLiteral("ADOQuery1"), QStringLiteral("ADOQuery2"), QStringLiteral("ADOQuery3")};
// The longer lists are built by appending to the shorter ones, so their definitions must stay in
// this order: objects at file level are initialised from top to bottom, and a list moved above the
// one it extends would be built from a list that does not exist yet. A name added to Q1to3 also
// lands in Q1to4, Q1to5 and Q1to5and7.
const QStringList Q1to4 = Q1to3 + QStringList{QStringLiteral("ADOQuery4")};
const QStringList Q1to5 = Q1to4 + QStringList{QStringLiteral("ADOQuery5")};
// Gives 1, 2, 3, 4, 5 and 7: ADOQuery6 is left out. The rows that open TF_FK and TF_SK use it,
// whichever page they are on.
const QStringList Q1to5and7 = Q1to5 + QStringList{QStringLiteral("ADOQuery7")};
// A list of one name, kept apart from the chain above, so extending it changes only the rows that
// name Q1 themselves.
const QStringList Q1 = {QStringLiteral("ADOQuery1")};
// Runs downwards, 7, 6, 5, unlike the lists above. The member sales tracking and the sales
// rankings use it.
const QStringList Q7to5 = {QStringLiteral("ADOQuery7"), QStringLiteral("ADOQuery6"), QStringLiteral("ADOQuery5")};
const QStringList Q7and6 = {QStringLiteral("ADOQuery7"), QStringLiteral("ADOQuery6")};

// Turns the global text LoginTime into a date and time for the first picker of the shift-change
// window TF_jb. The text must fit the pattern exactly, with dashes, a space and seconds; otherwise
// Qt returns an invalid QDateTime instead of raising an error, and that value is what the caller
// gets. MakeCommands passes the function itself, uncalled, so building the table does not read
// LoginTime on its own account.
QDateTime LoginDateTime()
{
    return QDateTime::fromString(LoginTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Makes the action of a "功能导航" menu row: a function that, given the navigator, brings one page
// forward and passes on the navigator's result. It is not P::ShowPage, which the table uses to
// prepare an opened window and which takes a control name and a page number.
Special ShowPage(const QString& instance)
{
    // The capture copies the string. The parameter is a reference to a temporary in the table
    // below, which is gone long before the menu item is clicked, so capturing by reference would
    // leave the action with a dangling name.
    return [instance](Navigator& nav) { return nav.ShowPage(instance); };
}

// Builds the command rows. A row starts with its page key, control name and caption; the chained
// calls add the right, the queries to close, the entry for the recent operations and the window
// with its way of opening. A Runs row leaves these to its target. For example the link Label4 of
// the purchasing page runs AdvShapeButton4 of the same page, which carries
// Purchase_PaymentAnalysis, closes Q1to5and7 and docks TF_FK. The target of a Runs is in each case
// a row with its own action, so one step always resolves it; keep it so when adding rows.
QVector<Command> MakeCommands()
{
    // Short names for the page keys keep the rows readable. They are references to the constants
    // in Key, not copies, and the same constants are used by the page and shortcut tables, which
    // is what lets a row be matched to its page.
    const QString& Pu = Key::Purchase;
    const QString& Sa = Key::Sale;
    // Four inventory links have a second name through Alias, for example Label1 is also
    // AdvShapeButton8. The menu items N37 to N40 and the shortcut catalogue use the second name,
    // and a recorded entry does too, so an alias cannot be dropped or renumbered without changing
    // those places. The recorded text is also separate from the caption: AdvShapeButton1 shows
    // "库存调拨" but records "库存调拔", the spelling the catalogue uses.
    const QString& Kc = Key::KC;
    const QString& Mo = Key::Money;
    // The main settings tiles, AdvShapeButton1 to AdvShapeButton8, hold their own actions and are
    // the targets of many rows on other pages and in the menu. The side tiles from AdvShapeButton9
    // on only forward, mostly to menu rows of the main window, so removing such a menu row would
    // leave a tile here without a target.
    const QString& Se = Key::Setup;
    // Six of the ten statistics tiles use RecentAs, which names a control on another page, so the
    // same operation gets one entry wherever it was started. AdvShapeButton1 here records the
    // purchasing page's AdvShapeButton3. The sales rankings record AdvShapeButton5 of the main
    // window, whose row runs AdvShapeButton8 of this page again; that row exists to give the entry
    // something to run, so the two belong together.
    const QString& Rb = Key::ReportBB;
    // A right belongs to the row, not to the window. TF_MemberXF opens with Member_Spending from
    // this page and with Other_MemberSpending from the statistics page, so changing who may open a
    // window means finding each row that names it. Label1 and Label2 open the same windows as
    // AdvShapeButton5 and AdvShapeButton6 under the same rights, and differ by a preparation that
    // selects page 1 of PageControl1.
    const QString& Hy = Key::Hygl;
    // The repair page is made of panels rather than shape buttons, hence the AdvPanel names. Its
    // AdvPanel4 opens TF_SK modally, while the sales and statistics pages dock the same window;
    // the right and the closed queries are the same in the three rows.
    const QString& Wx = Key::WX;
    // Rows under this key are the main window's own: either toolbar rows, marked Widget::Toolbar,
    // or menu rows, marked by InMenu. They are more than menu entries, since links and side tiles
    // of the pages run many of them: "采购汇总报表" on the purchasing page is only a pointer to P_cghz.
    const QString& F1 = Key::Form1;
    // Passed as the fourth argument of Cmd where a control is not an ordinary tile; rows that
    // leave it out take the default of Cmd. Each side tile in the table is a Runs row, a second
    // way to a command that lives elsewhere.
    const Widget Side = Widget::SideTile;
    // Unlike side tiles, links may hold their own action: those of the purchasing and sales pages
    // all forward, while the member page's links and several inventory links open their windows
    // themselves.
    const Widget Link = Widget::Link;

    // The menu titles are the only tie between a row and its menu, and MenuTitles() repeats the
    // same texts. Change both places together, or rows will name a menu that is not in that list.
    const QString mPurchase = QStringLiteral("商品进货");
    // In this menu N79 is a special case: its window class TFzhcx lacks the "TF_" start that the
    // other classes in the table have, and it is the one row that gives its form name outright, as
    // "Fzhcx".
    const QString mSale = QStringLiteral("商品销售");
    // KC_MX prepares its window after naming it: it replaces the window's caption and hides two
    // labels. The menu item itself says "药品变动情况", so the two texts differ on purpose of the table
    // and are set separately.
    const QString mKc = QStringLiteral("库存管理");
    const QString mMember = QStringLiteral("会员管理");
    const QString mMoney = QStringLiteral("钱流管理");
    // N64 is the one row marked Hidden. It still carries its right, its query list and its window
    // like the others.
    const QString mSetup = QStringLiteral("基本设置");
    // Two rows here call the navigator instead of opening a window. N74 passes a second function
    // to Does, which yields true only when the host has supplied startCompanion; N75 passes none.
    // N59 fills in the current user's name through a function, because the table is built once and
    // the user's name is not known to be final at that moment.
    const QString mOther = QStringLiteral("其它操作");
    // The rows of this menu pass ShowPage an instance name such as "F_KC1", which must equal the
    // first column of Pages(). The row's own name, here "NavKC", must equal the last column there.
    const QString mNav = NavigationMenuTitle;

    // clang-format off
    return {
    // Purchasing page ---------------------------------------------------------------------------
    Cmd(Pu, "AdvShapeButton1", "采购入库").Right(Right::Purchase_ReceiptAdd)
        .Recent("AdvShapeButton1", "采购进货").Docks("TF_P_Purchase", Placement::Centred),
    Cmd(Pu, "AdvShapeButton2", "采购退货").Right(Right::Purchase_ReturnAdd)
        .Recent("AdvShapeButton2", "采购退货").Docks("TF_P_TH", Placement::Centred),
    Cmd(Pu, "AdvShapeButton3", "进退货查询").Right(Right::Purchase_Query).Closes(Q1to5)
        .Recent("AdvShapeButton3", "进退货查询").Docks("TF_P_RKTH"),
    Cmd(Pu, "AdvShapeButton4", "付款分析").Right(Right::Purchase_PaymentAnalysis).Closes(Q1to5and7)
        .Recent("AdvShapeButton4", "付款分析").Docks("TF_FK"),
    Cmd(Pu, "AdvShapeButton9", "采购订单").Closes({"ADOCGDD"})
        .Recent("AdvShapeButton9", "采购订单").Docks("TF_p_DD", Placement::Centred),
    Cmd(Pu, "AdvShapeButton10", "库存状况", Side).Runs(F1, "AdvShapeButton3"),
    Cmd(Pu, "AdvShapeButton6", "商品设置", Side).Runs(Se, "AdvShapeButton1"),
    Cmd(Pu, "AdvShapeButton7", "供货商设置", Side).Runs(Se, "AdvShapeButton3"),
    Cmd(Pu, "AdvShapeButton8", "员工设置", Side).Runs(Se, "AdvShapeButton6"),
    Cmd(Pu, "Label3", "采购或退货查询", Link).Runs(Pu, "AdvShapeButton3"),
    Cmd(Pu, "Label4", "供货商往来账务", Link).Runs(Pu, "AdvShapeButton4"),
    Cmd(Pu, "Label1", "采购汇总报表", Link).Runs(F1, "P_cghz"),
    Cmd(Pu, "Label2", "供货商商品销售查询", Link).Runs(F1, "p_ghsspxs"),
    Cmd(Pu, "Label5", "供货商事件跟踪", Link).Runs(F1, "p_ghssjgz"),
    Cmd(Pu, "Label6", "药品进价分析", Link).Runs(F1, "p_jjfx"),
    Cmd(Pu, "Label7", "药品进货月分析", Link).Runs(F1, "p_jhyfx"),
    Cmd(Pu, "Label8", "经营历程", Link).Runs(F1, "N79"),

    // Sales page --------------------------------------------------------------------------------
    Cmd(Sa, "AdvShapeButton1", "商品销售").Right(Right::Sale_SheetAdd)
        .Recent("AdvShapeButton1", "商品销售").Docks("TF_S_XS", Placement::Centred),
    Cmd(Sa, "AdvShapeButton2", "销售退货").Right(Right::Sale_ReturnAdd)
        .Recent("AdvShapeButton2", "销售退货").Docks("TF_S_XSTH", Placement::Centred),
    Cmd(Sa, "AdvShapeButton3", "销售查询").Right(Right::Sale_Query).Closes(Q1to5)
        .Recent("AdvShapeButton3", "销售查询").Docks("TF_S_XS_TH"),
    Cmd(Sa, "AdvShapeButton4", "收款分析").Right(Right::Sale_ReceiptAnalysis).Closes(Q1to5and7)
        .Recent("AdvShapeButton4", "收款分析").Docks("TF_SK"),
    Cmd(Sa, "AdvShapeButton5", "销售换货").Right(Right::Sale_Exchange).Closes({"ADOHH_T", "ADOHH_S"})
        .Recent("AdvShapeButton5", "销售换货").Docks("TF_S_HH", Placement::Centred),
    Cmd(Sa, "AdvShapeButton11", "销售订单").Closes({"ADOXSDD"})
        .Recent("AdvShapeButton11", "销售订单").Docks("TF_S_DD", Placement::Centred),
    Cmd(Sa, "AdvShapeButton7", "促销方案").Right(Right::Sale_Promotion).Closes(Q1to2).Docks("TF_cxfa"),
    Cmd(Sa, "AdvShapeButton12", "库存查询", Side).Runs(F1, "AdvShapeButton3"),
    Cmd(Sa, "AdvShapeButton8", "商品设置", Side).Runs(Se, "AdvShapeButton1"),
    Cmd(Sa, "AdvShapeButton9", "客户设置", Side).Runs(Se, "AdvShapeButton4"),
    Cmd(Sa, "Label3", "会员销售跟踪分析", Link).Runs(Hy, "Label9"),
    Cmd(Sa, "Label7", "经营历程", Link).Runs(F1, "N79"),
    Cmd(Sa, "Label4", "客户事件跟踪", Link).Runs(F1, "s_khsjgz"),
    Cmd(Sa, "Label8", "滞销商品查询", Link).Runs(F1, "s_zxsptj"),
    Cmd(Sa, "Label9", "销售日报", Link).Runs(F1, "s_xsrb"),
    Cmd(Sa, "Label10", "销售月报", Link).Runs(F1, "s_xsyb"),
    Cmd(Sa, "Label11", "商品销售月分析", Link).Runs(F1, "s_xsyfx"),
    Cmd(Sa, "Label12", "销售汇总报表", Link).Runs(F1, "s_xshz"),
    Cmd(Sa, "Label1", "药品销售跟踪分析", Link).Runs(F1, "spxsfx"),
    Cmd(Sa, "Label2", "客户销售跟踪分析", Link).Runs(F1, "s_khxsfx"),
    Cmd(Sa, "Label5", "客户销售能力分析", Link).Runs(F1, "s_khxfnl"),
    Cmd(Sa, "Label6", "员工销售能力和提成", Link).Runs(F1, "s_ygxsfx"),
    Cmd(Sa, "Label13", "前台POS销售查询", Link).Runs(F1, "POS1"),

    // Inventory page (its links Label1, Label2, Label8 and Label3 carry the handlers of the tiles
    // AdvShapeButton8 to AdvShapeButton11, which the page does not show) --------------------------
    Cmd(Kc, "AdvShapeButton1", "库存调拨").Right(Right::Kc_TransferAdd).Closes({"ADOKCChange"})
        .Recent("AdvShapeButton1", "库存调拔").Docks("TF_KC_Change", Placement::Centred),
    Cmd(Kc, "AdvShapeButton2", "商品报损").Right(Right::Kc_LossAdd).Closes({"ADOBs"})
        .Recent("AdvShapeButton2", "商品报损").Docks("TF_Bsd", Placement::Centred),
    Cmd(Kc, "AdvShapeButton3", "商品报溢").Right(Right::Kc_OverflowAdd).Closes({"ADOBy"})
        .Recent("AdvShapeButton3", "商品报溢").Docks("TF_Byd", Placement::Centred),
    Cmd(Kc, "AdvShapeButton4", "库存盘点").Right(Right::Kc_StocktakeAdd).Closes({"ADOPD", "ADOQuery3"})
        .Recent("AdvShapeButton4", "库存盘点").Docks("TF_KcPd"),
    Cmd(Kc, "AdvShapeButton5", "拆分商品").Right(Right::Kc_Split).Closes({"ADOQuery1", "ADOQuery2", "ADOCF"})
        .Recent("AdvShapeButton5", "拆分商品").Docks("TF_KC_Cf", Placement::Centred),
    Cmd(Kc, "AdvShapeButton6", "捆绑商品").Right(Right::Kc_Bundle).Closes({"ADOQuery1", "ADOQuery2", "ADOKB"})
        .Recent("AdvShapeButton6", "捆绑商品").Docks("TF_KC_Kb", Placement::Centred),
    Cmd(Kc, "AdvShapeButton7", "库存查询", Side).Runs(F1, "AdvShapeButton3"),
    Cmd(Kc, "Label1", "库存调拨查询", Link).Alias("AdvShapeButton8").Right(Right::Kc_TransferQuery)
        .Recent("AdvShapeButton8", "调拔查询").Docks("TF_KC_ChangeCX"),
    Cmd(Kc, "Label2", "报损报溢查询", Link).Alias("AdvShapeButton9").Right(Right::Kc_LossOverflowQuery).Closes(Q1)
        .Recent("AdvShapeButton9", "报损报溢查询").Docks("TF_BsByCX"),
    Cmd(Kc, "Label8", "库存报警", Link).Alias("AdvShapeButton10").Right(Right::Kc_StockAlarm)
        .Recent("AdvShapeButton10", "库存报警").Docks("TF_KC_BJ"),
    Cmd(Kc, "Label3", "有效期查询", Link).Alias("AdvShapeButton11").Right(Right::Kc_ExpiryQuery).Closes(Q1)
        .Docks("TF_KC_Yxq"),
    Cmd(Kc, "Label4", "商品变动情况", Link).Runs(F1, "KC_MX"),
    Cmd(Kc, "Label5", "库存分布情况", Link).Runs(F1, "kc_kcfbqk"),
    Cmd(Kc, "Label6", "进销存变动情况", Link).Runs(F1, "kc_jxcbdqk"),
    Cmd(Kc, "Label7", "库存综合查询", Link).Runs(F1, "AdvShapeButton3"),
    Cmd(Kc, "Label10", "批号及有效期修复", Link).Right(Right::Kc_LotRepair).Closes(Q1).Docks("TF_GSP_Phxf"),

    // Money page (all modal) ---------------------------------------------------------------------
    Cmd(Mo, "AdvShapeButton1", "费用支出").Right(Right::Money_Expense).Closes(Q7and6)
        .Recent("AdvShapeButton1", "费用支出").ShowsModal("TF_Money_Out"),
    Cmd(Mo, "AdvShapeButton2", "其它收入").Right(Right::Money_OtherIncome).Closes(Q7and6)
        .Recent("AdvShapeButton2", "其它收入").ShowsModal("TF_Money_In"),
    Cmd(Mo, "AdvShapeButton3", "现金银行").Right(Right::Money_CashBank).Closes(Q7and6)
        .Recent("AdvShapeButton3", "现金银行").ShowsModal("TF_Money_Yh"),
    Cmd(Mo, "AdvShapeButton4", "经营情况表").Right(Right::Money_Overview)
        .Recent("AdvShapeButton4", "经营情况表").ShowsModal("TF_Money_Jyqk"),

    // Settings page ------------------------------------------------------------------------------
    Cmd(Se, "AdvShapeButton1", "商品设置").Right(Right::Setup_GoodsView)
        .Recent("AdvShapeButton1", "商品设置").Docks("TF_Part"),
    // The member window is guarded here by the position the catalogue names "供货商设置"; the
    // member page's member-data tile opens it without a right.
    Cmd(Se, "AdvShapeButton2", "会员设置").Right(Right::Setup_Suppliers).Closes(Q1to3)
        .Recent("AdvShapeButton2", "会员设置").Docks("TF_Member"),
    Cmd(Se, "AdvShapeButton3", "供货商设置").Right(Right::Setup_Suppliers)
        .Recent("AdvShapeButton3", "供货商设置").Docks("TF_Set_Provide"),
    Cmd(Se, "AdvShapeButton4", "客户设置").Right(Right::Setup_Customers)
        .Recent("AdvShapeButton4", "客户设置").Docks("TF_Set_Customer"),
    Cmd(Se, "AdvShapeButton5", "仓库设置").Right(Right::Setup_Warehouses).Closes(Q1)
        .Recent("AdvShapeButton5", "仓库设置").ShowsModal("TF_Set_WareHouse"),
    Cmd(Se, "AdvShapeButton6", "员工设置").Right(Right::Setup_Employees)
        .Recent("AdvShapeButton6", "员工设置").Docks("TF_Set_Personnel"),
    Cmd(Se, "AdvShapeButton7", "操作员设置").Right(Right::Setup_Operators).ShowsModal("TF_Set_Use"),
    Cmd(Se, "AdvShapeButton8", "其它设置").Recent("AdvShapeButton8", "其它设置").ShowsModal("TF_Set_Other"),
    Cmd(Se, "AdvShapeButton9", "促销方案", Side).Runs(Sa, "AdvShapeButton7"),
    Cmd(Se, "AdvShapeButton10", "期初建账", Side).Runs(F1, "MenuItem9"),
    Cmd(Se, "AdvShapeButton11", "条码打印", Side).Runs(F1, "N68"),
    Cmd(Se, "AdvShapeButton12", "参数设置", Side).Runs(F1, "MenuItem10"),
    Cmd(Se, "AdvShapeButton13", "数据备份", Side).Runs(F1, "MenuItem11"),
    Cmd(Se, "AdvShapeButton14", "数据恢复", Side).Runs(F1, "N57"),
    Cmd(Se, "AdvShapeButton15", "报表设计", Side).Runs(F1, "N58"),
    Cmd(Se, "AdvShapeButton16", "付款方式", Side).Runs(F1, "MenuItem8"),
    Cmd(Se, "AdvShapeButton17", "操作日志", Side).Runs(F1, "GSP2"),

    // Statistics page (records the entries of the tiles it mirrors) -------------------------------
    Cmd(Rb, "AdvShapeButton1", "采购进货统计").Right(Right::Purchase_Query).Closes(Q1to5)
        .RecentAs(Pu, "AdvShapeButton3", "进退货查询").Docks("TF_P_RKTH"),
    Cmd(Rb, "AdvShapeButton2", "销售情况统计").Right(Right::Sale_Query).Closes(Q1to5)
        .RecentAs(Sa, "AdvShapeButton3", "销售查询").Docks("TF_S_XS_TH"),
    Cmd(Rb, "AdvShapeButton3", "员工提成统计").Right(Right::Sale_Commission).Docks("TF_ygtctj"),
    Cmd(Rb, "AdvShapeButton4", "会员交费统计").Right(Right::Other_MemberPayments).Closes(Q1to2).Docks("TF_Member")
        .Prepares(P::Steps({P::ShowPage("PageControl1", 1), P::Click("BitBtn2")})),
    // Opens the member sales tracking, behind that window's own right.
    Cmd(Rb, "AdvShapeButton5", "库存统合统计").Right(Right::Member_SalesTracking).Closes(Q7to5).Docks("TF_hygztj"),
    Cmd(Rb, "AdvShapeButton6", "供货商帐务情况").Right(Right::Purchase_PaymentAnalysis).Closes(Q1to5and7)
        .RecentAs(Pu, "AdvShapeButton4", "付款分析").Docks("TF_FK"),
    Cmd(Rb, "AdvShapeButton7", "客户帐务情况").Right(Right::Sale_ReceiptAnalysis).Closes(Q1to5and7)
        .RecentAs(Sa, "AdvShapeButton4", "收款分析").Docks("TF_SK"),
    // The page's free slot opens the sales rankings.
    Cmd(Rb, "AdvShapeButton8", "销售排行").Right(Right::Other_SalesRanking).Closes(Q7to5)
        .RecentAs(F1, "AdvShapeButton5", "销售排行").ShowsModal("TF_S_XSPH"),
    Cmd(Rb, "AdvShapeButton9", "会员消费统计").Right(Right::Other_MemberSpending).Docks("TF_MemberXF"),
    Cmd(Rb, "AdvShapeButton10", "营业情况").Right(Right::Other_BusinessReport).Closes(Q1to2)
        .RecentAs(F1, "AdvShapeButton4", "营业报表").Docks("TF_yybb", Placement::Designed),

    // Member page --------------------------------------------------------------------------------
    Cmd(Hy, "AdvShapeButton1", "会员类型设置").Right(Right::Member_Types).Docks("TF_member_hylx"),
    Cmd(Hy, "AdvShapeButton2", "会员积分方案").Right(Right::Member_PointsScheme).Docks("TF_member_jffa"),
    Cmd(Hy, "AdvShapeButton3", "会员IC卡设置").ShowsModal("TF_ic"),
    Cmd(Hy, "AdvShapeButton4", "会员基本信息").Closes(Q1to3)
        .RecentAs(Se, "AdvShapeButton2", "会员设置").Docks("TF_Member"),
    Cmd(Hy, "AdvShapeButton5", "会员储值管理").Right(Right::Member_StoredValue).Docks("TF_member_hycz"),
    Cmd(Hy, "AdvShapeButton6", "会员积分管理").Right(Right::Member_Points).Docks("TF_member_hyjf"),
    Cmd(Hy, "Label1", "会员储值统计", Link).Right(Right::Member_StoredValue).Docks("TF_member_hycz")
        .Prepares(P::ShowPage("PageControl1", 1)),
    Cmd(Hy, "Label2", "会员积分查询", Link).Right(Right::Member_Points).Docks("TF_member_hyjf")
        .Prepares(P::ShowPage("PageControl1", 1)),
    Cmd(Hy, "Label9", "会员销售跟踪分析", Link).Right(Right::Member_SalesTracking).Closes(Q7to5).Docks("TF_hygztj"),
    Cmd(Hy, "Label8", "会员消费统计", Link).Right(Right::Member_Spending).Docks("TF_MemberXF"),

    // Repair page (all modal). -------------------------------------------------------------------
    Cmd(Wx, "AdvPanel1", "估价单", Widget::Panel).Right(Right::Kc_Quotation).Closes({"ADOWX1", "ADOWX2"})
        .Recent("AdvPanel1", "估价单").ShowsModal("TF_wx_Quotations"),
    Cmd(Wx, "AdvPanel2", "维修单", Widget::Panel).Right(Right::Kc_RepairOrder).Closes({"ADOWX1", "ADOWX2"})
        .Recent("AdvPanel2", "维修单").ShowsModal("TF_wx_wxd"),
    Cmd(Wx, "AdvPanel3", "维修单查询", Widget::Panel).Right(Right::Kc_RepairQuery).Closes(Q1to4)
        .Recent("AdvPanel3", "维修单查询").ShowsModal("TF_wx_cx"),
    Cmd(Wx, "AdvPanel5", "估价单查询", Widget::Panel).Right(Right::Kc_QuotationQuery).Closes({"ADOQuotations"})
        .Recent("AdvPanel5", "估价单查询").ShowsModal("TF_wx_QuotationsCX"),
    Cmd(Wx, "AdvPanel4", "收款", Widget::Panel).Right(Right::Sale_ReceiptAnalysis).Closes(Q1to5and7)
        .ShowsModal("TF_SK"),

    // Toolbar of the main window -----------------------------------------------------------------
    Cmd(F1, "AdvShapeButton2", "客户管理", Widget::Toolbar).Runs(Se, "AdvShapeButton4"),
    Cmd(F1, "AdvShapeButton3", "库存状况", Widget::Toolbar).Right(Right::Kc_StockQuery)
        .Closes({"ADOQuery7", "ADOQuery6", "ADOQuery5", "ADOQuery8", "ADOQuery9"})
        .Recent("AdvShapeButton3", "库存状况").Docks("TF_KC_Stock", Placement::Designed),
    Cmd(F1, "AdvShapeButton4", "营业报表", Widget::Toolbar).Right(Right::Other_BusinessReport).Closes(Q1to2)
        .Recent("AdvShapeButton4", "营业报表").Docks("TF_yybb", Placement::Designed),
    Cmd(F1, "AdvShapeButton6", "提醒查询", Widget::Toolbar).Closes(Q1to5)
        .Recent("AdvShapeButton6", "提醒查询").ShowsModal("TF_Remind"),
    Cmd(F1, "AdvShapeButton7", "换班操作", Widget::Toolbar).Docks("TF_jb", Placement::Designed)
        .Prepares(P::Steps({P::SetDateTime("AdvDateTimePicker1", LoginDateTime),
                            P::SetDateTime("AdvDateTimePicker2", [] { return QDateTime::currentDateTime(); }),
                            P::SelectText("AdvComboBox2", [] { return CurrentUserName; }),
                            P::Click("Button1")})),
    Cmd(F1, "AdvShapeButton9", "短信群发", Widget::Toolbar).Runs(F1, "N73"),
    // No button of the toolbar: the recent-operation entry the sales rankings record.
    Cmd(F1, "AdvShapeButton5", "销售排行", Widget::Toolbar).Runs(Rb, "AdvShapeButton8"),

    // Menu "商品进货" -------------------------------------------------------------------------------
    Cmd(F1, "N66", "采购订单").InMenu(mPurchase).Runs(Pu, "AdvShapeButton9"),
    Cmd(F1, "N19", "采购进货").InMenu(mPurchase).Runs(Pu, "AdvShapeButton1"),
    Cmd(F1, "N20", "采购退货").InMenu(mPurchase).Runs(Pu, "AdvShapeButton2"),
    Cmd(F1, "N22", "进退单查询").InMenu(mPurchase).Runs(Pu, "AdvShapeButton3"),
    Cmd(F1, "N23", "供货商往来账").InMenu(mPurchase).Runs(Pu, "AdvShapeButton4"),
    Cmd(F1, "P_cghz", "采购汇总报表").InMenu(mPurchase).SeparatorBefore().Right(Right::Purchase_Summary)
        .Docks("TF_P_cghz"),
    Cmd(F1, "p_ghsspxs", "供货商商品销售查询").InMenu(mPurchase).Right(Right::Purchase_SupplierGoodsSales)
        .Docks("TF_p_ghsspxs"),
    Cmd(F1, "p_ghssjgz", "供货商事件跟踪").InMenu(mPurchase).Right(Right::Purchase_SupplierEvents)
        .Docks("TF_p_ghssjgz"),
    Cmd(F1, "p_jjfx", "药品进价分析").InMenu(mPurchase).Right(Right::Purchase_PriceAnalysis).Docks("TF_p_jjfx"),
    Cmd(F1, "p_jhyfx", "药品进货月分析").InMenu(mPurchase).Right(Right::Purchase_MonthAnalysis).Docks("TF_p_jhyfx"),

    // Menu "商品销售" -------------------------------------------------------------------------------
    Cmd(F1, "N67", "销售订单").InMenu(mSale).Runs(Sa, "AdvShapeButton11"),
    Cmd(F1, "N24", "商品销售").InMenu(mSale).Runs(Sa, "AdvShapeButton1"),
    Cmd(F1, "N25", "销售退货").InMenu(mSale).Runs(Sa, "AdvShapeButton2"),
    Cmd(F1, "N65", "销售换货").InMenu(mSale).Runs(Sa, "AdvShapeButton5"),
    Cmd(F1, "N27", "销售单查询").InMenu(mSale).Runs(Sa, "AdvShapeButton3"),
    Cmd(F1, "N28", "客户往来账").InMenu(mSale).Runs(Sa, "AdvShapeButton4"),
    Cmd(F1, "s_xshz", "销售汇总报表").InMenu(mSale).SeparatorBefore().Right(Right::Sale_Summary).Docks("TF_s_xshz"),
    Cmd(F1, "spxsfx", "药品销售跟踪分析").InMenu(mSale).Right(Right::Sale_GoodsTracking)
        .Docks("TF_spxsfx", Placement::Client),
    Cmd(F1, "s_khxsfx", "客户销售跟踪分析").InMenu(mSale).Right(Right::Sale_CustomerTracking).Docks("TF_s_khxsfx"),
    Cmd(F1, "s_khxfnl", "客户消费能力排行").InMenu(mSale).Right(Right::Sale_CustomerRanking).Docks("TF_s_khxfnl"),
    Cmd(F1, "s_zxsptj", "滞销商品查询").InMenu(mSale).Right(Right::Sale_SlowGoods).Docks("TF_s_zxsptj"),
    Cmd(F1, "s_ygxsfx", "员工销售能力和提成").InMenu(mSale).Right(Right::Sale_EmployeeSales).Docks("TF_s_ygxsfx"),
    Cmd(F1, "s_khsjgz", "客户事件跟踪").InMenu(mSale).Right(Right::Sale_CustomerEvents).Docks("TF_s_khsjgz"),
    Cmd(F1, "s_xsrb", "销售日报").InMenu(mSale).Right(Right::Sale_Daily).Docks("TF_s_xsrb"),
    Cmd(F1, "s_xsyb", "销售月报").InMenu(mSale).Right(Right::Sale_Monthly).Docks("TF_s_xsyb"),
    Cmd(F1, "s_xsyfx", "商品销售月分析").InMenu(mSale).Right(Right::Sale_GoodsMonthAnalysis).Docks("TF_s_xsyfx"),
    // Records itself under its own name: the toolbar's AdvShapeButton2 is the customer list.
    Cmd(F1, "N79", "经营历程").InMenu(mSale).SeparatorBefore().Right(Right::Other_BusinessHistory).Closes(Q1to2)
        .Recent("N79", "经营历程").Docks("TFzhcx", Placement::Designed).FormName("Fzhcx"),
    // The counter receipts share the right of the goods movements ("商品变动情况").
    Cmd(F1, "POS1", "前台POS销售查询").InMenu(mSale).Right(Right::Kc_GoodsMovement)
        .Docks("TF_POS_xscx", Placement::Client),

    // Menu "库存管理" -------------------------------------------------------------------------------
    Cmd(F1, "N29", "库存调拨").InMenu(mKc).Runs(Kc, "AdvShapeButton1"),
    Cmd(F1, "N30", "库存盘点").InMenu(mKc).Runs(Kc, "AdvShapeButton4"),
    Cmd(F1, "N31", "库存报损").InMenu(mKc).Runs(Kc, "AdvShapeButton2"),
    Cmd(F1, "N32", "库存报溢").InMenu(mKc).Runs(Kc, "AdvShapeButton3"),
    Cmd(F1, "N33", "拆分商品").InMenu(mKc).Runs(Kc, "AdvShapeButton5"),
    Cmd(F1, "N34", "捆绑商品").InMenu(mKc).Runs(Kc, "AdvShapeButton6"),
    Cmd(F1, "N36", "库存综合查询").InMenu(mKc).SeparatorBefore().Runs(F1, "AdvShapeButton3"),
    Cmd(F1, "N37", "库存调拨查询").InMenu(mKc).Runs(Kc, "AdvShapeButton8"),
    Cmd(F1, "N38", "报损报溢查询").InMenu(mKc).Runs(Kc, "AdvShapeButton9"),
    Cmd(F1, "N39", "库存报警").InMenu(mKc).Runs(Kc, "AdvShapeButton10"),
    Cmd(F1, "N40", "有效期查询").InMenu(mKc).Runs(Kc, "AdvShapeButton11"),
    Cmd(F1, "kc_kcfbqk", "库存分布情况").InMenu(mKc).Right(Right::Kc_Distribution).Docks("TF_kc_kcfbqk"),
    Cmd(F1, "kc_jxcbdqk", "进销存变动情况").InMenu(mKc).Right(Right::Kc_InOutSummary).Docks("TF_kc_jxcbdqk"),
    Cmd(F1, "KC_MX", "药品变动情况").InMenu(mKc).Right(Right::Kc_GoodsMovement).Docks("TF_KC_MX", Placement::Client)
        .Prepares(P::Steps({P::SetCaption(QStringLiteral("商品变动情况")),
                            P::Hide({QStringLiteral("Label3"), QStringLiteral("Label5")})})),
    Cmd(F1, "N76", "批号及有效期修复").InMenu(mKc).SeparatorBefore().Runs(Kc, "Label10"),

    // Menu "会员管理" -------------------------------------------------------------------------------
    Cmd(F1, "N41", "会员类型设置").InMenu(mMember).Runs(Hy, "AdvShapeButton1"),
    Cmd(F1, "N42", "会员基本信息").InMenu(mMember).Runs(Hy, "AdvShapeButton4"),
    Cmd(F1, "N43", "会员储值卡管理").InMenu(mMember).Runs(Hy, "AdvShapeButton5"),
    Cmd(F1, "N44", "会员积分管理").InMenu(mMember).Runs(Hy, "AdvShapeButton6"),
    Cmd(F1, "N45", "会员积分方案").InMenu(mMember).Runs(Hy, "AdvShapeButton2"),
    Cmd(F1, "N47", "会员销售跟踪分析").InMenu(mMember).SeparatorBefore().Runs(Hy, "Label9"),
    Cmd(F1, "N48", "会员消费统计").InMenu(mMember).Runs(Hy, "Label8"),
    Cmd(F1, "N49", "会员储值统计").InMenu(mMember).Runs(Hy, "AdvShapeButton5"),
    Cmd(F1, "N50", "会员积分查询").InMenu(mMember).Runs(Hy, "AdvShapeButton6"),

    // Menu "钱流管理" -------------------------------------------------------------------------------
    Cmd(F1, "N52", "费用支出").InMenu(mMoney).Runs(Mo, "AdvShapeButton1"),
    Cmd(F1, "N53", "其它收入").InMenu(mMoney).Runs(Mo, "AdvShapeButton2"),
    Cmd(F1, "N54", "现金银行").InMenu(mMoney).Runs(Mo, "AdvShapeButton3"),
    Cmd(F1, "N55", "经营情况表").InMenu(mMoney).Runs(Mo, "AdvShapeButton4"),

    // Menu "基本设置" -------------------------------------------------------------------------------
    Cmd(F1, "N56", "商品设置").InMenu(mSetup).Runs(Se, "AdvShapeButton1"),
    Cmd(F1, "MenuItem1", "供货商设置").InMenu(mSetup).Runs(Se, "AdvShapeButton3"),
    Cmd(F1, "MenuItem2", "客户设置").InMenu(mSetup).Runs(Se, "AdvShapeButton4"),
    Cmd(F1, "MenuItem3", "会员设置").InMenu(mSetup).Runs(Se, "AdvShapeButton2"),
    Cmd(F1, "MenuItem4", "仓库设置").InMenu(mSetup).Runs(Se, "AdvShapeButton5"),
    Cmd(F1, "MenuItem5", "员工设置").InMenu(mSetup).Runs(Se, "AdvShapeButton6"),
    Cmd(F1, "MenuItem6", "操作员设置").InMenu(mSetup).Runs(Se, "AdvShapeButton7"),
    Cmd(F1, "MenuItem7", "分店设置").InMenu(mSetup).ShowsModal("TF_Chain"),
    Cmd(F1, "MenuItem8", "付款方式设置").InMenu(mSetup).SeparatorBefore().Right(Right::Setup_Settlement)
        .ShowsModal("TF_Set_Settlement"),
    Cmd(F1, "MenuItem9", "期初建账").InMenu(mSetup).Right(Right::Setup_OpeningStock).Closes(Q1)
        .ShowsModal("TF_PartBegin"),
    Cmd(F1, "MenuItem10", "参数设置").InMenu(mSetup).Right(Right::Setup_Parameters).ShowsModal("TF_Set_Parameter"),
    Cmd(F1, "N64", "商品调价").InMenu(mSetup).Hidden().Right(Right::Other_PriceTable).Closes(Q1)
        .ShowsModal("TF_Sptj"),
    Cmd(F1, "N69", "条码秤设置").InMenu(mSetup).ShowsModal("TF_tmc"),
    Cmd(F1, "N70", "促销方案").InMenu(mSetup).Runs(Sa, "AdvShapeButton7"),
    Cmd(F1, "GSP2", "GSP文档管理").InMenu(mSetup).ShowsModal("TF_gsp"),

    // Menu "其它操作" -------------------------------------------------------------------------------
    Cmd(F1, "MenuItem11", "数据备份").InMenu(mOther).Right(Right::Setup_Backup).ShowsModal("TF_Bf"),
    Cmd(F1, "N57", "数据恢复").InMenu(mOther).Right(Right::Setup_Restore).ShowsModal("TF_Restore"),
    Cmd(F1, "N58", "报表设计").InMenu(mOther).Right(Right::Setup_ReportDesign).ShowsModal("TF_Report"),
    Cmd(F1, "N59", "修改密码").InMenu(mOther).SeparatorBefore().ShowsModal("TF_ChangePassword")
        .Prepares(P::SetText("AdvEdit1", [] { return CurrentUserName; })),
    // The menu item asks for the right of 付款方式设置 (21); the hub's tile asks for 设置本单位信息 (15).
    Cmd(F1, "N60", "本单位信息").InMenu(mOther).Right(Right::Setup_Settlement).ShowsModal("TF_Company"),
    Cmd(F1, "N61", "查看日志").InMenu(mOther).Right(Right::Setup_LogView).ShowsModal("TF_Log"),
    Cmd(F1, "N62", "系统初始化").InMenu(mOther).Right(Right::Setup_Initialise).ShowsModal("TF_Set_Initialization"),
    Cmd(F1, "N63", "升级数据库").InMenu(mOther).ShowsModal("TF_SET_UpdateDB"),
    Cmd(F1, "N68", "条码打印").InMenu(mOther).SeparatorBefore().Closes(Q1).ShowsModal("TF_Set_BarCode"),
    Cmd(F1, "N71", "账套管理").InMenu(mOther).SeparatorBefore().Right(Right::Other_AccountSets)
        .ShowsModal("TF_Set_Account"),
    Cmd(F1, "N72", "连接数据库").InMenu(mOther).ShowsModal("TF_LinkData"),
    Cmd(F1, "N73", "短信群发").InMenu(mOther).SeparatorBefore().Closes({"ADOsms1", "ADOsms2", "ADOsms3"})
        .ShowsModal("TF_SMS"),
    Cmd(F1, "IC1", "会员IC卡设置").InMenu(mOther).ShowsModal("TF_ic"),
    Cmd(F1, "N74", "移动客户端上传").InMenu(mOther)
        .Does([](Navigator& nav) { return nav.StartCompanion(); },
              [](const Navigator& nav) { return bool(nav.GetHost().startCompanion); }),
    Cmd(F1, "N75", "软件帮助").InMenu(mOther).SeparatorBefore()
        .Does([](Navigator& nav) { return nav.OpenHelpDocument(); }),

    // Menu "功能导航": brings a navigation page forward, the statistics, repair and shortcut
    // pages included (the left bar of the main window has buttons for the first six only) ----------
    Cmd(F1, "NavPurchase", "商品进货").InMenu(mNav).Does(ShowPage(QStringLiteral("F_Purchase1"))),
    Cmd(F1, "NavSale", "商品销售").InMenu(mNav).Does(ShowPage(QStringLiteral("F_Sale1"))),
    Cmd(F1, "NavKC", "库存管理").InMenu(mNav).Does(ShowPage(QStringLiteral("F_KC1"))),
    Cmd(F1, "NavHygl", "会员管理").InMenu(mNav).Does(ShowPage(QStringLiteral("F_hygl1"))),
    Cmd(F1, "NavMoney", "钱流管理").InMenu(mNav).Does(ShowPage(QStringLiteral("F_Money1"))),
    Cmd(F1, "NavSetup", "基本设置").InMenu(mNav).Does(ShowPage(QStringLiteral("F_Setup1"))),
    Cmd(F1, "NavReportBB", "统计报表").InMenu(mNav).SeparatorBefore().Does(ShowPage(QStringLiteral("F_ReportBB1"))),
    Cmd(F1, "NavWx", "维修服务").InMenu(mNav).Does(ShowPage(QStringLiteral("F_wx1"))),
    Cmd(F1, "NavOften", "常用功能").InMenu(mNav).Does(ShowPage(QStringLiteral("F_Often1"))),
    };
    // clang-format on
}

} // namespace

// The page keys that take part in shortcuts. The statistics, member and shortcut pages are not
// among them, while the main window is, through Key::Form1. Each key used in ShortcutCatalogue()
// appears here, so an offer for a page outside this list needs its key added as well.
const QStringList& ShortcutKeys()
{
    static const QStringList keys = {Key::Purchase, Key::Sale, Key::WX, Key::KC, Key::Money, Key::Form1, Key::Setup};
    return keys;
}

// One row per page, filled by position: instance name, class name, key, title, and the menu
// command that brings the page forward. The five values are all strings, so swapping two of them
// compiles without complaint. A new page needs its row here and a matching "功能导航" row in
// MakeCommands. The order differs from that menu, where the member page comes fourth instead of
// seventh.
const QVector<PageDef>& Pages()
{
    static const QVector<PageDef> pages = {
        {QStringLiteral("F_Purchase1"), QStringLiteral("TF_Purchase"), Key::Purchase, QStringLiteral("商品进货"),
         QStringLiteral("NavPurchase")},
        {QStringLiteral("F_Sale1"), QStringLiteral("TF_Sale"), Key::Sale, QStringLiteral("商品销售"),
         QStringLiteral("NavSale")},
        {QStringLiteral("F_KC1"), QStringLiteral("TF_KC"), Key::KC, QStringLiteral("库存管理"),
         QStringLiteral("NavKC")},
        {QStringLiteral("F_Money1"), QStringLiteral("TF_Money"), Key::Money, QStringLiteral("钱流管理"),
         QStringLiteral("NavMoney")},
        {QStringLiteral("F_Setup1"), QStringLiteral("TF_Setup"), Key::Setup, QStringLiteral("基本设置"),
         QStringLiteral("NavSetup")},
        {QStringLiteral("F_ReportBB1"), QStringLiteral("TF_ReportBB"), Key::ReportBB, QStringLiteral("统计报表"),
         QStringLiteral("NavReportBB")},
        {QStringLiteral("F_hygl1"), QStringLiteral("TF_hygl"), Key::Hygl, QStringLiteral("会员管理"),
         QStringLiteral("NavHygl")},
        {QStringLiteral("F_wx1"), QStringLiteral("TF_wx"), Key::WX, QStringLiteral("维修服务"),
         QStringLiteral("NavWx")},
        {QStringLiteral("F_Often1"), QStringLiteral("TF_Often"), Key::Often, QStringLiteral("常用功能"),
         QStringLiteral("NavOften")},
    };
    return pages;
}

// Finds a page by either of its two names, so a caller may hold an instance name or a command's
// page key. The rows are tried in order and the first match wins: "F_KC1" fails on purchasing and
// sales and is found in the third row. Case counts, and the class name, title and menu command are
// not compared. The result points into the static table, so the caller must not delete it and may
// keep it while the program runs.
const PageDef* FindPage(const QString& instanceOrKey)
{
    // The loop variable has to stay a reference. Its address is returned, and with a copy the
    // pointer would refer to an object that dies with the loop.
    for (const PageDef& p : Pages())
        if (p.instance == instanceOrKey || p.key == instanceOrKey) return &p;
    // Null means that no row has this instance name or key, so callers must test the result before
    // using it.
    return nullptr;
}

// The complete command table, built on the first call and the same object from then on, so
// references to its rows stay valid until the program ends. The first call must come after the
// file-level query lists are initialised; a call from another file's static initialiser could find
// them still empty.
const QVector<Command>& Commands()
{
    // C++ runs this initialiser once, even when several threads arrive together. MakeCommands must
    // not call Commands() itself, since entering the initialiser again while it is running is
    // undefined.
    static const QVector<Command> commands = MakeCommands();
    return commands;
}

// The main window's menu titles, with the navigation menu last. Each title is used by at least one
// InMenu row of the command table.
const QStringList& MenuTitles()
{
    static const QStringList titles = {
        QStringLiteral("商品进货"), QStringLiteral("商品销售"), QStringLiteral("库存管理"), QStringLiteral("会员管理"),
        QStringLiteral("钱流管理"), QStringLiteral("基本设置"), QStringLiteral("其它操作"), NavigationMenuTitle,
    };
    return titles;
}

// The operations a user can choose as shortcuts, each as a name, a page key and a control name.
// The name is a text of its own and need not equal the control's caption: "采购进货" stands for the
// tile captioned "采购入库", and "会员管理" for the settings tile "会员设置". The control may be an alias:
// "调拔查询" names AdvShapeButton8 of the inventory page, which is the link Label1. An offer whose key
// and control match no command has nothing to run, so renaming a control means changing it here
// too.
const QVector<ShortcutOffer>& ShortcutCatalogue()
{
    // The operation "销售排行" names a toolbar button the main window does not have; it is listed
    // and never offered. "经营历程" reaches the business history through its menu item, "员工提成"
    // the employees' sales and commissions through the sales page's link.
    static const QVector<ShortcutOffer> catalogue = {
        {QStringLiteral("采购进货"), Key::Purchase, QStringLiteral("AdvShapeButton1")},
        {QStringLiteral("采购退货"), Key::Purchase, QStringLiteral("AdvShapeButton2")},
        {QStringLiteral("采购订单"), Key::Purchase, QStringLiteral("AdvShapeButton9")},
        {QStringLiteral("进退货查询"), Key::Purchase, QStringLiteral("AdvShapeButton3")},
        {QStringLiteral("付款分析"), Key::Purchase, QStringLiteral("AdvShapeButton4")},
        {QStringLiteral("商品销售"), Key::Sale, QStringLiteral("AdvShapeButton1")},
        {QStringLiteral("销售退货"), Key::Sale, QStringLiteral("AdvShapeButton2")},
        {QStringLiteral("销售换货"), Key::Sale, QStringLiteral("AdvShapeButton5")},
        {QStringLiteral("销售查询"), Key::Sale, QStringLiteral("AdvShapeButton3")},
        {QStringLiteral("收款分析"), Key::Sale, QStringLiteral("AdvShapeButton4")},
        {QStringLiteral("员工提成"), Key::Sale, QStringLiteral("Label6")},
        {QStringLiteral("库存调拔"), Key::KC, QStringLiteral("AdvShapeButton1")},
        {QStringLiteral("商品报损"), Key::KC, QStringLiteral("AdvShapeButton2")},
        {QStringLiteral("商品报溢"), Key::KC, QStringLiteral("AdvShapeButton3")},
        {QStringLiteral("库存盘点"), Key::KC, QStringLiteral("AdvShapeButton4")},
        {QStringLiteral("调拔查询"), Key::KC, QStringLiteral("AdvShapeButton8")},
        {QStringLiteral("报损报溢查询"), Key::KC, QStringLiteral("AdvShapeButton9")},
        {QStringLiteral("库存报警"), Key::KC, QStringLiteral("AdvShapeButton10")},
        {QStringLiteral("拆分商品"), Key::KC, QStringLiteral("AdvShapeButton5")},
        {QStringLiteral("捆绑商品"), Key::KC, QStringLiteral("AdvShapeButton6")},
        {QStringLiteral("费用支出"), Key::Money, QStringLiteral("AdvShapeButton1")},
        {QStringLiteral("其它收入"), Key::Money, QStringLiteral("AdvShapeButton2")},
        {QStringLiteral("现金银行"), Key::Money, QStringLiteral("AdvShapeButton3")},
        {QStringLiteral("经营情况表"), Key::Money, QStringLiteral("AdvShapeButton4")},
        {QStringLiteral("经营历程"), Key::Form1, QStringLiteral("N79")},
        {QStringLiteral("库存状况"), Key::Form1, QStringLiteral("AdvShapeButton3")},
        {QStringLiteral("营业报表"), Key::Form1, QStringLiteral("AdvShapeButton4")},
        {QStringLiteral("销售排行"), Key::Form1, QStringLiteral("AdvShapeButton5")},
        {QStringLiteral("提醒查询"), Key::Form1, QStringLiteral("AdvShapeButton6")},
        {QStringLiteral("商品设置"), Key::Setup, QStringLiteral("AdvShapeButton1")},
        {QStringLiteral("会员管理"), Key::Setup, QStringLiteral("AdvShapeButton2")},
        {QStringLiteral("供货商设置"), Key::Setup, QStringLiteral("AdvShapeButton3")},
        {QStringLiteral("客户设置"), Key::Setup, QStringLiteral("AdvShapeButton4")},
        {QStringLiteral("仓库设置"), Key::Setup, QStringLiteral("AdvShapeButton5")},
        {QStringLiteral("员工设置"), Key::Setup, QStringLiteral("AdvShapeButton6")},
        {QStringLiteral("操作员设置"), Key::Setup, QStringLiteral("AdvShapeButton7")},
        {QStringLiteral("其它设置"), Key::Setup, QStringLiteral("AdvShapeButton8")},
        {QStringLiteral("促销方案"), Key::Sale, QStringLiteral("AdvShapeButton7")},
    };
    return catalogue;
}

} // namespace Nav
