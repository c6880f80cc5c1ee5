/*
 * Builds the sales summary window: a grouped query for each page, the folding of its result into a
 * table, and the ledger statement behind a clicked row. A page's build lambda calls
 * PrepareSalesGroups, which returns separate rows for sales and returns of a key; its copy lambda
 * passes them to foldInto, which leaves one row per key. The detail lambdas then read the key back
 * from the current row to narrow the ledger. The key column must therefore keep the same meaning
 * in the query, the table and the detail condition.
 */
#include "finance/analysis/SalesSummary.h"

#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "finance/analysis/Conditions.h"
#include "finance/analysis/Fold.h"
#include "finance/analysis/SalesColumns.h"

namespace analysis {

namespace {

// The names sl, je and cb are the ones foldInto hands to FoldResult, so they must change together.
// The expressions are written for the alias s, which lines() gives to StockChange.
QString sums()
{
    return QStringLiteral("sum(%1) as sl, sum(%2) as je, sum(%3) as cb")
        .arg(StockQuantity(QStringLiteral("s")), LineAmount(QStringLiteral("s")), LineCost(QStringLiteral("s")));
}

// The joined lines that pass the filters (StockChange s, PartBasic p, for the category page
// Part_Class c).
void lines(TMyADOQuery& q, const Filters& f, bool category)
{
    // The inner join drops lines whose goods code has no PartBasic row, on every page alike. The
    // category join is a left join, so goods without a category still count. It is added only on
    // request, because the goods page joins Part_Class outside its subquery.
    q.SQL.Add(QStringLiteral(" from StockChange s join PartBasic p on p.P_ID = s.P_ID"));
    if (category) q.SQL.Add(QStringLiteral(" left join Part_Class c on c.Child_Num = p.P_Specifications"));
    q.SQL.Add(QStringLiteral(" where 1 = 1"));
    // With no kind chosen, both kinds are taken from kSalesFold, the same pair the fold uses to
    // tell sales from returns.
    AddKinds(q, QStringLiteral("s.Zt"), f.kindCodes.isEmpty() ? QList<int>{kSalesFold.sale, kSalesFold.ret} : f.kindCodes);
    AddPeriod(q, QStringLiteral("s.Date_Time"), f.from, f.to);
    AddEquals(q, QStringLiteral("s.DW_Name"), f.partner);
    AddContains(q, {QStringLiteral("s.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")},
                f.search);
    AddTypeCodes(q, QStringLiteral("p.P_Specifications"), f.typeCodes);
    AddWarehouseScope(q, QStringLiteral("s.W_Name"), f.warehouse, f.warehouses);
    AddEquals(q, QStringLiteral("s.Personnel_Name"), f.employee);
}

// The fold of the page's groups into its table: the figures, and the texts of the key's rows
// (the same on each of them).
void foldInto(TMyADOQuery& result, ResultTable& t, const char* key, const QStringList& texts, bool goods)
{
    // A key with sales and returns arrives as two rows, kind 4 and kind 5, and leaves the fold as
    // one. For example, three keys that each have both kinds give six result rows and three table
    // rows.
    const std::vector<FoldRow> rows = FoldResult(result, kSalesFold, key, "zt", "sl", "je", "cb");
    t.Reserve(int(rows.size()));
    QList<int> columns;
    // The field positions are looked up once, before the row loop. A name the result does not have
    // gives a negative index and is stored as empty text.
    for (const QString& f : texts) columns << result.FieldIndex(f);
    for (const FoldRow& r : rows) {
        const int row = t.AppendRow(r.key);
        // r.row points back into the query result, so the result must still hold its rows here.
        // One source row is enough because the texts are equal on all rows of a key.
        for (int i = 0; i < texts.size(); ++i)
            t.Set(row, texts[i], columns[i] < 0 ? QString() : result.RawValue(r.row, columns[i]).toString());
        PutSalesFigures(t, row, r, !goods);
        // Only the goods table has a dj field among those filled here; it takes the price the fold
        // worked out for the key.
        if (goods) t.Set(row, QStringLiteral("dj"), r.dj);
    }
}

// The ledger detail of a page; `keepPartner` / `keepEmployee`: whether the customer box and the
// employee combo narrow it.
DetailSpec detail(const QString& keyLabel, const QString& keyField, const QString& priceTitle,
                  RowStatementBuilder condition, bool keepPartner, bool keepEmployee, const QString& gridName)
{
    DetailSpec d = LedgerDetail(QStringLiteral("该商品进退明细"), keyLabel, keyField, std::move(condition),
                                QStringLiteral("客户/会员"), priceTitle, QStringLiteral("销售数量"));
    // The original builder is copied before d.build is replaced, and the new lambda holds that
    // copy by value. Capturing d by reference instead would leave the lambda pointing at a local
    // that is gone once the descriptor is returned.
    const RowStatementBuilder ledger = d.build;
    d.build = [ledger, keepPartner, keepEmployee](const Filters& f, TMyADOQuery& row, TMyADOQuery& q) {
        // The filters are changed on a copy, so clearing the partner or employee affects the
        // detail only and the page's own query keeps them.
        Filters g = f;
        if (!keepPartner) g.partner.clear();
        if (!keepEmployee) g.employee.clear();
        if (g.kindCodes.isEmpty()) g.kindCodes = {kSalesFold.sale, kSalesFold.ret};
        ledger(g, row, q);
    };
    d.gridName = gridName;
    return d;
}

} // namespace

QList<KindItem> SalesKinds()
{
    // The first entry carries both kinds, matching what an empty kind list falls back to in the
    // queries.
    return {{QStringLiteral("所有单据"), {kSalesFold.sale, kSalesFold.ret}},
            {QStringLiteral("销售单据"), {kSalesFold.sale}},
            {QStringLiteral("退货单据"), {kSalesFold.ret}}};
}

void PrepareSalesGroups(TMyADOQuery& q, SalesPage page, const Filters& f)
{
    switch (page) {
    case SalesPage::Goods:
        // The lines are summed by goods code and kind first, and the names are joined to the
        // finished groups. The descriptive columns then need no place in the group by and are the
        // same on both kind rows of a code. The select head opens the subquery, lines() supplies
        // its from and where, and the last part closes it.
        q.SQL.Add(QStringLiteral("select g.P_ID as spid, coalesce(p.P_Name,'') as spmc, coalesce(p.P_Unit,'') as dw,"
                                 " coalesce(p.P_Type,'') as gg, coalesce(c.NoteName,'') as splx, g.zt, g.sl, g.je, g.cb"
                                 " from (select s.P_ID, s.Zt as zt, %1")
                      .arg(sums()));
        lines(q, f, false);
        q.SQL.Add(QStringLiteral(" group by s.P_ID, s.Zt) g join PartBasic p on p.P_ID = g.P_ID"
                                 " left join Part_Class c on c.Child_Num = p.P_Specifications"
                                 " order by g.P_ID, g.zt"));
        break;
    case SalesPage::GoodsType:
        q.SQL.Add(QStringLiteral("select coalesce(c.Child_Num,'') as lxid, coalesce(max(c.NoteName),'') as splx,"
                                 " s.Zt as zt, %1")
                      .arg(sums()));
        lines(q, f, true);
        // The sort uses output positions: 1 is the category code and 3 is the kind, so a column
        // inserted before zt would change the order. Goods whose category is not found all share
        // the key "".
        q.SQL.Add(QStringLiteral(" group by coalesce(c.Child_Num,''), s.Zt order by 1, 3"));
        break;
    case SalesPage::Customer: {
        // The parameter name is obtained from FreshParam and placed after the colon in the text,
        // so the fallback name is bound rather than written into the SQL.
        const QString anon = FreshParam(q, QStringLiteral("anon"));
        // nullif turns blank names into nulls, which max ignores. The window maximum then spans
        // both kind rows of a customer: if the sales group yields "A" and the returns group "B",
        // both rows show "B". The fallback text appears only when neither group has a name.
        // Grouping on the blank-filled DW_ID merges null and empty ids into one key.
        q.SQL.Add(QStringLiteral("select g.khid, coalesce(max(g.nm) over (partition by g.khid), :%1) as khmc,"
                                 " g.zt, g.sl, g.je, g.cb"
                                 " from (select coalesce(s.DW_ID,'') as khid, max(nullif(s.DW_Name,'')) as nm,"
                                 " s.Zt as zt, %2")
                      .arg(anon, sums()));
        q.Param(anon, kNoCardMember);
        lines(q, f, false);
        q.SQL.Add(QStringLiteral(" group by coalesce(s.DW_ID,''), s.Zt) g order by g.khid, g.zt"));
        break;
    }
    case SalesPage::Employee: {
        const QString none = FreshParam(q, QStringLiteral("none"));
        // ygid stays "" for lines without an employee while ygmc shows the fallback text. Keeping
        // the two apart lets the detail recognise these lines by the empty key, without comparing
        // a display text that an employee name could equal.
        q.SQL.Add(QStringLiteral("select g.ygid, case when g.ygid = '' then :%1 else g.ygid end as ygmc,"
                                 " g.zt, g.sl, g.je, g.cb"
                                 " from (select coalesce(s.Personnel_Name,'') as ygid, s.Zt as zt, %2")
                      .arg(none, sums()));
        q.Param(none, kNoEmployee);
        lines(q, f, false);
        q.SQL.Add(QStringLiteral(" group by coalesce(s.Personnel_Name,''), s.Zt) g order by g.ygid, g.zt"));
        break;
    }
    }
}

AnalysisDescriptor SalesSummary()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_s_xshz");
    d.caption = QStringLiteral("销售汇总报表");
    d.right = Right::Sale_Summary;
    d.partners = Partners::CustomersAndMembers;
    d.partnerLabel = QStringLiteral("客户/会员：");
    d.partnerHint = QStringLiteral("可以输入客户或会员编号、名称、简码查询");
    d.searchLabel = QStringLiteral("单据号/商品：");
    d.searchHint = QStringLiteral("也可以输入其它的相关信息进行查询");
    d.types = true;
    d.allTypes = QStringLiteral("商品类型"); // the box's text at open
    d.kinds = SalesKinds();

    // The title and label field are left empty as a template; each page copies it and fills in its
    // own. The value choices name zje and zsl, which every page's table must therefore contain.
    const ChartSpec chart{QString(), QString(),
                          {{QStringLiteral("按总金额显示"), QStringLiteral("zje")}, {QStringLiteral("按总数量显示"), QStringLiteral("zsl")}},
                          ChartKind::Bar};

    // Each page is set up completely before the next AddPage call, so nothing depends on an
    // earlier page reference staying valid after another page is added.
    AnalysisPage& goods = d.AddPage(QStringLiteral("按商品汇总"), QStringLiteral("DBGridEh1"));
    goods.build = [](const Filters& f, TMyADOQuery& q) { PrepareSalesGroups(q, SalesPage::Goods, f); };
    goods.fields = {{QStringLiteral("spid"), FieldType::Text, 50}, {QStringLiteral("spmc"), FieldType::Text, 100},
                    {QStringLiteral("dw"), FieldType::Text, 20},   {QStringLiteral("gg"), FieldType::Text, 50},
                    {QStringLiteral("splx"), FieldType::Text, 50}, {QStringLiteral("xssl"), FieldType::Float},
                    {QStringLiteral("thsl"), FieldType::Float},    {QStringLiteral("zsl"), FieldType::Float},
                    {QStringLiteral("dj"), FieldType::Money},      {QStringLiteral("zje"), FieldType::Money},
                    {QStringLiteral("cb"), FieldType::Money},      {QStringLiteral("lr"), FieldType::Money}};
    goods.key = QStringLiteral("spid");
    goods.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) {
        foldInto(result, t, "spid",
                 {QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("gg"), QStringLiteral("splx")}, true);
    };
    goods.sortByAmount = true;
    // The average price dj has no footer figure, since averages of different goods do not add up
    // to a meaningful total.
    goods.columns = {TextColumn("spid", "商品编码", 90, Footer::Label),
                     TextColumn("spmc", "商品名称", 150, Footer::Count),
                     TextColumn("dw", "单位", 50),
                     TextColumn("gg", "规格", 80),
                     TextColumn("splx", "商品类型", 80),
                     QuantityColumn("xssl", "销售数量"),
                     QuantityColumn("thsl", "退货数量"),
                     QuantityColumn("zsl", "总数量"),
                     {QStringLiteral("dj"), QStringLiteral("平均单价"), 80, ColumnKind::Money, Footer::None, 4},
                     MoneyColumn("zje", "总金额"),
                     MoneyColumn("cb", "销售成本"),
                     MoneyColumn("lr", "销售利润")};
    goods.chart = chart;
    goods.chart.title = QStringLiteral("商品汇总图表");
    goods.chart.labelField = QStringLiteral("spmc");
    goods.detail = detail(QStringLiteral("商品编号："), QStringLiteral("spid"), QStringLiteral("售价"),
                          [](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
                              // Conditions for the detail use the ledger's alias sc for the
                              // movement lines, not the s of the grouped queries.
                              AddEquals(q, QStringLiteral("sc.P_ID"), row.FieldByName("spid").AsString());
                          },
                          true, true, QStringLiteral("DBGridEh5"));

    AnalysisPage& types = d.AddPage(QStringLiteral("按商品类型汇总"), QStringLiteral("DBGridEh2"));
    types.build = [](const Filters& f, TMyADOQuery& q) { PrepareSalesGroups(q, SalesPage::GoodsType, f); };
    types.fields = SalesSideFields("splx", 50, "lxid");
    types.key = QStringLiteral("lxid");
    types.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) {
        foldInto(result, t, "lxid", {QStringLiteral("splx")}, false);
    };
    types.sortByAmount = true;
    types.columns = SalesSideColumns("splx", "商品类型", 150, false);
    types.chart = chart;
    types.chart.title = QStringLiteral("商品汇总图表");
    types.chart.labelField = QStringLiteral("splx");
    types.detail = detail(QStringLiteral("商品类型："), QStringLiteral("splx"), QStringLiteral("销售单价"),
                          [](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
                              // The empty code stands for every goods whose category is missing
                              // from Part_Class, including goods with a non-empty code that
                              // matches no row. Comparing P_Specifications with "" would miss
                              // those, so the condition repeats the failed left join as a not
                              // exists.
                              const QString code = row.FieldByName("lxid").AsString();
                              if (code.isEmpty())
                                  q.SQL.Add(QStringLiteral(" and not exists (select 1 from Part_Class c"
                                                           " where c.Child_Num = p.P_Specifications)"));
                              else
                                  AddEquals(q, QStringLiteral("p.P_Specifications"), code);
                          },
                          true, true, QStringLiteral("DBGridEh6"));

    AnalysisPage& customers = d.AddPage(QStringLiteral("按客户汇总"), QStringLiteral("DBGridEh3"));
    customers.build = [](const Filters& f, TMyADOQuery& q) { PrepareSalesGroups(q, SalesPage::Customer, f); };
    customers.fields = SalesSideFields("khmc", 200, "khid");
    customers.key = QStringLiteral("khid");
    customers.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) {
        foldInto(result, t, "khid", {QStringLiteral("khmc")}, false);
    };
    customers.sortByAmount = true;
    customers.columns = SalesSideColumns("khmc", "客户名称/会员", 200, true);
    customers.chart = chart;
    customers.chart.title = QStringLiteral("客户汇总图表");
    customers.chart.labelField = QStringLiteral("khmc");
    customers.detail = detail(QStringLiteral("客户名称："), QStringLiteral("khmc"), QStringLiteral("售价"),
                              [](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
                                  // The row is identified by DW_ID, not by the name shown, because
                                  // lines of one id may carry different names. The empty key has
                                  // to match both null and empty ids, as the grouping does.
                                  const QString id = row.FieldByName("khid").AsString();
                                  if (id.isEmpty())
                                      q.SQL.Add(QStringLiteral(" and coalesce(sc.DW_ID, '') = ''"));
                                  else
                                      AddEquals(q, QStringLiteral("sc.DW_ID"), id);
                              },
                              false, true, QStringLiteral("DBGridEh7"));

    AnalysisPage& staff = d.AddPage(QStringLiteral("按员工汇总"), QStringLiteral("DBGridEh4"));
    staff.build = [](const Filters& f, TMyADOQuery& q) { PrepareSalesGroups(q, SalesPage::Employee, f); };
    staff.fields = SalesSideFields("ygmc", 50, "ygid");
    staff.key = QStringLiteral("ygid");
    staff.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) {
        foldInto(result, t, "ygid", {QStringLiteral("ygmc")}, false);
    };
    staff.sortByAmount = true;
    staff.layoutKept = false; // the employee grid's layout is not stored (the other three are)
    staff.columns = SalesSideColumns("ygmc", "员工名称", 120, true);
    staff.chart = chart;
    staff.chart.title = QStringLiteral("员工汇总图表");
    staff.chart.labelField = QStringLiteral("ygmc");
    staff.detail = detail(QStringLiteral("员工名称："), QStringLiteral("ygmc"), QStringLiteral("售价"),
                          [](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
                              // An empty ygid selects the null and empty employee names that the
                              // grouping merged; the label in ygmc is never used as a condition.
                              const QString name = row.FieldByName("ygid").AsString();
                              if (name.isEmpty())
                                  q.SQL.Add(QStringLiteral(" and coalesce(sc.Personnel_Name, '') = ''"));
                              else
                                  AddEquals(q, QStringLiteral("sc.Personnel_Name"), name);
                          },
                          false, false, QStringLiteral("DBGridEh8"));
    return d;
}

} // namespace analysis
