#include "finance/analysis/SalesColumns.h"

namespace analysis {

QString LineCost(const QString& alias)
{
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

std::vector<Column> SalesSideColumns(const char* nameField, const char* nameTitle, int width, bool sumCostAndProfit)
{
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
    if (withAmounts) {
        t.Set(row, QStringLiteral("xsje"), r.xsje);
        t.Set(row, QStringLiteral("thje"), r.thje);
    }
    t.Set(row, QStringLiteral("zje"), r.zje);
    t.Set(row, QStringLiteral("cb"), r.cb);
    t.Set(row, QStringLiteral("lr"), r.lr);
}

} // namespace analysis
