#include "inventory/TransferRules.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/DocumentNumbers.h"
#include "core/stock/StockLots.h"

#include <QHash>
#include <QStringList>

namespace inventory {

namespace {

// A quantity as the operator reads it: "15", "2.5", "-3".
QString plainNumber(Currency c)
{
    QString s = c.ToString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

} // namespace

QString NextTransferNo(const QDate& day, const QString& userName, const QString& userCode)
{
    return DailyDocumentNumber(QStringLiteral("DB"), day, int(StockMovementKind::TransferOut), userName, userCode);
}

Currency TransferLine::BaseQuantity() const
{
    return SecondUnit() ? sl * int64_t(Unit_Connec) : sl;
}

Currency TransferLine::BasePrice() const
{
    if (!SecondUnit()) return dj;
    if (Unit_Connec == 0) return Currency();
    return dj / Currency::FromInt(Unit_Connec);
}

bool TransferLine::Fifo() const
{
    return P_Costing == kCostingFifo;
}

QList<TransferLine> ReadTransferLines(const QString& sheetId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "select t.Auto_ID, t.P_ID, p.P_Name, t.sl, t.dj, t.T_P_Unit, t.T_P_Tm, t.ph, t.Useful_Life, t.SC_Date, t.bz,"
        "       coalesce(t.t_id, 0) as t_id, p.P_Unit, coalesce(p.Unit_Connec, 0) as Unit_Connec,"
        "       coalesce(p.PH_YN, 0) as PH_YN, coalesce(p.P_Useful_Life, 0) as P_Useful_Life, p.P_Costing"
        "  from T_Table t join PartBasic p on p.P_ID = t.P_ID"
        " where t.id = :id"
        " order by t.Auto_ID"));
    q.Param(QStringLiteral("id"), sheetId);
    q.Open();
    QList<TransferLine> lines;
    for (q.First(); !q.Eof(); q.Next()) {
        TransferLine l;
        l.Auto_ID = q.FieldByName("Auto_ID").AsInteger();
        l.P_ID = q.FieldByName("P_ID").AsString();
        l.P_Name = q.FieldByName("P_Name").AsString();
        l.sl = q.FieldByName("sl").AsCurrency();
        l.dj = q.FieldByName("dj").AsCurrency();
        l.T_P_Unit = q.FieldByName("T_P_Unit").AsString();
        l.T_P_Tm = q.FieldByName("T_P_Tm").AsString();
        l.ph = q.FieldByName("ph").AsString();
        l.Useful_Life = q.FieldByName("Useful_Life").AsString();
        l.SC_Date = q.FieldByName("SC_Date").AsString();
        l.bz = q.FieldByName("bz").AsString();
        l.t_id = q.FieldByName("t_id").AsInteger();
        l.P_Unit = q.FieldByName("P_Unit").AsString();
        l.Unit_Connec = q.FieldByName("Unit_Connec").AsInteger();
        l.PH_YN = q.FieldByName("PH_YN").AsInteger() != 0;
        l.P_Useful_Life = q.FieldByName("P_Useful_Life").AsInteger();
        l.P_Costing = q.FieldByName("P_Costing").AsString();
        lines << l;
    }
    return lines;
}

QString TransferLineRefusal(const QList<TransferLine>& lines)
{
    for (const TransferLine& l : lines) {
        const QString goods = QStringLiteral("商品[") + l.P_ID + QLatin1Char(' ') + l.P_Name + QStringLiteral("]");
        if (l.sl <= Currency())
            return goods + QStringLiteral("的调拨数量必须大于0！");
        if (l.SecondUnit() && l.Unit_Connec == 0)
            return goods + QStringLiteral("的单位[") + l.T_P_Unit +
                   QStringLiteral("]没有设置换算数量，不能调拨，请先在商品资料中设置单位换算！");
    }
    return QString();
}

QList<TransferShortage> TransferShortages(const QList<TransferLine>& lines, const QString& source, bool lockRows)
{
    QStringList order;
    QHash<QString, Currency> out;
    for (const TransferLine& l : lines) {
        if (!out.contains(l.P_ID)) order << l.P_ID;
        out[l.P_ID] += l.BaseQuantity();
    }
    QList<TransferShortage> list;
    if (order.isEmpty()) return list;

    // The Stock rows of the sheet's goods in the source, locked in goods order when asked.
    QStringList sorted = order;
    sorted.sort();
    QStringList quoted;
    for (QString id : sorted)
        quoted << QLatin1Char('"') + id.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                      QLatin1Char('"');
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_ID, coalesce(Part_SL, 0) as Part_SL from Stock"
                             " where W_Name = :w and P_ID = any(cast(:ids as varchar[]))"
                             " order by P_ID") +
              (lockRows ? QStringLiteral(" for update") : QString()));
    q.Param(QStringLiteral("w"), source);
    q.Param(QStringLiteral("ids"), QString(QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}')));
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
    QString text;
    for (const TransferShortage& s : shortages)
        text += QStringLiteral("商品编码：") + s.P_ID + QStringLiteral("  库存数量：") + plainNumber(s.onHand) +
                QStringLiteral("  调出数量：") + plainNumber(s.out) + QLatin1Char('\n');
    return text;
}

TransferLotRule LotRuleOf(const TransferLine& line)
{
    if (line.PH_YN || line.t_id != 0) return TransferLotRule::ChosenLot;
    if (line.Fifo()) return TransferLotRule::Fifo;
    return TransferLotRule::None;
}

} // namespace inventory
