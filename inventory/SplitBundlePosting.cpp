/*
 * Posts the two stock conversions: a split turns one source into components, a bundle turns
 * components into one product. Both put the lead goods, that is the source or the product, ahead
 * of the staged lines. PostLine sends leaving goods through Depart and arriving goods through
 * Arrive, and writes one ledger row per line. Shortages are looked for in Precheck and again on
 * locked rows while posting. What the lots gave is gathered in m_taken and recorded by WriteHeader
 * at the end.
 */
#include "inventory/SplitBundlePosting.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "inventory/TransferRules.h"

namespace inventory {

namespace {

// The lead goods of a posting as a line of its own (Auto_ID 0, quantity 1).
docs::PostingLine GoodsLine(const QString& pId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_Name, P_Unit, P_A_Unit, coalesce(Unit_Connec, 0) as Unit_Connec, P_Type,"
                             " P_Costing, coalesce(PH_YN, 0) as PH_YN from PartBasic where P_ID = :p"));
    q.Param(QStringLiteral("p"), pId);
    q.Open();
    // Without the goods row there would be no costing method or unit to post with, so the posting
    // stops.
    if (q.IsEmpty()) throw EDatabaseError(QStringLiteral("商品[%1]不存在，单据不能过账！").arg(pId));
    docs::PostingLine l;
    l.P_ID = pId;
    l.sl = Currency::FromInt(1);
    docs::ReadGoodsColumns(q, l);
    return l;
}

// GoodsLine leaves Auto_ID at 0, while a staged line carries the number of its own row.
bool IsLead(const docs::PostingLine& line)
{
    return line.Auto_ID == 0;
}

// What lot lotId of the goods in the warehouse still holds; nullopt when it is no such lot.
std::optional<Currency> LotLeft(int lotId, const QString& pId, const QString& wName, bool lock)
{
    TMyADOQuery q;
    // The row lock lasts until the transaction ends, so only the check made while posting asks for
    // it; the one in Precheck reads without a lock.
    q.SQL.Add(QStringLiteral("select T_SL from StockChange where Auto_ID = :id and P_ID = :p and W_Name = :w"
                             " and Zt in (%1)")
                  .arg(LotMovementKindsSql()) +
              (lock ? QStringLiteral(" for update") : QString()));
    q.Param(QStringLiteral("id"), lotId).Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldByName("T_SL").AsCurrency();
}

// Reads without a lock, so the figure may be outdated by the time of posting. Goods without a
// stock row count as 0.
Currency StockOf(const QString& pId, const QString& wName)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Part_SL from Stock where P_ID = :p and W_Name = :w"));
    q.Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), wName);
    q.Open();
    return q.IsEmpty() ? Currency() : q.FieldByName("Part_SL").AsCurrency();
}

} // namespace

// ---- Shared ---------------------------------------------------------------------------------

QList<docs::PostingLine> ConversionPosting::LeadAndStagedLines(const QString& lead)
{
    QList<docs::PostingLine> lines;
    // An empty lead adds no line here; Precheck then names the missing source or product.
    if (!lead.trimmed().isEmpty()) lines << GoodsLine(lead);
    for (docs::PostingLine l : docs::StagedPostingLines(DocId())) {
        // The factor counts in the goods' own unit; the staged price (retail price or cost shown
        // when picked) is not the posting's: the cost proposed for a new stock row is 0.
        l.T_P_Unit.clear();
        l.dj = Currency();
        l.dzl = Currency::FromInt(1);
        lines << l;
    }
    return lines;
}

// Staged lines are counted separately because the lead alone already makes Lines() non-empty. A
// staged line that repeats the lead is refused, since the same goods would both leave and arrive.
std::optional<QString> ConversionPosting::LinesRefusal(RecipeKind kind, const QString& lead,
                                                       const QString& noLinesText) const
{
    int staged = 0;
    for (const docs::PostingLine& l : Lines()) {
        if (IsLead(l)) continue;
        ++staged;
        if (l.P_ID == lead) return SameGoodsRefusal(kind);
        const QString f = FactorRefusal(kind, l.sl);
        if (!f.isEmpty()) return QStringLiteral("商品[") + l.P_ID + QLatin1Char(' ') + l.P_Name + QStringLiteral("]：") + f;
    }
    if (staged == 0) return noLinesText;
    return std::nullopt;
}

// A staged line's sl is its factor per unit of the lead goods. For a quantity of 3, a line with
// factor 2 moves 6, while the lead itself moves 3.
Currency ConversionPosting::Moved(const docs::PostingLine& line, int quantity) const
{
    const Currency q = Currency::FromInt(quantity);
    return IsLead(line) ? q : q * line.sl;
}

// Brings goods into a warehouse and returns the quantity held before and the cost that applies. An
// existing stock row keeps its cost; a new one opens at the cost given by the operator, and its
// earlier quantity stays 0.
ConversionPosting::Arrival ConversionPosting::Arrive(const docs::PostingLine& line, const QString& wName, Currency qty)
{
    Arrival a;
    const docs::StockRow row = ReadStock(line.P_ID, wName);
    if (row.exists) {
        a.before = row.Part_SL;
        a.cost = row.Part_CB;
        UpdateStock(wName, line.P_ID, qty, row.Part_CB);
        return a;
    }
    // The cost has to be known before the transaction. None is held when the stock row was there
    // at the time of asking and has gone since, so the posting stops instead of inventing one.
    const std::optional<Currency> cost = ManualCost(line.P_ID, wName);
    if (!cost)
        throw EDatabaseError(QStringLiteral("商品[%1]在仓库[%2]的库存刚被改动，请重新操作！").arg(line.P_Name, wName));
    a.cost = *cost;
    InsertStock(wName, line.P_ID, qty, a.cost);
    return a;
}

// Takes goods out of the stock row at an unchanged cost, then out of the lots. A chosen lot has
// precedence; without one, goods costed first in, first out use their lots in turn, and other
// goods touch no lot, which leaves fromLots false.
ConversionPosting::Departure ConversionPosting::Depart(const docs::PostingLine& line, const QString& wName, Currency qty,
                                                       int lotId, const QString& ph)
{
    Departure d;
    const docs::StockRow row = ReadStock(line.P_ID, wName);
    if (row.exists) {
        d.before = row.Part_SL;
        d.stockCost = row.Part_CB;
        UpdateStock(wName, line.P_ID, -qty, row.Part_CB);
    } else {
        // Only with negative stock allowed (refused as short otherwise).
        d.stockCost = Lots().LastKnownCost(line.P_ID, wName);
        InsertStock(wName, line.P_ID, -qty, d.stockCost);
    }
    if (lotId != 0) {
        // The stock row has already been lowered at this point, so d.before hands over the
        // quantity it held beforehand.
        d.taken = Lots().ConsumeFromLot(line.P_ID, wName, qty, 0, lotId, ph, AllowNegativeStock, 0, d.before);
        d.fromLots = true;
        // The lot chosen of goods costed first in, first out leaves at its own cost.
        d.firstInFirstOut = line.P_Costing == kCostingFifo;
    } else if (line.P_Costing == kCostingFifo) {
        d.taken = Lots().ConsumeFifo(line.P_ID, wName, qty, 0, AllowNegativeStock, 0, d.before);
        d.fromLots = true;
        d.firstInFirstOut = true;
    }
    return d;
}

void ConversionPosting::KeepTaken(int rowId, const Departure& d)
{
    // A row that took from no lot records nothing, which a reversal reads as nothing taken.
    if (d.fromLots) m_taken.emplace_back(rowId, d.taken);
}

// Runs after the lines, when the ledger row ids that the entries refer to are known.
void ConversionPosting::WriteHeader()
{
    Lots().RecordTaken(m_taken);
    m_taken.clear();
}

// ---- Split ----------------------------------------------------------------------------------

SplitPosting::SplitPosting(SplitOrder order) : ConversionPosting(order.id, order.date), m_o(std::move(order)) {}

QList<docs::PostingLine> SplitPosting::ReadLines()
{
    // An attempt that failed midway may have left entries behind, and they must not be recorded
    // with the next one.
    m_taken.clear();
    return LeadAndStagedLines(m_o.source);
}

std::optional<QString> SplitPosting::Precheck()
{
    if (m_o.splitWarehouse.trimmed().isEmpty()) return QStringLiteral("请选择拆分仓库！");
    if (m_o.storeWarehouse.trimmed().isEmpty()) return QStringLiteral("请选择存放仓库！");
    if (m_o.source.trimmed().isEmpty()) return QStringLiteral("请选择要拆分的药品！");
    if (std::optional<QString> r = LinesRefusal(RecipeKind::Split, m_o.source, QStringLiteral("请选择拆分成的药品！")))
        return r;
    const QString q = QuantityRefusal(RecipeKind::Split, m_o.quantity);
    if (!q.isEmpty()) return q;
    // With negative stock allowed, neither this comparison nor the one in PostSource is made.
    if (!AllowNegativeStock) {
        // A lot is checked against what it still holds, any other row against the warehouse.
        const Currency available = m_o.lotId != 0
                                       ? LotLeft(m_o.lotId, m_o.source, m_o.splitWarehouse, false).value_or(Currency())
                                       : StockOf(m_o.source, m_o.splitWarehouse);
        const QString r = SplitQuantityRefusal(m_o.quantity, available);
        if (!r.isEmpty()) return r;
    }
    return std::nullopt;
}

// Only a component new to the store warehouse needs a cost from the operator; Arrive later fetches
// it through ManualCost.
bool SplitPosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    return !IsLead(line) && !row.exists;
}

QString SplitPosting::ManualCostWarehouse(const docs::PostingLine& line) const
{
    // The source leaves its warehouse: no cost is asked for it.
    return IsLead(line) ? QString() : m_o.storeWarehouse;
}

void SplitPosting::PostSource(const docs::PostingLine& line)
{
    const Currency q = Currency::FromInt(m_o.quantity);
    if (!AllowNegativeStock) {
        // The checks again, on the locked rows.
        if (m_o.lotId != 0) {
            // A lot that no longer matches the goods and warehouse counts as holding 0.
            const Currency left = LotLeft(m_o.lotId, m_o.source, m_o.splitWarehouse, true).value_or(Currency());
            const QString r = SplitQuantityRefusal(m_o.quantity, left);
            if (!r.isEmpty()) throw EDatabaseError(r);
        }
        // The warehouse total is checked even when a lot was chosen, which Precheck does not do.
        // If the lot holds 5 but the stock row only 3, a split of 4 passes Precheck and is refused
        // here.
        const docs::StockRow row = ReadStock(m_o.source, m_o.splitWarehouse);
        const QString r = SplitQuantityRefusal(m_o.quantity, row.exists ? row.Part_SL : Currency());
        if (!r.isEmpty()) throw EDatabaseError(r);
    }
    // For goods costed first in, first out, the unit cost below is the lots' total over q: 2 units
    // at 10 and 2 at 14 make 48, so 12 each. The zero test guards that division.
    const Departure d = Depart(line, m_o.splitWarehouse, q, m_o.lotId, m_o.ph);
    // First in, first out without a chosen lot: what the lots cost, as a component of a bundle
    // leaves; else the stock cost.
    const Currency cost = d.firstInFirstOut && !q.IsZero() ? d.taken.cost / q : d.stockCost;

    docs::Movement m;
    m.Zt = int(StockMovementKind::SplitOut);
    m.Ztsm = Ztsm::SplitOut;
    m.bz = QStringLiteral("被拆分的商品");
    m.P_ID = line.P_ID;
    m.Dj = cost;
    m.Cb = cost;
    // The quantity is written as a positive number although the goods leave; the fall shows in
    // KC_sl, where 10 before and 4 split leave 6.
    m.Sl = q;
    m.Unit_SL = q;
    m.KC_sl = d.before - q;
    m.W_Name = m_o.splitWarehouse;
    m.T_P_Unit = line.P_Unit;
    m.Useful_Life = m_o.usefulLife;
    m.ph = m_o.ph;
    // The ledger row is inserted first because its id is the key under which the lots' share is
    // kept.
    KeepTaken(InsertMovement(m), d);
}

void SplitPosting::PostLine(const docs::PostingLine& line)
{
    if (IsLead(line)) {
        PostSource(line);
        return;
    }
    const Currency zsl = Moved(line, m_o.quantity);
    // Components are valued at the cost of their own stock row in the store warehouse; the
    // source's cost is not spread over them.
    const Arrival a = Arrive(line, m_o.storeWarehouse, zsl);
    docs::Movement m;
    m.Zt = int(StockMovementKind::SplitIn);
    m.Ztsm = Ztsm::SplitIn;
    m.bz = QStringLiteral("拆分成的商品");
    m.P_ID = line.P_ID;
    m.Dj = a.cost;
    m.Cb = a.cost;
    m.Sl = zsl;
    m.Unit_SL = zsl;
    m.T_SL = zsl; // a new lot, with the source's batch and expiry
    m.KC_sl = a.before + zsl;
    m.W_Name = m_o.storeWarehouse;
    m.T_P_Unit = line.P_Unit;
    m.Useful_Life = m_o.usefulLife;
    m.ph = m_o.ph;
    InsertMovement(m);
}

// ---- Bundle ---------------------------------------------------------------------------------

BundlePosting::BundlePosting(BundleOrder order) : ConversionPosting(order.id, order.date), m_o(std::move(order)) {}

QList<docs::PostingLine> BundlePosting::ReadLines()
{
    // Reset with each reading of the lines, so that a repeated posting checks its components
    // again.
    m_checked = false;
    m_taken.clear();
    return LeadAndStagedLines(m_o.product);
}

std::optional<QString> BundlePosting::Precheck()
{
    if (m_o.storeWarehouse.trimmed().isEmpty()) return QStringLiteral("请选择存放仓库！");
    if (m_o.bundleWarehouse.trimmed().isEmpty()) return QStringLiteral("请选择捆绑仓库！");
    if (m_o.product.trimmed().isEmpty()) return QStringLiteral("请选择捆绑成的药品！");
    if (std::optional<QString> r = LinesRefusal(RecipeKind::Bundle, m_o.product, QStringLiteral("请选择要捆绑的药品！")))
        return r;
    const QString q = QuantityRefusal(RecipeKind::Bundle, m_o.quantity);
    if (!q.isEmpty()) return q;
    if (!AllowNegativeStock) {
        // This first look works from the staged sheet's number; PostComponent repeats it from the
        // posting's own lines.
        const QList<BundleShortage> s = BundleShortages(DocId(), m_o.bundleWarehouse, m_o.quantity);
        if (!s.isEmpty()) return BundleShortageText(s);
    }
    return std::nullopt;
}

// The mirror of the split: here the product is what arrives, so it alone may need a cost.
bool BundlePosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    return IsLead(line) && !row.exists;
}

QString BundlePosting::ManualCostWarehouse(const docs::PostingLine& line) const
{
    // The components leave their warehouse: no cost is asked for them.
    return IsLead(line) ? m_o.storeWarehouse : QString();
}

void BundlePosting::PostLine(const docs::PostingLine& line)
{
    if (!IsLead(line)) {
        PostComponent(line);
        return;
    }
    const Currency q = Currency::FromInt(m_o.quantity);
    // As with a split, the product comes in at its stock row's cost or the operator's, not at the
    // sum of its components' costs.
    const Arrival a = Arrive(line, m_o.storeWarehouse, q);
    docs::Movement m;
    m.Zt = int(StockMovementKind::BundleIn);
    m.Ztsm = Ztsm::BundleIn;
    m.bz = QStringLiteral("捆绑成的商品");
    m.P_ID = line.P_ID;
    m.Dj = a.cost;
    m.Cb = a.cost;
    m.Sl = q;
    m.Unit_SL = q; // comes in, but is no lot
    m.KC_sl = a.before + q;
    m.W_Name = m_o.storeWarehouse;
    m.T_P_Unit = line.P_Unit;
    InsertMovement(m);
}

void BundlePosting::PostComponent(const docs::PostingLine& line)
{
    // Checked once for all components together, so the message can list each shortage. It must
    // come before the first of them leaves, because afterwards the stock rows would already be
    // lowered.
    if (!m_checked) {
        // The first component: the shortage list again, on the locked Stock rows.
        m_checked = true;
        if (!AllowNegativeStock) {
            QList<docs::PostingLine> parts;
            for (docs::PostingLine l : Lines()) {
                if (IsLead(l)) continue;
                // The shortage check needs the quantity of the whole posting, not the factor: 5
                // bundles with factor 2 need 10.
                l.base.q = Moved(l, m_o.quantity);
                parts << l;
            }
            const QList<TransferShortage> s = TransferShortages(parts, m_o.bundleWarehouse, true);
            if (!s.isEmpty()) {
                QList<BundleShortage> list;
                // Converted so that the refusal is worded by the same function as in Precheck.
                for (const TransferShortage& t : s)
                    list << BundleShortage{t.P_ID, t.onHand, t.out};
                throw EDatabaseError(BundleShortageText(list));
            }
        }
    }
    const Currency zsl = Moved(line, m_o.quantity);
    // Each component brings its own lot and batch from its staged line, whereas a split has one
    // lot for the whole order. A t_id of 0 means none was chosen.
    const Departure d = Depart(line, m_o.bundleWarehouse, zsl, line.t_id, line.ph);
    // First in, first out without a chosen lot: what the lots cost; else the stock cost.
    const Currency cost = d.firstInFirstOut && !zsl.IsZero() ? d.taken.cost / zsl : d.stockCost;

    docs::Movement m;
    m.Zt = int(StockMovementKind::BundleOut);
    m.Ztsm = Ztsm::BundleOut;
    m.bz = QStringLiteral("要捆绑的商品");
    m.P_ID = line.P_ID;
    m.Dj = cost;
    m.Cb = cost;
    m.Sl = zsl;
    m.Unit_SL = zsl;
    m.KC_sl = d.before - zsl;
    m.W_Name = m_o.bundleWarehouse;
    m.T_P_Unit = line.P_Unit;
    KeepTaken(InsertMovement(m), d);
}

} // namespace inventory
