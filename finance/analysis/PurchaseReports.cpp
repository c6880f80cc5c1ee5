/*
 * Describes the purchase-side windows, the customer event list and the stock distribution as
 * descriptors: filters offered, pages, columns and callbacks. For each page a build callback turns
 * the window's filters into a statement prepared elsewhere, and the columns name that statement's
 * fields, so the two must change together. Supplier goods sales copies its result into a table of
 * its own; the other pages are bound to the result directly. Callbacks run after a query set
 * footers or columns that depend on the rows or the scope, and open callbacks lead from a row to a
 * print preview or a trend chart.
 */
#include "finance/analysis/PurchaseReports.h"

#include "appkit/PrintDispatch.h"
#include "core/auth/Rights.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/StockViews.h"
#include "finance/analysis/MonthReports.h"
#include "finance/analysis/StockDistribution.h"
#include "finance/analysis/TrendWindow.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace analysis {

namespace {

const ColumnKind kText = ColumnKind::Text;
const ColumnKind kNumber = ColumnKind::Number;
const ColumnKind kMoney = ColumnKind::Money;

// ---- Supplier goods sales

const char* const kOncePerGoods[] = {"xssl", "xszje", "xscb", "xslr", "kcsl", "kczje"};

// Sets the footers of the goods-wide figures after each query, since a plain column sum would
// count a goods once per supplier. A goods bought from two suppliers with sales of 30 shows 30 on
// both rows: the column adds up to 60, the footer says 30.
void SupplierGoodsFooters(AnalysisFrame& w, int page)
{
    DataGrid* grid = w.PageGrid(page);
    TMyADOQuery& rows = w.PageRows(page);
    for (const char* field : kOncePerGoods) {
        const int column = grid->ColumnOfField(QLatin1String(field));
        // A field without a column in the grid has no footer to set.
        if (column < 0) continue;
        const Currency sum = SumOncePerGoods(rows, QLatin1String(field));
        // Money is written with two decimals, quantities as plain numbers; the column's own kind
        // decides, so it must stay right for each field.
        DataGrid::ColumnRef(grid, column)
            .FooterText(grid->Column(column).kind == ColumnKind::Money ? sum.ToString(2) : docs::PlainNumber(sum));
    }
}

} // namespace

AnalysisDescriptor SupplierGoodsSalesReport()
{
    // The frame's partner pick serves as the supplier filter. No warehouse pick is offered because
    // the stock figures cover every warehouse.
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_p_ghsspxs");
    d.caption = QStringLiteral("供货商商品销售查询");
    d.right = Right::Purchase_SupplierGoodsSales;
    d.partners = Partners::Suppliers;
    d.warehouses = false;
    d.employees = false;

    AnalysisPage& p = d.AddPage(d.caption, QStringLiteral("DBGridEh1"));
    // The filter is filled by position: supplier comes before search, and both are strings, so a
    // swap would still compile.
    p.build = [](const Filters& f, TMyADOQuery& q) {
        PrepareSupplierGoodsSales(q, {f.from, f.to, f.partner, f.search});
    };
    // The table holds the statement's fields plus xh. ghsid has no column but is part of what
    // makes a row: two suppliers with the same name and different ids stay on separate rows.
    p.fields = {{QStringLiteral("xh"), FieldType::Text, 12},     {QStringLiteral("ghsmc"), FieldType::Text, 200},
                {QStringLiteral("spid"), FieldType::Text, 50},   {QStringLiteral("spmc"), FieldType::Text, 100},
                {QStringLiteral("dw"), FieldType::Text, 20},     {QStringLiteral("gg"), FieldType::Text, 50},
                {QStringLiteral("jhsl"), FieldType::Float},      {QStringLiteral("jhzje"), FieldType::Money},
                {QStringLiteral("xssl"), FieldType::Float},      {QStringLiteral("xszje"), FieldType::Money},
                {QStringLiteral("xscb"), FieldType::Money},      {QStringLiteral("xslr"), FieldType::Money},
                {QStringLiteral("kcsl"), FieldType::Float},      {QStringLiteral("kczje"), FieldType::Money},
                {QStringLiteral("ghsid"), FieldType::Text, 20}};
    // No merging: one row per result row.
    p.key = QStringLiteral("xh");
    // The statement selects no xh, so the copy is told the field's name.
    p.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) { CopyResultRows(result, t, QStringLiteral("xh")); };
    // Purchase figures belong to one supplier's row and can be summed as they stand. The six sales
    // and stock columns are left without a sum footer on purpose; SupplierGoodsFooters writes
    // theirs.
    p.columns = {
        ColumnOf("ghsmc", "商品信息|供货商名称", 150),
        ColumnOf("spid", "商品信息|商品编码", 90, kText, Footer::Label),
        ColumnOf("spmc", "商品信息|商品名称", 150, kText, Footer::Count),
        ColumnOf("dw", "商品信息|单位", 50),
        ColumnOf("gg", "商品信息|规格", 80),
        ColumnOf("jhsl", "进货信息|进货数量", 70, kNumber, Footer::Sum),
        ColumnOf("jhzje", "进货信息|进货总额", 80, kMoney, Footer::Sum),
        ColumnOf("xssl", "销售信息|销售数量", 70, kNumber),
        ColumnOf("xszje", "销售信息|销售总额", 80, kMoney),
        ColumnOf("xscb", "销售信息|销售成本", 80, kMoney),
        ColumnOf("xslr", "销售信息|销售利润", 80, kMoney),
        ColumnOf("kcsl", "库存结余|库存数量", 70, kNumber),
        ColumnOf("kczje", "库存结余|库存总值", 80, kMoney),
    };

    DetailSpec detail;
    detail.caption = QStringLiteral("该商品变动明细");
    detail.keyLabel = QStringLiteral("商品编号：");
    detail.keyField = QStringLiteral("spid");
    // Lists the ledger lines of the row's goods over the window's period. The supplier and search
    // filters are not passed on, so lines with other partners appear as well.
    detail.build = [](const Filters& f, TMyADOQuery& row, TMyADOQuery& q) {
        // A missing entry converts to 0, so without the radio buttons all kinds are listed. 1
        // gives purchases and their returns (2, 3), 2 gives sales and theirs (4, 5).
        const int k = f.extra.value(QStringLiteral("detailKinds")).toInt();
        PrepareSupplierGoodsDetail(q, row.FieldByName("spid").AsString(), f.from, f.to,
                                   k == 1 ? GoodsDetailKinds::Purchases
                                   : k == 2 ? GoodsDetailKinds::Sales
                                            : GoodsDetailKinds::All);
    };
    // Quantity and amount are summed in the footer; price and dzl are per-line rates whose sum
    // would mean nothing.
    detail.columns = {
        ColumnOf("id", "单据号", 140, kText, Footer::Label),
        ColumnOf("Date_Time", "日期", 130, ColumnKind::Date, Footer::Count),
        ColumnOf("W_Name", "仓库名称", 80),
        ColumnOf("P_ID", "商品编码", 90),
        ColumnOf("P_Name", "商品名称", 150),
        ColumnOf("T_P_Unit", "单位", 50),
        ColumnOf("dj", "单价", 70, kMoney, Footer::None, 4),
        ColumnOf("sl", "数量", 70, kNumber, Footer::Sum),
        ColumnOf("dzl", "折扣率", 60, kNumber),
        ColumnOf("zje", "总金额", 90, kMoney, Footer::Sum),
    };
    p.detail = detail;

    // The detail's own kind choice, beside its key.
    d.prepare = [](AnalysisFrame& w) {
        // The buttons are placed relative to this label, so without it none are made; moreFilters
        // then finds no group and adds nothing.
        QLabel* key = w.findChild<QLabel*>(QStringLiteral("DetailKey"));
        if (!key) return;
        // A widget does not tell which layout holds it, so the parent's horizontal layouts are
        // searched for the one containing the label.
        QHBoxLayout* bar = nullptr;
        for (QHBoxLayout* l : key->parentWidget()->findChildren<QHBoxLayout*>())
            if (l->indexOf(key) >= 0) bar = l;
        // Owned by the window and named, so that moreFilters can find it again; the group also
        // makes the three choices exclusive.
        auto* group = new QButtonGroup(&w);
        group->setObjectName(QStringLiteral("DetailKinds"));
        const char* captions[] = {"所有记录", "进货记录", "销售记录"};
        for (int i = 0; i < 3; ++i) {
            auto* r = new QRadioButton(QString::fromUtf8(captions[i]), key->parentWidget());
            // The names run from RadioButton3 to RadioButton5, while the ids in the group run from
            // 0 to 2.
            r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 3));
            r->setChecked(i == 0);
            // The id is the value the detail's build callback reads as detailKinds, so the order
            // of the captions fixes their meaning.
            group->addButton(r, i);
            // Each button goes just before the bar's last item, which keeps them in order: with
            // three items the first lands at place 2, the next at 3, the last at 4.
            if (bar) bar->insertWidget(bar->count() - 1, r);
        }
        // idClicked comes from a click, not from setChecked, so preselecting the first choice
        // starts no reload.
        QObject::connect(group, &QButtonGroup::idClicked, &w, [&w] { w.ReloadDetail(0); });
    };
    // Carries the choice to the detail's build callback through the extra filters, the only link
    // between the two.
    d.moreFilters = [](const AnalysisFrame& w, Filters& f) {
        if (auto* group = w.findChild<QButtonGroup*>(QStringLiteral("DetailKinds")))
            f.extra.insert(QStringLiteral("detailKinds"), group->checkedId());
    };
    d.afterQuery = SupplierGoodsFooters;
    return d;
}

// ---- Partner events

AnalysisDescriptor PartnerEventsReport(PartnerSide side)
{
    // One recipe for both sides. The field names chosen by side below must match those
    // PreparePartnerEvents selects for the same side, since PJ_RK and PJ_CK name their partner and
    // amount fields differently.
    const bool supplier = side == PartnerSide::Supplier;
    AnalysisDescriptor d;
    d.className = supplier ? QStringLiteral("TF_p_ghssjgz") : QStringLiteral("TF_s_khsjgz");
    d.caption = supplier ? QStringLiteral("供货商事件跟踪") : QStringLiteral("客户事件跟踪");
    d.right = supplier ? Right::Purchase_SupplierEvents : Right::Sale_CustomerEvents;
    d.partners = supplier ? Partners::Suppliers : Partners::Customers;
    d.search = false;
    d.warehouses = false;
    d.employees = false;
    d.kindLabel = QStringLiteral("事件类型：");
    // The item's place is the document kind (Dj_zt); the movement kinds do not apply.
    const QStringList kinds = supplier ? QStringList{QStringLiteral("所有事件"), QStringLiteral("进货事件"),
                                                     QStringLiteral("退货事件"), QStringLiteral("付款事件")}
                                       : QStringList{QStringLiteral("所有事件"), QStringLiteral("销售事件"),
                                                     QStringLiteral("退货事件"), QStringLiteral("收款事件")};
    // The order matters because the place becomes the filter: item 0 sets no condition, and item
    // 2, the returns, asks for Dj_zt = 2. A new item in between would shift the kinds after it.
    for (const QString& k : kinds)
        d.kinds.append({k, {}});

    AnalysisPage& p = d.AddPage(d.caption, QStringLiteral("DBGridEh1"));
    p.result = ResultKind::Bound;
    // side is captured by value, as the callback runs after this function has returned.
    p.build = [side](const Filters& f, TMyADOQuery& q) {
        PreparePartnerEvents(q, {side, f.from, f.to, f.kind, f.partner});
    };
    // qk is worked out by the statement as due less paid, YH_je and yfk_je: 100 due, 60 paid, 5
    // and 10 leave 25.
    p.columns = {
        ColumnOf("id", "单据号", 140, kText, Footer::Label),
        ColumnOf("sjlx", "事件类型", 80),
        ColumnOf("Date_Time", "发生日期", 130, ColumnKind::Date, Footer::Count),
        supplier ? ColumnOf("Provide_Name", "供货商名称", 150) : ColumnOf("C_Name", "客户名称", 150),
        ColumnOf("Personnel_Name", "经办人", 70),
        supplier ? ColumnOf("YF_je", "应付金额", 80, kMoney, Footer::Sum) : ColumnOf("YS_je", "应收金额", 80, kMoney, Footer::Sum),
        supplier ? ColumnOf("SF_je", "实付金额", 80, kMoney, Footer::Sum) : ColumnOf("SS_je", "实收金额", 80, kMoney, Footer::Sum),
        ColumnOf("YH_je", "优惠金额", 80, kMoney, Footer::Sum),
        ColumnOf("yfk_je", "预付款扣除", 80, kMoney, Footer::Sum),
        ColumnOf("qk", "欠款金额", 80, kMoney, Footer::Sum),
        ColumnOf("Settlement", "付款方式", 80),
        ColumnOf("sm", "备注", 150),
    };
    // Previews the document behind the row. Dj_zt has no column of its own but is in the bound
    // result; 2 on the supplier side gives the purchase return's print.
    p.open = [side](AnalysisFrame& w, TMyADOQuery& row) {
        const QString kind = PartnerEventPrint(side, row.FieldByName("Dj_zt").AsInteger());
        // Kinds other than 1 to 3 have no print, so opening such a row does nothing.
        if (kind.isEmpty()) return;
        PrintDocument(kind, row.FieldByName("id").AsString(), PrintMode::Preview, &w);
    };
    return d;
}

// The supplier side: headers from PJ_RK, with YF_je due and SF_je paid.
AnalysisDescriptor SupplierEventsReport()
{
    return PartnerEventsReport(PartnerSide::Supplier);
}

// The customer side: headers from PJ_CK, with YS_je due and SS_je paid.
AnalysisDescriptor CustomerEventsReport()
{
    return PartnerEventsReport(PartnerSide::Customer);
}

// ---- Purchase prices

AnalysisDescriptor PurchasePriceReport()
{
    // Lists purchase lines without their returns. Opening a line charts the price of its goods
    // over the lines listed, so the period and the other filters also bound the trend.
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_p_jjfx");
    d.caption = QStringLiteral("商品进价分析");
    d.right = Right::Purchase_PriceAnalysis;
    d.types = true;
    d.warehouses = false;
    d.employees = false;
    d.openCaption = u"价格走势";
    d.openHint = false;
    d.columnChooser = false;

    AnalysisPage& p = d.AddPage(d.caption, QStringLiteral("DBGridEh3"));
    p.result = ResultKind::Bound;
    p.printAt = PrintTitleAt::PageHeader;
    p.layoutKept = false;
    // Filled by position: the search text comes before the type codes. The search also matches the
    // document number here, unlike the supplier goods window.
    p.build = [](const Filters& f, TMyADOQuery& q) {
        PreparePurchasePrices(q, {f.from, f.to, f.search, f.typeCodes});
    };
    // dj is the price per unit of the line, while the trend uses kcdj, which is in the result but
    // not shown. Two boxes at 120 holding 24 stock units show dj 120 and chart 240 / 24 = 10.
    p.columns = {
        ColumnOf("id", "单据号", 140, kText, Footer::Label),
        ColumnOf("Date_Time", "日期", 130, ColumnKind::Date, Footer::Count),
        ColumnOf("DW_Name", "供货商名称", 150),
        ColumnOf("W_Name", "仓库名称", 80),
        ColumnOf("P_ID", "商品编码", 90),
        ColumnOf("P_Name", "商品名称", 150),
        ColumnOf("T_P_Unit", "单位", 50),
        ColumnOf("dj", "进价", 70, kMoney, Footer::None, 4),
        ColumnOf("sl", "进货数量", 70, kNumber, Footer::Sum),
        ColumnOf("zje", "总金额", 90, kMoney, Footer::Sum),
    };
    p.open = [](AnalysisFrame& w, TMyADOQuery& row) {
        // Read before the trend is built, because PurchasePriceTrend walks this same dataset; it
        // goes back to the current row afterwards.
        const QString name = row.FieldByName("P_Name").AsString();
        const QList<TrendPoint> points = PurchasePriceTrend(row, row.FieldByName("P_ID").AsString());
        TF_p_jjfx_tb trend(&w);
        trend.SetTitle(QStringLiteral("进价走势图(商品名称：%1)").arg(name));
        for (const TrendPoint& t : points)
            trend.AddPoint(t.label, t.value, ChartPointColor(t.colour));
        trend.exec();
    };
    return d;
}

// ---- Stock distribution

namespace {

// The one place where a page's warehouse filters become a scope. The detail statement and its
// columns both use it, so that the warehouse numbers in the field names mean the same warehouse in
// both.
QStringList ScopeOf(const Filters& f)
{
    return DistributionScope(f.warehouse, f.warehouses);
}

// The detail's columns for the scope: the goods, five per warehouse, the totals (set at once: one
// reset of the rows shown, not one a column).
void DistributionColumns(DataGrid* grid, const QStringList& scope)
{
    // Built in full before the grid is touched. The order is goods, warehouses, totals;
    // DistributionFields are found by name, so a column whose name the statement lacks would have
    // nothing to show.
    std::vector<GridColumn> cols;
    const auto add = [&cols](const QString& field, const QString& caption, int width, ColumnKind kind,
                             FooterKind footer = FooterKind::None, const QString& footerText = QString()) {
        GridColumn c;
        c.fieldName = field;
        c.caption = caption;
        c.width = width;
        c.kind = kind;
        c.footer = footer;
        c.footerText = footerText;
        cols.push_back(std::move(c));
    };
    add(QStringLiteral("P_ID"), QStringLiteral("商品信息|商品编码"), 90, ColumnKind::Text, FooterKind::Text, QStringLiteral("记录数："));
    add(QStringLiteral("P_Name"), QStringLiteral("商品信息|商品名称"), 150, ColumnKind::Text, FooterKind::Count);
    add(QStringLiteral("P_Unit"), QStringLiteral("商品信息|单位"), 50, ColumnKind::Text);
    // Field numbers start at 1 while scope starts at 0, so scope[0] reads the fields numbered 1.
    // Two warehouses give ten columns here, sixteen with the goods and totals. Only the sl suffix
    // is a quantity, the rest are money, and none of these columns gets a footer.
    for (int i = 0; i < scope.size(); ++i)
        for (const DistributionColumn& c : kDistributionColumns)
            add(StockViews::DistributionField(i + 1, c.suffix), scope[i] + QLatin1Char('|') + QString::fromUtf8(c.title), 60,
                QLatin1String(c.suffix) == QLatin1String("sl") ? kNumber : kMoney);
    add(QStringLiteral("sl"), QStringLiteral("合计|总数量"), 70, kNumber, FooterKind::Sum);
    add(QStringLiteral("cbzj"), QStringLiteral("合计|成本总额"), 80, kMoney, FooterKind::Sum);
    add(QStringLiteral("xszj"), QStringLiteral("合计|销售总值"), 80, kMoney, FooterKind::Sum);
    // Cleared first, so that every column takes its declared width and place.
    grid->ClearColumns();
    grid->SetColumns(cols);
}

} // namespace

AnalysisDescriptor StockDistributionReport()
{
    // Two pages over the same stock: totals per warehouse, then goods with a group of columns per
    // warehouse. The page order is relied on by the afterQuery callback, which knows the detail as
    // page 1.
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_kc_kcfbqk");
    d.caption = QStringLiteral("库存分布情况");
    d.right = Right::Kc_Distribution;
    d.searchLabel = QStringLiteral("商品编码或名称：");
    d.employees = false;
    d.dates = false;
    d.errorPrefix = QStringLiteral("查询出错：");
    d.gridMenu = false;
    // Each page has its own warehouse combo; the window keeps no grid layout.
    d.warehouses = false;

    AnalysisPage& sum = d.AddPage(QStringLiteral("库存分布情况"), QStringLiteral("DBGridEh4"));
    sum.result = ResultKind::Bound;
    sum.warehouseBox = QStringLiteral("AdvComboBox2");
    sum.layoutKept = false;
    sum.build = [](const Filters& f, TMyADOQuery& q) {
        // When no statement could be prepared, a query with the same field names and types but no
        // rows takes its place, so the bound columns still find their fields and the page shows
        // empty.
        if (!PrepareDistributionSummary(q, ScopeOf(f)))
            q.SQL.Add(QStringLiteral("select cast('' as varchar) as w_name, 0::numeric as zsl, 0::numeric as zcb,"
                                     " 0::numeric as zje where false"));
    };
    sum.columns = {
        ColumnOf("w_name", "仓库名称", 120, kText, Footer::LabelCount),
        ColumnOf("zsl", "库存数量", 90, kNumber, Footer::Sum),
        ColumnOf("zcb", "库存总成本", 100, kMoney, Footer::Sum),
        ColumnOf("zje", "库存销售总值", 100, kMoney, Footer::Sum),
    };
    // One slice per warehouse, labelled by w_name; the three choices are the numeric columns of
    // the page, so a renamed field must change here as well.
    sum.chart = {QStringLiteral("库存分布图表"), QStringLiteral("w_name"),
                 {{QStringLiteral("按库存数量显示"), QStringLiteral("zsl")},
                  {QStringLiteral("按成本总值显示"), QStringLiteral("zcb")},
                  {QStringLiteral("按销售总值显示"), QStringLiteral("zje")}},
                 ChartKind::Pie};

    AnalysisPage& det = d.AddPage(QStringLiteral("库存分布明细"), QStringLiteral("DBGridEh2"));
    det.result = ResultKind::Bound;
    det.warehouseBox = QStringLiteral("AdvComboBox1");
    det.layoutKept = false;
    // Matches the three goods columns, which come first both in the opening columns and in
    // DistributionColumns; adding one there means changing this count.
    det.frozen = 3;
    det.build = [](const Filters& f, TMyADOQuery& q) {
        // The same fallback as on the summary page. It has no warehouse fields, only the goods and
        // totals that the opening columns name.
        if (!PrepareDistributionDetail(q, ScopeOf(f), f.search))
            q.SQL.Add(QStringLiteral("select cast('' as varchar) as P_ID, cast('' as varchar) as P_Name,"
                                     " cast('' as varchar) as P_Unit, 0::numeric as sl, 0::numeric as cbzj,"
                                     " 0::numeric as xszj where false"));
    };
    // The columns before the first query, when no scope is known; after each query of this page
    // DistributionColumns replaces them.
    det.columns = {
        ColumnOf("P_ID", "商品信息|商品编码", 90, kText, Footer::Label),
        ColumnOf("P_Name", "商品信息|商品名称", 150, kText, Footer::Count),
        ColumnOf("P_Unit", "商品信息|单位", 50),
        ColumnOf("sl", "合计|总数量", 70, kNumber, Footer::Sum),
        ColumnOf("cbzj", "合计|成本总额", 80, kMoney, Footer::Sum),
        ColumnOf("xszj", "合计|销售总值", 80, kMoney, Footer::Sum),
    };
    // The detail's warehouse columns follow the scope of the result shown.
    d.afterQuery = [](AnalysisFrame& w, int page) {
        // The summary's columns are the same for any scope, so page 0 is left alone.
        if (page == 1) DistributionColumns(w.PageGrid(1), ScopeOf(w.PageFilters(1)));
    };
    return d;
}

} // namespace analysis
