#include "core/stock/StockLots.h"
#include "core/stock/LotsAhead.h"

#include "core/db/SqlArray.h"

#include "core/Kinds.h"
#include "core/stock/SplitUnits.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// Out-going movement kinds: the rows that take their quantity from lots.
const QString kOutgoingKinds = QStringLiteral("3,4,6,7,9,11,14");

QString lotKinds()
{
    static const QString kinds = LotMovementKindsSql();
    return kinds;
}

// True for a movement row of a goods (alias `goods`) counted in split-off units, whatever the
// row's own unit.
QString splitRow(const QString& /*row*/, const QString& goods)
{
    return QStringLiteral("(coalesce(%1.Unit_Connec, 0) > 0 and trim(coalesce(%1.P_A_Unit, '')) <> ''"
                          " and trim(%1.P_A_Unit) <> trim(coalesce(%1.P_Unit, '')))")
        .arg(goods);
}

// True when the StockChange row `row` (its alias) is moved in the split-off unit of its goods, whose
// PartBasic row is `goods`.
QString InSplitUnit(const QString& row, const QString& goods)
{
    return QStringLiteral("coalesce(%2.Unit_Connec, 0) > 0"
                          "   and trim(coalesce(%1.T_P_Unit, '')) <> ''"
                          "   and trim(%1.T_P_Unit) <> trim(coalesce(%2.P_Unit, ''))"
                          "   and trim(%1.T_P_Unit) = trim(coalesce(%2.P_A_Unit, ''))")
        .arg(row, goods);
}

// The split-off units per base unit of the StockChange row `row` (its alias; empty: the unaliased
// table) moved in the goods' split-off unit; null for a row in the goods' unit.
QString RowSplitFactor(const QString& row)
{
    const QString r = row.isEmpty() ? QStringLiteral("StockChange") : row;
    return QStringLiteral("(select g.Unit_Connec from PartBasic g where g.P_ID = %1.P_ID and %2)")
        .arg(r, InSplitUnit(r, QStringLiteral("g")));
}

// A lot's price per base unit, from the columns of its StockChange row `row` (its alias; empty:
// unaliased). Its price per unit of Sl is Dj, except for goods that came back from a customer (sales
// return and the goods taken back on an exchange, kind 5) and goods transferred in (kind 8): they
// come at the cost at which they left, Cb, never at the selling price or at the price a transfer's
// line shows. A row in the split-off unit (`splitFactor`: its split-off units per base unit, null
// for a row in the goods' unit): that price × Unit_Connec; else the price × Sl ÷ Unit_SL.
QString LotPriceOf(const QString& row, const QString& splitFactor)
{
    const QString p = row.isEmpty() ? QString() : row + QLatin1Char('.');
    const QString price = QStringLiteral("(case when %1Zt in (5, 8) then %1Cb else %1Dj end)").arg(p);
    return QStringLiteral("(case when %1 is not null then round(%2 * %1, 4)"
                          " when coalesce(%3Unit_SL, 0) = 0 or coalesce(%3Sl, 0) = 0 or abs(%3Sl) = abs(%3Unit_SL)"
                          " then %2"
                          " else round(%2 * abs(%3Sl) / abs(%3Unit_SL), 4) end)")
        .arg(splitFactor.isEmpty() ? RowSplitFactor(row) : splitFactor, price, p);
}

const QString kLotPrice = LotPriceOf(QString(), QString());

// The split-off units per base unit of the unaliased StockChange row with its goods at hand as
// `goods`: Unit_Connec where the row is moved in the goods' split-off unit, else null.
QString RowSplitFactorWithGoods(const QString& goods)
{
    return QStringLiteral("(case when %1 then %2.Unit_Connec end)")
        .arg(InSplitUnit(QStringLiteral("StockChange"), goods), goods);
}

Currency abs(Currency c)
{
    return c < Currency() ? -c : c;
}

// A quantity as a plain number for messages: "15", "2.5".
QString plain(Currency c)
{
    QString s = c.ToString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

void prepare(TMyADOQuery& q, const QString& sql)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
}

QString shortageText(const QString& subject, Currency available, Currency requested)
{
    return subject + QStringLiteral("的库存数量小于出库数量\n库存数量：[") + plain(available) +
           QStringLiteral("]；出库数量：[") + plain(requested) + QStringLiteral("]");
}

// A batch number as the lots compare it: a null text (a NULL ph read from a row) and an empty one
// both mean "no batch number". The statements compare coalesce(ph, '') with the value bound here.
QString batchKey(const QString& batch)
{
    return batch.isNull() ? QStringLiteral("") : batch;
}

struct Take {
    int autoId;
    Currency price;
    Currency qty;
};

// The cost of `count` split-off units taken off a lot that held `held` of them, at `price` per base
// unit, u split-off units to the base unit (and the line's unit factor): what the lot was worth
// before less what it is worth after, each rounded once. A lot taken piece by piece therefore costs
// exactly its price times its quantity in all, whatever the grid rounds each piece to.
Currency countCost(Currency held, Currency count, Currency price, int u, int unitFactor)
{
    const int den = u * (unitFactor != 0 ? unitFactor : 1);
    return StockLots::CostOf(held, price, den) - StockLots::CostOf(held - count, price, den);
}

// Adds qty to what is taken of lot autoId, or takes it anew at price.
void addTake(std::vector<Take>& takes, int autoId, Currency price, Currency qty)
{
    for (Take& t : takes)
        if (t.autoId == autoId) {
            t.qty += qty;
            return;
        }
    takes.push_back({autoId, price, qty});
}

// Writes what is taken off the lots, in one statement, and lists it in r. A goods counted in
// split-off units (u above 0): each lot moves by the step that keeps it on their grid, and what r
// lists for it is the quantity of its own count (BaseOf(CountOf)), not that step.
void writeTakes(const QSqlDatabase& db, const std::vector<Take>& takes, LotConsumption& r, int splitOff = 0)
{
    if (takes.empty()) return;
    r.splitOff = splitOff;
    QStringList ids, qtys;
    for (const Take& t : takes) {
        ids << QString::number(t.autoId);
        qtys << t.qty.ToSqlText();
        r.lots.push_back({t.autoId, splitOff > 0 ? splitunits::OnItsGrid(t.qty, splitOff) : t.qty});
    }
    TMyADOQuery u(db);
    prepare(u, QStringLiteral("update StockChange s set T_SL = s.T_SL - v.take"
                              "  from unnest(cast(:ids as integer[]), cast(:takes as numeric[])) as v(id, take)"
                              " where s.Auto_ID = v.id"));
    u.Param(QStringLiteral("ids"), SqlArrayOf(ids));
    u.Param(QStringLiteral("takes"), SqlArrayOf(qtys));
    u.ExecSQL();
}


// How a consumption counts its quantity: in base units (u 0), or in split-off units, u of which
// make one base unit, each lot moving by its own count so that it stays on the grid of whole
// split-off units (SplitUnits.h).
struct Measure {
    int u = 0;
    // The count a lot holding `base` holds.
    Currency Count(Currency base) const { return u > 0 ? splitunits::CountOf(base, u) : base; }
    // The base quantity a lot holding `base` gives when `count` is taken from it (or charged to it
    // below what it holds).
    Currency Give(Currency base, Currency count) const
    {
        return u > 0 ? base - splitunits::OnGrid(base, -count, u) : count;
    }
    // The base quantity of a count, for messages and what no lot carries.
    Currency Base(Currency count) const { return u > 0 ? splitunits::BaseOf(count, u) : count; }
};

// Takes up to `rest` (counted as the line counts) from `beyondLots`, the stock no lot carries:
// recorded in r as taken from no lot and costed at the last known cost; `rest` is what is left.
void takeBeyondLots(StockLots& lots, LotConsumption& r, Currency& rest, Currency beyondLots, int splitOff,
                    const QString& pId, const QString& wName, int unitFactor)
{
    const Currency fromStock = std::min(rest, beyondLots);
    if (fromStock.IsZero()) return;
    r.beyond = r.unplaced = Measure{splitOff}.Base(fromStock);
    r.lastCost = lots.LastKnownCost(pId, wName);
    r.cost += splitOff > 0 ? countCost(fromStock, fromStock, r.lastCost, splitOff, unitFactor)
                           : StockLots::CostOf(r.beyond, r.lastCost, unitFactor);
    rest -= fromStock;
}

} // namespace

StockLots::StockLots(QSqlDatabase db) : m_db(db) {}

StockLots::~StockLots() = default;

// One statement: lock the open lots oldest first, take what is needed from each, write.
// When what is on hand (the open lots less what lots owe below zero) cannot cover the quantity
// and negative stock is refused, it writes nothing.
// Values: goods, warehouse, goods, warehouse, quantity (three times), negative stock allowed.
// Most lines are covered by the oldest lot or two: the first try locks and reads only the oldest
// few open lots and writes only when they cover the quantity and what is on hand allows it. Only
// when they do not does the second try lock every open lot of the goods in the warehouse. Both
// take the same lots in the same order, so the result is the same; the first locks fewer rows.
const int kFifoFirstLots = 8;

QString StockLots::FifoStatement(bool firstLotsOnly)
{
    return QStringLiteral("with open_lots as ("
                          "  select Auto_ID, %2 as Dj, T_SL from StockChange"
                          "   where P_ID = :p and W_Name = :w and T_SL > 0 and Zt in (%1)"
                          "   order by Auto_ID%3"
                          "   for update),"
                          " below_zero as ("
                          "  select coalesce(sum(T_SL), 0) as owed from StockChange"
                          "   where P_ID = :p and W_Name = :w and T_SL < 0 and Zt in (%1)),"
                          " running as ("
                          "  select Auto_ID, Dj, T_SL,"
                          "         coalesce(sum(T_SL) over (order by Auto_ID"
                          "                                  rows between unbounded preceding"
                          "                                  and 1 preceding), 0) as before_qty,"
                          "         sum(T_SL) over () as in_lots,"
                          "         sum(T_SL) over () + (select owed from below_zero) as available"
                          "    from open_lots),"
                          " taken as ("
                          "  select Auto_ID, Dj, least(T_SL, cast(:need as numeric) - before_qty) as take"
                          "    from running"
                          "   where before_qty < cast(:need as numeric)%4"
                          "     and (available >= cast(:need as numeric) or cast(:neg as boolean)))"
                          " update StockChange s set T_SL = s.T_SL - taken.take"
                          "   from taken"
                          "  where s.Auto_ID = taken.Auto_ID"
                          " returning taken.Dj, taken.take, taken.Auto_ID")
        .arg(lotKinds(), kLotPrice,
             firstLotsOnly ? QStringLiteral(" limit %1").arg(kFifoFirstLots) : QString(),
             // The few lots must cover the quantity by themselves.
             firstLotsOnly ? QStringLiteral(" and in_lots >= cast(:need as numeric)") : QString());
}

QString StockLots::LotPriceSql()
{
    return kLotPrice;
}

QString StockLots::LotPriceSql(const QString& row, const QString& splitFactor)
{
    return LotPriceOf(row, splitFactor);
}

QString StockLots::LotPriceSqlWithGoods(const QString& goods)
{
    return LotPriceOf(QString(), RowSplitFactorWithGoods(goods));
}

Currency StockLots::CostOf(Currency quantity, Currency price, int unitFactor)
{
    // Both operands carry four decimals: the product has eight, the result four.
    __int128 num = __int128(quantity.Units()) * __int128(price.Units());
    __int128 den = __int128(Currency::kScale) * (unitFactor != 0 ? unitFactor : 1);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    if (negative) num = -num;
    __int128 q = num / den;
    if ((num % den) * 2 >= den) ++q;
    return Currency::FromUnits(int64_t(negative ? -q : q));
}

QString StockLots::GoodsName(const QString& pId)
{
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select P_Name from PartBasic where P_ID = :p"));
    q.Param(QStringLiteral("p"), pId);
    q.Open();
    const QString name = q.IsEmpty() ? QString() : q.FieldByName("P_Name").AsString();
    return name.isEmpty() ? pId : name;
}

Currency StockLots::LastKnownCost(const QString& pId, const QString& wName)
{
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral(
                   "select coalesce("
                   " (select %2 from StockChange where P_ID = :p and W_Name = :w and Zt in (%1) and Dj is not null"
                   "   order by Auto_ID desc limit 1),"
                   " (select Part_CB from Stock where P_ID = :p and W_Name = :w),"
                   " (select %2 from StockChange where P_ID = :p and Zt in (%1) and Dj is not null"
                   "   order by Auto_ID desc limit 1),"
                   " (select Lately_PurchasePrice from PartBasic where P_ID = :p),"
                   " 0) as cost")
                   .arg(lotKinds(), kLotPrice));
    q.Param(QStringLiteral("p"), pId);
    q.Param(QStringLiteral("w"), wName);
    q.Open();
    return q.FieldByName("cost").AsCurrency();
}

int StockLots::SplitUnitsOf(const QString& pId)
{
    const auto known = m_splitUnits.find(pId);
    if (known != m_splitUnits.end()) return known->second;
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select case when coalesce(Unit_Connec, 0) > 0 and trim(coalesce(P_A_Unit, '')) <> ''"
                              "  and trim(P_A_Unit) <> trim(coalesce(P_Unit, '')) then Unit_Connec else 0 end as u"
                              " from PartBasic where P_ID = :p"));
    q.Param(QStringLiteral("p"), pId);
    q.Open();
    const int u = q.IsEmpty() ? 0 : q.FieldByName("u").AsInteger();
    m_splitUnits.emplace(pId, u);
    return u;
}

void StockLots::LearnSplitUnits(const QStringList& goods)
{
    QStringList unknown;
    for (const QString& p : goods)
        if (m_splitUnits.find(p) == m_splitUnits.end() && !unknown.contains(p)) unknown << p;
    if (unknown.isEmpty()) return;
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select P_ID, case when coalesce(Unit_Connec, 0) > 0 and trim(coalesce(P_A_Unit, '')) <> ''"
                              "  and trim(P_A_Unit) <> trim(coalesce(P_Unit, '')) then Unit_Connec else 0 end as u"
                              " from PartBasic where P_ID = any(cast(:p as varchar[]))"));
    q.Param(QStringLiteral("p"), SqlArrayOf(unknown));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        m_splitUnits.emplace(q.FieldByName("P_ID").AsString(), q.FieldByName("u").AsInteger());
    for (const QString& p : std::as_const(unknown))
        m_splitUnits.emplace(p, 0); // no such goods (emplace keeps a value read above)
}

std::vector<std::vector<LotTake>> TakeFifoForAll(StockLots& lots, const std::vector<FifoNeed>& needs,
                                                 bool allowNegativeStock)
{
    std::vector<std::vector<LotTake>> out(needs.size());
    QStringList goods;
    for (const FifoNeed& n : needs) goods << n.pId;
    lots.LearnSplitUnits(goods);

    // The needs of goods in their base unit, in one statement: per goods and warehouse, need i
    // takes the stretch [needs before it, needs before it + its own) of the open lots laid end to
    // end oldest first, which is what the needs taken one after the other take. A goods and
    // warehouse whose lots do not cover all of its needs is left as it is, for the needs one by one.
    QStringList idx, ps, ws, qs;
    for (size_t i = 0; i < needs.size(); ++i) {
        if (lots.SplitUnitsOf(needs[i].pId) > 0 || abs(needs[i].quantity).IsZero()) continue;
        idx << QString::number(i);
        ps << needs[i].pId;
        ws << needs[i].wName;
        qs << abs(needs[i].quantity).ToSqlText();
    }
    std::vector<bool> done(needs.size(), false);
    for (size_t i = 0; i < needs.size(); ++i)
        if (lots.SplitUnitsOf(needs[i].pId) <= 0 && abs(needs[i].quantity).IsZero()) done[i] = true;
    if (!idx.isEmpty()) {
        TMyADOQuery q;
        prepare(q, QStringLiteral(
                       "with need as ("
                       "  select v.i, v.p, v.w, v.q,"
                       "         coalesce(sum(v.q) over (partition by v.p, v.w order by v.i"
                       "                                 rows between unbounded preceding and 1 preceding), 0) as before_need,"
                       "         sum(v.q) over (partition by v.p, v.w) as total"
                       "    from unnest(cast(:i as integer[]), cast(:p as varchar[]), cast(:w as varchar[]),"
                       "                cast(:q as numeric[])) as v(i, p, w, q)),"
                       " wanted as (select distinct p, w, total from need),"
                       " open_lots as ("
                       "  select s.Auto_ID, s.P_ID, s.W_Name, s.T_SL from StockChange s"
                       "   where (s.P_ID, s.W_Name) in (select p, w from wanted) and s.T_SL > 0 and s.Zt in (%1)"
                       "   order by s.Auto_ID"
                       "   for update of s),"
                       " below_zero as ("
                       "  select s.P_ID, s.W_Name, sum(s.T_SL) as owed from StockChange s"
                       "   where (s.P_ID, s.W_Name) in (select p, w from wanted) and s.T_SL < 0 and s.Zt in (%1)"
                       "   group by s.P_ID, s.W_Name),"
                       " running as ("
                       "  select Auto_ID, P_ID, W_Name, T_SL,"
                       "         coalesce(sum(T_SL) over (partition by P_ID, W_Name order by Auto_ID"
                       "                                  rows between unbounded preceding and 1 preceding), 0) as before_qty"
                       "    from open_lots),"
                       " in_lots as (select P_ID, W_Name, sum(T_SL) as held from open_lots group by P_ID, W_Name),"
                       " covered as ("
                       "  select g.p, g.w from wanted g join in_lots l on l.P_ID = g.p and l.W_Name = g.w"
                       "   left join below_zero b on b.P_ID = g.p and b.W_Name = g.w"
                       "   where l.held >= g.total and (cast(:neg as boolean) or l.held + coalesce(b.owed, 0) >= g.total)),"
                       " taken as ("
                       "  select n.i, r.Auto_ID,"
                       "         least(n.before_need + n.q, r.before_qty + r.T_SL) - greatest(n.before_need, r.before_qty) as take"
                       "    from need n join covered c on c.p = n.p and c.w = n.w"
                       "    join running r on r.P_ID = n.p and r.W_Name = n.w"
                       "   where r.before_qty < n.before_need + n.q and r.before_qty + r.T_SL > n.before_need),"
                       " upd as ("
                       "  update StockChange s set T_SL = s.T_SL - t.take"
                       "    from (select Auto_ID, sum(take) as take from taken group by Auto_ID) t"
                       "   where s.Auto_ID = t.Auto_ID)"
                       " select n.i, t.Auto_ID, t.take from need n join covered c on c.p = n.p and c.w = n.w"
                       "   left join taken t on t.i = n.i"
                       "  order by n.i, t.Auto_ID")
                       .arg(lotKinds()));
        q.Param(QStringLiteral("i"), SqlArrayOf(idx));
        q.Param(QStringLiteral("p"), SqlArrayOf(ps));
        q.Param(QStringLiteral("w"), SqlArrayOf(ws));
        q.Param(QStringLiteral("q"), SqlArrayOf(qs));
        q.Param(QStringLiteral("neg"), allowNegativeStock);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const size_t i = size_t(q.FieldByName("i").AsInteger());
            done[i] = true;
            if (!q.FieldByName("Auto_ID").IsNull())
                out[i].push_back({q.FieldByName("Auto_ID").AsInteger(), q.FieldByName("take").AsCurrency()});
        }
    }
    for (size_t i = 0; i < needs.size(); ++i)
        if (!done[i])
            out[i] = lots.ConsumeFifo(needs[i].pId, needs[i].wName, needs[i].quantity, 0, allowNegativeStock).lots;
    return out;
}

Currency StockLots::StockBeyondLots(const QString& pId, const QString& wName, std::optional<Currency> stockBefore,
                                    int splitOff, Currency takenAlready)
{
    if (!stockBefore) return Currency();
    const Measure m{splitOff};
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select T_SL from StockChange where P_ID = :p and W_Name = :w and T_SL <> 0 and Zt in (%1)")
                   .arg(lotKinds()));
    q.Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
    q.Open();
    Currency lots = m.Count(takenAlready);
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency t = q.FieldByName("T_SL").AsCurrency();
        lots += t < Currency() ? -m.Count(-t) : m.Count(t);
    }
    const Currency beyond = m.Count(*stockBefore) - lots;
    return beyond > Currency() ? beyond : Currency();
}

LotConsumption StockLots::ConsumeFifo(const QString& pId, const QString& wName, Currency quantity, int unitFactor,
                                      bool allowNegativeStock, int splitOff, std::optional<Currency> stockBefore)
{
    if (splitOff > 0)
        return ConsumeFifoByCount(pId, wName, quantity, unitFactor, allowNegativeStock, splitOff, stockBefore);
    // A goods counted in split-off units: the base quantity read as its count.
    if (const int u = SplitUnitsOf(pId); u > 0)
        return ConsumeFifoByCount(pId, wName, splitunits::CountOf(abs(quantity), u), unitFactor, allowNegativeStock,
                                  u, stockBefore);
    LotConsumption r;
    const Currency need = abs(quantity);
    if (need.IsZero()) return r;

    TMyADOQuery q(m_db);
    for (const bool firstLotsOnly : {true, false}) {
        prepare(q, FifoStatement(firstLotsOnly));
        q.Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
        q.Param(QStringLiteral("need"), need).Param(QStringLiteral("neg"), allowNegativeStock);
        q.Open();
        if (!q.IsEmpty()) break;
    }
    const auto readTakes = [&] {
        for (q.First(); !q.Eof(); q.Next()) {
            const Currency take = q.FieldByName("take").AsCurrency();
            r.taken += take;
            r.cost += CostOf(take, q.FieldByName("Dj").AsCurrency(), unitFactor);
            r.lots.push_back({q.FieldByName("Auto_ID").AsInteger(), take});
        }
        // The statement returns its rows in no particular order: keep the lots in the order taken.
        std::sort(r.lots.begin(), r.lots.end(), [](const LotTake& a, const LotTake& b) { return a.lotId < b.lotId; });
    };
    readTakes();
    if (r.taken >= need) return r;

    // The stock no lot carries covers what the lots lack before anything is refused or owed.
    const Currency beyondLots = StockBeyondLots(pId, wName, stockBefore, 0, r.taken);
    if (!allowNegativeStock) {
        // The statement wrote nothing; r.taken is 0. On hand: the open lots less what lots owe
        // below zero, and the stock no lot carries.
        TMyADOQuery a(m_db);
        prepare(a, QStringLiteral("select coalesce(sum(T_SL), 0) as available from StockChange"
                                  " where P_ID = :p and W_Name = :w"
                                  "   and ((T_SL > 0 and Zt in (%1)) or (T_SL < 0 and Zt in (%1)))")
                       .arg(lotKinds()));
        a.Param(QStringLiteral("p"), pId);
        a.Param(QStringLiteral("w"), wName);
        a.Open();
        const Currency available = a.FieldByName("available").AsCurrency() + beyondLots;
        if (available < need)
            throw EStockShortage(
                shortageText(QStringLiteral("[") + GoodsName(pId) + QStringLiteral("]"), available, need), available,
                need);
        // Covered: the open lots give what they hold, the stock beyond them the rest.
        prepare(q, FifoStatement(false));
        q.Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
        q.Param(QStringLiteral("need"), need).Param(QStringLiteral("neg"), true);
        q.Open();
        readTakes();
    }

    r.beyond = need - r.taken;
    r.unplaced = std::min(r.beyond, beyondLots);
    const Currency owed = r.beyond - r.unplaced;
    bool charged = false;
    if (!owed.IsZero()) {
        // Negative stock allowed: what the stock does not cover goes on the newest lot of the goods
        // in the warehouse.
        TMyADOQuery n(m_db);
        prepare(n, QStringLiteral("update StockChange set T_SL = T_SL - cast(:r as numeric)"
                                  " where Auto_ID = (select max(Auto_ID) from StockChange"
                                  "                   where P_ID = :p and W_Name = :w and Zt in (%1))"
                                  " returning Auto_ID, %2 as Dj")
                       .arg(lotKinds(), kLotPrice));
        n.Param(QStringLiteral("r"), owed);
        n.Param(QStringLiteral("p"), pId);
        n.Param(QStringLiteral("w"), wName);
        n.Open();
        if (n.IsEmpty()) {
            r.unplaced += owed;
        } else {
            r.lots.push_back({n.FieldByName("Auto_ID").AsInteger(), owed});
            if (!n.FieldByName("Dj").IsNull()) {
                r.lastCost = n.FieldByName("Dj").AsCurrency();
                charged = true;
            }
        }
    }
    if (!charged) r.lastCost = LastKnownCost(pId, wName);
    r.cost += CostOf(r.beyond, r.lastCost, unitFactor);
    return r;
}

LotConsumption StockLots::ConsumeFifoByCount(const QString& pId, const QString& wName, Currency quantity,
                                             int unitFactor, bool allowNegativeStock, int splitOff,
                                             std::optional<Currency> stockBefore)
{
    LotConsumption r;
    const Measure m{splitOff};
    const Currency need = abs(quantity);
    if (need.IsZero()) return r;

    // Every lot of the goods here that holds or owes something, locked in ascending order.
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select Auto_ID, %2 as Dj, T_SL from StockChange"
                              " where P_ID = :p and W_Name = :w and T_SL <> 0 and Zt in (%1)"
                              " order by Auto_ID for update")
                   .arg(lotKinds(), kLotPrice));
    q.Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
    q.Open();
    std::vector<Take> open;
    Currency held, heldCount, owed, owedCount;
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency left = q.FieldByName("T_SL").AsCurrency();
        if (left > Currency()) {
            open.push_back({q.FieldByName("Auto_ID").AsInteger(), q.FieldByName("Dj").AsCurrency(), left});
            held += left;
            heldCount += m.Count(left);
        } else {
            owed -= left;
            owedCount += m.Count(-left);
        }
    }
    // The stock no lot carries, in split-off units: what the stock row held less every lot's count.
    Currency beyondLots;
    if (stockBefore) {
        beyondLots = m.Count(*stockBefore) - (heldCount - owedCount);
        if (beyondLots < Currency()) beyondLots = Currency();
    }
    if (heldCount - owedCount + beyondLots < need && !allowNegativeStock) {
        const Currency available = held - owed + m.Base(beyondLots);
        const Currency requested = m.Base(need);
        throw EStockShortage(shortageText(QStringLiteral("[") + GoodsName(pId) + QStringLiteral("]"), available, requested),
                             available, requested);
    }

    std::vector<Take> takes;
    Currency rest = need;
    for (const Take& l : open) {
        if (rest.IsZero()) break;
        const Currency c = m.Count(l.qty);
        const Currency t = c < rest ? c : rest;
        // A lot holding less than the grid can tell (a remainder an older posting left) gives it all.
        const Currency give = t > Currency() ? m.Give(l.qty, t) : l.qty;
        takes.push_back({l.autoId, l.price, give});
        r.taken += give;
        r.cost += t > Currency() ? countCost(c, t, l.price, splitOff, unitFactor) : CostOf(give, l.price, unitFactor);
        rest -= t;
    }

    // The stock no lot carries gives what the lots lack, as taken from no lot.
    takeBeyondLots(*this, r, rest, beyondLots, splitOff, pId, wName, unitFactor);
    if (!rest.IsZero()) {
        // Negative stock allowed: the rest goes on the newest lot of the goods in the warehouse.
        TMyADOQuery n(m_db);
        prepare(n, QStringLiteral("select Auto_ID, %2 as Dj, T_SL from StockChange"
                                  " where P_ID = :p and W_Name = :w and Zt in (%1)"
                                  " order by Auto_ID desc limit 1 for update")
                       .arg(lotKinds(), kLotPrice));
        n.Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
        n.Open();
        Currency owed;
        if (n.IsEmpty()) {
            owed = m.Base(rest);
            r.unplaced += owed;
            r.lastCost = LastKnownCost(pId, wName);
        } else {
            const int target = n.FieldByName("Auto_ID").AsInteger();
            Currency left = n.FieldByName("T_SL").AsCurrency();
            for (const Take& t : takes)
                if (t.autoId == target) left -= t.qty;
            owed = m.Give(left, rest);
            addTake(takes, target, n.FieldByName("Dj").AsCurrency(), owed);
            r.lastCost = !n.FieldByName("Dj").IsNull() ? n.FieldByName("Dj").AsCurrency() : LastKnownCost(pId, wName);
        }
        r.beyond += owed;
        r.cost += countCost(rest, rest, r.lastCost, splitOff, unitFactor);
    }

    writeTakes(m_db, takes, r, splitOff);
    return r;
}

LotConsumption StockLots::ConsumeFromLot(const QString& pId, const QString& wName, Currency quantity, int unitFactor,
                                         int lotAutoId, const QString& batch, bool allowNegativeStock, int splitOff,
                                         std::optional<Currency> stockBefore)
{
    if (splitOff <= 0) {
        // A goods counted in split-off units: the base quantity read as its count.
        if (const int u = SplitUnitsOf(pId); u > 0) {
            quantity = splitunits::CountOf(abs(quantity), u);
            splitOff = u;
        }
    }
    LotConsumption r;
    const Measure m{splitOff};
    const Currency need = abs(quantity); // a count of split-off units when split off
    if (need.IsZero()) return r;
    const QString ph = batchKey(batch);

    // The chosen lot and the lots of the batch that hold something or owe something (below zero),
    // locked in ascending order.
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select Auto_ID, %2 as Dj, T_SL, P_ID, W_Name, Zt,"
                              "       (coalesce(ph, '') = cast(:ph as varchar)) as same_batch"
                              "  from StockChange"
                              " where Auto_ID = :id"
                              "    or (P_ID = :p and W_Name = :w and coalesce(ph, '') = cast(:ph as varchar)"
                              "        and ((T_SL > 0 and Zt in (%1)) or (T_SL < 0 and Zt in (%1))))"
                              " order by Auto_ID"
                              " for update")
                   .arg(lotKinds(), kLotPrice));
    q.Param(QStringLiteral("id"), lotAutoId);
    q.Param(QStringLiteral("p"), pId);
    q.Param(QStringLiteral("w"), wName);
    q.Param(QStringLiteral("ph"), ph);
    q.Open();

    bool chosenFound = false;
    bool chosenPriced = false;
    Currency chosenLeft, chosenPrice;
    Currency owed; // what the batch's lots here owe below zero: on hand is what they hold less this
    Currency owedCount;
    std::vector<Take> siblings;
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName("Auto_ID").AsInteger();
        const Currency left = q.FieldByName("T_SL").AsCurrency();
        if (id == lotAutoId) {
            chosenFound = q.FieldByName("P_ID").AsString() == pId && q.FieldByName("W_Name").AsString() == wName &&
                          IsLotMovementKind(q.FieldByName("Zt").AsInteger());
            chosenLeft = left;
            chosenPrice = q.FieldByName("Dj").AsCurrency();
            chosenPriced = !q.FieldByName("Dj").IsNull();
            if (chosenFound && left < Currency() && q.FieldByName("same_batch").AsBoolean()) {
                owed -= left;
                owedCount += m.Count(-left);
            }
            continue;
        }
        if (left < Currency()) {
            owed -= left;
            owedCount += m.Count(-left);
            continue;
        }
        siblings.push_back({id, q.FieldByName("Dj").AsCurrency(), left});
    }

    // Plan: the chosen lot's positive remainder, then the siblings oldest first. `rest` counts as
    // the quantity does; each take is the base quantity its lot gives.
    std::vector<Take> takes;
    Currency rest = need;
    Currency planCost; // what the planned takes cost: by count for a goods counted in split-off units
    const auto plan = [&](int id, Currency price, Currency left) {
        const Currency c = m.Count(left);
        const Currency t = c < rest ? c : rest;
        // A lot holding less than the grid can tell (a remainder an older posting left) gives it all.
        const Currency give = t > Currency() ? m.Give(left, t) : left;
        takes.push_back({id, price, give});
        planCost += splitOff > 0 && t > Currency() ? countCost(c, t, price, splitOff, unitFactor)
                                                   : CostOf(give, price, unitFactor);
        rest -= t;
    };
    if (chosenFound && chosenLeft > Currency()) plan(lotAutoId, chosenPrice, chosenLeft);
    for (const Take& s : siblings) {
        if (rest.IsZero()) break;
        plan(s.autoId, s.price, s.qty);
    }

    // The stock no lot carries covers what the lots lack before anything is refused or owed.
    const Currency beyondLots =
        (!rest.IsZero() || owed > Currency()) ? StockBeyondLots(pId, wName, stockBefore, splitOff) : Currency();
    if ((!rest.IsZero() || owed > Currency()) && !allowNegativeStock) {
        // What the lots hold beyond the quantity covers what they owe only when the lots still hold it.
        Currency held, heldCount;
        if (chosenFound && chosenLeft > Currency()) {
            held += chosenLeft;
            heldCount += m.Count(chosenLeft);
        }
        for (const Take& s : siblings) {
            held += s.qty;
            heldCount += m.Count(s.qty);
        }
        const Currency available = held - owed + m.Base(beyondLots);
        if (heldCount - owedCount + beyondLots < need) {
            const Currency requested = m.Base(need);
            throw EStockShortage(
                shortageText(QStringLiteral("药品批号[") + ph + QStringLiteral("]"), available, requested), available,
                requested);
        }
    }

    for (const Take& t : takes)
        r.taken += t.qty;
    r.cost += planCost;

    takeBeyondLots(*this, r, rest, beyondLots, splitOff, pId, wName, unitFactor);
    if (!rest.IsZero()) {
        // Negative stock allowed: the rest goes on the chosen lot, else on the newest lot of the batch.
        int target = chosenFound ? lotAutoId : 0;
        Currency targetPrice = chosenPrice;
        Currency targetLeft = chosenLeft;
        bool targetPriced = chosenPriced;
        if (!chosenFound) {
            TMyADOQuery n(m_db);
            prepare(n, QStringLiteral("select Auto_ID, %2 as Dj, T_SL from StockChange"
                                      " where P_ID = :p and W_Name = :w and coalesce(ph, '') = cast(:ph as varchar)"
                                      "   and Zt in (%1)"
                                      " order by Auto_ID desc limit 1"
                                      " for update")
                           .arg(lotKinds(), kLotPrice));
            n.Param(QStringLiteral("p"), pId);
            n.Param(QStringLiteral("w"), wName);
            n.Param(QStringLiteral("ph"), ph);
            n.Open();
            if (!n.IsEmpty()) {
                target = n.FieldByName("Auto_ID").AsInteger();
                targetPrice = n.FieldByName("Dj").AsCurrency();
                targetLeft = n.FieldByName("T_SL").AsCurrency();
                targetPriced = !n.FieldByName("Dj").IsNull();
            }
        }
        Currency charged;
        if (target != 0) {
            // What the lot holds once the planned take is out of it.
            for (const Take& t : takes)
                if (t.autoId == target) targetLeft -= t.qty;
            charged = m.Give(targetLeft, rest);
            addTake(takes, target, targetPrice, charged);
        } else {
            charged = m.Base(rest);
            r.unplaced += charged;
        }
        r.beyond += charged;
        r.lastCost = (target != 0 && targetPriced) ? targetPrice : LastKnownCost(pId, wName);
        r.cost += splitOff > 0 ? countCost(rest, rest, r.lastCost, splitOff, unitFactor)
                               : CostOf(charged, r.lastCost, unitFactor);
    }

    writeTakes(m_db, takes, r, splitOff);
    return r;
}

LotGiveBack StockLots::GiveBack(const QString& documentId, bool splitRows)
{
    LotGiveBack r;

    // The rows recorded with their lots: each lot gets back what it gave, in one statement for the
    // whole document, the lots locked in ascending order. (Each lot's sum is taken per lot rather
    // than grouped, so that the statement stays prepared: it reads by the document's number only.)
    TMyADOQuery exact(m_db);
    prepare(exact, QStringLiteral("with mv as ("
                                  "  select s.Auto_ID from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                  "   where s.id = :id and s.Zt in (%1) and coalesce(s.wx_zt, 0) <> 1 and not %2),"
                                  " t as ("
                                  "  select l.Auto_ID as mv, l.Lot_ID, l.SL from Lot_Taken l join mv on mv.Auto_ID = l.Auto_ID),"
                                  " locked as ("
                                  "  select s.Auto_ID from StockChange s where s.Auto_ID in (select t.Lot_ID from t)"
                                  "   order by s.Auto_ID for update of s),"
                                  " upd as ("
                                  "  update StockChange s set T_SL = s.T_SL + (select sum(t.SL) from t where t.Lot_ID = s.Auto_ID)"
                                  "    from locked"
                                  "   where locked.Auto_ID = s.Auto_ID"
                                  "  returning s.Auto_ID),"
                                  // The out-going rows left to the refill below (none: it is not read).
                                  " unrecorded as ("
                                  "  select count(*) as n from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                  "   where s.id = :id and s.Zt in (%1) and coalesce(s.wx_zt, 0) <> 1"
                                  "     and not (exists (select 1 from Lot_Taken l where l.Auto_ID = s.Auto_ID)"
                                  "              and (cast(:split as boolean) or not %2)))"
                                  " select u.n as unrecorded, t.mv, t.SL,"
                                  "        exists (select 1 from upd where upd.Auto_ID = t.Lot_ID) as placed"
                                  "   from unrecorded u left join t on true order by t.mv")
                       .arg(kOutgoingKinds, splitRow(QStringLiteral("s"), QStringLiteral("p"))));
    exact.Param(QStringLiteral("id"), documentId);
    exact.Param(QStringLiteral("split"), splitRows);
    exact.Open();
    const bool refill = exact.FieldByName("unrecorded").AsInteger() > 0;
    std::set<int> byLot;
    std::set<int> gave;
    for (exact.First(); !exact.Eof(); exact.Next()) {
        if (exact.FieldByName("mv").IsNull()) continue;
        const int mv = exact.FieldByName("mv").AsInteger();
        const Currency g = exact.FieldByName("SL").AsCurrency();
        byLot.insert(mv);
        if (exact.FieldByName("placed").AsBoolean()) {
            r.givenBack += g;
            if (!g.IsZero()) gave.insert(mv);
        } else {
            r.notPlaced += g;
        }
    }
    r.rows += int(gave.size());

    // The rows of goods counted in split-off units, recorded with their lots: each lot gets back its
    // count of split-off units, so that it stays on their grid; a lot whole again gets back exactly
    // its own quantity.
    if (splitRows) {
        TMyADOQuery lockSplit(m_db);
        prepare(lockSplit, QStringLiteral("select lot.Auto_ID from StockChange lot"
                                          " where lot.Auto_ID in (select l.Lot_ID from Lot_Taken l"
                                          "   join StockChange s on s.Auto_ID = l.Auto_ID"
                                          "   join PartBasic p on p.P_ID = s.P_ID"
                                          "  where s.id = :id and s.Zt in (%1) and coalesce(s.wx_zt, 0) <> 1 and %2)"
                                          " order by lot.Auto_ID for update")
                               .arg(kOutgoingKinds, splitRow(QStringLiteral("s"), QStringLiteral("p"))));
        lockSplit.Param(QStringLiteral("id"), documentId);
        lockSplit.Open();
        TMyADOQuery split(m_db);
        prepare(split, QStringLiteral("select l.Auto_ID as mv, l.Lot_ID, sum(l.SL) as SL, p.Unit_Connec as u,"
                                      "       lot.Auto_ID is not null as found, coalesce(lot.T_SL, 0) as T_SL,"
                                      "       abs(coalesce(lot.Unit_SL, lot.Sl, 0)) as cap"
                                      "  from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                      "  join Lot_Taken l on l.Auto_ID = s.Auto_ID"
                                      "  left join StockChange lot on lot.Auto_ID = l.Lot_ID"
                                      " where s.id = :id and s.Zt in (%1) and coalesce(s.wx_zt, 0) <> 1 and %2"
                                      " group by l.Auto_ID, l.Lot_ID, p.Unit_Connec, lot.Auto_ID, lot.T_SL, lot.Unit_SL, lot.Sl"
                                      " order by l.Lot_ID, l.Auto_ID")
                           .arg(kOutgoingKinds, splitRow(QStringLiteral("s"), QStringLiteral("p"))));
        split.Param(QStringLiteral("id"), documentId);
        split.Open();
        struct LotBack {
            Currency left, cap, count;
            int u = 0;
        };
        std::map<int, LotBack> back;
        std::set<int> splitGave;
        for (split.First(); !split.Eof(); split.Next()) {
            const int mv = split.FieldByName("mv").AsInteger();
            const Currency g = split.FieldByName("SL").AsCurrency();
            byLot.insert(mv);
            if (!split.FieldByName("found").AsBoolean()) {
                r.notPlaced += g;
                continue;
            }
            LotBack& b = back[split.FieldByName("Lot_ID").AsInteger()];
            b.left = split.FieldByName("T_SL").AsCurrency();
            b.cap = split.FieldByName("cap").AsCurrency();
            b.u = split.FieldByName("u").AsInteger();
            b.count += splitunits::CountOf(g, b.u);
            if (!g.IsZero()) splitGave.insert(mv);
        }
        if (!back.empty()) {
            QStringList ids, values;
            for (const auto& [lot, b] : back) {
                // Never beyond the lot's own count (a lot holds its count of split-off units, see
                // DocumentPosting::InsertMovement).
                const Currency full = splitunits::CountOf(b.cap, b.u);
                Currency count = splitunits::CountOf(b.left, b.u) + b.count;
                if (count > full) {
                    r.notPlaced += splitunits::BaseOf(count - full, b.u);
                    count = full;
                }
                const Currency after = splitunits::BaseOf(count, b.u);
                r.givenBack += after - b.left;
                ids << QString::number(lot);
                values << after.ToSqlText();
            }
            TMyADOQuery u(m_db);
            prepare(u, QStringLiteral("update StockChange s set T_SL = v.t"
                                      "  from unnest(cast(:ids as integer[]), cast(:ts as numeric[])) as v(id, t)"
                                      " where s.Auto_ID = v.id"));
            u.Param(QStringLiteral("ids"), SqlArrayOf(ids));
            u.Param(QStringLiteral("ts"), SqlArrayOf(values));
            u.ExecSQL();
        }
        r.rows += int(splitGave.size());
    }

    if (!refill) return r;

    TMyADOQuery rows(m_db);
    prepare(rows, QStringLiteral("select s.Auto_ID, s.P_ID, s.W_Name, coalesce(s.Unit_SL, s.Sl) as base_sl, s.Lot_SL,"
                                 "       coalesce(s.ph, '') as ph,"
                                 "       (coalesce(p.P_Costing, '') = :fifo) as fifo"
                                 "  from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                 " where s.id = :id and s.Zt in (%1) and coalesce(s.wx_zt, 0) <> 1"
                                 " order by s.Auto_ID")
                      .arg(kOutgoingKinds));
    rows.Param(QStringLiteral("fifo"), kCostingFifo);
    rows.Param(QStringLiteral("id"), documentId);
    rows.Open();

    // Refills the lots of one row: the row's batch first (no batch: the lots without one), then
    // (first-in-first-out goods) the others; newest first; each lot at most up to its own quantity.
    TMyADOQuery give(m_db);
    const QString giveSql =
        QStringLiteral(
            "with cand as ("
            "  select Auto_ID, T_SL, abs(coalesce(Unit_SL, Sl, 0)) as cap,"
            "         (cast(:ph as varchar) <> '' and coalesce(ph, '') = cast(:ph as varchar)) as same_batch"
            "    from StockChange"
            "   where P_ID = :p and W_Name = :w and Zt in (%1)"
            "     and (coalesce(ph, '') = cast(:ph as varchar) or cast(:fifo as boolean))"
            "   order by Auto_ID"
            "   for update),"
            " room as ("
            "  select Auto_ID, same_batch, cap - T_SL as room from cand where T_SL < cap),"
            " running as ("
            "  select Auto_ID, room,"
            "         coalesce(sum(room) over (order by same_batch desc, Auto_ID desc"
            "                                  rows between unbounded preceding and 1 preceding), 0) as before_qty"
            "    from room),"
            " given as ("
            "  select Auto_ID, least(room, cast(:g as numeric) - before_qty) as g"
            "    from running where before_qty < cast(:g as numeric))"
            " update StockChange s set T_SL = s.T_SL + given.g"
            "   from given"
            "  where s.Auto_ID = given.Auto_ID"
            " returning given.g")
            .arg(lotKinds());

    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (byLot.count(rows.FieldByName("Auto_ID").AsInteger())) continue;
        // What the row's posting recorded as taken from lots; rows written before that was
        // recorded give back their base quantity, and without a batch only for first-in-first-out
        // goods.
        const bool recorded = !rows.FieldByName("Lot_SL").IsNull();
        const Currency g =
            recorded ? abs(rows.FieldByName("Lot_SL").AsCurrency()) : abs(rows.FieldByName("base_sl").AsCurrency());
        const QString ph = batchKey(rows.FieldByName("ph").AsString());
        const bool fifo = rows.FieldByName("fifo").AsBoolean();
        if (g.IsZero() || (!recorded && ph.isEmpty() && !fifo)) continue;

        prepare(give, giveSql);
        give.Param(QStringLiteral("ph"), ph);
        give.Param(QStringLiteral("p"), rows.FieldByName("P_ID").AsString());
        give.Param(QStringLiteral("w"), rows.FieldByName("W_Name").AsString());
        give.Param(QStringLiteral("fifo"), fifo);
        give.Param(QStringLiteral("g"), g);
        give.Open();
        Currency placed;
        for (give.First(); !give.Eof(); give.Next())
            placed += give.FieldByName("g").AsCurrency();
        if (!placed.IsZero()) ++r.rows;
        r.givenBack += placed;
        r.notPlaced += g - placed;
    }
    return r;
}

Currency LotConsumption::Placed() const
{
    if (splitOff <= 0) return taken + beyond - unplaced;
    // The quantity of the count the lots gave or were charged, on the grid of split-off units.
    Currency count;
    for (const LotTake& t : lots)
        count += splitunits::CountOf(t.quantity, splitOff);
    return splitunits::BaseOf(count, splitOff);
}

void StockLots::RecordTaken(int movementAutoId, const LotConsumption& c)
{
    RecordTaken({{movementAutoId, c}});
}

void StockLots::RecordTaken(const std::vector<std::pair<int, LotConsumption>>& rows)
{
    if (rows.empty()) return;
    QStringList rowIds, placed, takeRows, lotIds, qtys;
    for (const auto& [rowId, c] : rows) {
        rowIds << QString::number(rowId);
        placed << c.Placed().ToSqlText();
        for (const LotTake& t : c.lots) {
            takeRows << QString::number(rowId);
            lotIds << QString::number(t.lotId);
            qtys << t.quantity.ToSqlText();
        }
    }
    // Each row keeps beside its quantity what its lots were worth (Lot_Worth: each take at the price
    // of the lot it came from, exactly), the worth it moved of the lots.
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("with tk as ("
                              "  select v.id, v.lot, v.sl"
                              "    from unnest(cast(:takeRows as integer[]), cast(:lots as integer[]),"
                              "                cast(:sls as numeric[])) as v(id, lot, sl)),"
                              " worth as ("
                              "  select tk.id, sum(tk.sl * %1) as w from tk join StockChange l on l.Auto_ID = tk.lot"
                              "   group by tk.id),"
                              " total as ("
                              "  update StockChange s set Lot_SL = v.q, Lot_Worth = coalesce(worth.w, 0)"
                              "    from unnest(cast(:rows as integer[]), cast(:placed as numeric[])) as v(id, q)"
                              "    left join worth on worth.id = v.id"
                              "   where s.Auto_ID = v.id)"
                              " insert into Lot_Taken (Auto_ID, Lot_ID, SL) select tk.id, tk.lot, tk.sl from tk")
                       .arg(LotPriceOf(QStringLiteral("l"), QString())));
    q.Param(QStringLiteral("rows"), SqlArrayOf(rowIds));
    q.Param(QStringLiteral("placed"), SqlArrayOf(placed));
    q.Param(QStringLiteral("takeRows"), SqlArrayOf(takeRows));
    q.Param(QStringLiteral("lots"), SqlArrayOf(lotIds));
    q.Param(QStringLiteral("sls"), SqlArrayOf(qtys));
    q.ExecSQL();
}

Currency StockLots::AccountBalance(const QString& settlement, Currency amount)
{
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select je from p_Getdqje(cast(:s as varchar))"));
    q.Param(QStringLiteral("s"), settlement);
    q.Open();
    return q.FieldByName("je").AsCurrency() + amount;
}

Currency StockLots::LastSalePrice(const QString& customerId, const QString& goodsId)
{
    TMyADOQuery q(m_db);
    prepare(q, QStringLiteral("select je from khxsje where C_id = :c and P_id = :p"));
    q.Param(QStringLiteral("c"), customerId);
    q.Param(QStringLiteral("p"), goodsId);
    q.Open();
    return q.IsEmpty() ? Currency() : q.FieldByName("je").AsCurrency();
}

Currency StockLots::UpdataStock(const QString& pId, const QString& wName, double qty, Currency /*price*/,
                                int unitFactor, bool allowNegativeStock)
{
    return ConsumeFifo(pId, wName, Currency::FromDouble(qty), unitFactor, allowNegativeStock).cost;
}

Currency StockLots::UpdataStockPH(const QString& pId, const QString& wName, double qty, Currency /*price*/,
                                  int /*unitFactor*/, int lotAutoId, const QString& batch, bool allowNegativeStock)
{
    ConsumeFromLot(pId, wName, Currency::FromDouble(qty), 0, lotAutoId, batch, allowNegativeStock);
    return Currency();
}
