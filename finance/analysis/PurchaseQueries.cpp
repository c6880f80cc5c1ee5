#include "finance/analysis/PurchaseQueries.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "finance/analysis/Conditions.h"

#include <QSet>

namespace analysis {

namespace {

void Start(TMyADOQuery& q)
{
    q.Close();
    q.SQL.Clear();
    q.Parameters.Clear();
}

// The goods' own columns a goods search looks at.
const QStringList& GoodsSearchColumns()
{
    static const QStringList columns{QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"),
                                     QStringLiteral("b.P_NameShort"), QStringLiteral("b.P_Tm")};
    return columns;
}

const QString kQuantity = StockQuantity(QStringLiteral("c"));
const QString kAmount = LineAmount(QStringLiteral("c"));

} // namespace

void PrepareSupplierGoodsSales(TMyADOQuery& q, const SupplierGoodsFilter& f)
{
    Start(q);
    // pur: the purchases per supplier and goods of the period; ps: each of those rows with its
    // goods' sales of the period (the sales lines joined to it, then summed); then each with its
    // goods' stock rows, summed. Every step joins a table to rows already few, so the server sizes
    // each step right and reads only the sales and stock of the goods bought; the sales are summed
    // before the stock rows join, so neither multiplies the other.
    q.SQL.Add(QStringLiteral(
        "with pur as (\n"
        "  select coalesce(c.DW_ID, '') as ghsid, coalesce(c.DW_Name, '') as ghsmc, c.P_ID,\n"
        "         coalesce(sum(%1), 0) as jhsl, round(coalesce(sum(%2), 0), 4) as jhzje\n"
        "    from StockChange c\n"
        "   where c.Zt in (2, 3)")
                  .arg(kQuantity, kAmount));
    AddPeriod(q, QStringLiteral("c.Date_Time"), f.from, f.to);
    AddEquals(q, QStringLiteral("c.DW_Name"), f.supplier);
    q.SQL.Add(QStringLiteral(
        "\n   group by 1, 2, c.P_ID\n"
        "), ps as (\n"
        "  select p.ghsid, p.ghsmc, p.P_ID, p.jhsl, p.jhzje, coalesce(sum(%1), 0) as xssl,\n"
        "         round(coalesce(sum(%2), 0), 4) as xszje, round(coalesce(sum(c.Cb * c.Sl), 0), 4) as xscb\n"
        "    from pur p left join StockChange c on c.P_ID = p.P_ID and c.Zt in (4, 5)")
                  .arg(kQuantity, kAmount));
    AddPeriod(q, QStringLiteral("c.Date_Time"), f.from, f.to);
    q.SQL.Add(QStringLiteral(
        "\n   group by p.ghsid, p.ghsmc, p.P_ID, p.jhsl, p.jhzje\n"
        ")\n"
        "select p.ghsmc, p.P_ID as spid, b.P_Name as spmc, b.P_Unit as dw, b.P_Type as gg, p.jhsl, p.jhzje,\n"
        "       p.xssl, p.xszje, p.xscb, p.xszje - p.xscb as xslr,\n"
        "       sum(coalesce(s.Part_SL, 0)) as kcsl,\n"
        "       round(sum(coalesce(s.Part_SL, 0) * coalesce(s.Part_CB, 0)), 4) as kczje, p.ghsid\n"
        "  from ps p join PartBasic b on b.P_ID = p.P_ID\n"
        "  left join Stock s on s.P_ID = p.P_ID\n"
        " where true"));
    AddContains(q, GoodsSearchColumns(), f.search);
    q.SQL.Add(QStringLiteral(
        "\n group by p.ghsmc, p.P_ID, p.ghsid, p.jhsl, p.jhzje, p.xssl, p.xszje, p.xscb, b.P_Name, b.P_Unit, b.P_Type\n"
        " order by p.ghsmc, p.P_ID, p.ghsid"));
}

Currency SumOncePerGoods(const TMyADOQuery& rows, const QString& field)
{
    Currency sum;
    if (!rows.Active()) return sum;
    const int goods = rows.FieldIndex(QStringLiteral("spid"));
    const int value = rows.FieldIndex(field);
    if (goods < 0 || value < 0) return sum;
    QSet<QString> seen;
    for (int r = 0; r < rows.RawRowCount(); ++r)
        if (!seen.contains(rows.RawValue(r, goods).toString())) {
            seen.insert(rows.RawValue(r, goods).toString());
            sum += Currency::FromVariant(rows.RawValue(r, value));
        }
    return sum;
}

void PrepareSupplierGoodsDetail(TMyADOQuery& q, const QString& goodsId, const QDate& from, const QDate& to,
                                GoodsDetailKinds kinds)
{
    Start(q);
    const QString zt = kinds == GoodsDetailKinds::Purchases ? QStringLiteral("2, 3")
                       : kinds == GoodsDetailKinds::Sales   ? QStringLiteral("4, 5")
                                                            : QStringLiteral("2, 3, 4, 5");
    q.SQL.Add(QStringLiteral("select c.Auto_ID, c.id, c.Zt, c.Ztsm, c.P_ID, b.P_Name, c.T_P_Unit, c.Dj as dj, c.Sl as sl,"
                             " coalesce(c.dzl, 1) as dzl, round(%1, 4) as zje, c.Date_Time, c.U_Name, c.W_Name, c.DW_Name,"
                             " c.Personnel_Name, c.Compare_ZW"
                             " from StockChange c join PartBasic b on b.P_ID = c.P_ID"
                             " where c.P_ID = :g and c.Zt in (%2)")
                  .arg(kAmount, zt));
    q.Param(QStringLiteral("g"), goodsId);
    AddPeriod(q, QStringLiteral("c.Date_Time"), from, to);
    q.SQL.Add(QStringLiteral(" order by c.Date_Time, c.Auto_ID"));
}

QString PartnerEventName(PartnerSide side, int djZt)
{
    static const QString supplier[] = {QStringLiteral("采购进货"), QStringLiteral("采购退货"), QStringLiteral("我方付款")};
    static const QString customer[] = {QStringLiteral("销售出库"), QStringLiteral("销售退货"), QStringLiteral("客户付款")};
    if (djZt < 1 || djZt > 3) return QString();
    return side == PartnerSide::Supplier ? supplier[djZt - 1] : customer[djZt - 1];
}

QString PartnerEventPrint(PartnerSide side, int djZt)
{
    switch (djZt) {
    case 1: return side == PartnerSide::Supplier ? DocPrefix::PurchaseReceipt : DocPrefix::Sale;
    case 2: return side == PartnerSide::Supplier ? DocPrefix::PurchaseReturn : DocPrefix::SalesReturn;
    case 3: return side == PartnerSide::Supplier ? DocPrefix::SupplierPayment : DocPrefix::CustomerReceipt;
    default: return QString();
    }
}

void PreparePartnerEvents(TMyADOQuery& q, const PartnerEventFilter& f)
{
    Start(q);
    const bool supplier = f.side == PartnerSide::Supplier;
    // The event names as bound values, the kinds as literals of the program's own.
    const QString table = supplier ? QStringLiteral("PJ_RK") : QStringLiteral("PJ_CK");
    const QString id = supplier ? QStringLiteral("Provide_id") : QStringLiteral("C_id");
    const QString name = supplier ? QStringLiteral("Provide_Name") : QStringLiteral("C_Name");
    const QString due = supplier ? QStringLiteral("YF_je") : QStringLiteral("YS_je");
    const QString paid = supplier ? QStringLiteral("SF_je") : QStringLiteral("SS_je");
    q.SQL.Add(QStringLiteral("select id, Dj_zt, case Dj_zt when 1 then :e1 when 2 then :e2 when 3 then :e3 else '' end as sjlx,"
                             " Date_Time, %2, %3, W_Name, InvoiceNO, %4, %5, YH_je, yfk_je,"
                             " coalesce(%4, 0) - coalesce(%5, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0) as qk,"
                             " Personnel_Name, Settlement, bz, sm"
                             " from %1 where true")
                  .arg(table, id, name, due, paid));
    for (int k = 1; k <= 3; ++k)
        q.Param(QStringLiteral("e%1").arg(k), PartnerEventName(f.side, k));
    AddPeriod(q, QStringLiteral("Date_Time"), f.from, f.to);
    if (f.kind > 0) {
        q.SQL.Add(QStringLiteral(" and Dj_zt = :k"));
        q.Param(QStringLiteral("k"), f.kind);
    }
    if (!f.partner.trimmed().isEmpty()) AddEquals(q, name, f.partner);
    q.SQL.Add(QStringLiteral(" order by Date_Time desc, id desc"));
}

void PreparePurchasePrices(TMyADOQuery& q, const PurchasePriceFilter& f)
{
    Start(q);
    // The goods are matched to the lines through a hash of their codes ("b.P_ID || ''" takes the
    // goods' indexes out of the match): the plan the server keeps for a statement run again and again
    // guesses few lines for any period and would look each line's goods up through the code's
    // trigram index, at a fraction of a millisecond a line; a month took seconds.
    q.SQL.Add(QStringLiteral(
                  "select c.id, c.Zt, c.Ztsm, c.P_ID, b.P_Name, c.T_P_Unit, c.Dj as dj, c.Sl as sl, round(%1, 4) as zje,"
                  " c.Date_Time, c.U_Name, c.W_Name, c.DW_Name,"
                  " case when coalesce(c.Unit_SL, 0) = 0 then round(coalesce(c.Dj, 0) * coalesce(c.dzl, 1), 4)"
                  "      else round(%1 / c.Unit_SL, 4) end as kcdj,"
                  " c.T_P_Tm, b.P_Address, c.Personnel_Name, b.P_Tm, b.P_Unit, b.P_Type, b.P_Brand, b.P_RetailPrice,"
                  " b.P_Member_Price"
                  " from StockChange c join PartBasic b on b.P_ID || '' = c.P_ID"
                  " where c.Zt = 2")
                  .arg(kAmount));
    AddPeriod(q, QStringLiteral("c.Date_Time"), f.from, f.to);
    AddContains(q, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"),
                 QStringLiteral("c.id"), QStringLiteral("b.P_Tm")},
             f.search);
    AddTypeCodes(q, QStringLiteral("b.P_Specifications"), f.types);
    q.SQL.Add(QStringLiteral(" order by c.Date_Time, c.Auto_ID"));
}

QList<TrendPoint> PurchasePriceTrend(TMyADOQuery& lines, const QString& goodsId)
{
    QList<TrendPoint> points;
    if (!lines.Active()) return points;
    const int keep = lines.RecNo();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (lines.FieldByName("P_ID").AsString() != goodsId) continue;
        TrendPoint p;
        p.label = lines.FieldByName("Date_Time").AsString().left(10);
        p.value = lines.FieldByName("kcdj").AsCurrency().ToDouble();
        p.colour = int(points.size()) % 9;
        points << p;
    }
    if (keep > 0) lines.SetRecNo(keep);
    return points;
}

} // namespace analysis
