// Every menu item, tile, link and toolbar command: the right it checks, the window it opens,
// docked (and where) or modal, the recent operation it records and the shared datasets it
// closes; a denied right opens nothing.

#include "shell/nav/NavTables.h"
#include "shell/nav/ShellWindows.h"
#include "tests/shell/nav/NavFixture.h"

#include <QTest>
#include <optional>

namespace {

using Nav::Placement;
using Nav::RecentEntry;
using yytest::NavTest;

// How a command is expected to show its window. Modal is judged by what the ModalScript watcher
// saw, the other four by what the host docked. Docked stands for Placement::Default, while
// Centred, Designed and Client map to the Placement of the same name.
enum class How { Docked, Centred, Designed, Client, Modal };

// One expected command. Rows are built by position, so the order of the fields matters: a new
// field belongs at the end with a default value, as form has, or the existing initialisers shift.
struct Row {
    // Together with control this names the command: "Form1" for the menu and the toolbar,
    // otherwise the key of the page that holds the tile or link.
    QString key;
    QString control;
    // Without a value the denied half of the test is skipped, and the window has to open while
    // every right is denied.
    std::optional<RightId> right;
    // Class name of the window. FormOf cuts its first three characters, so a class that doesn't
    // start with "TF_" needs form filled in as well.
    QString window;
    How how;
    // The entry that must be added. It carries the sender of the shared row, not the control
    // clicked: the menu item N19 expects sender "AdvShapeButton1" of "Purchase". Without a value
    // the number of recent operations must stay the same.
    std::optional<RecentEntry> recent;
    // The exact set of datasets the command closes, in any order, because both sides are sorted
    // before they are compared. An empty list means that no dataset of AllClosable() may be
    // closed.
    QStringList closes;
    QString form = {}; // the form's name when it is not "F_" + the class without "TF_"
};

// Returns an optional rather than a plain entry so that the result fits Row::recent directly, next
// to rows that pass none there.
std::optional<RecentEntry> Rec(const QString& key, const QString& sender, const QString& caption)
{
    return RecentEntry{key, sender, caption};
}
// A single constant serves for a missing right and for a missing recent operation, since nullopt
// converts to either optional type.
const std::nullopt_t none = std::nullopt;

const QStringList Q1_2 = {"ADOQuery1", "ADOQuery2"};
const QStringList Q1_3 = {"ADOQuery1", "ADOQuery2", "ADOQuery3"};
const QStringList Q1_4 = {"ADOQuery1", "ADOQuery2", "ADOQuery3", "ADOQuery4"};
const QStringList Q1_5 = {"ADOQuery1", "ADOQuery2", "ADOQuery3", "ADOQuery4", "ADOQuery5"};
// ADOQuery1 to ADOQuery5 plus ADOQuery7. ADOQuery6 is left out on purpose of the comparison: a
// command with this list fails the test if it closes ADOQuery6 too.
const QStringList Q1_5_7 = {"ADOQuery1", "ADOQuery2", "ADOQuery3", "ADOQuery4", "ADOQuery5", "ADOQuery7"};
const QStringList Q1 = {"ADOQuery1"};
// Unlike Q1_5_7, this is an unbroken range: ADOQuery5, ADOQuery6 and ADOQuery7.
const QStringList Q5_7 = {"ADOQuery5", "ADOQuery6", "ADOQuery7"};
const QStringList Q6_7 = {"ADOQuery6", "ADOQuery7"};

// What each opener does, tile by tile and item by item. Items that repeat a tile expect exactly
// the tile's behaviour.
QVector<Row> Expected()
{
    using namespace Right;
    // These six helpers fix the form part of a recent entry, so a row gives just the sender and
    // the caption. The form need not be the page on which the command is clicked.
    const auto P = [](const char* c, const char* cap) { return Rec("Purchase", c, cap); };
    const auto S = [](const char* c, const char* cap) { return Rec("Sale", c, cap); };
    const auto K = [](const char* c, const char* cap) { return Rec("KC", c, cap); };
    const auto M = [](const char* c, const char* cap) { return Rec("Money1", c, cap); };
    const auto U = [](const char* c, const char* cap) { return Rec("Setup", c, cap); };
    // Entries recorded under the main window. The stock, history, sales ranking and business
    // report rows use it even when they are opened from a page.
    const auto F = [](const char* c, const char* cap) { return Rec("Form1", c, cap); };

    // Shared rows (a tile and the items and tiles that run it).
    const Row purchase{"", "", Purchase_ReceiptAdd, "TF_P_Purchase", How::Centred, P("AdvShapeButton1", "采购进货"),
                       {}};
    const Row purchaseReturn{"", "", Purchase_ReturnAdd, "TF_P_TH", How::Centred, P("AdvShapeButton2", "采购退货"), {}};
    const Row purchaseQuery{"", "", Purchase_Query, "TF_P_RKTH", How::Docked, P("AdvShapeButton3", "进退货查询"), Q1_5};
    const Row payments{"",    "", Purchase_PaymentAnalysis, "TF_FK", How::Docked, P("AdvShapeButton4", "付款分析"),
                       Q1_5_7};
    // No right is expected here, so this row runs only the second half of the test and must open
    // with every right denied. The same goes for saleOrder, memberData, icCards and sms.
    const Row purchaseOrder{"", "", none, "TF_p_DD", How::Centred, P("AdvShapeButton9", "采购订单"), {"ADOCGDD"}};
    const Row sale{"", "", Sale_SheetAdd, "TF_S_XS", How::Centred, S("AdvShapeButton1", "商品销售"), {}};
    const Row saleReturn{"", "", Sale_ReturnAdd, "TF_S_XSTH", How::Centred, S("AdvShapeButton2", "销售退货"), {}};
    const Row saleQuery{"", "", Sale_Query, "TF_S_XS_TH", How::Docked, S("AdvShapeButton3", "销售查询"), Q1_5};
    const Row receipts{"", "", Sale_ReceiptAnalysis, "TF_SK", How::Docked, S("AdvShapeButton4", "收款分析"), Q1_5_7};
    const Row exchange{
        "", "", Sale_Exchange, "TF_S_HH", How::Centred, S("AdvShapeButton5", "销售换货"), {"ADOHH_T", "ADOHH_S"}};
    // Opens without recording a recent operation, wherever it is started: the Sale tile, the Setup
    // tile and the menu item N70 share this row.
    const Row promotion{"", "", Sale_Promotion, "TF_cxfa", How::Docked, none, Q1_2};
    const Row saleOrder{"", "", none, "TF_S_DD", How::Centred, S("AdvShapeButton11", "销售订单"), {"ADOXSDD"}};
    const Row transfer{
        "", "", Kc_TransferAdd, "TF_KC_Change", How::Centred, K("AdvShapeButton1", "库存调拔"), {"ADOKCChange"}};
    const Row loss{"", "", Kc_LossAdd, "TF_Bsd", How::Centred, K("AdvShapeButton2", "商品报损"), {"ADOBs"}};
    const Row overflow{"", "", Kc_OverflowAdd, "TF_Byd", How::Centred, K("AdvShapeButton3", "商品报溢"), {"ADOBy"}};
    const Row stocktake{
        "", "", Kc_StocktakeAdd, "TF_KcPd", How::Docked, K("AdvShapeButton4", "库存盘点"), {"ADOPD", "ADOQuery3"}};
    const Row split{"",
                    "",
                    Kc_Split,
                    "TF_KC_Cf",
                    How::Centred,
                    K("AdvShapeButton5", "拆分商品"),
                    {"ADOQuery1", "ADOQuery2", "ADOCF"}};
    const Row bundle{"",
                     "",
                     Kc_Bundle,
                     "TF_KC_Kb",
                     How::Centred,
                     K("AdvShapeButton6", "捆绑商品"),
                     {"ADOQuery1", "ADOQuery2", "ADOKB"}};
    const Row transferQuery{"", "", Kc_TransferQuery, "TF_KC_ChangeCX", How::Docked, K("AdvShapeButton8", "调拔查询"),
                            {}};
    const Row lossQuery{"", "", Kc_LossOverflowQuery, "TF_BsByCX", How::Docked, K("AdvShapeButton9", "报损报溢查询"),
                        Q1};
    const Row alarm{"", "", Kc_StockAlarm, "TF_KC_BJ", How::Docked, K("AdvShapeButton10", "库存报警"), {}};
    const Row expiry{"", "", Kc_ExpiryQuery, "TF_KC_Yxq", How::Docked, none, Q1};
    const Row lotRepair{"", "", Kc_LotRepair, "TF_GSP_Phxf", How::Docked, none, Q1};
    // The most widely shared row: tiles on the Purchase, Sale and KC pages, a link on KC, the
    // toolbar and the menu item N36 use it. From any of them the recent entry must read "Form1"
    // and "AdvShapeButton3", not the control that was clicked.
    const Row stock{"",
                    "",
                    Kc_StockQuery,
                    "TF_KC_Stock",
                    How::Designed,
                    F("AdvShapeButton3", "库存状况"),
                    {"ADOQuery5", "ADOQuery6", "ADOQuery7", "ADOQuery8", "ADOQuery9"}};
    const Row expense{"", "", Money_Expense, "TF_Money_Out", How::Modal, M("AdvShapeButton1", "费用支出"), Q6_7};
    const Row income{"", "", Money_OtherIncome, "TF_Money_In", How::Modal, M("AdvShapeButton2", "其它收入"), Q6_7};
    const Row cashBank{"", "", Money_CashBank, "TF_Money_Yh", How::Modal, M("AdvShapeButton3", "现金银行"), Q6_7};
    const Row overview{"", "", Money_Overview, "TF_Money_Jyqk", How::Modal, M("AdvShapeButton4", "经营情况表"), {}};
    const Row goods{"", "", Setup_GoodsView, "TF_Part", How::Docked, U("AdvShapeButton1", "商品设置"), {}};
    const Row memberSetup{"", "", Setup_Suppliers, "TF_Member", How::Docked, U("AdvShapeButton2", "会员设置"), Q1_3};
    const Row suppliers{"", "", Setup_Suppliers, "TF_Set_Provide", How::Docked, U("AdvShapeButton3", "供货商设置"), {}};
    const Row customers{"", "", Setup_Customers, "TF_Set_Customer", How::Docked, U("AdvShapeButton4", "客户设置"), {}};
    const Row warehouses{"", "", Setup_Warehouses, "TF_Set_WareHouse", How::Modal, U("AdvShapeButton5", "仓库设置"),
                         Q1};
    const Row employees{"", "", Setup_Employees, "TF_Set_Personnel", How::Docked, U("AdvShapeButton6", "员工设置"), {}};
    const Row operators{"", "", Setup_Operators, "TF_Set_Use", How::Modal, none, {}};
    const Row memberTypes{"", "", Member_Types, "TF_member_hylx", How::Docked, none, {}};
    const Row pointsScheme{"", "", Member_PointsScheme, "TF_member_jffa", How::Docked, none, {}};
    // Same window, recent entry and closed datasets as memberSetup, but no right is checked. The
    // two can't be merged, because the test would then expect a denial where there is none, or
    // miss one.
    const Row memberData{"", "", none, "TF_Member", How::Docked, U("AdvShapeButton2", "会员设置"), Q1_3};
    const Row storedValue{"", "", Member_StoredValue, "TF_member_hycz", How::Docked, none, {}};
    const Row points{"", "", Member_Points, "TF_member_hyjf", How::Docked, none, {}};
    const Row memberTracking{"", "", Member_SalesTracking, "TF_hygztj", How::Docked, none, Q5_7};
    const Row memberSpending{"", "", Member_Spending, "TF_MemberXF", How::Docked, none, {}};
    const Row icCards{"", "", none, "TF_ic", How::Modal, none, {}};
    // The class has no underscore, so the general rule would cut "TFzhcx" to "hcx" and look for
    // "F_hcx". The last field gives the real form name, "Fzhcx".
    const Row history{"", "", Other_BusinessHistory, "TFzhcx", How::Designed, F("N79", "经营历程"), Q1_2, "Fzhcx"};
    const Row sms{"", "", none, "TF_SMS", How::Modal, none, {"ADOsms1", "ADOsms2", "ADOsms3"}};
    // For windows that record nothing and close nothing. The placement can be changed, as with
    // How::Client for TF_spxsfx or How::Designed for TF_jb.
    const auto docked = [](std::optional<RightId> r, const char* w, How how = How::Docked) {
        return Row{"", "", r, w, how, none, {}};
    };
    // The counterpart for modal windows without a recent entry. Some of them close datasets, so
    // the list is a parameter: openingStock and barcodes pass Q1, backup passes nothing.
    const auto modal = [](std::optional<RightId> r, const char* w, QStringList closes = {}) {
        return Row{"", "", r, w, How::Modal, none, closes};
    };
    const Row openingStock = modal(Setup_OpeningStock, "TF_PartBegin", Q1);
    const Row barcodes = modal(none, "TF_Set_BarCode", Q1);
    const Row parameters = modal(Setup_Parameters, "TF_Set_Parameter");
    const Row backup = modal(Setup_Backup, "TF_Bf");
    const Row restore = modal(Setup_Restore, "TF_Restore");
    const Row reports = modal(Setup_ReportDesign, "TF_Report");
    const Row settlement = modal(Setup_Settlement, "TF_Set_Settlement");
    const Row gsp = modal(none, "TF_gsp");

    // Fills in the key and control that the shared rows leave empty. The row is taken by value, so
    // one shared row can be bound to several controls without the bindings affecting each other:
    // purchaseQuery becomes Purchase.AdvShapeButton3, Purchase.Label3 and Form1.N22.
    const auto at = [](Row r, const char* key, const char* control) {
        r.key = QString::fromUtf8(key);
        r.control = QString::fromUtf8(control);
        return r;
    };

    // One entry per control. A new command in Nav::Commands() needs an entry here unless it is
    // marked special or awaitingRight; otherwise the coverage test below fails. SetUp also draws
    // on this list to decide which windows need a fake.
    return {
        // Purchasing page.
        at(purchase, "Purchase", "AdvShapeButton1"),
        at(purchaseReturn, "Purchase", "AdvShapeButton2"),
        at(purchaseQuery, "Purchase", "AdvShapeButton3"),
        at(purchaseQuery, "Purchase", "Label3"),
        at(payments, "Purchase", "AdvShapeButton4"),
        at(payments, "Purchase", "Label4"),
        at(purchaseOrder, "Purchase", "AdvShapeButton9"),
        at(stock, "Purchase", "AdvShapeButton10"),
        at(goods, "Purchase", "AdvShapeButton6"),
        at(suppliers, "Purchase", "AdvShapeButton7"),
        at(employees, "Purchase", "AdvShapeButton8"),
        at(docked(Purchase_Summary, "TF_P_cghz"), "Purchase", "Label1"),
        at(docked(Purchase_SupplierGoodsSales, "TF_p_ghsspxs"), "Purchase", "Label2"),
        at(docked(Purchase_SupplierEvents, "TF_p_ghssjgz"), "Purchase", "Label5"),
        at(docked(Purchase_PriceAnalysis, "TF_p_jjfx"), "Purchase", "Label6"),
        at(docked(Purchase_MonthAnalysis, "TF_p_jhyfx"), "Purchase", "Label7"),
        at(history, "Purchase", "Label8"),
        // Sales page.
        at(sale, "Sale", "AdvShapeButton1"),
        at(saleReturn, "Sale", "AdvShapeButton2"),
        at(saleQuery, "Sale", "AdvShapeButton3"),
        at(receipts, "Sale", "AdvShapeButton4"),
        at(exchange, "Sale", "AdvShapeButton5"),
        at(promotion, "Sale", "AdvShapeButton7"),
        at(saleOrder, "Sale", "AdvShapeButton11"),
        at(stock, "Sale", "AdvShapeButton12"),
        at(goods, "Sale", "AdvShapeButton8"),
        at(customers, "Sale", "AdvShapeButton9"),
        at(memberTracking, "Sale", "Label3"),
        at(history, "Sale", "Label7"),
        at(docked(Sale_CustomerEvents, "TF_s_khsjgz"), "Sale", "Label4"),
        at(docked(Sale_SlowGoods, "TF_s_zxsptj"), "Sale", "Label8"),
        at(docked(Sale_Daily, "TF_s_xsrb"), "Sale", "Label9"),
        at(docked(Sale_Monthly, "TF_s_xsyb"), "Sale", "Label10"),
        at(docked(Sale_GoodsMonthAnalysis, "TF_s_xsyfx"), "Sale", "Label11"),
        at(docked(Sale_Summary, "TF_s_xshz"), "Sale", "Label12"),
        at(docked(Sale_GoodsTracking, "TF_spxsfx", How::Client), "Sale", "Label1"),
        at(docked(Sale_CustomerTracking, "TF_s_khxsfx"), "Sale", "Label2"),
        at(docked(Sale_CustomerRanking, "TF_s_khxfnl"), "Sale", "Label5"),
        at(docked(Sale_EmployeeSales, "TF_s_ygxsfx"), "Sale", "Label6"),
        at(docked(Kc_GoodsMovement, "TF_POS_xscx", How::Client), "Sale", "Label13"),
        // Inventory page.
        at(transfer, "KC", "AdvShapeButton1"),
        at(loss, "KC", "AdvShapeButton2"),
        at(overflow, "KC", "AdvShapeButton3"),
        at(stocktake, "KC", "AdvShapeButton4"),
        at(split, "KC", "AdvShapeButton5"),
        at(bundle, "KC", "AdvShapeButton6"),
        at(stock, "KC", "AdvShapeButton7"),
        at(transferQuery, "KC", "Label1"),
        at(lossQuery, "KC", "Label2"),
        at(alarm, "KC", "Label8"),
        at(expiry, "KC", "Label3"),
        at(docked(Kc_GoodsMovement, "TF_KC_MX", How::Client), "KC", "Label4"),
        at(docked(Kc_Distribution, "TF_kc_kcfbqk"), "KC", "Label5"),
        at(docked(Kc_InOutSummary, "TF_kc_jxcbdqk"), "KC", "Label6"),
        at(stock, "KC", "Label7"),
        at(lotRepair, "KC", "Label10"),
        // Money page.
        at(expense, "Money1", "AdvShapeButton1"),
        at(income, "Money1", "AdvShapeButton2"),
        at(cashBank, "Money1", "AdvShapeButton3"),
        at(overview, "Money1", "AdvShapeButton4"),
        // Settings page.
        at(goods, "Setup", "AdvShapeButton1"),
        at(memberSetup, "Setup", "AdvShapeButton2"),
        at(suppliers, "Setup", "AdvShapeButton3"),
        at(customers, "Setup", "AdvShapeButton4"),
        at(warehouses, "Setup", "AdvShapeButton5"),
        at(employees, "Setup", "AdvShapeButton6"),
        at(operators, "Setup", "AdvShapeButton7"),
        at(Row{"", "", none, "TF_Set_Other", How::Modal, U("AdvShapeButton8", "其它设置"), {}}, "Setup",
           "AdvShapeButton8"),
        at(promotion, "Setup", "AdvShapeButton9"),
        at(openingStock, "Setup", "AdvShapeButton10"),
        at(barcodes, "Setup", "AdvShapeButton11"),
        at(parameters, "Setup", "AdvShapeButton12"),
        at(backup, "Setup", "AdvShapeButton13"),
        at(restore, "Setup", "AdvShapeButton14"),
        at(reports, "Setup", "AdvShapeButton15"),
        at(settlement, "Setup", "AdvShapeButton16"),
        at(gsp, "Setup", "AdvShapeButton17"),
        // Statistics page.
        at(Row{"", "", Purchase_Query, "TF_P_RKTH", How::Docked, P("AdvShapeButton3", "进退货查询"), Q1_5}, "ReportBB",
           "AdvShapeButton1"),
        at(Row{"", "", Sale_Query, "TF_S_XS_TH", How::Docked, S("AdvShapeButton3", "销售查询"), Q1_5}, "ReportBB",
           "AdvShapeButton2"),
        at(docked(Sale_Commission, "TF_ygtctj"), "ReportBB", "AdvShapeButton3"),
        at(Row{"", "", Other_MemberPayments, "TF_Member", How::Docked, none, Q1_2}, "ReportBB", "AdvShapeButton4"),
        at(Row{"", "", Member_SalesTracking, "TF_hygztj", How::Docked, none, Q5_7}, "ReportBB", "AdvShapeButton5"),
        at(Row{"", "", Purchase_PaymentAnalysis, "TF_FK", How::Docked, P("AdvShapeButton4", "付款分析"), Q1_5_7},
           "ReportBB", "AdvShapeButton6"),
        at(Row{"", "", Sale_ReceiptAnalysis, "TF_SK", How::Docked, S("AdvShapeButton4", "收款分析"), Q1_5_7},
           "ReportBB", "AdvShapeButton7"),
        at(Row{"", "", Other_SalesRanking, "TF_S_XSPH", How::Modal, F("AdvShapeButton5", "销售排行"), Q5_7}, "ReportBB",
           "AdvShapeButton8"),
        at(docked(Other_MemberSpending, "TF_MemberXF"), "ReportBB", "AdvShapeButton9"),
        at(Row{"", "", Other_BusinessReport, "TF_yybb", How::Designed, F("AdvShapeButton4", "营业报表"), Q1_2},
           "ReportBB", "AdvShapeButton10"),
        // Member page.
        at(memberTypes, "hygl", "AdvShapeButton1"),
        at(pointsScheme, "hygl", "AdvShapeButton2"),
        at(icCards, "hygl", "AdvShapeButton3"),
        at(memberData, "hygl", "AdvShapeButton4"),
        at(storedValue, "hygl", "AdvShapeButton5"),
        at(storedValue, "hygl", "Label1"),
        at(points, "hygl", "AdvShapeButton6"),
        at(points, "hygl", "Label2"),
        at(memberTracking, "hygl", "Label9"),
        at(memberSpending, "hygl", "Label8"),
        // Repair page.
        at(Row{"", "", Kc_Quotation, "TF_wx_Quotations", How::Modal, Rec("WX", "AdvPanel1", "估价单"),
               {"ADOWX1", "ADOWX2"}},
           "WX", "AdvPanel1"),
        at(Row{"", "", Kc_RepairOrder, "TF_wx_wxd", How::Modal, Rec("WX", "AdvPanel2", "维修单"), {"ADOWX1", "ADOWX2"}},
           "WX", "AdvPanel2"),
        at(Row{"", "", Kc_RepairQuery, "TF_wx_cx", How::Modal, Rec("WX", "AdvPanel3", "维修单查询"), Q1_4}, "WX",
           "AdvPanel3"),
        at(Row{"", "", Sale_ReceiptAnalysis, "TF_SK", How::Modal, none, Q1_5_7}, "WX", "AdvPanel4"),
        at(Row{"", "", Kc_QuotationQuery, "TF_wx_QuotationsCX", How::Modal, Rec("WX", "AdvPanel5", "估价单查询"),
               {"ADOQuotations"}},
           "WX", "AdvPanel5"),
        // Toolbar.
        at(customers, "Form1", "AdvShapeButton2"),
        at(stock, "Form1", "AdvShapeButton3"),
        at(Row{"", "", Other_BusinessReport, "TF_yybb", How::Designed, F("AdvShapeButton4", "营业报表"), Q1_2}, "Form1",
           "AdvShapeButton4"),
        at(Row{"", "", none, "TF_Remind", How::Modal, F("AdvShapeButton6", "提醒查询"), Q1_5}, "Form1",
           "AdvShapeButton6"),
        at(docked(none, "TF_jb", How::Designed), "Form1", "AdvShapeButton7"),
        at(sms, "Form1", "AdvShapeButton9"),
        at(Row{"", "", Other_SalesRanking, "TF_S_XSPH", How::Modal, F("AdvShapeButton5", "销售排行"), Q5_7}, "Form1",
           "AdvShapeButton5"),
        // Menu "商品进货".
        at(purchaseOrder, "Form1", "N66"),
        at(purchase, "Form1", "N19"),
        at(purchaseReturn, "Form1", "N20"),
        at(purchaseQuery, "Form1", "N22"),
        at(payments, "Form1", "N23"),
        at(docked(Purchase_Summary, "TF_P_cghz"), "Form1", "P_cghz"),
        at(docked(Purchase_SupplierGoodsSales, "TF_p_ghsspxs"), "Form1", "p_ghsspxs"),
        at(docked(Purchase_SupplierEvents, "TF_p_ghssjgz"), "Form1", "p_ghssjgz"),
        at(docked(Purchase_PriceAnalysis, "TF_p_jjfx"), "Form1", "p_jjfx"),
        at(docked(Purchase_MonthAnalysis, "TF_p_jhyfx"), "Form1", "p_jhyfx"),
        // Menu "商品销售".
        at(saleOrder, "Form1", "N67"),
        at(sale, "Form1", "N24"),
        at(saleReturn, "Form1", "N25"),
        at(exchange, "Form1", "N65"),
        at(saleQuery, "Form1", "N27"),
        at(receipts, "Form1", "N28"),
        at(docked(Sale_Summary, "TF_s_xshz"), "Form1", "s_xshz"),
        at(docked(Sale_GoodsTracking, "TF_spxsfx", How::Client), "Form1", "spxsfx"),
        at(docked(Sale_CustomerTracking, "TF_s_khxsfx"), "Form1", "s_khxsfx"),
        at(docked(Sale_CustomerRanking, "TF_s_khxfnl"), "Form1", "s_khxfnl"),
        at(docked(Sale_SlowGoods, "TF_s_zxsptj"), "Form1", "s_zxsptj"),
        at(docked(Sale_EmployeeSales, "TF_s_ygxsfx"), "Form1", "s_ygxsfx"),
        at(docked(Sale_CustomerEvents, "TF_s_khsjgz"), "Form1", "s_khsjgz"),
        at(docked(Sale_Daily, "TF_s_xsrb"), "Form1", "s_xsrb"),
        at(docked(Sale_Monthly, "TF_s_xsyb"), "Form1", "s_xsyb"),
        at(docked(Sale_GoodsMonthAnalysis, "TF_s_xsyfx"), "Form1", "s_xsyfx"),
        at(history, "Form1", "N79"),
        at(docked(Kc_GoodsMovement, "TF_POS_xscx", How::Client), "Form1", "POS1"),
        // Menu "库存管理".
        at(transfer, "Form1", "N29"),
        at(stocktake, "Form1", "N30"),
        at(loss, "Form1", "N31"),
        at(overflow, "Form1", "N32"),
        at(split, "Form1", "N33"),
        at(bundle, "Form1", "N34"),
        at(stock, "Form1", "N36"),
        at(transferQuery, "Form1", "N37"),
        at(lossQuery, "Form1", "N38"),
        at(alarm, "Form1", "N39"),
        at(expiry, "Form1", "N40"),
        at(docked(Kc_Distribution, "TF_kc_kcfbqk"), "Form1", "kc_kcfbqk"),
        at(docked(Kc_InOutSummary, "TF_kc_jxcbdqk"), "Form1", "kc_jxcbdqk"),
        at(docked(Kc_GoodsMovement, "TF_KC_MX", How::Client), "Form1", "KC_MX"),
        at(lotRepair, "Form1", "N76"),
        // Menu "会员管理".
        at(memberTypes, "Form1", "N41"),
        at(memberData, "Form1", "N42"),
        at(storedValue, "Form1", "N43"),
        at(storedValue, "Form1", "N49"),
        at(points, "Form1", "N44"),
        at(points, "Form1", "N50"),
        at(pointsScheme, "Form1", "N45"),
        at(memberTracking, "Form1", "N47"),
        at(memberSpending, "Form1", "N48"),
        // Menu "钱流管理".
        at(expense, "Form1", "N52"),
        at(income, "Form1", "N53"),
        at(cashBank, "Form1", "N54"),
        at(overview, "Form1", "N55"),
        // Menu "基本设置".
        at(goods, "Form1", "N56"),
        at(suppliers, "Form1", "MenuItem1"),
        at(customers, "Form1", "MenuItem2"),
        at(memberSetup, "Form1", "MenuItem3"),
        at(warehouses, "Form1", "MenuItem4"),
        at(employees, "Form1", "MenuItem5"),
        at(operators, "Form1", "MenuItem6"),
        at(modal(none, "TF_Chain"), "Form1", "MenuItem7"),
        at(settlement, "Form1", "MenuItem8"),
        at(openingStock, "Form1", "MenuItem9"),
        at(parameters, "Form1", "MenuItem10"),
        at(modal(Other_PriceTable, "TF_Sptj", Q1), "Form1", "N64"),
        at(modal(none, "TF_tmc"), "Form1", "N69"),
        at(promotion, "Form1", "N70"),
        at(gsp, "Form1", "GSP2"),
        // Menu "其它操作".
        at(backup, "Form1", "MenuItem11"),
        at(restore, "Form1", "N57"),
        at(reports, "Form1", "N58"),
        at(modal(none, "TF_ChangePassword"), "Form1", "N59"),
        at(modal(RightId{RightGroup::Setup, 21}, "TF_Company"), "Form1", "N60"),
        at(modal(Setup_LogView, "TF_Log"), "Form1", "N61"),
        at(modal(Setup_Initialise, "TF_Set_Initialization"), "Form1", "N62"),
        at(modal(none, "TF_SET_UpdateDB"), "Form1", "N63"),
        at(barcodes, "Form1", "N68"),
        at(modal(Other_AccountSets, "TF_Set_Account"), "Form1", "N71"),
        at(modal(none, "TF_LinkData"), "Form1", "N72"),
        at(sms, "Form1", "N73"),
        at(icCards, "Form1", "IC1"),
    };
}

// Derives the form name from the class: "TF_FK" loses its first three characters and becomes
// "F_FK". An explicit form, such as "Fzhcx", wins over the rule.
QString FormOf(const Row& r)
{
    return r.form.isEmpty() ? QStringLiteral("F_") + r.window.mid(3) : r.form;
}

// The shared datasets any opener closes.
QStringList AllClosable()
{
    // ClosedDatasets looks at these names and no others, so a dataset missing here could be closed
    // by a command without the test noticing. A name added here also needs an entry in the map of
    // dataset(), and a name used in Row::closes must be in this list or the comparison can't
    // succeed.
    return {"ADOQuery1", "ADOQuery2", "ADOQuery3", "ADOQuery4", "ADOQuery5", "ADOQuery6",   "ADOQuery7", "ADOQuery8",
            "ADOQuery9", "ADOCGDD",   "ADOXSDD",   "ADOHH_T",   "ADOHH_S",   "ADOKCChange", "ADOBs",     "ADOBy",
            "ADOPD",     "ADOCF",     "ADOKB",     "ADOWX1",    "ADOWX2",    "ADOsms1",     "ADOsms2",   "ADOsms3",
            "ADOQuotations"};
}

// Inserts the id; false when it was there already.
bool Fresh(QSet<QString>& ids, const QString& id)
{
    // The caller passes the result to EXPECT_TRUE, so a second use of the same id is reported by
    // name while the loop goes on with the other ids.
    if (ids.contains(id)) return false;
    ids.insert(id);
    return true;
}

// Adds to the navigation fixture what the command table needs: registered windows, datasets in a
// known state and a way to click. The helpers work as a cycle: OpenDatasets makes everything
// active, Click runs the command, and ClosedDatasets then tells what the command closed.
class NavCommandsTest : public NavTest {
protected:
    void SetUp() override
    {
        // Has to come first: the rest of this method and the helpers use members that the base
        // fixture provides, such as area.
        NavTest::SetUp();
        // The windows of the shell that exist, and fakes for every other one. The account-set
        // management reads the registry database, which the test cluster does not have.
        Nav::RegisterShellWindows();
        // Registered after the shell's own windows and without asking IsWindowRegistered, unlike
        // the fakes in the loop below, because this name must lead to a fake even though the shell
        // has a real window for it.
        yytest::RegisterFake(QStringLiteral("TF_Set_Account"), false);
        // The first row that names a window decides how its fake is made; later rows find it
        // registered and skip it. TF_SK, for example, comes first as a docked window of the Sale
        // page, and the modal row of the WX page then uses the same fake.
        for (const Row& r : Expected())
            if (!Nav::IsWindowRegistered(r.window)) yytest::RegisterFake(r.window, r.how != How::Modal);
        // The page area gets a size and is shown because Click sends mouse events to the buttons
        // inside it.
        area->resize(1000, 700);
        area->show();
    }

    // Opens every closable dataset on a trivial query.
    void OpenDatasets()
    {
        // Brings each listed dataset to the active state, so that an inactive one after a click
        // can only mean that the click closed it. It has to run before every click that is
        // checked, because the previous row may have left some closed.
        for (const QString& name : AllClosable()) {
            TMyADOQuery* q = dataset(name);
            // Close and Clear come before the new text because the dataset may still be open, with
            // a statement left by an earlier call or by a window.
            q->Close();
            q->SQL.Clear();
            q->SQL.Add(QStringLiteral("select 1 as x"));
            q->Open();
        }
    }
    QStringList ClosedDatasets()
    {
        // Lists the inactive datasets in the order of AllClosable(). The result means "closed by
        // the command" only if OpenDatasets ran just before the click; a dataset that was never
        // opened would be listed too.
        QStringList closed;
        for (const QString& name : AllClosable())
            if (!dataset(name)->Active()) closed.append(name);
        return closed;
    }
    TMyADOQuery* dataset(const QString& name)
    {
        // Maps a name to the data module's member of that name. Pointers to members are used
        // rather than addresses, so the map can be built once and kept for all tests while DM is
        // looked up afresh on each call.
        static const QHash<QString, TDMDataset TDM::*> sets = {
            {"ADOQuery1", &TDM::ADOQuery1}, {"ADOQuery2", &TDM::ADOQuery2},
            {"ADOQuery3", &TDM::ADOQuery3}, {"ADOQuery4", &TDM::ADOQuery4},
            {"ADOQuery5", &TDM::ADOQuery5}, {"ADOQuery6", &TDM::ADOQuery6},
            {"ADOQuery7", &TDM::ADOQuery7}, {"ADOQuery8", &TDM::ADOQuery8},
            {"ADOQuery9", &TDM::ADOQuery9}, {"ADOCGDD", &TDM::ADOCGDD},
            {"ADOXSDD", &TDM::ADOXSDD},     {"ADOHH_T", &TDM::ADOHH_T},
            {"ADOHH_S", &TDM::ADOHH_S},     {"ADOKCChange", &TDM::ADOKCChange},
            {"ADOBs", &TDM::ADOBs},         {"ADOBy", &TDM::ADOBy},
            {"ADOPD", &TDM::ADOPD},         {"ADOCF", &TDM::ADOCF},
            {"ADOKB", &TDM::ADOKB},         {"ADOWX1", &TDM::ADOWX1},
            {"ADOWX2", &TDM::ADOWX2},       {"ADOsms1", &TDM::ADOsms1},
            {"ADOsms2", &TDM::ADOsms2},     {"ADOsms3", &TDM::ADOsms3},
            {"ADOQuotations", &TDM::ADOQuotations},
        };
        // The name must be a key of the map: for an unknown one value() returns a null member
        // pointer, which can't be applied to an object. The brackets around the .* expression are
        // needed because the dot before Query() would otherwise bind first. The caller gets a
        // pointer into the data module and must not delete it.
        return &((*DM).*(sets.value(name))).Query();
    }

    // Clicks the control as the operator does: a menu item, a tile or link of its page, or (the
    // toolbar belongs to the main window) the main window's call.
    void Click(const Row& r)
    {
        // "Form1" covers both the menu and the toolbar, so the menu is tried first. Form1.N19
        // finds an action and triggers it; a control without an action goes through nav->Trigger.
        // That path would also hide a menu item missing from the menu bar, which is why the
        // coverage test checks for the actions separately.
        if (r.key == QLatin1String("Form1")) {
            if (QAction* item = MenuItem(r.control)) {
                item->trigger();
                return;
            }
            nav->Trigger(r.key, r.control);
            return;
        }
        const Nav::PageDef* page = Nav::FindPage(r.key);
        ASSERT_TRUE(page);
        // The page must be in front before its button is clicked, since rows switch from one page
        // to the next and the mouse click is aimed at a visible control.
        area->BringToFront(page->instance);
        QAbstractButton* control = Tile(page->instance, r.control);
        // A failed ASSERT returns from Click alone, not from the test that called it. The test
        // then goes on and reports its own failures for the row as well, so the first message is
        // the one to read.
        ASSERT_TRUE(control) << "no control " << r.control.toStdString() << " on " << page->instance.toStdString();
        // Qt ignores mouse clicks on a disabled button. Without this check the failure would show
        // up later as a window that didn't open, with no hint of the cause.
        ASSERT_TRUE(control->isEnabled());
        QTest::mouseClick(control, Qt::LeftButton);
    }
};

// Runs each row in two halves. First only the row's own right is denied and nothing may happen
// beyond the denial box; then only that right is granted and the full effect is checked. Together
// they show that the command depends on this right and on no other.
TEST_F(NavCommandsTest, EveryItemChecksItsRightAndOpensItsWindow)
{
    const QVector<Row> rows = Expected();
    for (const Row& r : rows) {
        // Adds the command's id, such as "Purchase.Label3", to each failure message, because all
        // rows share the same checks.
        SCOPED_TRACE(QString(r.key + QLatin1Char('.') + r.control).toStdString());
        // Must exist before the first click: a modal window holds the click until it is closed,
        // and the watcher is what closes it. It also notes the names of the windows it met, which
        // the checks below compare.
        yytest::ModalScript watcher(yytest::ModalScript::CloseAll);

        // Only the item's right denied: the permission-denied box, and nothing else happens.
        if (r.right) {
            // All other rights stay granted, so a command that checks a different right would open
            // its window here and fail the row.
            AllowAllBut(r.right);
            OpenDatasets();
            // The counts are compared as differences, because earlier rows have already added
            // recent operations.
            const int recentBefore = oftenRows(2);
            const int dockedBefore = int(host.docked.size());
            Click(r);
            // The list must hold exactly this one name: a second box, or the command's own window
            // after the denial, fails as well.
            EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("F_Popedom")});
            EXPECT_EQ(int(host.docked.size()), dockedBefore) << "docked although denied";
            EXPECT_EQ(oftenRows(2), recentBefore) << "recorded although denied";
            EXPECT_EQ(ClosedDatasets(), QStringList()) << "closed datasets although denied";
            // The same watcher serves the second half. Without clearing it, "F_Popedom" would
            // still be in the list and the comparison there would fail for each row that has a
            // right.
            watcher.clearSeen();
        }

        // Every right denied but the item's own: it opens its window.
        DenyAllBut(r.right);
        // Needed again even though the denied half should have closed nothing: rows without a
        // right skip that half, and the row before them may have closed datasets.
        OpenDatasets();
        const int recentBefore = oftenRows(2);
        const int dockedBefore = int(host.docked.size());
        Click(r);
        // A modal command must show exactly one window and leave the host's docked list as it was.
        if (r.how == How::Modal) {
            EXPECT_EQ(watcher.seen(), QStringList{FormOf(r)});
            EXPECT_EQ(int(host.docked.size()), dockedBefore);
        } else {
            EXPECT_EQ(watcher.seen(), QStringList()) << "a modal window instead of a docked one";
            // An ASSERT, not an EXPECT, because last() below needs a list that isn't empty. If it
            // fails, the whole test ends and the remaining rows are not run.
            ASSERT_EQ(int(host.docked.size()), dockedBefore + 1) << "nothing docked";
            // A reference into the host's list, so it is used up before host.CloseAll() at the end
            // of the row.
            const auto& d = host.docked.last();
            EXPECT_EQ(d.windowClass, r.window);
            EXPECT_EQ(d.formName, FormOf(r));
            EXPECT_TRUE(d.created);
            // Only the docked kinds reach this branch, so the final Placement::Default stands for
            // How::Docked alone.
            const Placement expected = r.how == How::Centred    ? Placement::Centred
                                       : r.how == How::Designed ? Placement::Designed
                                       : r.how == How::Client   ? Placement::Client
                                                                : Placement::Default;
            EXPECT_EQ(d.placement, expected);
            // The record in host.docked and the widget itself are checked separately: the record
            // could name the right form while no widget of that name exists.
            QWidget* form = host.Form(FormOf(r));
            ASSERT_TRUE(form);
            EXPECT_EQ(form->property("windowClass").toString(), r.window);
        }
        if (r.recent) {
            // Exactly one entry more, and the newest one must match in all three parts. Running
            // stock from KC.Label7 must add "Form1", "AdvShapeButton3" and "库存状况".
            EXPECT_EQ(oftenRows(2), recentBefore + 1);
            const RecentEntry last = lastRecent();
            EXPECT_EQ(last.form, r.recent->form);
            EXPECT_EQ(last.sender, r.recent->sender);
            EXPECT_EQ(last.caption, r.recent->caption);
        } else {
            EXPECT_EQ(oftenRows(2), recentBefore) << "recorded a recent operation";
        }
        // Sorted copies are compared, because the rows and ClosedDatasets use different orders.
        // Stocktake lists ADOPD before ADOQuery3, while ClosedDatasets reports ADOQuery3 first;
        // after sorting both read ADOPD, ADOQuery3. Too many closed datasets fail just as too few
        // do.
        QStringList closes = r.closes;
        closes.sort();
        QStringList closed = ClosedDatasets();
        closed.sort();
        EXPECT_EQ(closed, closes);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // Qt returns null when no override cursor is set, so a command that sets a wait cursor has
        // to restore it on its way out.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "hourglass left on";
        // The next row may expect the same window again, as the purchaseQuery tile and its label
        // do, and must find it newly created. Closing everything and emptying errors keeps one
        // row's outcome from spilling into the next.
        host.CloseAll();
        errors.clear();
    }
}

// The table above covers every command that opens a window: the menu, the pages and the toolbar.
TEST_F(NavCommandsTest, TheTableCoversEveryCommandThatOpensAWindow)
{
    // Collects the ids of the table in the same "key.control" form that is built from the commands
    // below. Aliases are not compared here, only a command's main control.
    QSet<QString> covered;
    for (const Row& r : Expected())
        covered.insert(r.key + QLatin1Char('.') + r.control);
    for (const Nav::Command& c : Nav::Commands()) {
        const QString id = c.key + QLatin1Char('.') + c.control;
        // These commands must stay out of the table. The check works in both directions: once a
        // command loses its mark it needs a row, and a row for a marked command is an error.
        if (c.special || c.awaitingRight) {
            EXPECT_FALSE(covered.contains(id)) << id.toStdString();
            continue;
        }
        EXPECT_TRUE(covered.contains(id)) << "not in the table: " << id.toStdString();
    }
    // Every menu item of the tables is in the menu bar, every page control on its page.
    for (const Nav::Command& c : Nav::Commands()) {
        if (c.widget == Nav::Widget::MenuItem) {
            // A missing action stops the test here, because the next lines read its text and
            // visibility.
            QAction* item = MenuItem(c.control);
            ASSERT_TRUE(item) << c.control.toStdString();
            EXPECT_EQ(item->text(), c.caption);
            // Hidden items must still exist in the menu bar; they are just not visible.
            EXPECT_EQ(item->isVisible(), !c.hidden) << c.control.toStdString();
        } else if (c.widget != Nav::Widget::Toolbar) {
            EXPECT_TRUE(Tile(Nav::FindPage(c.key)->instance, c.control))
                << c.key.toStdString() << "." << c.control.toStdString();
        }
    }
    // The loop above only compares the menu with the table's hidden flag, so it would still pass
    // if the flag were changed. This line fixes the expected state of N64 itself.
    EXPECT_FALSE(MenuItem(QStringLiteral("N64"))->isVisible()) << "商品调价 is a hidden item";

    // One command per control; every command that runs another one finds it; every dataset an
    // opener closes is one of the data module's.
    QSet<QString> ids;
    // Aliases are held to the same rule as controls: a name may occur once per key, whether as a
    // control or as an alias. The key is part of the id because pages reuse names;
    // "AdvShapeButton1" exists on Purchase, Sale and KC, among others.
    for (const Nav::Command& c : Nav::Commands()) {
        for (const QString& name : QStringList{c.control} + c.aliases) {
            const QString id = c.key + QLatin1Char('.') + name;
            EXPECT_TRUE(Fresh(ids, id)) << "twice: " << id.toStdString();
        }
        // Applies only to commands that hand over to another one; for those the lookup must find a
        // target.
        if (c.runs) {
            EXPECT_TRUE(Nav::Navigator::Target(c)) << c.control.toStdString();
        }
        // Catches a misspelt dataset name in the command table. OpenDatasets has not run in this
        // test, so the call must succeed for a known name without that preparation.
        for (const QString& name : c.closes)
            EXPECT_TRUE(Nav::Navigator::CloseSharedDataset(name)) << name.toStdString();
    }
}

// The windows of the shell that exist open for real, not as fakes.
TEST_F(NavCommandsTest, TheShellsOwnWindowsOpenForReal)
{
    // With no right excepted, everything is granted, so no denial box can get in the way of the
    // windows under test.
    AllowAllBut(std::nullopt);
    // Windows expected to come from RegisterShellWindows. TF_Set_Account is not among them because
    // SetUp replaces it with a fake, and TF_Set_Other is checked after the loop because it is
    // opened by a tile, not by a menu item.
    const QList<QPair<QString, QString>> items = {
        {"MenuItem6", "TF_Set_Use"}, {"N63", "TF_SET_UpdateDB"}, {"MenuItem10", "TF_Set_Parameter"},
        {"N60", "TF_Company"},       {"N61", "TF_Log"},          {"N62", "TF_Set_Initialization"},
        {"MenuItem11", "TF_Bf"},     {"N57", "TF_Restore"},      {"N59", "TF_ChangePassword"},
        {"N72", "TF_LinkData"},
    };
    for (const auto& [menuItem, windowClass] : items) {
        SCOPED_TRACE(menuItem.toStdString());
        yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
        // Stays empty if the callback never runs, so a window that didn't appear also fails the
        // class comparison below.
        QString made;
        // The class has to be read while the window is open, which is during trigger(). It is
        // copied into a string because the window may be gone once trigger() returns.
        watcher.on(QStringLiteral("F_") + windowClass.mid(3),
                         [&](QWidget* w) {
                             // A work window shown modally sits in a dialog of its own of the same name.
                             if (auto* inner = w->findChild<QWidget*>(w->objectName())) w = inner;
                             // Reads the real C++ class, which is what tells the shell's own
                             // window from a fake registered under the same name. Qt reports the
                             // nearest class that has Q_OBJECT, so each window in the list needs
                             // that macro in its own class.
                             made = QString::fromLatin1(w->metaObject()->className());
                         });
        // Returns only after the watcher has closed the modal window, so seen() and made are
        // complete on the next lines.
        MenuItem(menuItem)->trigger();
        EXPECT_EQ(watcher.seen(), QStringList{QStringLiteral("F_") + windowClass.mid(3)});
        EXPECT_EQ(made, windowClass);
    }
    // The settings page's "其它设置" is the hub.
    yytest::ModalScript watcher(yytest::ModalScript::CloseAll);
    QString hub;
    // Takes the class of the window as it is, without the search for an inner widget that the loop
    // above needs for work windows.
    watcher.on(QStringLiteral("F_Set_Other"), [&](QWidget* w) { hub = w->metaObject()->className(); });
    // Uses the page's instance name directly and calls click(), which unlike a mouse click doesn't
    // need the page to be in front.
    Tile(QStringLiteral("F_Setup1"), QStringLiteral("AdvShapeButton8"))->click();
    EXPECT_EQ(hub, QStringLiteral("TF_Set_Other"));
}

} // namespace
