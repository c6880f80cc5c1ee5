#include "tests/harness/LedgerInvariants.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace yytest {

namespace {

// A movement row's base quantity, positive, and its direction by kind: kinds 1, 2, 5, 8, 10, 12, 13
// bring goods in, every other kind takes them out. A repair order's service lines (wx_zt 1) move no
// goods.
const char* kMoves =
    " from StockChange m where coalesce(m.wx_zt, 0) <> 1";
const char* kSignedQty =
    "case when m.Zt in (1, 2, 5, 8, 10, 12, 13) then 1 else -1 end * abs(coalesce(m.Unit_SL, 0))";

QString StockLedgerSql()
{
    return QStringLiteral(
               "with ledger as (select m.P_ID, m.W_Name, sum(%1) as q %2 group by m.P_ID, m.W_Name),"
               " held as (select P_ID, W_Name, sum(Part_SL) as q from Stock group by P_ID, W_Name)"
               " select coalesce(h.P_ID, l.P_ID) || '|' || coalesce(h.W_Name, l.W_Name) as k,"
               " 'Part_SL ' || coalesce(h.q, 0)::text || ' movements ' || coalesce(l.q, 0)::text as detail"
               " from held h full join ledger l on l.P_ID = h.P_ID and l.W_Name = h.W_Name"
               " where coalesce(h.q, 0) <> coalesce(l.q, 0) order by 1 limit 1")
        .arg(QLatin1String(kSignedQty), QLatin1String(kMoves));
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
    return QStringLiteral("select m.Auto_ID::text as k,"
                          " 'lot ' || m.id || ' ' || m.P_ID || '|' || m.W_Name || ' holds ' || m.T_SL::text"
                          " || ' of ' || abs(coalesce(m.Unit_SL, 0))::text as detail"
                          " from StockChange m where m.Zt in (1, 2, 5, 8, 10, 12)"
                          " and coalesce(m.T_SL, 0) > abs(coalesce(m.Unit_SL, 0)) order by m.Auto_ID limit 1");
}

// What an out-going row took from lots (Lot_SL) is what its takes (Lot_Taken) say, and every take
// names a row and a lot that exist. Rows without takes count 0 on both sides.
QString LotTakesSql()
{
    return QStringLiteral(
        "with t as (select Auto_ID, sum(SL) as q from Lot_Taken group by Auto_ID)"
        " select k, detail from ("
        "  select m.Auto_ID::text as k, 'row ' || m.id || ' Lot_SL ' || coalesce(m.Lot_SL, 0)::text || ' takes '"
        "   || coalesce(t.q, 0)::text as detail from StockChange m left join t on t.Auto_ID = m.Auto_ID"
        "   where m.Zt in (3, 4, 6, 7, 9, 11, 14) and t.Auto_ID is not null and coalesce(m.Lot_SL, 0) <> t.q"
        "  union all select x.Auto_ID::text, 'take of a missing row, lot ' || x.Lot_ID::text from Lot_Taken x"
        "   where not exists (select 1 from StockChange m where m.Auto_ID = x.Auto_ID)"
        "  union all select x.Auto_ID::text, 'take of missing lot ' || x.Lot_ID::text from Lot_Taken x"
        "   where not exists (select 1 from StockChange m where m.Auto_ID = x.Lot_ID)"
        " ) b order by 1 limit 1");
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

// The stock = lots rule. Per goods and warehouse:
//
//     Part_SL = Σ T_SL of its lots (kinds 1, 2, 5, 8, 10, 12)
//             + Σ the base quantity of its bundle-in rows (kind 13: goods that arrive as no lot)
//             − Σ (base quantity − Lot_SL) of its out-going rows
//
// An out-going row took Lot_SL from lots (what lots gave plus what a lot was charged below zero);
// the rest of its base quantity is what no lot carried: goods not consumed from lots (costed by
// average without batches, Lot_SL 0) or the part beyond the lots when no lot of the goods was there
// (`unplaced`). Every movement that moves Part_SL moves the lots by the same quantity or documents the
// difference on its own row, so the two sides stay equal after every posting and every reversal.
QString StockLotsRuleSql()
{
    return QStringLiteral(
               "with l as (select m.P_ID, m.W_Name,"
               "   sum(case when m.Zt in (1, 2, 5, 8, 10, 12) then coalesce(m.T_SL, 0)"
               "            when m.Zt = 13 then abs(coalesce(m.Unit_SL, 0))"
               "            else -(abs(coalesce(m.Unit_SL, 0)) - abs(coalesce(m.Lot_SL, 0))) end) as q"
               "   %1 group by m.P_ID, m.W_Name),"
               " s as (select P_ID, W_Name, sum(Part_SL) as q from Stock group by P_ID, W_Name)"
               " select coalesce(s.P_ID, l.P_ID) as P_ID, coalesce(s.W_Name, l.W_Name) as W_Name,"
               "  coalesce(s.q, 0) as stock, coalesce(l.q, 0) as explained"
               " from s full join l on l.P_ID = s.P_ID and l.W_Name = s.W_Name")
        .arg(QLatin1String(kMoves));
}

const std::vector<LedgerInvariant>& LedgerInvariants()
{
    static const std::vector<LedgerInvariant> all{
        {QStringLiteral("stock_lots"), RuleCheckSql()},
        {QStringLiteral("stock_ledger"), StockLedgerSql()},
        {QStringLiteral("lot_received"), LotReceivedSql()},
        {QStringLiteral("lot_takes"), LotTakesSql()},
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
