/*
 * Computes an income, cost and profit statement by database sums and builds the query for the rows
 * behind one of its lines. Nine lines are read from the tables through kSources, and the other six
 * are derived from them in OverviewAmounts. The OverviewLineIndex value ties the parts together:
 * it is the position in kLines and in the amounts vector, the suffix of the SQL column and the
 * case in PrepareOverviewDetail. OverviewAmounts runs its own query, while PrepareOverviewDetail
 * only fills the caller's, which the caller still has to open.
 */
#include "finance/money/BusinessOverview.h"

#include "core/db/TMyADOQuery.h"
#include "platform/Gbk.h"

#include <QDate>

namespace finance {

namespace {

struct LineDef {
    int level;
    const char16_t* name;
};

// Entries stand in the order of OverviewLineIndex, because nothing but the position links a name
// to its amount. A new line needs its enum value and its entry here at the same place.
const LineDef kLines[OverviewLineCount] = {
    {0, u"收入类"},     {1, u"销售收入"},     {1, u"商品类收入"},   {2, u"报溢收入"},   {2, u"成本调价收入"},
    {2, u"进货退货差价"}, {1, u"其它收入"},     {0, u"支出类"},       {1, u"销售成本"},   {1, u"商品类支出"},
    {2, u"商品报损支出"}, {2, u"成本调价支出"}, {2, u"销售退货差价"}, {1, u"费用支出"},   {0, u"利润"},
};

// The sources of the lines that are read from the data, each as (line, table, sum, condition, date
// column).
struct Source {
    // Index of the line in the result; it also names the SQL column, so it must occur only once in
    // kSources.
    int line;
    const char* table;
    const char* sum;
    const char* where;
    const char* date;
};

// These filters and formulas are repeated in the selects of PrepareOverviewDetail; change both
// together, or the detail rows no longer add up to their line. The month condition is appended
// with "and", so a condition with a top-level "or" would need its own parentheses. For the return
// margin, Dj 12, Cb 10 and Sl -5 give 2 × 5 = 10, whatever the sign of Sl.
const Source kSources[] = {
    {SalesRevenue, "PJ_CK", "coalesce(YS_je, 0) - coalesce(YH_je, 0)", "dj_zt in (1, 2, 4)", "Date_Time"},
    {OverflowIncome, "StockChange", "Dj * Sl", "Zt = 10", "Date_Time"},
    {CostRiseIncome, "CB_Change", "(Y_CB - H_CB) * SL", "Y_CB > H_CB", "Date_Time"},
    {PurchaseReturnMargin, "StockChange", "(Dj - Cb) * abs(Sl)", "Zt = 3", "Date_Time"},
    {OtherIncome, "Fy_Sr_jl", "je", "zt = 1", "rq"},
    {SalesCost, "PJ_CK", "XS_CB", "coalesce(dj_zt, 0) <> 3", "Date_Time"},
    {LossExpenditure, "StockChange", "Dj * abs(Sl)", "Zt = 9", "Date_Time"},
    {CostFallExpenditure, "CB_Change", "(H_CB - Y_CB) * SL", "Y_CB < H_CB", "Date_Time"},
    {Expenses, "Fy_Sr_jl", "je", "zt = 0", "rq"},
};

// The month "yyyy-MM" as the range [m1, m2) on a date text.
void bindMonth(TMyADOQuery& q, const QString& month)
{
    // "2024-12" gives m1 "2024-12" and m2 "2025-01". As text, "2024-12-31 18:00" sorts between
    // them, so the last day is included whole. A month that doesn't parse gets equal bounds, an
    // empty range that matches no row.
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    q.Param(QStringLiteral("m1"), month);
    q.Param(QStringLiteral("m2"), first.isValid() ? first.addMonths(1).toString(QStringLiteral("yyyy-MM")) : month);
}

// Starts with " and", so it can only follow an existing where condition, and must come before any
// "group by". The names m1 and m2 are the ones bindMonth fills.
QString monthCondition(const char* dateColumn)
{
    return QStringLiteral(" and %1 >= :m1 and %1 < :m2").arg(QLatin1String(dateColumn));
}

} // namespace

std::vector<OverviewLine> OverviewLines()
{
    std::vector<OverviewLine> out;
    for (const LineDef& d : kLines)
        out.push_back(OverviewLine{d.level, QString::fromUtf16(d.name), Currency(), Currency()});
    return out;
}

std::vector<Currency> OverviewAmounts(const QString& month)
{
    // Each source becomes a scalar subquery of a single select, so one row brings back all nine
    // sums. The coalesce turns the null that sum gives over no rows into 0.
    TMyADOQuery q;
    QStringList columns;
    for (const Source& s : kSources) {
        QString c = QStringLiteral("(select round(coalesce(sum(%1), 0), 4) from %2 where %3")
                        .arg(QLatin1String(s.sum), QLatin1String(s.table), QLatin1String(s.where));
        if (!month.isEmpty()) c += monthCondition(s.date);
        // Closes the parenthesis opened above, after the optional month condition; SalesCost,
        // index 8, becomes column l8.
        columns << c + QStringLiteral(") as l%1").arg(s.line);
    }
    q.SQL.Add(QStringLiteral("select ") + columns.join(QStringLiteral(", ")));
    if (!month.isEmpty()) bindMonth(q, month);
    q.Open();
    std::vector<Currency> a(OverviewLineCount);
    for (const Source& s : kSources)
        a[s.line] = q.FieldByName(QStringLiteral("l%1").arg(s.line)).AsCurrency();
    // The order matters from here on: the inner groups must be set before the totals that add
    // them. With revenue 1000, goods income 50 and other income 20, Income is 1070; with cost 700,
    // goods expenditure 30 and expenses 40, Expenditure is 770, so Profit is 300.
    a[SalesReturnMargin] = Currency();
    a[GoodsIncome] = a[OverflowIncome] + a[CostRiseIncome] + a[PurchaseReturnMargin];
    a[Income] = a[SalesRevenue] + a[GoodsIncome] + a[OtherIncome];
    a[GoodsExpenditure] = a[LossExpenditure] + a[CostFallExpenditure] + a[SalesReturnMargin];
    a[Expenditure] = a[SalesCost] + a[GoodsExpenditure] + a[Expenses];
    a[Profit] = a[Income] - a[Expenditure];
    return a;
}

QString OverviewMoney(Currency amount)
{
    return QStringLiteral("￥") + amount.ToString(2);
}

void PrepareOverviewDetail(int line, const QString& month, TMyADOQuery& q)
{
    // The detail sources, in the order the lists show them.
    enum Detail { Sales, Overflow, CostRise, ReturnMargin, OtherIn, Cost, Loss, CostFall, Expense };
    // A group line is expanded into the sources beneath it, matching the additions in
    // OverviewAmounts. Lines that reach the default leave the list empty.
    QList<Detail> parts;
    switch (line) {
    case Income: parts = {Sales, Overflow, CostRise, ReturnMargin, OtherIn}; break;
    case SalesRevenue: parts = {Sales}; break;
    case GoodsIncome: parts = {Overflow, CostRise, ReturnMargin}; break;
    case OverflowIncome: parts = {Overflow}; break;
    case CostRiseIncome: parts = {CostRise}; break;
    case PurchaseReturnMargin: parts = {ReturnMargin}; break;
    case OtherIncome: parts = {OtherIn}; break;
    case Expenditure: parts = {Cost, Loss, CostFall, Expense}; break;
    case SalesCost: parts = {Cost}; break;
    case GoodsExpenditure: parts = {Loss, CostFall}; break;
    case LossExpenditure: parts = {Loss}; break;
    case CostFallExpenditure: parts = {CostFall}; break;
    case Expenses: parts = {Expense}; break;
    default: break;
    }
    const QString m = monthCondition("Date_Time");
    const QString mRq = monthCondition("rq");
    QStringList selects;
    // Each select must deliver the same seven columns in the same order, since a union matches
    // them by position. The leading number equals the Detail value and sorts the sources.
    // StockChange rows are summed per id, time and person, while the other tables give one row per
    // record.
    for (Detail d : parts) {
        QString s;
        switch (d) {
        case Sales:
            s = QStringLiteral("select 0 as src, id, Date_Time, '销售收入' as sm, Personnel_Name,"
                               " coalesce(YS_je, 0) - coalesce(YH_je, 0) as je, bz from PJ_CK where dj_zt in (1, 2, 4)") + m;
            break;
        case Overflow:
            s = QStringLiteral("select 1, id, Date_Time, '报溢收入', Personnel_Name, round(sum(Dj * Sl), 4), ''"
                               " from StockChange where Zt = 10") + m +
                QStringLiteral(" group by id, Date_Time, Personnel_Name");
            break;
        case CostRise:
            s = QStringLiteral("select 2, '', Date_Time, '成本调价收入', '', round((Y_CB - H_CB) * SL, 4), ''"
                               " from CB_Change where Y_CB > H_CB") + m;
            break;
        case ReturnMargin:
            s = QStringLiteral("select 3, id, Date_Time, '进货退货差价', Personnel_Name, round(sum((Dj - Cb) * abs(Sl)), 4), ''"
                               " from StockChange where Zt = 3") + m +
                QStringLiteral(" group by id, Date_Time, Personnel_Name");
            break;
        case OtherIn:
            s = QStringLiteral("select 4, '', rq, '其它收入', Personnel_Name, je, bz from Fy_Sr_jl where zt = 1") + mRq;
            break;
        case Cost:
            s = QStringLiteral("select 5, id, Date_Time, '销售成本', Personnel_Name, XS_CB, bz from PJ_CK"
                               " where coalesce(dj_zt, 0) <> 3") + m;
            break;
        case Loss:
            s = QStringLiteral("select 6, id, Date_Time, '报损支出', Personnel_Name, round(sum(Dj * abs(Sl)), 4), ''"
                               " from StockChange where Zt = 9") + m +
                QStringLiteral(" group by id, Date_Time, Personnel_Name");
            break;
        case CostFall:
            s = QStringLiteral("select 7, '', Date_Time, '成本调价支出', '', round((H_CB - Y_CB) * SL, 4), ''"
                               " from CB_Change where Y_CB < H_CB") + m;
            break;
        case Expense:
            s = QStringLiteral("select 8, '', rq, '费用支出', Personnel_Name, je, bz from Fy_Sr_jl where zt = 0") + mRq;
            break;
        }
        selects << s;
    }
    // Without parts the union would be empty and the SQL invalid, so a typed select that yields no
    // rows takes its place.
    if (selects.isEmpty())
        selects << QStringLiteral("select 0 as src, '' as id, '' as Date_Time, '' as sm, '' as Personnel_Name,"
                                  " cast(0 as numeric(19,4)) as je, '' as bz where false");
    // The alias list after d names the columns for the whole union, so rq from Fy_Sr_jl also comes
    // out as Date_Time. src is used for sorting only and isn't returned.
    q.SQL.Add(QStringLiteral("select id, Date_Time, sm, Personnel_Name, je, bz from (") +
              selects.join(QStringLiteral(" union all ")) +
              QStringLiteral(") d(src, id, Date_Time, sm, Personnel_Name, je, bz) order by src, Date_Time"));
    // The placeholder select contains neither :m1 nor :m2, so there is nothing to bind for it.
    if (!selects.first().contains(QStringLiteral("where false"))) bindMonth(q, month);
}

QByteArray OverviewExport(const std::vector<OverviewLine>& lines)
{
    QString text;
    // A level 1 line with 100 in total and 80 in the month becomes a tab, the name,
    // ";￥100.00;￥80.00" and the line end.
    for (const OverviewLine& l : lines)
        text += QString(l.level, QLatin1Char('\t')) + l.name + QLatin1Char(';') + OverviewMoney(l.total) +
                QLatin1Char(';') + OverviewMoney(l.month) + QStringLiteral("\r\n");
    return Gbk::EncodeOrQuestionMarks(text);
}

} // namespace finance
