// The statements of the sales analyses on one small ledger: the sales summary's four groupings and
// their details (returns only, sold and returned, two units, goods without a category, 无卡会员 and
// 无经办人, equal totals on every page, each detail summing to its row), the customer tracking's reads
// and conditions, the customer ranking, the slow-selling goods and the goods sales tracking.

#include "finance/analysis/AnalysisFrame.h"
#include "finance/analysis/CustomerAnalysis.h"
#include "finance/analysis/SalesSummary.h"
#include "finance/analysis/SlowGoods.h"
#include "finance/analysis/ResultTable.h"
#include "tests/finance/FinanceFixture.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Typing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <memory>

using namespace analysis;
using namespace yytest;

namespace {

// Empties a query for the next statement.
void reset(TMyADOQuery& q)
{
    q.Close();
    q.SQL.Clear();
    q.Parameters.Clear();
}

struct Group {
    QString key;
    int zt;
    const char* sl;
    const char* je;
    const char* cb;
};

class SalesSummaryTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','C1','感冒药'),"
             "('00000001','C2','消炎药')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_A_Unit,Unit_Connec,P_Type,P_Specifications,P_NameShort) values"
             "('P1','感冒灵','盒','片',10,'10片','C1','gml'),('P2','阿莫西林','盒','',0,'20粒','C2','amxl'),"
             "('P3','创可贴','包','',0,'','X9','ckt'),('P4','头孢','盒','',0,'','C2','tb')");
        // Sold 2 boxes and 10 tablets (one box) of P1, one box back; P2 to nobody without an
        // employee; P3 (no category row) to a member in the second warehouse; P4 returns only.
        exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Unit_SL,Cb,dzl,Date_Time,DW_ID,DW_Name,Personnel_Name,W_Name,"
             "T_P_Unit) values"
             "('CK1',4,'P1',10,2,2,6,0.9,'2026-03-02 10:00:00','K1','张三','李娜','主仓','盒'),"
             "('CK1',4,'P1',1.2,10,1,0.6,1,'2026-03-02 10:00:00','K1','张三','李娜','主仓','片'),"
             "('XT1',5,'P1',10,-1,-1,6,0.9,'2026-03-03 10:00:00','K1','张三','李娜','主仓','盒'),"
             "('CK2',4,'P2',5,3,3,2,null,'2026-03-04 10:00:00','','','','主仓','盒'),"
             "('CK3',4,'P3',20,1,null,8,1,'2026-03-31 23:59:59','M1','会员甲','李娜','二仓','包'),"
             "('XT2',5,'P4',7,-2,-2,3,1,'2026-03-05 10:00:00','K2','李四','王五','主仓','盒'),"
             "('CK0',4,'P1',10,5,5,6,1,'2026-02-28 23:59:59','K1','张三','李娜','主仓','盒'),"
             "('CK9',4,'P1',10,5,5,6,1,'2026-04-01 00:00:00','K1','张三','李娜','主仓','盒'),"
             "('RK1',2,'P1',6,10,10,6,1,'2026-03-02 09:00:00','G1','供货商','李娜','主仓','盒')");
        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
    }

    QVector<Group> groups(SalesPage page, const char* keyColumn)
    {
        TMyADOQuery q;
        PrepareSalesGroups(q, page, f);
        q.Open();
        QVector<Group> out;
        for (q.First(); !q.Eof(); q.Next()) {
            m_texts.append({q.FieldByName("sl").AsCurrency().ToString(4), q.FieldByName("je").AsCurrency().ToString(4),
                            q.FieldByName("cb").AsCurrency().ToString(4)});
            out.append({q.FieldByName(keyColumn).AsString(), q.FieldByName("zt").AsInteger(), nullptr, nullptr, nullptr});
            lastNames[out.back().key] = q.Fields(1).AsString();
        }
        return out;
    }

    void expectGroups(SalesPage page, const char* keyColumn, const std::vector<Group>& expected)
    {
        m_texts.clear();
        const QVector<Group> got = groups(page, keyColumn);
        ASSERT_EQ(got.size(), qsizetype(expected.size())) << int(page);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << int(page) << " row " << i);
            EXPECT_EQ(got[i].key, expected[i].key);
            EXPECT_EQ(got[i].zt, expected[i].zt);
            EXPECT_EQ(Currency::FromString(m_texts[i][0]), C(expected[i].sl));
            EXPECT_EQ(Currency::FromString(m_texts[i][1]), C(expected[i].je));
            EXPECT_EQ(Currency::FromString(m_texts[i][2]), C(expected[i].cb));
        }
    }

    // Sums of sl, je, cb over a page's groups (of one key when given).
    std::array<Currency, 3> total(SalesPage page, const QString* key = nullptr)
    {
        TMyADOQuery q;
        PrepareSalesGroups(q, page, f);
        q.Open();
        std::array<Currency, 3> t{};
        for (q.First(); !q.Eof(); q.Next()) {
            if (key && q.Fields(0).AsString() != *key) continue;
            t[0] += q.FieldByName("sl").AsCurrency();
            t[1] += q.FieldByName("je").AsCurrency();
            t[2] += q.FieldByName("cb").AsCurrency();
        }
        return t;
    }

    // The page's rows as the window shows them: the groups folded by the page's copy.
    std::unique_ptr<TMyADOQuery> table(SalesPage page, const Filters* filters = nullptr)
    {
        const AnalysisDescriptor d = SalesSummary();
        const AnalysisPage& p = d.pages[size_t(page)];
        TMyADOQuery result;
        p.build(filters ? *filters : f, result);
        result.Open();
        ResultTable t(p.fields, p.key);
        p.copy(filters ? *filters : f, result, t);
        auto rows = std::make_unique<TMyADOQuery>();
        t.LoadInto(*rows);
        return rows;
    }
    std::unique_ptr<TMyADOQuery> unfilteredTable(SalesPage page)
    {
        Filters all;
        all.from = f.from;
        all.to = f.to;
        return table(page, &all);
    }
    // The ledger lines of the current row of rows, with the filters as they are.
    void detail(SalesPage page, TMyADOQuery& rows, TMyADOQuery& d)
    {
        const AnalysisDescriptor desc = SalesSummary();
        d.Close();
        d.SQL.Clear();
        d.Parameters.Clear();
        desc.pages[size_t(page)].detail->build(f, rows, d);
        d.Open();
    }

    Filters f;
    QMap<QString, QString> lastNames;

private:
    QVector<QStringList> m_texts;
};

} // namespace

TEST_F(SalesSummaryTest, EachPageGroupsByKeyAndKindWithOneRuleForAmountsUnitsAndCategories)
{
    // Amount with the discount rate, quantities in stock units (10 tablets = 1 box), returns net.
    expectGroups(SalesPage::Goods, "spid",
                 {{"P1", 4, "3", "30", "18"}, {"P1", 5, "-1", "-9", "-6"}, {"P2", 4, "3", "15", "6"},
                  {"P3", 4, "1", "20", "8"}, {"P4", 5, "-2", "-14", "-6"}});
    // Names, unit and category come from the master rows: the stock unit whatever the lines' units.
    TMyADOQuery q;
    PrepareSalesGroups(q, SalesPage::Goods, f);
    q.Open();
    ASSERT_TRUE(q.Locate("spid", QStringLiteral("P1")));
    EXPECT_EQ(q.FieldByName("dw").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(q.FieldByName("splx").AsString(), QStringLiteral("感冒药"));
    EXPECT_EQ(q.FieldByName("gg").AsString(), QStringLiteral("10片"));
    ASSERT_TRUE(q.Locate("spid", QStringLiteral("P3")));
    EXPECT_EQ(q.FieldByName("splx").AsString(), QString());

    // The goods without a category row count under an empty category.
    expectGroups(SalesPage::GoodsType, "lxid",
                 {{"", 4, "1", "20", "8"}, {"C1", 4, "3", "30", "18"}, {"C1", 5, "-1", "-9", "-6"},
                  {"C2", 4, "3", "15", "6"}, {"C2", 5, "-2", "-14", "-6"}});
    EXPECT_EQ(lastNames.value(QStringLiteral("C2")), QStringLiteral("消炎药"));
    EXPECT_EQ(lastNames.value(QString()), QString());

    expectGroups(SalesPage::Customer, "khid",
                 {{"", 4, "3", "15", "6"}, {"K1", 4, "3", "30", "18"}, {"K1", 5, "-1", "-9", "-6"},
                  {"K2", 5, "-2", "-14", "-6"}, {"M1", 4, "1", "20", "8"}});
    EXPECT_EQ(lastNames.value(QString()), kNoCardMember);
    EXPECT_EQ(lastNames.value(QStringLiteral("M1")), QStringLiteral("会员甲"));

    expectGroups(SalesPage::Employee, "ygid",
                 {{"", 4, "3", "15", "6"}, {"李娜", 4, "4", "50", "26"}, {"李娜", 5, "-1", "-9", "-6"},
                  {"王五", 5, "-2", "-14", "-6"}});
    EXPECT_EQ(lastNames.value(QString()), kNoEmployee);

    // The four pages agree.
    const auto goods = total(SalesPage::Goods);
    EXPECT_EQ(goods[0], C("4"));
    EXPECT_EQ(goods[1], C("42"));
    EXPECT_EQ(goods[2], C("20"));
    for (SalesPage p : {SalesPage::GoodsType, SalesPage::Customer, SalesPage::Employee})
        EXPECT_EQ(total(p), goods) << int(p);
}

TEST_F(SalesSummaryTest, TheFiltersNarrowEveryPage)
{
    // "退货单据" on the customer page: only the customers with returns.
    f.kindCodes = {5};
    expectGroups(SalesPage::Customer, "khid", {{"K1", 5, "-1", "-9", "-6"}, {"K2", 5, "-2", "-14", "-6"}});
    f.kindCodes = {4};
    expectGroups(SalesPage::Customer, "khid",
                 {{"", 4, "3", "15", "6"}, {"K1", 4, "3", "30", "18"}, {"M1", 4, "1", "20", "8"}});
    f.kindCodes.clear();

    f.warehouse = QStringLiteral("二仓");
    expectGroups(SalesPage::Goods, "spid", {{"P3", 4, "1", "20", "8"}});
    f.warehouse.clear();

    f.partner = QStringLiteral("张三");
    expectGroups(SalesPage::Goods, "spid", {{"P1", 4, "3", "30", "18"}, {"P1", 5, "-1", "-9", "-6"}});
    f.partner.clear();

    f.employee = QStringLiteral("王五");
    expectGroups(SalesPage::GoodsType, "lxid", {{"C2", 5, "-2", "-14", "-6"}});
    f.employee.clear();

    // The search text on code, name, short code or barcode; "_" and "%" match themselves.
    f.search = QStringLiteral("amx");
    expectGroups(SalesPage::Employee, "ygid", {{"", 4, "3", "15", "6"}});
    f.search = QStringLiteral("_");
    expectGroups(SalesPage::Employee, "ygid", {});
    f.search.clear();

    f.typeCodes = {QStringLiteral("C2"), QStringLiteral("x'y")};
    expectGroups(SalesPage::Goods, "spid", {{"P2", 4, "3", "15", "6"}, {"P4", 5, "-2", "-14", "-6"}});
    f.typeCodes.clear();

    // A reversed period lists nothing; one day takes the whole day.
    f.from = QDate(2026, 3, 31);
    expectGroups(SalesPage::Goods, "spid", {{"P3", 4, "1", "20", "8"}});
    f.to = QDate(2026, 3, 30);
    expectGroups(SalesPage::Goods, "spid", {});
}

TEST_F(SalesSummaryTest, EveryPageFoldsIntoOneRowPerKey)
{
    auto goods = table(SalesPage::Goods);
    ASSERT_EQ(goods->RecordCount(), 4);
    struct Row {
        const char* key;
        const char* xssl;
        const char* thsl;
        const char* zsl;
        const char* zje;
        const char* cb;
        const char* lr;
        const char* dj;
    };
    // Sold and returned; returns only; two units in stock units; the price is zje / zsl.
    for (const Row& r : {Row{"P1", "3", "1", "2", "21", "12", "9", "10.5"}, Row{"P4", "0", "2", "-2", "-14", "-6", "-8", "7"},
                         Row{"P3", "1", "0", "1", "20", "8", "12", "20"}}) {
        SCOPED_TRACE(r.key);
        ASSERT_TRUE(goods->Locate("spid", QString::fromLatin1(r.key)));
        EXPECT_EQ(goods->FieldByName("xssl").AsCurrency(), C(r.xssl));
        EXPECT_EQ(goods->FieldByName("thsl").AsCurrency(), C(r.thsl));
        EXPECT_EQ(goods->FieldByName("zsl").AsCurrency(), C(r.zsl));
        EXPECT_EQ(goods->FieldByName("zje").AsCurrency(), C(r.zje));
        EXPECT_EQ(goods->FieldByName("cb").AsCurrency(), C(r.cb));
        EXPECT_EQ(goods->FieldByName("lr").AsCurrency(), C(r.lr));
        EXPECT_EQ(goods->FieldByName("dj").AsCurrency(), C(r.dj));
    }
    ASSERT_TRUE(goods->Locate("spid", QStringLiteral("P1")));
    EXPECT_EQ(goods->FieldByName("dw").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(goods->FieldByName("spmc").AsString(), QStringLiteral("感冒灵"));

    // "退货单据" on the customer page: only the customers with returns, nothing sold.
    f.kindCodes = {5};
    auto customers = table(SalesPage::Customer);
    ASSERT_EQ(customers->RecordCount(), 2);
    for (customers->First(); !customers->Eof(); customers->Next()) {
        EXPECT_EQ(customers->FieldByName("xssl").AsCurrency(), Currency());
        EXPECT_EQ(customers->FieldByName("xsje").AsCurrency(), Currency());
        EXPECT_GT(customers->FieldByName("thje").AsCurrency(), Currency());
    }
    ASSERT_TRUE(customers->Locate("khid", QStringLiteral("K2")));
    EXPECT_EQ(customers->FieldByName("khmc").AsString(), QStringLiteral("李四"));
    EXPECT_EQ(customers->FieldByName("thsl").AsCurrency(), C("2"));
    EXPECT_EQ(customers->FieldByName("zje").AsCurrency(), C("-14"));

    f.kindCodes.clear();
    auto staff = table(SalesPage::Employee);
    ASSERT_TRUE(staff->Locate("ygid", QString()));
    EXPECT_EQ(staff->FieldByName("ygmc").AsString(), kNoEmployee);
    auto anon = table(SalesPage::Customer);
    ASSERT_TRUE(anon->Locate("khid", QString()));
    EXPECT_EQ(anon->FieldByName("khmc").AsString(), kNoCardMember);
}

TEST_F(SalesSummaryTest, EachDetailListsTheLinesOfItsRowAndSumsToIt)
{
    // With the search text and a category set: the details ignore both.
    f.search = QStringLiteral("头孢");
    f.typeCodes = {QStringLiteral("C2")};
    struct Case {
        SalesPage page;
        const char* keyField;
        QString key;
        int lines;
    };
    const Case cases[] = {
        {SalesPage::Goods, "spid", QStringLiteral("P1"), 3},      {SalesPage::Goods, "spid", QStringLiteral("P4"), 1},
        {SalesPage::GoodsType, "lxid", QString(), 1},             {SalesPage::GoodsType, "lxid", QStringLiteral("C2"), 2},
        {SalesPage::Customer, "khid", QString(), 1},              {SalesPage::Customer, "khid", QStringLiteral("K1"), 3},
        {SalesPage::Employee, "ygid", QString(), 1},              {SalesPage::Employee, "ygid", QStringLiteral("李娜"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.page) << " " << c.key.toStdString());
        auto rows = unfilteredTable(c.page);
        ASSERT_TRUE(rows->Locate(c.keyField, c.key));
        TMyADOQuery d;
        detail(c.page, *rows, d);
        EXPECT_EQ(d.RecordCount(), c.lines);
        Currency sl, zje;
        for (d.First(); !d.Eof(); d.Next()) {
            sl += d.FieldByName("sl").AsCurrency();
            zje += d.FieldByName("zje").AsCurrency();
        }
        EXPECT_EQ(sl, rows->FieldByName("zsl").AsCurrency());
        EXPECT_EQ(zje, rows->FieldByName("zje").AsCurrency());
    }

    // 无经办人's detail ignores the customer box; the customer page's detail ignores it too; the
    // goods page's detail keeps it.
    f.partner = QStringLiteral("张三");
    TMyADOQuery d;
    auto staff = unfilteredTable(SalesPage::Employee);
    ASSERT_TRUE(staff->Locate("ygid", QString()));
    detail(SalesPage::Employee, *staff, d);
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldByName("P_ID").AsString(), QStringLiteral("P2"));
    auto customers = unfilteredTable(SalesPage::Customer);
    ASSERT_TRUE(customers->Locate("khid", QStringLiteral("K2")));
    detail(SalesPage::Customer, *customers, d);
    EXPECT_EQ(d.RecordCount(), 1);
    auto goods = unfilteredTable(SalesPage::Goods);
    ASSERT_TRUE(goods->Locate("spid", QStringLiteral("P4")));
    detail(SalesPage::Goods, *goods, d);
    EXPECT_EQ(d.RecordCount(), 0);
    // The employee page's detail ignores the employee chosen.
    f.partner.clear();
    f.employee = QStringLiteral("王五");
    ASSERT_TRUE(staff->Locate("ygid", QStringLiteral("李娜")));
    detail(SalesPage::Employee, *staff, d);
    EXPECT_EQ(d.RecordCount(), 4);
}

namespace {

class CustomerTrackingTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','T1','批发'),"
             "('00000001','T2','批发'),('00000001','T3','零售')");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Type,C_Stop,C_Linkman,C_Address,C_Personnel_Name) values"
             "('K1','张三','13800000001','T1',0,'老张','北街','李娜'),('K2','李四','','T2',0,'','',''),"
             "('K3','王五','13900000003','T3',0,'','',''),('K4','赵六',' ','T3',0,'','',''),"
             "('K5','钱七','13700000005',null,1,'','','')");
        const QString d0 = today.toString(QStringLiteral("yyyy-MM-dd"));
        const QString d1 = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString d2 = today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
        const QString d10 = today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"));
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','感冒灵','盒')");
        // K1 bought yesterday, K2 two days ago (its counter sale today does not count), K4 only
        // exchanged goods ten days ago, K5 (stopped) bought today, K3 never.
        exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Unit_SL,Cb,dzl,Date_Time,DW_ID,DW_Name) values"
             "('CK1',4,'P1',10,2,2,6,1,:v0,'K1','张三'),"
             "('CK2',4,'P1',10,4,4,6,1,:v1,'K2','李四'),"
             "('LS1',4,'P1',10,1,1,6,1,:v2,'K2','李四'),"
             "('HH1',4,'P1',10,1,1,6,1,:v3,'K4','赵六'),"
             "('HH1',5,'P1',10,-1,-1,6,1,:v3,'K4','赵六'),"
             "('CK5',4,'P1',10,6,6,6,1,:v4,'K5','钱七')",
             {QString(d1 + " 18:00:00"), QString(d2 + " 09:00:00"), QString(d0 + " 08:00:00"), QString(d10 + " 10:00:00"),
              QString(d0 + " 09:00:00")});
        // K1: sale 100 (paid 80), return 10, opening balance 50; K2: sale 40 paid, counter sale
        // 30; K3: a receipt of 10 ahead; K4: exchange 25 owed; K5: repair order 60 paid.
        exec("insert into PJ_CK(id,Date_Time,C_id,dj_zt,YS_je,SS_je,YH_je,yfk_je,bz,sm) values"
             "('CK1',:v0,'K1',1,100,80,0,0,'',''),('XT1',:v0,'K1',2,-10,-10,0,0,null,''),"
             "('SK0','2025-01-01 00:00:00','K1',3,50,0,0,0,'期初建账','期初建账'),"
             "('CK2',:v0,'K2',1,40,35,5,0,'',''),('LS1',:v0,'K2',1,30,0,0,0,'POS销售',''),"
             "('SK1',:v0,'K3',3,0,10,0,0,'',''),('HH1',:v0,'K4',1,25,0,0,0,'',''),"
             "('WX1',:v0,'K5',4,60,50,0,10,'','')",
             {QString(d1 + " 18:00:00")});
    }

    QStringList ids(const TrackingCondition& c)
    {
        QStringList out;
        for (const TrackedCustomer& r : tracking.Filter(c, today)) out << r.c_id;
        return out;
    }

    const QDate today = QDate::currentDate();
    CustomerTracking tracking;
};

} // namespace

TEST_F(CustomerTrackingTest, TheThreeReadsGiveLastSaleTotalAndDebtPerCustomer)
{
    EXPECT_FALSE(tracking.Loaded());
    tracking.Read();
    ASSERT_TRUE(tracking.Loaded());
    const QVector<TrackedCustomer>& rows = tracking.Rows();
    ASSERT_EQ(rows.size(), 5); // the stopped customer too
    QMap<QString, TrackedCustomer> by;
    for (const TrackedCustomer& r : rows) by[r.c_id] = r;
    EXPECT_EQ(by["K1"].khlx, QStringLiteral("批发"));
    EXPECT_EQ(by["K1"].lxr, QStringLiteral("老张"));
    EXPECT_EQ(by["K1"].ywy, QStringLiteral("李娜"));
    EXPECT_EQ(by["K1"].lxdz, QStringLiteral("北街"));
    EXPECT_EQ(by["K5"].khlx, QString());
    // Sales, returns and repair orders are purchases; receipts and the opening balance are not;
    // counter sales count nowhere.
    struct Row {
        const char* id;
        const char* xsje;
        const char* qkje;
    };
    for (const Row& r : {Row{"K1", "90", "70"}, Row{"K2", "40", "0"}, Row{"K3", "0", "-10"}, Row{"K4", "25", "25"},
                         Row{"K5", "60", "0"}}) {
        EXPECT_EQ(by[r.id].xsje, C(r.xsje)) << r.id;
        EXPECT_EQ(by[r.id].qkje, C(r.qkje)) << r.id;
    }
    EXPECT_TRUE(by["K1"].xsrq.endsWith(QStringLiteral(" 18:00:00")));
    // The counter sale of today is not K2's last sale; the exchange is K4's.
    EXPECT_EQ(by["K2"].xsrq, today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")) + " 09:00:00");
    EXPECT_EQ(by["K4"].xsrq, today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd")) + " 10:00:00");
    EXPECT_EQ(by["K3"].xsrq, QString());
}

TEST_F(CustomerTrackingTest, TheConditionsNarrowTheRowsRead)
{
    tracking.Read();
    using TC = TrackingCondition;
    struct Case {
        TC c;
        QStringList expected;
    };
    auto time = [](int days, bool never = false) {
        TC c;
        c.days = days;
        c.never = never;
        return c;
    };
    auto figure = [](TC::Page page, Comparison op, const char* amount, bool noDebt = false) {
        TC c;
        c.page = page;
        c.op = op;
        c.amount = C(amount);
        c.noDebt = noDebt;
        return c;
    };
    const Case cases[] = {
        // 0 days: who bought today is not listed, who bought yesterday is.
        {time(0), {"K1", "K2", "K3", "K4"}},
        {time(1), {"K2", "K3", "K4"}},
        {time(5), {"K3", "K4"}},
        // Exchanging goods is buying: only K3 never bought.
        {time(0, true), {"K3"}},
        {figure(TC::Total, Comparison::Equal, "90"), {"K1"}},
        {figure(TC::Total, Comparison::Greater, "30"), {"K1", "K2", "K5"}},
        {figure(TC::Total, Comparison::Less, "30"), {"K3", "K4"}},
        {figure(TC::Total, Comparison::NotEqual, "0"), {"K1", "K2", "K4", "K5"}},
        {figure(TC::Debt, Comparison::Greater, "0"), {"K1", "K4"}},
        {figure(TC::Debt, Comparison::Equal, "0"), {"K2", "K5"}},
        {figure(TC::Debt, Comparison::Less, "0"), {"K3"}},
        {figure(TC::Debt, Comparison::Greater, "100", true), {"K2", "K3", "K5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c.page << " " << int(c.c.op) << " " << c.c.days);
        EXPECT_EQ(ids(c.c), c.expected);
    }
}

// Through the window "客户销售跟踪分析" itself: each 查询 reads the customers again, so a sale made
// since counts at the next query (and not before it); the numbers handed on skip blank phones.
TEST_F(CustomerTrackingTest, EveryReadSeesTheSalesMadeSinceAndPhonesSkipBlanks)
{
    AnalysisFrame w(CustomerTrackingReport());
    w.show();
    auto* bar = w.findChild<TrackingBar*>();
    ASSERT_NE(bar, nullptr);
    const auto shown = [&w] { return column(w.PageRows(0), "c_id"); };
    bar->RadioButton2->click(); // 从未消费过的客户
    click(w, "BitBtn1");
    EXPECT_EQ(shown(), QStringList{"K3"});
    exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Unit_SL,Date_Time,DW_ID,DW_Name) values"
         "('CK7',4,'P1',1,1,1,:v0,'K3','王五')",
         {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    EXPECT_EQ(shown(), QStringList{"K3"}); // the rows shown until the next query
    click(w, "BitBtn1");
    EXPECT_EQ(shown(), QStringList());

    // Everyone: a total other than -1; the numbers of the rows shown, blank ones left out.
    bar->ComboBox1->setCurrentIndex(1);
    bar->ComboBox2->setCurrentIndex(3); // "<>"
    bar->Edit1->setText(QStringLiteral("-1"));
    click(w, "BitBtn1");
    EXPECT_EQ(shown(), (QStringList{"K1", "K2", "K3", "K4", "K5"}));
    EXPECT_EQ(ShownPhones(w), (QStringList{"13800000001", "13900000003", "13700000005"}));
}

TEST_F(CustomerTrackingTest, TheRankingLeavesOutCounterSalesAndLinesOfNoCustomer)
{
    exec("insert into StockChange(id,Zt,P_ID,Dj,Sl,Unit_SL,Cb,dzl,Date_Time,DW_ID,DW_Name) values"
         "('CK8',4,'P1',10,1,1,6,1,:v0,'','')",
         {QString(today.toString(QStringLiteral("yyyy-MM-dd")) + " 07:00:00")});
    Filters f;
    f.from = today.addDays(-30);
    f.to = today;
    TMyADOQuery q;
    reset(q);
    PrepareRanking(q, RankingPage::Customers, f);
    q.Open();
    QStringList got;
    for (q.First(); !q.Eof(); q.Next())
        got << q.FieldByName("khid").AsString() + "/" + q.FieldByName("zt").AsString() + "/" +
                   q.FieldByName("je").AsCurrency().ToString(0);
    EXPECT_EQ(got, (QStringList{"K1/4/20", "K2/4/40", "K4/4/10", "K4/5/-10", "K5/4/60"}));

    // Two types of one name are one row; the stopped customer without a type is in no type row.
    reset(q);
    PrepareRanking(q, RankingPage::CustomerTypes, f);
    q.Open();
    got.clear();
    for (q.First(); !q.Eof(); q.Next())
        got << q.FieldByName("khlx").AsString() + "/" + q.FieldByName("zt").AsString() + "/" +
                   q.FieldByName("sl").AsCurrency().ToString(0);
    got.sort();
    EXPECT_EQ(got, (QStringList{"批发/4/6", "零售/4/1", "零售/5/-1"}));

    reset(q);
    PrepareRanking(q, RankingPage::Lines, f);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    q.First();
    EXPECT_EQ(q.FieldByName("id").AsString(), QStringLiteral("CK5")); // newest first
    EXPECT_EQ(q.FieldByName("lr").AsCurrency(), C("24"));

    f.partner = QStringLiteral("赵六");
    reset(q);
    PrepareRanking(q, RankingPage::Lines, f);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    f.partner.clear();
    f.typeCodes = {QStringLiteral("T1"), QStringLiteral("T2")};
    reset(q);
    PrepareRanking(q, RankingPage::Customers, f);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

namespace {

class SlowGoodsTest : public FinanceFixture {
protected:
    void SetUp() override
    {
        FinanceFixture::SetUp();
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_BZ,P_Tm) values('P1','感冒灵','盒','10片','备注1','690001'),"
             "('P2','阿莫西林','盒','','',''),('P3','创可贴','包','','',''),('P4','头孢','盒','','',''),"
             "('P5','维C','瓶','','','')");
        exec("insert into Stock(W_Name,P_ID,Part_SL) values('主仓','P1',5),('二仓','P1',3),('主仓','P3',7),"
             "('主仓','P4',2),('主仓','P5',1)");
    }

    QMap<QString, QStringList> slow(const QString& warehouse = {}, const QString& search = {})
    {
        TMyADOQuery q;
        PrepareSlowGoods(q, warehouse, search);
        q.Open();
        QMap<QString, QStringList> out;
        for (q.First(); !q.Eof(); q.Next())
            out[q.FieldByName("p_id").AsString()] = {
                q.FieldByName("jhsl").AsCurrency().ToString(0), q.FieldByName("xssl").AsCurrency().ToString(0),
                q.FieldByName("kcsl").AsCurrency().ToString(0), q.FieldByName("bl").AsCurrency().ToString(2)};
        return out;
    }
};

} // namespace

TEST_F(SlowGoodsTest, InSoldAndStockPerGoodsWithANumericTurnover)
{
    // P1: opening 2 + bought 100 - returned 2 (second warehouse: bought 10), sold 9 - 1 back;
    // P2: bought 10, sold 1, no stock row; P3: stock only; P4: bought 3 boxes as 30 tablets.
    exec("insert into StockChange(id,Zt,P_ID,Sl,Unit_SL,W_Name,Date_Time) values"
         "('QC',1,'P1',2,2,'主仓','2025-01-01'),('RK1',2,'P1',100,100,'主仓','2025-01-02'),"
         "('CT1',3,'P1',-2,-2,'主仓','2025-01-03'),('RK2',2,'P1',10,10,'二仓','2025-01-03'),"
         "('CK1',4,'P1',9,9,'主仓','2025-01-04'),('XT1',5,'P1',-1,-1,'主仓','2025-01-05'),"
         "('CK2',4,'P1',1,1,'二仓','2025-01-05'),('DB1',7,'P1',-5,-5,'主仓','2025-01-05'),"
         "('RK3',2,'P2',10,10,'主仓','2025-01-02'),('CK3',4,'P2',1,1,'主仓','2025-01-02'),"
         "('RK4',2,'P4',30,3,'主仓','2025-01-02'),('CK4',4,'P4',1,null,'主仓','2025-01-02')");
    auto all = slow();
    EXPECT_EQ(all.size(), 5);
    EXPECT_EQ(all["P5"], (QStringList{"0", "0", "1", "0.00"})); // no movement: 0
    EXPECT_EQ(all["P1"], (QStringList{"110", "9", "8", "8.18"}));
    EXPECT_EQ(all["P2"], (QStringList{"10", "1", "0", "10.00"}));
    EXPECT_EQ(all["P3"], (QStringList{"0", "0", "7", "0.00"}));
    EXPECT_EQ(all["P4"], (QStringList{"3", "1", "2", "33.33"}));
    // A warehouse limits all three.
    auto second = slow(QStringLiteral("二仓"));
    EXPECT_EQ(second.keys(), QStringList{"P1"});
    EXPECT_EQ(second["P1"], (QStringList{"10", "1", "3", "10.00"}));
    // The search on code, name, barcode or short code.
    EXPECT_EQ(slow({}, QStringLiteral("6900")).keys(), QStringList{"P1"});
    EXPECT_EQ(slow({}, QStringLiteral("%")).keys(), QStringList());
}

TEST_F(SlowGoodsTest, SalesTrackingJudgesEachSuppliersLastPurchase)
{
    // P1 from two suppliers: A last on 03-01, B on 03-10; last sale 03-05 10:00.
    // P2 (a stock row of 0) bought from A and B, never sold. P3 (stock, never bought) and P6 (bought, no stock row) never show.
    // P4 sold on 03-02 before its purchase on 03-03.
    exec("insert into PartBasic(P_ID,P_Name) values('P6','无库存')");
    exec("insert into Stock(W_Name,P_ID,Part_SL) values('主仓','P2',0)");
    exec("insert into StockChange(id,Zt,P_ID,Sl,DW_Name,Date_Time) values"
         "('RK1',2,'P1',5,'A','2026-02-01 08:00:00'),('RK2',2,'P1',5,'A','2026-03-01 08:00:00'),"
         "('RK3',2,'P1',5,'B','2026-03-10 08:00:00'),('CK1',4,'P1',1,'','2026-03-05 10:00:00'),"
         "('CK0',4,'P1',1,'','2026-02-20 10:00:00'),"
         "('RK4',2,'P2',5,'A','2026-03-01 08:00:00'),('RK5',2,'P2',5,'B','2026-03-02 08:00:00'),"
         "('RK6',2,'P6',5,'A','2026-03-01 08:00:00'),"
         "('CK4',4,'P4',1,'','2026-03-02 10:00:00'),('RK7',2,'P4',5,'A','2026-03-03 08:00:00')");
    auto rows = [this](bool neverOnly, int days) {
        TMyADOQuery q;
        PrepareSalesTracking(q, {neverOnly, days});
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("p_id").AsString() + "/" + q.FieldByName("dwname").AsString() + "/" +
                       q.FieldByName("xsrq").AsString();
        return out;
    };
    const QString sold = QStringLiteral("/2026-03-05 10:00:00");
    // n = 0: sold after the purchase from A -> listed for A; sold before the one from B -> not.
    EXPECT_EQ(rows(false, 0), (QStringList{"P1/A" + sold, "P2/A/", "P2/B/"}));
    // Four days after 03-01 08:00 is before the sale; five days is after it.
    EXPECT_EQ(rows(false, 4), (QStringList{"P1/A" + sold, "P2/A/", "P2/B/"}));
    EXPECT_EQ(rows(false, 5), (QStringList{"P2/A/", "P2/B/"}));
    EXPECT_EQ(rows(true, 0), (QStringList{"P2/A/", "P2/B/"}));

    TMyADOQuery q;
    PrepareSalesTracking(q, {false, 0});
    q.Open();
    ASSERT_TRUE(q.Locate("p_id", QStringLiteral("P1")));
    EXPECT_EQ(q.FieldByName("jhrq").AsString(), QStringLiteral("2026-03-01 08:00:00"));
    EXPECT_EQ(q.FieldByName("kcsl").AsCurrency(), C("8"));
    EXPECT_EQ(q.FieldByName("dw").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(q.FieldByName("gg").AsString(), QStringLiteral("10片"));
    EXPECT_EQ(q.FieldByName("bz").AsString(), QStringLiteral("备注1"));
}
