/*
 * Checks whether a posted document may be reversed, lists the goods its reversal would leave
 * short, and runs the reversal. The movement kind given to the constructor fixes m_kind, which
 * then selects the texts, the sign of the stock change and the class that does the work. The
 * caller asks for Refusal and Shortages first and hands the list the operator agreed to back to
 * Run. Run reads the list again from inside the reversal, because stock may have moved since the
 * question was asked.
 */
#include "core/docs/RedReversal.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentPosting.h"

#include <QHash>

namespace docs {

namespace {

const QString kCr = QStringLiteral("\r");

struct KindTexts {
    QString caption;
    QString refusal;
    QString question;
};

KindTexts TextsOf(RedKind kind)
{
    switch (kind) {
    case RedKind::Purchase:
        return {QStringLiteral("  进货数量："), QStringLiteral("下列商品库存数量小于进货数量，不能红冲该进货单"),
                QStringLiteral("下列商品库存数量小于进货数量，请确认是否继续红冲该进货单？")};
    case RedKind::Sales:
        return {QStringLiteral("  退货数量："), QStringLiteral("下列商品库存数量小于退货数量。不能红冲该退货单"),
                QStringLiteral("下列商品库存数量小于退货数量，请确认是否红冲该退货单？")};
    case RedKind::Transfer:
        return {QStringLiteral("  调入数量："), QStringLiteral("下列商品库存数量小于调入数量，不能红冲该调拔单"),
                QStringLiteral("下列商品库存数量小于调入数量，请确认是否红冲该调拔单？")};
    case RedKind::LossOverflow:
        return {QStringLiteral("  报溢数量："), QStringLiteral("下列商品库存数量小于报溢数量，不能红冲该报溢单"),
                QStringLiteral("下列商品库存数量小于报溢数量，请确认是否红冲该报溢单？")};
    case RedKind::Repair:
        // A repair order's reversal only brings parts back: it never lists a shortage.
        return {QStringLiteral("  维修数量："), QStringLiteral("下列商品库存数量小于维修数量，不能红冲该维修单"),
                QStringLiteral("下列商品库存数量小于维修数量，请确认是否红冲该维修单？")};
    case RedKind::None:
        break;
    }
    return {};
}

} // namespace

RedKind RedKindOf(int zt)
{
    switch (zt) {
    case 2: case 3: return RedKind::Purchase;
    case 4: case 5: return RedKind::Sales;
    case 6: return RedKind::Repair;
    case 7: case 8: return RedKind::Transfer;
    case 9: case 10: return RedKind::LossOverflow;
    default: return RedKind::None;
    }
}

RedReversal::RedReversal(QString id, int zt) : m_id(std::move(id)), m_zt(zt), m_kind(RedKindOf(zt)) {}

// The number is tested before the kind: a counter sale is refused even with kind 4, which
// RedKindOf maps to Sales. Kinds 11 to 14 map to None as well, so their own message has to come
// before the general one.
QString RedReversal::Refusal() const
{
    if (m_id.startsWith(DocPrefix::CounterSale)) return QStringLiteral("前台销售的单据不能红冲！");
    if (m_zt >= 11 && m_zt <= 14) return QStringLiteral("拆分单和捆绑单不能红冲！");
    if (m_kind == RedKind::None) return QStringLiteral("该类单据不能红冲！");
    return QString();
}

// ReadShortages multiplies a row's quantity by minus this sign to get the change the reversal
// makes. A purchase row of 10 gives -10 and may run short; a sales row of 10 gives +10 and cannot;
// a sales row of -5 gives -5.
int RedReversal::StockSign() const
{
    return m_kind == RedKind::Sales || m_kind == RedKind::Repair ? -1 : 1;
}

// A goods is listed when its net change is negative and less is on hand than goes out: a change of
// -10 is listed with 6 on hand, but not with 10. Split-off counts are summed before they are
// divided and rounded, so three rows of 1 at 3 to the base unit make 1, not 3 × 0.3333 = 0.9999.
QList<RedShortage> RedReversal::ReadShortages(bool lock) const
{
    QList<RedShortage> out;
    if (m_kind == RedKind::None) return out;
    // On these kinds goods without a PartBasic row, or with a Kc_SP other than 0, are left out; on
    // the others they are counted.
    const bool customerSide = m_kind == RedKind::Sales || m_kind == RedKind::Repair;
    // What the reversal does to each goods and warehouse: -sign × the rows' stock quantities; rows
    // moved in the goods' split-off unit by their count of split-off units (as the reversal moves
    // them), the others by their base quantity. The document's rows are read once, by its number,
    // and summed per goods and warehouse without grouping, so that the statement stays prepared.
    const QString moved =
        QStringLiteral(
            "with d as materialized ("
            "  select c.Auto_ID, c.P_ID, c.W_Name, coalesce(c.Unit_SL, c.Sl, 0) as base, c.Sl, (%2) as split,"
            "         g.Unit_Connec as u"
            "    from StockChange c left join PartBasic g on g.P_ID = c.P_ID"
            "   where c.id = :id and coalesce(c.wx_zt, 0) <> 1%1),"
            " t as (select distinct on (P_ID, W_Name) P_ID, W_Name, Auto_ID as first_row, u from d"
            "        order by P_ID, W_Name, Auto_ID)"
            " select t.P_ID, t.W_Name, t.first_row,"
            "        -cast(:sign as integer) * (coalesce((select sum(d.base) from d"
            "                                              where d.P_ID = t.P_ID and d.W_Name = t.W_Name and not d.split), 0)"
            "        + coalesce(round((select sum(d.Sl) from d where d.P_ID = t.P_ID and d.W_Name = t.W_Name and d.split)"
            "                         / nullif(t.u, 0), 4), 0)) as change"
            "   from t")
            .arg(customerSide ? QStringLiteral(" and g.P_ID is not null and coalesce(g.Kc_SP, 0) = 0") : QString(),
                 QStringLiteral("coalesce(g.Unit_Connec, 0) > 0 and trim(coalesce(c.T_P_Unit, '')) <> ''"
                                " and trim(c.T_P_Unit) <> trim(coalesce(g.P_Unit, ''))"
                                " and trim(c.T_P_Unit) = trim(coalesce(g.P_A_Unit, ''))"));
    if (lock) {
        TMyADOQuery l;
        l.SQL.Add(QStringLiteral("select s.P_ID from Stock s join (%1) t on t.P_ID = s.P_ID and t.W_Name = s.W_Name"
                                 " order by s.W_Name, s.P_ID for update of s")
                      .arg(moved));
        l.Param(QStringLiteral("sign"), StockSign());
        l.Param(QStringLiteral("id"), m_id);
        l.Open();
    }
    TMyADOQuery q;
    // first_row puts the list in the order of the document's rows, and the left join keeps goods
    // that have no Stock row.
    q.SQL.Add(QStringLiteral("select t.P_ID, t.W_Name, coalesce(s.Part_SL, 0) as on_hand, -t.change as quantity"
                             "  from (%1) t left join Stock s on s.P_ID = t.P_ID and s.W_Name = t.W_Name"
                             " where t.change < 0 and coalesce(s.Part_SL, 0) < -t.change"
                             " order by t.first_row")
                  .arg(moved));
    q.Param(QStringLiteral("sign"), StockSign());
    q.Param(QStringLiteral("id"), m_id);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out << RedShortage{q.FieldByName("P_ID").AsString(), q.FieldByName("W_Name").AsString(),
                           q.FieldByName("on_hand").AsCurrency(), q.FieldByName("quantity").AsCurrency()};
    return out;
}

QString RedReversal::ListText(const QList<RedShortage>& shortages) const
{
    const QString caption = TextsOf(m_kind).caption;
    QString text;
    for (const RedShortage& s : shortages)
        text += QStringLiteral("商品编码：") + s.P_ID + QStringLiteral("  库存数量：") + PlainNumber(s.onHand) + caption +
                PlainNumber(s.quantity) + kCr;
    return text;
}

QString RedReversal::RefusalText(const QList<RedShortage>& shortages) const
{
    return TextsOf(m_kind).refusal + kCr + ListText(shortages);
}

QString RedReversal::QuestionText(const QList<RedShortage>& shortages) const
{
    return TextsOf(m_kind).question + kCr + ListText(shortages);
}

std::unique_ptr<DocumentReversal> RedReversal::ReversalOf(RedKind kind)
{
    switch (kind) {
    case RedKind::Purchase: return std::make_unique<SupplierDocumentReversal>();
    case RedKind::Sales: return std::make_unique<CustomerDocumentReversal>();
    case RedKind::Repair: return std::make_unique<RepairOrderReversal>();
    case RedKind::Transfer:
    case RedKind::LossOverflow: return std::make_unique<StockSheetReversal>();
    case RedKind::None: break;
    }
    return nullptr;
}

void RedReversal::Run(const QList<RedShortage>& accepted)
{
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    // Not null here: None, the one kind without a class, has been refused above.
    std::unique_ptr<DocumentReversal> reversal = ReversalOf(m_kind);
    const bool allowNegative = AllowNegativeStock;
    const bool warn = WarnStockShortage;
    // The check runs as a callback within the reversal's own transaction, and an exception thrown
    // from it is what stops the reversal.
    reversal->Red(m_id, [&] {
        // Allowed below zero without a warning: the operator was never asked, nothing to compare.
        if (allowNegative && !warn) return;
        // The reversal holds the stock rows of all the document's goods already (taken first, in
        // goods order): they are read, not locked once more.
        const QList<RedShortage> now = ReadShortages(false);
        if (now.isEmpty()) return;
        if (!allowNegative) throw ERedShortage(RefusalText(now));
        // Goods and warehouse form the key, with a line break between them so that A1 with B and A
        // with 1B stay apart.
        QHash<QString, Currency> agreed;
        for (const RedShortage& s : accepted)
            agreed.insert(s.P_ID + QLatin1Char('\n') + s.W_Name, s.Short());
        for (const RedShortage& s : now) {
            const auto it = agreed.constFind(s.P_ID + QLatin1Char('\n') + s.W_Name);
            // The shortfall is compared, not the stock: agreed with 6 on hand and 10 to go out,
            // the limit is 4. With 5 on hand now the shortfall is 5 and the reversal is refused;
            // with 7 it is 3 and goes on. A goods missing from the agreed list refuses at once, so
            // an empty list agrees to no shortage.
            if (it == agreed.cend() || s.Short() > *it) throw ERedShortage(RefusalText(now));
        }
    });
}

} // namespace docs
