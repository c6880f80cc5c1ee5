#include "inventory/TransferRules.h"

#include "core/db/TMyADOQuery.h"
#include "core/docs/DocumentNumbers.h"
#include "core/stock/StockLots.h"

#include <QHash>
#include <QStringList>

namespace inventory {

QString NextTransferNo(const QDate& day)
{
    return NextDocumentNumber(DocumentSeries::Transfer, day);
}

QList<docs::PostingLine> TransferLines(const QString& sheetId)
{
    QList<docs::PostingLine> lines = docs::StagedPostingLines(sheetId);
    for (docs::PostingLine& l : lines)
        l.base = docs::ToBaseUnits(l.sl, l.dj, l.dzl, l.T_P_Unit, l.P_Unit, l.P_A_Unit, l.Unit_Connec, l.P_Name);
    return lines;
}

Currency TransferBasePrice(const docs::PostingLine& line)
{
    if (!line.base.splitOff) return line.dj;
    return line.dj * int64_t(line.base.factor);
}

QString TransferLineRefusal(const QList<docs::PostingLine>& lines)
{
    for (const docs::PostingLine& l : lines) {
        const QString goods = QStringLiteral("商品[") + l.P_ID + QLatin1Char(' ') + l.P_Name + QStringLiteral("]");
        if (l.sl <= Currency()) return goods + QStringLiteral("的调拨数量必须大于0！");
        if (l.base.splitOff && l.base.factor == 0)
            return goods + QStringLiteral("的单位[") + l.T_P_Unit +
                   QStringLiteral("]没有设置换算数量，不能调拨，请先在商品资料中设置单位换算！");
    }
    return QString();
}

QList<TransferShortage> TransferShortages(const QList<docs::PostingLine>& lines, const QString& source,
                                          bool lockRows)
{
    QStringList order;
    QHash<QString, Currency> out;
    for (const docs::PostingLine& l : lines) {
        if (!out.contains(l.P_ID)) order << l.P_ID;
        out[l.P_ID] += l.base.q;
    }
    QList<TransferShortage> list;
    if (order.isEmpty()) return list;

    // The Stock rows of the sheet's goods in the source, locked in goods order when asked.
    QStringList elements;
    for (QString id : order)
        elements << QLatin1Char('"') +
                        id.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                        QLatin1Char('"');
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_ID, coalesce(Part_SL, 0) as Part_SL from Stock"
                             " where W_Name = :w and P_ID = any(cast(:ids as varchar[]))"
                             " order by P_ID") +
              (lockRows ? QStringLiteral(" for update") : QString()));
    q.Param(QStringLiteral("w"), source);
    q.Param(QStringLiteral("ids"), QString(QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}')));
    q.Open();
    QHash<QString, Currency> onHand;
    for (q.First(); !q.Eof(); q.Next())
        onHand.insert(q.FieldByName("P_ID").AsString(), q.FieldByName("Part_SL").AsCurrency());

    for (const QString& id : order) {
        TransferShortage s;
        s.P_ID = id;
        s.hasRow = onHand.contains(id);
        s.onHand = onHand.value(id);
        s.out = out.value(id);
        if (s.onHand < s.out) list << s;
    }
    return list;
}

QString TransferShortageText(const QList<TransferShortage>& shortages)
{
    QStringList text;
    for (const TransferShortage& s : shortages)
        text << QStringLiteral("商品编码：") + s.P_ID + QStringLiteral("  库存数量：") + docs::PlainNumber(s.onHand) +
                    QStringLiteral("  调出数量：") + docs::PlainNumber(s.out);
    return text.join(QLatin1Char('\n'));
}

void SetStagedLineLot(int autoId, int tId, const QString& scDate)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update T_Table set t_id = :t, SC_Date = :d where Auto_ID = :id"));
    q.Param(QStringLiteral("t"), tId).Param(QStringLiteral("d"), scDate.isNull() ? QStringLiteral("") : scDate);
    q.Param(QStringLiteral("id"), autoId);
    q.ExecSQL();
}

TransferLotRule LotRuleOf(const docs::PostingLine& line)
{
    if (line.PH_YN || line.t_id != 0) return TransferLotRule::ChosenLot;
    if (line.P_Costing == kCostingFifo) return TransferLotRule::Fifo;
    return TransferLotRule::None;
}

} // namespace inventory
