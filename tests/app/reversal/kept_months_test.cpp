// The monthly and yearly stock figures kept beside the movements (StockChange_Month,
// StockChange_Year) against the movements themselves, through every way a movement is written,
// changed or removed: the postings of every stock-moving document, un-posting and deletion, red
// reversal, and the plain edits of a movement's date, quantity and repair mark. And the movement
// summary's closing stock, which reads those figures, against the stock worked back movement by
// movement.

#include "core/docs/DocumentReversal.h"
#include "tests/app/reversal/RedFixture.h"

#include <random>

namespace {

using namespace redtest;

// Every (month, goods, warehouse, branch) with its stock effect, count and effect in split-off units,
// from the kept figures and recomputed from the movements.
const char* kKept = "select ym || '|' || P_ID || '|' || W_Name || '|' || Chain_ID || '|' || cast(sl as text)"
                    " || '|' || n || '|' || cast(cnt as text) as r from StockChange_Month order by 1";
const char* kFromMovements =
    "select left(Date_Time, 7) || '|' || coalesce(P_ID, '') || '|' || coalesce(W_Name, '') || '|'"
    " || coalesce(Chain_ID, '') || '|' || cast(sum(case when Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(Unit_SL, Sl, 0))"
    "   when Zt in (4, 6) then -coalesce(Unit_SL, Sl, 0) else -abs(coalesce(Unit_SL, Sl, 0)) end) as text)"
    " || '|' || count(*) || '|' || cast(coalesce(sum(round(case when Zt in (1, 2, 5, 8, 10, 12, 13)"
    "   then abs(coalesce(Unit_SL, Sl, 0)) when Zt in (4, 6) then -coalesce(Unit_SL, Sl, 0)"
    "   else -abs(coalesce(Unit_SL, Sl, 0)) end * u)), 0) as text) as r"
    "  from (select c.*, (select b.Unit_Connec from PartBasic b where b.P_ID = c.P_ID and coalesce(b.Unit_Connec, 0) > 0"
    "          and trim(coalesce(b.P_A_Unit, '')) <> '' and trim(b.P_A_Unit) <> trim(coalesce(b.P_Unit, ''))) as u"
    "        from StockChange c) StockChange"
    " where Date_Time is not null and coalesce(wx_zt, 0) <> 1"
    " group by left(Date_Time, 7), coalesce(P_ID, ''), coalesce(W_Name, ''), coalesce(Chain_ID, '') order by 1";

// The same per year: the kept yearly figures, and the kept monthly ones added up per year (which the
// test above holds to the movements).
const char* kKeptYears = "select y || '|' || P_ID || '|' || W_Name || '|' || Chain_ID || '|' || cast(sl as text)"
                         " || '|' || n || '|' || cast(cnt as text) as r from StockChange_Year order by 1";
const char* kYearsFromMonths =
    "select left(ym, 4) || '|' || P_ID || '|' || W_Name || '|' || Chain_ID || '|' || cast(sum(sl) as text)"
    " || '|' || sum(n) || '|' || cast(sum(cnt) as text) as r from StockChange_Month group by left(ym, 4), P_ID, W_Name,"
    " Chain_ID order by 1";

// The closing stock at rq2 per goods as the summary defines it: the present stock (of the warehouse,
// or all) less every movement from the day after rq2 up to rq3 (empty: to the end), of the warehouse
// and branch when given; only goods with a stock row or a movement in the period or after it.
const char* kClosingFromMovements =
    "with cur as (select P_ID, sum(Part_SL) as qty from Stock where :v0 = '' or W_Name = :v0 group by P_ID),"
    " mv as (select P_ID, Date_Time >= f_NextDay(:v2) as aft,"
    "   case when Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(Unit_SL, Sl, 0))"
    "        when Zt in (4, 6) then -coalesce(Unit_SL, Sl, 0) else -abs(coalesce(Unit_SL, Sl, 0)) end as d"
    "   from StockChange where coalesce(wx_zt, 0) <> 1 and Date_Time >= :v1"
    "    and (:v3 = '' or Date_Time < f_NextDay(:v3) or Date_Time < f_NextDay(:v2))"
    "    and (:v0 = '' or W_Name = :v0) and (:v4 = '' or Chain_ID = :v4)),"
    " after as (select P_ID, sum(d) filter (where aft) as net, bool_or(true) as moved from mv group by P_ID)"
    " select g.P_ID || '=' || cast(coalesce(cur.qty, 0) - coalesce(after.net, 0) as text) as r"
    "   from PartBasic g left join cur on cur.P_ID = g.P_ID left join after on after.P_ID = g.P_ID"
    "  where cur.P_ID is not null or after.P_ID is not null order by g.P_ID";

class KeptMonths : public RedTest {
protected:
    QStringList rows(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        auto q = open(sql, values);
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("r").AsString();
        return out;
    }
    void expectKeptEqualsMovements(const QString& after)
    {
        ASSERT_EQ(rows(QString::fromLatin1(kKept)).join(QLatin1Char('\n')).toStdString(),
                  rows(QString::fromLatin1(kFromMovements)).join(QLatin1Char('\n')).toStdString())
            << qPrintable(after);
        ASSERT_EQ(rows(QString::fromLatin1(kKeptYears)).join(QLatin1Char('\n')).toStdString(),
                  rows(QString::fromLatin1(kYearsFromMonths)).join(QLatin1Char('\n')).toStdString())
            << qPrintable(after);
    }
    QStringList closing(const QString& w, const QString& rq1, const QString& rq2, const QString& rq3, const QString& chain)
    {
        QStringList out;
        auto q = open("select P_ID || '=' || cast(qmsl as text) as r from p_S_Stock3(:v0, '', :v1, :v2, :v3, :v4)",
                      {w, rq1, rq2, rq3, chain});
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("r").AsString();
        return out;
    }
    QStringList closingFromMovements(const QString& w, const QString& rq1, const QString& rq2, const QString& rq3,
                                     const QString& chain)
    {
        return rows(QString::fromLatin1(kClosingFromMovements), {w, rq1, rq2, rq3, chain});
    }
};

TEST_F(KeptMonths, FollowEveryPostingReversalAndEditOfTheMovements)
{
    AllowNegativeStock = true;
    WarnStockShortage = false;
    std::mt19937 rng(20261215u);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto num = [](int n) { return QByteArray::number(n); };
    const QStringList chains{QString(), QStringLiteral("01"), QStringLiteral("02")};
    // Posted documents that can still be taken back, with the movement kind a red reversal names.
    QList<std::pair<QString, int>> posted;
    QStringList receipts, sales;
    int reversals = 0, edits = 0;

    for (int op = 0; op < 90; ++op) {
        // Days over a year and a half, across the turn of a year, the first and last days of the
        // months often.
        const QDate first = QDate(2025, 7, 1).addMonths(pick(18));
        const int roll = pick(4);
        day = roll == 0 ? first : roll == 1 ? first.addMonths(1).addDays(-1) : first.addDays(pick(first.daysInMonth()));
        CurrentChainID = chains[pick(3)];
        const QString tag = QString::number(op);
        const int n = 1 + pick(6);
        const char* goodsId = pick(3) == 0 ? "F1" : "A1";
        const QString g = QString::fromLatin1(goodsId);
        const int what = pick(14);
        QString did;
        try {
            if (what < 3 || receipts.isEmpty()) {
                const QString id = QStringLiteral("RK") + tag;
                receipt(id, {{goodsId, num(n).constData(), "2"}}, num(2 * n).constData(), "0", "0",
                        pick(3) == 0 ? kShop : kW);
                receipts << id;
                posted << std::make_pair(id, 2);
                did = QStringLiteral("receipt ") + id;
            } else if (what < 5) {
                // First in, first out goods are never sold below what is on hand.
                if (g == QLatin1String("F1") && stockOf(goodsId).ToDouble() < n) continue;
                const QString id = QStringLiteral("CK") + tag;
                sale(id, {{goodsId, num(n).constData(), "3"}}, num(3 * n).constData(), "0");
                sales << id;
                posted << std::make_pair(id, 4);
                did = QStringLiteral("sale ") + id;
            } else if (what == 5) {
                const QString id = QStringLiteral("XT") + tag;
                salesReturn(id, {{"A1", num(n).constData(), "3"}}, num(3 * n).constData(), "0");
                posted << std::make_pair(id, 5);
                did = QStringLiteral("sales return ") + id;
            } else if (what == 6) {
                if (stockOf("A1").ToDouble() < n) continue;
                const QString id = QStringLiteral("CT") + tag;
                purchaseReturn(id, {{"A1", num(n).constData(), "2"}}, num(2 * n).constData());
                posted << std::make_pair(id, 3);
                did = QStringLiteral("purchase return ") + id;
            } else if (what == 7) {
                if (stockOf("A1").ToDouble() < n) continue;
                const QString id = QStringLiteral("DB") + tag;
                transfer(id, {{"A1", num(n).constData(), "2"}});
                posted << std::make_pair(id, 7);
                did = QStringLiteral("transfer ") + id;
            } else if (what == 8) {
                if (stockOf("A1").ToDouble() < n) continue;
                const bool isLoss = pick(2) == 0;
                const QString id = (isLoss ? QStringLiteral("BS") : QStringLiteral("BY")) + tag;
                if (isLoss) loss(id, {{"A1", num(n).constData(), "2"}});
                else overflow(id, {{"A1", num(n).constData(), "2"}});
                posted << std::make_pair(id, isLoss ? 9 : 10);
                did = QStringLiteral("loss or overflow ") + id;
            } else if (what < 11) {
                // Un-posting or deletion of a receipt or a sale; refusals (lots used since, a
                // return referring to the sale) leave everything as it was.
                const bool ofReceipt = pick(2) == 0 || sales.isEmpty();
                QStringList& list = ofReceipt ? receipts : sales;
                if (list.isEmpty()) continue;
                const QString id = list.at(pick(int(list.size())));
                const bool unpost = pick(2) == 0;
                did = (unpost ? QStringLiteral("un-posting ") : QStringLiteral("deletion ")) + id;
                std::unique_ptr<docs::DocumentReversal> r;
                if (ofReceipt) r = std::make_unique<docs::SupplierDocumentReversal>();
                else r = std::make_unique<docs::CustomerDocumentReversal>();
                if (unpost) r->Unpost(id);
                else r->Delete(id, QStringLiteral("录错"));
                list.removeAll(id);
                posted.removeIf([&](const auto& p) { return p.first == id; });
                ++reversals;
            } else if (what < 13) {
                if (posted.isEmpty()) continue;
                const auto [id, zt] = posted.at(pick(int(posted.size())));
                did = QStringLiteral("red reversal ") + id;
                docs::RedReversal r(id, zt);
                r.Run(r.Shortages());
                posted.removeIf([&](const auto& p) { return p.first == id; });
                receipts.removeAll(id);
                sales.removeAll(id);
                ++reversals;
            } else {
                // Plain edits of a movement: its date to another month (of either year), its
                // quantity, the repair mark that takes it out of stock and back.
                const int row = scalar("select Auto_ID from StockChange order by random() limit 1").toInt();
                if (row == 0) continue;
                did = QStringLiteral("edit of row %1").arg(row);
                const int kind = pick(3);
                if (kind == 0)
                    exec("update StockChange set Date_Time = :v1 || substr(Date_Time, 8) where Auto_ID = :v0",
                         {row, QStringLiteral("%1-%2").arg(2025 + pick(2)).arg(1 + pick(12), 2, 10, QLatin1Char('0'))});
                else if (kind == 1)
                    exec("update StockChange set Sl = Sl * 2, Unit_SL = Unit_SL * 2 where Auto_ID = :v0", {row});
                else
                    exec("update StockChange set wx_zt = case when coalesce(wx_zt, 0) = 1 then 0 else 1 end"
                         " where Auto_ID = :v0",
                         {row});
                ++edits;
            }
        } catch (const EDatabaseError& e) {
            did += QStringLiteral(" refused: ") + QString::fromUtf8(e.what());
        }
        if (HasFatalFailure()) return;
        expectKeptEqualsMovements(did);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(reversals, 8);
    EXPECT_GT(edits, 2);
    EXPECT_EQ(count("select count(*) from StockChange_Month where n = 0"), 0);
    EXPECT_EQ(count("select count(*) from StockChange_Year where n = 0"), 0);

    // The closing stock read from the kept months and years against the movements one by one, for
    // bounds at the start, the middle and the end of months, in either half of either year, with and
    // without an end of the stretch after the period, per warehouse and branch.
    const QStringList ends{"2026-01-31", "2026-03-10", "2026-03-20", "2026-06-30", "2026-07-01", "2026-02-28",
                           "2026-09-16", "2026-12-31", "2025-12-31", "2025-06-30", "2025-07-20", "2025-09-30",
                           "2025-11-05", "2026-05-31", "2026-06-15"};
    for (int i = 0; i < 60; ++i) {
        const QString rq2 = ends.at(pick(int(ends.size())));
        const QString rq1 = QDate::fromString(rq2, Qt::ISODate).addDays(-pick(40)).toString(Qt::ISODate);
        QString rq3;
        if (pick(2)) rq3 = ends.at(pick(int(ends.size())));
        const QString w = pick(3) == 0 ? kShop : pick(2) ? kW : QString();
        const QString chain = chains[pick(3)];
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2..%3 (to %4) branch %5").arg(w, rq1, rq2, rq3, chain)));
        const QStringList ours = closing(w, rq1, rq2, rq3, chain);
        EXPECT_FALSE(ours.isEmpty());
        EXPECT_EQ(ours.join(QLatin1Char(' ')).toStdString(),
                  closingFromMovements(w, rq1, rq2, rq3, chain).join(QLatin1Char(' ')).toStdString());
    }

    // Emptying the movements empties the kept figures.
    exec("truncate StockChange");
    EXPECT_EQ(count("select count(*) from StockChange_Month"), 0);
    EXPECT_EQ(count("select count(*) from StockChange_Year"), 0);
}

// A goods counted in split-off units (1盒=12片: a piece is 0.0833 or 0.0834 of a box on the stock
// row's grid) bought by the box and sold piece by piece over two months: the closing stock of every
// past day, for the warehouse and for all, is what the stock row held at the end of that day.
TEST_F(KeptMonths, ClosingOfAPastDayIsWhatTheStockOfAGoodsInPiecesHeldThatDay)
{
    exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
         " Lately_PurchasePrice, P_Specifications) values ('P12', '药品P12', '盒', '片', 12, '12片', '加权平均法', 0, 0, 6,"
         " 'A1')");
    day = QDate(2026, 3, 2);
    receipt(QStringLiteral("RK1"), {{"P12", "2", "6"}}, "12");
    QList<std::pair<QString, QString>> held; // the day, what the stock row held at its end
    for (int i = 0; i < 20; ++i) {
        day = QDate(2026, 3, 3).addDays(i * 3);
        sale(QStringLiteral("CK%1").arg(i), {{"P12", "1", "1", QStringLiteral("片")}}, "1", "1");
        held << std::make_pair(day.toString(Qt::ISODate),
                               scalar("select cast(Part_SL as text) from Stock where P_ID = 'P12' and W_Name = :v0", {kW})
                                   .toString());
    }
    ASSERT_EQ(held.back().second.toStdString(), "0.3333");
    for (const auto& [d, stock] : held) {
        for (const QString& w : {kW, QString()}) {
            const QStringList c = closing(w, QStringLiteral("2026-03-01"), d, QString(), QString());
            EXPECT_TRUE(c.contains(QStringLiteral("P12=") + stock)) << qPrintable(d + QLatin1Char(' ') + w) << " "
                                                                     << qPrintable(c.join(QLatin1Char(' ')));
        }
    }
}

// The same goods held in two warehouses: pieces sold from the main one and moved piece by piece to
// the shop over two months. The closing stock of every past day is, per warehouse, what that row
// held, and for all warehouses what both rows held, each on its own grid.
TEST_F(KeptMonths, ClosingOfAGoodsInPiecesInTwoWarehousesIsWhatEachRowHeldThatDay)
{
    exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
         " Lately_PurchasePrice, P_Specifications) values ('P12', '药品P12', '盒', '片', 12, '12片', '加权平均法', 0, 0, 6,"
         " 'A1')");
    day = QDate(2026, 3, 2);
    receipt(QStringLiteral("RK1"), {{"P12", "3", "6"}}, "18");
    struct Held {
        QString day, main, shop, all;
    };
    QList<Held> held;
    auto rowOf = [&](const QString& w) {
        return scalar("select cast(coalesce(sum(Part_SL), cast(0 as numeric(19, 4))) as text) from Stock"
                      " where P_ID = 'P12' and W_Name = :v0", {w})
            .toString();
    };
    for (int i = 0; i < 24; ++i) {
        day = QDate(2026, 3, 3).addDays(i * 3);
        if (i % 3 == 2)
            transfer(QStringLiteral("DB%1").arg(i), {{"P12", "1", "1", QStringLiteral("片")}});
        else
            sale(QStringLiteral("CK%1").arg(i), {{"P12", "1", "1", QStringLiteral("片")}}, "1", "1");
        held << Held{day.toString(Qt::ISODate), rowOf(kW), rowOf(kShop),
                     scalar("select cast(sum(Part_SL) as text) from Stock where P_ID = 'P12'").toString()};
    }
    ASSERT_NE(held.back().shop.toStdString(), "0");
    for (const Held& h : held) {
        for (const auto& [w, stock] : {std::make_pair(kW, h.main), std::make_pair(kShop, h.shop),
                                       std::make_pair(QString(), h.all)}) {
            const QStringList c = closing(w, QStringLiteral("2026-03-01"), h.day, QString(), QString());
            EXPECT_TRUE(c.contains(QStringLiteral("P12=") + stock)) << qPrintable(h.day + QLatin1Char(' ') + w) << " "
                                                                     << qPrintable(c.join(QLatin1Char(' ')));
        }
    }
}

} // namespace
