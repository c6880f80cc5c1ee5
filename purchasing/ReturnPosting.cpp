#include "purchasing/ReturnPosting.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/stock/StockLots.h"

#include <QMap>
#include <QStringList>

namespace purchasing {

namespace {

const QString kCr = QStringLiteral("\r");

// The remaining quantity of lot `lotId` when it is a lot of goods `pId` in `warehouse`; nullopt
// otherwise (none named, or another's). `lock`: the lot row is locked for the posting.
std::optional<Currency> LotHolding(int lotId, const QString& pId, const QString& warehouse, bool lock)
{
    if (lotId == 0) return std::nullopt;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select T_SL from StockChange where Auto_ID = :id and P_ID = :p and W_Name = :w"
                             " and Zt in (%1)%2")
                  .arg(LotMovementKindsSql(), lock ? QStringLiteral(" for update") : QString()));
    q.Param(QStringLiteral("id"), lotId).Param(QStringLiteral("p"), pId).Param(QStringLiteral("w"), warehouse);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldByName("T_SL").AsCurrency();
}

// The refusal of a batch line whose lot does not hold its quantity `q` (base units): the lot's
// figure, empty when the line names no lot of its goods in the warehouse.
QString ShortLotText(const QString& ph, const std::optional<Currency>& lot, Currency q)
{
    return QStringLiteral("药品批号[%1]的库存数量小于退货数量").arg(ph) + kCr +
           QStringLiteral("库存数量：[%1]；退货数量：[%2]").arg(lot ? docs::PlainNumber(*lot) : QString(), docs::PlainNumber(q));
}

} // namespace

std::optional<LotWanted> LineWantingALot(const QString& number, const QString& warehouse)
{
    for (docs::PostingLine& l : docs::StagedPostingLines(number)) {
        if (!l.PH_YN) continue;
        l.base = docs::ToBaseUnits(l.sl, l.dj, l.dzl, l.T_P_Unit, l.P_Unit, l.P_A_Unit, l.Unit_Connec, l.P_Name);
        const std::optional<Currency> lot = LotHolding(l.t_id, l.P_ID, warehouse, false);
        if (lot && l.base.Covers(*lot)) continue;
        // What the operator is told names the lot as it is: none chosen, the one chosen no lot of the
        // goods in the warehouse any more (reversed meanwhile, another warehouse's), or its figure.
        LotWanted w;
        w.Auto_ID = l.Auto_ID;
        if (lot)
            w.text = ShortLotText(l.ph, lot, l.base.q) + kCr + QStringLiteral("请重新选择该商品的库存批次！");
        else if (l.t_id == 0)
            w.text = QStringLiteral("药品[%1]批号[%2]没有选择它在仓库[%3]的库存批次，请选择该商品的库存批次！")
                         .arg(l.P_Name, l.ph, warehouse);
        else
            w.text = QStringLiteral("药品[%1]批号[%2]选择的库存批次不在仓库[%3]中，请重新选择该商品的库存批次！")
                         .arg(l.P_Name, l.ph, warehouse);
        return w;
    }
    return std::nullopt;
}

ReturnSettings ReturnSettings::Current()
{
    ReturnSettings s;
    s.allowNegativeStock = AllowNegativeStock;
    s.warnStockShortage = WarnStockShortage;
    return s;
}

ReturnPosting::ReturnPosting(ReturnHeader header, ReturnSettings settings, ReturnQuestion ask)
    : DocumentPosting(header.id, header.date), m_h(std::move(header)), m_settings(settings), m_ask(std::move(ask))
{
}

QList<docs::PostingLine> ReturnPosting::ReadLines()
{
    QList<docs::PostingLine> lines = DocumentPosting::ReadLines();
    // A return line has no discount rate: its amount is price × quantity.
    for (docs::PostingLine& l : lines) {
        l.dzl = Currency::FromInt(1);
        l.zje = (l.dj * l.sl).Rounded(2);
    }
    m_keptInStock.clear();
    m_taken.clear();
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select g.P_ID, coalesce(g.Kc_SP, 0) as Kc_SP from PartBasic g"
                             " where g.P_ID in (select t.P_ID from T_Table t where t.id = :id)"));
    q.Param(QStringLiteral("id"), DocId());
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        m_keptInStock.insert(q.FieldByName("P_ID").AsString(), q.FieldByName("Kc_SP").AsInteger() == 0);
    return lines;
}

QString ReturnPosting::ShortageList() const
{
    // Per goods, in the order the goods first appear, in base units.
    QStringList order;
    QMap<QString, Currency> total;
    for (const docs::PostingLine& l : Lines()) {
        if (!m_keptInStock.value(l.P_ID, true) || l.P_Costing == kCostingFifo) continue;
        if (!total.contains(l.P_ID)) order << l.P_ID;
        total[l.P_ID] += l.base.q;
    }
    if (order.isEmpty()) return QString();
    QMap<QString, Currency> stock;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select s.P_ID, s.Part_SL from Stock s where s.W_Name = :w"
                             " and s.P_ID in (select t.P_ID from T_Table t where t.id = :id)"));
    q.Param(QStringLiteral("w"), m_h.W_Name).Param(QStringLiteral("id"), DocId());
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        stock.insert(q.FieldByName("P_ID").AsString(), q.FieldByName("Part_SL").AsCurrency());
    QString list;
    for (const QString& id : std::as_const(order)) {
        const Currency have = stock.value(id);
        if (have >= total.value(id)) continue;
        list += QStringLiteral("商品编码：") + id + QStringLiteral("  库存数量：") + docs::PlainNumber(have) +
                QStringLiteral("  退货数量：") + docs::PlainNumber(total.value(id)) + kCr;
    }
    return list;
}

std::optional<QString> ReturnPosting::Precheck()
{
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    if (m_h.W_Name.trimmed().isEmpty()) return QStringLiteral("请选择出货仓库！");
    if (m_settings.allowNegativeStock && !m_settings.warnStockShortage) return std::nullopt;
    const QString list = ShortageList();
    if (list.isEmpty()) return std::nullopt;
    if (!m_settings.allowNegativeStock) return QStringLiteral("下列商品库存数量小于退货数量。") + kCr + list;
    if (!m_ask || !m_ask(QStringLiteral("下列商品库存数量小于退货数量，请确认是否继续过账？") + kCr + list))
        return QString();
    return std::nullopt;
}

bool ReturnPosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    // Without negative stock a goods without a stock row is refused, so nothing is asked.
    return m_settings.allowNegativeStock && line.P_Costing == kCostingManual && !row.exists;
}

QString ReturnPosting::ManualCostWarehouse(const docs::PostingLine& line) const
{
    // Only a line that can need a cost has its stock row looked at before the transaction.
    if (!m_settings.allowNegativeStock || line.P_Costing != kCostingManual) return QString();
    return m_h.W_Name;
}

std::optional<Currency> ReturnPosting::UsableLot(const docs::PostingLine& line) const
{
    return LotHolding(line.t_id, line.P_ID, m_h.W_Name, true);
}

void ReturnPosting::PostLine(const docs::PostingLine& line)
{
    const bool fifo = line.P_Costing == kCostingFifo;
    const docs::StockRow row = ReadStock(line.P_ID, m_h.W_Name);
    const Currency before = row.exists ? row.Part_SL : Currency();
    // What the stock row moves by (a split-off line: on the grid of its split-off units).
    const Currency q = line.base.MovedOn(before, false);
    if (!m_settings.allowNegativeStock && q > before)
        throw EDatabaseError(QStringLiteral("[%1]库存数量小于退货数量。").arg(line.P_Name));
    if (fifo && q > before)
        throw EDatabaseError(
            QStringLiteral("[%1]使用的是先进先出法，库存数量小于退货数量不能继续操作。").arg(line.P_Name));

    Currency costPerBase;
    if (!row.exists) {
        costPerBase = NewStockRowCost(line, m_h.W_Name);
        InsertStock(m_h.W_Name, line.P_ID, -q, costPerBase);
    } else {
        costPerBase = row.Part_CB;
        UpdateStock(m_h.W_Name, line.P_ID, -q, costPerBase);
    }

    // Lots, in base units.
    std::optional<LotConsumption> taken;
    if (line.PH_YN) {
        // Only the lot the line names, when it is a lot of its goods here and holds the quantity; a
        // line naming no such lot shows no stock figure (the window asks for a lot before it posts).
        const std::optional<Currency> lot = UsableLot(line);
        if (!lot || !line.base.Covers(*lot)) throw EDatabaseError(ShortLotText(line.ph, lot, q));
        // The lot was found a lot of the goods here (and locked) just above: it is not looked up again.
        taken = ConsumeLots(line, m_h.W_Name, false, docs::UnusableLot::TakeBatchLots, before);
    } else if (fifo && !q.IsZero()) {
        taken = ConsumeLots(line, m_h.W_Name, m_settings.allowNegativeStock, docs::UnusableLot::Refuse, before);
    }
    // Goods costed first in, first out leave at the lots' cost (a batch goods: its chosen lot's), per
    // unit of the line, from the count a split-off line took (not the step).
    const bool atLots = taken && fifo && !q.IsZero();
    if (atLots) costPerBase = taken->cost / q;
    const Currency costPerLine =
        atLots ? line.base.PerLineOfTotal(taken->cost) : line.base.PerLineOutOf(before, costPerBase);

    docs::Movement m;
    m.Zt = int(StockMovementKind::PurchaseReturn);
    m.Ztsm = Ztsm::PurchaseReturn;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = -line.sl;
    m.Cb = costPerLine;
    m.W_Name = m_h.W_Name;
    m.DW_Name = m_h.SupplierName;
    m.bz = line.bz;
    m.Settlement = m_h.Settlement;
    m.DW_ID = m_h.SupplierId;
    m.Personnel_Name = m_h.Personnel_Name;
    m.KC_sl = before - q;
    m.InvoiceNO = m_h.InvoiceNO;
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    m.T_SL = q;
    m.Unit_SL = -q;
    m.T_DJ = line.base.T_DJ;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    const int rowId = InsertMovement(m);
    m_taken.emplace_back(rowId, taken.value_or(LotConsumption()));
}

void ReturnPosting::WriteHeader()
{
    Lots().RecordTaken(m_taken);
    m_taken.clear();
    docs::RkDoc d;
    d.id = m_h.id;
    d.Date_Time = DateTime();
    d.Provide_id = m_h.SupplierId;
    d.Provide_Name = m_h.SupplierName;
    d.W_Name = m_h.W_Name;
    d.InvoiceNO = m_h.InvoiceNO;
    d.YF_je = -m_h.total;
    d.Paid(-m_h.received);
    d.YH_je = d.YH = -m_h.discount;
    d.Personnel_Name = m_h.Personnel_Name;
    d.bz = m_h.bz;
    d.dj_zt = int(DocumentKind::PurchaseReturn);
    d.Settlement = m_h.Settlement;
    d.Sm = QStringLiteral("退货:[") + m_h.Settlement + QStringLiteral("]收款于[") + m_h.SupplierName +
           QStringLiteral("]") + docs::AsShown(m_h.receivedText, m_h.received) + QStringLiteral("元");
    d.U_Name = CurrentUserName;
    d.Chain_ID = CurrentChainID;
    d.th_id = m_h.ThId;
    d.YFK_JE = Currency();
    d.Temp_ID = m_h.TempId;
    d.CGDD_ID = QStringLiteral("");
    docs::SaveRK(d);
}

QString ReturnPosting::UseLogText() const
{
    Currency total;
    for (const docs::PostingLine& l : Lines())
        total += l.sl;
    return QStringLiteral("操作员:") + CurrentUserName + QStringLiteral(";商品退货;单据号:") + m_h.id +
           QStringLiteral(";商品数:") + QString::number(Lines().size()) + QStringLiteral("退货数量:") +
           docs::PlainNumber(total) + QStringLiteral("应收金额:") + docs::AsShown(m_h.totalText, m_h.total) +
           QStringLiteral("实收金额:") + docs::AsShown(m_h.receivedText, m_h.received) + QStringLiteral("优惠金额:") +
           docs::AsShown(m_h.discountText, m_h.discount);
}

} // namespace purchasing
