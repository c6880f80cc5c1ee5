/*
 * Books or corrects the opening stock of one goods in one warehouse, and prepares the query that
 * lists goods with their stock. Save() does its work in one transaction: it locks the goods row,
 * checks Refusal(), and then either books a new opening lot or corrects the stock row together
 * with the existing opening lots. Opening lots are the StockChange rows with Zt=1; a row with
 * another value there means the goods has been traded and blocks the save.
 */
#include "masterdata/goodsadmin/OpeningStock.h"

#include "core/db/TRmoHelper.h"
#include "core/dm/PartyQueries.h"
#include "core/stock/FifoCost.h"
#include "masterdata/goods/GoodsRecord.h"

namespace OpeningStock {

namespace {

const QString kHasBusiness = QStringLiteral("该商品已经发生过业务，不能期初建账！");

int CountOf(const QString& sql, const QString& code, const QString& warehouse)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    q.Param(QStringLiteral("v0"), code);
    q.Param(QStringLiteral("v1"), warehouse);
    q.Open();
    return q.Fields(0).AsInteger();
}

// The opening lots of the goods in the warehouse, oldest first.
QList<int> OpeningLots(const QString& code, const QString& warehouse)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Auto_ID from StockChange where P_ID=:v0 and W_Name=:v1 and Zt=1 order by Auto_ID"));
    q.Param(QStringLiteral("v0"), code);
    q.Param(QStringLiteral("v1"), warehouse);
    q.Open();
    QList<int> ids;
    for (q.First(); !q.Eof(); q.Next())
        ids << q.Fields(0).AsInteger();
    return ids;
}

// A correction sets the lot's quantity and cost; its batch and dates stay as they were booked.
void SetLot(int autoId, Currency quantity, Currency cost)
{
    TMyADOQuery q;
    // One quantity goes into four columns and one cost into two, so that the lot's booked and
    // remaining figures stay equal.
    q.SQL.Add(QStringLiteral("update StockChange set Dj=:v0, Cb=:v0, Sl=:v1, KC_sl=:v1, T_SL=:v1, Unit_SL=:v1 "
                             "where Auto_ID=:v2"));
    q.Param(QStringLiteral("v0"), cost);
    q.Param(QStringLiteral("v1"), quantity);
    q.Param(QStringLiteral("v2"), autoId);
    q.ExecSQL();
}

} // namespace

// Only sets the text and parameters; opening the query is left to the caller. The left join keeps
// goods that have no stock row in the warehouse, with empty stock columns and an empty Part_ZJE.
// An empty search text passes the :v1 = '' test and so filters nothing.
void PrepareGoods(TMyADOQuery& q, const QString& warehouse, const QString& text)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral(
        "select p.P_ID, p.P_Name, p.P_Unit, p.P_Type, p.P_Brand, p.P_Specifications, s.Part_SL, s.Part_CB,"
        " c.NoteName as cx, case when s.P_ID is not null then round(%1, 4) end as Part_ZJE, p.P_Tm,"
        " p.P_Useful_Life, p.P_Address, p.P_A_RetailPrice, p.P_A_Member_Price, p.PH_YN, p.TY_Name"
        " from PartBasic p left join Stock s on s.P_ID = p.P_ID and s.W_Name = :v0"
        " left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
        " left join Part_Class c on c.Child_Num = p.P_Specifications"
        " where coalesce(p.P_StopUse, 0) = 0 and coalesce(p.Kc_SP, 0) = 0"
        " and (:v1 = '' or p.P_ID ilike :v2 or p.P_Name ilike :v2 or p.P_NameShort ilike :v2"
        " or p.P_Tm ilike :v2 or p.P_Tm1 ilike :v2)"
        " order by p.P_ID").arg(fifocost::StockWorthSql(), fifocost::LotWorthSql()));
    const QString t = text.trimmed();
    q.Param(QStringLiteral("v0"), QString(warehouse.isNull() ? QStringLiteral("") : warehouse));
    q.Param(QStringLiteral("v1"), t);
    q.Param(QStringLiteral("v2"), ContainsPattern(t)); // a typed % or _ matches itself
}

// An empty result means that booking is allowed. Only the given warehouse counts: movements of the
// same goods elsewhere don't block it.
QString Refusal(const QString& code, const QString& warehouse)
{
    return CountOf(QStringLiteral("select count(*) from StockChange where P_ID=:v0 and zt<>1 and W_Name=:v1"), code,
                   warehouse) > 0
               ? kHasBusiness
               : QString();
}

void Save(const Entry& e)
{
    if (e.quantity < Currency()) throw EDatabaseError(kNegativeQuantity);
    InTransaction([&] {
        // The goods row is locked first, so that a posting of it waits for the end of this save.
        TMyADOQuery lock;
        lock.SQL.Add(QStringLiteral("select 1 from PartBasic where P_ID=:v0 for update"));
        lock.Param(QStringLiteral("v0"), e.code);
        lock.Open();
        // Asked under the lock: an answer from before it could be outdated by a posting that
        // finished in between.
        const QString refusal = Refusal(e.code, e.warehouse);
        if (!refusal.isEmpty()) throw EDatabaseError(refusal);
        const std::optional<Goods::GoodsRecord> g = Goods::LoadGoods(e.code);
        if (!g) throw EDatabaseError(QStringLiteral("该商品不存在！"));

        const bool hasStock =
            CountOf(QStringLiteral("select count(*) from Stock where P_ID=:v0 and W_Name=:v1"), e.code, e.warehouse) > 0;
        const QList<int> lots = hasStock ? OpeningLots(e.code, e.warehouse) : QList<int>();
        // Without a stock row, or with one that has no opening lot to correct, the goods is booked
        // anew; in the second case the old stock row is deleted first.
        if (!hasStock || lots.isEmpty()) {
            if (hasStock) {
                TMyADOQuery d;
                d.SQL.Add(QStringLiteral("delete from Stock where W_Name=:v0 and P_ID=:v1"));
                d.Param(QStringLiteral("v0"), e.warehouse);
                d.Param(QStringLiteral("v1"), e.code);
                d.ExecSQL();
            }
            Goods::OpeningLot lot;
            lot.quantity = e.quantity;
            lot.cost = e.cost;
            lot.warehouse = e.warehouse;
            lot.expiry = e.expiry;
            lot.productionDate = e.productionDate;
            lot.batch = e.batch;
            Goods::InsertOpeningStock(*g, lot);
            // Leaves only the lambda, so InTransaction() still finishes the transaction.
            return;
        }
        TMyADOQuery s;
        s.SQL.Add(QStringLiteral("update Stock set Part_SL=:v0,Part_CB=:v1,Begin_SL=:v2 where W_Name=:v3 and P_ID=:v4"));
        s.Param(QStringLiteral("v0"), e.quantity);
        s.Param(QStringLiteral("v1"), e.cost);
        s.Param(QStringLiteral("v2"), e.quantity);
        s.Param(QStringLiteral("v3"), e.warehouse);
        s.Param(QStringLiteral("v4"), e.code);
        s.ExecSQL();
        SetLot(lots.first(), e.quantity, e.cost);
        // The oldest lot takes the whole quantity and the others go to zero, so the lots still add
        // up to Part_SL. With lots of 10 and 5 and an entry of 12, the stock row gets 12 and the
        // lots become 12 and 0.
        for (int i = 1; i < lots.size(); ++i)
            SetLot(lots[i], Currency(), e.cost);
    });
}

Currency TotalOf(Currency quantity, Currency cost)
{
    return quantity * cost;
}

Currency CostOf(Currency total, Currency quantity)
{
    // A quantity of zero gives a cost of zero instead of a division by zero; a total of 30 for 12
    // pieces gives 2.5.
    return quantity.IsZero() ? Currency() : total / quantity;
}

} // namespace OpeningStock
