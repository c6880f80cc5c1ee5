/*
 * Builds the descriptor of a purchase report with three pages: by goods, by goods type and by
 * supplier. Each page's build writes SQL that groups the stock change lines per key and kind, and
 * its copy folds the groups of a key into one table row with purchases, returns and totals side by
 * side. The order in a build matters: groupedLines opens the statement and names the aliases sc, p
 * and c, commonConditions extends its where clause, and the group by follows. Each page's detail
 * callback narrows the ledger to the selected row by the key the page was grouped on.
 */
#include "finance/analysis/Reports.h"

#include "core/auth/Rights.h"
#include "finance/analysis/Conditions.h"
#include "finance/analysis/Fold.h"

namespace analysis {

namespace {

// Zt 2 is a purchase and 3 a return, as the kind list in PurchaseSummary labels them; each fold on
// these pages gets this pair to tell the groups of a key apart.
const FoldKinds kPurchase{2, 3};

// The conditions of every page and detail: the period, the kinds of the kind combo, the supplier,
// the search text, the goods type, the warehouse and the employee.
void commonConditions(const Filters& f, TMyADOQuery& q)
{
    // With no kind chosen the filter still names 2 and 3, because groupedLines itself puts no
    // limit on Zt.
    AddKinds(q, QStringLiteral("sc.Zt"), f.kindCodes.isEmpty() ? QList<int>{2, 3} : f.kindCodes);
    AddPeriod(q, QStringLiteral("sc.Date_Time"), f.from, f.to);
    AddEquals(q, QStringLiteral("sc.DW_Name"), f.partner);
    // The p columns here and in the type condition need the PartBasic join, so the statement being
    // extended must have both sc and p in scope.
    AddContains(q, {QStringLiteral("sc.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"), QStringLiteral("p.P_Tm")},
                f.search);
    AddTypeCodes(q, QStringLiteral("p.P_Specifications"), f.typeCodes);
    AddWarehouseScope(q, QStringLiteral("sc.W_Name"), f.warehouse, f.warehouses);
    AddEquals(q, QStringLiteral("sc.Personnel_Name"), f.employee);
}

// The groups per key and kind: quantity in stock units, amount with the rate.
QString groupedLines(const QString& keyColumns)
{
    // "where 1 = 1" lets each later condition be appended as " and ...". The inner join drops
    // lines whose goods have no PartBasic row, while the left join keeps goods without a category.
    // The caller must close with a group by over sc.Zt and the key columns that are not
    // aggregates.
    return QStringLiteral("select %1, sc.Zt, sum(%2) as sl, sum(%3) as je"
                          " from StockChange sc join PartBasic p on p.P_ID = sc.P_ID"
                          " left join Part_Class c on c.Child_Num = p.P_Specifications where 1 = 1")
        .arg(keyColumns, StockQuantity(QStringLiteral("sc")), LineAmount(QStringLiteral("sc")));
}

// The folded figures of a key into the row of the table.
void putFigures(ResultTable& t, int row, const FoldRow& r, bool withAmounts)
{
    // The fold's xssl and xsje are taken as the purchase side here and go into the jh fields; the
    // th fields take the returns.
    t.Set(row, QStringLiteral("jhsl"), r.xssl);
    t.Set(row, QStringLiteral("thsl"), r.thsl);
    t.Set(row, QStringLiteral("zsl"), r.zsl);
    // The goods page has no jhje and thje fields. ResultTable::Set ignores unknown fields, so the
    // flag only saves two vain look-ups per row.
    if (withAmounts) {
        t.Set(row, QStringLiteral("jhje"), r.xsje);
        t.Set(row, QStringLiteral("thje"), r.thje);
    }
    t.Set(row, QStringLiteral("zje"), r.zje);
}

// Field names are plain ASCII, but the titles are Chinese text in UTF-8; fromLatin1 would turn
// each of their bytes into a character of its own.
Column text(const char* field, const char* title, int width, Footer footer = Footer::None)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, ColumnKind::Text, footer};
}
Column quantity(const char* field, const char* title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), 80, ColumnKind::Number, Footer::Sum, 2};
}
Column money(const char* field, const char* title, Footer footer = Footer::Sum)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), 90, ColumnKind::Money, footer};
}

// Fields of the type and supplier pages. The key comes last and has no column in sideColumns, so
// it travels with the row for the detail callback without being displayed.
std::vector<FieldDef> sideFields(const char* nameField, int nameSize, const char* keyField)
{
    return {{QString::fromLatin1(nameField), FieldType::Text, nameSize},
            {QStringLiteral("jhsl"), FieldType::Float},
            {QStringLiteral("jhje"), FieldType::Money},
            {QStringLiteral("thsl"), FieldType::Float},
            {QStringLiteral("thje"), FieldType::Money},
            {QStringLiteral("zsl"), FieldType::Float},
            {QStringLiteral("zje"), FieldType::Money},
            {QString::fromLatin1(keyField), FieldType::Text, 20}};
}

// The names must be spelled as in sideFields and putFigures, since the three are tied together
// only by these strings.
std::vector<Column> sideColumns(const char* nameField, const char* nameTitle, int width)
{
    return {text(nameField, nameTitle, width, Footer::LabelCount),
            quantity("jhsl", "进货数量"),
            money("jhje", "进货总额"),
            quantity("thsl", "退货数量"),
            money("thje", "退货总额"),
            quantity("zsl", "数量合计"),
            money("zje", "金额合计")};
}

// Folds the groups of the result (key, Zt, sl, je) into the table; the name comes from nameField of
// the key's rows (the same on each: from the master rows).
void foldInto(TMyADOQuery& result, ResultTable& t, const char* key, const char* nameField, const char* tableName,
              bool withAmounts)
{
    // AppendRow does not look for duplicates, so this relies on the fold giving each key once: a
    // supplier with one group for Zt 2 and one for Zt 3 becomes a single row.
    const std::vector<FoldRow> rows = FoldResult(result, kPurchase, key, "Zt", "sl", "je");
    t.Reserve(int(rows.size()));
    const int n = result.FieldIndex(nameField);
    const QString name = QString::fromLatin1(tableName);
    for (const FoldRow& r : rows) {
        const int row = t.AppendRow(r.key);
        // The fold row supplies the figures; r.row points back to a result row of the same key,
        // from which the text is read.
        t.Set(row, name, result.RawValue(r.row, n).toString());
        putFigures(t, row, r, withAmounts);
    }
}

} // namespace

// The pages are filled one after the other, and no page reference is used after the next AddPage,
// so nothing here depends on earlier pages staying at their address. Keep to that when adding a
// page.
AnalysisDescriptor PurchaseSummary()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_P_cghz");
    d.caption = QStringLiteral("采购汇总报表");
    d.right = Right::Purchase_Summary;
    d.partners = Partners::Suppliers;
    d.types = true;
    // The first entry must stay in step with the fallback in commonConditions and with kPurchase.
    d.kinds = {{QStringLiteral("所有单据"), {2, 3}}, {QStringLiteral("进货单据"), {2}}, {QStringLiteral("退货单据"), {3}}};

    // Template copied by each page, which then fills in its own title and label field. Both value
    // choices, zje and zsl, exist in the fields of all three pages.
    const ChartSpec chart{QString(), QString(),
                          {{QStringLiteral("按总金额显示"), QStringLiteral("zje")}, {QStringLiteral("按总数量显示"), QStringLiteral("zsl")}},
                          ChartKind::Bar};

    // By goods.
    AnalysisPage& goods = d.AddPage(QStringLiteral("按商品汇总"), QStringLiteral("DBGridEh1"));
    // The sums are made in the derived table g and the texts joined outside it, so the names need
    // not appear in the group by. The parenthesis opened in the first Add is closed in the last;
    // the conditions go in between, where sc and p are known.
    goods.build = [](const Filters& f, TMyADOQuery& q) {
        q.SQL.Add(QStringLiteral("select g.P_ID as spid, g.Zt, g.sl, g.je, p.P_Name, p.P_Unit, p.P_Type,"
                                 " coalesce(c.NoteName, '') as NoteName from ("));
        q.SQL.Add(groupedLines(QStringLiteral("sc.P_ID")));
        commonConditions(f, q);
        q.SQL.Add(QStringLiteral(" group by sc.P_ID, sc.Zt) g join PartBasic p on p.P_ID = g.P_ID"
                                 " left join Part_Class c on c.Child_Num = p.P_Specifications"));
    };
    goods.fields = {{QStringLiteral("spid"), FieldType::Text, 50}, {QStringLiteral("spmc"), FieldType::Text, 100},
                    {QStringLiteral("dw"), FieldType::Text, 20},   {QStringLiteral("gg"), FieldType::Text, 50},
                    {QStringLiteral("splx"), FieldType::Text, 50}, {QStringLiteral("jhsl"), FieldType::Float},
                    {QStringLiteral("thsl"), FieldType::Float},    {QStringLiteral("zsl"), FieldType::Float},
                    {QStringLiteral("dj"), FieldType::Money},      {QStringLiteral("zje"), FieldType::Money}};
    goods.key = QStringLiteral("spid");
    goods.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) {
        const std::vector<FoldRow> rows = FoldResult(result, kPurchase, "spid", "Zt", "sl", "je");
        t.Reserve(int(rows.size()));
        // The goods' own texts, the same on each of its groups.
        const int n = result.FieldIndex("P_Name"), u = result.FieldIndex("P_Unit"), s = result.FieldIndex("P_Type"),
                  c = result.FieldIndex("NoteName");
        for (const FoldRow& r : rows) {
            const int row = t.AppendRow(r.key);
            t.Set(row, QStringLiteral("spmc"), result.RawValue(r.row, n).toString());
            t.Set(row, QStringLiteral("dw"), result.RawValue(r.row, u).toString());
            t.Set(row, QStringLiteral("gg"), result.RawValue(r.row, s).toString());
            t.Set(row, QStringLiteral("splx"), result.RawValue(r.row, c).toString());
            putFigures(t, row, r, false);
            // Set apart from putFigures because the other two pages have no dj field.
            t.Set(row, QStringLiteral("dj"), r.dj);
        }
    };
    goods.sortByAmount = true;
    // dj has no footer, as adding up the average prices of different goods gives no meaningful
    // figure.
    goods.columns = {text("spid", "商品编码", 90, Footer::Label),
                     text("spmc", "商品名称", 150, Footer::Count),
                     text("dw", "单位", 50),
                     text("gg", "规格", 80),
                     text("splx", "商品类型", 80),
                     quantity("jhsl", "进货数量"),
                     quantity("thsl", "退货数量"),
                     quantity("zsl", "总数量"),
                     {QStringLiteral("dj"), QStringLiteral("平均单价"), 80, ColumnKind::Money, Footer::None, 4},
                     money("zje", "总金额")};
    goods.chart = chart;
    goods.chart.title = QStringLiteral("商品汇总图表");
    goods.chart.labelField = QStringLiteral("spmc");
    // The row is identified by its code rather than by the name shown, since two goods may share a
    // name.
    goods.detail = LedgerDetail(QStringLiteral("该商品进退明细"), QStringLiteral("商品编号："), QStringLiteral("spid"),
                                [](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
                                    AddEquals(q, QStringLiteral("sc.P_ID"), row.FieldByName("spid").AsString());
                                });

    // By goods type: goods whose category row is missing count under an empty type.
    AnalysisPage& types = d.AddPage(QStringLiteral("按商品类型汇总"), QStringLiteral("DBGridEh2"));
    // Grouping on c instead of p.P_Specifications gathers unknown codes: goods with the codes A9
    // and B7, neither present in Part_Class, both fall under lxid ''.
    types.build = [](const Filters& f, TMyADOQuery& q) {
        q.SQL.Add(groupedLines(QStringLiteral("coalesce(c.Child_Num, '') as lxid, coalesce(c.NoteName, '') as splx")));
        commonConditions(f, q);
        // The coalesce expressions repeat those of the select list and must be changed together
        // with them.
        q.SQL.Add(QStringLiteral(" group by coalesce(c.Child_Num, ''), coalesce(c.NoteName, ''), sc.Zt"));
    };
    types.fields = sideFields("splx", 50, "lxid");
    types.key = QStringLiteral("lxid");
    types.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) { foldInto(result, t, "lxid", "splx", "splx", true); };
    types.sortByAmount = true;
    types.columns = sideColumns("splx", "商品类型", 150);
    types.chart = chart;
    types.chart.title = QStringLiteral("商品类型图表");
    types.chart.labelField = QStringLiteral("splx");
    types.detail = LedgerDetail(QStringLiteral("该商品进退明细"), QStringLiteral("商品类型："), QStringLiteral("splx"),
                                [](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
                                    // An empty lxid means that no category row was found, not that
                                    // the goods' code is empty, so the condition tests for the
                                    // missing row; comparing with '' would lose goods carrying an
                                    // unknown code.
                                    const QString code = row.FieldByName("lxid").AsString();
                                    if (code.isEmpty())
                                        q.SQL.Add(QStringLiteral(" and not exists (select 1 from Part_Class c"
                                                                 " where c.Child_Num = p.P_Specifications)"));
                                    else
                                        AddEquals(q, QStringLiteral("p.P_Specifications"), code);
                                });
    // The detail is reached through a pointer-like member, so it has to be assigned before its
    // grid name can be set.
    types.detail->gridName = QStringLiteral("DBGridEh5");

    // By supplier.
    AnalysisPage& suppliers = d.AddPage(QStringLiteral("按供货商汇总"), QStringLiteral("DBGridEh3"));
    // Lines with a null and with an empty DW_ID share the key ''. max reduces the names on the
    // lines to one per group, and that name is used only where ProvideBasic supplies none.
    suppliers.build = [](const Filters& f, TMyADOQuery& q) {
        q.SQL.Add(QStringLiteral("select g.ghsid, g.Zt, g.sl, g.je, coalesce(b.Provide_Name, g.DW_Name) as ghsmc from ("));
        q.SQL.Add(groupedLines(QStringLiteral("coalesce(sc.DW_ID, '') as ghsid, max(sc.DW_Name) as DW_Name")));
        commonConditions(f, q);
        q.SQL.Add(QStringLiteral(" group by coalesce(sc.DW_ID, ''), sc.Zt) g left join ProvideBasic b on b.Provide_id = g.ghsid"));
    };
    suppliers.fields = sideFields("ghsmc", 200, "ghsid");
    suppliers.key = QStringLiteral("ghsid");
    suppliers.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) {
        foldInto(result, t, "ghsid", "ghsmc", "ghsmc", true);
    };
    suppliers.sortByAmount = true;
    suppliers.columns = sideColumns("ghsmc", "供货商名称", 200);
    suppliers.chart = chart;
    suppliers.chart.title = QStringLiteral("供货商汇总图表");
    suppliers.chart.labelField = QStringLiteral("ghsmc");
    suppliers.detail = LedgerDetail(QStringLiteral("该商品进退明细"), QStringLiteral("供货商名称："), QStringLiteral("ghsmc"),
                                    [](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
                                        // Mirrors the coalesce of the grouping: a plain equality
                                        // with '' would not match the lines whose DW_ID is null.
                                        const QString id = row.FieldByName("ghsid").AsString();
                                        if (id.isEmpty())
                                            q.SQL.Add(QStringLiteral(" and coalesce(sc.DW_ID, '') = ''"));
                                        else
                                            AddEquals(q, QStringLiteral("sc.DW_ID"), id);
                                    });
    suppliers.detail->gridName = QStringLiteral("DBGridEh6");
    return d;
}

} // namespace analysis
