// The business overview (every line over all data and over a month, a repair order in revenue and
// cost, the detail behind each line and the exported text) and the figures of a shift (the sheet's
// variables, the bounds, the operator, stored-value payments outside the turnover).

#include "finance/money/BusinessOverview.h"
#include "finance/money/ShiftFigures.h"
#include "platform/Gbk.h"
#include "tests/finance/FinanceFixture.h"

using namespace finance;
using namespace yytest;

namespace {

// Holds one month of entries, March 2026, with a few from February. The February rows make the
// difference between the two expected columns, so a new row here changes the sums in all the tests
// below.
class OverviewTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        // Revenue is YS_je less YH_je: 90 - 20 + 50 = 120 in March, and 160 with CK0. SK1 collects
        // 30 with nothing in YS_je, so it must not count as revenue. Cost is 60 - 12 + 20 = 68,
        // and 93 with CK0.
        exec("insert into PJ_CK(id,Date_Time,dj_zt,YS_je,YH_je,SS_je,XS_CB,Personnel_Name,bz) values"
             "('CK1','2026-03-02 10:00:00',1,100,10,90,60,'李娜','a'),"
             "('XT1','2026-03-03 10:00:00',2,-20,0,-20,-12,'李娜',''),"
             "('WX1','2026-03-04 10:00:00',4,50,0,50,20,'李娜',''),"
             "('SK1','2026-03-05 10:00:00',3,0,0,30,0,'李娜',''),"
             "('CK0','2026-02-10 10:00:00',1,40,0,40,25,'李娜','')");
        // BY1 has two rows, 5 x 2 + 1.5 x 4 = 16, to show that the detail gives one row per
        // document. CT1 yields (8 - 6) x 3 = 6, and BS1 loses 4 x 2 = 8.
        exec("insert into StockChange(id,Zt,Dj,Sl,Cb,Date_Time,Personnel_Name) values"
             "('BY1',10,5,2,0,'2026-03-06 10:00:00','李娜'),('BY1',10,1.5,4,0,'2026-03-06 10:00:00','李娜'),"
             "('CT1',3,8,-3,6,'2026-03-07 10:00:00','李娜'),"
             "('BS1',9,4,-2,0,'2026-03-08 10:00:00','李娜'),"
             "('BS0',9,10,-1,0,'2026-02-01 10:00:00','李娜')");
        // The difference Y_CB - H_CB times SL picks the side: (10 - 8) x 3 = 6 goes to
        // CostRiseIncome, while (5 - 7) x 2 = -4 is shown as 4 under CostFallExpenditure.
        exec("insert into CB_Change(Date_Time,P_ID,Y_CB,H_CB,SL) values"
             "('2026-03-09 10:00:00','P1',10,8,3),('2026-03-10 10:00:00','P2',5,7,2)");
        exec("insert into Fy_Sr_jl(mc,je,rq,zt,Settlement) values('利息',7,'2026-03-11 10:00:00',1,'现金'),"
             "('房租',9,'2026-03-12 10:00:00',0,'现金'),('房租',100,'2026-02-12 10:00:00',0,'现金')");
    }
};

} // namespace

// The argument is a year and month; without it all dates count. A month without entries must still
// give a zero for the lines checked, not a short list.
TEST_F(OverviewTest, EveryLineOverAllDataAndOverTheMonth)
{
    const std::vector<Currency> month = OverviewAmounts(QStringLiteral("2026-03"));
    const std::vector<Currency> all = OverviewAmounts();
    const std::vector<Currency> none = OverviewAmounts(QStringLiteral("2025-01"));
    struct Row {
        int line;
        const char* all;
        const char* month;
    };
    // Group lines are sums of those beneath them. For March, income is 120 + 28 + 7 = 155,
    // expenditure 68 + 12 + 9 = 89, and profit 155 - 89 = 66. Over all data profit is 195 - 224 =
    // -29.
    const Row rows[] = {
        {Income, "195", "155"},       {SalesRevenue, "160", "120"},   {GoodsIncome, "28", "28"},
        {OverflowIncome, "16", "16"}, {CostRiseIncome, "6", "6"},     {PurchaseReturnMargin, "6", "6"},
        {OtherIncome, "7", "7"},      {Expenditure, "224", "89"},     {SalesCost, "93", "68"},
        {GoodsExpenditure, "22", "12"}, {LossExpenditure, "18", "8"}, {CostFallExpenditure, "4", "4"},
        {SalesReturnMargin, "0", "0"}, {Expenses, "109", "9"},        {Profit, "-29", "66"},
    };
    const std::vector<OverviewLine> lines = OverviewLines();
    // The size is asserted first because the loop indexes the lines by number.
    ASSERT_EQ(lines.size(), size_t(OverviewLineCount));
    for (const Row& r : rows) {
        SCOPED_TRACE(lines[r.line].name.toStdString());
        EXPECT_EQ(all[r.line], C(r.all));
        EXPECT_EQ(month[r.line], C(r.month));
        EXPECT_EQ(none[r.line], Currency());
    }
    EXPECT_EQ(OverviewMoney(C("-29")), QStringLiteral("￥-29.00"));
}

TEST_F(OverviewTest, TheDetailOfEachLineAddsUpToItsMonthAmount)
{
    const std::vector<Currency> month = OverviewAmounts(QStringLiteral("2026-03"));
    for (int line = 0; line < OverviewLineCount; ++line) {
        TMyADOQuery q;
        // This only prepares the query; opening it is left to the caller.
        PrepareOverviewDetail(line, QStringLiteral("2026-03"), q);
        q.Open();
        Currency sum;
        for (q.First(); !q.Eof(); q.Next())
            sum += q.FieldByName("je").AsCurrency();
        // Profit has no detail, so its sum is zero although its amount is 66. Group lines are held
        // to the rule too: the rows behind income must add up to 155.
        EXPECT_EQ(sum, line == Profit ? Currency() : month[line]) << line;
        if (line == Profit || line == SalesReturnMargin) {
            EXPECT_EQ(q.RecordCount(), 0) << line;
        }
    }

    // Gives the rows as "id text amount" in query order. Cost changes and expenses belong to no
    // document, so their texts begin with the blank that follows the empty id.
    const auto rowsOf = [](int line) {
        TMyADOQuery q;
        PrepareOverviewDetail(line, QStringLiteral("2026-03"), q);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("id").AsString() + QLatin1Char(' ') + q.FieldByName("sm").AsString() + QLatin1Char(' ') +
                       q.FieldByName("je").AsCurrency().ToString(2);
        return out;
    };
    EXPECT_EQ(rowsOf(SalesRevenue), (QStringList{QStringLiteral("CK1 销售收入 90.00"), QStringLiteral("XT1 销售收入 -20.00"),
                                                 QStringLiteral("WX1 销售收入 50.00")}));
    EXPECT_EQ(rowsOf(GoodsIncome), (QStringList{QStringLiteral("BY1 报溢收入 16.00"), QStringLiteral(" 成本调价收入 6.00"),
                                                QStringLiteral("CT1 进货退货差价 6.00")}));
    EXPECT_EQ(rowsOf(GoodsExpenditure), (QStringList{QStringLiteral("BS1 报损支出 8.00"), QStringLiteral(" 成本调价支出 4.00")}));
    EXPECT_EQ(rowsOf(Expenses), QStringList{QStringLiteral(" 费用支出 9.00")});
}

TEST_F(OverviewTest, ExportIsGbkTextWithOneTabPerLevel)
{
    std::vector<OverviewLine> lines = OverviewLines();
    const std::vector<Currency> all = OverviewAmounts();
    const std::vector<Currency> month = OverviewAmounts(QStringLiteral("2026-03"));
    // The amounts have to be copied in by hand: OverviewLines and OverviewAmounts share the same
    // order, and the export reads total and month from the lines.
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i].total = all[i];
        lines[i].month = month[i];
    }
    const QByteArray bytes = OverviewExport(lines);
    QString text;
    ASSERT_TRUE(Gbk::Decode(bytes, &text));
    const QStringList out = text.split(QStringLiteral("\r\n"));
    // The last line also ends in a line break, so the split yields one empty piece more than there
    // are lines.
    ASSERT_EQ(out.size(), OverviewLineCount + 1);
    EXPECT_EQ(out[0], QStringLiteral("收入类;￥195.00;￥155.00"));
    EXPECT_EQ(out[3], QStringLiteral("\t\t报溢收入;￥16.00;￥16.00"));
    EXPECT_EQ(out[14], QStringLiteral("利润;￥-29.00;￥66.00"));
    EXPECT_TRUE(out[15].isEmpty());
    // Compares the raw bytes, so a mistake shared by encoder and decoder would still show. The
    // literal is split before 195 because a hex escape would otherwise swallow the digits after
    // it.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xca\xd5\xc8\xeb\xc0\xe0;\xa3\xa4" "195.00")));
}

namespace {

class ShiftTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        // The times sit on the edges of the shift: RK1 exactly at its start, BY1 exactly at its
        // end and RK2 one second later. RK3 falls inside but belongs to another operator.
        exec("insert into StockChange(id,Zt,Dj,Sl,dzl,Date_Time,U_Name) values"
             "('RK1',2,10,5,1,'2026-03-02 08:00:00','张三'),"
             "('CK1',4,20,-2,0.9,'2026-03-02 10:00:00','张三'),"
             "('XT1',5,20,1,1,'2026-03-02 11:00:00','张三'),"
             "('BS1',9,3,-4,1,'2026-03-02 12:00:00','张三'),"
             "('BY1',10,2,3,1,'2026-03-02 18:00:00','张三'),"
             "('RK2',2,100,1,1,'2026-03-02 18:00:01','张三'),"
             "('RK3',2,1000,1,1,'2026-03-02 09:00:00','李四')");
        // The four documents differ in kind and in means of payment, so each payment total can be
        // told apart. SK1 brings in 30 without a sale.
        exec("insert into PJ_CK(id,Date_Time,dj_zt,YS_je,SS_je,YH_je,yfk_je,XS_CB,FK_xj,FK_czk,FK_xyk,FK_djq,FK_Ybk,FK_JF,"
             "U_Name) values"
             "('CK1','2026-03-02 10:00:00',1,100,80,5,0,60,50,30,0,0,0,0,'张三'),"
             "('XT1','2026-03-02 11:00:00',2,-20,-20,0,0,-12,-20,0,0,0,0,0,'张三'),"
             "('WX1','2026-03-02 12:00:00',4,40,40,0,0,15,0,0,10,5,20,5,'张三'),"
             "('SK1','2026-03-02 13:00:00',3,0,30,0,0,0,30,0,0,0,0,0,'张三')");
        exec("insert into M_Money(M_ID,M_DataTime,M_M_Money,U_Name) values('M1','2026-03-02 14:00:00',200,'张三')");
    }
    ShiftFilter filter(const QString& op = QStringLiteral("张三")) const
    {
        return ShiftFilter{QDateTime(QDate(2026, 3, 2), QTime(8, 0)), QDateTime(QDate(2026, 3, 2), QTime(18, 0)), op};
    }
};

} // namespace

TEST_F(ShiftTest, TheSheetsVariables)
{
    const ShiftFigures f = ReadShiftFigures(filter());
    // Order matters, since names are compared by position. Turnover is 95 - 20 + 40 = 115, and
    // gross profit 115 - 63 - 12 + 6 = 46. The balance owed is 15 - 30 = -15, because SK1 collects
    // an older debt. The day's takings are 60 + 10 + 5 + 20 + 5 + 200 = 300; the 30 paid from
    // stored value stays out, as the 200 paid in is already counted.
    const QList<QPair<const char*, const char*>> expected = {
        {"入库总额", "56"},     {"期初建帐", "0"},      {"进货入库", "50"},     {"采购退货", "0"},
        {"调拔入库", "0"},      {"报溢入库", "6"},      {"出库总额", "68"},     {"销售出库", "-36"},
        {"销售退货", "20"},     {"调拔出库", "0"},      {"报损出库", "12"},     {"营业总额", "115"},
        {"商品销售金额", "-36"}, {"商品退货金额", "20"}, {"优惠金额", "5"},      {"欠款金额", "-15"},
        {"销售成本", "63"},     {"商品销售成本", "75"}, {"商品退货成本", "-12"}, {"当日报损", "12"},
        {"当日报溢", "6"},      {"当日毛利", "46"},     {"当日营业额", "300"},  {"会员交费", "200"},
        {"现金收费", "60"},     {"信用卡收费", "10"},   {"代金券收费", "5"},    {"储值卡收费", "30"},
        {"医保卡收费", "20"},   {"积分收费", "5"},
    };
    ASSERT_EQ(f.values.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.values[i].first, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(f.values[i].second, C(expected[i].second)) << expected[i].first;
    }
    EXPECT_EQ(ShiftMoney(f.Value(QStringLiteral("当日营业额"))), QStringLiteral("300.00"));
}

TEST_F(ShiftTest, OperatorAndBounds)
{
    // An empty operator means all of them: 50 + 6 + 1000 = 1056.
    EXPECT_EQ(ReadShiftFigures(filter(QString())).Value(QStringLiteral("入库总额")), C("1056"));
    EXPECT_EQ(ReadShiftFigures(filter(QStringLiteral("李四"))).Value(QStringLiteral("入库总额")), C("1000"));
    ShiftFilter later = filter();
    // Both bounds are inclusive. Moving them by one second drops RK1 with its 50 and lets in RK2,
    // which gives 6 + 100 = 106.
    later.from = later.from.addSecs(1);
    later.to = later.to.addSecs(1);
    EXPECT_EQ(ReadShiftFigures(later).Value(QStringLiteral("入库总额")), C("106")) << "08:00:00 out, 18:00:01 in";
    ShiftFilter empty = filter();
    empty.from = empty.from.addDays(1);
    empty.to = empty.to.addDays(1);
    // A shift without any entries must read as 0.00 in the variables, not as blanks.
    for (const auto& v : ReadShiftFigures(empty).values)
        EXPECT_EQ(ShiftMoney(v.second), QStringLiteral("0.00")) << v.first.toStdString();
}
