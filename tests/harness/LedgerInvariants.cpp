#include "tests/harness/LedgerInvariants.h"

#include "core/stock/StockLots.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace yytest {

namespace {

const char* kLastMovementSql = "select coalesce(max(Auto_ID), 0) from StockChange";

// Goods counted in split-off units ("1盒=12片", core/stock/StockLots.h) are checked in whole split-off
// units: per goods, its split-off units per base unit u (0: checked in base units), whether it is
// kept by batch and whether its out-going rows take from lots (first in, first out, or by batch).
const char* kGoods =
    "g as (select P_ID, coalesce(PH_YN, 0) as PH_YN,"
    "  (coalesce(PH_YN, 0) <> 0 or coalesce(P_Costing, '') = '先进先出法') as by_lots,"
    "  case when coalesce(Unit_Connec, 0) > 0 and trim(coalesce(P_A_Unit, '')) <> ''"
    "   and trim(P_A_Unit) <> trim(coalesce(P_Unit, '')) then Unit_Connec else 0 end as u from PartBasic)";

// The count of split-off units a stored quantity x of a goods with u of them per base unit stands
// for: the simplest count (whole units first) within 0.0001 of x, as SplitUnits::CountOf reads it;
// x itself when u is 0.
QString Count(const QString& x, const QString& u)
{
    QString c = QStringLiteral("(case when coalesce(%2, 0) <= 0 then %1").arg(x, u);
    for (const char* d : {"0", "1", "2", "3"})
        c += QStringLiteral(" when abs(round((%1) * %2, %3) - (%1) * %2) <= %2 * 0.0001 then round((%1) * %2, %3)")
                 .arg(x, u, QLatin1String(d));
    return c + QStringLiteral(" else (%1) * %2 end)").arg(x, u);
}

// The movement rows with their counts: t what a lot holds, n the base quantity moved (positive),
// took what an out-going row took from lots (the sum of its takes per lot, else its Lot_SL; null
// when it recorded nothing: goods that take from no lot).
QString MovementCounts()
{
    return QStringLiteral(
               "%1,"
               " tk as (select x.Auto_ID, sum(%2) as took from Lot_Taken x join StockChange m on m.Auto_ID = x.Auto_ID"
               "   left join g on g.P_ID = m.P_ID group by x.Auto_ID),"
               " mv as (select m.Auto_ID, m.id, m.P_ID, m.W_Name, coalesce(m.ph, '') as ph, m.Zt,"
               "   coalesce(g.PH_YN, 0) as PH_YN, coalesce(g.by_lots, false) as by_lots, %3 as t, %4 as n,"
               "   case when m.Lot_SL is null then null else coalesce(tk.took, %5) end as took"
               "   from StockChange m left join g on g.P_ID = m.P_ID left join tk on tk.Auto_ID = m.Auto_ID"
               "   where coalesce(m.wx_zt, 0) <> 1)")
        .arg(QString::fromUtf8(kGoods), Count(QStringLiteral("x.SL"), QStringLiteral("g.u")),
             Count(QStringLiteral("coalesce(m.T_SL, 0)"), QStringLiteral("g.u")),
             Count(QStringLiteral("abs(coalesce(m.Unit_SL, 0))"), QStringLiteral("g.u")),
             Count(QStringLiteral("abs(m.Lot_SL)"), QStringLiteral("g.u")));
}

// The invariants that read the movement rows with their counts: each a statement after
// "with <MovementCounts()>, ", so that one statement can ask them all on one reading of the rows.
QString StockLedgerBody()
{
    return QStringLiteral(
               "ledger as (select P_ID, W_Name,"
               "   sum(case when Zt in (1, 2, 5, 8, 10, 12, 13) then n else -n end) as q from mv group by P_ID, W_Name),"
               " held as (select s.P_ID, s.W_Name, %1 as q from (select P_ID, W_Name, sum(Part_SL) as q from Stock"
               "   group by P_ID, W_Name) s left join g on g.P_ID = s.P_ID)"
               " select coalesce(h.P_ID, l.P_ID) || '|' || coalesce(h.W_Name, l.W_Name) as k,"
               " 'Part_SL ' || coalesce(h.q, 0)::text || ' movements ' || coalesce(l.q, 0)::text as detail"
               " from held h full join ledger l on l.P_ID = h.P_ID and l.W_Name = h.W_Name"
               " where coalesce(h.q, 0) <> coalesce(l.q, 0) order by 1 limit 1")
        .arg(Count(QStringLiteral("s.q"), QStringLiteral("g.u")));
}

QString StockLotsRuleBody();

QString RuleCheckBody()
{
    return QStringLiteral("rule as (%1) select r.P_ID || '|' || r.W_Name as k,"
                          " 'Part_SL ' || r.stock::text || ' lots and unplaced explain ' || r.explained::text"
                          " as detail from rule r where r.stock <> r.explained order by 1 limit 1")
        .arg(QStringLiteral("with ") + StockLotsRuleBody());
}

QString LotReceivedBody()
{
    return QStringLiteral("received as (select mv.Auto_ID::text as k,"
                          " 'lot ' || mv.id || ' ' || mv.P_ID || '|' || mv.W_Name || ' holds ' || mv.t::text"
                          " || ' of ' || mv.n::text as detail"
                          " from mv where mv.Zt in (1, 2, 5, 8, 10, 12) and mv.t > mv.n order by mv.Auto_ID limit 1)"
                          " select k, detail from received");
}

// An out-going row of goods that take from lots (first in, first out, or by batch; the others take
// from none) takes from no lot only what no lot could give: where its goods had no lot in the
// warehouse at that moment (of its batch, for goods kept by batch), or out of the stock that no lot
// carried then (StockLots.h, "Stock beyond the lots"). That stock, before a row, is what the rows
// before it say: what came in as no lot (kind 13) less what earlier rows took from no lot, which is
// Part_SL less the lots as the stock = lots rule keeps them. A row can also not take more from lots
// than it moved.
QString LotSkipsBody()
{
    return QStringLiteral(
               "r as (select mv.*, mv.n - mv.took as skipped,"
               "   coalesce(sum(case when mv.Zt = 13 then mv.n"
               "                     when mv.Zt in (3, 4, 6, 7, 9, 11, 14) and mv.took is not null then -(mv.n - mv.took)"
               "                     else 0 end)"
               "     over (partition by mv.P_ID, mv.W_Name order by mv.Auto_ID"
               "           rows between unbounded preceding and 1 preceding), 0) as beyond,"
               "   min(case when mv.Zt in (1, 2, 5, 8, 10, 12) then mv.Auto_ID end)"
               "     over (partition by mv.P_ID, mv.W_Name) as first_lot,"
               "   min(case when mv.Zt in (1, 2, 5, 8, 10, 12) then mv.Auto_ID end)"
               "     over (partition by mv.P_ID, mv.W_Name, mv.ph) as first_batch_lot"
               "   from mv)"
               " select r.Auto_ID::text as k, 'row ' || r.id || ' ' || r.P_ID || '|' || r.W_Name || ' moved ' || r.n::text"
               "  || ' took ' || r.took::text || ' from lots with ' || r.beyond::text || ' beyond the lots' as detail"
               " from r where r.Zt in (3, 4, 6, 7, 9, 11, 14) and r.by_lots and r.took is not null and r.skipped <> 0"
               "  and (r.skipped < 0 or (r.skipped > greatest(r.beyond, 0)"
               "   and (case when r.PH_YN = 0 then r.first_lot else r.first_batch_lot end) < r.Auto_ID))"
               " order by r.Auto_ID limit 1");
}

// What an out-going row took from lots (Lot_SL) is what its takes (Lot_Taken) say, and every take
// names a row and a lot that exist. Rows without takes count 0 on both sides. Goods counted in
// split-off units: in whole split-off units (Lot_SL and each take hold their own count).
QString LotTakesSql()
{
    return QStringLiteral(
               "with %1, t as (select x.Auto_ID, sum(x.SL) as q, sum(%2) as n from Lot_Taken x"
               "   join StockChange m on m.Auto_ID = x.Auto_ID left join g on g.P_ID = m.P_ID group by x.Auto_ID)"
               " select k, detail from ("
               "  select m.Auto_ID::text as k, 'row ' || m.id || ' Lot_SL ' || coalesce(m.Lot_SL, 0)::text || ' takes '"
               "   || coalesce(t.q, 0)::text as detail from StockChange m join t on t.Auto_ID = m.Auto_ID"
               "   left join g on g.P_ID = m.P_ID"
               "   where m.Zt in (3, 4, 6, 7, 9, 11, 14) and %3 <> t.n"
               "  union all select x.Auto_ID::text, 'take of a missing row, lot ' || x.Lot_ID::text from Lot_Taken x"
               "   where not exists (select 1 from StockChange m where m.Auto_ID = x.Auto_ID)"
               "  union all select x.Auto_ID::text, 'take of missing lot ' || x.Lot_ID::text from Lot_Taken x"
               "   where not exists (select 1 from StockChange m where m.Auto_ID = x.Lot_ID)"
               " ) b order by 1 limit 1")
        .arg(QString::fromUtf8(kGoods), Count(QStringLiteral("x.SL"), QStringLiteral("g.u")),
             Count(QStringLiteral("coalesce(m.Lot_SL, 0)"), QStringLiteral("g.u")));
}

// A partner's balance is Σ(due − paid − discount) of its documents.
QString PartySql(const char* party, const char* key, const char* balance, const char* header, const char* headerKey,
                 const char* due, const char* paid)
{
    return QStringLiteral("select p.%2 as k, '%6 ' || coalesce(p.%3, 0)::text || ' documents ' ||"
                          " coalesce(d.s, 0)::text as detail from %1 p left join"
                          " (select %5 as pid, sum(coalesce(%7, 0) - coalesce(%8, 0) - coalesce(YH_je, 0)) as s"
                          "  from %4 group by %5) d on d.pid = p.%2"
                          " where coalesce(p.%3, 0) <> coalesce(d.s, 0) order by 1 limit 1")
        .arg(QLatin1String(party), QLatin1String(key), QLatin1String(balance), QLatin1String(header),
             QLatin1String(headerKey), QLatin1String(balance), QLatin1String(due), QLatin1String(paid));
}

QString AccountsSql()
{
    return QStringLiteral(
        "select a.Settlement as k, 'kept ' || coalesce(b.je, 0)::text || ' ledger ' || a.ledger::text as detail"
        " from (select s.Settlement, f_dqje(s.Settlement) as ledger from"
        "  (select Settlement from Settlement union select Settlement from Settlement_Balance) s"
        "  where s.Settlement is not null) a"
        " left join Settlement_Balance b on b.Settlement = a.Settlement"
        " where coalesce(b.je, 0) <> a.ledger order by 1 limit 1");
}

QString MemberValueSql()
{
    return QStringLiteral(
        "select m.M_ID as k, 'M_Money ' || coalesce(m.M_Money, 0)::text || ' journal ' || coalesce(j.s, 0)::text"
        " as detail from Member m left join (select M_ID, sum(coalesce(M_M_Money, 0) + coalesce(M_Yh_Money, 0)) as s"
        "  from M_Money group by M_ID) j on j.M_ID = m.M_ID"
        " where coalesce(m.M_Money, 0) <> coalesce(j.s, 0) order by 1 limit 1");
}

QString MemberPointsSql()
{
    return QStringLiteral(
        "select m.M_ID as k, 'M_Integral ' || coalesce(m.M_Integral, 0)::text || ' journal ' ||"
        " coalesce(j.s, 0)::text as detail from Member m left join (select M_id, sum(coalesce(Integral, 0)) as s"
        "  from M_Integral group by M_id) j on j.M_id = m.M_ID"
        " where coalesce(m.M_Integral, 0) <> coalesce(j.s, 0) order by 1 limit 1");
}

// The documents a number names: a header on either side, and the families of movement kinds that
// one document writes (a receipt or a purchase return; a sale, return, exchange or repair order;
// a transfer; a loss, overflow or stocktaking; a split; a bundle; opening stock).
QString NumbersSql()
{
    return QStringLiteral(
        "with uses as ("
        "  select id, 'PJ_CK' as f from PJ_CK union all select id, 'PJ_RK' from PJ_RK"
        "  union all select distinct m.id, case when m.Zt in (2, 3) then 'PJ_RK' when m.Zt in (4, 5, 6) then 'PJ_CK'"
        "   when m.Zt in (7, 8) then 'transfer' when m.Zt in (9, 10) then 'loss/overflow'"
        "   when m.Zt in (11, 12) then 'split' when m.Zt in (13, 14) then 'bundle' else 'opening' end"
        "   from StockChange m where m.id is not null and m.Zt <> 1)"
        " select id as k, string_agg(f, ', ' order by f) as detail from uses group by id"
        " having count(distinct f) > 1"
        " order by 1 limit 1");
}

QString StagingSql()
{
    return QStringLiteral(
        "select t.id as k, t.src || ' line ' || t.Auto_ID::text || ' of ' || coalesce(t.P_ID, '') as detail from"
        " (select 'T_Table' as src, Auto_ID, id, P_ID from T_Table union all"
        "  select 'T_Table1', Auto_ID, id, P_ID from T_Table1) t"
        " where t.id in (select id from PJ_CK union select id from PJ_RK union select id from StockChange)"
        " order by 1 limit 1");
}

} // namespace

// The stock = lots rule. Per goods and warehouse, in whole split-off units for goods counted in them:
//
//     Part_SL = Σ T_SL of its lots (kinds 1, 2, 5, 8, 10, 12)
//             + Σ the base quantity of its bundle-in rows (kind 13: goods that arrive as no lot)
//             − Σ (base quantity − what it took from lots) of its out-going rows
//
// An out-going row took from lots what its takes per lot (Lot_Taken) say, else its Lot_SL (what
// lots gave plus what a lot was charged below zero); the rest of its base quantity is what no lot
// carried: goods not consumed from lots (costed by average without batches, nothing recorded) or
// the part no lot could give (lot_skips says when that may be). Every movement that moves Part_SL
// moves the lots by the same count or documents the difference on its own row, so the two sides
// stay equal after every posting and every reversal.
namespace {

QString StockLotsRuleBody()
{
    return QStringLiteral(
               "l as (select P_ID, W_Name,"
               "   sum(case when Zt in (1, 2, 5, 8, 10, 12) then t when Zt = 13 then n"
               "            else -(n - coalesce(took, 0)) end) as q from mv group by P_ID, W_Name),"
               " s as (select s.P_ID, s.W_Name, %1 as q from (select P_ID, W_Name, sum(Part_SL) as q from Stock"
               "   group by P_ID, W_Name) s left join g on g.P_ID = s.P_ID)"
               " select coalesce(s.P_ID, l.P_ID) as P_ID, coalesce(s.W_Name, l.W_Name) as W_Name,"
               "  coalesce(s.q, 0) as stock, coalesce(l.q, 0) as explained"
               " from s full join l on l.P_ID = s.P_ID and l.W_Name = s.W_Name")
        .arg(Count(QStringLiteral("s.q"), QStringLiteral("g.u")));
}

// A statement of a body above on its own.
QString OnMovements(const QString& body)
{
    return QStringLiteral("with ") + MovementCounts() + QStringLiteral(", ") + body;
}

} // namespace

QString StockLotsRuleSql()
{
    return OnMovements(StockLotsRuleBody());
}

const std::vector<LedgerInvariant>& LedgerInvariants()
{
    static const std::vector<LedgerInvariant> all{
        {QStringLiteral("stock_lots"), OnMovements(RuleCheckBody())},
        {QStringLiteral("stock_ledger"), OnMovements(StockLedgerBody())},
        {QStringLiteral("lot_received"), OnMovements(LotReceivedBody())},
        {QStringLiteral("lot_takes"), LotTakesSql()},
        {QStringLiteral("lot_skips"), OnMovements(LotSkipsBody())},
        {QStringLiteral("customers"),
         PartySql("CustomerBasic", "C_ID", "C_Money", "PJ_CK", "C_id", "YS_je", "SS_je")},
        {QStringLiteral("suppliers"),
         PartySql("ProvideBasic", "Provide_id", "Provide_Money", "PJ_RK", "Provide_id", "YF_je", "SF_je")},
        {QStringLiteral("accounts"), AccountsSql()},
        {QStringLiteral("member_value"), MemberValueSql()},
        {QStringLiteral("member_points"), MemberPointsSql()},
        {QStringLiteral("numbers"), NumbersSql()},
        {QStringLiteral("staging"), StagingSql()},
    };
    return all;
}

namespace {

// The cost invariants with `since` standing for the last Auto_ID before the rows checked: a number,
// or a placeholder bound when the statement runs.
std::vector<LedgerInvariant> CostInvariantsAfter(const QString& since)
{
    const QString goods = QStringLiteral(
        "g as (select P_ID, coalesce(PH_YN, 0) as PH_YN, coalesce(P_Costing, '') = '先进先出法' as fifo,"
        "  coalesce(Kc_SP, 0) = 0 as kept, trim(coalesce(P_Unit, '')) as bu, trim(coalesce(P_A_Unit, '')) as su,"
        "  case when coalesce(Unit_Connec, 0) > 0 and trim(coalesce(P_A_Unit, '')) <> ''"
        "   and trim(P_A_Unit) <> trim(coalesce(P_Unit, '')) then Unit_Connec else 0 end as u from PartBasic)");
    const QString fromLots =
        QStringLiteral(
            "with %1,"
            " lotp as (select StockChange.Auto_ID as lot_id, %2 as price from StockChange"
            "   where StockChange.Auto_ID in (select x.Lot_ID from Lot_Taken x where x.Auto_ID > %3)),"
            " tk as (select x.Auto_ID, count(*) as n,"
            "   sum(%4 * lotp.price / (case when g.u > 0 then g.u else 1 end)) as worth"
            "   from Lot_Taken x join StockChange m on m.Auto_ID = x.Auto_ID join g on g.P_ID = m.P_ID"
            "   join lotp on lotp.lot_id = x.Lot_ID where x.Auto_ID > %3 group by x.Auto_ID)"
            " select m.Auto_ID::text as k, 'row ' || m.id || ' ' || m.P_ID || '|' || m.W_Name || ' costs '"
            "  || (m.Cb * abs(m.Sl))::text || ', its lots gave ' || round(tk.worth, 4)::text as detail"
            " from StockChange m join g on g.P_ID = m.P_ID join tk on tk.Auto_ID = m.Auto_ID"
            " where m.Auto_ID > %3 and m.Zt in (3, 4, 6, 7) and g.fifo and coalesce(m.wx_zt, 0) <> 1"
            "  and %5 = %6"
            "  and abs(coalesce(m.Cb, 0) * abs(m.Sl) - tk.worth) > 0.00005 * abs(m.Sl) + 0.0001 * tk.n + 0.0001"
            " order by m.Auto_ID limit 1")
            .arg(goods, StockLots::LotPriceSql(), since, Count(QStringLiteral("x.SL"), QStringLiteral("g.u")),
                 Count(QStringLiteral("abs(coalesce(m.Lot_SL, 0))"), QStringLiteral("g.u")),
                 Count(QStringLiteral("abs(coalesce(m.Unit_SL, 0))"), QStringLiteral("g.u")));
    const QString atStock =
        QStringLiteral(
            "with %1"
            " select m.Auto_ID::text as k, 'row ' || m.id || ' ' || m.P_ID || '|' || m.W_Name || ' Cb '"
            "  || m.Cb::text || ', stock cost ' || s.Part_CB::text as detail"
            " from StockChange m join g on g.P_ID = m.P_ID join Stock s on s.P_ID = m.P_ID and s.W_Name = m.W_Name"
            " where m.Auto_ID > %2 and m.Zt = 5 and not g.fifo and g.kept"
            "  and coalesce(m.Cb, 0) <> (case when g.u > 0 and trim(coalesce(m.T_P_Unit, '')) = g.su"
            "   then round(s.Part_CB / g.u, 4) else s.Part_CB end)"
            " order by m.Auto_ID limit 1")
            .arg(goods, since);
    return {{QStringLiteral("cost_from_lots"), fromLots}, {QStringLiteral("cost_at_stock"), atStock}};
}

} // namespace

const std::vector<LedgerInvariant> CostInvariants(qint64 sinceAutoId)
{
    return CostInvariantsAfter(QString::number(sinceAutoId));
}

namespace {

// Each invariant of `invariants` on its own statement: what names the one whose statement fails.
std::vector<InvariantBreak> EachBreaks(QSqlDatabase db, const std::vector<LedgerInvariant>& invariants)
{
    std::vector<InvariantBreak> breaks;
    for (const LedgerInvariant& inv : invariants) {
        InvariantBreak b = CheckInvariant(inv, db);
        if (!b.key.isEmpty()) breaks.push_back(b);
    }
    return breaks;
}

} // namespace

std::vector<InvariantBreak> CheckCostBreaks(QSqlDatabase db, qint64 sinceAutoId)
{
    return LedgerChecks(db).CostBreaks(sinceAutoId);
}

namespace {

// The lines CheckLedger and CheckCosts give: one a break, "" when none.
QString Report(const std::vector<InvariantBreak>& breaks)
{
    QStringList lines;
    for (const InvariantBreak& b : breaks) lines << QStringLiteral("%1 broken at %2: %3").arg(b.name, b.key, b.detail);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString CheckCosts(QSqlDatabase db, qint64 sinceAutoId)
{
    return Report(CheckCostBreaks(db, sinceAutoId));
}

qint64 LastMovementId(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(kLastMovementSql)) || !q.next()) return 0;
    return q.value(0).toLongLong();
}

InvariantBreak CheckInvariant(const LedgerInvariant& invariant, QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(invariant.sql))
        return {invariant.name, QStringLiteral("(statement failed)"), q.lastError().text()};
    if (!q.next()) return {invariant.name, QString(), QString()};
    QString key = q.value(0).toString();
    if (key.isEmpty()) key = QStringLiteral("(empty key)");
    return {invariant.name, key, q.value(1).toString()};
}

std::vector<InvariantBreak> CheckLedgerBreaks(QSqlDatabase db)
{
    return LedgerChecks(db).LedgerBreaks();
}

QString CheckLedger(QSqlDatabase db)
{
    return Report(CheckLedgerBreaks(db));
}

namespace {

QString SnapshotSql()
{
    return QStringLiteral(
        "select 'stock|' || P_ID || '|' || W_Name, sum(Part_SL)::text from Stock group by P_ID, W_Name"
        "  having sum(Part_SL) <> 0"
        " union all select 'lot|' || Auto_ID::text, coalesce(T_SL, 0)::text from StockChange"
        "  where Zt in (1, 2, 5, 8, 10, 12)"
        " union all select 'customer|' || C_ID, coalesce(C_Money, 0)::text from CustomerBasic"
        " union all select 'supplier|' || Provide_id, coalesce(Provide_Money, 0)::text from ProvideBasic"
        " union all select 'account|' || Settlement, je::text from Settlement_Balance"
        " union all select 'member|' || M_ID, coalesce(M_Money, 0)::text || ' / ' || coalesce(M_Integral, 0)::text"
        "  from Member"
        " union all select 'rows|StockChange', count(*)::text from StockChange"
        " union all select 'rows|PJ_CK', count(*)::text from PJ_CK"
        " union all select 'rows|PJ_RK', count(*)::text from PJ_RK"
        " union all select 'rows|KhFk', count(*)::text from KhFk"
        " union all select 'rows|GhsFk', count(*)::text from GhsFk"
        " union all select 'rows|Lot_Taken', count(*)::text from Lot_Taken");
}

// The snapshot out of a statement that ran (ok) or failed.
LedgerSnapshot SnapshotOf(QSqlQuery& q, bool ok)
{
    LedgerSnapshot s;
    if (!ok) {
        s.figures.insert(QStringLiteral("(snapshot failed)"), q.lastError().text());
        return s;
    }
    while (q.next()) s.figures.insert(q.value(0).toString(), q.value(1).toString());
    return s;
}

// Every invariant of `invariants` in one statement: per invariant that breaks, its index, key
// and detail, as CheckInvariant reads them.
QString AllInOneSql(const std::vector<LedgerInvariant>& invariants)
{
    QStringList parts;
    for (size_t i = 0; i < invariants.size(); ++i)
        parts << QStringLiteral("select %1 as n, (c%1.k)::text as k, (c%1.detail)::text as detail from (%2) c%1")
                     .arg(i)
                     .arg(invariants[i].sql);
    return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 1");
}

// Every invariant of LedgerInvariants() in one statement, as AllInOneSql asks them, but with the
// movement rows and their counts read once for all the invariants on them.
QString SharedLedgerSql()
{
    QMap<QString, QString> bodies;
    bodies.insert(QStringLiteral("stock_lots"), RuleCheckBody());
    bodies.insert(QStringLiteral("stock_ledger"), StockLedgerBody());
    bodies.insert(QStringLiteral("lot_received"), LotReceivedBody());
    bodies.insert(QStringLiteral("lot_skips"), LotSkipsBody());
    std::vector<LedgerInvariant> shared = LedgerInvariants();
    for (LedgerInvariant& inv : shared) {
        const QString body = bodies.value(inv.name);
        if (!body.isEmpty()) inv.sql = QStringLiteral("with ") + body;
    }
    return QStringLiteral("with ") + MovementCounts() + QLatin1Char(' ') + AllInOneSql(shared);
}

} // namespace

LedgerSnapshot TakeLedgerSnapshot(QSqlDatabase db)
{
    QSqlQuery q(db);
    const bool ok = q.exec(SnapshotSql());
    return SnapshotOf(q, ok);
}

struct LedgerChecks::Statements {
    explicit Statements(QSqlDatabase db) : ledger(db), costs(db), snapshot(db), last(db) {}
    QSqlQuery ledger, costs, snapshot, last;
    bool ledgerReady = false, costsReady = false, snapshotReady = false, lastReady = false;
};

LedgerChecks::LedgerChecks(QSqlDatabase db) : m_db(db), m_s(std::make_unique<Statements>(db)) {}

LedgerChecks::~LedgerChecks() = default;

namespace {

// Runs a statement prepared on its first use (`ready`); false when preparing or running failed.
bool RunPrepared(QSqlQuery& q, bool& ready, const QString& sql, const QVariantList& values = {})
{
    if (!ready) {
        q.setForwardOnly(true);
        if (!q.prepare(sql)) return false;
        ready = true;
    }
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    return q.exec();
}

// The breaks a statement of AllInOneSql returned.
std::vector<InvariantBreak> BreaksOf(QSqlQuery& q, const std::vector<LedgerInvariant>& invariants)
{
    std::vector<InvariantBreak> breaks;
    while (q.next()) {
        QString key = q.value(1).toString();
        if (key.isEmpty()) key = QStringLiteral("(empty key)");
        breaks.push_back({invariants.at(q.value(0).toULongLong()).name, key, q.value(2).toString()});
    }
    return breaks;
}

} // namespace

std::vector<InvariantBreak> LedgerChecks::LedgerBreaks()
{
    if (!RunPrepared(m_s->ledger, m_s->ledgerReady, SharedLedgerSql()))
        return EachBreaks(m_db, LedgerInvariants());
    return BreaksOf(m_s->ledger, LedgerInvariants());
}

QString LedgerChecks::Ledger()
{
    return Report(LedgerBreaks());
}

std::vector<InvariantBreak> LedgerChecks::CostBreaks(qint64 sinceAutoId)
{
    static const std::vector<LedgerInvariant> bound = CostInvariantsAfter(QStringLiteral(":since"));
    if (!m_s->costsReady) {
        m_s->costs.setForwardOnly(true);
        m_s->costsReady = m_s->costs.prepare(AllInOneSql(bound));
    }
    m_s->costs.bindValue(QStringLiteral(":since"), sinceAutoId);
    if (!m_s->costsReady || !m_s->costs.exec()) return EachBreaks(m_db, CostInvariants(sinceAutoId));
    return BreaksOf(m_s->costs, bound);
}

QString LedgerChecks::Costs(qint64 sinceAutoId)
{
    return Report(CostBreaks(sinceAutoId));
}

LedgerSnapshot LedgerChecks::Snapshot()
{
    const bool ok = RunPrepared(m_s->snapshot, m_s->snapshotReady, SnapshotSql());
    return SnapshotOf(m_s->snapshot, ok);
}

qint64 LedgerChecks::LastMovementId()
{
    if (!RunPrepared(m_s->last, m_s->lastReady, QString::fromLatin1(kLastMovementSql)) || !m_s->last.next()) return 0;
    return m_s->last.value(0).toLongLong();
}

QString LedgerSnapshot::DifferenceFrom(const LedgerSnapshot& before, int limit) const
{
    QStringList out;
    QStringList keys = before.figures.keys() + figures.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString& k : keys) {
        const QString a = before.figures.value(k, QStringLiteral("(none)"));
        const QString b = figures.value(k, QStringLiteral("(none)"));
        if (a == b) continue;
        if (out.size() >= limit) {
            out << QStringLiteral("...");
            break;
        }
        out << QStringLiteral("%1: %2 -> %3").arg(k, a, b);
    }
    return out.join(QStringLiteral("; "));
}

// ---- The money ledger ----------------------------------------------------------------------------

namespace {

// Goods kept in stock, with whether they are worth their lots (first in, first out) and their
// split-off units per base unit.
const char* kMoneyGoods =
    "g as (select P_ID, coalesce(P_Costing, '') = '先进先出法' as by_lots,"
    "  coalesce(P_Costing, '') = '加权平均法' as averaged, coalesce(PH_YN, 0) as PH_YN,"
    "  case when coalesce(Unit_Connec, 0) > 0 and trim(coalesce(P_A_Unit, '')) <> ''"
    "   and trim(P_A_Unit) <> trim(coalesce(P_Unit, '')) then Unit_Connec else 0 end as u from PartBasic"
    "  where coalesce(Kc_SP, 0) = 0)";

// A stored quantity x in base units, exactly: a goods counted in split-off units by its count.
QString Exact(const QString& x, const QString& u)
{
    return QStringLiteral("(%1 / (case when coalesce(%2, 0) > 0 then %2 else 1 end))").arg(Count(x, u), u);
}

long double Num(const QVariant& v) { return v.isNull() ? 0.0L : std::strtold(v.toString().toLatin1().constData(), nullptr); }

QString Fig(long double v) { return QString::number(double(v), 'f', 6); }

// A figure of at most four decimals in ten-thousandths, exactly: what the receipt's averaging
// works in (a stored quantity, a stock's cost, an amount).
qint64 Units(long double v) { return std::llround(v * 10000.0L); }

// num / den rounded half away from zero, as the program's decimals round. Binary fractions cannot
// tell a tie in the fifth decimal (4.97525) from a hair below it, and one cost rounded the other
// way carries its 0.0001 down every later line of the chain.
qint64 RoundedQuotient(__int128 num, __int128 den)
{
    if (den == 0) return 0;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 whole = num / den, rest = num % den;
    return qint64(whole + ((rest < 0 ? -rest : rest) * 2 >= den ? (num < 0 ? -1 : 1) : 0));
}

} // namespace

QString MoneyTotals::Text() const
{
    return QStringLiteral("worth %1 = in %2 - out %3 - undone %4 + reaverage %5 + negative_stock %6 + beyond_lots %7"
                          " + line_rounding %8 + unposted_reaverage %9 + uncarried %10; lots replaced by red reversals %11")
        .arg(Fig(worth), Fig(in), Fig(out), Fig(undone), Fig(reaverage), Fig(negativeStock), Fig(beyondLots),
             Fig(lineRounding), Fig(unpostedReaverage))
        .arg(Fig(uncarried), Fig(redReplacedLots));
}

struct MoneyLedger::Prepared {
    std::map<std::string, std::unique_ptr<QSqlQuery>> statements;
};

template <typename Sql>
QSqlQuery& MoneyLedger::Statement(const char* name, Sql sql) const
{
    std::unique_ptr<QSqlQuery>& q = m_prepared->statements[name];
    if (!q) {
        q = std::make_unique<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        q->prepare(sql()); // a statement that cannot be prepared fails when it runs, with the reason
    }
    return *q;
}

MoneyLedger::MoneyLedger(QSqlDatabase db) : m_prepared(std::make_shared<Prepared>()), m_db(db)
{
    m_pairs = Figures();
    m_rows = RowsAfter(0);
    for (const Pair& p : std::as_const(m_pairs)) m_totals.worth += p.Worth();
    m_last = LastSeenId();
    m_count = CountUpTo(m_last);
    m_numbered = NumberedUpTo();
    // What the rows there already say is where the run starts from.
    m_totals.in = m_totals.worth;
}

qint64 MoneyLedger::LastSeenId() const
{
    // Rows a red reversal took away are kept in the archive under their numbers, which can be the
    // newest ones.
    QSqlQuery& q = Statement("last_seen", [] {
        return QStringLiteral("select greatest((select coalesce(max(Auto_ID), 0) from StockChange),"
                              " (select coalesce(max(Auto_ID), 0) from Del_StockChange))");
    });
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

qint64 MoneyLedger::NumberedUpTo() const
{
    QSqlQuery& q = Statement("numbered", [] {
        return QStringLiteral("select coalesce(s.last_value, 0) from pg_sequences s"
                              " where s.schemaname || '.' || s.sequencename = pg_get_serial_sequence('stockchange', 'auto_id')");
    });
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

qint64 MoneyLedger::CountUpTo(qint64 id) const
{
    QSqlQuery& q = Statement("count", [] { return QStringLiteral("select count(*) from StockChange where Auto_ID <= :id"); });
    q.bindValue(QStringLiteral(":id"), id);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

QMap<QString, MoneyLedger::Pair> MoneyLedger::Figures() const
{
    QMap<QString, Pair> out;
    QSqlQuery& q = Statement("figures", [] {
        return QStringLiteral(
            "with %1,"
            " lp as (select Auto_ID, P_ID, W_Name, T_SL, %2 as price from StockChange"
            "   where Zt in (1, 2, 5, 8, 10, 12) and coalesce(wx_zt, 0) <> 1),"
            " lots as (select lp.P_ID, lp.W_Name, sum(%3) as q, sum(%3 * lp.price) as w from lp"
            "   join g on g.P_ID = lp.P_ID and g.by_lots group by lp.P_ID, lp.W_Name),"
            " s as (select P_ID, W_Name, sum(Part_SL) as sl, max(Part_CB) as cb from Stock group by P_ID, W_Name)"
            " select coalesce(s.P_ID, lots.P_ID) || '|' || coalesce(s.W_Name, lots.W_Name), g.by_lots,"
            "  %4, coalesce(s.cb, 0), coalesce(lots.q, 0), coalesce(lots.w, 0), coalesce(s.sl, 0)"
            " from s full join lots on lots.P_ID = s.P_ID and lots.W_Name = s.W_Name"
            " join g on g.P_ID = coalesce(s.P_ID, lots.P_ID)")
            .arg(QString::fromUtf8(kMoneyGoods), StockLots::LotPriceSql(),
                 Exact(QStringLiteral("lp.T_SL"), QStringLiteral("g.u")),
                 Exact(QStringLiteral("coalesce(s.sl, 0)"), QStringLiteral("g.u")));
    });
    if (!q.exec()) {
        out.insert(QStringLiteral("(figures failed) ") + q.lastError().text(), Pair());
        return out;
    }
    while (q.next()) {
        Pair p;
        p.byLots = q.value(1).toBool();
        p.S = Num(q.value(2));
        p.C = Num(q.value(3));
        p.lots = Num(q.value(4));
        p.lotWorth = Num(q.value(5));
        p.stored = Num(q.value(6));
        out.insert(q.value(0).toString(), p);
    }
    return out;
}

// A movement kind's direction for the money ledger: +1 what comes in, -1 what goes out.
static int DirectionOf(int zt)
{
    return QList<int>{1, 2, 5, 8, 10, 12, 13}.contains(zt) ? 1 : -1;
}

// The row that stands for a read that failed, so the ledger reports it instead of passing.
static MoneyLedger::Row FailedRow(const QString& what, const QSqlQuery& q)
{
    MoneyLedger::Row bad;
    bad.key = what + q.lastError().text();
    return bad;
}

QMap<qint64, MoneyLedger::Row> MoneyLedger::RowsAfter(qint64 since, const QStringList& pairs) const
{
    QMap<qint64, Row> out;
    // Of every pair: one statement prepared once, the first row's number bound; of some: a
    // statement of its own.
    std::optional<QSqlQuery> own;
    const auto sql = [&pairs] {
        return QStringLiteral(
            "with %1,"
            " lp as (select Auto_ID, %2 as price from StockChange where Zt in (1, 2, 5, 8, 10, 12)"
            "   and (Auto_ID > %3 or Auto_ID in (select x.Lot_ID from Lot_Taken x where x.Auto_ID > %3))),"
            " tk as (select x.Auto_ID, sum(%4) as took, sum(%4 * lp.price) as worth, count(*) as takes from Lot_Taken x"
            "   join StockChange m on m.Auto_ID = x.Auto_ID join g on g.P_ID = m.P_ID"
            "   join lp on lp.Auto_ID = x.Lot_ID where x.Auto_ID > %3 group by x.Auto_ID)"
            " select m.Auto_ID, m.P_ID || '|' || m.W_Name, m.Zt, g.by_lots, %5 as n,"
            "  coalesce(m.Cb, 0) * abs(coalesce(m.Sl, 0)), round(coalesce(m.Dj, 0) * abs(coalesce(m.Sl, 0))"
            "   * coalesce(m.dzl, 1), 2), %5 * lp.price, tk.worth, tk.took, abs(coalesce(m.Sl, 0)), coalesce(tk.takes, 0), g.PH_YN,"
            "  case when g.by_lots and m.Zt in (3, 4, 6, 7, 9, 11, 14) then coalesce("
            "   (select %2 from StockChange where StockChange.P_ID = m.P_ID and StockChange.W_Name = m.W_Name"
            "     and StockChange.Zt in (1, 2, 5, 8, 10, 12) and StockChange.Dj is not null"
            "     and StockChange.Auto_ID < m.Auto_ID order by StockChange.Auto_ID desc limit 1),"
            "   (select s.Part_CB from Stock s where s.P_ID = m.P_ID and s.W_Name = m.W_Name),"
            "   (select %2 from StockChange where StockChange.P_ID = m.P_ID"
            "     and StockChange.Zt in (1, 2, 5, 8, 10, 12) and StockChange.Dj is not null"
            "     and StockChange.Auto_ID < m.Auto_ID order by StockChange.Auto_ID desc limit 1),"
            "   (select b.Lately_PurchasePrice from PartBasic b where b.P_ID = m.P_ID), 0) end, coalesce(m.KC_sl, 0), g.u"
            " from StockChange m join g on g.P_ID = m.P_ID left join lp on lp.Auto_ID = m.Auto_ID"
            " left join tk on tk.Auto_ID = m.Auto_ID"
            " where m.Auto_ID > %3 and coalesce(m.wx_zt, 0) <> 1%6 order by m.Auto_ID")
            .arg(QString::fromUtf8(kMoneyGoods), StockLots::LotPriceSql(), QStringLiteral(":since"),
                 Exact(QStringLiteral("x.SL"), QStringLiteral("g.u")),
                 Exact(QStringLiteral("abs(coalesce(m.Unit_SL, 0))"), QStringLiteral("g.u")),
                 pairs.isEmpty() ? QString()
                                 : QStringLiteral(" and m.P_ID || '|' || m.W_Name = any(cast(:pairs as varchar[]))"));
    };
    if (!pairs.isEmpty()) {
        own.emplace(m_db);
        own->prepare(sql());
    }
    QSqlQuery& q = pairs.isEmpty() ? Statement("rows_after", sql) : *own;
    q.bindValue(QStringLiteral(":since"), since);
    if (!pairs.isEmpty()) {
        QStringList quoted;
        for (QString p : pairs) quoted << QLatin1Char('"') + p.replace(QLatin1Char('"'), QStringLiteral("\\\"")) + QLatin1Char('"');
        q.bindValue(QStringLiteral(":pairs"), QString(QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}')));
    }
    if (!q.exec()) {
        out.insert(-1, FailedRow(QStringLiteral("(rows failed) "), q));
        return out;
    }
    while (q.next()) {
        Row r;
        r.key = q.value(1).toString();
        r.zt = q.value(2).toInt();
        r.dir = DirectionOf(r.zt);
        r.byLots = q.value(3).toBool();
        r.n = Num(q.value(4));
        r.atCost = Num(q.value(5));
        r.bought = Num(q.value(6));
        r.lotWorth = Num(q.value(7));
        r.takes = Num(q.value(8));
        r.took = Num(q.value(9));
        r.sl = Num(q.value(10));
        r.takeCount = q.value(11).toInt();
        r.phYn = q.value(12).toInt() != 0;
        r.lkc = Num(q.value(13));
        r.kcSl = Num(q.value(14));
        r.u = q.value(15).toInt();
        out.insert(q.value(0).toLongLong(), r);
    }
    return out;
}

QMap<qint64, MoneyLedger::Row> MoneyLedger::ArchivedAfter(qint64 since) const
{
    // Rows a step wrote and took away again (a posting un-posted at once), as the archive keeps
    // them; goods by lots are left out: their lots and takes came and went with them.
    QMap<qint64, Row> out;
    QSqlQuery& q = Statement("archived_after", [] {
        return QStringLiteral(
            "with %1 select m.Auto_ID, m.P_ID || '|' || m.W_Name, m.Zt, %2 as n,"
            "  coalesce(m.Cb, 0) * abs(coalesce(m.Sl, 0)), round(coalesce(m.Dj, 0) * abs(coalesce(m.Sl, 0))"
            "   * coalesce(m.dzl, 1), 2), abs(coalesce(m.Sl, 0)), coalesce(m.KC_sl, 0), g.u"
            " from Del_StockChange m join g on g.P_ID = m.P_ID and not g.by_lots"
            " where m.Auto_ID > %3 and coalesce(m.wx_zt, 0) <> 1"
            "  and not exists (select 1 from StockChange c where c.Auto_ID = m.Auto_ID) order by m.Auto_ID")
            .arg(QString::fromUtf8(kMoneyGoods), Exact(QStringLiteral("abs(coalesce(m.Unit_SL, 0))"), QStringLiteral("g.u")),
                 QStringLiteral(":since"));
    });
    q.bindValue(QStringLiteral(":since"), since);
    if (!q.exec()) {
        out.insert(-1, FailedRow(QStringLiteral("(archive failed) "), q));
        return out;
    }
    while (q.next()) {
        Row r;
        r.key = q.value(1).toString();
        r.zt = q.value(2).toInt();
        r.dir = DirectionOf(r.zt);
        r.n = Num(q.value(3));
        r.atCost = Num(q.value(4));
        r.bought = Num(q.value(5));
        r.sl = Num(q.value(6));
        r.kcSl = Num(q.value(7));
        r.u = q.value(8).toInt();
        out.insert(q.value(0).toLongLong(), r);
    }
    return out;
}

std::vector<InvariantBreak> MoneyLedger::StepBreaks(bool undone)
{
    std::vector<InvariantBreak> breaks;
    const QMap<QString, Pair> after = Figures();
    // Rows that the step wrote and took away again without a trace (a posting un-posted or deleted
    // at once) used numbers past every row there is or was archived.
    const qint64 numbered = NumberedUpTo();
    const bool vanished = undone || (numbered > m_numbered && numbered > LastSeenId());
    m_numbered = numbered;
    const QMap<qint64, Row> written = RowsAfter(m_last);
    const QMap<qint64, Row> transient = ArchivedAfter(m_last);
    if (transient.contains(-1)) return {{QStringLiteral("money"), transient.value(-1).key, QString()}};
    QMap<qint64, Row> added = written;
    for (auto it = transient.cbegin(); it != transient.cend(); ++it) added.insert(it.key(), it.value());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.key().startsWith(QLatin1Char('('))) return {{QStringLiteral("money"), it.key(), QString()}};
    if (added.contains(-1)) return {{QStringLiteral("money"), added.value(-1).key, QString()}};

    // Rows an un-posting or a deletion took away.
    QList<qint64> removed;
    {
        if (CountUpTo(m_last) != m_count) {
            QSet<qint64> there;
            QSqlQuery& q = Statement("there", [] { return QStringLiteral("select Auto_ID from StockChange where Auto_ID <= :id"); });
            q.bindValue(QStringLiteral(":id"), m_last);
            q.exec();
            while (q.next()) there.insert(q.value(0).toLongLong());
            for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
                if (!there.contains(it.key())) removed << it.key();
        }
    }

    struct Flow {
        long double in = 0, out = 0, undone = 0, exact = 0, bound = 0;
        long double lots = 0, beyond = 0; // goods by lots: what their lots and the stock beyond them moved
        bool lotsRemoved = false;
        bool transient = false; // rows the step wrote and took away again are in the archive
        bool reworth = false;   // averaged goods whose rows were taken away as they moved
        bool reworthSplit = false; // and counted in split-off units
        long double removedQty = 0; // what those rows of earlier steps had brought into the stock
        std::optional<qint64> average; // the step's last receipt row's average, in ten-thousandths (none to check)
        long double exactAverage = 0;  // and before its rounding
        QStringList named;
    };
    QMap<QString, Flow> flows;
    QSet<QString> keys;
    for (auto it = after.cbegin(); it != after.cend(); ++it) keys.insert(it.key());
    for (auto it = m_pairs.cbegin(); it != m_pairs.cend(); ++it) keys.insert(it.key());

    // Receipts of averaged goods re-average the stock's cost, one row after the other.
    QMap<QString, qint64> running; // the stock's cost before the next receipt row, in ten-thousandths
    QSet<QString> averaged;
    {
        QSqlQuery& q = Statement("averaged", [] {
            return QStringLiteral("select P_ID from PartBasic where coalesce(P_Costing, '') = '加权平均法'");
        });
        q.exec();
        while (q.next()) averaged.insert(q.value(0).toString());
    }
    QList<std::pair<Row, bool>> leaving; // and whether the step wrote it before taking it away
    for (qint64 id : std::as_const(removed)) leaving << std::make_pair(m_rows.value(id), false);
    for (const Row& r : transient) leaving << std::make_pair(r, true);
    for (const auto& [r, ownRow] : std::as_const(leaving)) {
        Flow& f = flows[r.key];
        // At the stock's cost when it is taken away: an earlier document's before this step's
        // posting (an un-posted sheet posted again), the step's own after it.
        const long double cost = ownRow ? after.value(r.key).C : m_pairs.value(r.key).C;
        if (ownRow) f.transient = true;
        // Taken away: what came in leaves, what went out comes back, each as it moved: averaged
        // goods with the worth the row moved (a receipt its amount, any other row its cost), the
        // stock's cost becoming what the worth left gives; other goods at the stock's cost.
        if (!r.byLots && averaged.contains(r.key.section(QLatin1Char('|'), 0, 0))) {
            f.undone += r.dir * (r.zt == 1 || r.zt == 2 ? r.bought : r.atCost);
            f.reworth = true;
            if (r.u > 0) f.reworthSplit = true;
            if (!ownRow) f.removedQty += r.dir * r.n;
        } else if (!r.byLots) {
            f.undone += r.dir * r.n * cost;
        } else if (r.dir > 0 && r.zt != 13) {
            f.undone += r.lotWorth;
            f.lots -= r.lotWorth;
            f.lotsRemoved = true;
        } else if (r.dir > 0) {
            f.undone += r.atCost;
            f.beyond -= r.atCost;
        } else {
            f.undone -= r.takes + (r.n - r.took) * r.lkc;
            f.lots += r.takes;
            f.beyond += (r.n - r.took) * r.lkc;
        }
    }
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        const Row& r = it.value();
        const Pair b = m_pairs.value(r.key);
        Flow& f = flows[r.key];
        if (r.byLots) {
            // A lot comes in at its price; an out-going row takes its lots' worth, and what no lot
            // carried at the last known cost (StockLots::LastKnownCost); a bundle's product comes
            // in as no lot at its cost.
            long double v;
            if (r.dir > 0 && r.zt != 13) {
                v = r.lotWorth;
                f.in += v;
                f.lots += v;
            } else if (r.dir > 0) {
                v = r.atCost;
                f.in += v;
                f.beyond += v;
            } else {
                v = r.takes + (r.n - r.took) * r.lkc;
                f.out += v;
                f.lots -= r.takes;
                f.beyond -= (r.n - r.took) * r.lkc;
            }
            // The cost the row records is what moved: a goods by batch taken from the lot chosen
            // for it, and a loss, too (the lot's cost goes with it); an overflow records the price
            // entered for its lot.
            const long double slack = 0.00005L * r.sl + 0.0001L * (r.takeCount + 1) + 1e-9L;
            if (r.zt == 10 || std::fabs(r.atCost - v) <= slack) continue;
            breaks.push_back({QStringLiteral("money_cost"), QString::number(it.key()),
                              QStringLiteral("row of %1 (kind %2) costs %3, moved %4 (%5 taken from lots worth %6,"
                                             " %7 from none at %8)")
                                  .arg(r.key).arg(r.zt)
                                  .arg(Fig(r.atCost), Fig(v), Fig(r.took), Fig(r.takes), Fig(r.n - r.took), Fig(r.lkc))});
            continue;
        }
        if (r.dir > 0 && (r.zt == 1 || r.zt == 2)) {
            f.in += r.bought;
            if (!averaged.contains(r.key.section(QLatin1Char('|'), 0, 0))) continue;
            // The rule works on the stored quantities (four decimals), row after row: the stock
            // before the row and after it (KC_sl), in the program's decimals (ten-thousandths).
            const qint64 c0 = running.contains(r.key) ? running[r.key] : Units(b.C);
            const qint64 s1 = Units(r.kcSl);
            const qint64 s0 = r.u > 0 ? RoundedQuotient(__int128(std::llround(r.kcSl * r.u) - std::llround(r.n * r.u)) * 10000, r.u)
                                      : s1 - Units(r.n);
            const qint64 q = s1 - s0;
            // ReceiptPosting: (|S|·C to four decimals + |amount|) / (|S| + q), to four decimals.
            const qint64 weighed = RoundedQuotient(__int128(std::llabs(s0)) * c0, 10000);
            const qint64 total = std::llabs(s0) + std::llabs(q);
            const qint64 rounded = RoundedQuotient(__int128(weighed + Units(r.bought)) * 10000, total);
            const long double exactCost = total == 0 ? 0 : (long double)(weighed + Units(r.bought)) / total;
            const long double s0r = s0 / 10000.0L, c0v = c0 / 10000.0L, s1v = s1 / 10000.0L;
            // Below zero the rule weighs the stock by |S|: what is below zero is revalued.
            if (s0 < 0) f.exact += s1v * exactCost - s0r * c0v - r.bought;
            // The worth counts a goods in split-off units by its count, the rule by the stored
            // quantity: they differ by less than 0.00005 each.
            f.bound += std::fabs(s1v) * 0.00005L + (s0 < 0 ? 0 : 0.00005L) + (s0 == 0 ? 0.005L : 0.0L) +
                       (r.u > 0 ? 0.00005L * (std::fabs(c0v) + std::fabs(rounded / 10000.0L)) : 0.0L);
            f.named << QStringLiteral("reaverage");
            // A stock row the receipt makes takes the line's price (NewStockRowCost), which its row
            // records, not what the amount over the quantity gives; a row there at 0 averages.
            const bool newRow = s0 == 0 && !running.contains(r.key) && !m_pairs.contains(r.key);
            running[r.key] = newRow && r.n != 0 ? Units(r.atCost / r.n) : rounded;
            // The stock's cost after the step must be that average to four decimals, as the last
            // row's line rounded it (a new stock row takes the line's price instead, see
            // NewStockRowCost).
            f.average = s0 == 0 ? std::optional<qint64>() : rounded;
            f.exactAverage = exactCost;
            continue;
        }
        const bool atStockCost = r.zt == 9 || r.zt == 10;
        const long double v = atStockCost ? r.n * after.value(r.key).C : r.atCost;
        (r.dir > 0 ? f.in : f.out) += v;
        if (!atStockCost) f.bound += 0.00005L * r.sl + 0.0001L;
        // A transfer into weighted-average goods averages what came in into the target's stock,
        // whose worth is then carried at a unit's cost to four decimals; the average is worked out
        // on the quantities in four decimals, so a goods in split-off units (a count of a sixth, say)
        // is weighed as the receipt's rule weighs it.
        if (r.zt == 8 && averaged.contains(r.key.section(QLatin1Char('|'), 0, 0)))
            f.bound += std::fabs(r.kcSl) * 0.00005L +
                       (r.u > 0 ? 0.00005L * (std::fabs(m_pairs.value(r.key).C) + std::fabs(after.value(r.key).C)) : 0.0L);
    }

    for (const QString& key : std::as_const(keys)) {
        const Pair b = m_pairs.value(key), a = after.value(key);
        const Flow f = flows.value(key);
        const long double delta = a.Worth() - b.Worth();
        const QString figures = QStringLiteral("worth %1 -> %2 (S %3 -> %4, Part_CB %5 -> %6, lots %7 -> %8 worth %9 -> %10),"
                                               " in %11 out %12 undone %13")
                                    .arg(Fig(b.Worth()), Fig(a.Worth()), Fig(b.S), Fig(a.S), Fig(b.C), Fig(a.C),
                                         Fig(b.lots), Fig(a.lots), Fig(b.lotWorth))
                                    .arg(Fig(a.lotWorth), Fig(f.in), Fig(f.out), Fig(f.undone));
        if (a.byLots || b.byLots) {
            // The lots' worth moves by exactly what came into them and what was taken from them; the
            // stock no lot carries is revalued as its cost changes (beyond_lots).
            long double lotsRest = (a.lotWorth - b.lotWorth) - f.lots;
            // A red reversal takes away a lot that out-going rows had taken from: what they took is
            // charged to the other lots instead (DocumentReversal::ReplaceLeavingLots), at their prices.
            if (f.lotsRemoved) {
                m_totals.redReplacedLots += lotsRest;
                lotsRest = 0;
            }
            if (std::fabs(lotsRest) > 1e-7L) {
                breaks.push_back({QStringLiteral("money"), key,
                                  figures + QStringLiteral(", the lots moved %1 unexplained").arg(Fig(lotsRest))});
                continue;
            }
            const long double beyond = (delta - (a.lotWorth - b.lotWorth)) - f.beyond;
            m_totals.beyondLots += beyond;
        } else {
            long double exact = f.exact, unposted = 0, repostBound = 0;
            // A receipt un-posted at once (seen only when its rows are gone without a trace; a red
            // reversal's are in its archive) leaves the stock's cost where its averaging and the
            // un-posting's re-costing (DocumentReversal::CorrectStock) put it: S × ΔPart_CB. But
            // where the step also took away rows of an earlier document (an un-posted sheet posted
            // again and reversed at once), the re-costing of those is their worth, counted in
            // `undone` already: what is left of the receipt is its rounding.
            if (vanished && !f.transient) {
                if (a.S <= 0 || !f.reworth) unposted = a.S * (a.C - b.C);
                else repostBound = std::fabs(a.S) * 0.0001L;
            }
            // (Nor when rows taken away in the step moved the cost the receipt averaged from.)
            if (f.average && !vanished && !f.transient && !f.reworth && Units(a.C) != *f.average) {
                breaks.push_back({QStringLiteral("money"), key,
                                  figures + QStringLiteral(", Part_CB is not %1, the average %2 to four decimals")
                                                .arg(QString::number(double(*f.average / 10000.0L), 'f', 4),
                                                     QString::number(double(f.exactAverage), 'f', 8))});
                continue;
            }
            long double rest = delta - (f.in - f.out - f.undone) - exact - unposted;
            // The worth left is carried at a unit's cost to four decimals, worked out on the stored
            // quantities (a goods in split-off units: its count to four decimals); a stock left that
            // cannot carry it (nothing left keeps its cost, a worth below nothing costs nothing)
            // leaves the rest uncarried.
            const long double bound =
                f.bound + repostBound + (f.reworth ? std::max(std::fabs(a.S), std::fabs(b.S)) * 0.00005L : 0) +
                (f.reworthSplit ? 0.00005L * (std::fabs(a.C) + std::fabs(b.C)) : 0);
            // Earlier rows are taken away before the step posts anything again (an un-posted sheet
            // posted again): the stock left then is what can carry it.
            const long double leftQty = b.S - f.removedQty, leftWorth = b.Worth() - f.undone;
            const bool cannotCarry =
                f.reworth && (a.S <= 0 || leftQty <= 1e-9L || leftWorth < 0 ||
                              (a.C == 0 && b.Worth() + f.in - f.out - f.undone + exact < 0));
            if (cannotCarry) {
                m_totals.uncarried += rest;
                rest = 0;
            } else if (std::fabs(rest) > bound + 1e-9L) {
                breaks.push_back({QStringLiteral("money"), key,
                                  figures + QStringLiteral(", negative_stock %1 + unposted_reaverage %2, unexplained %3"
                                                           " beyond the rounding bound %4")
                                                .arg(Fig(exact), Fig(unposted), Fig(rest), Fig(bound))});
                continue;
            }
            m_totals.unpostedReaverage += unposted;
            m_totals.negativeStock += exact;
            (f.named.contains(QStringLiteral("reaverage")) ? m_totals.reaverage : m_totals.lineRounding) += rest;
        }
        m_totals.in += f.in;
        m_totals.out += f.out;
        m_totals.undone += f.undone;
        m_totals.worth += delta;
    }
    // Moves on, whatever was found: the next step is checked from here.
    m_pairs = after;
    for (qint64 id : std::as_const(removed)) m_rows.remove(id);
    for (auto it = written.cbegin(); it != written.cend(); ++it) m_rows.insert(it.key(), it.value());
    // A red reversal that took a lot away charged what rows had taken from it to other lots: their
    // takes are read again.
    QStringList relotted;
    for (auto it = flows.cbegin(); it != flows.cend(); ++it)
        if (it->lotsRemoved) relotted << it.key();
    if (!relotted.isEmpty()) {
        const QMap<qint64, Row> again = RowsAfter(0, relotted);
        for (auto it = again.cbegin(); it != again.cend(); ++it)
            if (m_rows.contains(it.key())) m_rows.insert(it.key(), it.value());
    }
    m_last = LastSeenId();
    m_count = CountUpTo(m_last);
    return breaks;
}

QString MoneyLedger::Step(bool undone)
{
    QStringList lines;
    for (const InvariantBreak& b : StepBreaks(undone)) lines << QStringLiteral("%1 broken at %2: %3").arg(b.name, b.key, b.detail);
    return lines.join(QLatin1Char('\n'));
}

} // namespace yytest
