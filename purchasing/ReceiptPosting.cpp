/*
 * Posts a goods receipt: for each line it updates the stock row and its cost and writes a
 * movement, and for the document it writes the header record and a log text. ReceiptPosting
 * supplies these steps as overrides on DocumentPosting, and all of them draw on the header kept in
 * m_h. NeedsManualCost marks the lines whose cost has to be asked for, and PostLine picks the
 * answer up through ManualCost. The free functions refuse bad quantities and word the price alert.
 */
#include "purchasing/ReceiptPosting.h"

#include "core/db/TMyADOQuery.h"
#include "core/docs/Documents.h"
#include "core/dm/Globals.h"
#include "core/stock/StockLots.h"

namespace purchasing {

namespace {

const QString kWeightedAverage = QStringLiteral("加权平均法");

Currency Abs(Currency c)
{
    return c < Currency() ? -c : c;
}

} // namespace

// The base class is initialised before m_h, so id and date are read while header is still whole;
// the move comes afterwards.
ReceiptPosting::ReceiptPosting(ReceiptHeader header) : DocumentPosting(header.id, header.date), m_h(std::move(header))
{
}

// Returns the first message that applies, or nothing when posting may go on. Quantities are
// checked separately, in ReceiptLineRefusal.
std::optional<QString> ReceiptPosting::Precheck()
{
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    if (m_h.W_Name.trimmed().isEmpty()) return QStringLiteral("请选择出货仓库！");
    return std::nullopt;
}

// Stops at the first line whose quantity is zero or negative and returns its Auto_ID, so the
// caller can point at the line.
std::optional<RefusedLine> ReceiptLineRefusal(const QList<docs::PostingLine>& lines)
{
    for (const docs::PostingLine& l : lines)
        if (l.sl <= Currency())
            return RefusedLine{l.Auto_ID, QStringLiteral("商品[") + l.P_ID + QLatin1Char(' ') + l.P_Name +
                                              QStringLiteral("]的进货数量必须大于0！")};
    return std::nullopt;
}

// With manual costing an existing row already carries its cost, and PostLine keeps it. Only goods
// new to the warehouse have none to take over.
bool ReceiptPosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    return line.P_Costing == kCostingManual && !row.exists;
}

QString ReceiptPosting::ManualCostWarehouse(const docs::PostingLine&) const
{
    return m_h.W_Name;
}

// Reads the stock row, settles the new cost by the costing method, writes the row and then records
// the movement with the resulting balance.
void ReceiptPosting::PostLine(const docs::PostingLine& line)
{
    const Currency price = line.base.T_DJ;
    const docs::StockRow row = ReadStock(line.P_ID, m_h.W_Name);
    const Currency oldQty = row.exists ? row.Part_SL : Currency();
    // What the stock row moves by (a split-off line: on the grid of its split-off units).
    const Currency qty = line.base.MovedOn(oldQty, true);

    // The purchase price is the cost unless the goods use manual costing or, with an existing row,
    // the weighted average, which is worked out below.
    Currency cost = price;
    if (line.P_Costing == kCostingManual) cost = row.exists ? row.Part_CB : Currency();

    if (!row.exists) {
        if (line.P_Costing == kCostingManual) {
            const std::optional<Currency> asked = ManualCost(line.P_ID, m_h.W_Name);
            // The row was there when the costs were asked and is gone now: ask again.
            if (!asked)
                throw EDatabaseError(QStringLiteral("药品[%1]的库存在保存时被删除，请重新保存。").arg(line.P_Name));
            cost = *asked;
        }
        // A first receipt under weighted average has no earlier stock to average with, so its cost
        // is simply the price.
        InsertStock(m_h.W_Name, line.P_ID, qty, cost);
    } else {
        if (line.P_Costing == kWeightedAverage) {
            // Old value plus line amount, divided by the combined quantity: 10 in stock at 2 and 5
            // received for 20 give (20 + 20) / 15, about 2.67. A total of zero gives cost 0 and
            // avoids the division.
            const Currency total = Abs(qty) + Abs(oldQty);
            cost = total.IsZero() ? Currency() : ((Abs(oldQty) * row.Part_CB) + Abs(line.zje)) / total;
        }
        UpdateStock(m_h.W_Name, line.P_ID, qty, cost);
    }

    docs::Movement m;
    // Kind 2 is one of the two kinds the purchase views read from StockChange.
    m.Zt = 2;
    m.Ztsm = QStringLiteral("商品进货");
    m.P_ID = line.P_ID;
    // Dj, Sl and Cb are in the unit of the document line, hence the conversion of cost, while T_SL
    // and T_DJ are in the base unit the stock is kept in.
    m.Dj = line.dj;
    m.Sl = line.sl;
    m.Cb = line.base.PerLineUnit(cost);
    m.W_Name = m_h.W_Name;
    m.DW_Name = m_h.SupplierName;
    m.bz = line.bz;
    m.Settlement = m_h.Settlement;
    m.DW_ID = m_h.SupplierId;
    m.Personnel_Name = m_h.Personnel_Name;
    // The balance after this line, taken from the quantity read before the update: 10 in stock and
    // 5 received give 15.
    m.KC_sl = oldQty + qty;
    m.InvoiceNO = m_h.InvoiceNO;
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    m.T_SL = qty;
    m.Unit_SL = qty;
    m.T_DJ = price;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    InsertMovement(m);
}

// Copies the amounts as the header holds them; nothing is recalculated from the lines here.
void ReceiptPosting::WriteHeader()
{
    docs::RkDoc d;
    d.id = m_h.id;
    d.Date_Time = DateTime();
    d.Provide_id = m_h.SupplierId;
    d.Provide_Name = m_h.SupplierName;
    d.W_Name = m_h.W_Name;
    d.InvoiceNO = m_h.InvoiceNO;
    d.YF_je = m_h.due;
    d.Paid(m_h.paid);
    d.YH_je = d.YH = m_h.discount;
    d.Personnel_Name = m_h.Personnel_Name;
    d.bz = m_h.bz;
    d.dj_zt = 1;
    d.Settlement = m_h.Settlement;
    d.Sm = QStringLiteral("进货:[") + m_h.Settlement + QStringLiteral("]付款给[") + m_h.SupplierName +
           QStringLiteral("]") + docs::AsShown(m_h.paidText, m_h.paid) + QStringLiteral("元");
    d.U_Name = CurrentUserName;
    d.Chain_ID = CurrentChainID;
    d.th_id = QStringLiteral("");
    d.YFK_JE = m_h.deduction;
    d.Temp_ID = m_h.TempId;
    d.CGDD_ID = m_h.PurchaseOrderId;
    docs::SaveRK(d);
}

// The total adds the line quantities as entered, without converting units: lines of 3 and 5 are
// logged as 2 goods with quantity 8.
QString ReceiptPosting::UseLogText() const
{
    Currency total;
    for (const docs::PostingLine& l : Lines())
        total += l.sl;
    return QStringLiteral("操作员:") + CurrentUserName + QStringLiteral(";商品入库;单据号:") + m_h.id +
           QStringLiteral(";商品数:") + QString::number(Lines().size()) + QStringLiteral("入库数量:") +
           docs::PlainNumber(total) + QStringLiteral("应付金额:") + docs::AsShown(m_h.dueText, m_h.due) +
           QStringLiteral("实付金额:") + docs::AsShown(m_h.paidText, m_h.paid) + QStringLiteral("优惠金额:") +
           docs::AsShown(m_h.discountText, m_h.discount);
}

// The database function p_PurchasePrice picks the lines to report; this code only words them. A
// tolerance of zero switches the alert off before a query is made.
QStringList PriceAlertLines(const QString& docId, Currency tolerance)
{
    QStringList out;
    if (tolerance.IsZero()) return out;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_Name, Lately_PurchasePrice, dj from p_PurchasePrice(:id,:PurchasePrice_TS)"));
    q.Param(QStringLiteral("id"), docId).Param(QStringLiteral("PurchasePrice_TS"), tolerance);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out << QStringLiteral("商品名称：") + q.FieldByName("P_Name").AsString() + QStringLiteral("  最近进价：") +
                   docs::PlainNumber(q.FieldByName("Lately_PurchasePrice").AsCurrency()) +
                   QStringLiteral("元  本次进价：") + docs::PlainNumber(q.FieldByName("dj").AsCurrency()) +
                   QStringLiteral("元");
    return out;
}

// An empty string means there is nothing to ask and the posting needs no confirmation.
QString PriceAlertQuestion(const QString& docId, Currency tolerance)
{
    const QStringList lines = PriceAlertLines(docId, tolerance);
    if (lines.isEmpty()) return QString();
    return QStringLiteral("下列商品进货价出现异常，请确认是否继续过账？\n") + lines.join(QLatin1Char('\n'));
}

} // namespace purchasing
