/*
 * Composes and runs the statements behind the goods pickers: goods lists, partner goods,
 * movements, lots, prices and the basket. A goods list goes from its filter through Compose, which
 * is shared by opening the list and by counting it, so that rows and totals follow the same
 * conditions. Functions that are handed a query replace its statement and leave it open for the
 * caller. Basket lines wait in T_Table1, where adding and changing them pass one common check of
 * quantity and price, until MoveBasket carries them into T_Table within a transaction.
 */
#include "core/stock/GoodsPicking.h"

#include "core/Kinds.h"
#include "core/db/TRmoHelper.h"
#include "core/stock/FifoCost.h"
#include "core/stock/StockLots.h"

#include <QStringList>
#include <algorithm>

namespace GoodsPicking {

namespace {

QString Trimmed(const QString& text)
{
    return text.trimmed();
}

void Page(TMyADOQuery& q, const GoodsFilter& f)
{
    // A negative size is raised to 0, which sets no page limit. It has to be set before the query
    // is opened.
    q.PageSize = std::max(f.pageSize, 0);
}

// The codes of the category filter as plain codes joined by commas (no quotes), for
// "= any(string_to_array(:cats, ','))"; empty for every category.
QString PlainCodes(const QString& typeFilter)
{
    // For example \",'0101','0102'\" splits into an empty part, which is skipped, and two quoted
    // codes, and comes back as \"0101,0102\".
    QStringList codes;
    for (const QString& part : typeFilter.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString code = part.trimmed();
        // A lone quote both starts and ends with a quote; the length test keeps it from being cut
        // as if it were a pair.
        if (code.startsWith(QLatin1Char('\'')) && code.endsWith(QLatin1Char('\'')) && code.size() >= 2)
            code = code.mid(1, code.size() - 2);
        if (!code.isEmpty()) codes << code;
    }
    return codes.join(QLatin1Char(','));
}

// The text and category conditions of the lists that match code, name, short code and both barcodes.
void AddGoodsConditions(TMyADOQuery& q, const GoodsFilter& f)
{
    // Each condition starts with \"and\", so the caller must already have written a where clause,
    // and PartBasic must carry the alias b.
    const QString cats = PlainCodes(f.typeFilter);
    // The condition is left out for an empty list because an empty string gives an empty array,
    // and \"= any\" of an empty array matches no goods at all.
    if (!cats.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and b.P_Specifications = any (string_to_array(:cats, ','))"));
        q.Param(QStringLiteral("cats"), cats);
    }
    const QString text = Trimmed(f.text);
    if (!text.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (b.P_ID ilike f_ContainsPattern(:t) or b.P_Name ilike f_ContainsPattern(:t)"
                                 " or b.P_NameShort ilike f_ContainsPattern(:t) or b.P_Tm ilike f_ContainsPattern(:t)"
                                 " or b.P_Tm1 ilike f_ContainsPattern(:t))"));
        q.Param(QStringLiteral("t"), text);
    }
}

// The goods that the incoming list shows (its where clause).
void AddIncomingConditions(TMyADOQuery& q, const GoodsFilter& f)
{
    // A null flag counts as 0 here; it needs its own test, since a comparison with null is never
    // true and would drop the goods.
    q.SQL.Add(QStringLiteral(
        " where b.P_ID <> '' and (b.P_StopUse = 0 or b.P_StopUse is null) and (b.Kc_SP = 0 or b.Kc_SP is null)"));
    AddGoodsConditions(q, f);
}

void ComposeProcedure(TMyADOQuery& q, const QString& procedure, const GoodsFilter& f)
{
    // A function name cannot be a bound parameter, so it is put into the text; both calls in
    // Compose pass a fixed name.
    q.SQL.Add(QStringLiteral("select * from %1(:c, :t, :w, :y)").arg(procedure));
    // The procedures get the codes with their quotes still on, unlike the plain codes of
    // AddGoodsConditions; the two forms are not interchangeable.
    q.Param(QStringLiteral("c"), CategoryList(f.typeFilter));
    q.Param(QStringLiteral("t"), Trimmed(f.text));
    q.Param(QStringLiteral("w"), f.warehouse);
    // The flag is turned round: 0 asks to hide goods without stock, 1 asks for all.
    q.Param(QStringLiteral("y"), f.hideZero ? 0 : 1);
}

// The statement of a list and its parameters.
void Compose(GoodsList list, TMyADOQuery& q, const GoodsFilter& f)
{
    // Only fills in the text and parameters and never opens the query, so CountGoods can take the
    // text and wrap it.
    q.Close();
    q.SQL.Clear();
    switch (list) {
    case GoodsList::Outgoing:
        ComposeProcedure(q, QStringLiteral("p_S_SelectSP1"), f);
        break;
    case GoodsList::Sale:
        ComposeProcedure(q, QStringLiteral("p_S_SelectSP1_XS"), f);
        break;
    case GoodsList::Return:
        // The warehouse and hideZero of the filter have no effect on this list, nor on the
        // incoming one.
        q.SQL.Add(QStringLiteral("select * from p_SelectSpxx(0, :c, :t, 1)"));
        q.Param(QStringLiteral("c"), CategoryList(f.typeFilter));
        q.Param(QStringLiteral("t"), Trimmed(f.text));
        break;
    case GoodsList::Incoming:
        q.SQL.Add(QStringLiteral(
            "select c.NoteName as cx, b.*,"
            " coalesce((select sum(s.Part_SL) from Stock s where s.P_ID = b.P_ID), 0) as kcsl"
            " from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"));
        AddIncomingConditions(q, f);
        // The order must be added after the conditions, which are appended to the same text.
        q.SQL.Add(QStringLiteral(" order by b.P_ID"));
        break;
    }
}

// {4, 5} becomes \"4,5\"; an empty list becomes an empty string, which matches no movement in
// OpenGoodsMovements.
QString KindList(const QList<int>& kinds)
{
    QStringList parts;
    for (int k : kinds)
        parts << QString::number(k);
    return parts.join(QLatin1Char(','));
}

} // namespace

QString CategoryList(const QString& typeFilter)
{
    // Cuts one leading comma and nothing else: \",'01','02'\" becomes \"'01','02'\", and an empty
    // filter stays empty.
    return typeFilter.startsWith(QLatin1Char(',')) ? typeFilter.mid(1) : typeFilter;
}

void OpenGoods(GoodsList list, TMyADOQuery& q, const GoodsFilter& f)
{
    // Compose closes the query first, so the page size is set between that and the new opening.
    Compose(list, q, f);
    Page(q, f);
    q.Open();
}

// Counts the whole list whatever the filter's pageSize, as Page is not called here.
ListTotals CountGoods(GoodsList list, const GoodsFilter& f, QSqlDatabase db)
{
    TMyADOQuery q(db);
    if (list == GoodsList::Incoming) {
        // The stock of all the goods at once, not goods by goods as the list's rows read it.
        q.SQL.Add(QStringLiteral("select count(*) as n, coalesce(sum(k.kcsl), 0) as s from PartBasic b"
                                 " left join (select P_ID, sum(Part_SL) as kcsl from Stock group by P_ID) k"
                                 " on k.P_ID = b.P_ID"));
        AddIncomingConditions(q, f);
    } else {
        // This query is never opened; it only carries the list's text and parameters, and the text
        // becomes the subquery g.
        TMyADOQuery rows(db);
        Compose(list, rows, f);
        // For the return list a constant 0 is summed, so its stock total is 0. The outer coalesce
        // turns the null sum of an empty list into 0.
        q.SQL.Add(QStringLiteral("select count(*) as n, coalesce(sum(%1), 0) as s from (%2) g")
                      .arg(list == GoodsList::Return ? QStringLiteral("0") : QStringLiteral("Part_SL"),
                           rows.SQL.Text()));
        // The wrapped text still holds the list's parameter names, so their values have to be
        // carried over to the query that runs it.
        for (int i = 0; i < rows.Parameters.Count(); ++i)
            q.Param(rows.Parameters.Items(i).Name, rows.Parameters.Items(i).Value);
    }
    q.Open();
    ListTotals t;
    t.rows = q.FieldByName("n").AsInteger();
    t.stock = q.FieldByName("s").AsCurrency();
    return t;
}

void OpenPartnerGoods(TMyADOQuery& q, int zt, const QString& partnerId, const GoodsFilter& f)
{
    q.Close();
    q.SQL.Clear();
    // Grouping the movements by goods first gives one row per goods with its latest date, however
    // many movements it has. The inner join leaves out movements whose goods are not in PartBasic.
    q.SQL.Add(QStringLiteral(
        "select c.NoteName as cx, b.*, m.rq, 0::numeric as Part_SL"
        " from (select P_ID, max(Date_Time) as rq from StockChange where Zt = :zt and DW_ID = :dw group by P_ID) m"
        " join PartBasic b on b.P_ID = m.P_ID"
        " left join Part_Class c on c.Child_Num = b.P_Specifications"
        " where (b.P_StopUse = 0 or b.P_StopUse is null)"));
    q.Param(QStringLiteral("zt"), zt);
    q.Param(QStringLiteral("dw"), partnerId);
    // Must come between the where clause above and the order below. Of the filter only text and
    // categories are used; pageSize, warehouse and hideZero are not read.
    AddGoodsConditions(q, f);
    q.SQL.Add(QStringLiteral(" order by b.P_ID"));
    q.Open();
}

void OpenGoodsMovements(TMyADOQuery& q, const QString& pId, const QList<int>& kinds)
{
    q.Close();
    q.SQL.Clear();
    // The kinds travel as one text and are turned into an int array by the server. Auto_ID settles
    // the order of movements with the same time.
    q.SQL.Add(QStringLiteral("select P_ID, Date_Time, W_Name, dj, sl, dj * sl as zje from StockChange"
                             " where P_ID = :p and Zt = any (string_to_array(:k, ',')::int[])"
                             " order by Date_Time desc, Auto_ID desc"));
    q.Param(QStringLiteral("p"), pId);
    q.Param(QStringLiteral("k"), KindList(kinds));
    q.Open();
}

void OpenGoodsStock(TMyADOQuery& q, const QString& pId)
{
    q.Close();
    q.SQL.Clear();
    // What the stock is worth: its lots' for goods costed first in, first out (the lots of this
    // goods only are read).
    q.SQL.Add(QStringLiteral("select s.W_Name as id, s.W_Name, s.P_ID, s.Part_SL, s.Part_CB, round(%1, 4) as Part_ZJE"
                             " from Stock s left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
                             " where s.P_ID = :p order by s.W_Name")
                  .arg(fifocost::StockWorthSql(), fifocost::LotWorthSql()));
    // The worth expression is built with its default aliases s and lw, so the two tables in the
    // statement above must keep these names.
    q.Param(QStringLiteral("p"), pId);
    q.Open();
}

void OpenLots(TMyADOQuery& q, LotSource source, const QString& pId, const QString& warehouse)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select Date_Time, Useful_Life, ph, T_SL as t_sl, Auto_ID, SC_Date from StockChange"
                             " where P_ID = :p"));
    q.Param(QStringLiteral("p"), pId);
    // Sale rows are read over all warehouses, so the warehouse argument is ignored here and :w is
    // bound only in the other branch.
    if (source == LotSource::SaleRows) {
        q.SQL.Add(QStringLiteral(" and Zt = %1 and T_SL > 0").arg(toInt(StockMovementKind::Sale)));
    } else {
        q.SQL.Add(QStringLiteral(" and W_Name = :w and Zt in (%1)").arg(LotMovementKindsSql()));
        q.Param(QStringLiteral("w"), warehouse);
        // Without this condition, as for AllLots, lots that are used up (T_SL 0) or below 0 are
        // listed too.
        if (source == LotSource::OpenLots) q.SQL.Add(QStringLiteral(" and T_SL > 0"));
    }
    q.SQL.Add(QStringLiteral(" order by Auto_ID"));
    q.Open();
}

SalePrices ReadSalePrices(const QString& pId, const QString& customerId)
{
    SalePrices p;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice from PartBasic"
                             " where P_ID = :p"));
    q.Param(QStringLiteral("p"), pId);
    q.Open();
    // Goods not found leave the prices at their default of 0 rather than raising an error.
    if (!q.IsEmpty()) {
        p.trade1 = q.FieldByName("P_TradePrice1").AsCurrency();
        p.trade2 = q.FieldByName("P_TradePrice2").AsCurrency();
        p.trade3 = q.FieldByName("P_TradePrice3").AsCurrency();
        p.retail = q.FieldByName("P_RetailPrice").AsCurrency();
    }
    StockLots lots;
    // Looked up outside the test above, so the last price to the customer does not depend on a
    // PartBasic row.
    p.lastSale = lots.Get_khxsje(customerId, pId);
    return p;
}

// Takes a plain int, not PriceKind, so that a number outside the enum falls to the default and
// gives 0.
Currency PriceOfKind(int kind, const SalePrices& p)
{
    switch (kind) {
    case int(PriceKind::Retail): return p.retail;
    case int(PriceKind::Trade1): return p.trade1;
    case int(PriceKind::Trade2): return p.trade2;
    case int(PriceKind::Trade3): return p.trade3;
    case int(PriceKind::LastSale): return p.lastSale;
    default: return Currency();
    }
}

PurchasePrices ReadPurchasePrices(const QString& pId)
{
    PurchasePrices p;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, Lately_PurchasePrice"
                             " from PartBasic where P_ID = :p"));
    q.Param(QStringLiteral("p"), pId);
    q.Open();
    // As in ReadSalePrices, unknown goods give four prices of 0, which the caller cannot tell from
    // prices that are really 0.
    if (!q.IsEmpty()) {
        p.plan1 = q.FieldByName("P_PurchasePrice1").AsCurrency();
        p.plan2 = q.FieldByName("P_PurchasePrice2").AsCurrency();
        p.plan3 = q.FieldByName("P_PurchasePrice3").AsCurrency();
        p.latest = q.FieldByName("Lately_PurchasePrice").AsCurrency();
    }
    return p;
}

// Field names are compared without regard to case, and a field other than sl and dj, such as dzl,
// is taken with any value.
QString BasketValueRefusal(const QString& field, Currency value, bool zeroQuantity)
{
    const QString f = field.toLower();
    if (f == QLatin1String("sl")) {
        // With zeroQuantity false this catches 0 and -1 alike. With it true, 0 passes both tests
        // and -1 is refused by the next one with the other message.
        if (value <= Currency() && !zeroQuantity) return QStringLiteral("数量必须大于0！");
        if (value < Currency()) return QStringLiteral("数量不能小于0！");
    }
    if (f == QLatin1String("dj") && value < Currency()) return QStringLiteral("单价不能小于0！");
    return QString();
}

namespace {

// Turns the refusal text into an exception, so that the writing functions stop before any
// statement runs.
void RefuseBasketValue(const QString& field, Currency value, bool zeroQuantity)
{
    const QString refusal = BasketValueRefusal(field, value, zeroQuantity);
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
}

} // namespace

int AddBasketLine(const BasketLine& l, bool zeroQuantity)
{
    // Both checks come before the insert, so a refused line leaves nothing behind; when both
    // values are wrong the quantity's message is the one thrown.
    RefuseBasketValue(QStringLiteral("sl"), l.sl, zeroQuantity);
    RefuseBasketValue(QStringLiteral("dj"), l.dj, zeroQuantity);
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "insert into T_Table1 (id, P_ID, dj, sl, U_Name, bz, T_P_Unit, T_P_Tm, Part_SL, Useful_Life, SC_Date, ph,"
        " t_id, dzl) values (:id, :p, :dj, :sl, :u, :bz, :unit, :tm, :psl, :ul, :sc, :ph, :tid, :dzl)"
        " returning Auto_ID"));
    q.Param(QStringLiteral("id"), l.sheetId)
        .Param(QStringLiteral("p"), l.pId)
        .Param(QStringLiteral("dj"), l.dj)
        .Param(QStringLiteral("sl"), l.sl)
        .Param(QStringLiteral("u"), l.uName)
        .Param(QStringLiteral("bz"), l.bz)
        .Param(QStringLiteral("unit"), l.unit)
        .Param(QStringLiteral("tm"), l.barcode)
        .Param(QStringLiteral("psl"), l.partSl)
        .Param(QStringLiteral("ul"), l.usefulLife)
        .Param(QStringLiteral("sc"), l.scDate)
        .Param(QStringLiteral("ph"), l.ph)
        .Param(QStringLiteral("tid"), l.tId)
        .Param(QStringLiteral("dzl"), l.dzl);
    // Opened rather than executed, because the insert returns a row with the new Auto_ID.
    q.Open();
    return q.FieldByName("Auto_ID").AsInteger();
}

void SetBasketValue(int autoId, const QString& field, Currency value, bool zeroQuantity)
{
    // The column name goes into the statement's text, as a name cannot be bound, so only these
    // three exact lower-case names get past the test; \"DJ\" is taken as \"dj\".
    const QString column = field.toLower();
    if (column != QLatin1String("dj") && column != QLatin1String("sl") && column != QLatin1String("dzl"))
        throw EDatabaseError(QStringLiteral("不能修改该列：") + field);
    RefuseBasketValue(column, value, zeroQuantity);
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update T_Table1 set %1 = :v0 where Auto_ID = :v1").arg(column));
    q.Param(QStringLiteral("v0"), value).Param(QStringLiteral("v1"), autoId);
    // An Auto_ID that no longer exists changes no row and raises no error here.
    q.ExecSQL();
}

// Deletes by row number alone, without the goods condition that ClearBasket adds.
void DeleteBasketLine(int autoId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from T_Table1 where Auto_ID = :v0"));
    q.Param(QStringLiteral("v0"), autoId);
    q.ExecSQL();
}

namespace {
// The goods pickers' rows of a document's basket: those of goods (PartBasic), as OpenBasket shows
// them. The repair windows' service picker stages its items under the same number; they are its own.
const QString kGoodsRows = QStringLiteral(" and exists (select 1 from PartBasic g where g.P_ID = T_Table1.P_ID)");
} // namespace

void ClearBasket(const QString& sheetId)
{
    TMyADOQuery q;
    // The added condition starts with \"and\" and names T_Table1 itself, so it must follow a where
    // clause and the table must not be given an alias.
    q.SQL.Add(QStringLiteral("delete from T_Table1 where id = :v0") + kGoodsRows);
    q.Param(QStringLiteral("v0"), sheetId);
    q.ExecSQL();
}

int BasketRows(const QString& sheetId)
{
    TMyADOQuery q;
    // Uses the same condition as ClearBasket, so it counts exactly the rows that function would
    // delete.
    q.SQL.Add(QStringLiteral("select count(*) as n from T_Table1 where id = :v0") + kGoodsRows);
    q.Param(QStringLiteral("v0"), sheetId);
    q.Open();
    return q.FieldByName("n").AsInteger();
}

void OpenBasket(TMyADOQuery& q, const QString& sheetId)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select * from p_SelectSP(:id)"));
    q.Param(QStringLiteral("id"), sheetId);
    q.Open();
}

void MoveBasket(const QString& sheetId, MoveKind kind)
{
    // An exception thrown inside the lambda is what makes the whole move fail, so errors must not
    // be caught and swallowed in here.
    InTransaction([&] {
        TMyADOQuery below;
        // Checked before anything is written, since HandedBack turns the sign: a quantity of -2
        // would arrive in the staged lines as 2.
        below.SQL.Add(QStringLiteral("select count(*) as n from T_Table1 where id = :id and sl < 0"));
        below.Param(QStringLiteral("id"), sheetId);
        below.Open();
        if (below.FieldByName("n").AsInteger() > 0) throw EDatabaseError(QStringLiteral("数量不能小于0！"));
        TMyADOQuery q;
        // This path leaves the whole move to p_S_Table. The return only ends the lambda, so the
        // transaction finishes as after a normal run, and the insert below is skipped.
        if (kind == MoveKind::Lines) {
            q.SQL.Add(QStringLiteral("select p_S_Table(:id)"));
            q.Param(QStringLiteral("id"), sheetId);
            q.Open();
            return;
        }
        q.SQL.Add(QStringLiteral(
            "insert into T_Table (id, P_ID, sl, dj, U_Name, bz, Replace_ZT, T_P_Unit, T_P_Tm, dzl, ph, Useful_Life,"
            " SC_Date, t_id)"
            " select id, P_ID, case when :neg then -sl else sl end, dj, U_Name, bz, 1, T_P_Unit, T_P_Tm,"
            " coalesce(dzl, 1), ph, Useful_Life, SC_Date, coalesce(t_id, 0)"
            " from T_Table1 where id = :id") + kGoodsRows + QStringLiteral(" order by Auto_ID"));
        // True negates each quantity, so 3 is staged as -3; for SaleLines it stays 3. In both
        // cases a missing dzl becomes 1 and a missing t_id becomes 0.
        q.Param(QStringLiteral("neg"), kind == MoveKind::HandedBack);
        q.Param(QStringLiteral("id"), sheetId);
        q.ExecSQL();
        // Deletes under the same goods condition as the insert's, so only kinds of rows that were
        // copied go. It must stay inside the transaction, or a failure between the two steps could
        // leave the lines in both tables.
        ClearBasket(sheetId);
    });
}

} // namespace GoodsPicking
