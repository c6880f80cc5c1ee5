#include "tests/harness/LedgerInvariants.h"

#include "core/stock/StockLots.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace yytest {

namespace {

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

QString StockLedgerSql()
{
    return QStringLiteral(
               "with %1, ledger as (select P_ID, W_Name,"
               "   sum(case when Zt in (1, 2, 5, 8, 10, 12, 13) then n else -n end) as q from mv group by P_ID, W_Name),"
               " held as (select s.P_ID, s.W_Name, %2 as q from (select P_ID, W_Name, sum(Part_SL) as q from Stock"
               "   group by P_ID, W_Name) s left join g on g.P_ID = s.P_ID)"
               " select coalesce(h.P_ID, l.P_ID) || '|' || coalesce(h.W_Name, l.W_Name) as k,"
               " 'Part_SL ' || coalesce(h.q, 0)::text || ' movements ' || coalesce(l.q, 0)::text as detail"
               " from held h full join ledger l on l.P_ID = h.P_ID and l.W_Name = h.W_Name"
               " where coalesce(h.q, 0) <> coalesce(l.q, 0) order by 1 limit 1")
        .arg(MovementCounts(), Count(QStringLiteral("s.q"), QStringLiteral("g.u")));
}

QString RuleCheckSql()
{
    return QStringLiteral("select r.P_ID || '|' || r.W_Name as k,"
                          " 'Part_SL ' || r.stock::text || ' lots and unplaced explain ' || r.explained::text"
                          " as detail from (%1) r where r.stock <> r.explained order by 1 limit 1")
        .arg(StockLotsRuleSql());
}

QString LotReceivedSql()
{
    return QStringLiteral("with %1 select mv.Auto_ID::text as k,"
                          " 'lot ' || mv.id || ' ' || mv.P_ID || '|' || mv.W_Name || ' holds ' || mv.t::text"
                          " || ' of ' || mv.n::text as detail"
                          " from mv where mv.Zt in (1, 2, 5, 8, 10, 12) and mv.t > mv.n order by mv.Auto_ID limit 1")
        .arg(MovementCounts());
}

// An out-going row of goods that take from lots (first in, first out, or by batch; the others take
// from none) takes from no lot only what no lot could give: where its goods had no lot in the
// warehouse at that moment (of its batch, for goods kept by batch), or out of the stock that no lot
// carried then (StockLots.h, "Stock beyond the lots"). That stock, before a row, is what the rows
// before it say: what came in as no lot (kind 13) less what earlier rows took from no lot, which is
// Part_SL less the lots as the stock = lots rule keeps them. A row can also not take more from lots
// than it moved.
QString LotSkipsSql()
{
    return QStringLiteral(
               "with %1,"
               " r as (select mv.*, mv.n - mv.took as skipped,"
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
               " order by r.Auto_ID limit 1")
        .arg(MovementCounts());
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
QString StockLotsRuleSql()
{
    return QStringLiteral(
               "with %1, l as (select P_ID, W_Name,"
               "   sum(case when Zt in (1, 2, 5, 8, 10, 12) then t when Zt = 13 then n"
               "            else -(n - coalesce(took, 0)) end) as q from mv group by P_ID, W_Name),"
               " s as (select s.P_ID, s.W_Name, %2 as q from (select P_ID, W_Name, sum(Part_SL) as q from Stock"
               "   group by P_ID, W_Name) s left join g on g.P_ID = s.P_ID)"
               " select coalesce(s.P_ID, l.P_ID) as P_ID, coalesce(s.W_Name, l.W_Name) as W_Name,"
               "  coalesce(s.q, 0) as stock, coalesce(l.q, 0) as explained"
               " from s full join l on l.P_ID = s.P_ID and l.W_Name = s.W_Name")
        .arg(MovementCounts(), Count(QStringLiteral("s.q"), QStringLiteral("g.u")));
}

const std::vector<LedgerInvariant>& LedgerInvariants()
{
    static const std::vector<LedgerInvariant> all{
        {QStringLiteral("stock_lots"), RuleCheckSql()},
        {QStringLiteral("stock_ledger"), StockLedgerSql()},
        {QStringLiteral("lot_received"), LotReceivedSql()},
        {QStringLiteral("lot_takes"), LotTakesSql()},
        {QStringLiteral("lot_skips"), LotSkipsSql()},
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

const std::vector<LedgerInvariant> CostInvariants(qint64 sinceAutoId)
{
    const QString since = QString::number(sinceAutoId);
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
            " where m.Auto_ID > %3 and m.Zt in (3, 4, 6, 7) and g.fifo and g.PH_YN = 0 and coalesce(m.wx_zt, 0) <> 1"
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

std::vector<InvariantBreak> CheckCostBreaks(QSqlDatabase db, qint64 sinceAutoId)
{
    std::vector<InvariantBreak> breaks;
    for (const LedgerInvariant& inv : CostInvariants(sinceAutoId)) {
        InvariantBreak b = CheckInvariant(inv, db);
        if (!b.key.isEmpty()) breaks.push_back(b);
    }
    return breaks;
}

QString CheckCosts(QSqlDatabase db, qint64 sinceAutoId)
{
    QStringList lines;
    for (const InvariantBreak& b : CheckCostBreaks(db, sinceAutoId))
        lines << QStringLiteral("%1 broken at %2: %3").arg(b.name, b.key, b.detail);
    return lines.join(QLatin1Char('\n'));
}

qint64 LastMovementId(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select coalesce(max(Auto_ID), 0) from StockChange")) || !q.next()) return 0;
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
    std::vector<InvariantBreak> breaks;
    for (const LedgerInvariant& inv : LedgerInvariants()) {
        InvariantBreak b = CheckInvariant(inv, db);
        if (!b.key.isEmpty()) breaks.push_back(b);
    }
    return breaks;
}

QString CheckLedger(QSqlDatabase db)
{
    QStringList lines;
    for (const InvariantBreak& b : CheckLedgerBreaks(db))
        lines << QStringLiteral("%1 broken at %2: %3").arg(b.name, b.key, b.detail);
    return lines.join(QLatin1Char('\n'));
}

LedgerSnapshot TakeLedgerSnapshot(QSqlDatabase db)
{
    LedgerSnapshot s;
    QSqlQuery q(db);
    const QString sql = QStringLiteral(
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
    if (!q.exec(sql)) {
        s.figures.insert(QStringLiteral("(snapshot failed)"), q.lastError().text());
        return s;
    }
    while (q.next()) s.figures.insert(q.value(0).toString(), q.value(1).toString());
    return s;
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

} // namespace yytest
