/*
 * Builds the field lists, grid columns and SQL cost term that sales pages share, and writes folded
 * figures into a result table. The field names tie the functions together: SalesSideFields
 * declares them, PutSalesFigures fills them by name and SalesSideColumns shows them, so a renamed
 * field has to change in all three. No state is kept between calls.
 */
#include "finance/analysis/SalesColumns.h"

namespace analysis {

QString LineCost(const QString& alias)
{
    // Only the cost is guarded against null: a null Cb with Sl 3 costs 0, while a null Sl makes
    // the whole product null.
    return QStringLiteral("coalesce(%1.Cb, 0) * %1.Sl").arg(alias);
}

Column TextColumn(const char* field, const char* title, int width, Footer footer)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, ColumnKind::Text, footer};
}

Column QuantityColumn(const char* field, const char* title, Footer footer)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), 80, ColumnKind::Number, footer, 2};
}

Column MoneyColumn(const char* field, const char* title, Footer footer)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), 90, ColumnKind::Money, footer};
}

std::vector<FieldDef> SalesSideFields(const char* nameField, int nameSize, const char* keyField)
{
    // This order is also the field order of the loaded dataset. The key comes last because
    // SalesSideColumns gives it no column.
    return {{QString::fromLatin1(nameField), FieldType::Text, nameSize},
            {QStringLiteral("xssl"), FieldType::Float},
            {QStringLiteral("xsje"), FieldType::Money},
            {QStringLiteral("thsl"), FieldType::Float},
            {QStringLiteral("thje"), FieldType::Money},
            {QStringLiteral("zsl"), FieldType::Float},
            {QStringLiteral("zje"), FieldType::Money},
            {QStringLiteral("cb"), FieldType::Money},
            {QStringLiteral("lr"), FieldType::Money},
            {QString::fromLatin1(keyField), FieldType::Text, 20}};
}

std::vector<Column> SaleLineColumns(bool withEmployee)
{
    std::vector<Column> c = {TextColumn("id", "单据号", 140, Footer::Label),
                             {QStringLiteral("Date_Time"), QStringLiteral("日期"), 130, ColumnKind::Date, Footer::Count},
                             TextColumn("DW_Name", "客户名称", 150)};
    // Has to come before the loop below, which appends the remaining columns; that puts the
    // employee right after the customer.
    if (withEmployee) c.push_back(TextColumn("Personnel_Name", "员工名称", 80));
    for (Column col : {TextColumn("W_Name", "仓库名称", 80), TextColumn("P_ID", "商品编码", 90),
                       TextColumn("P_Name", "商品名称", 150), TextColumn("T_P_Unit", "单位", 50),
                       Column{QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money, Footer::None, 4},
                       Column{QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number, Footer::None, 2},
                       QuantityColumn("sl", "销售数量"), MoneyColumn("zje", "总金额"), MoneyColumn("lr", "利润"),
                       TextColumn("bz", "备注", 150)})
        c.push_back(col);
    return c;
}

std::vector<Column> SalesSideColumns(const char* nameField, const char* nameTitle, int width, bool sumCostAndProfit)
{
    // Quantities and amounts keep their default sum; the flag reaches only the last two columns.
    const Footer last = sumCostAndProfit ? Footer::Sum : Footer::None;
    return {TextColumn(nameField, nameTitle, width),
            QuantityColumn("xssl", "销售数量"),
            MoneyColumn("xsje", "销售总额"),
            QuantityColumn("thsl", "退货数量"),
            MoneyColumn("thje", "退货总额"),
            QuantityColumn("zsl", "数量合计"),
            MoneyColumn("zje", "金额合计"),
            MoneyColumn("cb", "销售成本", last),
            MoneyColumn("lr", "销售利润", last)};
}

void PutSalesFigures(ResultTable& t, int row, const FoldRow& r, bool withAmounts)
{
    t.Set(row, QStringLiteral("xssl"), r.xssl);
    t.Set(row, QStringLiteral("thsl"), r.thsl);
    t.Set(row, QStringLiteral("zsl"), r.zsl);
    // Without amounts, xsje and thje keep what the row already holds (zero in a new row), while
    // the total zje is still written.
    if (withAmounts) {
        t.Set(row, QStringLiteral("xsje"), r.xsje);
        t.Set(row, QStringLiteral("thje"), r.thje);
    }
    t.Set(row, QStringLiteral("zje"), r.zje);
    t.Set(row, QStringLiteral("cb"), r.cb);
    t.Set(row, QStringLiteral("lr"), r.lr);
}

} // namespace analysis
