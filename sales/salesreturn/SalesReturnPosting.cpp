/*
 * Posts a sales return. ReadLines loads the staged lines and, along with them, the goods' data in
 * m_goods, which GoodsOf serves to the later steps, so it has to run before them. Precheck refuses
 * a return that does not fit its source sale, PostLine moves the stock and writes one movement per
 * line, and WriteHeader checks the sale once more under a lock before it saves the header. The
 * sheet holds positive amounts throughout; the signs are turned only where rows are written.
 */
#include "sales/salesreturn/SalesReturnPosting.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "sales/sale/SaleRules.h"

#include <QMap>
#include <QStringList>

namespace salesreturn {

namespace {

// Compared with P_Costing as read from the database, so the text must stay exactly as it is stored
// there.
const QString kManualCost = QStringLiteral("手工指定法");
// Used by both the check before the posting and the locked one inside it, so the operator reads
// the same refusal either way.
const QString kReturned = QStringLiteral("该单据已经退过货了，请选择其它单据！");

QString Shown(Currency c)
{
    return c.ToString(2);
}

} // namespace

// Only the signs change on the way into the header. A return with 100 due, 80 refunded and 5
// discount is written as -100, -80 and -5, which leaves 15 owed to the customer.
docs::CkDoc ReturnHeader(const ReturnSheet& s, const QString& dateTime)
{
    docs::CkDoc d;
    d.id = s.id;
    d.Date_Time = dateTime;
    d.C_id = s.customerId;
    d.C_Name = s.customerName;
    d.W_Name = s.warehouse;
    d.InvoiceNO = s.invoice;
    d.YS_je = -s.due;
    d.Received(-s.refunded);
    d.YH_je = d.YH = -s.discount;
    d.Personnel_Name = s.employee;
    d.bz = s.remark;
    d.dj_zt = int(DocumentKind::SalesReturn);
    d.Settlement = s.settlement;
    // The summary keeps the refund positive, as it is worded as a payment: 80 refunded to A by 现金
    // reads "退货:[现金]付款给[A]80.00元".
    d.sm = QStringLiteral("退货:[") + s.settlement + QStringLiteral("]付款给[") + s.customerName + QStringLiteral("]") +
           Shown(s.refunded) + QStringLiteral("元");
    d.HK_Date_Time = QStringLiteral("");
    d.U_Name = s.userName;
    d.Chain_ID = s.chainId;
    d.th_id = s.sourceSaleId;
    d.Temp_ID = s.pendingSheetId;
    d.XSDD_ID = QStringLiteral("");
    return d;
}

QString ReturnParkLogText(const ReturnSheet& s, int lineCount, Currency quantityTotal)
{
    return QStringLiteral("操作员:") + s.userName + QStringLiteral(";销售退货;单据号:") + s.id +
           QStringLiteral(";商品数:") + QString::number(lineCount) + QStringLiteral("退货数量:") +
           docs::PlainNumber(quantityTotal) + QStringLiteral("应付金额:") + Shown(s.due) +
           QStringLiteral("实付金额:") + Shown(s.refunded) + QStringLiteral("优惠金额:") + Shown(s.discount);
}

// The base class is built before the member, so id and date are read from the parameter before it
// is moved from.
SalesReturnPosting::SalesReturnPosting(ReturnSheet sheet)
    : DocumentPosting(sheet.id, sheet.date), m_sheet(std::move(sheet))
{
    // A caller may leave user and chain empty; the session's values then fill in, and header and
    // movements carry the same ones.
    if (m_sheet.userName.isEmpty()) m_sheet.userName = CurrentUserName;
    if (m_sheet.chainId.isEmpty()) m_sheet.chainId = CurrentChainID;
}

QList<docs::PostingLine> SalesReturnPosting::ReadLines()
{
    // The call has two results: the lines it returns and m_goods, which it fills by goods code.
    return sale::ReadCustomerLines(DocId(), &m_goods);
}

// A sale that is not found, or whose th_zt is null, counts as not returned. With lock the row
// stays held until the transaction ends, so that form belongs inside the posting's transaction.
bool SalesReturnPosting::SaleReturned(bool lock) const
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select coalesce(th_zt, 0) as th_zt from PJ_CK where id = :id") +
              (lock ? QStringLiteral(" for update") : QString()));
    q.Param(QStringLiteral("id"), m_sheet.sourceSaleId);
    q.Open();
    return !q.IsEmpty() && q.FieldByName("th_zt").AsInteger() == 1;
}

QString SalesReturnPosting::AboveSaleList() const
{
    // Compared per goods in its split-off units when it has them (a split-off line counts its sl,
    // a line in the goods' unit its quantity × Unit_Connec), so that what was sold piece by piece
    // may come back whole; the list shows base quantities.
    QStringList order;
    // The map sorts by code, so the separate list keeps the goods in the order of the sheet for
    // the message.
    QMap<QString, Currency> returned, returnedCount;
    for (const docs::PostingLine& l : Lines()) {
        if (!returned.contains(l.P_ID)) order << l.P_ID;
        returned[l.P_ID] += l.base.q;
        // With 12 pieces to a box, one box returned counts 12 and five loose pieces count 5.
        // Without a split-off unit the base quantity itself is compared.
        returnedCount[l.P_ID] += l.base.SplitFactor() > 0 ? l.base.count
                                 : l.Unit_Connec > 0      ? l.base.q * int64_t(l.Unit_Connec)
                                                          : l.base.q;
    }
    QMap<QString, Currency> sold, soldCount;
    TMyADOQuery q;
    // Must count the sold side by the same three cases as the loop above, or the comparison means
    // nothing: a box sold gives 12, so 12 loose pieces may come back and 13 may not. abs drops the
    // sign the rows carry.
    q.SQL.Add(QStringLiteral(
        "select c.P_ID, sum(abs(coalesce(c.Unit_SL, 0))) as q,"
        " sum(case when coalesce(g.Unit_Connec, 0) <= 0 then abs(coalesce(c.Unit_SL, 0))"
        "          when trim(coalesce(c.T_P_Unit, '')) <> '' and trim(c.T_P_Unit) <> trim(coalesce(g.P_Unit, ''))"
        "               and trim(c.T_P_Unit) = trim(coalesce(g.P_A_Unit, '')) then abs(coalesce(c.Sl, 0))"
        "          else abs(coalesce(c.Unit_SL, 0)) * g.Unit_Connec end) as n"
        " from StockChange c left join PartBasic g on g.P_ID = c.P_ID"
        " where c.id = :id and c.Zt = :zt group by c.P_ID"));
    q.Param(QStringLiteral("id"), m_sheet.sourceSaleId).Param(QStringLiteral("zt"), int(StockMovementKind::Sale));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        sold.insert(q.FieldByName("P_ID").AsString(), q.FieldByName("q").AsCurrency());
        soldCount.insert(q.FieldByName("P_ID").AsString(), q.FieldByName("n").AsCurrency());
    }
    QString list;
    for (const QString& id : std::as_const(order)) {
        // Goods that the sale never had give zero sold, so returning them at all puts them on the
        // list.
        if (returnedCount.value(id) <= soldCount.value(id)) continue;
        list += QStringLiteral("商品编码：") + id + QStringLiteral("  销售数量：") + docs::PlainNumber(sold.value(id)) +
                QStringLiteral("  退货数量：") + docs::PlainNumber(returned.value(id)) + QStringLiteral("\r");
    }
    return list;
}

std::optional<QString> SalesReturnPosting::Precheck()
{
    // nullopt lets the posting go on. A return without a source sale has nothing to be measured
    // against and passes once it has lines. The returned mark is read here without a lock, merely
    // to refuse early; WriteHeader decides.
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    if (m_sheet.sourceSaleId.isEmpty()) return std::nullopt;
    if (SaleReturned(false)) return kReturned;
    const QString list = AboveSaleList();
    if (!list.isEmpty()) return QStringLiteral("下列药品退货数量大于销售数量，不能过账：\r") + list;
    return std::nullopt;
}

bool SalesReturnPosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    // An existing stock row brings its own cost, so only a missing one leaves hand-costed goods
    // without any.
    return GoodsOf(line.P_ID).keptInStock && line.P_Costing == kManualCost && !row.exists;
}

QString SalesReturnPosting::ManualCostWarehouse(const docs::PostingLine& line) const
{
    // Only goods costed by hand and kept in stock may need a cost; the others' stock is not read.
    if (line.P_Costing != kManualCost || !GoodsOf(line.P_ID).keptInStock) return QString();
    return m_sheet.warehouse;
}

std::optional<Currency> SalesReturnPosting::SourceCost(const docs::PostingLine& line)
{
    if (m_sheet.sourceSaleId.isEmpty()) return std::nullopt;
    // Read once, for the first line that asks. The optional is set before the query, so a sale
    // without rows is not queried again for each line.
    if (!m_sourceCosts) {
        m_sourceCosts.emplace();
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select P_ID, coalesce(ph, '') as ph, sum(coalesce(Cb, 0) * abs(coalesce(Sl, 0))) as cost,"
                                 " sum(abs(coalesce(Unit_SL, 0))) as base from StockChange"
                                 " where id = :id and Zt = :zt group by P_ID, coalesce(ph, '')"));
        q.Param(QStringLiteral("id"), m_sheet.sourceSaleId).Param(QStringLiteral("zt"), int(StockMovementKind::Sale));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString p = q.FieldByName("P_ID").AsString();
            const Currency cost = q.FieldByName("cost").AsCurrency();
            const Currency base = q.FieldByName("base").AsCurrency();
            // Each row is added twice, under goods and batch and under the goods alone, so the
            // second key holds the total over all batches.
            auto& byBatch = (*m_sourceCosts)[p + QLatin1Char('\n') + q.FieldByName("ph").AsString()];
            byBatch.first += cost;
            byBatch.second += base;
            auto& byGoods = (*m_sourceCosts)[p];
            byGoods.first += cost;
            byGoods.second += base;
        }
    }
    auto found = m_sourceCosts->constFind(line.P_ID + QLatin1Char('\n') + line.ph);
    // A batch the sale does not have, or one with zero quantity, falls back to the goods' average.
    // If that has no quantity either there is no cost, which also keeps the division below from a
    // zero divisor.
    if (found == m_sourceCosts->constEnd() || found->second.IsZero()) found = m_sourceCosts->constFind(line.P_ID);
    if (found == m_sourceCosts->constEnd() || found->second.IsZero()) return std::nullopt;
    // If batch A cost 30 for 3 and batch B 14 for 1, a line of A gets 10 and a line of some other
    // batch 44 / 4 = 11.
    return (found->first / found->second).Rounded(4);
}

void SalesReturnPosting::PostLine(const docs::PostingLine& line)
{
    const sale::SaleGoods goods = GoodsOf(line.P_ID);
    Currency q = line.base.q;
    Currency costPerBase;
    Currency after;
    // Goods not kept in stock skip this block: no stock row is touched, and their stock after the
    // movement stays zero, as does their cost unless the sale supplies one below.
    if (goods.keptInStock) {
        const docs::StockRow row = ReadStock(line.P_ID, m_sheet.warehouse);
        // What the stock row moves by (a split-off line: on the grid of its split-off units).
        q = line.base.MovedOn(row.exists ? row.Part_SL : Currency(), true);
        if (!row.exists) {
            costPerBase = NewStockRowCost(line, m_sheet.warehouse);
            InsertStock(m_sheet.warehouse, line.P_ID, q, costPerBase);
            after = q;
        } else {
            // The row's own cost is written back unchanged; only the quantity grows, say from 10
            // by 3 to 13.
            costPerBase = row.Part_CB;
            UpdateStock(m_sheet.warehouse, line.P_ID, q, costPerBase);
            after = row.Part_SL + q;
        }
    }

    // Goods costed first in, first out come back from a named sale at what they left at (the lot
    // they make carries that cost); the others at the stock's cost, which the return leaves as it
    // is, so that the stock keeps the value its cost says.
    if (line.P_Costing == kCostingFifo)
        if (const std::optional<Currency> source = SourceCost(line)) costPerBase = *source;
    const Currency costPerLine = line.base.PerLineUnit(costPerBase);
    docs::Movement m;
    m.Zt = int(StockMovementKind::SalesReturn);
    m.Ztsm = Ztsm::SalesReturn;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = -line.sl;
    m.Cb = costPerLine;
    m.W_Name = m_sheet.warehouse;
    m.DW_Name = m_sheet.customerName;
    m.bz = line.bz;
    m.Settlement = m_sheet.settlement;
    m.DW_ID = m_sheet.customerId;
    m.Personnel_Name = m_sheet.employee;
    m.KC_sl = after;
    m.InvoiceNO = m_sheet.invoice;
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    // The lot takes the quantity that really moved the stock, not line.base.q, so that lots and
    // stock row stay in step. Moving 3 base units gives T_SL 3 and Unit_SL -3.
    m.T_SL = q;
    m.Unit_SL = -q;
    m.T_DJ = line.base.T_DJ;
    // Worked out as for a sale and then negated. Quantity and cost both refer to the line's unit
    // here, so the base cost must not be passed.
    m.tcje = -sale::Commission(goods.tc, goods.tcMoney, line.sl, line.zje, costPerLine);
    m.dzl = line.dzl;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    m.U_Name = m_sheet.userName;
    m.Chain_ID = m_sheet.chainId;
    InsertMovement(m);
}

// Of two returns of one sale posted at the same time, the second waits at the lock until the first
// has finished, then finds the sale marked and throws, which undoes its lines as well.
void SalesReturnPosting::WriteHeader()
{
    // Another return of the same sale may have been posted since the check.
    if (!m_sheet.sourceSaleId.isEmpty() && SaleReturned(true)) throw EDatabaseError(kReturned);
    docs::SaveCK(ReturnHeader(m_sheet, DateTime()));
}

} // namespace salesreturn
