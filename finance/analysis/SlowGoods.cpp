/*
 * Provides two goods reports. The first compares what came in with what was sold and what is in
 * stock, for each goods code in the chosen warehouses. The second lists goods by their last
 * purchase and last sale, steered by a small criteria bar. The bar's choice travels through the
 * frame's extra filter values: moreFilters writes them under two names and the build lambda reads
 * them under the same names. In both reports the grid columns refer directly to the output names
 * of the select.
 */
#include "finance/analysis/SlowGoods.h"

#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "finance/analysis/Conditions.h"
#include "finance/analysis/SalesColumns.h"
#include "platform/widgets/DataGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace analysis {

void PrepareSlowGoods(TMyADOQuery& q, const QString& warehouse, const QString& search, const QStringList& wareList)
{
    // The condition uses W_Name without an alias because the same text goes into two subqueries,
    // one on StockChange and one on Stock. Qualifying it for one would break the other.
    const QString place = WarehouseScopeCondition(q, QStringLiteral("W_Name"), warehouse, wareList);
    // Every goods with its movements summed in one pass (kinds 1-3 in, 4-5 sold) and its stock
    // rows summed, each side joined by the goods code in code order (no second grouping of the two).
    q.SQL.Add(QStringLiteral(
                  "select p.P_ID as p_id, coalesce(p.P_Name,'') as p_name, coalesce(p.P_Unit,'') as P_Unit,"
                  " coalesce(m.jhsl, 0) as jhsl, coalesce(m.xssl, 0) as xssl, coalesce(k.kcsl, 0) as kcsl,"
                  " case when coalesce(m.jhsl, 0) = 0 then 0 else round(coalesce(m.xssl, 0) * 100 / m.jhsl, 2) end as bl"
                  " from PartBasic p"
                  " left join (select s.P_ID,"
                  "  sum(case when s.Zt <= :lastIn then %1 else 0 end) as jhsl,"
                  "  sum(case when s.Zt > :lastIn then %1 else 0 end) as xssl"
                  "  from StockChange s where s.Zt between :firstIn and :lastSold%2 group by s.P_ID) m on m.P_ID = p.P_ID"
                  " left join (select P_ID, sum(coalesce(Part_SL,0)) as kcsl from Stock where true%2 group by P_ID) k"
                  "  on k.P_ID = p.P_ID"
                  " where (m.P_ID is not null or k.P_ID is not null)")
                  .arg(StockQuantity(QStringLiteral("s")), place));
    q.Param(QStringLiteral("firstIn"), int(StockMovementKind::OpeningStock));
    q.Param(QStringLiteral("lastIn"), int(StockMovementKind::PurchaseReturn));
    q.Param(QStringLiteral("lastSold"), int(StockMovementKind::SalesReturn));
    // A search of spaces only is passed on as an empty string, so the spaces are not searched for.
    AddContains(q, {QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_Tm"), QStringLiteral("p.P_NameShort")},
                search.trimmed().isEmpty() ? QString() : search);
    q.SQL.Add(QStringLiteral(" order by p.P_ID"));
}

QString TurnoverText(const QVariant& value)
{
    // The query already delivers a percentage, so 25 means 25 percent and nothing is multiplied
    // here.
    return Currency::FromVariant(value).ToString(2) + QLatin1Char('%');
}

AnalysisDescriptor SlowGoodsReport()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_s_zxsptj");
    d.caption = QStringLiteral("滞销商品查询");
    d.right = Right::Sale_SlowGoods;
    d.dates = false;
    d.employees = false;
    d.searchLabel = QStringLiteral("商品编码：");
    d.searchHint = QString();
    d.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    d.gridMenu = false;
    d.printEmpty = false;
    AnalysisPage& p = d.AddPage(QStringLiteral("滞销商品查询"), QStringLiteral("DBGridEh1"));
    p.build = [](const Filters& f, TMyADOQuery& q) { PrepareSlowGoods(q, f.warehouse, f.search, f.warehouses); };
    // No fields or copy function are set for this page, so a column name below must match an alias
    // of the select in PrepareSlowGoods.
    p.result = ResultKind::Bound;
    p.layoutKept = false;
    Column turnover{QStringLiteral("bl"), QStringLiteral("周转比率"), 80, ColumnKind::Number, Footer::None, 2};
    turnover.formatter = TurnoverText;
    p.columns = {TextColumn("p_id", "商品编号", 90),
                 TextColumn("p_name", "商品名称", 150),
                 TextColumn("P_Unit", "单位", 50),
                 QuantityColumn("jhsl", "进货数量"),
                 QuantityColumn("xssl", "销售数量"),
                 QuantityColumn("kcsl", "库存数量"),
                 turnover};
    return d;
}

void PrepareSalesTracking(TMyADOQuery& q, const SalesTrackingChoice& choice)
{
    // The rows are one per goods and supplier: goods bought from two suppliers appear twice, each
    // row with its own last purchase date but the same total stock and last sale. The stock
    // subquery is an inner join, so goods without a stock row are left out, while the left join on
    // sales keeps goods never sold.
    q.SQL.Add(QStringLiteral(
        "select k.P_ID as p_id, k.p_name, k.dw, k.gg, k.kcsl, g.jhrq, coalesce(l.xsrq,'') as xsrq,"
        " coalesce(g.DW_Name,'') as dwname, k.bz"
        " from (select DW_Name, P_ID, max(Date_Time) as jhrq from StockChange where Zt = :purchase"
        "  group by P_ID, DW_Name) g"
        " join (select t.P_ID, coalesce(p.P_Name,'') as p_name, coalesce(p.P_Unit,'') as dw,"
        "  coalesce(p.P_Type,'') as gg, coalesce(p.P_BZ,'') as bz, sum(coalesce(t.Part_SL,0)) as kcsl"
        "  from Stock t join PartBasic p on p.P_ID = t.P_ID group by t.P_ID, p.P_Name, p.P_Unit, p.P_Type, p.P_BZ) k"
        "  on k.P_ID = g.P_ID"
        " left join (select P_ID, max(Date_Time) as xsrq from StockChange where Zt = :sale group by P_ID) l"
        "  on l.P_ID = g.P_ID"
        " where l.xsrq is null"));
    // The days parameter exists in the text only on this branch, so it is bound only here. The
    // where clause is a plain null test with an optional "or"; any further condition would need
    // brackets around both, because "and" binds tighter than "or".
    if (!choice.neverSoldOnly) {
        q.SQL.Add(QStringLiteral(" or cast(l.xsrq as timestamp) > cast(g.jhrq as timestamp)"
                                 " + cast(:days as integer) * interval '1 day'"));
        q.Param(QStringLiteral("days"), choice.days);
    }
    q.SQL.Add(QStringLiteral(" order by k.P_ID, g.DW_Name"));
    q.Param(QStringLiteral("purchase"), int(StockMovementKind::PurchaseReceipt));
    q.Param(QStringLiteral("sale"), int(StockMovementKind::Sale));
}

SalesTrackingBar::SalesTrackingBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SalesTrackingBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("显示最后一次进货后"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Both radio buttons have the same parent, so Qt keeps them mutually exclusive and Choice()
    // needs to read only RadioButton2.
    RadioButton1->setChecked(true);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 100000);
    SpinEdit1->installEventFilter(this);
    RadioButton2 = new QRadioButton(QStringLiteral("进货后一直未销售的商品"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    row->addWidget(RadioButton1);
    row->addWidget(SpinEdit1);
    row->addWidget(new QLabel(QStringLiteral("天内未销售的商品"), this));
    row->addWidget(RadioButton2);
}

SalesTrackingChoice SalesTrackingBar::Choice() const
{
    return {RadioButton2->isChecked(), SpinEdit1->value()};
}

// Only the spin box is watched. Returning true consumes Enter, so it does not go on to the spin
// box or to a default button of the window. By default a QSpinBox updates its value while the user
// types, so the number just entered is already available to the query.
bool SalesTrackingBar::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT enterPressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

AnalysisDescriptor GoodsSalesTracking()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_spxsfx");
    d.caption = QStringLiteral("商品销售分析");
    d.right = Right::Sale_GoodsTracking;
    d.dates = false;
    d.search = false;
    d.warehouses = false;
    d.employees = false;
    d.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    d.gridMenu = false;
    d.printEmpty = false;
    d.prepare = [](AnalysisFrame& w) {
        auto* bar = new SalesTrackingBar(&w);
        w.AddCriteriaWidget(bar);
        // The frame is the connection's context object, so the lambda holding a reference to it is
        // disconnected when the frame is destroyed.
        QObject::connect(bar, &SalesTrackingBar::enterPressed, &w, [&w] { w.RunQuery(); });
        // The list keeps the order it was built in.
        w.PageGrid(0)->SetSortable(false);
    };
    // If the bar is not found, no extra values are inserted, and the build lambda then reads false
    // and 0, the same as the day-count choice with zero days.
    d.moreFilters = [](const AnalysisFrame& w, Filters& f) {
        if (auto* bar = w.findChild<SalesTrackingBar*>()) {
            const SalesTrackingChoice c = bar->Choice();
            f.extra.insert(QStringLiteral("neverSoldOnly"), c.neverSoldOnly);
            f.extra.insert(QStringLiteral("days"), c.days);
        }
    };
    AnalysisPage& p = d.AddPage(QStringLiteral("商品销售分析"), QStringLiteral("DBGridEh1"));
    p.build = [](const Filters& f, TMyADOQuery& q) {
        PrepareSalesTracking(q, {f.extra.value(QStringLiteral("neverSoldOnly")).toBool(),
                                 f.extra.value(QStringLiteral("days")).toInt()});
    };
    p.result = ResultKind::Bound;
    p.layoutKept = false;
    p.columns = {TextColumn("p_id", "商品编号", 90, Footer::Label),
                 TextColumn("p_name", "商品名称", 150, Footer::Count),
                 TextColumn("dw", "单位", 50),
                 TextColumn("gg", "规格", 80),
                 QuantityColumn("kcsl", "库存数量"),
                 {QStringLiteral("jhrq"), QStringLiteral("最后进货日期"), 130, ColumnKind::Date},
                 {QStringLiteral("xsrq"), QStringLiteral("最后销售日期"), 130, ColumnKind::Date},
                 TextColumn("dwname", "最后进货单位", 150),
                 TextColumn("bz", "备注", 150)};
    return d;
}

} // namespace analysis
