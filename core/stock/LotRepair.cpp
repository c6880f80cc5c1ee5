/*
 * Lists the ledger's lot rows and corrects a single one of them. OpenLots opens the statement that
 * PrepareLots builds. Repair asks Refusal first, then does its reading and writing inside one
 * transaction: it finds the lot's goods and warehouse, locks the stock row and then the lots,
 * decides whether the stock row moves too, writes the lot, and settles the cost last, from the
 * quantities just written.
 */
#include "core/stock/LotRepair.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/stock/FifoCost.h"
#include "core/stock/StockViews.h"

namespace LotRepair {

void PrepareLots(TMyADOQuery& q, const QString& search)
{
    const QString text = search.trimmed();
    q.Close();
    q.SQL.Clear();
    // The places are filled by argument position, not by their order in the text: %1, the list of
    // kinds, stands last, and %2, the figure columns, stands first.
    q.SQL.Add(QStringLiteral(
        "select s.id, s.Date_Time, s.T_P_Unit, s.T_P_Tm, %2, s.W_Name, s.Useful_Life,"
        " s.Zt as zt, s.T_SL as t_sl, s.ph, s.P_ID as p_id, g.P_Name as p_name, s.SC_Date, s.Auto_ID"
        " from StockChange s join PartBasic g on g.P_ID = s.P_ID where s.Zt in (%1)")
                  .arg(LotMovementKindsSql(), StockViews::LotFiguresSql(QStringLiteral("s"))));
    // This clause and the binding of :t below hang on the same test, so a blank search leaves
    // neither a filter nor a parameter without a place.
    if (!text.isEmpty())
        q.SQL.Add(QStringLiteral(
            " and (g.P_ID ilike f_ContainsPattern(:t) or g.P_Name ilike f_ContainsPattern(:t)"
            " or g.P_Tm ilike f_ContainsPattern(:t) or g.P_NameShort ilike f_ContainsPattern(:t)"
            " or s.ph ilike f_ContainsPattern(:t))"));
    q.SQL.Add(QStringLiteral(" order by s.Date_Time, s.Auto_ID"));
    if (!text.isEmpty()) q.Param(QStringLiteral("t"), text);
}

void OpenLots(TMyADOQuery& q, const QString& search)
{
    PrepareLots(q, search);
    q.Open();
}

QString Refusal(const Change& c)
{
    // Zero is accepted, so a lot can be corrected to exhausted.
    if (c.remaining < Currency()) return QStringLiteral("剩余数量不能小于0！");
    return QString();
}

bool Repair(const Change& c)
{
    const QString refusal = Refusal(c);
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    bool followed = false;
    InTransaction([&] {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select P_ID, W_Name from StockChange where Auto_ID = :a and Zt in (%1)")
                      .arg(LotMovementKindsSql()));
        q.Param(QStringLiteral("a"), c.autoId);
        q.Open();
        if (q.IsEmpty()) throw EDatabaseError(QStringLiteral("该批号记录已不存在！"));
        const QString goods = q.FieldByName("P_ID").AsString();
        const QString ware = q.FieldByName("W_Name").AsString();

        // The stock row first, then the lots, in the order every posting locks them.
        TMyADOQuery stock;
        stock.SQL.Add(QStringLiteral("select Part_SL from Stock where W_Name = :w and P_ID = :p for update"));
        stock.Param(QStringLiteral("w"), ware).Param(QStringLiteral("p"), goods);
        stock.Open();
        const bool hasStock = !stock.IsEmpty();
        const Currency p = hasStock ? stock.FieldByName("Part_SL").AsCurrency() : Currency();

        TMyADOQuery lots;
        // There is no filter on T_SL, so lots below zero lower the sum: 5 and -2 compare as 3.
        lots.SQL.Add(QStringLiteral("select Auto_ID, T_SL from StockChange where W_Name = :w and P_ID = :p"
                                    " and Zt in (%1) order by Auto_ID for update")
                         .arg(LotMovementKindsSql()));
        lots.Param(QStringLiteral("w"), ware).Param(QStringLiteral("p"), goods);
        lots.Open();
        Currency s;
        Currency old;
        for (lots.First(); !lots.Eof(); lots.Next()) {
            const Currency t = lots.FieldByName("T_SL").AsCurrency();
            s += t;
            if (lots.FieldByName("Auto_ID").AsInteger() == c.autoId) old = t;
        }

        // A missing stock row leaves p at 0, which lots summing to 0 would match; hasStock keeps
        // that from being reported as followed.
        if (s.Rounded(4) == p && hasStock) {
            TMyADOQuery up;
            up.SQL.Add(QStringLiteral("update Stock set Part_SL = round(cast(:v as numeric), 4) where W_Name = :w and P_ID = :p"));
            // Moves the stock by the lot's difference, both figures read under the locks: with
            // lots of 3 and 5 and a stock of 8, correcting the 5 to 2 gives 8 + 2 - 5 = 5.
            up.Param(QStringLiteral("v"), p + c.remaining - old).Param(QStringLiteral("w"), ware).Param(QStringLiteral("p"), goods);
            up.ExecSQL();
            followed = true;
        }

        TMyADOQuery lot;
        lot.SQL.Add(QStringLiteral("update StockChange set T_SL = :t, SC_Date = :sc, Useful_Life = :ul, ph = :ph"
                                   " where Auto_ID = :a"));
        // Empty dates are bound as null, so the columns hold no date rather than an empty text.
        lot.Param(QStringLiteral("t"), c.remaining)
            .Param(QStringLiteral("sc"), c.scDate.isEmpty() ? QVariant() : QVariant(c.scDate))
            .Param(QStringLiteral("ul"), c.usefulLife.isEmpty() ? QVariant() : QVariant(c.usefulLife))
            .Param(QStringLiteral("ph"), c.ph.trimmed())
            .Param(QStringLiteral("a"), c.autoId);
        lot.ExecSQL();
        // The lots' worth moved with them: goods costed first in, first out take it as their cost.
        fifocost::Settle({goods + QLatin1Char('|') + ware});
    });
    return followed;
}

} // namespace LotRepair
