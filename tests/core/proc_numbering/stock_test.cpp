// Stock rows, the movement ledger with its price memories, and the checks run before posting.

#include "ProcFixture.h"

#include <QSqlError>
#include <QSqlQuery>

namespace numberingtest {
namespace {

// Starts each test with goods G1 and no stock rows; tests that need more goods add their own. The
// helpers wrap the two calls that create rows, one for stock and one for the ledger, so that a
// test spells out just the values it is about.
class StockPosting : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        // The base SetUp may have ended on a fatal assertion, which does not stop this function by
        // itself.
        if (HasFatalFailure()) return;
        addGoods({QStringLiteral("G1")});
    }

    // The warehouse comes before the goods here and in p_Update_Stock, but p_S_Stock takes the
    // goods first. Both are plain strings, so a swap compiles and simply finds no row.
    void insertStock(const char* warehouse, const char* goods, const char* sl, const char* cb)
    {
        call(QStringLiteral("select * from p_Insert_Stock(:v0,:v1,:v2,:v3)"),
             {QString::fromUtf8(warehouse), QString::fromUtf8(goods), M(sl), M(cb)});
    }

    // One ledger row with the 28 arguments a posting passes; returns the new Auto_ID.
    int movement(int kind, const char* goods, const char* customer, const char* dj, const char* dzl,
                 const char* tdj = "0", const QString& doc = QStringLiteral("CK2024033101-0001"))
    {
        // The arguments are bound by position, so their order must follow the function's
        // parameters. Values not taken from the caller are fixed, and LedgerRowKeepsEveryValue
        // compares them column by column; changing one here means changing it there too.
        auto q = call(QStringLiteral("select * from p_Insert_StockSP(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,"
                                     ":v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19,:v20,:v21,:v22,:v23,:v24,:v25,"
                                     ":v26,:v27)"),
                      {doc,
                       kind,
                       QStringLiteral("商品销售"),
                       QString::fromUtf8(goods),
                       M(dj),
                       M("2"),
                       M("1.25"),
                       QStringLiteral("2024-03-31 10:11:12"),
                       QStringLiteral("张三"),
                       QStringLiteral("药房"),
                       QStringLiteral("客户甲"),
                       QStringLiteral("行备注"),
                       QStringLiteral("现金"),
                       QString::fromUtf8(customer),
                       QStringLiteral("王五"),
                       M("8"),
                       QStringLiteral("FP-9"),
                       QStringLiteral("盒"),
                       QStringLiteral("6901"),
                       QStringLiteral("2026-01-01"),
                       M("2"),
                       M("20"),
                       QStringLiteral(""),
                       M(tdj),
                       M("0.3"),
                       M(dzl),
                       QStringLiteral("2024-01-01"),
                       QStringLiteral("PH-1")});
        // Returns -1 unless exactly one row came back, so a caller's check for a positive ID fails
        // cleanly instead of reading a field from an empty result.
        return q->RecordCount() == 1 ? q->FieldByName("Auto_ID").AsInteger() : -1;
    }
};

// Follows one stock row through its life: absent, created with 10, reduced to 6.5, then taken
// below zero to -3.5.
TEST_F(StockPosting, StockRowIsCreatedChangedAndRead)
{
    auto none =
        call(QStringLiteral("select * from p_S_Stock(:v0,:v1)"), {QStringLiteral("G1"), QStringLiteral("药房")});
    EXPECT_EQ(none->RecordCount(), 0);
    // without a row an update changes nothing (the posting creates the row instead)
    call(QStringLiteral("select * from p_Update_Stock(:v0,:v1,:v2,:v3)"),
         {QStringLiteral("药房"), QStringLiteral("G1"), M("5"), M("1")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Stock")).toInt(), 0);

    insertStock("药房", "G1", "10", "2.5");
    // The same goods in a second warehouse. Its quantity must still be 1 at the end, which shows
    // that updates match on warehouse as well as goods.
    insertStock("库房", "G1", "1", "2");
    // The quantity is a change that gets added, while the cost replaces the old one: 10 - 3.5 =
    // 6.5, and 2.5 becomes 2.75.
    call(QStringLiteral("select * from p_Update_Stock(:v0,:v1,:v2,:v3)"),
         {QStringLiteral("药房"), QStringLiteral("G1"), M("-3.5"), M("2.75")});
    auto row = call(QStringLiteral("select * from p_S_Stock(:v0,:v1)"), {QStringLiteral("G1"), QStringLiteral("药房")});
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("Part_SL").AsCurrency(), Currency::FromString(QStringLiteral("6.5")));
    EXPECT_EQ(row->FieldByName("Part_CB").AsCurrency(), Currency::FromString(QStringLiteral("2.75")));
    for (const char* f : {"W_Name", "P_ID", "Begin_SL", "Part_Costing"})
        EXPECT_TRUE(row->HasField(QString::fromLatin1(f))) << f;

    // no floor: the caller decides whether stock may go negative
    call(QStringLiteral("select * from p_Update_Stock(:v0,:v1,:v2,:v3)"),
         {QStringLiteral("药房"), QStringLiteral("G1"), M("-10"), M("2.75")});
    // 6.5 - 10 = -3.5, stored as it is. The text has four decimals because that is the scale of
    // the column.
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where W_Name = '药房'")).toString(),
              QStringLiteral("-3.5000"));
    EXPECT_EQ(scalar(QStringLiteral("select Part_SL from Stock where W_Name = '库房'")).toString(),
              QStringLiteral("1.0000"));
}

// Reading stock during a posting must also lock the row, so that two postings cannot both start
// from the same quantity and overwrite each other's result.
TEST_F(StockPosting, StockRowReadInsideAPostingStaysLockedUntilItEnds)
{
    insertStock("药房", "G1", "10", "2.5");
    // The probe needs its own connection, because a transaction is never blocked by row locks it
    // holds itself.
    QSqlDatabase other = secondConnection();
    // With nowait the select fails at once when the row is locked. A waiting select would hang the
    // test, since the transaction holding the lock is ended further down in this same function.
    auto tryLock = [&] {
        QSqlQuery q(other);
        return q.exec(QStringLiteral("select * from Stock where P_ID = 'G1' for update nowait"));
    };
    // Row locks last until the transaction ends. Without an explicit one, the lock would be gone
    // as soon as the reading call finished.
    RmoHelper->BeginTrans();
    call(QStringLiteral("select * from p_S_Stock(:v0,:v1)"), {QStringLiteral("G1"), QStringLiteral("药房")});
    EXPECT_FALSE(tryLock());
    RmoHelper->CommitTrans();
    // The same probe now succeeds, so its earlier failure came from the lock and not from an error
    // in the statement.
    EXPECT_TRUE(tryLock());
}

TEST_F(StockPosting, LedgerRowKeepsEveryValue)
{
    const int autoId = movement(3, "G1", "P1", "4.5", "0.9");
    ASSERT_GT(autoId, 0);
    auto m = open(QStringLiteral("select * from StockChange where Auto_ID = :v0"), {autoId});
    ASSERT_EQ(m->RecordCount(), 1);
    // Pairs each column with the text it must read back as. Quantities and amounts carry four
    // decimals, so a price passed as 4.5 is expected as 4.5000.
    const struct {
        const char* column;
        const char* value;
    } expected[] = {
        {"id", "CK2024033101-0001"},
        {"Zt", "3"},
        {"Ztsm", "商品销售"},
        {"P_ID", "G1"},
        {"Dj", "4.5000"},
        {"Sl", "2.0000"},
        {"Cb", "1.2500"},
        {"Date_Time", "2024-03-31 10:11:12"},
        {"U_Name", "张三"},
        {"W_Name", "药房"},
        {"DW_Name", "客户甲"},
        {"bz", "行备注"},
        {"Settlement", "现金"},
        {"DW_ID", "P1"},
        {"Personnel_Name", "王五"},
        {"KC_sl", "8.0000"},
        {"InvoiceNO", "FP-9"},
        {"T_P_Unit", "盒"},
        {"T_P_Tm", "6901"},
        {"Useful_Life", "2026-01-01"},
        {"T_SL", "2.0000"},
        {"Unit_SL", "20.0000"},
        {"Chain_ID", ""},
        {"tcje", "0.3000"},
        {"dzl", "0.9000"},
        {"SC_Date", "2024-01-01"},
        {"ph", "PH-1"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(m->FieldByName(QString::fromLatin1(e.column)).AsString(), QString::fromUtf8(e.value)) << e.column;
    // A second identical posting adds another row instead of merging with the first, and its ID
    // follows directly.
    EXPECT_EQ(movement(3, "G1", "P1", "4.5", "0.9"), autoId + 1);
}

// The kind decides which memory a movement updates: 4 writes khxsje, 5 writes khxsthje, and 2 sets
// the last purchase price of the goods. Everything runs in one transaction, so a repeated customer
// and goods pair has to be handled without an error that would abort the posting.
TEST_F(StockPosting, PriceMemoriesKeepOneRowPerCustomerAndGoodsInsideThePosting)
{
    addGoods({QStringLiteral("G2")});
    // kind, goods, customer, price, discount, purchase price
    InTransaction([&] {
        movement(4, "G1", "C1", "10", "1");
        movement(4, "G1", "C1", "9.5", "0.8"); // the same pair again: updated in place
        movement(4, "G1", "C2", "11", "1");
        // The same pair as above but of kind 5. It has its own table, so the 9.5 remembered for C1
        // must not turn into 7 or 6.
        movement(5, "G1", "C1", "7", "0.9");
        movement(5, "G1", "C1", "6", "0.7");
        // The price is 3 and the separate purchase price 3.3. Expecting 3.3 below shows which of
        // the two is remembered.
        movement(2, "G2", "P1", "3", "1", "3.3");
        movement(9, "G1", "", "1", "1", "99"); // other kinds leave the memories alone
        // PostgreSQL refuses further statements once one in the transaction has failed, so this
        // insert also shows that the repeated pairs left the transaction usable.
        exec(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values ('2024-03-31', '张三', 'x')"));
    });
    EXPECT_FALSE(RmoHelper->InTransaction());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange")).toInt(), 7); // the posting committed
    // Joining all rows into one string checks their number and content together. The order by is
    // needed because the aggregate otherwise has no fixed order.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(C_id || ':' || P_id || ':' || je || ':' || dzl, ',' "
                                    "order by C_id) from khxsje"))
                  .toString(),
              QStringLiteral("C1:G1:9.5000:0.8000,C2:G1:11.0000:1.0000"));
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(C_id || ':' || P_id || ':' || je || ':' || dzl, ',') "
                                    "from khxsthje"))
                  .toString(),
              QStringLiteral("C1:G1:6.0000:0.7000"));
    EXPECT_EQ(scalar(QStringLiteral("select Lately_PurchasePrice from PartBasic where P_ID = 'G2'")).toString(),
              QStringLiteral("3.3000"));
    // G1 was posted with kinds 4, 5 and 9, the last carrying a purchase price of 99, and none of
    // them may change this value.
    EXPECT_EQ(scalar(QStringLiteral("select Lately_PurchasePrice from PartBasic where P_ID = 'G1'")).toString(),
              QStringLiteral("0.0000"));
}

// The check lists goods whose staged total exceeds the stock of the given warehouse. Each goods ID
// names the case it stands for, and four of the eight must be reported.
TEST_F(StockPosting, ShortageCheckBeforeAnOutgoingPosting)
{
    // NOSTOCK and FIFO are both staged with 9 and have nothing in stock, yet neither is reported:
    // the first because of its trailing flag of 1, the second because of its costing method.
    const Goods goods[] = {
        {QStringLiteral("ENOUGH")},
        {QStringLiteral("SHORT")},
        {QStringLiteral("NOROW")},     // never in this warehouse
        {QStringLiteral("ELSEWHERE")}, // stock only in another warehouse
        {QStringLiteral("TWOLINES")},
        {QStringLiteral("NOSTOCK"), {}, {}, {}, "0", "0", QStringLiteral("加权平均法"), 1}, // kept without stock
        {QStringLiteral("FIFO"), {}, {}, {}, "0", "0", QStringLiteral("先进先出法")},
        {QStringLiteral("RETURN")}, // a negative line needs nothing
    };
    for (const Goods& g : goods)
        addGoods(g);
    // Stock 5 against a staged 5: an equal quantity is enough.
    insertStock("药房", "ENOUGH", "5", "1");
    insertStock("药房", "SHORT", "2", "1");
    insertStock("库房", "ELSEWHERE", "50", "1");
    // Each of the two staged lines of 2 would fit into 3 alone. Reported is their sum, 4, so lines
    // are added up per goods before comparing.
    insertStock("药房", "TWOLINES", "3", "1");
    insertStock("药房", "FIFO", "0", "1");
    const struct {
        const char* goods;
        const char* sl;
    } lines[] = {{"ENOUGH", "5"},   {"SHORT", "3"},   {"NOROW", "1"}, {"ELSEWHERE", "1"}, {"TWOLINES", "2"},
                 {"TWOLINES", "2"}, {"NOSTOCK", "9"}, {"FIFO", "9"},  {"RETURN", "-1"}};
    for (const auto& l : lines)
        stage(QStringLiteral("CK1"), QString::fromLatin1(l.goods), l.sl, "1");
    // If the check did not filter by document, ENOUGH would need 5 + 99 = 104 and show up as
    // short.
    stage(QStringLiteral("CK2"), QStringLiteral("ENOUGH"), "99", "1"); // another document

    auto q =
        call(QStringLiteral("select * from p_S_StockSL(:v0,:v1)"), {QStringLiteral("CK1"), QStringLiteral("药房")});
    // Each row is flattened to goods:stock<needed without decimals, so one list comparison covers
    // the rows, both quantities and the order.
    QStringList got;
    for (q->First(); !q->Eof(); q->Next())
        got << q->FieldByName("P_ID").AsString() + QLatin1Char(':') +
                   q->FieldByName("Part_SL").AsCurrency().ToString(0) + QLatin1Char('<') +
                   q->FieldByName("tsl").AsCurrency().ToString(0);
    // The rows come sorted by goods ID, not in staging order. Goods without a row in this
    // warehouse count as 0, even when another warehouse holds 50.
    EXPECT_EQ(got, (QStringList{QStringLiteral("ELSEWHERE:0<1"), QStringLiteral("NOROW:0<1"),
                                QStringLiteral("SHORT:2<3"), QStringLiteral("TWOLINES:3<4")}));
}

// Here the staged quantities are for one bundle, and the third argument is the number of bundles
// that multiplies them before the comparison with stock.
TEST_F(StockPosting, ShortageCheckBeforeBundling)
{
    for (const char* g : {"PART1", "PART2", "PART3"})
        addGoods({QString::fromLatin1(g)});
    insertStock("药房", "PART1", "6", "1");
    insertStock("药房", "PART2", "5", "1");
    stage(QStringLiteral("KB1"), QStringLiteral("PART1"), "2", "1");   // 3 bundles need 6: enough
    stage(QStringLiteral("KB1"), QStringLiteral("PART2"), "2", "1");   // need 6, have 5
    stage(QStringLiteral("KB1"), QStringLiteral("PART3"), "0.5", "1"); // need 1.5, have no row

    auto q = call(QStringLiteral("select * from p_S_StockKbSL(:v0,:v1,:v2)"),
                  {QStringLiteral("KB1"), QStringLiteral("药房"), M("3")});
    // Built like the list in the previous test but with one decimal, because 0.5 x 3 = 1.5 would
    // not show without it.
    QStringList got;
    for (q->First(); !q->Eof(); q->Next())
        got << q->FieldByName("P_ID").AsString() + QLatin1Char(':') +
                   q->FieldByName("Part_SL").AsCurrency().ToString(1) + QLatin1Char('<') +
                   q->FieldByName("tsl").AsCurrency().ToString(1);
    EXPECT_EQ(got, (QStringList{QStringLiteral("PART2:5.0<6.0"), QStringLiteral("PART3:0.0<1.5")}));
}

// Two checks run over the same staged lines: one reports prices below the minimum, the other
// prices above the last purchase price plus a margin.
TEST_F(StockPosting, PriceChecksOfStagedLines)
{
    // The two trailing values are the minimum price 5 and the last purchase price 4. For NEW both
    // are 0, and neither check reports it, although its price of 100 is far above 0 plus any
    // margin used here.
    addGoods({QStringLiteral("MIN"), QStringLiteral("限价药"), {}, {}, "5", "4"});
    addGoods({QStringLiteral("NEW"), QStringLiteral("新药"), {}, {}, "0", "0"});
    stage(QStringLiteral("D1"), QStringLiteral("MIN"), "1", "4.99"); // below the minimum
    stage(QStringLiteral("D1"), QStringLiteral("MIN"), "1", "5");    // at the minimum
    stage(QStringLiteral("D1"), QStringLiteral("MIN"), "0", "1");    // no quantity
    stage(QStringLiteral("D1"), QStringLiteral("MIN"), "-1", "1");   // a returned line
    stage(QStringLiteral("D1"), QStringLiteral("NEW"), "1", "100");  // never bought before

    auto low = call(QStringLiteral("select * from p_S_MinimumPrice(:v0)"), {QStringLiteral("D1")});
    // One row out of five lines: 4.99 is below 5, while 5 itself passes. The lines priced at 1 are
    // far below the minimum but are left out because their quantities are 0 and -1.
    ASSERT_EQ(low->RecordCount(), 1);
    EXPECT_EQ(low->FieldByName("P_ID").AsString(), QStringLiteral("MIN"));
    EXPECT_EQ(low->FieldByName("P_Name").AsString(), QStringLiteral("限价药"));
    EXPECT_EQ(low->FieldByName("dj").AsCurrency(), Currency::FromString(QStringLiteral("4.99")));
    EXPECT_EQ(low->FieldByName("P_MinimumPrice").AsCurrency(), Currency::FromInt(5));

    // last purchase price 4: with a margin of 0.5 only prices above 4.5 are reported
    struct Case {
        const char* margin;
        QStringList prices;
    };
    // The comparison is strict. Margin 1 puts the limit at 4 + 1 = 5, and the line priced exactly
    // 5 is not reported; margin 0 lowers the limit to 4, which both prices exceed.
    const Case cases[] = {{"0.5", {QStringLiteral("4.9900"), QStringLiteral("5.0000")}},
                          {"1", {}},
                          {"0", {QStringLiteral("4.9900"), QStringLiteral("5.0000")}}};
    for (const Case& c : cases) {
        auto q = call(QStringLiteral("select * from p_PurchasePrice(:v0,:v1)"), {QStringLiteral("D1"), M(c.margin)});
        QStringList got;
        for (q->First(); !q->Eof(); q->Next()) {
            EXPECT_EQ(q->FieldByName("P_ID").AsString(), QStringLiteral("MIN"));
            EXPECT_EQ(q->FieldByName("Lately_PurchasePrice").AsCurrency(), Currency::FromInt(4));
            EXPECT_TRUE(q->HasField(QStringLiteral("P_Name")));
            got << q->FieldByName("dj").AsCurrency().ToString();
        }
        // Compares the prices as text in result order, so the 4.99 line has to come before the 5
        // line, as they were staged.
        EXPECT_EQ(got, c.prices) << "margin " << c.margin;
    }
}

} // namespace
} // namespace numberingtest
