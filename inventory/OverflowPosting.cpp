#include "inventory/OverflowPosting.h"

#include "core/Kinds.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "core/docs/StockSheets.h"

namespace inventory {

namespace {
const QString kManualCost = QStringLiteral("手工指定法");
} // namespace

QString NextOverflowNo(const QDate& day)
{
    return NextDocumentNumber(DocumentSeries::Overflow, day);
}

OverflowPosting::OverflowPosting(OverflowHeader header) : DocumentPosting(header.id, header.date), m_h(std::move(header))
{
}

QString OverflowPosting::LineRefusal(const QList<docs::PostingLine>& lines)
{
    return docs::StockLineRefusal(lines, QStringLiteral("报溢"), true);
}

std::optional<QString> OverflowPosting::Precheck()
{
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    if (m_h.warehouse.trimmed().isEmpty()) return QStringLiteral("请选择报溢仓库！");
    if (m_h.handler.trimmed().isEmpty()) return QStringLiteral("请选择经办人！");
    const QString refusal = LineRefusal(Lines());
    if (!refusal.isEmpty()) return refusal;
    return std::nullopt;
}

bool OverflowPosting::NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const
{
    return line.P_Costing == kManualCost && !row.exists;
}

QString OverflowPosting::ManualCostWarehouse(const docs::PostingLine& line) const
{
    // Only goods costed by hand can need a cost: the others' stock rows are not looked at before
    // the transaction.
    if (line.P_Costing != kManualCost) return QString();
    return m_h.warehouse;
}

void OverflowPosting::PostLine(const docs::PostingLine& line)
{
    const Currency p = docs::BasePrice(line);

    const docs::StockRow row = ReadStock(line.P_ID, m_h.warehouse);
    const Currency s0 = row.exists ? row.Part_SL : Currency();
    // What the stock row moves by (a split-off line: on the grid of its split-off units).
    const Currency q = line.base.MovedOn(s0, true);
    Currency stockCost;
    if (row.exists) {
        stockCost = row.Part_CB;
        UpdateStock(m_h.warehouse, line.P_ID, q, stockCost);
    } else {
        // A manual cost was asked before the transaction; a row that appeared since is used as it is.
        const std::optional<Currency> asked =
            line.P_Costing == kManualCost ? ManualCost(line.P_ID, m_h.warehouse) : std::nullopt;
        stockCost = asked.value_or(p);
        InsertStock(m_h.warehouse, line.P_ID, q, stockCost);
    }

    docs::Movement m;
    m.Zt = int(StockMovementKind::Overflow);
    m.Ztsm = Ztsm::Overflow;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = line.sl;
    // What the overflow added to the stock's worth (the stock cost stays): the movement summary
    // values the row by it; the entered price stays the line's (Dj).
    m.Cb = docs::IncomingWorthPerLine(line, stockCost);
    m.W_Name = m_h.warehouse;
    m.Personnel_Name = m_h.handler;
    m.KC_sl = s0 + q;
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Useful_Life = line.Useful_Life;
    m.T_SL = q; // a new lot
    m.Unit_SL = q;
    m.T_DJ = p;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    InsertMovement(m);
}

void OverflowPosting::WriteHeader()
{
    docs::ClearStagedLines(DocId());
}

} // namespace inventory
