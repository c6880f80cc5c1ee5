/*
 * Posts a back-office sale through the hooks that docs::DocumentPosting leaves open. ReadLines
 * loads the staged lines and fills m_goods and m_stock, so it has to run before the checks and
 * PostLine, which look the goods up there. Precheck works on that unlocked snapshot and may refuse
 * or ask the operator. PostLine reads the stock row again, refuses by throwing, moves stock and
 * lots, and writes one movement row per line. WriteHeader and UseLogText build their output from
 * copies of the sheet, using the functions of SaleRules.
 */
#include "sales/sale/SalePosting.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/stock/StockLots.h"

namespace sale {

namespace {

// Matched as exact text against a line's P_Costing, so it has to equal the stored costing name.
const QString kManualCost = QStringLiteral("手工指定法");

} // namespace

// Copies the globals once; a posting built from the result keeps these switches even if the
// globals change before it runs.
SaleSettings SaleSettings::Current()
{
    SaleSettings s;
    s.allowNegativeStock = AllowNegativeStock;
    s.warnStockShortage = WarnStockShortage;
    s.warnBelowMinimumPrice = WarnBelowMinimumPrice;
    s.forbidSaleBelowCost = ForbidSaleBelowCost;
    return s;
}

// The base class is initialised before m_sheet, so id and date are read from the sheet before it
// is moved from.
SalePosting::SalePosting(SaleSheet sheet, SaleSettings settings, SaleQuestion ask)
    : DocumentPosting(sheet.id, sheet.date), m_sheet(std::move(sheet)), m_settings(settings), m_ask(std::move(ask))
{
}

// The left joins keep a staged line whose goods or stock row is missing. Without a goods row the
// coalesced zeros apply, and Kc_SP 0 makes the line count as kept in stock. Both hashes are keyed
// by P_ID, so a goods on several lines has one entry.
QList<docs::PostingLine> ReadCustomerLines(const QString& docId, QHash<QString, SaleGoods>* goods,
                                           const QString& warehouse, QHash<QString, docs::StockRow>* stock)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select ") + docs::StagedLineColumns() +
              QStringLiteral(", coalesce(g.Kc_SP, 0) as Kc_SP, coalesce(g.tc, 0) as tc, coalesce(g.Tc_Money, 0) as Tc_Money,"
                             " coalesce(g.P_MinimumPrice, 0) as P_MinimumPrice,"
                             " s.P_ID as stock_row, s.Part_SL as stock_sl, s.Part_CB as stock_cb"
                             " from T_Table t left join PartBasic g on g.P_ID = t.P_ID"
                             " left join Stock s on s.P_ID = t.P_ID and s.W_Name = :w"
                             " where t.id = :id order by t.Auto_ID"));
    q.Param(QStringLiteral("w"), stock ? warehouse : QString()).Param(QStringLiteral("id"), docId);
    q.Open();
    QList<docs::PostingLine> lines;
    goods->clear();
    if (stock) stock->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const docs::PostingLine l = docs::StagedLineOf(q);
        lines << l;
        SaleGoods g;
        g.keptInStock = q.FieldByName("Kc_SP").AsInteger() == 0;
        g.tc = q.FieldByName("tc").AsInteger();
        g.tcMoney = q.FieldByName("Tc_Money").AsCurrency();
        g.minimumPrice = q.FieldByName("P_MinimumPrice").AsCurrency();
        goods->insert(l.P_ID, g);
        // A goods without a stock row gets no entry at all, so a lookup can tell a missing row
        // from one that holds zero.
        if (stock && !q.FieldByName("stock_row").IsNull()) {
            docs::StockRow row;
            row.exists = true;
            row.Part_SL = q.FieldByName("stock_sl").AsCurrency();
            row.Part_CB = q.FieldByName("stock_cb").AsCurrency();
            stock->insert(l.P_ID, row);
        }
    }
    return lines;
}

// Resetting the flag here keeps a refusal from an earlier run from showing on this one.
QList<docs::PostingLine> SalePosting::ReadLines()
{
    // The lines, their goods and their stock in the sale's warehouse in one read.
    m_refusedForStock = false;
    return ReadCustomerLines(DocId(), &m_goods, m_sheet.warehouse, &m_stock);
}

QList<CheckLine> SalePosting::CheckLines() const
{
    QList<CheckLine> out;
    for (const docs::PostingLine& l : Lines()) {
        const Goods g = GoodsOf(l.P_ID);
        CheckLine c;
        c.P_ID = l.P_ID;
        c.P_Name = l.P_Name;
        c.keptInStock = g.keptInStock;
        c.fifo = l.P_Costing == kCostingFifo;
        c.q = l.base.q;
        c.sl = l.sl;
        c.netPerBase = l.base.T_DJ;
        c.minimumPrice = g.minimumPrice;
        const auto row = m_stock.constFind(l.P_ID);
        // Goods kept out of stock report no stock even if a row exists, so the cost check passes
        // over them.
        c.hasStock = g.keptInStock && row != m_stock.cend();
        if (c.hasStock) {
            c.stockQty = row->Part_SL;
            c.stockCost = row->Part_CB;
        }
        out << c;
    }
    return out;
}

// nullopt lets the posting go on, a text refuses with that message, and an empty string means the
// operator declined. A missing m_ask counts as No.
std::optional<QString> SalePosting::Precheck()
{
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    // With negative stock refused, the shortage check runs whatever the warning switch says; where
    // it is allowed, the switch decides whether the operator is asked.
    const bool stockCheck = !m_settings.allowNegativeStock || m_settings.warnStockShortage;
    if (!stockCheck && !m_settings.warnBelowMinimumPrice && !m_settings.forbidSaleBelowCost) return std::nullopt;
    const QList<CheckLine> lines = CheckLines();
    if (stockCheck) {
        const QString list = ShortageList(lines);
        if (!list.isEmpty()) {
            if (!m_settings.allowNegativeStock) return kShortageRefused + list;
            if (!m_ask || !m_ask(kShortageQuestion + list)) return QString();
        }
    }
    if (m_settings.warnBelowMinimumPrice) {
        const QString list = BelowMinimumPriceList(lines);
        if (!list.isEmpty() && (!m_ask || !m_ask(kBelowMinimumQuestion + list))) return QString();
    }
    if (m_settings.forbidSaleBelowCost) {
        const QString list = BelowCostList(lines);
        if (!list.isEmpty()) return kBelowCostRefused + list;
    }
    return std::nullopt;
}

// An existing row already supplies the cost through Part_CB in PostLine, so only a missing row
// calls for one.
bool SalePosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    return GoodsOf(line.P_ID).keptInStock && line.P_Costing == kManualCost && !row.exists;
}

QString SalePosting::ManualCostWarehouse(const docs::PostingLine& line) const
{
    // Only goods costed by hand and kept in stock may need a cost; the others' stock is not read.
    if (line.P_Costing != kManualCost || !GoodsOf(line.P_ID).keptInStock) return QString();
    return m_sheet.warehouse;
}

// nullopt means there is no chosen lot to check, and PostLine then goes by the batch. A lot found
// with nothing left returns 0 instead and is still checked against the line.
std::optional<Currency> SalePosting::UsableLot(const docs::PostingLine& line) const
{
    if (line.t_id == 0) return std::nullopt;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select T_SL from StockChange where Auto_ID = :id and P_ID = :p and W_Name = :w"
                             " and Zt in (%1)")
                  .arg(LotMovementKindsSql()));
    q.Param(QStringLiteral("id"), line.t_id)
        .Param(QStringLiteral("p"), line.P_ID)
        .Param(QStringLiteral("w"), m_sheet.warehouse);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldByName("T_SL").AsCurrency();
}

// Stock and lots move in base units; the cost is turned into the line's unit only at the end. The
// stock row has to be read first, because its quantity before the sale feeds the rounding of q,
// the refusals, the lots, the cost and the balance written to the movement.
void SalePosting::PostLine(const docs::PostingLine& line)
{
    const Goods goods = GoodsOf(line.P_ID);
    Currency q = line.base.q;
    const bool fifo = line.P_Costing == kCostingFifo;
    Currency costPerBase;
    Currency before;
    std::optional<LotConsumption> taken;
    std::optional<Currency> lotCost; // what the lots the line took gave, in all

    if (goods.keptInStock) {
        const docs::StockRow row = ReadStock(line.P_ID, m_sheet.warehouse);
        before = row.exists ? row.Part_SL : Currency();
        // What the stock row moves by (a split-off line: on the grid of its split-off units).
        q = line.base.MovedOn(before, false);
        // Set before the throws below, so that RefusedForStock() can report why the posting
        // stopped. First in, first out goods are refused even where negative stock is allowed.
        // Other goods may then go below zero: 5 in stock and 8 sold leave -3.
        m_refusedForStock = q > before && (!m_settings.allowNegativeStock || fifo);
        if (!m_settings.allowNegativeStock && q > before)
            throw EDatabaseError(QStringLiteral("[%1]库存数量小于销售数量。").arg(line.P_Name));
        if (fifo && q > before)
            throw EDatabaseError(
                QStringLiteral("[%1]使用的是先进先出法，库存数量小于销售数量不能继续操作。").arg(line.P_Name));
        // With negative stock refused, a missing row gets this far only for a quantity of zero or
        // less: before is 0, so anything larger has thrown above.
        if (!row.exists) {
            costPerBase = NewStockRowCost(line, m_sheet.warehouse);
            InsertStock(m_sheet.warehouse, line.P_ID, -q, costPerBase);
        } else {
            costPerBase = row.Part_CB;
            UpdateStock(m_sheet.warehouse, line.P_ID, -q, costPerBase);
        }

        // Lots, in base units.
        if (line.PH_YN) {
            // A lot chosen for the line must cover it even where negative stock is allowed; the
            // setting is not consulted here.
            const std::optional<Currency> lot = UsableLot(line);
            if (lot && !line.base.Covers(*lot))
                throw EDatabaseError(QStringLiteral("药品批号[%1]的库存数量小于销售数量\r库存数量：[%2]；销售数量：[%3]")
                                         .arg(line.ph, Plain(*lot), Plain(q)));
            // A line without a usable lot takes its batch's lots. What they lack is charged below
            // zero where negative stock is allowed; where it is refused, the batch must hold the line
            // whatever the stock row holds in other batches (refused with its figures).
            taken = ConsumeLots(line, m_sheet.warehouse, m_settings.allowNegativeStock,
                                docs::UnusableLot::TakeBatchLots, before);
            // Goods costed first in, first out cost what the lots gave, the lot chosen for the line
            // too: a lot's cost goes wherever the lot goes.
            if (fifo && !q.IsZero() && taken) lotCost = taken->cost;
        } else if (fifo && !q.IsZero()) {
            taken = ConsumeLots(line, m_sheet.warehouse, m_settings.allowNegativeStock, docs::UnusableLot::TakeBatchLots,
                                before);
            if (taken) lotCost = taken->cost;
        }
    }

    // The cost the lots gave, per unit of the line (a split-off line: per split-off unit, from the
    // count it took, never from the step the stock moved by); else the stock's cost per line unit.
    if (lotCost) costPerBase = *lotCost / q;
    // lotCost is set only for a q other than zero, so the division above is defined. The first
    // case starts from the lots' total, not from the rounded costPerBase: a total of 25 over 3
    // units gives 8.3333, which times 3 is only 24.9999.
    const Currency costPerLine = lotCost               ? line.base.PerLineOfTotal(*lotCost)
                                 : goods.keptInStock ? line.base.PerLineOutOf(before, costPerBase)
                                                     : line.base.PerLineUnit(costPerBase);
    docs::Movement m;
    m.Zt = int(StockMovementKind::Sale);
    m.Ztsm = MovementText();
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = line.sl;
    m.Cb = costPerLine;
    m.W_Name = m_sheet.warehouse;
    m.DW_Name = m_sheet.customerName;
    m.bz = line.bz;
    m.Settlement = m_sheet.settlement;
    m.DW_ID = m_sheet.customerId;
    m.Personnel_Name = m_sheet.employee;
    // The balance after this line: 10 before and 4 sold give 6. Goods kept out of stock have no
    // balance and record 0.
    m.KC_sl = goods.keptInStock ? before - q : Currency();
    m.InvoiceNO = m_sheet.invoice;
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    m.T_SL = q;
    m.Unit_SL = q;
    m.T_DJ = line.base.T_DJ;
    m.tcje = LineCommission(goods, line, costPerBase, costPerLine);
    m.dzl = line.dzl;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    // The movement goes in first because its id is what ties the lots taken to it.
    const int rowId = InsertMovement(m);
    if (taken) Lots().RecordTaken(rowId, *taken);
}

QString SalePosting::MovementText() const
{
    return Ztsm::Sale;
}

// sl and costPerLine are both per line unit, which the margin mode relies on; the cost per base
// unit is left unnamed because it would not match sl.
Currency SalePosting::LineCommission(const Goods& goods, const docs::PostingLine& line, Currency,
                                     Currency costPerLine) const
{
    return Commission(goods.tc, goods.tcMoney, line.sl, line.zje, costPerLine);
}

// The fallbacks to the current user and chain go into a copy, so m_sheet stays as the window
// handed it over and UseLogText has to apply the user fallback itself.
void SalePosting::WriteHeader()
{
    SaleSheet s = m_sheet;
    if (s.userName.isEmpty()) s.userName = CurrentUserName;
    if (s.chainId.isEmpty()) s.chainId = CurrentChainID;
    docs::SaveCK(SaleHeader(s, DateTime()));
}

// The total adds sl as staged, so a negative line lowers it: 5 and -2 log as 3. The count is of
// lines, so a goods staged twice counts twice.
QString SalePosting::UseLogText() const
{
    Currency total;
    for (const docs::PostingLine& l : Lines()) total += l.sl;
    SaleSheet s = m_sheet;
    if (s.userName.isEmpty()) s.userName = CurrentUserName;
    return SaleUseLogText(s, int(Lines().size()), total);
}

} // namespace sale
