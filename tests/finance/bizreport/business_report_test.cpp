// The business report: its figures per day and month over a small set of postings (every
// movement kind, sales, returns, a repair order, an opening balance, top-ups, two warehouses),
// the window driven as the operator would (query, warehouse, period menus, panel, F4, rights,
// panel print), and the owner SMS through the gateway on loopback with its record row.

#include "appkit/WindowRegistry.h"
#include "core/auth/RightsCatalogue.h"
#include "core/dm/Globals.h"
#include "core/sms/AutoSms.h"
#include "finance/FinanceWindows.h"
#include "finance/TF_yybb.h"
#include "finance/money/BusinessReport.h"
#include "finance/money/ShiftFigures.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/sms/SmsGateway.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/FakeSmsGateway.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace finance;

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

class BusinessReportTest : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        UserWareList = {QStringLiteral("主仓"), QStringLiteral("分仓")};
        exec("insert into WareBasic (id, W_Name) values ('1', '主仓'), ('2', '分仓')");
        // 1 May: a top-up only. 2 May: every kind of movement and document, and a top-up.
        topUp("2026-05-01 09:00:00", "200");
        move(2, "10", "50", "1", "主仓", "2026-05-02 08:00:00");   // purchase 500
        move(3, "10", "-10", "1", "主仓", "2026-05-02 08:10:00");  // purchase return 100
        move(9, "10", "-3", "1", "主仓", "2026-05-02 08:20:00");   // loss 30
        move(10, "5", "2", "1", "主仓", "2026-05-02 08:30:00");    // overflow 10
        // Transfers move the stock at its cost 10, whatever price their line shows (13).
        move(8, "13", "1", "1", "主仓", "2026-05-02 08:40:00", "10");  // transfer in 10
        move(7, "13", "-1", "1", "分仓", "2026-05-02 08:40:00", "10"); // transfer out 10
        move(4, "12", "10", "0.9", "主仓", "2026-05-02 10:00:00"); // sale 108
        move(5, "12", "-2", "0.9", "主仓", "2026-05-02 11:00:00"); // return 21.60
        //      id     kind ys       ss       yh   yfk  cost   cash     card  bank  voucher points medical
        doc("CK1", 1, "108", "100", "3", "2", "80", "60", "20", "10", "5", "3", "2", "主仓", "2026-05-02 10:00:00");
        doc("XT1", 2, "-21.6", "-21.6", "0", "0", "-16", "-21.6", "0", "0", "0", "0", "0", "主仓",
            "2026-05-02 11:00:00");
        doc("WX1", 4, "50", "50", "0", "0", "20", "50", "0", "0", "0", "0", "0", "分仓", "2026-05-02 12:00:00");
        // A customer's opening balance: a debt brought in, no sale.
        doc("QC1", 3, "500", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "主仓", "2026-05-02 07:00:00");
        exec("update PJ_CK set sm = '期初建账', bz = '期初建账' where id = 'QC1'");
        // A document whose points and medical-card columns hold nothing still pays its cash.
        doc("CK2", 1, "10", "10", "0", "0", "5", "10", "0", "0", "0", nullptr, nullptr, "主仓", "2026-05-02 13:00:00");
        topUp("2026-05-02 14:00:00", "100");
    }
    void TearDown() override
    {
        SetSmsGateway(nullptr);
        SessionTest::TearDown();
    }

    void move(int zt, const char* dj, const char* sl, const char* dzl, const char* ware, const char* when,
              const char* cb = "1")
    {
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, dzl, Cb, Date_Time, U_Name)"
             " values ('D' || :v0, :v0, 'x', 'G1', :v1, cast(:v2 as numeric), cast(:v3 as numeric),"
             " cast(:v4 as numeric), cast(:v6 as numeric), :v5, 'admin')",
             {zt, U(ware), U(dj), U(sl), U(dzl), U(when), U(cb)});
    }
    void doc(const char* id, int kind, const char* ys, const char* ss, const char* yh, const char* yfk, const char* cb,
             const char* xj, const char* czk, const char* xyk, const char* djq, const char* jf, const char* ybk,
             const char* ware, const char* when)
    {
        const auto n = [](const char* v) { return v ? QVariant(U(v)) : QVariant(); };
        exec("insert into PJ_CK (id, dj_zt, YS_je, SS_je, YH_je, yfk_je, XS_CB, FK_xj, FK_czk, FK_xyk, FK_djq,"
             " FK_JF, FK_Ybk, W_Name, Date_Time, U_Name) values (:v0, :v1, cast(:v2 as numeric),"
             " cast(:v3 as numeric), cast(:v4 as numeric), cast(:v5 as numeric), cast(:v6 as numeric),"
             " cast(:v7 as numeric), cast(:v8 as numeric), cast(:v9 as numeric), cast(:v10 as numeric),"
             " cast(:v11 as numeric), cast(:v12 as numeric), :v13, :v14, 'admin')",
             {U(id), kind, n(ys), n(ss), n(yh), n(yfk), n(cb), n(xj), n(czk), n(xyk), n(djq), n(jf), n(ybk), U(ware),
              U(when)});
    }
    void topUp(const char* when, const char* amount)
    {
        exec("insert into M_Money (M_ID, M_DataTime, M_M_Money, U_Name) values ('M1', :v0, cast(:v1 as numeric), "
             "'admin')",
             {U(when), U(amount)});
    }

    // The summary rows of a period as key -> row.
    QMap<QString, BusinessRow> summary(const QDate& from, const QDate& to, bool monthly, const QString& ware = {})
    {
        TMyADOQuery q;
        BusinessReport::PrepareSummary(q, BusinessFilter{from, to, monthly, ware});
        q.Open();
        QMap<QString, BusinessRow> out;
        for (q.First(); !q.Eof(); q.Next())
            out.insert(q.FieldByName("rq").AsString(), BusinessRow::Read(q));
        return out;
    }
    // The row of one key with the panel's breakdown.
    BusinessRow detail(const QString& key, bool monthly, const QString& ware = {})
    {
        TMyADOQuery q;
        BusinessReport::PrepareDetail(q, key, monthly, ware);
        q.Open();
        EXPECT_EQ(q.RecordCount(), 1) << key.toStdString();
        return BusinessRow::Read(q);
    }
    static QString m(Currency c) { return c.ToString(2); }

    std::unique_ptr<TF_yybb> window()
    {
        auto w = std::make_unique<TF_yybb>();
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    // Runs the page over the period through its controls.
    void query(TF_yybb& w, int page, const QDate& from, const QDate& to)
    {
        w.SetCurrentPage(page);
        w.DateFrom(page)->setDate(from);
        w.DateTo(page)->setDate(to);
        yytest::click(&w, page == TF_yybb::Daily ? "BitBtn1" : "BitBtn2");
    }
    // A mouse click on the row of the grid that shows the key.
    void clickRow(TF_yybb& w, int page, const QString& key)
    {
        DataGrid* g = w.Grid(page);
        for (int r = 0; r < g->RowCount(); ++r)
            if (g->CellText(r, 0) == key) {
                QTableView* v = g->View();
                const QRect cell = v->visualRect(v->model()->index(r, 1));
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        ADD_FAILURE() << "no row " << key.toStdString();
    }

    yytest::MsgBoxScript boxes;
};

TEST_F(BusinessReportTest, DailyFiguresCountEveryDocumentButAnOpeningBalance)
{
    const auto rows = summary(QDate(2026, 5, 1), QDate(2026, 5, 3), false);
    ASSERT_EQ(rows.keys(), QStringList({"2026-05-01", "2026-05-02"})) << "only keys that occur";

    // A day with top-ups only: the top-up and the turnover, nothing else.
    const BusinessRow& d1 = rows["2026-05-01"];
    EXPECT_EQ(m(d1.jfje), "200.00");
    EXPECT_EQ(m(d1.yyzz), "200.00");
    for (Currency c : {d1.rk_je, d1.ck_je, d1.xs_je, d1.xs_cb, d1.qk_je, d1.lr_je})
        EXPECT_EQ(m(c), "0.00");

    const BusinessRow& d = rows["2026-05-02"];
    const BusinessRow b = detail(QStringLiteral("2026-05-02"), false);
    EXPECT_EQ(m(b.lr_je), m(d.lr_je));
    EXPECT_EQ(m(b.yyzz), m(d.yyzz));
    const struct {
        const char* name;
        Currency value;
        const char* expected;
    } cases[] = {
        {"入库金额 (500 - 100 + 10 + 10)", d.rk_je, "420.00"},
        {"出库金额 (108 + 10 + 30 - 21.60)", d.ck_je, "126.40"},
        {"销售金额: the opening balance of 500 is no sale", d.xs_je, "143.40"},
        {"销售成本", d.xs_cb, "89.00"},
        {"销售欠款: the opening balance is no sales debt", d.qk_je, "3.00"},
        {"利润 (25 - 5.60 + 30 + 5 - 30 loss + 10 overflow)", d.lr_je, "34.40"},
        {"会员交费", d.jfje, "100.00"},
        {"营业额: top-up + cash, bank, voucher, points, medical; not the card", d.yyzz, "218.40"},
        {"采购退货 shown positive", b.cgth, "100.00"},
        {"销售退货 shown positive", b.xsth, "21.60"},
        {"报损 (negative in the row)", d.bs_je, "-30.00"},
        {"储值卡收费", b.czk, "20.00"},
        {"现金收费 with the document whose other payments are null", b.xj, "98.40"},
        {"积分收费", b.jfsf, "3.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m(c.value), QString::fromLatin1(c.expected)) << c.name;
}

// A 100.00 sale on credit and a 60.00 receipt of an older debt: the day's debt is 40.00, in the
// business report (row and panel) and on the shift sheet; the customer's opening balance, entered
// the same day, is neither sale nor debt of the day.
TEST_F(BusinessReportTest, AReceiptLowersTheDaysDebtAndAnOpeningBalanceStaysOut)
{
    //      id     kind ys     ss    yh   yfk  cost  cash  card  bank  voucher points medical
    doc("CK5", 1, "100", "0", "0", "0", "70", "0", "0", "0", "0", "0", "0", "主仓", "2026-05-05 10:00:00");
    doc("SK5", 3, "0", "60", "0", "0", nullptr, "60", nullptr, nullptr, nullptr, nullptr, nullptr, "",
        "2026-05-05 11:00:00");
    exec("update PJ_CK set sm = '收款:[现金]从客户[老主顾]收取60.00元.分配给：' where id = 'SK5'");
    doc("SK6", 3, "800", "0", "0", "0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "",
        "2026-05-05 12:00:00");
    exec("update PJ_CK set sm = '期初建账', bz = '期初建账(导入)' where id = 'SK6'");

    const auto rows = summary(QDate(2026, 5, 5), QDate(2026, 5, 5), false);
    ASSERT_EQ(rows.keys(), QStringList({"2026-05-05"}));
    const BusinessRow& d = rows["2026-05-05"];
    EXPECT_EQ(m(d.qk_je), "40.00");
    EXPECT_EQ(m(d.xs_je), "100.00");
    EXPECT_EQ(m(d.xs_cb), "70.00");
    EXPECT_EQ(m(d.lr_je), "30.00");
    EXPECT_EQ(m(d.yyzz), "60.00");
    EXPECT_EQ(m(detail(QStringLiteral("2026-05-05"), false).qk_je), "40.00");
    EXPECT_EQ(m(summary(QDate(2026, 5, 1), QDate(2026, 5, 31), true)["2026-05"].qk_je), "43.00")
        << "3.00 of the 2nd and 40.00 of the 5th; neither opening balance";

    const ShiftFigures shift = ReadShiftFigures({QDateTime(QDate(2026, 5, 5), QTime(0, 0)),
                                                 QDateTime(QDate(2026, 5, 5), QTime(23, 59, 59)), QString()});
    EXPECT_EQ(m(shift.Value(U("欠款金额"))), "40.00");
    EXPECT_EQ(m(shift.Value(U("营业总额"))), "100.00");
    EXPECT_EQ(m(shift.Value(U("当日营业额"))), "60.00");
}

TEST_F(BusinessReportTest, AWarehouseNarrowsMovementsAndDocumentsButNotTopUps)
{
    const auto main = summary(QDate(2026, 5, 2), QDate(2026, 5, 2), false, QStringLiteral("主仓"));
    const BusinessRow& d = main["2026-05-02"];
    EXPECT_EQ(m(d.rk_je), "420.00");
    EXPECT_EQ(m(d.ck_je), "116.40") << "the transfer out of 分仓 left out";
    EXPECT_EQ(m(d.xs_je), "93.40") << "the repair order of 分仓 left out";
    EXPECT_EQ(m(d.jfje), "100.00");
    EXPECT_EQ(m(d.yyzz), "168.40");
    const auto branch = summary(QDate(2026, 5, 1), QDate(2026, 5, 2), false, QStringLiteral("分仓"));
    EXPECT_EQ(branch.keys(), QStringList({"2026-05-01", "2026-05-02"})) << "top-ups keep their days";
    EXPECT_EQ(m(branch["2026-05-01"].jfje), "200.00");
}

TEST_F(BusinessReportTest, MonthsGroupTheirDaysAndAnOverflowShowsInItsMonth)
{
    move(10, "4", "5", "1", "主仓", "2026-06-30 23:59:59");
    move(2, "1", "1", "1", "主仓", "2026-07-01 00:00:00");
    // Only year and month of the dates count.
    const auto rows = summary(QDate(2026, 5, 20), QDate(2026, 6, 1), true);
    ASSERT_EQ(rows.keys(), QStringList({"2026-05", "2026-06"}));
    EXPECT_EQ(m(rows["2026-05"].jfje), "300.00");
    EXPECT_EQ(m(rows["2026-05"].lr_je), "34.40");
    EXPECT_EQ(m(rows["2026-06"].by_je), "20.00");
    EXPECT_EQ(m(rows["2026-06"].lr_je), "20.00");
    EXPECT_EQ(m(rows["2026-06"].rk_je), "20.00") << "July's purchase left out";
    const BusinessRow june = detail(QStringLiteral("2026-06"), true);
    EXPECT_EQ(m(june.by_je), "20.00");
    EXPECT_EQ(m(june.jhrk), "0.00");
    EXPECT_TRUE(summary(QDate(2026, 6, 1), QDate(2026, 5, 1), true).isEmpty()) << "a reversed period has no rows";
}

TEST_F(BusinessReportTest, PanelSmsTextAndFormulas)
{
    const BusinessRow d = detail(QStringLiteral("2026-05-02"), false);
    const auto panel = BusinessReport::Panel(d, false, QString());
    QMap<QString, QString> byCaption;
    for (const auto& [caption, text] : panel)
        byCaption.insert(caption, text);
    EXPECT_EQ(panel.size(), 27);
    EXPECT_EQ(byCaption.value(U("查询日期：")), "2026-05-02");
    EXPECT_EQ(byCaption.value(U("仓库名称：")), U("所有仓库"));
    EXPECT_EQ(byCaption.value(U("采购退货：")), "100.00");
    EXPECT_EQ(byCaption.value(U("当日报损：")), "30.00");
    EXPECT_EQ(byCaption.value(U("当日报溢：")), "10.00");
    EXPECT_EQ(byCaption.value(U("医保卡收费：")), "2.00");
    EXPECT_EQ(byCaption.value(U("当日营业额：")), "218.40");
    EXPECT_EQ(BusinessReport::Panel(d, true, U("主仓")).last().first, U("当月营业额："));

    EXPECT_EQ(BusinessReport::SmsText(d, false),
              U("(营业日报表)日期:2026-05-02入库金额:420.00出库金额:126.40销售金额:143.40销售成本:89.00"
                "销售欠款:3.00会员交费:100.00当日利润:34.40当日营业额:218.40"));
    EXPECT_TRUE(BusinessReport::SmsText(d, true).startsWith(U("(营业月报表)日期:")));
    EXPECT_TRUE(BusinessReport::SmsText(d, true).contains(U("当月利润:34.40当月营业额:218.40")));

    // The turnover formula names every payment it adds, points included.
    EXPECT_EQ(BusinessReport::FormulaTexts(false).last(),
              U("当日营业额=会员交费+现金收费+银行卡收费+代金券收费+积分收费+医保卡收费"));
    EXPECT_EQ(BusinessReport::FormulaTexts(true)[2], U("当月利润=销售金额-销售成本-当月报损+当月报溢"));
}

TEST_F(BusinessReportTest, WindowQueriesFillsThePanelFromTheRowAndOnF4)
{
    Nav::RegisterFinanceWindows();
    ASSERT_NE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_yybb")), nullptr);

    auto w = window();
    EXPECT_EQ(w->windowTitle(), U("营业报表"));
    EXPECT_EQ(w->Grid(TF_yybb::Daily)->RowCount(), 0) << "no query at opening";
    auto* wares = w->Warehouses(TF_yybb::Daily);
    QStringList wareItems;
    for (int i = 0; i < wares->count(); ++i)
        wareItems << wares->itemText(i);
    EXPECT_EQ(wareItems, QStringList({U("所有仓库"), U("主仓"), U("分仓")}));
    EXPECT_EQ(w->DateFrom(TF_yybb::Monthly)->date(), QDate::currentDate());

    query(*w, TF_yybb::Daily, QDate(2026, 5, 1), QDate(2026, 5, 3));
    DataGrid* g = w->Grid(TF_yybb::Daily);
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->FooterText(0), U("记录数：2"));
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("jfje"))), "300.00");
    EXPECT_EQ(g->Column(g->ColumnOfField(QStringLiteral("lr_je"))).caption, U("当日利润"));

    // The panel shows the current row from the query on: the first, which the grid selects.
    EXPECT_EQ(g->CurrentSourceRow(), 0);
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("查询日期：")), "2026-05-01");
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("会员交费：")), "200.00");

    // A click fills the panel with the figures of that row.
    clickRow(*w, TF_yybb::Daily, QStringLiteral("2026-05-02"));
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("查询日期：")), "2026-05-02");
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("入库总额：")),
              g->CellText(1, g->ColumnOfField(QStringLiteral("rk_je"))));
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("当日利润：")),
              g->CellText(1, g->ColumnOfField(QStringLiteral("lr_je"))));
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("当日营业额：")), "218.40");
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("储值卡收费：")), "20.00");

    // Moving with the keys moves the panel along; F4 (查看明细) fills it again for the current row.
    g->View()->setFocus();
    QTest::keyClick(g->View(), Qt::Key_Up);
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("查询日期：")), "2026-05-01");
    QTest::keyClick(g->View(), Qt::Key_F4);
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("查询日期：")), "2026-05-01");
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("会员交费：")), "200.00");

    // A warehouse change runs the query; the panel follows the first row of the new rows at once.
    clickRow(*w, TF_yybb::Daily, QStringLiteral("2026-05-02"));
    wares->setCurrentIndex(1);
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("仓库名称：")), U("主仓"));
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("查询日期：")), g->CellText(g->CurrentSourceRow(), 0));
    clickRow(*w, TF_yybb::Daily, QStringLiteral("2026-05-02"));
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("仓库名称：")), U("主仓"));
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("出库总额：")), "116.40");

    // The filter row narrows the rows shown (and their sums); the next query clears it.
    QLineEdit* byDay = w->FilterEdit(TF_yybb::Daily, QStringLiteral("rq"));
    ASSERT_NE(byDay, nullptr);
    yytest::typeText(byDay, QStringLiteral("05-01"));
    ASSERT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("jfje"))), "200.00");
    yytest::typeText(w->FilterEdit(TF_yybb::Daily, QStringLiteral("yyzz")), QStringLiteral("999"));
    EXPECT_EQ(g->RowCount(), 0);
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(byDay->text(), QString());
    EXPECT_EQ(g->RowCount(), 2);

    // A period without rows leaves no figures of an earlier row on the panel.
    query(*w, TF_yybb::Daily, QDate(2026, 6, 1), QDate(2026, 6, 2));
    ASSERT_EQ(g->RowCount(), 0);
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("查询日期：")), QString());
    EXPECT_EQ(w->PanelValue(TF_yybb::Daily, U("出库总额：")), "0.00");
}

TEST_F(BusinessReportTest, PeriodMenusSetTheDatesAndRun)
{
    auto w = window();
    // 上月 on 31 March: both pickers on the last day of February, the summary that one month.
    move(2, "1", "7", "1", "主仓", "2026-02-10 10:00:00");
    move(2, "1", "9", "1", "主仓", "2026-03-10 10:00:00");
    w->ChooseMonthlyPeriod(1, QDate(2026, 3, 31));
    EXPECT_EQ(w->DateFrom(TF_yybb::Monthly)->date(), QDate(2026, 2, 28));
    EXPECT_EQ(w->DateTo(TF_yybb::Monthly)->date(), QDate(2026, 2, 28));
    DataGrid* g = w->Grid(TF_yybb::Monthly);
    ASSERT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->CellText(0, 0), "2026-02");
    EXPECT_EQ(g->CellText(0, g->ColumnOfField(QStringLiteral("rk_je"))), "7.00");
    EXPECT_EQ(g->Column(g->ColumnOfField(QStringLiteral("yyzz"))).caption, U("当月营业额"));

    const struct {
        Period period;
        QDate from, to;
    } days[] = {
        {Period::Yesterday, QDate(2026, 5, 1), QDate(2026, 5, 1)},
        {Period::ThisWeek, QDate(2026, 4, 27), QDate(2026, 5, 2)},
        {Period::ThisMonth, QDate(2026, 5, 1), QDate(2026, 5, 2)},
        {Period::ThisYear, QDate(2026, 1, 1), QDate(2026, 5, 2)},
    };
    for (const auto& c : days) {
        w->ChooseDailyPeriod(c.period, QDate(2026, 5, 2));
        EXPECT_EQ(w->DateFrom(TF_yybb::Daily)->date(), c.from) << PeriodCaption(c.period).toStdString();
        EXPECT_EQ(w->DateTo(TF_yybb::Daily)->date(), c.to) << PeriodCaption(c.period).toStdString();
    }
    EXPECT_EQ(w->Grid(TF_yybb::Daily)->RowCount(), 4) << "Feb 10, Mar 10, May 1, May 2";
}

TEST_F(BusinessReportTest, ExportAndPrintNeedTheRightThePanelPrintsAsShown)
{
    auto w = window();
    query(*w, TF_yybb::Daily, QDate(2026, 5, 2), QDate(2026, 5, 2));
    CurrentUserName = QStringLiteral("张三");
    UserRights[Right::Other_BusinessReportExport.Group()] = QStringLiteral("1111110000");
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3}) {
        yytest::ModalScript modals;
        modals.on("F_Popedom", [](QDialog* d) { d->accept(); });
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), key);
    }
    UserRights[Right::Other_BusinessReportExport.Group()] = QStringLiteral("1111111000");
    EXPECT_EQ(w->PrintOptions().title, U("营业日报表\n仓库名称：所有仓库"));

    // With the right: the summary of the page shown goes to the chosen file; an empty one nowhere.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("营业.xlsx"));
    {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        });
        boxes.answer(QMessageBox::Ok);
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key_F2);
    }
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(boxes.texts(), QStringList({U("导出完成！")}));
    w->SetCurrentPage(TF_yybb::Monthly);
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(boxes.texts().size(), 1) << "an empty summary exports nothing";
    w->SetCurrentPage(TF_yybb::Daily);

    clickRow(*w, TF_yybb::Daily, QStringLiteral("2026-05-02"));
    QStringList texts;
    ReportOutput::SetInterceptor([&](Report& r, ReportOutput::Mode mode, const QString&) {
        EXPECT_EQ(mode, ReportOutput::Mode::Preview);
        texts = r.Render().PageTexts(0);
        return true;
    });
    yytest::click(w.get(), "PanelPrint1");
    ReportOutput::SetInterceptor({});
    for (const char* t :
         {"查询日期：", "2026-05-02", "入库总额：", "420.00", "当日营业额：", "218.40", "库\n存\n情\n况"})
        EXPECT_TRUE(texts.contains(U(t)) || texts.join(QLatin1Char(' ')).contains(U(t))) << t;
}

TEST_F(BusinessReportTest, OwnerSmsIsSentAndRecordedAlsoWhenRefused)
{
    yytest::FakeSmsGateway gateway;
    gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
    ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
    exec("update Sys_Setup set Tel = ''");
    auto w = window();

    // No phones: the message, then the phone editor; no rows: the other message.
    boxes.answer(QMessageBox::Ok);
    yytest::click(w.get(), "RzURLLabel1");
    EXPECT_TRUE(w->PhonePanel->isVisible());
    yytest::typeText(w->PhoneMemo, QStringLiteral(" 13800000001"));
    QTest::keyClick(w->PhoneMemo, Qt::Key_Return);
    yytest::typeText(w->PhoneMemo, QStringLiteral("13800000002 "));
    yytest::click(w.get(), "Button5"); // 保存
    EXPECT_FALSE(w->PhonePanel->isVisible());
    EXPECT_EQ(scalar("select Tel from Sys_Setup").toString(), QStringLiteral("13800000001\n13800000002"));
    boxes.answer(QMessageBox::Ok);
    yytest::click(w.get(), "RzURLLabel1");
    EXPECT_EQ(boxes.texts(), QStringList({U("请先输入发送手机号！"), U("请选择要发送短信的记录！")}));

    // The current row goes out as the text, to the phones of the editor.
    query(*w, TF_yybb::Daily, QDate(2026, 5, 2), QDate(2026, 5, 2));
    const QString text = U("(营业日报表)日期:2026-05-02入库金额:420.00出库金额:126.40销售金额:143.40销售成本:89.00"
                           "销售欠款:3.00会员交费:100.00当日利润:34.40当日营业额:218.40");
    const struct {
        const char* phones; // what the dialog's phone box holds when 发送 is clicked
        const char* status;
        int sent; // messages at the gateway afterwards
    } cases[] = {
        {nullptr, "发送完成！", 1},
        {"  ", "发送手机号为空", 1},
    };
    int row = 0;
    for (const auto& c : cases) {
        yytest::ModalScript modals;
        modals.on("F_yybb_sms", [&](QDialog* d) {
            auto* content = d->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
            auto* phones = d->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"));
            EXPECT_EQ(d->windowTitle(), U("发送短信"));
            EXPECT_TRUE(content->isReadOnly());
            EXPECT_EQ(content->toPlainText(), text);
            EXPECT_EQ(phones->toPlainText(), QStringLiteral("13800000001\n13800000002"));
            if (c.phones) phones->setPlainText(U(c.phones));
            d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        boxes.answer(QMessageBox::Ok);
        yytest::click(w.get(), "RzURLLabel1");
        ++row;
        EXPECT_EQ(boxes.shown().last().text, U(c.status));
        EXPECT_EQ(gateway.sent().size(), c.sent);
        ASSERT_EQ(scalar("select count(*) from SMS_Record").toInt(), row);
        auto r = open("select Tel, nr, M_Name, zt, U_Name, sl, bz from SMS_Record order by id desc limit 1");
        EXPECT_EQ(r->FieldByName("Tel").AsString(), c.phones ? U(c.phones).trimmed() : "13800000001\n13800000002");
        EXPECT_EQ(r->FieldByName("nr").AsString(), text);
        EXPECT_EQ(r->FieldByName("M_Name").AsString(), QString());
        EXPECT_EQ(r->FieldByName("zt").AsString(), U(c.status));
        EXPECT_EQ(r->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
        EXPECT_EQ(r->FieldByName("sl").AsInteger(), 1);
        EXPECT_EQ(r->FieldByName("bz").AsString(), U("给老板发短信"));
    }
    EXPECT_EQ(gateway.sent().first().content, text);
    EXPECT_EQ(gateway.sent().first().mobiles, QStringLiteral("13800000001\n13800000002"));
}

TEST_F(BusinessReportTest, ARecordThatCannotBeWrittenIsToldAfterTheStatus)
{
    yytest::FakeSmsGateway gateway;
    gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
    ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
    exec("drop table SMS_Record");
    const auto o =
        BusinessReport::SendOwnerSms(QStringLiteral("13800000001"), QStringLiteral("营业"), QStringLiteral("admin"));
    EXPECT_TRUE(o.sent);
    EXPECT_FALSE(o.recorded);
    EXPECT_TRUE(o.Message().startsWith(U("发送完成！\n短信记录保存失败："))) << o.Message().toStdString();
    EXPECT_FALSE(o.recordError.isEmpty());
}

TEST_F(BusinessReportTest, CancelledPhonesServeTheOpenWindowOnly)
{
    exec("update Sys_Setup set Tel = '13900000000'");
    auto w = window();
    EXPECT_EQ(w->PhoneMemo->toPlainText(), QStringLiteral("13900000000"));
    yytest::click(w.get(), "SetPhones1");
    EXPECT_TRUE(w->PhonePanel->isVisible());
    w->PhoneMemo->setPlainText(QStringLiteral("13700000000"));
    yytest::click(w.get(), "Button6"); // 取消
    EXPECT_FALSE(w->PhonePanel->isVisible());
    EXPECT_EQ(scalar("select Tel from Sys_Setup").toString(), QStringLiteral("13900000000"));
    query(*w, TF_yybb::Daily, QDate(2026, 5, 1), QDate(2026, 5, 1));
    yytest::ModalScript modals;
    modals.on("F_yybb_sms", [](QDialog* d) {
        EXPECT_EQ(d->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->toPlainText(), QStringLiteral("13700000000"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    yytest::click(w.get(), "RzURLLabel1");
    EXPECT_EQ(scalar("select count(*) from SMS_Record").toInt(), 0) << "Esc sends nothing";
}

} // namespace
