#include "inventory/TransferPosting.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/docs/StockSheets.h"
#include "core/stock/StockLots.h"
#include "inventory/TransferRules.h"

namespace inventory {

TransferPosting::TransferPosting(TransferHeader header) : DocumentPosting(header.id, header.date), m_h(std::move(header))
{
}

QString TransferPosting::ShortageRefusal(const QString& listText)
{
    return QStringLiteral("下列商品库存数量小于调出数量。\n") + listText;
}

QString TransferPosting::ShortageQuestion(const QString& listText)
{
    return QStringLiteral("下列商品库存数量小于调出数量，请确认是否继续过账？\n") + listText;
}

QList<docs::PostingLine> TransferPosting::ReadLines()
{
    m_checked = false;
    m_taken.clear();
    return DocumentPosting::ReadLines();
}

std::optional<QString> TransferPosting::Precheck()
{
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    if (m_h.source.trimmed().isEmpty()) return QStringLiteral("请选择发货仓库！");
    if (m_h.target.trimmed().isEmpty()) return QStringLiteral("请选择收货仓库！");
    if (m_h.source == m_h.target) return QStringLiteral("发货仓库与收货仓库不能相同！");
    if (m_h.handler.trimmed().isEmpty()) return QStringLiteral("请选择经办人！");
    const QString refusal = TransferLineRefusal(Lines());
    if (!refusal.isEmpty()) return refusal;
    if (!AllowNegativeStock) {
        const QList<TransferShortage> s = TransferShortages(Lines(), m_h.source, false);
        if (!s.isEmpty()) return ShortageRefusal(TransferShortageText(s));
    }
    return std::nullopt;
}

std::optional<LotConsumption> TransferPosting::TakeFromLots(const docs::PostingLine& line, Currency stockBefore)
{
    return docs::TakeFromSheetLots(Lots(), line, m_h.source, AllowNegativeStock, QStringLiteral("调出数量"), stockBefore);
}

void TransferPosting::PostLine(const docs::PostingLine& line)
{
    if (!m_checked) {
        // The first line: the shortage list again, on the locked source rows.
        m_checked = true;
        if (!AllowNegativeStock) {
            const QList<TransferShortage> s = TransferShortages(Lines(), m_h.source, true);
            if (!s.isEmpty()) throw EDatabaseError(ShortageRefusal(TransferShortageText(s)));
        }
    }
    const Currency p = TransferBasePrice(line);

    // Source: out by q; a missing row is made at the line's price. Each stock row moves by what the
    // line moves it (a split-off line: on the grid of its split-off units).
    const docs::StockRow src = ReadStock(line.P_ID, m_h.source);
    const Currency s0 = src.exists ? src.Part_SL : Currency();
    const Currency q = line.base.MovedOn(s0, false);
    Currency c1 = p;
    if (src.exists) {
        c1 = src.Part_CB;
        UpdateStock(m_h.source, line.P_ID, -q, src.Part_CB);
    } else {
        InsertStock(m_h.source, line.P_ID, -q, p);
    }

    // Target: in by q; a missing row takes the source cost. Weighted-average goods arrive at the
    // source's average and the target averages them in: its worth grows by what left the source
    // (the worth it held plus q x c1, over the quantity it holds now), so a reversal, which gives
    // back q x c1, leaves the average it had. A target that still holds nothing or less after the
    // line keeps its cost, and the line comes in at it, as for the other goods.
    const docs::StockRow dst = ReadStock(line.P_ID, m_h.target);
    const Currency t0 = dst.exists ? dst.Part_SL : Currency();
    const Currency qIn = line.base.MovedOn(t0, true);
    bool averaged = false;
    Currency c2 = c1;
    if (dst.exists) {
        c2 = dst.Part_CB;
        const Currency held = t0 + qIn;
        const Currency worth = t0 * dst.Part_CB + q * c1;
        if (line.P_Costing == kCostingAverage && held > Currency() && worth >= Currency()) {
            averaged = true;
            c2 = worth / held;
        }
        UpdateStock(m_h.target, line.P_ID, qIn, c2);
    } else {
        InsertStock(m_h.target, line.P_ID, qIn, c1);
    }

    const std::optional<LotConsumption> taken = TakeFromLots(line, s0);
    // The source moves by what the line took of its worth (the lots' cost for goods costed first in,
    // first out, batch goods too), and such goods carry that cost to the target lot: both rows move
    // the stock at it (per unit of the line, from the count a split-off line took). A transfer
    // between the shop's own warehouses moves worth and never makes it.
    const Currency outWorth = docs::OutgoingWorthPerLine(line, taken, s0, c1);
    const bool carried = taken && line.P_Costing == kCostingFifo && !q.IsZero();
    if (carried) c2 = taken->cost / q;

    docs::Movement out;
    out.Zt = int(StockMovementKind::TransferOut);
    out.Ztsm = QStringLiteral("调拔出库");
    out.P_ID = line.P_ID;
    out.Dj = line.dj;
    out.Sl = -line.sl;
    out.Cb = outWorth;
    out.W_Name = m_h.source;
    out.Personnel_Name = m_h.handler;
    out.KC_sl = s0 - q;
    out.T_P_Unit = line.T_P_Unit;
    out.T_P_Tm = line.T_P_Tm;
    out.Unit_SL = -q;
    out.T_DJ = p;
    out.Useful_Life = line.Useful_Life;
    out.SC_Date = line.SC_Date;
    out.ph = line.ph;
    const int outId = InsertMovement(out);
    // Recorded also when nothing was taken, so a reversal gives back nothing.
    m_taken.emplace_back(outId, taken.value_or(LotConsumption()));

    docs::Movement in = out;
    in.Zt = int(StockMovementKind::TransferIn);
    in.Ztsm = QStringLiteral("调拔入库");
    in.Sl = line.sl;
    in.Cb = carried || averaged ? outWorth : line.base.PerLineUnit(c2);
    in.W_Name = m_h.target;
    in.KC_sl = t0 + qIn;
    in.T_SL = qIn;
    in.Unit_SL = qIn;
    InsertMovement(in);
}

void TransferPosting::WriteHeader()
{
    Lots().RecordTaken(m_taken);
    m_taken.clear();
    // No header row: the posted lines leave the staged sheet.
    docs::ClearStagedLines(DocId());
}

} // namespace inventory
