// A shop's two days, posted through the postings: yesterday two receipts of a first-in-first-out goods
// at two costs and of a weighted-average goods, and a sale; today a receipt at a new price, a
// transfer to the shop, a sales return and a sale. The stock windows read the worth on any evening:
// 进销存变动情况 of yesterday closes at what 库存情况 showed yesterday evening, every row adds up as
// shown, and 商品变动情况 runs through the worth 库存情况 showed after each document.

#include "tests/app/reversal/RedFixture.h"

#include "core/stock/GoodsMovement.h"
#include "core/stock/StockMovementSummary.h"
#include "core/stock/StockViews.h"

namespace redtest {
namespace {

class WorthOnADate : public RedTest {
protected:
    void SetUp() override
    {
        RedTest::SetUp();
        // The stock list reads the goods of the category tree.
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('00000001', 'A1', '西药')");
    }

    // What 库存情况 shows now of goods `pId` in warehouse `w` (empty: the warehouses of both), four decimals.
    Currency shown(const char* pId, const QString& w = QString())
    {
        TMyADOQuery q;
        StockViews::PrepareStockList(q, false, {w, {kW, kShop}}, QString(), {});
        q.Open();
        if (!q.Locate(QStringLiteral("P_ID"), QString::fromLatin1(pId))) return Currency();
        return q.FieldByName("zje").AsCurrency();
    }
    // 库存情况 of both goods in both warehouses, as "goods|warehouse" -> worth.
    QMap<QString, Currency> evening()
    {
        QMap<QString, Currency> m;
        for (const char* g : {"F1", "A1"})
            for (const QString& w : {kW, kShop})
                m.insert(QString::fromLatin1(g) + QLatin1Char('|') + w, shown(g, w));
        return m;
    }

    // The day's documents, each followed by what 库存情况 shows after it (for the running worth).
    void post(const std::function<void()>& document, const QString& id)
    {
        document();
        after.insert(id, evening());
    }

    // 进销存变动情况 over the days, for a warehouse (empty: both).
    std::unique_ptr<TMyADOQuery> summary(const QDate& from, const QDate& to, const QString& w)
    {
        auto q = std::make_unique<TMyADOQuery>();
        TStockBD bd{from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")), w, QString(),
                    {kW, kShop}};
        StockMovementSummary(*q, bd);
        return q;
    }
    static Currency at(TMyADOQuery& q, const char* f) { return q.FieldByName(QLatin1String(f)).AsCurrency(); }

    // Every row adds up as shown: opening + in - out = closing, the columns of in and of out add up to
    // their totals, in quantities and amounts.
    static void expectAddsUp(TMyADOQuery& q, const std::string& what)
    {
        const char* in[] = {"cg", "xt", "by", "dr", "cfrk", "kbrk"};
        const char* out[] = {"xs", "ct", "bs", "dc", "cfck", "kbck"};
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string g = what + " " + q.FieldByName("spid").AsString().toStdString();
            for (const char* s : {"sl", "je"}) {
                const auto f = [&q, s](const char* c) { return q.FieldByName(QLatin1String(c) + QLatin1String(s)).AsCurrency(); };
                EXPECT_EQ((f("qc") + f("rkz") - f("ckz")).ToString(4), f("qm").ToString(4)) << g << " " << s;
                Currency i, o;
                for (const char* c : in) i += f(c);
                for (const char* c : out) o += f(c);
                EXPECT_EQ(i.ToString(4), f("rkz").ToString(4)) << g << " " << s;
                EXPECT_EQ(o.ToString(4), f("ckz").ToString(4)) << g << " " << s;
                if (QLatin1String(s) == QLatin1String("je")) {
                    for (const char* c : {"qc", "rkz", "ckz", "qm"})
                        EXPECT_EQ(f(c).ToString(4), f(c).Rounded(2).ToString(4)) << g << " " << c;
                }
            }
        }
    }

    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QDate today = QDate::currentDate();
    QMap<QString, QMap<QString, Currency>> after; // document -> "goods|warehouse" -> worth after it
    QStringList order;                             // the documents in the order posted

    void twoDays()
    {
        day = yesterday;
        post([&] { receipt(QStringLiteral("RK1"), {{"F1", "10", "12"}, {"A1", "10", "6"}}, "180"); }, QStringLiteral("RK1"));
        post([&] { receipt(QStringLiteral("RK2"), {{"F1", "6", "13"}}, "78"); }, QStringLiteral("RK2"));
        post([&] { sale(QStringLiteral("CK1"), {{"F1", "12", "20"}, {"A1", "4", "10"}}, "280", "280"); }, QStringLiteral("CK1"));
        day = today;
        post([&] { receipt(QStringLiteral("RK3"), {{"F1", "5", "14"}, {"A1", "10", "7"}}, "140"); }, QStringLiteral("RK3"));
        post([&] { transfer(QStringLiteral("DB1"), {{"F1", "6", "15"}, {"A1", "4", "8"}}); }, QStringLiteral("DB1"));
        post([&] { salesReturn(QStringLiteral("XT1"), {{"F1", "2", "20"}, {"A1", "1", "10"}}, "50", "50", QStringLiteral("CK1")); },
             QStringLiteral("XT1"));
        post([&] { sale(QStringLiteral("CK2"), {{"F1", "3", "20"}}, "60", "60"); }, QStringLiteral("CK2"));
    }
};

// Yesterday evening 总仓 held F1 4 of the lot at 13.00 (52.00) and A1 6 at 6.00 (36.00): the period of
// yesterday closes there, whatever today moved and cost, in each warehouse and in both; today's
// period opens there and closes at what 库存情况 shows now.
TEST_F(WorthOnADate, APeriodThatEndedYesterdayClosesAtThatEveningsWorth)
{
    twoDays();
    const QMap<QString, Currency> yesterdayEvening = after.value(QStringLiteral("CK1"));
    ASSERT_EQ(yesterdayEvening.value(QStringLiteral("F1|总仓")).ToString(2), QStringLiteral("52.00"));
    ASSERT_EQ(yesterdayEvening.value(QStringLiteral("A1|总仓")).ToString(2), QStringLiteral("36.00"));

    for (const QString& w : {kW, kShop, QString()}) {
        const std::string what = w.isEmpty() ? std::string("both") : w.toStdString();
        auto y = summary(yesterday, yesterday, w);
        expectAddsUp(*y, what + " yesterday");
        auto t = summary(today, today, w);
        expectAddsUp(*t, what + " today");
        auto both = summary(yesterday, today, w);
        expectAddsUp(*both, what + " both days");
        for (const char* g : {"F1", "A1"}) {
            const QString id = QString::fromLatin1(g);
            const Currency evening = w.isEmpty() ? yesterdayEvening.value(id + QStringLiteral("|总仓")) +
                                                       yesterdayEvening.value(id + QStringLiteral("|门店"))
                                                 : yesterdayEvening.value(id + QLatin1Char('|') + w);
            ASSERT_TRUE(y->Locate(QStringLiteral("spid"), id));
            EXPECT_EQ(at(*y, "qmje").ToString(2), evening.ToString(2)) << what << " " << g << ": yesterday's closing";
            ASSERT_TRUE(t->Locate(QStringLiteral("spid"), id));
            EXPECT_EQ(at(*t, "qcje").ToString(2), evening.ToString(2)) << what << " " << g << ": today's opening";
            EXPECT_EQ(at(*t, "qmje").ToString(2), shown(g, w).ToString(2)) << what << " " << g << ": today's closing";
            ASSERT_TRUE(both->Locate(QStringLiteral("spid"), id));
            EXPECT_EQ(at(*both, "qcje").ToString(2), QStringLiteral("0.00")) << what << " " << g;
            EXPECT_EQ(at(*both, "qmje").ToString(2), shown(g, w).ToString(2)) << what << " " << g;
        }
    }
    // The figures of 总仓: F1 198.00 in at 12.00 and 13.00, 146.00 sold (10 at 12.00, 2 at 13.00);
    // A1 60.00 in, 24.00 sold.
    auto y = summary(yesterday, yesterday, kW);
    ASSERT_TRUE(y->Locate(QStringLiteral("spid"), QStringLiteral("F1")));
    EXPECT_EQ(QStringList({at(*y, "qcje").ToString(2), at(*y, "cgje").ToString(2), at(*y, "xsje").ToString(2),
                           at(*y, "qmje").ToString(2)}),
              QStringList({"0.00", "198.00", "146.00", "52.00"}));
    ASSERT_TRUE(y->Locate(QStringLiteral("spid"), QStringLiteral("A1")));
    EXPECT_EQ(QStringList({at(*y, "qcje").ToString(2), at(*y, "cgje").ToString(2), at(*y, "xsje").ToString(2),
                           at(*y, "qmje").ToString(2)}),
              QStringList({"0.00", "60.00", "24.00", "36.00"}));
}

// 商品变动情况 over the two days: after each row the goods in the row's warehouse is worth what 库存情况
// showed after that row's document; what the row brought in or took out is the step from the worth
// before it; the last row of each goods and warehouse is what 库存情况 shows now.
TEST_F(WorthOnADate, TheGoodsMovementRunsThroughTheWorthAfterEachRow)
{
    twoDays();
    TMyADOQuery q;
    GoodsMovementFilter f;
    f.from = yesterday;
    f.to = today;
    f.warehouses = {kW, kShop};
    PrepareGoodsMovement(q, f);
    q.Open();
    QMap<QString, Currency> before; // "goods|warehouse" -> worth before the row
    QStringList seen;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString key = q.FieldByName("P_ID").AsString() + QLatin1Char('|') + q.FieldByName("W_Name").AsString();
        const QString doc = q.FieldByName("id").AsString();
        const std::string what = doc.toStdString() + " " + key.toStdString();
        ASSERT_TRUE(after.contains(doc)) << what;
        const Currency worth = after.value(doc).value(key);
        EXPECT_EQ(at(q, "cbzje").ToString(4), worth.ToString(4)) << what;
        EXPECT_EQ((at(q, "rzje") - at(q, "czje")).ToString(4), (worth - before.value(key)).ToString(4)) << what;
        const Currency qty = at(q, "KC_sl");
        if (!qty.IsZero()) {
            EXPECT_EQ(at(q, "Cb").ToString(4), (worth / qty).ToString(4)) << what;
        }
        const Currency moved = at(q, "rsl") + at(q, "csl");
        if (!moved.IsZero()) {
            EXPECT_EQ(at(q, "rsj").ToString(4), (at(q, "rzje") / moved).ToString(4)) << what;
            EXPECT_EQ(at(q, "csj").ToString(4), (at(q, "czje") / moved).ToString(4)) << what;
        }
        before.insert(key, worth);
        seen << QStringLiteral("%1 %2 +%3 -%4 =%5").arg(doc, key, at(q, "rzje").ToString(2), at(q, "czje").ToString(2),
                                                       worth.ToString(2));
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(it.value().ToString(4), shown(it.key().section(QLatin1Char('|'), 0, 0).toLatin1().constData(),
                                    it.key().section(QLatin1Char('|'), 1)).ToString(4))
            << it.key().toStdString();
    // F1 in 总仓: 10 at 12.00, 6 at 13.00, 12 sold (146.00), 5 at 14.00, 6 moved (4 at 13.00 and 2 at
    // 14.00), 2 back at the cost they left at (146.00 / 12 = 12.1667), 3 sold at 14.00.
    EXPECT_EQ(seen.filter(QStringLiteral("F1|总仓")),
              QStringList({"RK1 F1|总仓 +120.00 -0.00 =120.00", "RK2 F1|总仓 +78.00 -0.00 =198.00",
                           "CK1 F1|总仓 +0.00 -146.00 =52.00", "RK3 F1|总仓 +70.00 -0.00 =122.00",
                           "DB1 F1|总仓 +0.00 -80.00 =42.00", "XT1 F1|总仓 +24.33 -0.00 =66.33",
                           "CK2 F1|总仓 +0.00 -42.00 =24.33"}));
}

// A receipt of yesterday reversed red today after a sale took from its lot: the two its lot gave the
// sale now come from today's lot at 14.00, so yesterday's sale moved 148.00 (10 at 12.00, 2 at
// 14.00), and yesterday, rewritten so, opens at nothing and closes at -28.00, today's opening.
TEST_F(WorthOnADate, ARedReversalThatMovesASalesTakesMovesTheWorthItMoved)
{
    day = yesterday;
    receipt(QStringLiteral("RK1"), {{"F1", "10", "12"}}, "120");
    receipt(QStringLiteral("RK2"), {{"F1", "6", "13"}}, "78");
    sale(QStringLiteral("CK1"), {{"F1", "12", "20"}}, "240", "240");
    day = today;
    receipt(QStringLiteral("RK3"), {{"F1", "10", "14"}}, "140");
    red(QStringLiteral("RK2"), 2);

    const auto figures = [&](const QDate& from, const QDate& to) {
        auto q = summary(from, to, kW);
        expectAddsUp(*q, "F1");
        if (!q->Locate(QStringLiteral("spid"), QStringLiteral("F1"))) return std::string("(none)");
        QStringList out;
        for (const char* f : {"qcje", "cgje", "xsje", "qmje"})
            out << at(*q, f).ToString(2);
        return out.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(figures(yesterday, yesterday), "0.00 120.00 148.00 -28.00");
    EXPECT_EQ(figures(today, today), "-28.00 140.00 0.00 112.00");
    EXPECT_EQ(shown("F1", kW).ToString(2).toStdString(), "112.00");
}

// Goods that come back at a cost below zero (a stock whose worth went below nothing, whose cost the
// taken-back goods of an exchange or a return are booked at) lower the worth: 商品变动情况 shows what
// they moved with its sign, so the row runs from the one before by its 入库 less its 出库.
TEST_F(WorthOnADate, GoodsThatComeBackAtACostBelowZeroBringInWhatTheyMoved)
{
    const QString now = today.toString(QStringLiteral("yyyy-MM-dd"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'A1', 5, -4)"));
    exec(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Unit_SL, T_SL, Cb, KC_sl, W_Name, Date_Time)"
                        " values ('XT9', 5, '销售退货', 'A1', 9, -3, -3, 3, -4, 3, '总仓', '%1 10:00:00'),"
                        "        ('CK9', 4, '销售出库', 'A1', 9, -2, -2, 0, -4, 5, '总仓', '%1 10:00:01')")
             .arg(now));
    TMyADOQuery q;
    GoodsMovementFilter f;
    f.from = today;
    f.to = today;
    f.warehouse = kW;
    PrepareGoodsMovement(q, f);
    q.Open();
    QStringList seen;
    for (q.First(); !q.Eof(); q.Next())
        seen << QStringLiteral("%1 +%2 -%3 =%4").arg(q.FieldByName("id").AsString(), at(q, "rzje").ToString(2),
                                                   at(q, "czje").ToString(2), at(q, "cbzje").ToString(2));
    EXPECT_EQ(seen, QStringList({"XT9 +-12.00 -0.00 =-12.00", "CK9 +0.00 -8.00 =-20.00"}));
}

} // namespace
} // namespace redtest
