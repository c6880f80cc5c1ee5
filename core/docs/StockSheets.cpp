/*
 * Gives the stock sheets their shared steps around a posting: refusing bad lines, finding goods
 * that would run short, drawing goods from lots and working out what a line is worth. The
 * functions keep no state of their own; results travel through arguments, such as the lot
 * consumption from TakeFromSheetLots that OutgoingWorthPerLine takes. Shortages are worked out in
 * base units through line.base, whatever unit the line was entered in.
 */
#include "core/docs/StockSheets.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"

#include <QHash>
#include <QStringList>

namespace docs {

// Stops at the first line that fails and returns its message; an empty string means that all lines
// passed. A quantity of 0 is refused, a price of 0 is not.
QString StockLineRefusal(const QList<PostingLine>& lines, const QString& action, bool priceChecked)
{
    for (const PostingLine& l : lines) {
        const QString goods = QStringLiteral("商品[") + l.P_ID + QLatin1Char(' ') + l.P_Name + QStringLiteral("]");
        if (l.sl <= Currency()) return goods + QStringLiteral("的") + action + QStringLiteral("数量必须大于0！");
        if (priceChecked && l.dj < Currency())
            return goods + QStringLiteral("的") + action + QStringLiteral("单价不能小于0！");
        // With a factor of 0 BasePrice would give 0 whatever the price, so such a line is refused
        // first.
        if (l.base.splitOff && l.base.factor == 0)
            return goods + QStringLiteral("的单位[") + l.T_P_Unit + QStringLiteral("]没有设置换算数量，不能") + action +
                   QStringLiteral("，请先在商品资料中设置单位换算！");
    }
    return QString();
}

// Goes from the price of one split-off unit to that of one base unit: 2 each at 12 to the base
// unit gives 24.
Currency BasePrice(const PostingLine& line)
{
    if (!line.base.splitOff) return line.dj;
    return line.dj * int64_t(line.base.factor);
}

// Sums the lines of one goods before comparing: lines of 3 and 4 each fit a stock of 5, but
// together they take out 7 and the goods is listed.
QList<StockShortage> StockShortages(const QList<PostingLine>& lines, const QString& warehouse, bool lockRows,
                                    const QSet<QString>& skipped)
{
    QStringList order;
    QHash<QString, Currency> out;
    for (const PostingLine& l : lines) {
        if (skipped.contains(l.P_ID)) continue;
        if (!out.contains(l.P_ID)) order << l.P_ID;
        out[l.P_ID] += l.base.q;
    }
    QList<StockShortage> list;
    if (order.isEmpty()) return list;

    TMyADOQuery q;
    // With lockRows the rows are locked in P_ID order, so two calls for the same warehouse cannot
    // wait for each other in a circle.
    q.SQL.Add(QStringLiteral("select P_ID, coalesce(Part_SL, 0) as Part_SL from Stock"
                             " where W_Name = :w and P_ID = any(cast(:ids as varchar[]))"
                             " order by P_ID") +
              (lockRows ? QStringLiteral(" for update") : QString()));
    q.Param(QStringLiteral("w"), warehouse);
    q.Param(QStringLiteral("ids"), SqlArrayOf(order));
    q.Open();
    QHash<QString, Currency> onHand;
    for (q.First(); !q.Eof(); q.Next())
        onHand.insert(q.FieldByName("P_ID").AsString(), q.FieldByName("Part_SL").AsCurrency());

    for (const QString& id : order) {
        StockShortage s;
        s.P_ID = id;
        s.hasRow = onHand.contains(id);
        s.onHand = onHand.value(id);
        s.out = out.value(id);
        // Taking out exactly what is there is no shortage. A goods without a Stock row counts as 0
        // on hand, and hasRow tells it from a stored 0.
        if (s.onHand < s.out) list << s;
    }
    return list;
}

QString StockShortageText(const QList<StockShortage>& shortages, const QString& quantityCaption)
{
    QStringList text;
    for (const StockShortage& s : shortages)
        text << QStringLiteral("商品编码：") + s.P_ID + QStringLiteral("  库存数量：") + PlainNumber(s.onHand) +
                    QStringLiteral("  ") + quantityCaption + QStringLiteral("：") + PlainNumber(s.out);
    return text.join(QLatin1Char('\n'));
}

// Goods with no PartBasic row are not in the result, so they count as keeping stock.
QSet<QString> GoodsKeepingNoStock(const QList<PostingLine>& lines)
{
    QStringList ids;
    for (const PostingLine& l : lines)
        if (!ids.contains(l.P_ID)) ids << l.P_ID;
    QSet<QString> out;
    if (ids.isEmpty()) return out;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_ID from PartBasic where P_ID = any(cast(:ids as varchar[]))"
                             " and coalesce(Kc_SP, 0) = 1"));
    q.Param(QStringLiteral("ids"), SqlArrayOf(ids));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out.insert(q.FieldByName("P_ID").AsString());
    return out;
}

// The chosen lot goes before FIFO: a line that names a lot, or has PH_YN set without one, is not
// drawn by FIFO even when its goods are costed that way.
SheetLotRule SheetLotRuleOf(const PostingLine& line)
{
    if (line.PH_YN || line.t_id != 0) return SheetLotRule::ChosenLot;
    if (line.P_Costing == kCostingFifo) return SheetLotRule::Fifo;
    return SheetLotRule::None;
}

std::optional<LotConsumption> TakeFromSheetLots(StockLots& lots, const PostingLine& line, const QString& warehouse,
                                                bool allowNegativeStock, const QString& quantityCaption,
                                                std::optional<Currency> stockBefore)
{
    const Currency q = line.base.q;
    // A split-off line takes its count of split-off units, each lot moving by its own count.
    const int split = line.base.SplitFactor();
    const Currency quantity = split > 0 ? line.base.count : q;
    switch (SheetLotRuleOf(line)) {
    case SheetLotRule::None:
        return std::nullopt;
    case SheetLotRule::Fifo:
        return lots.ConsumeFifo(line.P_ID, warehouse, quantity, 0, allowNegativeStock, split, stockBefore);
    case SheetLotRule::ChosenLot:
        break;
    }
    // The chosen lot must hold the whole quantity; a lot that is not a lot of the goods in the
    // warehouse (or none) holds nothing, and the refusal shows no stock figure for it.
    TMyADOQuery lot;
    // The row lock keeps T_SL from changing between this check and ConsumeFromLot. The check holds
    // even when allowNegativeStock is true, as only the FIFO branch looks at that.
    lot.SQL.Add(QStringLiteral("select T_SL from StockChange"
                               " where Auto_ID = :id and P_ID = :p and W_Name = :w and Zt in (%1)"
                               " for update")
                    .arg(LotMovementKindsSql()));
    lot.Param(QStringLiteral("id"), line.t_id).Param(QStringLiteral("p"), line.P_ID).Param(QStringLiteral("w"), warehouse);
    lot.Open();
    const bool found = !lot.IsEmpty();
    const Currency left = found ? lot.FieldByName("T_SL").AsCurrency() : Currency();
    if (!line.base.Covers(left))
        throw EDatabaseError(QStringLiteral("药品批号[") + line.ph + QStringLiteral("]的库存数量小于") + quantityCaption +
                             QStringLiteral("\n库存数量：[") + (found ? PlainNumber(left) : QString()) +
                             QStringLiteral("]；") + quantityCaption + QStringLiteral("：[") + PlainNumber(q) +
                             QStringLiteral("]"));
    return lots.ConsumeFromLot(line.P_ID, warehouse, quantity, 0, line.t_id, line.ph, false, split, stockBefore);
}

// The cost of the lots counts only under FIFO costing; a chosen lot of other goods is still valued
// from the stock. A quantity of 0 also takes the stock path, having no total to share out.
Currency OutgoingWorthPerLine(const PostingLine& line, const std::optional<LotConsumption>& taken,
                              Currency stockBefore, Currency stockCost)
{
    if (taken && line.P_Costing == kCostingFifo && !line.base.q.IsZero()) return line.base.PerLineOfTotal(taken->cost);
    return line.base.PerLineOutOf(stockBefore, stockCost);
}

// FIFO goods come in at the price on the line, the others at the stock cost converted to the
// line's unit.
Currency IncomingWorthPerLine(const PostingLine& line, Currency stockCost)
{
    if (line.P_Costing == kCostingFifo) return line.dj;
    return line.base.PerLineUnit(stockCost);
}

} // namespace docs
