#include "inventory/LossPosting.h"

#include "core/Kinds.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "core/stock/StockLots.h"

namespace inventory {

namespace {
const QString kQuantityCaption = QStringLiteral("报损数量");
} // namespace

QString NextLossNo(const QDate& day)
{
    return NextDocumentNumber(DocumentSeries::Loss, day);
}

QList<docs::StockShortage> LossShortages(const QList<docs::PostingLine>& lines, const QString& warehouse)
{
    QSet<QString> skipped = docs::GoodsKeepingNoStock(lines);
    for (const docs::PostingLine& l : lines)
        if (l.P_Costing == kCostingFifo) skipped.insert(l.P_ID);
    return docs::StockShortages(lines, warehouse, false, skipped);
}

QString LossShortageText(const QList<docs::StockShortage>& shortages)
{
    return docs::StockShortageText(shortages, kQuantityCaption);
}

LossPosting::LossPosting(LossHeader header) : DocumentPosting(header.id, header.date), m_h(std::move(header)) {}

QString LossPosting::ShortageRefusal(const QString& listText)
{
    return QStringLiteral("下列商品库存数量小于报损数量。\n") + listText;
}

QString LossPosting::ShortageQuestion(const QString& listText)
{
    return QStringLiteral("下列商品库存数量小于报损数量，请确认是否继续过账？\n") + listText;
}

QString LossPosting::LineRefusal(const QList<docs::PostingLine>& lines)
{
    return docs::StockLineRefusal(lines, QStringLiteral("报损"), true);
}

std::optional<QString> LossPosting::Precheck()
{
    m_taken.clear();
    if (Lines().isEmpty()) return QStringLiteral("请选择商品信息！");
    if (m_h.warehouse.trimmed().isEmpty()) return QStringLiteral("请选择报损仓库！");
    if (m_h.handler.trimmed().isEmpty()) return QStringLiteral("请选择经办人！");
    const QString refusal = LineRefusal(Lines());
    if (!refusal.isEmpty()) return refusal;
    if (!AllowNegativeStock) {
        const QList<docs::StockShortage> s = LossShortages(Lines(), m_h.warehouse);
        if (!s.isEmpty()) return ShortageRefusal(LossShortageText(s));
    }
    return std::nullopt;
}

void LossPosting::PostLine(const docs::PostingLine& line)
{
    const Currency p = docs::BasePrice(line);

    // The stock row, locked; none holds 0.
    const docs::StockRow row = ReadStock(line.P_ID, m_h.warehouse);
    const Currency s0 = row.exists ? row.Part_SL : Currency();
    // What the stock row moves by (a split-off line: on the grid of its split-off units).
    const Currency q = line.base.MovedOn(s0, false);
    if (!AllowNegativeStock && q > s0)
        throw EDatabaseError(QStringLiteral("[") + line.P_Name + QStringLiteral("]库存数量小于报损数量。"));
    if (line.P_Costing == kCostingFifo && q > s0)
        throw EDatabaseError(QStringLiteral("[") + line.P_Name +
                             QStringLiteral("]使用的是先进先出法，库存数量小于报损数量不能继续操作。"));
    const Currency stockCost = row.exists ? row.Part_CB : p;
    if (row.exists)
        UpdateStock(m_h.warehouse, line.P_ID, -q, stockCost);
    else
        InsertStock(m_h.warehouse, line.P_ID, -q, stockCost);

    const std::optional<LotConsumption> taken =
        docs::TakeFromSheetLots(Lots(), line, m_h.warehouse, AllowNegativeStock, kQuantityCaption, s0);

    docs::Movement m;
    m.Zt = int(StockMovementKind::Loss);
    m.Ztsm = Ztsm::Loss;
    m.P_ID = line.P_ID;
    m.Dj = line.dj;
    m.Sl = -line.sl;
    // The entered price stays the line's (Dj); the row records what the loss took of the stock's
    // worth, so that the stock's value moves by what its rows say (the movement summary).
    m.Cb = docs::OutgoingWorthPerLine(line, taken, s0, stockCost);
    m.W_Name = m_h.warehouse;
    m.Personnel_Name = m_h.handler;
    m.KC_sl = s0 - q;
    m.T_P_Unit = line.T_P_Unit;
    m.T_P_Tm = line.T_P_Tm;
    m.Unit_SL = -q;
    m.T_DJ = p;
    m.Useful_Life = line.Useful_Life;
    m.SC_Date = line.SC_Date;
    m.ph = line.ph;
    const int rowId = InsertMovement(m);
    // What the lots gave, for a reversal to give back. A line that no lot rule touched and that
    // names no batch records nothing: its reversal gives nothing back either way.
    if (taken || !line.ph.isEmpty()) m_taken.emplace_back(rowId, taken.value_or(LotConsumption()));
}

void LossPosting::WriteHeader()
{
    Lots().RecordTaken(m_taken);
    m_taken.clear();
    // No header row: the posted lines leave the staged sheet.
    docs::ClearStagedLines(DocId());
}

} // namespace inventory
