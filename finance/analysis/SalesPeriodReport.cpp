/*
 * Describes the daily and the monthly sales report, two forms of one descriptor told apart by a
 * monthly flag. A query sums ledger lines and payment documents per period key; the copy step lays
 * out a row for each day or month, adds the query's figures to the matching rows and then derives
 * the profit. The text key links the steps: SQL cuts it from Date_Time, the table finds rows by it
 * and the detail query turns it back into dates. The operator box is created in prepare and found
 * again by object name when the filters are gathered.
 */
#include "finance/analysis/Reports.h"

#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "finance/analysis/Conditions.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

namespace analysis {

namespace {

const QString kAllOperators = QStringLiteral("所有操作员");
const QString kOperator = QStringLiteral("operator");

QString keyOf(const QDate& day, bool monthly)
{
    // The text has to equal what the summary's left(Date_Time, 7 or 10) yields, because the two
    // are matched as strings. 5 March 2024 gives "2024-03" or "2024-03-05".
    return day.toString(monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
}

// The first day of the key's day or month and the first day after it.
QPair<QDate, QDate> keySpan(const QString& key, bool monthly)
{
    // A month key has no day, so "-01" is added before parsing: "2024-02" gives 1 February and 1
    // March 2024. The second date is exclusive; a caller that needs the last day included takes
    // one day off.
    if (monthly) {
        const QDate first = QDate::fromString(key + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        return {first, first.addMonths(1)};
    }
    const QDate day = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
    return {day, day.addDays(1)};
}

Column moneyColumn(const char* field, const char* title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), 80, ColumnKind::Money, Footer::Sum, 2};
}

} // namespace

QList<QString> SalesPeriodKeys(const QDate& from, const QDate& to, bool monthly)
{
    QList<QString> keys;
    // An invalid or reversed period yields no keys, so CopySalesPeriodRows lays out no rows for
    // it.
    if (!from.isValid() || !to.isValid() || to < from) return keys;
    if (monthly) {
        // Every calendar month the period touches, the first date's month first.
        QDate m(from.year(), from.month(), 1);
        const QDate last(to.year(), to.month(), 1);
        // Both ends stand on day 1, so the days of the period don't matter: 31 January to 1 March
        // gives three keys. Stepping from day 1 also keeps addMonths from clipping a date to a
        // shorter month.
        for (; m <= last; m = m.addMonths(1)) keys << keyOf(m, true);
    } else {
        for (QDate d = from; d <= to; d = d.addDays(1)) keys << keyOf(d, false);
    }
    return keys;
}

void PrepareSalesPeriodSummary(TMyADOQuery& q, const QDate& first, const QDate& last, bool monthly,
                               const QString& op)
{
    // A month row sums its whole calendar month: the monthly report reads from the first day of the
    // first date's month to the last day of the second date's month (as its line detail does).
    QDate from = first, to = last;
    if (monthly && from.isValid() && to.isValid()) {
        // For 10 January to 5 February 2024 this reads 1 January to 29 February. Going to the next
        // month's first day and one day back gives the right month end in leap years too.
        from = QDate(first.year(), first.month(), 1);
        to = QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1);
    }
    // Both sides in one pass: the sales and return lines give the goods side, the sales and return
    // documents the money side; one row per day (or month) that has either.
    const QString len = monthly ? QStringLiteral("7") : QStringLiteral("10");
    // Each side grouped on its own (as fast as two plain statements), then the few day rows merged.
    q.SQL.Add(QStringLiteral("select rq, sum(xssl) as xssl, sum(xsje) as xsje, sum(xscb) as xscb,"
                             " sum(ysje) as ysje, sum(ssje) as ssje, sum(yhje) as yhje, sum(qkje) as qkje,"
                             " sum(yfkje) as yfkje, sum(xj) as xj, sum(czk) as czk, sum(xyk) as xyk,"
                             " sum(djq) as djq, sum(jf) as jf from ("
                             "select left(sc.Date_Time, %1) as rq, coalesce(sum(sc.Sl), 0) as xssl,"
                             " coalesce(sum(%2), 0) as xsje, coalesce(sum(sc.Cb * sc.Sl), 0) as xscb,"
                             " 0 as ysje, 0 as ssje, 0 as yhje, 0 as qkje, 0 as yfkje, 0 as xj, 0 as czk,"
                             " 0 as xyk, 0 as djq, 0 as jf"
                             " from StockChange sc where sc.Zt in (4, 5)")
                  .arg(len, LineAmount(QStringLiteral("sc"))));
    // The conditions must be added at this point, while the text still ends inside the first
    // half's where clause; the next piece closes it with group by.
    AddPeriod(q, QStringLiteral("sc.Date_Time"), from, to);
    AddEquals(q, QStringLiteral("sc.U_Name"), op);
    // A union matches columns by position, so the three zeros stand for xssl, xsje and xscb, just
    // as the first half has ten zeros for the money columns. A figure added to one half needs a
    // place in the other half and in the outer select. The debt is worked out per document: 100
    // receivable, 60 received, 10 discount and 20 prepaid leave 10. The inner coalesce calls keep
    // one null part from making that document's debt null.
    q.SQL.Add(QStringLiteral(
                  " group by 1 union all select left(k.Date_Time, %1), 0, 0, 0, coalesce(sum(k.YS_je), 0),"
                  " coalesce(sum(k.SS_je), 0), coalesce(sum(k.YH_je), 0),"
                  " coalesce(sum(coalesce(k.YS_je, 0) - coalesce(k.SS_je, 0) - coalesce(k.YH_je, 0)"
                  " - coalesce(k.yfk_je, 0)), 0),"
                  " coalesce(sum(k.yfk_je), 0), coalesce(sum(k.FK_xj), 0), coalesce(sum(k.FK_czk), 0),"
                  " coalesce(sum(k.FK_xyk), 0), coalesce(sum(k.FK_djq), 0), coalesce(sum(k.FK_JF), 0)"
                  " from PJ_CK k where k.dj_zt in (1, 2)")
                  .arg(len));
    // The same period and operator as in the first half; otherwise one row would set goods and
    // money from different selections side by side.
    AddPeriod(q, QStringLiteral("k.Date_Time"), from, to);
    AddEquals(q, QStringLiteral("k.U_Name"), op);
    q.SQL.Add(QStringLiteral(" group by 1"));
    // Each half gives at most one row per key, so this outer grouping joins no more than two rows.
    // A day with documents but no ledger lines still comes through, with zero goods figures.
    q.SQL.Add(QStringLiteral(") s group by rq"));
}

void CopySalesPeriodRows(TMyADOQuery& result, ResultTable& t, const QDate& from, const QDate& to, bool monthly)
{
    // One row per calendar day (or month) of the period, in order, also where nothing was sold.
    for (const QString& key : SalesPeriodKeys(from, to, monthly)) t.Row(key);
    // Each name must be both a column of the summary query and a declared field of the table. The
    // profit xslr is left out because the query doesn't return it.
    static const char* const kFigures[] = {"xssl", "xsje", "xscb", "ysje", "ssje", "yhje", "qkje",
                                           "yfkje", "xj", "czk", "xyk", "djq", "jf"};
    for (result.First(); !result.Eof(); result.Next()) {
        // Find is used instead of Row so that a result key outside the laid-out period adds no row
        // at the end; such a row is skipped.
        const int r = t.Find(result.FieldByName("rq").AsString());
        if (r < 0) continue;
        for (const char* f : kFigures) {
            const QString name = QString::fromLatin1(f);
            t.Add(r, name, result.FieldByName(name).AsCurrency());
        }
    }
    // Runs after the result loop because it needs the finished figures: sales of 500 at a cost of
    // 320 give 180. It adds to xslr, so it relies on that field still being zero. Periods without
    // sales get 0.
    for (int r = 0; r < t.RowCount(); ++r)
        t.Add(r, QStringLiteral("xslr"), t.Figure(r, QStringLiteral("xsje")) - t.Figure(r, QStringLiteral("xscb")));
}

QPair<QDate, QDate> MonthlyPeriodRange(int item, const QDate& today)
{
    // The item numbers follow the order of the period menu built in SalesPeriodReport; 0 and
    // unknown numbers mean the current month. The dates needn't be month ends, since the summary
    // and the key list both widen them to whole months. For the previous month, 31 March becomes
    // the last day of February, which is still the right month.
    switch (item) {
    case 1: return {today.addMonths(-1), today.addMonths(-1)};
    case 2: return {QDate(today.year(), 1, 1), today};
    case 3: return {kAllPeriodsStart, today};
    default: return {today, today};
    }
}

AnalysisDescriptor SalesPeriodReport(bool monthly)
{
    AnalysisDescriptor d;
    d.className = monthly ? QStringLiteral("TF_s_xsyb") : QStringLiteral("TF_s_xsrb");
    d.caption = monthly ? QStringLiteral("销售月报") : QStringLiteral("销售日报");
    d.right = monthly ? Right::Sale_Monthly : Right::Sale_Daily;
    d.search = false;
    d.warehouses = false;
    d.employees = false;
    d.partners = Partners::None;

    AnalysisPage& p = d.AddPage(d.caption, QStringLiteral("DBGridEh1"));
    p.fields = {{QStringLiteral("rq"), FieldType::Text, 20},  {QStringLiteral("xssl"), FieldType::Float},
                {QStringLiteral("xsje"), FieldType::Money},   {QStringLiteral("xscb"), FieldType::Money},
                {QStringLiteral("xslr"), FieldType::Money},   {QStringLiteral("ysje"), FieldType::Money},
                {QStringLiteral("ssje"), FieldType::Money},   {QStringLiteral("yhje"), FieldType::Money},
                {QStringLiteral("qkje"), FieldType::Money},   {QStringLiteral("yfkje"), FieldType::Money},
                {QStringLiteral("xj"), FieldType::Money},     {QStringLiteral("czk"), FieldType::Money},
                {QStringLiteral("xyk"), FieldType::Money},    {QStringLiteral("djq"), FieldType::Money},
                {QStringLiteral("jf"), FieldType::Money}};
    p.key = QStringLiteral("rq");
    // The flag is captured by value because the function runs after SalesPeriodReport has
    // returned. Without an operator pick the extra value is absent, and an empty string is passed
    // on.
    p.build = [monthly](const Filters& f, TMyADOQuery& q) {
        PrepareSalesPeriodSummary(q, f.from, f.to, monthly, f.extra.value(kOperator).toString());
    };
    // Gets the dates as picked, not widened. SalesPeriodKeys starts at the month of the first date
    // and ends at that of the second, so the rows cover the same months as the query.
    p.copy = [monthly](const Filters& f, TMyADOQuery& result, ResultTable& t) {
        CopySalesPeriodRows(result, t, f.from, f.to, monthly);
    };
    p.columns = {{QStringLiteral("rq"), QStringLiteral("日期"), 90, ColumnKind::Text, Footer::LabelCount},
                 {QStringLiteral("xssl"), QStringLiteral("销售数量"), 70, ColumnKind::Number, Footer::Sum, 2},
                 moneyColumn("xsje", "销售金额"),
                 moneyColumn("xscb", "销售成本"),
                 moneyColumn("xslr", "销售利润"),
                 moneyColumn("ysje", "应收金额"),
                 moneyColumn("ssje", "实收金额"),
                 moneyColumn("yhje", "优惠金额"),
                 moneyColumn("qkje", "欠款金额"),
                 moneyColumn("yfkje", "预付款支付"),
                 moneyColumn("xj", "现金支付"),
                 moneyColumn("czk", "储值卡支付"),
                 moneyColumn("xyk", "银行卡支付"),
                 moneyColumn("djq", "代金券支付"),
                 moneyColumn("jf", "积分支付")};
    p.frozen = 1;
    p.chart = {monthly ? QStringLiteral("销售月报图表") : QStringLiteral("销售日报图表"), QStringLiteral("rq"),
               {{QStringLiteral("按销售总额显示"), QStringLiteral("xsje")},
                {QStringLiteral("按销售利润显示"), QStringLiteral("xslr")}},
               ChartKind::Line};

    DetailSpec ds;
    ds.gridName = QStringLiteral("DBGridEh2");
    ds.caption = QString();
    ds.keyLabel = QStringLiteral("当前日期：");
    ds.keyField = QStringLiteral("rq");
    // Every operator's lines of the row's day (or month): the operator pick narrows the summary only.
    ds.build = [monthly](const Filters&, TMyADOQuery& row, TMyADOQuery& q) {
        const auto span = keySpan(row.FieldByName("rq").AsString(), monthly);
        q.SQL.Add(QStringLiteral("select sc.Auto_ID, sc.id, sc.Zt, sc.Ztsm, sc.P_ID, p.P_Name, sc.T_P_Unit,"
                                 " sc.Dj, sc.Sl as sl, %1 as zje, sc.dzl, sc.Date_Time, sc.U_Name, sc.W_Name,"
                                 " sc.DW_Name, sc.Personnel_Name, sc.Compare_ZW, sc.bz"
                                 " from StockChange sc join PartBasic p on p.P_ID = sc.P_ID where sc.Zt in (4, 5)")
                      .arg(LineAmount(QStringLiteral("sc"))));
        // The period's last day is inclusive, as in the summary, so the exclusive end of keySpan
        // goes back one day: "2024-02" reads 1 to 29 February, and a day key reads that single
        // day.
        AddPeriod(q, QStringLiteral("sc.Date_Time"), span.first, span.second.addDays(-1));
        q.SQL.Add(QStringLiteral(" order by sc.Auto_ID"));
    };
    ds.columns = {{QStringLiteral("id"), QStringLiteral("单据号"), 150, ColumnKind::Text, Footer::Label},
                  {QStringLiteral("Date_Time"), QStringLiteral("日期"), 130, ColumnKind::Date, Footer::Count},
                  {QStringLiteral("DW_Name"), QStringLiteral("客户名称"), 150},
                  {QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 80},
                  {QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90},
                  {QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150},
                  {QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50},
                  {QStringLiteral("Dj"), QStringLiteral("单价"), 70, ColumnKind::Money, Footer::None, 2},
                  {QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number, Footer::None, 2},
                  {QStringLiteral("sl"), QStringLiteral("销售数量"), 70, ColumnKind::Number, Footer::Sum, 2},
                  {QStringLiteral("zje"), QStringLiteral("总金额"), 90, ColumnKind::Money, Footer::Sum},
                  {QStringLiteral("bz"), QStringLiteral("备注"), 120}};
    ds.frozen = 2;
    // This copies the finished description, so changes to ds after this line would not reach the
    // page.
    p.detail = ds;

    // A second date before the first is refused (the day counts, in the monthly report too).
    d.accept = [](AnalysisFrame& w, const Filters& f) {
        if (f.to >= f.from) return true;
        MsgBox::Info(QStringLiteral("开始日期不能大于截止日期！"), QStringLiteral("系统信息"), &w);
        return false;
    };
    // "操作员：": every user, in the table's order; a change runs the query.
    d.prepare = [monthly](AnalysisFrame& w) {
        // The monthly report's period menu: 本月, 上月, 本年, 所有.
        auto* periodButton = w.findChild<QPushButton*>(QStringLiteral("SpeedButton1"));
        if (monthly && periodButton) {
            auto* menu = new QMenu(&w);
            menu->setObjectName(QStringLiteral("PeriodMenu"));
            const char* const items[] = {"本月", "上月", "本年", "所有"};
            for (int i = 0; i < 4; ++i) {
                QAction* a = menu->addAction(QString::fromUtf8(items[i]));
                a->setObjectName(QStringLiteral("MonthPeriod_%1").arg(i));
                // The index is captured by value because the loop variable is gone when the action
                // fires. With the frame as context object, the connection ends together with the
                // frame that the handler refers to.
                QObject::connect(a, &QAction::triggered, &w, [&w, i] {
                    const auto range = MonthlyPeriodRange(i, QDate::currentDate());
                    // The dates are set first so that the query started next reads the new period.
                    w.SetDates(range.first, range.second);
                    w.RunQuery();
                });
            }
            // The old menu is fetched before setMenu replaces it. QPushButton doesn't own its
            // menu, so the replaced one is deleted here, once control is back in the event loop.
            QMenu* old = periodButton->menu();
            periodButton->setMenu(menu);
            if (old) old->deleteLater();
        }
        auto* box = new QWidget(&w);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(QStringLiteral("操作员："), box));
        auto* ops = new QComboBox(box);
        ops->setObjectName(QStringLiteral("OperatorBox"));
        // This must stay the first entry: moreFilters takes index 0 to mean no operator filter.
        ops->addItem(kAllOperators);
        TMyADOQuery users;
        users.SQL.Add(QStringLiteral("select U_Name from Users"));
        users.Open();
        // The list is read once, while prepare runs; users added later are missing until the box
        // is built again.
        for (users.First(); !users.Eof(); users.Next()) ops->addItem(users.FieldByName("U_Name").AsString());
        l->addWidget(ops);
        w.AddCriteriaWidget(box);
        // The activated signal comes only from a user's pick, so selecting an entry from code
        // doesn't start a query.
        QObject::connect(ops, &QComboBox::activated, &w, [&w] { w.RunQuery(); });
    };
    d.moreFilters = [](const AnalysisFrame& w, Filters& f) {
        auto* ops = w.findChild<QComboBox*>(QStringLiteral("OperatorBox"));
        // The test also leaves out index -1, a box with nothing selected. In both cases no
        // operator entry is made, and the summary is given an empty name.
        if (ops && ops->currentIndex() > 0) f.extra.insert(kOperator, ops->currentText());
    };
    return d;
}

AnalysisDescriptor SalesDailyReport()
{
    return SalesPeriodReport(false);
}

AnalysisDescriptor SalesMonthlyReport()
{
    return SalesPeriodReport(true);
}

} // namespace analysis
