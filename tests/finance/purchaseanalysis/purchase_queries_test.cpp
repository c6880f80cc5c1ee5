// The statements of the purchase and stock analyses on one small ledger: supplier goods with their
// sales and stock, the partner events of both sides, the purchase prices and their trend, the month
// pivot, and the stock distribution over the operator's warehouses.

#include "core/db/TMyADOQuery.h"
#include "finance/analysis/MonthPivot.h"
#include "finance/analysis/PurchaseQueries.h"
#include "finance/analysis/StockDistribution.h"
#include "tests/finance/FinanceFixture.h"

#include <map>

using namespace analysis;
using namespace yytest;

namespace {

// The fixture fills one small ledger with purchases, sales and returns, plus the stock, and every
// test prepares a query on it, opens it and compares the rows as short texts. The figures are
// small enough to check by hand: dj × dzl × sl gives a line's amount, and returns carry a negative
// sl. A query object is often prepared again with another filter, so each case must set or clear
// whatever the previous one left. Tests that need more lines add them on top, and lines outside
// the asked period are there to prove that they are left out.
class PurchaseQueriesTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        // 0101 lies below 01, while 02 stands alone; G1 belongs to the lower class and G2 to the
        // upper one.
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName) values('0','01','西药'),('01','0101','抗生素'),"
             "('0','02','中药')");
        // The short names are stored in capitals and searched in small letters by the tests. The
        // last value, 12 for G1 and 8 for G2, is the price behind the retail totals of the stock
        // distribution.
        exec("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Tm,P_Specifications,P_RetailPrice) values"
             "('G1','阿莫西林','AMXL','盒','0.25g','6901','0101',12),"
             "('G2','布洛芬','BLF','盒','0.3g','6902','01',8),"
             "('G3','板蓝根','BLG','袋','10g','6903','02',5),"
             "('G4','维生素C','WSSC','瓶','100片','6904','02',3)");
        // 外仓 is the warehouse that the distribution test leaves out of the operator's list.
        exec("insert into WareBasic(id,W_Name) values('1','总仓'),('2','门店'),('3','外仓')");
        // G1 bought from two suppliers in March, returned once to one of them; sold and returned.
        // G2 bought and partly sold; G3 bought, neither sold nor in stock; G4 only in stock.
        ledger({
            {"RK1", 2, "G1", 10, 1, 5, "2026-03-02 09:00:00", "S1", "华北医药", "总仓", 0},
            {"RK2", 2, "G1", 9, 0.9, 4, "2026-03-05 09:00:00", "S2", "东方医药", "门店", 0},
            {"CT1", 3, "G1", 10, 1, -1, "2026-03-06 09:00:00", "S1", "华北医药", "总仓", 0},
            {"RK3", 2, "G2", 6, 1, 10, "2026-03-03 09:00:00", "S2", "东方医药", "总仓", 0},
            {"RK4", 2, "G3", 4, 1, 2, "2026-03-04 09:00:00", "S1", "华北医药", "总仓", 0},
            {"RK0", 2, "G2", 5, 1, 7, "2026-02-20 09:00:00", "S1", "华北医药", "总仓", 0},
            {"CK1", 4, "G1", 15, 1, 3, "2026-03-07 10:00:00", "C1", "张三", "总仓", 10},
            {"XT1", 5, "G1", 15, 1, -1, "2026-03-08 10:00:00", "C1", "张三", "总仓", 10},
            {"CK2", 4, "G2", 9, 0.5, 4, "2026-03-08 11:00:00", "C1", "张三", "总仓", 6},
            {"CK0", 4, "G2", 9, 1, 1, "2026-01-10 11:00:00", "C1", "张三", "总仓", 6},
        });
        // G1 lies in two warehouses at different costs: 6 × 10 + 4 × 9 = 96 for 10 pieces. G2
        // comes to 12 × 6 = 72.
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总仓','G1',6,10),('门店','G1',4,9),"
             "('总仓','G2',12,6),('外仓','G4',5,2)");
    }

    // One ledger line, filled by position, so the members must stay in the order of the lists
    // above. zt 2 and 3 are a purchase and its return, 4 and 5 a sale and its return.
    struct Line {
        const char* id;
        int zt;
        const char* goods;
        double dj;
        double dzl;
        double sl;
        const char* time;
        const char* dwId;
        const char* dwName;
        const char* ware;
        double cb;
    };
    // This overload hides the base fixture's ledger(account) inside this class. Unit_SL is left
    // out of the insert, so a line that needs it has to be written by hand, as the price test
    // does.
    void ledger(std::initializer_list<Line> lines)
    {
        for (const Line& l : lines)
            exec("insert into StockChange(id,Zt,P_ID,Dj,dzl,Sl,Date_Time,DW_ID,DW_Name,W_Name,Cb,T_P_Unit)"
                 " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,'盒')",
                 {QString::fromUtf8(l.id), l.zt, QString::fromUtf8(l.goods), l.dj, l.dzl, l.sl,
                  QString::fromUtf8(l.time), QString::fromUtf8(l.dwId), QString::fromUtf8(l.dwName),
                  QString::fromUtf8(l.ware), l.cb});
    }

    // The rows of an opened dataset as "field=value" texts of the fields asked for.
    static QStringList rows(TMyADOQuery& q, const QStringList& fields)
    {
        QStringList out;
        // Starts from the first row wherever the cursor stands and leaves it behind the last, so a
        // test that reads fields afterwards has to position it again.
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (const QString& f : fields) {
                const QString v = q.FieldByName(f).AsString();
                bool number = false;
                const double d = v.toDouble(&number);
                // Numbers are rewritten in their shortest form, so 32.4000 and 32.4 compare equal
                // whatever scale the database returns. A code made of digits would lose its
                // leading zeros here, and an empty text stays an empty cell.
                cells << (number ? QString::number(d) : v);
            }
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
    // The names must be separated by exactly one space; a second one would ask for a field with an
    // empty name.
    static QStringList F(const char* spaced) { return QString::fromLatin1(spaced).split(QLatin1Char(' ')); }
};

} // namespace

TEST_F(PurchaseQueriesTest, SupplierGoodsShowTheGoodsSalesAndStockBesideEachSuppliersPurchases)
{
    TMyADOQuery q;
    // The two empty strings mean any supplier and no search text.
    PrepareSupplierGoodsSales(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QString(), QString()});
    q.Open();
    // For G1 the sales come to 3 − 1 = 2 pieces, 45 − 15 = 30 in amount and 30 − 10 = 20 in cost,
    // leaving 10. G2 is sold at a loss: 9 × 0.5 × 4 = 18 against a cost of 24. Goods without sales
    // or stock must show 0, not an empty value.
    const QStringList fields = F("ghsmc spid jhsl jhzje xssl xszje xscb xslr kcsl kczje ghsid");
    // G1 of both suppliers carries the goods-wide sales (3 - 1 sold, 45 - 15) and stock (10, 96);
    // G3 was neither sold nor is it in stock; February's purchase of G2 is outside the period.
    EXPECT_EQ(rows(q, fields), (QStringList{
                                   QStringLiteral("东方医药 G1 4 32.4 2 30 20 10 10 96 S2"),
                                   QStringLiteral("东方医药 G2 10 60 4 18 24 -6 12 72 S2"),
                                   QStringLiteral("华北医药 G1 4 40 2 30 20 10 10 96 S1"),
                                   QStringLiteral("华北医药 G3 2 8 0 0 0 0 0 0 S1"),
                               }));
    // The footers count G1's sales and stock once: 2 + 4 sold, 10 + 12 in stock.
    EXPECT_EQ(SumOncePerGoods(q, QStringLiteral("xssl")), C("6"));
    // 30 + 18; adding up the rows as they stand would count G1 twice and give 78.
    EXPECT_EQ(SumOncePerGoods(q, QStringLiteral("xszje")), C("48"));
    EXPECT_EQ(SumOncePerGoods(q, QStringLiteral("kcsl")), C("22"));
    EXPECT_EQ(SumOncePerGoods(q, QStringLiteral("kczje")), C("168"));
    // The rows were walked through above, so the cursor goes back to the first one, G1 of 东方医药.
    q.First();
    EXPECT_EQ(q.FieldByName("spmc").AsString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(q.FieldByName("dw").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(q.FieldByName("gg").AsString(), QStringLiteral("0.25g"));

    // A supplier narrows the goods and with them the sales and stock; a search narrows the goods.
    PrepareSupplierGoodsSales(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("华北医药"),
                                  QString()});
    q.Open();
    // G1 still shows all its sales, because the supplier chooses the goods and doesn't split what
    // was sold. G2 was bought from this supplier in February only, so it is missing.
    EXPECT_EQ(rows(q, fields), (QStringList{QStringLiteral("华北医药 G1 4 40 2 30 20 10 10 96 S1"),
                                            QStringLiteral("华北医药 G3 2 8 0 0 0 0 0 0 S1")}));
    PrepareSupplierGoodsSales(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QString(),
                                  QStringLiteral("blf")});
    q.Open();
    EXPECT_EQ(rows(q, F("spid xssl")), QStringList{QStringLiteral("G2 4")});

    // Spaces only name a supplier with those spaces: nothing; a return-only period is negative.
    PrepareSupplierGoodsSales(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral(" "),
                                  QString()});
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    PrepareSupplierGoodsSales(q, {QDate(2026, 3, 6), QDate(2026, 3, 6), QString(), QString()});
    q.Open();
    // A period of one day includes that whole day. On 6 March there is just the return CT1, 1
    // piece at 10, and the sales of the following days don't count.
    EXPECT_EQ(rows(q, F("spid jhsl jhzje xssl")), QStringList{QStringLiteral("G1 -1 -10 0")});
}

TEST_F(PurchaseQueriesTest, GoodsDetailListsTheKindsTheRadioChooses)
{
    TMyADOQuery q;
    // A return is listed with its own side: CT1 with the purchases, XT1 with the sales.
    const struct {
        GoodsDetailKinds kinds;
        QStringList ids;
    } cases[] = {
        {GoodsDetailKinds::All, {"RK1", "RK2", "CT1", "CK1", "XT1"}},
        {GoodsDetailKinds::Purchases, {"RK1", "RK2", "CT1"}},
        {GoodsDetailKinds::Sales, {"CK1", "XT1"}},
    };
    for (const auto& c : cases) {
        PrepareSupplierGoodsDetail(q, QStringLiteral("G1"), QDate(2026, 3, 1), QDate(2026, 3, 31),
                                   c.kinds);
        q.Open();
        // The ids are compared in order, so the lines must come by date as well as be the right
        // ones.
        EXPECT_EQ(rows(q, F("id")), c.ids);
    }
    PrepareSupplierGoodsDetail(q, QStringLiteral("G1"), QDate(2026, 3, 5), QDate(2026, 3, 5),
                               GoodsDetailKinds::All);
    q.Open();
    // The amount includes the factor: 9 × 4 × 0.9 = 32.4.
    EXPECT_EQ(rows(q, F("id dj sl dzl zje W_Name DW_Name")), QStringList{QStringLiteral("RK2 9 4 0.9 32.4 门店 东方医药")});
}

TEST_F(PurchaseQueriesTest, PartnerEventsNameEachKindAndOweWhatIsLeft)
{
    // What is left open for RK1 is 100 − 60 − 5 − 10 = 25. FK1 has a null in yfk_je, which must
    // count as 0; otherwise its −30 would turn into null.
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,yfk_je,Dj_zt,Personnel_Name) values"
         "('RK1','2026-03-02 09:00:00','S1','华北医药',100,60,5,10,1,'李娜'),"
         "('CT1','2026-03-03 09:00:00','S1','华北医药',-20,-20,0,0,2,''),"
         "('FK1','2026-03-04 09:00:00','S1','华北医药',0,30,0,null,3,''),"
         "('RK2','2026-03-05 09:00:00','S2','东方医药',50,0,0,0,1,'')");
    // WX1 has kind 4, which gets no name in the list, and it is the newest, so it comes first.
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,yfk_je,dj_zt) values"
         "('CK1','2026-03-02 10:00:00','C1','张三',80,50,0,0,1),"
         "('XT1','2026-03-03 10:00:00','C1','张三',-10,-10,0,0,2),"
         "('SK1','2026-03-04 10:00:00','C1','张三',0,20,0,0,3),"
         "('WX1','2026-03-05 10:00:00','C1','张三',40,40,0,0,4)");
    TMyADOQuery q;
    // The fourth value is the event kind, where 0 takes all of them. The newest document comes
    // first.
    PreparePartnerEvents(q, {PartnerSide::Supplier, QDate(2026, 3, 1), QDate(2026, 3, 31), 0,
                             QStringLiteral("华北医药")});
    q.Open();
    EXPECT_EQ(rows(q, F("id sjlx qk")), (QStringList{QStringLiteral("FK1 我方付款 -30"), QStringLiteral("CT1 采购退货 0"),
                                                   QStringLiteral("RK1 采购进货 25")}));
    PreparePartnerEvents(q, {PartnerSide::Customer, QDate(2026, 3, 1), QDate(2026, 3, 31), 0, QString()});
    q.Open();
    EXPECT_EQ(rows(q, F("id sjlx qk C_Name")),
              (QStringList{QStringLiteral("WX1  0 张三"), QStringLiteral("SK1 客户付款 -20 张三"),
                           QStringLiteral("XT1 销售退货 0 张三"), QStringLiteral("CK1 销售出库 30 张三")}));
    // The repair order has no print to view; the three kinds have theirs on each side.
    q.First();
    // The first row is WX1 with kind 4, and an empty result means there is no print for it.
    EXPECT_EQ(PartnerEventPrint(PartnerSide::Customer, q.FieldByName("Dj_zt").AsInteger()), QString());
    EXPECT_EQ(PartnerEventPrint(PartnerSide::Customer, 1), QStringLiteral("CK"));
    EXPECT_EQ(PartnerEventPrint(PartnerSide::Customer, 2), QStringLiteral("XT"));
    EXPECT_EQ(PartnerEventPrint(PartnerSide::Customer, 3), QStringLiteral("SK"));
    EXPECT_EQ(PartnerEventPrint(PartnerSide::Supplier, 1), QStringLiteral("RK"));
    EXPECT_EQ(PartnerEventPrint(PartnerSide::Supplier, 2), QStringLiteral("CT"));
    EXPECT_EQ(PartnerEventPrint(PartnerSide::Supplier, 3), QStringLiteral("FK"));

    // The event combo picks one kind; a name no document carries lists nothing; spaces only are no
    // partner at all.
    PreparePartnerEvents(q, {PartnerSide::Supplier, QDate(2026, 3, 1), QDate(2026, 3, 31), 1, QString()});
    q.Open();
    // Kind 1 leaves out the return and the payment, and without a partner both suppliers are
    // listed.
    EXPECT_EQ(rows(q, F("id")), (QStringList{QStringLiteral("RK2"), QStringLiteral("RK1")}));
    PreparePartnerEvents(q, {PartnerSide::Supplier, QDate(2026, 3, 1), QDate(2026, 3, 31), 0,
                             QStringLiteral("无名")});
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    PreparePartnerEvents(q, {PartnerSide::Customer, QDate(2026, 3, 3), QDate(2026, 3, 3), 0,
                             QStringLiteral("  ")});
    q.Open();
    // Here spaces mean no partner filter, so the day's return is found. The supplier goods query
    // above differs: it takes a single space as a name and finds nothing.
    EXPECT_EQ(rows(q, F("id")), QStringList{QStringLiteral("XT1")});

    // Documents of the same second come by number, the higher first, on both sides alike.
    exec("insert into PJ_RK(id,Date_Time,Provide_Name,Dj_zt) values('RK10','2026-04-01 08:00:00','华北医药',1),"
         "('RK09','2026-04-01 08:00:00','华北医药',1),('RK11','2026-04-01 08:00:00','华北医药',1),"
         "('RK08','2026-04-01 07:59:59','华北医药',1)");
    // Inserted out of order, like the supplier documents above, so the expected order can't come
    // from the order of writing.
    exec("insert into PJ_CK(id,Date_Time,C_Name,dj_zt) values('CK10','2026-04-01 08:00:00','张三',1),"
         "('CK12','2026-04-01 08:00:00','张三',1),('CK11','2026-04-01 08:00:00','张三',1)");
    PreparePartnerEvents(q, {PartnerSide::Supplier, QDate(2026, 4, 1), QDate(2026, 4, 1), 0, QString()});
    q.Open();
    // RK08 is one second older and therefore last; the time decides first and the number only
    // among equals.
    EXPECT_EQ(rows(q, F("id")), (QStringList{QStringLiteral("RK11"), QStringLiteral("RK10"), QStringLiteral("RK09"),
                                            QStringLiteral("RK08")}));
    PreparePartnerEvents(q, {PartnerSide::Customer, QDate(2026, 4, 1), QDate(2026, 4, 1), 1, QString()});
    q.Open();
    EXPECT_EQ(rows(q, F("id")), (QStringList{QStringLiteral("CK12"), QStringLiteral("CK11"), QStringLiteral("CK10")}));
}

TEST_F(PurchaseQueriesTest, PurchasePricesListPurchasesOnlyAndTrendThePricePerStockUnitInTime)
{
    // A line in the split-off unit: 20 pieces at 1.5 with 10 pieces to the box = 2 boxes at 15.
    exec("insert into StockChange(id,Zt,P_ID,Dj,dzl,Sl,Unit_SL,Date_Time,DW_Name,W_Name) values"
         "('RK9',2,'G1',1.5,1,20,2,'2026-03-01 08:00:00','华北医药','总仓')");
    TMyADOQuery q;
    // An empty list of categories means all of them.
    PreparePurchasePrices(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QString(), {}});
    q.Open();
    // Dated in order; the return CT1 and the sales are not listed.
    EXPECT_EQ(rows(q, F("id P_ID zje kcdj")),
              (QStringList{QStringLiteral("RK9 G1 30 15"), QStringLiteral("RK1 G1 50 10"), QStringLiteral("RK3 G2 60 6"),
                           QStringLiteral("RK4 G3 8 4"), QStringLiteral("RK2 G1 32.4 8.1")}));
    // The trend reads through the same dataset, so the cursor is put on a row in the middle to
    // check that it comes back there.
    q.SetRecNo(3);
    // Takes the three G1 purchases and skips the G2 and G3 rows that stand between them.
    const QList<TrendPoint> trend = PurchasePriceTrend(q, QStringLiteral("G1"));
    EXPECT_EQ(q.RecNo(), 3);
    // Stops here on a wrong size, because the points are read by index below.
    ASSERT_EQ(trend.size(), 3);
    EXPECT_EQ(trend[0].label, QStringLiteral("2026-03-01"));
    EXPECT_EQ(trend[2].label, QStringLiteral("2026-03-05"));
    EXPECT_DOUBLE_EQ(trend[0].value, 15);
    EXPECT_DOUBLE_EQ(trend[1].value, 10);
    EXPECT_DOUBLE_EQ(trend[2].value, 8.1);
    EXPECT_EQ(trend[2].colour, 2);
    EXPECT_EQ(PurchasePriceTrend(q, QStringLiteral("G3")).size(), 1);

    // The document number is searched too; the category takes its subtree as the caller lists it.
    PreparePurchasePrices(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("RK3"), {}});
    q.Open();
    EXPECT_EQ(rows(q, F("id")), QStringList{QStringLiteral("RK3")});
    PreparePurchasePrices(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QString(),
                              {QStringLiteral("02")}});
    q.Open();
    // Only G3 was bought among the goods of class 02; G4 belongs to it too but has no purchase.
    EXPECT_EQ(rows(q, F("id")), QStringList{QStringLiteral("RK4")});
    // A code holding a quote is a value like any other.
    PreparePurchasePrices(q, {QDate(2026, 3, 1), QDate(2026, 3, 31), QString(),
                              {QStringLiteral("0'1")}});
    q.Open();
    // The quote must neither break the statement nor match anything.
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(PurchaseQueriesTest, MonthPivotSpreadsTheYearOverItsMonths)
{
    // These four lines test the edges for G3: an opening line without a partner, a month that ends
    // up negative, one in another warehouse, and one a second before the year begins, which must
    // not count.
    ledger({
        {"QC1", 1, "G3", 4, 1, 5, "2026-01-01 00:00:00", "", "", "总仓", 0},
        {"CT9", 3, "G3", 4, 1, -2, "2026-04-10 09:00:00", "S1", "华北医药", "总仓", 0},
        {"RK8", 2, "G3", 4, 1, 1, "2026-12-10 09:00:00", "S1", "华北医药", "门店", 0},
        {"RK7", 2, "G3", 4, 1, 9, "2025-12-31 23:59:59", "S1", "华北医药", "总仓", 0},
    });
    TMyADOQuery q;
    MonthPivotFilter f;
    // Opening lines, purchases and purchase returns; the sales kinds follow in a filter of their
    // own.
    f.kinds = {1, 2, 3};
    f.year = 2026;
    PrepareMonthPivot(q, f);
    q.Open();
    // G1 has 5 + 4 − 1 = 8 pieces for 50 + 32.4 − 10 = 72.4. G3 has 5 + 2 − 2 + 1 = 6, with April
    // at −2. Months without lines show 0.
    EXPECT_EQ(rows(q, F("spid zsl zje sl1 je1 sl2 sl3 je3 sl4 je4 sl12 je12")),
              (QStringList{QStringLiteral("G1 8 72.4 0 0 0 8 72.4 0 0 0 0"), QStringLiteral("G2 17 95 0 0 7 10 60 0 0 0 0"),
                           QStringLiteral("G3 6 24 5 20 0 2 8 -2 -8 1 4")}));
    // The chart is drawn from the current row, so the cursor is moved to G3, the last one.
    q.Last();
    const QList<MonthPoint> amounts = MonthChartPoints(q, false);
    ASSERT_EQ(amounts.size(), 12);
    EXPECT_EQ(amounts[0].label, QStringLiteral("一月"));
    EXPECT_EQ(amounts[11].label, QStringLiteral("十二月"));
    EXPECT_DOUBLE_EQ(amounts[3].value, -8);
    EXPECT_DOUBLE_EQ(amounts[11].value, 4);
    EXPECT_EQ(amounts[8].colour, 8);
    // The colours start over after nine: index 8 gets 8, index 9 gets 0 and index 11 gets 2.
    EXPECT_EQ(amounts[9].colour, 0);
    EXPECT_EQ(amounts[11].colour, 2);
    // With true the points are quantities, with false they are amounts: January has 5 pieces for
    // 20.
    EXPECT_DOUBLE_EQ(MonthChartPoints(q, true)[0].value, 5);

    // Warehouse, supplier and category narrow it; sales count for the sales side.
    f.warehouse = QStringLiteral("门店");
    PrepareMonthPivot(q, f);
    q.Open();
    // In 门店 there are just RK2 with 4 pieces and RK8 with 1.
    EXPECT_EQ(rows(q, F("spid zsl")), (QStringList{QStringLiteral("G1 4"), QStringLiteral("G3 1")}));
    f.warehouse.clear();
    f.partner = QStringLiteral("华北医药");
    f.types = {QStringLiteral("02")};
    PrepareMonthPivot(q, f);
    q.Open();
    // 2 − 2 + 1 = 1. The opening line QC1 drops out because it has no supplier.
    EXPECT_EQ(rows(q, F("spid zsl")), QStringList{QStringLiteral("G3 1")});
    // The goods search (code, name, short code, barcode) narrows the goods, with the warehouse too.
    f.partner.clear();
    // The filter object is reused, so the previous conditions have to be cleared before the search
    // is tried alone.
    f.types.clear();
    f.search = QStringLiteral("blf");
    PrepareMonthPivot(q, f);
    q.Open();
    EXPECT_EQ(rows(q, F("spid spmc dw gg zsl")), QStringList{QStringLiteral("G2 布洛芬 盒 0.3g 17")});
    f.search = QStringLiteral("6901");
    f.warehouse = QStringLiteral("门店");
    PrepareMonthPivot(q, f);
    q.Open();
    // The barcode finds G1, and the warehouse leaves the 4 pieces of RK2 out of its 8.
    EXPECT_EQ(rows(q, F("spid zsl")), QStringList{QStringLiteral("G1 4")});
    MonthPivotFilter sales;
    sales.kinds = {4, 5};
    sales.year = 2026;
    PrepareMonthPivot(q, sales);
    q.Open();
    // Returns are taken off: 3 − 1 = 2 for G1. G2 has 1 in January and 4 in March.
    EXPECT_EQ(rows(q, F("spid zsl sl1 sl3")), (QStringList{QStringLiteral("G1 2 0 2"), QStringLiteral("G2 5 1 4")}));

    EXPECT_EQ(VisibleMonths(QDate(2026, 1, 1)), 1);
    EXPECT_EQ(VisibleMonths(QDate(2026, 6, 30)), 6);
    // Month titles count from 1, while the chart points above are indexed from 0.
    EXPECT_EQ(MonthTitle(11), QStringLiteral("十一月份"));
    EXPECT_EQ(MonthPivotFields().size(), 30);
}

TEST_F(PurchaseQueriesTest, StockDistributionAgreesOnBothPagesAndWritesNothing)
{
    // The order of this list decides the columns: 总仓 becomes F_1 and 门店 becomes F_2.
    const QStringList mine{QStringLiteral("总仓"), QStringLiteral("门店")};
    // Counted before the first query and again at the end, so a helper table left behind by either
    // page would be noticed.
    const int tables = count("select count(*) from pg_tables");
    TMyADOQuery sum, det;
    ASSERT_TRUE(PrepareDistributionSummary(sum, DistributionScope(QStringLiteral("所有仓库"), mine)));
    // 总仓 holds 6 + 12 = 18 pieces, costing 60 + 72 = 132 and worth 72 + 96 = 168 at retail; 门店 has
    // 4 pieces for 36 and 48.
    sum.Open();
    // 外仓 is not among the operator's warehouses: on neither page.
    EXPECT_EQ(rows(sum, F("w_name zsl zcb zje")),
              (QStringList{QStringLiteral("总仓 18 132 168"), QStringLiteral("门店 4 36 48")}));
    ASSERT_TRUE(PrepareDistributionDetail(det, DistributionScope(QStringLiteral("所有仓库"), mine), QString()));
    det.Open();
    // Goods without stock in these warehouses are still listed with zeros. G4 has 5 pieces in 外仓,
    // and they must not show up in its total.
    EXPECT_EQ(rows(det, F("P_ID F_1_sl F_1_cb F_1_cbzj F_1_xsj F_1_xszj F_2_sl F_2_cbzj sl cbzj xszj")),
              (QStringList{QStringLiteral("G1 6 10 60 12 72 4 36 10 96 120"),
                           QStringLiteral("G2 12 6 72 8 96 0 0 12 72 96"), QStringLiteral("G3 0 0 0 0 0 0 0 0 0 0"),
                           QStringLiteral("G4 0 0 0 0 0 0 0 0 0 0")}));
    // Adds up the detail page to compare it with the summary: 18 + 4 pieces, 132 + 36 in cost, 168
    // + 48 at retail.
    double zsl = 0, zcb = 0, zje = 0;
    for (det.First(); !det.Eof(); det.Next()) {
        zsl += det.FieldByName("sl").AsFloat();
        zcb += det.FieldByName("cbzj").AsFloat();
        zje += det.FieldByName("xszj").AsFloat();
    }
    EXPECT_DOUBLE_EQ(zsl, 22);
    EXPECT_DOUBLE_EQ(zcb, 168);
    EXPECT_DOUBLE_EQ(zje, 216);

    // One warehouse: its columns come first; the search narrows the goods.
    ASSERT_TRUE(PrepareDistributionDetail(det, DistributionScope(QStringLiteral("门店"), mine), QStringLiteral("amx")));
    det.Open();
    // 门店 was the second column before and is now the first, since the columns are numbered within
    // the chosen scope.
    EXPECT_EQ(rows(det, F("P_ID F_1_sl sl")), QStringList{QStringLiteral("G1 4 4")});

    // Without any warehouse there is nothing to ask.
    EXPECT_FALSE(PrepareDistributionSummary(sum, DistributionScope(QStringLiteral("所有仓库"), {})));
    // Both pages return false for an empty list of warehouses, so the caller must test the result
    // before opening the query.
    EXPECT_FALSE(PrepareDistributionDetail(det, DistributionScope(QStringLiteral("所有仓库"), {}), QString()));
    EXPECT_EQ(count("select count(*) from pg_tables"), tables);
}
