// Posting a count sheet: stock, the loss and gain rows, the lots, the posted count rows, all or
// nothing.

#include "core/Kinds.h"
#include "inventory/StocktakePosting.h"
#include "tests/inventory/stocktake/StocktakeFixture.h"

#include <QRandomGenerator>

using namespace inventory;
using namespace stocktaketest;

namespace {

const QString kPd = QStringLiteral("PD20261214100000");

class StocktakePostingTest : public StocktakeTest {
protected:
    CountHeader header(const QString& pd = kPd) const
    {
        return {kWare, QStringLiteral("2026-12-14"), pd, QStringLiteral("李四")};
    }
    docs::PostingOutcome post(const QList<CountLine>& lines, StocktakeMode mode, const QString& pd = kPd,
                              StocktakePosting** keep = nullptr)
    {
        m_posting = std::make_unique<StocktakePosting>(header(pd), lines, mode);
        if (keep) *keep = m_posting.get();
        return m_posting->Post();
    }
    // The sheet of the warehouse, every line counted as given ("" leaves it uncounted).
    QList<CountLine> sheet(const QMap<QString, const char*>& counts, bool asBook = true)
    {
        CountLinesModel m;
        m.SetWarehouse(kWare);
        m.SetLines(BuildCountLines(all(asBook)));
        for (int i = 0; i < m.Count(); ++i) {
            const CountLine& l = m.Line(i);
            const QString key = l.t_id ? l.spid + QLatin1Char('/') + l.ph : l.spid;
            if (counts.contains(key)) {
                EXPECT_EQ(m.SetCount(i, C(counts[key])), QString());
            }
        }
        return m.Lines();
    }
    std::unique_ptr<StocktakePosting> m_posting;
};

// Mode × (uncounted, equal, more, less) × (goods line, lot line). The goods line: plain goods of 10
// in two lots 4 and 6; the lot line: batch goods of 10 in one lot B1.
TEST_F(StocktakePostingTest, PostingTable)
{
    enum Count { Uncounted, Equal, More, Less };
    int n = 0;
    for (StocktakeMode mode : {StocktakeMode::CountedOnly, StocktakeMode::UncountedAsZero})
        for (Count c : {Uncounted, Equal, More, Less})
            for (bool lotLine : {false, true}) {
                const QString g = QStringLiteral("G%1").arg(++n);
                SCOPED_TRACE(QStringLiteral("%1 count %2 %3")
                                 .arg(mode == StocktakeMode::CountedOnly ? "counted only" : "uncounted as 0")
                                 .arg(int(c))
                                 .arg(lotLine ? "lot line" : "goods line")
                                 .toStdString());
                exec("delete from StockPD");
                exec("delete from StockChange");
                exec("delete from Stock");
                goods(g, lotLine ? CountedKind::Batch : CountedKind::Plain);
                stock(g, "10", "2");
                const int first = lotLine ? lot(g, "10", "2", QStringLiteral("B1")) : lot(g, "4", "2");
                const int second = lotLine ? 0 : lot(g, "6", "3");
                const QString key = lotLine ? g + QStringLiteral("/B1") : g;
                const char* counted = c == Equal ? "10" : c == More ? "13" : c == Less ? "7" : nullptr;
                QMap<QString, const char*> counts;
                if (counted) counts[key] = counted;
                const QList<CountLine> lines = sheet(counts);
                ASSERT_EQ(lines.size(), 1);
                SaveCountSheet(header(), lines);

                const docs::PostingOutcome o = post(lines, mode);
                ASSERT_TRUE(o.Ok()) << qPrintable(o.message);

                Currency diff;  // what the posting should move
                if (c == More) diff = C("3");
                if (c == Less) diff = C("-3");
                if (c == Uncounted && mode == StocktakeMode::UncountedAsZero) diff = C("-10");
                EXPECT_EQ(partSl(g), C("10") + diff);
                EXPECT_EQ(openLots(g), C("10") + diff);
                // The stock cost is the lots' worth over their quantity once the goods line moves:
                // more, lots 4 x 2 + 6 x 3 + 3 x 2 = 32 over 13 = 2.4615; less, 1 x 2 + 6 x 3 = 20 over 7
                // = 2.8571; else it stays 2 (nothing moved, nothing left, or the one lot at 2).
                const Currency cost = lotLine ? C("2") : c == More ? C("2.4615") : c == Less ? C("2.8571") : C("2");
                EXPECT_EQ(money("select Part_CB from Stock where P_ID = :v0", {g}), cost);
                EXPECT_EQ(count("select count(*) from UseLog"), 0);
                // The saved rows are gone in any case.
                EXPECT_EQ(count("select count(*) from StockPD where PDZT = 0"), 0);
                if (diff.IsZero()) {
                    EXPECT_EQ(count("select count(*) from StockChange where Zt in (9, 10)"), 0);
                    EXPECT_EQ(count("select count(*) from StockPD"), 0);
                    continue;
                }
                auto row = open("select id, Zt, Ztsm, Dj, Cb, Sl, T_SL, Unit_SL, KC_sl, Date_Time, U_Name, W_Name,"
                                " Personnel_Name, ph, Useful_Life, dzl, DW_Name from StockChange where Zt in (9, 10)");
                ASSERT_EQ(row->RecordCount(), 1);
                const bool gain = diff > Currency();
                EXPECT_TRUE(row->FieldByName("id").AsString().startsWith(gain ? "BY" : "BS"));
                EXPECT_EQ(row->FieldByName("id").AsString(), gain ? m_posting->OverflowNumber() : m_posting->LossNumber());
                EXPECT_EQ(row->FieldByName("id").AsString().size(), 16);
                EXPECT_EQ(row->FieldByName("Zt").AsInteger(), gain ? 10 : 9);
                EXPECT_EQ(row->FieldByName("Ztsm").AsString(), gain ? QStringLiteral("盘点报溢") : QStringLiteral("盘点报损"));
                EXPECT_EQ(row->FieldByName("Sl").AsCurrency(), diff);
                EXPECT_EQ(row->FieldByName("T_SL").AsCurrency(), diff);
                EXPECT_EQ(row->FieldByName("Unit_SL").AsCurrency(), diff);
                EXPECT_EQ(row->FieldByName("KC_sl").AsCurrency(), C("10") + diff);
                // The worth it moved, as its price and its worth: a loss of these goods (costed first
                // in, first out) at what its lots gave, the whole stock 4 at 2 and 6 at 3; a gain at
                // its new lot's cost.
                const Currency worth = diff == C("-10") && !lotLine ? C("2.6") : C("2");
                EXPECT_EQ(row->FieldByName("Dj").AsCurrency(), worth);
                EXPECT_EQ(row->FieldByName("Cb").AsCurrency(), worth);
                EXPECT_EQ(row->FieldByName("dzl").AsCurrency(), C("1"));
                EXPECT_EQ(row->FieldByName("Date_Time").AsString(), m_posting->PostingTime());
                EXPECT_EQ(row->FieldByName("Date_Time").AsString().size(), 16);
                EXPECT_EQ(row->FieldByName("U_Name").AsString(), QStringLiteral("张三"));
                EXPECT_EQ(row->FieldByName("W_Name").AsString(), kWare);
                EXPECT_EQ(row->FieldByName("Personnel_Name").AsString(), QStringLiteral("李四"));
                EXPECT_EQ(row->FieldByName("ph").AsString(), lotLine ? QStringLiteral("B1") : QString());
                EXPECT_EQ(row->FieldByName("Useful_Life").AsString(),
                          gain && lotLine ? QStringLiteral("2027-06-30") : QString());
                EXPECT_EQ(row->FieldByName("DW_Name").AsString(), QString());
                // Lots: a loss takes the line's lot, or the oldest lots of a goods line.
                if (!gain) {
                    if (lotLine) {
                        EXPECT_EQ(lotLeft(first), C("10") + diff);
                    } else if (c == Less) {
                        EXPECT_EQ(lotLeft(first), C("1"));
                        EXPECT_EQ(lotLeft(second), C("6"));
                    } else {
                        EXPECT_EQ(lotLeft(first), Currency());
                        EXPECT_EQ(lotLeft(second), Currency());
                    }
                } else {
                    EXPECT_EQ(lotLeft(first), lotLine ? C("10") : C("4"));
                }
                auto pd = open("select PD_ID, W_Name, P_ID, Part_SL, Part_CB, PD_SL, PDZT, Date_Time, Personnel_Name,"
                               " U_Name, ph, zt, t_id from StockPD");
                ASSERT_EQ(pd->RecordCount(), 1);
                EXPECT_EQ(pd->FieldByName("PD_ID").AsString(), kPd);
                EXPECT_EQ(pd->FieldByName("PDZT").AsInteger(), 1);
                EXPECT_EQ(pd->FieldByName("Part_SL").AsCurrency(), C("10"));
                EXPECT_EQ(pd->FieldByName("PD_SL").AsCurrency(), C("10") + diff);
                EXPECT_EQ(pd->FieldByName("Date_Time").AsString(), m_posting->PostingTime());
                EXPECT_EQ(pd->FieldByName("zt").AsInteger(), counted ? 1 : 0);
                EXPECT_EQ(pd->FieldByName("t_id").AsInteger(), lotLine ? first : 0);
            }
}

// Weighted-average goods whose cost moved between the count and its posting: the loss and the gain
// rows move the stock at the cost it has when posted, and take it as their price too, so that the
// stock's worth and the reports that sum the rows' prices move by what the rows say.
TEST_F(StocktakePostingTest, AverageGoodsMoveAtTheStockCostOfThePosting)
{
    goods("A1", CountedKind::Plain, QStringLiteral("00000002"), QStringLiteral("加权平均法"));
    goods("A2", CountedKind::Plain, QStringLiteral("00000002"), QStringLiteral("加权平均法"));
    stock("A1", "10", "2");
    stock("A2", "10", "2");
    lot("A1", "10", "2");
    lot("A2", "10", "2");
    const QList<CountLine> lines = sheet({{"A1", "7"}, {"A2", "12"}});
    SaveCountSheet(header(), lines);
    exec("update Stock set Part_CB = 2.5");
    ASSERT_TRUE(post(lines, StocktakeMode::CountedOnly).Ok());
    auto rows = open("select P_ID, Zt, Dj, Cb from StockChange where Zt in (9, 10) order by P_ID");
    ASSERT_EQ(rows->RecordCount(), 2);
    for (const char* id : {"A1", "A2"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rows->FieldByName("P_ID").AsString(), QLatin1String(id));
        EXPECT_EQ(rows->FieldByName("Dj").AsCurrency(), C("2.5"));
        EXPECT_EQ(rows->FieldByName("Cb").AsCurrency(), C("2.5"));
        rows->Next();
    }
    EXPECT_EQ(money("select Part_CB from Stock where P_ID = 'A2'"), C("2.5"));
}

// A lot line is valued at what its count moves of the stock's worth: batch goods costed by weighted
// average at the warehouse's average (their lots arrived at 5.73 and 6.24, the stock stands at
// 6.0711), goods costed first in, first out at the lot's own cost (a transferred lot at the cost it
// left at, 6.00, not its line's 7.00). The sheet shows that price, and the posted rows carry it as
// their price (Dj, what 营业报表 and 交班 sum) and as their worth (Cb, what the stock windows lose),
// so the reports count what the stock lost.
TEST_F(StocktakePostingTest, LotLinesAreValuedAtTheWorthTheyMove)
{
    goods("W1", CountedKind::Batch, QStringLiteral("00000002"), QStringLiteral("加权平均法"));
    goods("F1", CountedKind::Batch);
    stock("W1", "7", "6.0711");
    stock("F1", "8", "6");
    const int w1a = lot("W1", "3", "5.73", QStringLiteral("B1"));
    const int w1b = lot("W1", "4", "6.24", QStringLiteral("B2"));
    const int f1 = lot("F1", "8", "6", QStringLiteral("T1"), kWare, int(StockMovementKind::TransferIn));
    exec("update StockChange set Dj = 7 where Auto_ID = :v0", {f1});

    struct Case {
        const char* key;
        int lot;
        const char* count;
        const char* price; // the sheet's, and the posted row's Dj and Cb
        int zt;
    } cases[] = {
        {"W1/B1", w1a, "2", "6.0711", 9},  // one lost
        {"W1/B2", w1b, "5", "6.0711", 10}, // one found
        {"F1/T1", f1, "5", "6.0000", 9},   // three lost
    };
    QMap<QString, const char*> counts;
    for (const Case& c : cases) counts[QString::fromLatin1(c.key)] = c.count;
    const QList<CountLine> lines = sheet(counts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int i = find(lines, QString::fromLatin1(c.key).section(QLatin1Char('/'), 0, 0), c.lot);
        ASSERT_GE(i, 0);
        EXPECT_EQ(lines[i].dj.ToString(4).toStdString(), c.price);
    }
    const Currency worthBefore = money("select sum(Part_SL * Part_CB) from Stock where P_ID = 'W1'");
    ASSERT_TRUE(post(lines, StocktakeMode::CountedOnly).Ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto row = open("select Dj::text || ' ' || Cb::text || ' ' || Zt::text from StockChange where Zt in (9, 10)"
                        " and P_ID = :v0 and ph = :v1",
                        {QString::fromLatin1(c.key).section(QLatin1Char('/'), 0, 0),
                         QString::fromLatin1(c.key).section(QLatin1Char('/'), 1)});
        ASSERT_EQ(row->RecordCount(), 1);
        EXPECT_EQ(row->Fields(0).AsString().toStdString(),
                  std::string(c.price) + " " + c.price + " " + std::to_string(c.zt));
        // The posted count row keeps the price it moved at.
        EXPECT_EQ(money("select Part_CB from StockPD where PDZT = 1 and t_id = :v0", {c.lot}).ToString(4).toStdString(), c.price);
    }
    // What 营业报表 and 交班 count (Σ Dj × Sl of the loss and gain rows) is what the stock's worth moved.
    EXPECT_EQ(money("select sum(Dj * Sl) from StockChange where Zt in (9, 10) and P_ID = 'W1'"),
              money("select sum(Part_SL * Part_CB) from Stock where P_ID = 'W1'") - worthBefore);
    EXPECT_EQ(money("select sum(Dj * Sl) from StockChange where Zt = 9 and P_ID = 'F1'"), C("-18"));
}

TEST_F(StocktakePostingTest, LotLinesOfOneGoodsAddTheirDifferences)
{
    goods("G1", CountedKind::Batch);
    stock("G1", "30", "2");
    const int a = lot("G1", "10", "2", QStringLiteral("B1"));
    const int b = lot("G1", "20", "3", QStringLiteral("B2"));
    for (StocktakeMode mode : {StocktakeMode::CountedOnly, StocktakeMode::UncountedAsZero}) {
        SCOPED_TRACE(mode == StocktakeMode::CountedOnly ? "counted only" : "uncounted as 0");
        exec("update Stock set Part_SL = 30");
        exec("delete from StockChange where Zt in (9, 10)");
        exec("delete from StockPD");
        exec("update StockChange set T_SL = 10 where Auto_ID = :v0", {a});
        exec("update StockChange set T_SL = 20 where Auto_ID = :v0", {b});
        const docs::PostingOutcome o = post(sheet({{"G1/B1", "8"}, {"G1/B2", "23"}}), mode);
        ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
        EXPECT_EQ(partSl("G1"), C("31"));
        EXPECT_EQ(openLots("G1"), C("31"));
        EXPECT_EQ(lotLeft(a), C("8"));
        EXPECT_EQ(lotLeft(b), C("20"));
        EXPECT_EQ(count("select count(*) from StockChange where Zt = 9 and Sl = -2"), 1);
        EXPECT_EQ(count("select count(*) from StockChange where Zt = 10 and T_SL = 3 and ph = 'B2' and Cb = 3"), 1);
        // KC_sl: the stock after each line.
        EXPECT_EQ(money("select KC_sl from StockChange where Zt = 9"), C("28"));
        EXPECT_EQ(money("select KC_sl from StockChange where Zt = 10"), C("31"));
        EXPECT_EQ(count("select count(*) from StockPD where PDZT = 1"), 2);
    }
}

TEST_F(StocktakePostingTest, AGainOnlyPostingWritesNoLossNumberAndNothingUncountedPostsNothing)
{
    goods("G1");
    stock("G1", "5", "2");
    lot("G1", "5", "2");
    goods("G2");
    stock("G2", "5", "2");
    lot("G2", "5", "2");
    StocktakePosting* p = nullptr;
    docs::PostingOutcome o = post(sheet({{"G1", "6"}, {"G2", "9"}}), StocktakeMode::CountedOnly, kPd, &p);
    ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
    EXPECT_EQ(p->LossNumber().left(2), QStringLiteral("BS"));
    EXPECT_EQ(count("select count(*) from StockChange where id like 'BS%'"), 0);
    EXPECT_EQ(count("select count(distinct id) from StockChange where Zt = 10"), 1);
    EXPECT_EQ(count("select count(*) from StockChange where Zt = 10"), 2);

    // Nothing counted: posts nothing, reports done.
    o = post(sheet({}), StocktakeMode::CountedOnly, QStringLiteral("PD20261214100500"));
    EXPECT_TRUE(o.Ok());
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (9, 10)"), 2);
}

TEST_F(StocktakePostingTest, APostedSheetLeavesTheOpenListAndCannotPostAgain)
{
    goods("G1");
    stock("G1", "5", "2");
    lot("G1", "5", "2");
    const QList<CountLine> lines = sheet({{"G1", "4"}});
    SaveCountSheet(header(), lines);
    ASSERT_EQ(ListCountSheets({}).size(), 1);
    ASSERT_TRUE(post(lines, StocktakeMode::CountedOnly).Ok());
    EXPECT_EQ(ListCountSheets({}).size(), 0);
    EXPECT_EQ(count("select count(*) from StockPD where PD_ID = :v0 and PDZT = 1", {kPd}), 1);

    const docs::PostingOutcome again = post(lines, StocktakeMode::CountedOnly);
    EXPECT_EQ(again.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(again.message, QStringLiteral("盘点单[PD20261214100000]已经修正过库存，不能再次修正！"));
    EXPECT_EQ(partSl("G1"), C("4"));
    EXPECT_THROW(SaveCountSheet(header(), lines), EDatabaseError);
    EXPECT_EQ(ListCountSheets({}).size(), 0);
}

TEST_F(StocktakePostingTest, RefusalsBeforeAnything)
{
    goods("G1");
    stock("G1", "5", "2");
    QList<CountLine> lines = sheet({{"G1", "4"}});
    struct Case {
        CountHeader h;
        bool noLines;
        const char* message;
    };
    const Case cases[] = {
        {{QString(), "2026-12-14", kPd, "李四"}, false, "盘点仓库不能为空，请先新建盘点单！"},
        {{kWare, "2026-12-14", QString(), "李四"}, false, "请先新建盘点单！"},
        {{kWare, "2026-12-14", kPd, QString()}, false, "请选择经办人！"},
        {{kWare, "2026-12-14", kPd, "李四"}, true, "请选择要盘点的商品信息！"},
    };
    for (const Case& k : cases) {
        StocktakePosting p(k.h, k.noLines ? QList<CountLine>() : lines, StocktakeMode::UncountedAsZero);
        const docs::PostingOutcome o = p.Post();
        EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
        EXPECT_EQ(o.message, QString::fromUtf8(k.message));
    }
    EXPECT_EQ(partSl("G1"), C("5"));
}

TEST_F(StocktakePostingTest, AFailureLeavesNothing)
{
    goods("G1");
    stock("G1", "5", "2");
    lot("G1", "5", "2");
    goods("G2", CountedKind::Batch);
    stock("G2", "5", "2");
    const int b = lot("G2", "5", "2", QStringLiteral("B1"));
    const QList<CountLine> lines = sheet({{"G1", "2"}, {"G2/B1", "9"}});
    SaveCountSheet(header(), lines);
    exec("create function refuse_g2() returns trigger language plpgsql as $$ begin"
         " if new.P_ID = 'G2' then raise exception 'G2 refused'; end if; return new; end $$");
    exec("create trigger refuse_g2 before insert on StockChange for each row execute function refuse_g2()");
    const docs::PostingOutcome o = post(lines, StocktakeMode::CountedOnly);
    EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
    EXPECT_TRUE(o.message.contains("G2 refused")) << qPrintable(o.message);
    EXPECT_EQ(partSl("G1"), C("5"));
    EXPECT_EQ(partSl("G2"), C("5"));
    EXPECT_EQ(openLots("G1"), C("5"));
    EXPECT_EQ(lotLeft(b), C("5"));
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (9, 10)"), 0);
    EXPECT_EQ(count("select count(*) from Lot_Taken"), 0);
    EXPECT_EQ(count("select count(*) from StockPD where PDZT = 1"), 0);
    EXPECT_EQ(count("select count(*) from StockPD where PDZT = 0"), 2);
}

TEST_F(StocktakePostingTest, TwoPostingsInOneSecondGetTwoNumbers)
{
    goods("G1");
    stock("G1", "50", "2");
    lot("G1", "50", "2");
    QSet<QString> numbers;
    for (int i = 0; i < 3; ++i) {
        StocktakePosting* p = nullptr;
        ASSERT_TRUE(post(sheet({{"G1", i % 2 ? "60" : "40"}}), StocktakeMode::CountedOnly,
                         QStringLiteral("PD2026121410000%1").arg(i), &p)
                        .Ok());
        numbers << (i % 2 ? p->OverflowNumber() : p->LossNumber());
        EXPECT_EQ(openLots("G1"), partSl("G1"));
    }
    EXPECT_EQ(numbers.size(), 3);
    EXPECT_EQ(count("select count(distinct id) from StockChange where Zt in (9, 10)"), 3);
}

// A random sheet over goods of every kind, posted in either mode: every goods whose open lots
// equalled its stock still has them equal.
TEST_F(StocktakePostingTest, OpenLotsStayEqualToTheStock)
{
    QRandomGenerator rnd(4321);
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        const QString g = QStringLiteral("R%1").arg(i);
        const CountedKind kind = CountedKind(i % 3);
        goods(g, kind);
        int total = 0;
        const int lots = 1 + int(rnd.bounded(3));
        for (int k = 0; k < lots; ++k) {
            const int q = 1 + int(rnd.bounded(9));
            total += q;
            lot(g, QByteArray::number(q).constData(), "2", kind == CountedKind::Batch ? QStringLiteral("P%1").arg(k % 2) : QString());
        }
        stock(g, QByteArray::number(total).constData(), "2");
        names << g;
    }
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        CountLinesModel m;
        m.SetWarehouse(kWare);
        m.SetLines(BuildCountLines(all(round % 2 == 0)));
        for (int i = 0; i < m.Count(); ++i)
            if (rnd.bounded(4) != 0) m.SetCount(i, Currency::FromInt(rnd.bounded(12)));
        const docs::PostingOutcome o = post(m.Lines(), round < 2 ? StocktakeMode::CountedOnly : StocktakeMode::UncountedAsZero,
                                            QStringLiteral("PD2026121411000%1").arg(round));
        ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
        for (const QString& g : names)
            EXPECT_EQ(openLots(g), partSl(g)) << qPrintable(g);
    }
}

} // namespace
