// The stock movement summary against plain ledger rows: which column each movement kind fills, what
// is rolled back from the present stock and its worth, and the opening stock worked back from it.

#include "core/stock/StockMovementSummary.h"
#include "tests/harness/DbTest.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

const QString kSummaryMain = QStringLiteral("主仓");
const QString kOther = QStringLiteral("分仓");

class Summary : public yytest::DbTest {
protected:
    void goods(const QString& id, const QString& name = QString())
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Type, P_Brand) values (:v0, :v1, '盒', '10片', '牌子')",
             {id, name.isEmpty() ? QStringLiteral("药品") + id : name});
    }
    void stock(const QString& id, const QString& ware, const char* qty, const char* cost)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric))",
             {ware, id, QString::fromLatin1(qty), QString::fromLatin1(cost)});
    }
    // A ledger row: kind, line quantity Sl, base quantity Unit_SL (null: none), price 3, discount 0.5,
    // unit cost 2.
    void move(const QString& id, int zt, const QString& day, const char* sl, int wx = 0, const QString& ware = kSummaryMain,
              const char* unitSl = nullptr, const char* dj = "3", const char* cb = "2")
    {
        exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, Cb, Date_Time, wx_zt)"
             " values ('D1', :v0, :v1, :v2, cast(:v3 as numeric), 0.5, cast(:v4 as numeric), cast(:v5 as numeric),"
             " cast(:v8 as numeric), :v6, :v7)",
             {zt, id, ware, QString::fromLatin1(dj), QString::fromLatin1(sl),
              unitSl ? QVariant(QString::fromLatin1(unitSl)) : QVariant(), QString(day + QStringLiteral(" 10:00:00")), wx,
              QString::fromLatin1(cb)});
    }
    std::unique_ptr<TMyADOQuery> run(const TStockBD& bd)
    {
        auto q = std::make_unique<TMyADOQuery>();
        StockMovementSummary(*q, bd);
        return q;
    }
    static QString v(TMyADOQuery& q, const QString& field) { return q.FieldByName(field).AsCurrency().ToString(4); }
    // Every figure of the current row that is not 0, as "field=value".
    static QStringList nonZero(TMyADOQuery& q, const QStringList& skip = {})
    {
        QStringList out;
        for (const QString& f : StockMovementSummaryFields().mid(3))
            if (!skip.contains(f) && q.FieldByName(f).AsCurrency() != Currency())
                out << f + QLatin1Char('=') + v(q, f);
        return out;
    }
    // Opening + in - out = closing, in quantities and in amounts.
    static void expectBalanced(TMyADOQuery& q)
    {
        for (q.First(); !q.Eof(); q.Next())
            for (const char* f : {"sl", "je"}) {
                const auto at = [&q, f](const char* column) {
                    return q.FieldByName(QLatin1String(column) + QLatin1String(f)).AsCurrency();
                };
                EXPECT_EQ((at("qc") + at("rkz") - at("ckz")).ToString(4).toStdString(), at("qm").ToString(4).toStdString())
                    << q.FieldByName("spid").AsString().toStdString() << " " << f;
            }
    }
};

struct KindCase {
    int zt;
    int wx;
    const char* sl;      // as the postings store it
    const char* column;  // the period's column pair; empty: none
    const char* amount;  // of the pair
    int effect;          // on the stock: +2, -2 or 0
    bool inTotal;
};

// Quantity 2 at price 3 with discount 0.5 and unit cost 2 in every case: purchases, opening entries,
// splits and bundles count at their price (the cost they move at); the others at the cost the row
// moved (a transfer's, loss's, overflow's or return's line shows a price it does not move at).
const KindCase kKinds[] = {
    {1, 0, "2", "qcjz", "6.0000", +2, false},  {2, 0, "2", "cg", "6.0000", +2, true},
    {3, 0, "-2", "ct", "4.0000", -2, true},    {4, 0, "2", "xs", "4.0000", -2, true},
    {5, 0, "-2", "xt", "4.0000", +2, true},    {6, 0, "2", "xs", "4.0000", -2, true},
    {6, 1, "2", "", "", 0, false},             {7, 0, "-2", "dc", "4.0000", -2, true},
    {8, 0, "2", "dr", "4.0000", +2, true},     {9, 0, "-2", "bs", "4.0000", -2, true},
    {10, 0, "2", "by", "4.0000", +2, true},    {11, 0, "2", "cfck", "6.0000", -2, true},
    {12, 0, "2", "cfrk", "6.0000", +2, true},  {13, 0, "2", "kbrk", "6.0000", +2, true},
    {14, 0, "-2", "kbck", "6.0000", -2, true},
};

TEST_F(Summary, EachKindFillsItsColumnAndRollsBackWhenLater)
{
    const QDate today = QDate::currentDate();
    const QString dayBefore = QStringLiteral("2020-02-28");
    const QString dayIn = QStringLiteral("2020-03-15");
    const QString dayAfter = QStringLiteral("2020-04-02");
    const QString afterToday = today.addDays(3).toString(QStringLiteral("yyyy-MM-dd"));
    TStockBD bd{QStringLiteral("2020-03-01"), QStringLiteral("2020-03-31"), QString(), QString(), {}};

    for (const KindCase& k : kKinds) {
        struct Place {
            QString day;
            bool inPeriod;
            bool later;
        };
        for (const Place& p : {Place{dayBefore, false, false}, Place{dayIn, true, false}, Place{dayAfter, false, true},
                               Place{afterToday, false, true}}) {
            exec("delete from StockChange");
            exec("delete from Stock");
            exec("delete from PartBasic");
            goods(QStringLiteral("G"));
            stock(QStringLiteral("G"), kSummaryMain, "100", "1.5");
            move(QStringLiteral("G"), k.zt, p.day, k.sl, k.wx);
            auto q = run(bd);
            ASSERT_EQ(q->RecordCount(), 1);
            const std::string what = "kind " + std::to_string(k.zt) + " wx " + std::to_string(k.wx) + " on " +
                                     p.day.toStdString();
            const Currency closing = Currency::FromInt(100 - (p.later ? k.effect : 0));
            EXPECT_EQ(q->FieldByName("qmsl").AsCurrency(), closing) << what;
            // The closing worth: the present 150.00 less the worth a later row moved (its column's
            // amount), not the closing quantity at the present cost.
            const Currency moved = *k.amount ? Currency::FromString(QLatin1String(k.amount)) : Currency();
            const Currency closingWorth = Currency::FromInt(150) - (p.later ? moved * int64_t(k.effect / 2) : Currency());
            EXPECT_EQ(v(*q, "qmje").toStdString(), closingWorth.ToString(4).toStdString()) << what;
            QStringList expected;
            if (p.inPeriod && *k.column) {
                const QString c = QLatin1String(k.column);
                expected << c + QStringLiteral("sl=2.0000") << c + QStringLiteral("je=") + QLatin1String(k.amount);
                if (k.inTotal) {
                    const QString t = k.effect > 0 ? QStringLiteral("rkz") : QStringLiteral("ckz");
                    expected << t + QStringLiteral("sl=2.0000") << t + QStringLiteral("je=") + QLatin1String(k.amount);
                }
            }
            QStringList got = nonZero(*q, {QStringLiteral("qcsl"), QStringLiteral("qcje"), QStringLiteral("qmsl"),
                                           QStringLiteral("qmje")});
            got.sort();
            expected.sort();
            EXPECT_EQ(got, expected) << what;
            // The opening stock: the closing stock before the period's movements; an opening entry of
            // the period belongs to it.
            const int opening = 100 - (p.later ? k.effect : 0) - (p.inPeriod && k.inTotal ? k.effect : 0);
            EXPECT_EQ(q->FieldByName("qcsl").AsCurrency(), Currency::FromInt(opening)) << what;
            expectBalanced(*q);
        }
    }
}

TEST_F(Summary, BaseUnitsCostsWarehousesAndFilters)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    goods(QStringLiteral("A1"), QStringLiteral("阿莫西林"));
    goods(QStringLiteral("B1"), QStringLiteral("板蓝根"));
    goods(QStringLiteral("C_1"), QStringLiteral("无库存"));
    stock(QStringLiteral("A1"), kSummaryMain, "30", "1.5");
    stock(QStringLiteral("A1"), kOther, "10", "3.5");
    // A receipt of one box of 10 at 20 a box; a sale in the other warehouse.
    move(QStringLiteral("A1"), 2, yesterday, "1", 0, kSummaryMain, "10", "20");
    move(QStringLiteral("A1"), 4, today, "4", 0, kOther, "4", "5");
    // Stock without a row in Stock: moved, but no present stock to work back from.
    move(QStringLiteral("B1"), 2, today, "5");

    // A period ending today: closing stock = present stock, at the average cost (30*1.5+10*3.5)/40 = 2.
    auto q = run({yesterday, today, QString(), QString(), {}});
    ASSERT_EQ(q->RecordCount(), 3);
    ASSERT_TRUE(q->Locate(QStringLiteral("spid"), QStringLiteral("A1")));
    EXPECT_EQ(q->FieldByName("spmc").AsString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(q->FieldByName("dw").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(v(*q, "qmsl"), QStringLiteral("40.0000"));
    EXPECT_EQ(v(*q, "qmje"), QStringLiteral("80.0000"));
    EXPECT_EQ(v(*q, "cgsl"), QStringLiteral("10.0000"));
    EXPECT_EQ(v(*q, "cgje"), QStringLiteral("20.0000"));
    EXPECT_EQ(v(*q, "xssl"), QStringLiteral("4.0000"));
    EXPECT_EQ(v(*q, "xsje"), QStringLiteral("8.0000")) << "4 at the unit cost 2";
    EXPECT_EQ(v(*q, "qcsl"), QStringLiteral("34.0000"));
    EXPECT_EQ(v(*q, "qcje"), QStringLiteral("68.0000"));
    ASSERT_TRUE(q->Locate(QStringLiteral("spid"), QStringLiteral("B1")));
    EXPECT_EQ(v(*q, "qmsl"), QStringLiteral("0.0000"));
    EXPECT_EQ(v(*q, "qcsl"), QStringLiteral("-5.0000"));
    EXPECT_EQ(v(*q, "qcje"), QStringLiteral("-15.0000")) << "no present stock: the period's purchase worked back";
    ASSERT_TRUE(q->Locate(QStringLiteral("spid"), QStringLiteral("C_1")));
    EXPECT_TRUE(nonZero(*q).isEmpty());
    expectBalanced(*q);

    // One warehouse, and "所有仓库" as a list of warehouses.
    q = run({yesterday, today, kSummaryMain, QString(), {}});
    ASSERT_TRUE(q->Locate(QStringLiteral("spid"), QStringLiteral("A1")));
    EXPECT_EQ(v(*q, "qmsl"), QStringLiteral("30.0000"));
    EXPECT_EQ(v(*q, "qmje"), QStringLiteral("45.0000"));
    EXPECT_EQ(v(*q, "xssl"), QStringLiteral("0.0000"));
    q = run({yesterday, today, QString(), QString(), {kOther}});
    ASSERT_TRUE(q->Locate(QStringLiteral("spid"), QStringLiteral("A1")));
    EXPECT_EQ(v(*q, "qmsl"), QStringLiteral("10.0000"));
    EXPECT_EQ(v(*q, "cgsl"), QStringLiteral("0.0000"));
    EXPECT_EQ(v(*q, "xssl"), QStringLiteral("4.0000"));

    // The goods filter matches literally: "_" is no wildcard; a period before today rolls back.
    q = run({yesterday, yesterday, QString(), QStringLiteral("C_"), {}});
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("spid").AsString(), QStringLiteral("C_1"));
    q = run({yesterday, yesterday, QString(), QStringLiteral("阿莫"), {}});
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(v(*q, "qmsl"), QStringLiteral("44.0000"));
    EXPECT_EQ(v(*q, "qcsl"), QStringLiteral("34.0000"));
    q = run({yesterday, yesterday, QString(), QStringLiteral("牌子"), {}});
    EXPECT_EQ(q->RecordCount(), 3);
}

// A new shop's first day: 100 bought at 8.50, 30 sold at 15.00, 5 of them returned. The row adds up
// in amounts as in quantities: 0 + 850.00 + 42.50 - 255.00 = 637.50, the stock's value.
// Twelve sales of one 片 each (stored as 0.0833 盒): goods kept in a split-off unit count them as
// whole 片 and show exactly one 盒; goods that only look like it (no split-off unit, or one named as
// the base unit) add up the stored quantities. A period that ends before it begins has no movements.
TEST_F(Summary, SplitOffUnitsCountWholePiecesAndABackwardPeriodHasNoMovements)
{
    struct GoodsCase {
        const char* id;
        const char* splitUnit; // P_A_Unit
        const char* sold;      // xssl of the period 2020-03-01 to 2020-03-31
    };
    const GoodsCase kGoods[] = {{"S", "片", "1.0000"}, {"N", "", "0.9996"}, {"E", "盒", "0.9996"}};
    for (const GoodsCase& g : kGoods) {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec) values (:v0, :v0, '盒', :v1, 12)",
             {QString::fromLatin1(g.id), QString::fromUtf8(g.splitUnit)});
        for (int i = 0; i < 12; ++i)
            move(QString::fromLatin1(g.id), 4, QStringLiteral("2020-03-%1").arg(1 + i * 2, 2, 10, QLatin1Char('0')), "1", 0,
                 kSummaryMain, "0.0833");
    }
    auto q = run({QStringLiteral("2020-03-01"), QStringLiteral("2020-03-31"), QString(), QString(), {}});
    ASSERT_EQ(q->RecordCount(), 3);
    for (const GoodsCase& g : kGoods) {
        ASSERT_TRUE(q->Locate(QStringLiteral("spid"), QString::fromLatin1(g.id)));
        EXPECT_EQ(v(*q, "xssl"), QLatin1String(g.sold)) << g.id;
        EXPECT_EQ(v(*q, "ckzsl"), QLatin1String(g.sold)) << g.id;
        EXPECT_EQ(v(*q, "xsje"), QStringLiteral("24.0000")) << g.id << ": 12 x 1 at the unit cost 2";
    }
    expectBalanced(*q);

    q = run({QStringLiteral("2020-03-31"), QStringLiteral("2020-03-01"), QString(), QString(), {}});
    ASSERT_EQ(q->RecordCount(), 3);
    for (q->First(); !q->Eof(); q->Next()) {
        const QStringList periodFigures = nonZero(*q, {QStringLiteral("qcsl"), QStringLiteral("qcje"),
                                                       QStringLiteral("qmsl"), QStringLiteral("qmje")});
        EXPECT_TRUE(periodFigures.isEmpty()) << periodFigures.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Summary, AFirstDaysAmountsAddUpToTheClosingStock)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    goods(QStringLiteral("A1"));
    stock(QStringLiteral("A1"), kSummaryMain, "75", "8.5");
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, Cb, Date_Time) values"
         " ('RK1', 2, 'A1', '主仓', 8.5, 1, 100, 100, 8.5, :v0),"
         " ('CK1', 4, 'A1', '主仓', 15, 1, 30, 30, 8.5, :v0),"
         " ('XT1', 5, 'A1', '主仓', 15, 1, -5, -5, 8.5, :v0)",
         {QString(today + QStringLiteral(" 10:00:00"))});
    auto q = run({today, today, QString(), QString(), {}});
    ASSERT_EQ(q->RecordCount(), 1);
    const QStringList expected{"cgsl=100.0000", "cgje=850.0000", "xtsl=5.0000",  "xtje=42.5000", "rkzsl=105.0000",
                               "rkzje=892.5000", "xssl=30.0000", "xsje=255.0000", "ckzsl=30.0000", "ckzje=255.0000",
                               "qmsl=75.0000",   "qmje=637.5000"};
    EXPECT_EQ(nonZero(*q), expected);
    expectBalanced(*q);
}

// Figures that round up one by one: 20 bought at 9.46 (189.20), and 2.3333 sold and 2.3333 lost at
// the cost 9.46 (22.073018 each, 44.146036 out, 145.053964 left). Each figure shows within a cent of
// its exact value, and the row adds up as shown: 0.00 + 189.20 - 44.15 = 145.05, the out columns
// 22.07 and 22.08 adding up to their total; so does a period that ended before a later sale.
TEST_F(Summary, EveryRowAddsUpAsShown)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    goods(QStringLiteral("C001"));
    stock(QStringLiteral("C001"), kSummaryMain, "12.3334", "9.46");
    move(QStringLiteral("C001"), 2, yesterday, "20", 0, kSummaryMain, "20", "9.46", "9.46");
    move(QStringLiteral("C001"), 4, yesterday, "2.3333", 0, kSummaryMain, "2.3333", "15", "9.46");
    move(QStringLiteral("C001"), 9, yesterday, "-2.3333", 0, kSummaryMain, "-2.3333", "15", "9.46");
    move(QStringLiteral("C001"), 4, today, "3", 0, kSummaryMain, "3", "15", "9.46");
    const QStringList in{"cg", "xt", "by", "dr", "cfrk", "kbrk"}, out{"xs", "ct", "bs", "dc", "cfck", "kbck"};
    for (const QString& day : {today, yesterday}) {
        auto q = run({yesterday, day, QString(), QString(), {}});
        ASSERT_EQ(q->RecordCount(), 1);
        expectBalanced(*q);
        q->First();
        const auto at = [&q](const QString& f) { return q->FieldByName(f).AsCurrency(); };
        Currency i, o;
        for (const QString& c : in) i += at(c + QStringLiteral("je"));
        for (const QString& c : out) o += at(c + QStringLiteral("je"));
        EXPECT_EQ(i.ToString(4).toStdString(), at(QStringLiteral("rkzje")).ToString(4).toStdString()) << day.toStdString();
        EXPECT_EQ(o.ToString(4).toStdString(), at(QStringLiteral("ckzje")).ToString(4).toStdString()) << day.toStdString();
        const bool later = day == yesterday; // today's sale of 3 (28.38) comes after the period
        EXPECT_EQ(QStringList({v(*q, "qcje"), v(*q, "cgje"), v(*q, "xsje"), v(*q, "bsje"), v(*q, "ckzje"), v(*q, "qmje")})
                      .join(QLatin1Char(' '))
                      .toStdString(),
                  later ? "0.0000 189.2000 22.0700 22.0800 44.1500 145.0500"
                        : "0.0000 189.2000 50.4500 22.0800 72.5300 116.6700")
            << day.toStdString();
    }
}

} // namespace
