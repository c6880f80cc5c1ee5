#include "core/docs/DocumentReversal.h"

#include "core/Kinds.h"
#include "core/db/CommitOutcome.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentPosting.h"
#include "core/dm/UseLog.h"
#include "core/stock/FifoCost.h"
#include "core/stock/LotsAhead.h"
#include "core/stock/SplitUnits.h"
#include "core/stock/StockLots.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <vector>

namespace docs {

namespace {

// The movement kinds whose rows are lots (LotMovementKinds).
const char* const kLotKinds = "1, 2, 5, 8, 10, 12";
bool isLotKind(int zt)
{
    return zt == 1 || zt == 2 || zt == 5 || zt == 8 || zt == 10 || zt == 12;
}

// A movement row `c` of a goods counted in split-off units (core/stock/StockLots.h), in any unit.
QString splitGoodsRow(const QString& row = QStringLiteral("c"))
{
    return QStringLiteral(
               "exists (select 1 from PartBasic g where g.P_ID = %1.P_ID and coalesce(g.Unit_Connec, 0) > 0"
               " and trim(coalesce(g.P_A_Unit, '')) <> '' and trim(g.P_A_Unit) <> trim(coalesce(g.P_Unit, '')))")
        .arg(row);
}

// What the out-going rows of lot row `c`'s own document took from that lot (Lot_Taken): an
// exchange's goods given out may come out of the lot its goods taken back made. Those takes go
// back with the document; they are no business done since.
QString ownTakesOfLot(const QString& row)
{
    return QStringLiteral("coalesce((select sum(t.SL) from Lot_Taken t join StockChange o on o.Auto_ID = t.Auto_ID"
                          " where t.Lot_ID = %1.Auto_ID and o.id = %1.id), 0)")
        .arg(row);
}

// What lot row `c` has given since it was made to other documents: its base quantity less what it
// holds, less what its own document took from it. A lot of a goods counted in split-off units holds
// its own count, which may differ from the step by which the stock row moved by less than 0.0001:
// that is no use.
QString usedOfLot(const QString& row = QStringLiteral("c"))
{
    const QString used = QStringLiteral("(abs(coalesce(%1.Unit_SL, %1.Sl, 0)) - coalesce(%1.T_SL, 0) - %2)")
                             .arg(row, ownTakesOfLot(row));
    return QStringLiteral("(case when abs(%1) <= 0.0001 and %2 then 0 else %1 end)").arg(used, splitGoodsRow(row));
}

// A movement row `c` moved in its goods' split-off unit (core/stock/SplitUnits.h).
QString splitRow()
{
    return QStringLiteral(
        "exists (select 1 from PartBasic g where g.P_ID = c.P_ID and coalesce(g.Unit_Connec, 0) > 0"
        " and trim(coalesce(c.T_P_Unit, '')) <> '' and trim(c.T_P_Unit) <> trim(coalesce(g.P_Unit, ''))"
        " and trim(c.T_P_Unit) = trim(coalesce(g.P_A_Unit, '')))");
}

void exec(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    for (const auto& p : params)
        q.Param(QLatin1String(p.first), p.second);
    q.ExecSQL();
}

} // namespace

bool SheetHasBusiness(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select exists (select 1 from StockChange c where c.id = :id and c.Zt in (%1)"
                             " and %2 <> 0) as used")
                  .arg(QLatin1String(kLotKinds), usedOfLot()));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    return q.FieldByName("used").AsBoolean();
}

QString ReversalFailedTitle(ReversalMode mode)
{
    switch (mode) {
    case ReversalMode::Unpost: return QStringLiteral("反结账失败");
    case ReversalMode::Delete: return QStringLiteral("删除单据失败");
    case ReversalMode::Red: break;
    }
    return QStringLiteral("保存失败");
}

QString ReversalDoneText(ReversalMode mode)
{
    switch (mode) {
    case ReversalMode::Unpost: return QStringLiteral("反结账完成！");
    case ReversalMode::Delete: return QStringLiteral("删除单据完成！");
    case ReversalMode::Red: break;
    }
    return QString();
}

QString DocumentReversal::Unpost(const QString& id)
{
    return Run(id, ReversalMode::Unpost, QString());
}

void DocumentReversal::Delete(const QString& id, const QString& reason)
{
    Run(id, ReversalMode::Delete, reason);
}

void DocumentReversal::Red(const QString& id, const std::function<void()>& checkUnderLock)
{
    Run(id, ReversalMode::Red, QString(), checkUnderLock);
}

QString DocumentReversal::Run(const QString& id, ReversalMode mode, const QString& reason,
                              const std::function<void()>& checkUnderLock)
{
    const bool red = mode == ReversalMode::Red;
    QString sheet;
    // A reversal that lost a race with a posting (a deadlock) runs once more from its start.
    InRetriedTransaction([&] {
        SetCommitSubject(red ? QStringLiteral("单据 %1 的红冲").arg(id)
                                        : mode == ReversalMode::Unpost ? QStringLiteral("单据 %1 的反结账").arg(id)
                                                                       : QStringLiteral("单据 %1 的删除").arg(id));
        const Document doc = ReadDocument(id);
        if (doc.kind == 0)
            throw EDatabaseError(QStringLiteral("单据[%1]已经不存在，可能已被反结账或删除！").arg(id));
        const QString refusal = Refuse(doc, mode);
        if (!refusal.isEmpty()) throw EDatabaseError(refusal);

        // The stock rows of the document's goods first, in goods order, as every posting takes them
        // (core/docs/DocumentPosting.h, "Lock order"), and only then its lots and the party's
        // balance: a posting holding the stock of these goods and waiting for the balance, and this
        // reversal holding the balance and waiting for the stock, would wait for each other.
        // With negative stock refused, the same statement reads what the reversal would take off
        // each of those rows (RefuseStockBelowZero), in the order the refusal names them.
        const bool checkStock = !red && !AllowNegativeStock;
        TMyADOQuery stock;
        if (checkStock) {
            stock.SQL.Add(StockBelowZeroSql());
        } else {
            stock.SQL.Add(QStringLiteral("select P_ID, W_Name from Stock where (P_ID, W_Name) in"
                                         " (select P_ID, W_Name from StockChange where id = :id)"
                                         " order by P_ID, W_Name for update"));
        }
        stock.Param(QStringLiteral("id"), id);
        stock.Open();
        QSet<QPair<QString, QString>> stocked;
        for (stock.First(); !stock.Eof(); stock.Next())
            stocked.insert({stock.FieldByName("P_ID").AsString(), stock.FieldByName("W_Name").AsString()});

        // The document's rows stay as they are until the reversal ends: a posting that would take
        // from its lots now waits. Read under that lock, they tell whether a lot was used since
        // (as SheetHasBusiness) and whether any row took from lots.
        TMyADOQuery rows;
        // What a lot gave is worked out for the lots only.
        rows.SQL.Add(QStringLiteral("select c.Zt, case when c.Zt in (%3) then %2 else 0 end as used,"
                                    "       c.P_ID, c.W_Name, coalesce(c.wx_zt, 0) <> 1 and %1 as split_goods"
                                    "  from StockChange c where c.id = :id order by c.Auto_ID for update of c")
                         .arg(splitGoodsRow(), usedOfLot(), QLatin1String(kLotKinds)));
        rows.Param(QStringLiteral("id"), id);
        rows.Open();
        bool used = false;
        bool takesFromLots = false;
        bool splitGoods = false;   // a row of a goods counted in split-off units
        bool unstocked = false;    // a goods and warehouse without a Stock row
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (rows.FieldByName("split_goods").AsBoolean()) splitGoods = true;
            if (!stocked.contains({rows.FieldByName("P_ID").AsString(), rows.FieldByName("W_Name").AsString()}))
                unstocked = true;
            const int zt = rows.FieldByName("Zt").AsInteger();
            if (isLotKind(zt)) {
                if (!rows.FieldByName("used").AsCurrency().IsZero()) used = true;
            } else {
                takesFromLots = true;
            }
        }
        // A red reversal cancels the document whatever happened to its goods since.
        if (used && !red)
            throw EDatabaseError(mode == ReversalMode::Unpost
                                     ? QStringLiteral("该单据中的药品已经发生过业务，不能反结账！")
                                     : QStringLiteral("该单据中的药品已经发生过业务，不能删除！"));
        const QStringList fifoPairs = fifocost::PairsOf(id);
        if (checkUnderLock) checkUnderLock();
        if (checkStock) RefuseStockBelowZero(doc, mode, stock);

        ReverseBalance(doc);
        if (mode == ReversalMode::Unpost) sheet = WritePendingSheet(doc);
        CorrectStock(doc, red, unstocked, splitGoods);

        if (takesFromLots) {
            StockLots lots;
            lots.GiveBack(id, splitGoods);
            // A red reversal weighs its lots without its own takes (UsedLots): their record goes
            // first; the other ways it goes with the rows.
            if (red)
                exec(QStringLiteral("delete from Lot_Taken where Auto_ID in (select Auto_ID from StockChange where id = :id)"),
                     {{"id", id}});
        }
        const QList<LeavingLot> leaving = red ? UsedLots(doc) : QList<LeavingLot>();

        if (red) {
            ArchiveHeader(doc);
            ArchiveRows(doc);
        }
        RemoveDocument(doc, mode, takesFromLots && !red);
        if (red) ReplaceLeavingLots(leaving);
        // The stock cost of goods costed first in, first out follows their lots (FifoCost.h).
        fifocost::Settle(fifoPairs);
        if (red) return; // no operation-log row

        const QString total = PlainNumber(doc.total);
        if (mode == ReversalMode::Unpost)
            WriteUseLog(QStringLiteral("反结账：单号[") + id + QStringLiteral("],单据总额") + total + QStringLiteral("元"));
        else
            WriteUseLog(QStringLiteral("删除单据：单号[") + id + QStringLiteral("],单据总额") + total +
                        QStringLiteral("元") + QStringLiteral(",删除原因：") + reason);
    });
    return sheet;
}

QString DocumentReversal::WritePendingSheet(const Document& doc)
{
    // "T-" and the moment; a second reversal within the same second gets "-2", "-3", ... so two
    // documents never share one pending sheet.
    const QString stamp = DocPrefix::PendingSheet + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // The first free number, found however many are taken by the statement that writes the sheet.
    TMyADOQuery write;
    write.SQL.Add(QStringLiteral(
        "with recursive probe (n) as (select 1 union all"
        "  select n + 1 from probe where exists (select 1 from TempSheet where id ="
        "   case when n = 1 then cast(:stamp as varchar) else cast(:stamp as varchar) || '-' || n end)),"
        " free as (select case when max(n) = 1 then cast(:stamp as varchar)"
        "                      else cast(:stamp as varchar) || '-' || max(n) end as sheet from probe),"
        " written as ("
        "  insert into TempSheet (id, P_ID, sl, dj, W_Name, Provide_id, Zt, Provide_Name, Date_Time, InvoiceNO, bz,"
        "   SaveZT, Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life, sc_date, dzl, Chain_ID, JhRQ, YFJE, Settlement,"
        "   ph, dj_bz)"
        "  select f.sheet, P_ID, Sl, Dj, W_Name, DW_ID, :zt, DW_Name, Date_Time, InvoiceNO, bz,"
        "   0, Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life, SC_Date, dzl, Chain_ID, '', 0, Settlement,"
        "   ph, :remark"
        "   from StockChange, free f where StockChange.id = :id order by StockChange.Auto_ID)"
        " select sheet from free"));
    write.Param(QStringLiteral("stamp"), stamp);
    write.Param(QStringLiteral("zt"), PendingSheetKind(doc));
    write.Param(QStringLiteral("remark"), QString(QStringLiteral("反结帐单据:") + doc.id));
    write.Param(QStringLiteral("id"), doc.id);
    write.Open();
    const QString sheet = write.FieldByName("sheet").AsString();
    return sheet;
}

QString DocumentReversal::StockBelowZeroSql() const
{
    // The stock rows of the document's goods, locked in goods order, with what the reversal takes
    // off each (the opposite of what the posting added: the sum of the rows that moved stock; none:
    // q null), in the order the refusal names them. The document's rows are read once, by its
    // number; without grouping, so that the statement stays prepared.
    return QStringLiteral(
               "with d as materialized ("
               "  select P_ID, W_Name, coalesce(Unit_SL, Sl, 0) as q, coalesce(wx_zt, 0) <> 1 as moves"
               "    from StockChange where id = :id)"
               " select x.* from ("
               "select s.P_ID, s.W_Name, s.Part_SL as held, coalesce(g.P_Name, s.P_ID) as P_Name,"
               "       coalesce(g.Unit_Connec, 0) as u, %1 as split,"
               "       (select sum(d.q) from d where d.P_ID = s.P_ID and d.W_Name = s.W_Name and d.moves%2) as q"
               "  from Stock s left join PartBasic g on g.P_ID = s.P_ID"
               " where (s.P_ID, s.W_Name) in (select P_ID, W_Name from d)"
               " order by s.P_ID, s.W_Name for update of s) x"
               " order by x.W_Name, x.P_ID")
        .arg(splitGoodsRow(QStringLiteral("s")),
             StockOnlyForKeptGoods() ? QStringLiteral(" and coalesce(g.Kc_SP, 0) = 0") : QString());
}

void DocumentReversal::RefuseStockBelowZero(const Document& doc, ReversalMode mode, TMyADOQuery& q)
{
    // q: the stock rows of the document's goods as StockBelowZeroSql reads them, with what each
    // holds now (read under its lock), in warehouse and goods order; in whole split-off units for
    // goods counted in them.
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency out = Currency::FromInt(StockSign(doc)) * q.FieldByName("q").AsCurrency();
        if (out <= Currency()) continue;
        const Currency held = q.FieldByName("held").AsCurrency();
        const int u = q.FieldByName("split").AsBoolean() ? q.FieldByName("u").AsInteger() : 0;
        const Currency heldCount = u <= 0             ? held
                                   : held < Currency() ? -splitunits::CountOf(-held, u)
                                                       : splitunits::CountOf(held, u);
        if (heldCount >= (u > 0 ? splitunits::CountOf(out, u) : out)) continue;
        throw EStockBelowZero(
            QStringLiteral("药品[%1]在仓库[%2]的库存数量小于%3要减少的数量，%4\n库存数量：[%5]；减少数量：[%6]")
                .arg(q.FieldByName("P_Name").AsString(), q.FieldByName("W_Name").AsString(),
                     mode == ReversalMode::Unpost ? QStringLiteral("反结账") : QStringLiteral("删除单据"),
                     mode == ReversalMode::Unpost ? QStringLiteral("不能反结账！") : QStringLiteral("不能删除！"),
                     PlainNumber(held), PlainNumber(out)));
    }
}

void DocumentReversal::CorrectStock(const Document& doc, bool red, bool missingRows, bool splitGoods)
{
    const bool makeMissingRows = red;
    // Rows of a repair order's service items move no stock.
    const QString moved =
        makeMissingRows && StockOnlyForKeptGoods()
            ? QStringLiteral("select c.P_ID, c.W_Name, sum(coalesce(c.Unit_SL, c.Sl, 0)) as q from StockChange c"
                             "  join PartBasic g on g.P_ID = c.P_ID and coalesce(g.Kc_SP, 0) = 0"
                             " where c.id = :id and coalesce(c.wx_zt, 0) <> 1 group by c.P_ID, c.W_Name")
            : QStringLiteral("select P_ID, W_Name, sum(coalesce(Unit_SL, Sl, 0)) as q from StockChange"
                             " where id = :id and coalesce(wx_zt, 0) <> 1 group by P_ID, W_Name");
    if (makeMissingRows && missingRows) {
        // A goods and warehouse without a Stock row gets one at the goods' last known cost.
        TMyADOQuery missing;
        missing.SQL.Add(QStringLiteral("select t.P_ID, t.W_Name from (%1) t"
                                       " where not exists (select 1 from Stock s where s.P_ID = t.P_ID"
                                       "                    and s.W_Name = t.W_Name)"
                                       " order by t.W_Name, t.P_ID")
                            .arg(moved));
        missing.Param(QStringLiteral("id"), doc.id);
        missing.Open();
        if (!missing.IsEmpty()) {
            StockLots lots;
            for (missing.First(); !missing.Eof(); missing.Next()) {
                const QString p = missing.FieldByName("P_ID").AsString();
                const QString w = missing.FieldByName("W_Name").AsString();
                exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                                    " values (:w, :p, 0, cast(:cb as numeric))"),
                     {{"w", w}, {"p", p}, {"cb", lots.LastKnownCost(p, w).ToSqlText()}});
            }
        }
    }
    // Rows of goods counted in split-off units go back by their count of them (a row in the
    // split-off unit: its Sl; in the goods' unit: the count its base quantity stands for), so that
    // the stock stays on their grid (core/stock/SplitUnits.h); the others by their base quantity.
    const QString splitText = splitGoodsRow();
    const QString kept = makeMissingRows && StockOnlyForKeptGoods()
                             ? QStringLiteral(" and exists (select 1 from PartBasic k where k.P_ID = c.P_ID"
                                              " and coalesce(k.Kc_SP, 0) = 0)")
                             : QString();
    // One statement per goods and warehouse: q the quantity and w the worth the rows brought into
    // the stock (taken out: negative), each row's worth as its posting moved it (a receipt line its
    // amount, as the averaging added it; every other line its quantity at the cost it moved at).
    // The quantity moves here but for goods counted in split-off units (below); the stock cost of
    // weighted-average goods becomes what the worth left gives a unit of the quantity left (both
    // worked out on the row as it was), kept when nothing is left, never below nothing.
    exec(QStringLiteral("update Stock s set"
                        "  Part_SL = case when t.split then s.Part_SL"
                        "                 else coalesce(s.Part_SL, 0) - cast(:sign as integer) * t.q end,"
                        "  Part_CB = case when not t.averaged or coalesce(s.Part_SL, 0) - cast(:sign as integer) * t.q <= 0"
                        "                 then s.Part_CB"
                        "                 else greatest(0, (coalesce(s.Part_SL, 0) * coalesce(s.Part_CB, 0)"
                        "                                   - cast(:sign as integer) * t.w)"
                        "                                  / (coalesce(s.Part_SL, 0) - cast(:sign as integer) * t.q)) end"
                        "  from (select c.P_ID, c.W_Name, sum(coalesce(c.Unit_SL, c.Sl, 0)) as q,"
                        "               sum(sign(coalesce(c.Unit_SL, c.Sl, 0))"
                        "                   * case when c.Zt = %1 then round(abs(coalesce(c.Sl, 0)) * coalesce(c.Dj, 0)"
                        "                                                    * coalesce(c.dzl, 1), 2)"
                        "                          else abs(coalesce(c.Sl, 0)) * coalesce(c.Cb, 0) end) as w,"
                        "               bool_or(%2) as split, bool_or(coalesce(w.P_Costing, '') = :averaged) as averaged"
                        "          from StockChange c left join PartBasic w on w.P_ID = c.P_ID"
                        "         where c.id = :id and coalesce(c.wx_zt, 0) <> 1%3"
                        "         group by c.P_ID, c.W_Name) t"
                        " where s.P_ID = t.P_ID and s.W_Name = t.W_Name and (not t.split or t.averaged)")
             .arg(QString::number(int(StockMovementKind::PurchaseReceipt)), splitText, kept),
         {{"sign", StockSign(doc)}, {"id", doc.id}, {"averaged", QStringLiteral("加权平均法")}});
    if (!splitGoods) return;
    TMyADOQuery split;
    split.SQL.Add(QStringLiteral("select c.P_ID, c.W_Name, coalesce(c.Sl, 0) as Sl, coalesce(c.Unit_SL, c.Sl, 0) as base,"
                                 "       %3 as in_split, g.Unit_Connec as u, s.Part_SL"
                                 "  from StockChange c join PartBasic g on g.P_ID = c.P_ID"
                                 "  join Stock s on s.P_ID = c.P_ID and s.W_Name = c.W_Name"
                                 " where c.id = :id and coalesce(c.wx_zt, 0) <> 1 and %1%2"
                                 " order by s.W_Name, s.P_ID for update of s")
                      .arg(splitText, kept, splitRow()));
    split.Param(QStringLiteral("id"), doc.id);
    split.Open();
    struct Back {
        Currency held, count;
        int u = 0;
    };
    QMap<QPair<QString, QString>, Back> back;
    for (split.First(); !split.Eof(); split.Next()) {
        Back& b = back[{split.FieldByName("P_ID").AsString(), split.FieldByName("W_Name").AsString()}];
        b.u = split.FieldByName("u").AsInteger();
        b.held = split.FieldByName("Part_SL").AsCurrency();
        b.count += split.FieldByName("in_split").AsBoolean() ? split.FieldByName("Sl").AsCurrency()
                                                             : splitunits::CountOf(split.FieldByName("base").AsCurrency(), b.u);
    }
    for (auto it = back.cbegin(); it != back.cend(); ++it) {
        const Currency after = splitunits::OnGrid(it->held, it->count * int64_t(-StockSign(doc)), it->u);
        exec(QStringLiteral("update Stock set Part_SL = cast(:q as numeric) where P_ID = :p and W_Name = :w"),
             {{"q", after.ToSqlText()}, {"p", it.key().first}, {"w", it.key().second}});
    }
}

void DocumentReversal::ArchiveRows(const Document& doc)
{
    exec(QStringLiteral(
             "insert into Del_StockChange (Auto_ID, id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, dzl,"
             " tcje, Date_Time, U_Name, DW_ID, DW_Name, Personnel_Name, Settlement, InvoiceNO, bz, T_P_Unit, T_P_Tm,"
             " Useful_Life, SC_Date, ph, Chain_ID, Compare_ZW, wx_zt, Personnel_Name_wx, Lot_SL, ze, tc, Lot_Worth)"
             " select Auto_ID, id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, dzl,"
             " tcje, Date_Time, U_Name, DW_ID, DW_Name, Personnel_Name, Settlement, InvoiceNO, bz, T_P_Unit, T_P_Tm,"
             " Useful_Life, SC_Date, ph, Chain_ID, Compare_ZW, wx_zt, Personnel_Name_wx, Lot_SL, ze, tc, Lot_Worth"
             " from StockChange where id = :id order by Auto_ID"),
         {{"id", doc.id}});
}

QList<DocumentReversal::LeavingLot> DocumentReversal::UsedLots(const Document& doc)
{
    QList<LeavingLot> out;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select s.Auto_ID, s.P_ID, s.W_Name, %2 as used"
                             "  from StockChange s join PartBasic g on g.P_ID = s.P_ID"
                             " where s.id = :id and s.Zt in (%1) and coalesce(s.wx_zt, 0) <> 1"
                             "   and %2 > 0"
                             " order by s.Auto_ID")
                  .arg(QLatin1String(kLotKinds), usedOfLot(QStringLiteral("s"))));
    q.Param(QStringLiteral("id"), doc.id);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out << LeavingLot{q.FieldByName("Auto_ID").AsInteger(), q.FieldByName("P_ID").AsString(),
                          q.FieldByName("W_Name").AsString(), q.FieldByName("used").AsCurrency()};
    return out;
}

void DocumentReversal::ReplaceLeavingLots(const QList<LeavingLot>& leaving)
{
    if (leaving.isEmpty()) return;
    auto array = [](const QStringList& v) { return QString(QLatin1Char('{') + v.join(QLatin1Char(',')) + QLatin1Char('}')); };

    // The lots are gone with the document's rows: the part of each already used comes out of the
    // goods' other lots now.
    // Goods counted in split-off units are spread in their counts (StockLots.h).
    StockLots lots;
    QHash<int, std::vector<LotTake>> givers;
    QHash<int, int> units;
    QStringList leavingIds;
    std::vector<FifoNeed> needs;
    needs.reserve(size_t(leaving.size()));
    for (const LeavingLot& l : leaving) needs.push_back({l.P_ID, l.W_Name, l.used});
    std::vector<std::vector<LotTake>> taken = TakeFifoForAll(lots, needs, AllowNegativeStock);
    for (qsizetype k = 0; k < leaving.size(); ++k) {
        const LeavingLot& l = leaving[k];
        const int u = lots.SplitUnitsOf(l.P_ID);
        std::vector<LotTake>& g = taken[size_t(k)];
        if (u > 0)
            for (LotTake& t : g) t.quantity = splitunits::CountOf(t.quantity, u);
        givers.insert(l.lotId, std::move(g));
        units.insert(l.lotId, u);
        leavingIds << QString::number(l.lotId);
    }

    // The takes recorded against them, oldest first, are spread over the lots that gave.
    TMyADOQuery takes;
    takes.SQL.Add(QStringLiteral("select Lot_ID, Auto_ID, SL from Lot_Taken where Lot_ID = any(cast(:lots as integer[]))"
                                 " order by Lot_ID, Auto_ID, SL"));
    takes.Param(QStringLiteral("lots"), array(leavingIds));
    takes.Open();
    if (takes.IsEmpty()) return;
    QStringList movements, lotIds, quantities, moved;
    QHash<int, size_t> next; // per leaving lot, the giver in use
    QHash<int, int> movementUnits; // per movement whose takes move, its goods' split-off units
    for (takes.First(); !takes.Eof(); takes.Next()) {
        const int lot = takes.FieldByName("Lot_ID").AsInteger();
        const int movement = takes.FieldByName("Auto_ID").AsInteger();
        const int u = units.value(lot);
        std::vector<LotTake>& g = givers[lot];
        size_t& i = next[lot];
        Currency rest = takes.FieldByName("SL").AsCurrency();
        if (u > 0) rest = splitunits::CountOf(rest, u);
        moved << QString::number(movement);
        movementUnits.insert(movement, u);
        while (rest > Currency() && i < g.size()) {
            const Currency part = std::min(rest, g[i].quantity);
            if (part > Currency()) {
                movements << QString::number(movement);
                lotIds << QString::number(g[i].lotId);
                quantities << (u > 0 ? splitunits::BaseOf(part, u) : part).ToSqlText();
            }
            rest -= part;
            g[i].quantity -= part;
            if (g[i].quantity <= Currency()) ++i;
        }
    }
    // What no lot carried now came from no lot: each movement counts as placed what its takes say.
    exec(QStringLiteral("with gone as (delete from Lot_Taken where Lot_ID = any(cast(:leaving as integer[])))"
                        " insert into Lot_Taken (Auto_ID, Lot_ID, SL)"
                        " select v.mv, v.lot, v.sl from unnest(cast(:mv as integer[]), cast(:lot as integer[]),"
                        "                                      cast(:sl as numeric[])) as v(mv, lot, sl)"),
         {{"leaving", array(leavingIds)}, {"mv", array(movements)}, {"lot", array(lotIds)}, {"sl", array(quantities)}});
    // Each movement counts as placed what its takes now hold. For goods counted in split-off units
    // that is the quantity of their counts, on the grid as a posting records it: a sum of takes
    // rounded one by one drifts off it.
    TMyADOQuery now;
    now.SQL.Add(QStringLiteral("select Auto_ID, SL from Lot_Taken where Auto_ID = any(cast(:moved as integer[]))"));
    now.Param(QStringLiteral("moved"), array(moved));
    now.Open();
    QHash<int, Currency> held;
    for (const QString& m : std::as_const(moved))
        held.insert(m.toInt(), Currency());
    for (now.First(); !now.Eof(); now.Next()) {
        const int movement = now.FieldByName("Auto_ID").AsInteger();
        const int u = movementUnits.value(movement);
        const Currency sl = now.FieldByName("SL").AsCurrency();
        held[movement] += u > 0 ? splitunits::CountOf(sl, u) : sl;
    }
    QStringList ids, placed;
    for (auto it = held.constBegin(); it != held.constEnd(); ++it) {
        const int u = movementUnits.value(it.key());
        ids << QString::number(it.key());
        placed << (u > 0 ? splitunits::BaseOf(it.value(), u) : it.value()).ToSqlText();
    }
    // And as worth what its takes are worth now, each at the price of the lot it now names.
    exec(QStringLiteral("update StockChange m set Lot_SL = v.q,"
                        "       Lot_Worth = coalesce((select sum(t.SL * %1) from Lot_Taken t"
                        "                              join StockChange l on l.Auto_ID = t.Lot_ID"
                        "                             where t.Auto_ID = m.Auto_ID), 0)"
                        "  from unnest(cast(:mv as integer[]), cast(:q as numeric[])) as v(mv, q)"
                        " where m.Auto_ID = v.mv")
             .arg(StockLots::LotPriceSql(QStringLiteral("l"))),
         {{"mv", array(ids)}, {"q", array(placed)}});
}

void DocumentReversal::RemoveDocument(const Document& doc, ReversalMode mode, bool lotTakes)
{
    // The movement rows (with the record of their lot takes when asked), what the posting took
    // off other documents and the header go in one statement; it returns those takes, oldest
    // first, and the transaction's id, which the commit needs, from the header's row.
    const bool header = !HeaderTable().isEmpty();
    TMyADOQuery taken;
    taken.SQL.Add(QStringLiteral("with %1rows_gone as (delete from StockChange where id = :id),"
                                 " taken as (delete from Doc_SourceTaken where doc_id = :id"
                                 "  returning Auto_ID, kind, source_id, P_ID, coalesce(ph, '') as ph, coalesce(sl, 0) as sl)%2"
                                 " select %3 as xid, t.kind, t.source_id, t.P_ID, t.ph, t.sl"
                                 "   from (select 1) one left join taken t on true order by t.Auto_ID")
                      .arg(lotTakes ? QStringLiteral("takes_gone as (delete from Lot_Taken where Auto_ID in"
                                                     " (select Auto_ID from StockChange where id = :id)), ")
                                    : QString(),
                           header ? QStringLiteral(", header_gone as (delete from %1 where id = :id returning %2 as xid)")
                                        .arg(HeaderTable(), TransactionIdColumn())
                                  : QString(),
                           header ? QStringLiteral("(select xid from header_gone limit 1)") : QStringLiteral("null")));
    taken.Param(QStringLiteral("id"), doc.id);
    taken.Open();
    if (!taken.FieldByName("xid").IsNull()) NoteOpenTransactionId(taken.FieldByName("xid").AsString());
    for (taken.First(); !taken.Eof(); taken.Next()) {
        if (taken.FieldByName("kind").IsNull()) continue;
        const int kind = taken.FieldByName("kind").AsInteger();
        const QString source = taken.FieldByName("source_id").AsString();
        if (kind == 2) {
            if (HeaderTable().isEmpty()) continue;
            // The returned mark this document set on its source goes, unless another return that
            // still exists marked the same source.
            if (taken.FieldByName("sl").AsCurrency() != Currency::FromInt(1)) continue;
            exec(QStringLiteral("update %1 h set th_zt = 0 where h.id = :s"
                                "   and not exists (select 1 from Doc_SourceTaken o join %1 r on r.id = o.doc_id"
                                "                    where o.kind = 2 and o.source_id = h.id and o.doc_id <> :id)")
                     .arg(HeaderTable()),
                 {{"s", source}, {"id", doc.id}});
        } else if (mode != ReversalMode::Unpost && kind == 1) {
            // What the posting took off an order or pending sheet goes back to the first line of
            // that goods and batch.
            exec(QStringLiteral("update TempSheet set sl = coalesce(sl, 0) + cast(:sl as numeric)"
                                " where ctid = (select ctid from TempSheet where id = :s and P_ID = :p"
                                "                and coalesce(ph, '') = :ph order by ctid limit 1)"),
                 {{"sl", taken.FieldByName("sl").AsCurrency().ToSqlText()},
                  {"s", source},
                  {"p", taken.FieldByName("P_ID").AsString()},
                  {"ph", taken.FieldByName("ph").AsString()}});
        } else if (mode != ReversalMode::Unpost && kind == 3) {
            // A sheet the posting closed is open again.
            exec(QStringLiteral("update TempSheet set SaveZT = 0 where id = :s"), {{"s", source}});
        }
    }
}

// ---- The two sides

DocumentReversal::Document PartyDocumentReversal::ReadDocument(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select id, Dj_zt, coalesce(%2, 0) as due, coalesce(th_zt, 0) as th_zt from %1"
                             " where id = :id and Dj_zt in (%3) for update")
                  .arg(m_side.header, m_side.due, DocumentKinds()));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    Document d;
    if (q.IsEmpty()) return d;
    d.id = id;
    d.kind = q.FieldByName("Dj_zt").AsInteger();
    d.total = q.FieldByName("due").AsCurrency();
    d.returned = q.FieldByName("th_zt").AsInteger() == 1;
    return d;
}

void PartyDocumentReversal::ReverseBalance(const Document& doc)
{
    const PartySide& s = m_side;
    // What the posting added: due less what was paid and granted with the document then, that is
    // the document's paid and discount amounts less what later payments allocated to it.
    // It also tells whether later payments allocated to the document at all.
    TMyADOQuery balance;
    // The money paid with the document goes in the same statement: its allocation rows are none of
    // the later ones (their payment is another sheet), which are all the rest of it reads and writes.
    // It returns the later allocations summed per payment too (none: one row without a payment).
    balance.SQL.Add(QStringLiteral(
                        "with paid_with as (delete from %7 where Fk_ID = :id),"
                        " moved as ("
                        "  update %1 p set %2 = coalesce(p.%2, 0)"
                        "       - (coalesce(r.%5, 0) - (coalesce(r.%6, 0) - later.paid) - (coalesce(r.YH_je, 0) - later.granted))"
                        "  from %4 r,"
                        "       (select coalesce(sum(Fk_je), 0) as paid, coalesce(sum(Yh_je), 0) as granted,"
                        "               count(*) as allocations from %7"
                        "         where FkTo_ID = :id and coalesce(Fk_ID, '') <> :id) later"
                        " where r.id = :id and p.%3 = r.%8"
                        " returning later.allocations),"
                        " per_payment as ("
                        "  select distinct on (Fk_ID) Fk_ID, sum(coalesce(Fk_je, 0)) over (partition by Fk_ID) as je,"
                        "         sum(coalesce(Yh_je, 0)) over (partition by Fk_ID) as yh from %7"
                        "   where FkTo_ID = :id and coalesce(Fk_ID, '') <> :id order by Fk_ID)"
                        " select m.allocations, a.Fk_ID, a.je, a.yh"
                        "   from (select 1) one left join moved m on true left join per_payment a on true"
                        "  order by a.Fk_ID")
                        .arg(s.partyTable, s.balance, s.partyKey, s.header, s.due, s.paid, s.allocations, s.partyId));
    balance.Param(QStringLiteral("id"), doc.id);
    balance.Open();
    // The party's row was found and no later payment allocated to the document.
    const bool noLater = !balance.FieldByName("allocations").IsNull() && balance.FieldByName("allocations").AsInteger() == 0;

    // Each later allocation goes back to its payment as the payment's unallocated rest.
    TMyADOQuery& later = balance;
    for (later.First(); !noLater && !later.Eof(); later.Next()) {
        if (later.FieldByName("Fk_ID").IsNull()) continue;
        const QString payment = later.FieldByName("Fk_ID").AsString();
        const QString je = later.FieldByName("je").AsCurrency().ToSqlText();
        const QString yh = later.FieldByName("yh").AsCurrency().ToSqlText();
        const QString cash = s.cash.isEmpty() ? QString()
                                              : QStringLiteral(", %1 = coalesce(%1, 0) + cast(:je as numeric)").arg(s.cash);
        exec(QStringLiteral("update %1 set %2 = coalesce(%2, 0) + cast(:je as numeric),"
                            " YH_je = coalesce(YH_je, 0) + cast(:yh as numeric)%3 where id = :p")
                 .arg(s.header, s.paid, cash),
             {{"je", je}, {"yh", yh}, {"p", payment}});
        TMyADOQuery rest;
        rest.SQL.Add(QStringLiteral("update %1 set Fk_je = coalesce(Fk_je, 0) + cast(:je as numeric),"
                                    " Yh_je = coalesce(Yh_je, 0) + cast(:yh as numeric)"
                                    " where ctid = (select ctid from %1 where Fk_ID = :p and FkTo_ID = :p limit 1)")
                         .arg(s.allocations));
        rest.Param(QStringLiteral("je"), je);
        rest.Param(QStringLiteral("yh"), yh);
        rest.Param(QStringLiteral("p"), payment);
        if (rest.ExecSQL() > 0)
            exec(QStringLiteral("delete from %1 where Fk_ID = :p and FkTo_ID = :id").arg(s.allocations),
                 {{"p", payment}, {"id", doc.id}});
        else
            exec(QStringLiteral("update %1 set FkTo_ID = :p where Fk_ID = :p and FkTo_ID = :id").arg(s.allocations),
                 {{"p", payment}, {"id", doc.id}});
    }
}

void PartyDocumentReversal::ArchiveHeader(const Document& doc)
{
    const PartySide& s = m_side;
    // The repair order's own columns exist on the customer side only.
    const QString repairColumns = s.customers ? QStringLiteral(", HK_Date_Time, CarNO, CType, Linkman, Tel, JC_Date_Time,"
                                                               " pj_je, wx_je, Other_je")
                                              : QString();
    exec(QStringLiteral("insert into Del_pj (id, Date_Time, W_Name, InvoiceNO, YH_je, Personnel_Name, bz, dj_zt,"
                        " Settlement, sm, YH, dw_id, dw_Name, YS_je, SS_je, SS, yfk_je, U_Name%1)"
                        " select id, Date_Time, W_Name, InvoiceNO, YH_je, Personnel_Name, bz, dj_zt,"
                        " Settlement, sm, YH, %2, %3, %4, %5, %6, yfk_je, U_Name%1"
                        " from %7 where id = :id")
             .arg(repairColumns, s.partyId, s.partyName, s.due, s.paid, s.paidTotal, s.header),
         {{"id", doc.id}});
}

// ---- Customer side

QString CustomerDocumentReversal::RefuseNumber(const QString& id, ReversalMode mode)
{
    if (id.startsWith(DocPrefix::CounterSale)) {
        switch (mode) {
        case ReversalMode::Unpost: return QStringLiteral("前台销售的单据不能反结账！");
        case ReversalMode::Delete: return QStringLiteral("前台单据不能删除，请在前台端直接退货！");
        case ReversalMode::Red: return QStringLiteral("前台销售的单据不能红冲！");
        }
    }
    if (mode == ReversalMode::Unpost && id.startsWith(DocPrefix::SalesExchange))
        return QStringLiteral("换货单据不能反结账，只能删除后重新换货！");
    return QString();
}

QString CustomerDocumentReversal::Refuse(const Document& doc, ReversalMode mode)
{
    const QString byNumber = RefuseNumber(doc.id, mode);
    if (!byNumber.isEmpty()) return byNumber;
    if (doc.kind != toInt(DocumentKind::Sale) || !doc.returned) return QString();
    switch (mode) {
    case ReversalMode::Unpost: return QStringLiteral("该单据已经退过货，不能反结账！");
    case ReversalMode::Delete: return QStringLiteral("该单据已经退过货，不能删除！");
    case ReversalMode::Red: break;
    }
    return QStringLiteral("该单据已经退过货，不能红冲！");
}

// ---- Stock sheets

DocumentReversal::Document StockSheetReversal::ReadDocument(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Zt from StockChange where id = :id and Zt in (7, 8, 9, 10)"
                             " order by Auto_ID for update"));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    Document d;
    if (q.IsEmpty()) return d;
    d.id = id;
    d.kind = q.FieldByName("Zt").AsInteger();
    return d;
}

QString StockSheetReversal::Refuse(const Document&, ReversalMode mode)
{
    return mode == ReversalMode::Unpost ? QStringLiteral("该单据不能反结账！") : QString();
}

} // namespace docs
