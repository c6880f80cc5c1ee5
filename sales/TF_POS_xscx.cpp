/*
 * Queries the counter's sales, the records whose id begins with LS, in three views: receipts with
 * their goods, single movements, and totals per cashier. The constructor describes the pages and
 * their columns, and PreparePage writes the SQL for the page asked for, so the field names in both
 * must agree. Under the cashier totals a second grid shows the movements of the current cashier,
 * read by ReloadCashierRows through its own query, CashierRows. The views and that grid turn the
 * dates into the same half-open range with dayStart.
 */
#include "sales/TF_POS_xscx.h"

#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The queries compare with >= the start of the first day and < the start of the day after the
// last. With From and To both on the 5th, that takes in everything from 00:00:00 on the 5th up to,
// but not including, 00:00:00 on the 6th.
QString dayStart(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Names of the users flagged by U_Qt = 1; a null flag counts as 0 and leaves the user out.
QStringList counterOperators()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select U_Name from Users where coalesce(U_Qt, 0) = 1 order by U_Name"));
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names << q.FieldByName("U_Name").AsString();
    return names;
}

// The columns of a counter movement row (s: StockChange, p: PartBasic).
const char* const kMovementColumns =
    "select s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, s.Sl as sl,"
    " s.Dj * s.Sl * coalesce(s.dzl, 1) as zje, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.dzl, s.DW_ID,"
    " s.Personnel_Name";

} // namespace

// The pages are added in the order Receipts, Movements, Cashiers, because PreparePage and Page()
// address them by number. Grids and options are filled in before BuildQuery is given the options.
TF_POS_xscx::TF_POS_xscx(QWidget* parent)
    : TQueryWindow(QStringLiteral("F_POS_xscx"), QStringLiteral("前台POS销售查询"), parent)
{
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };

    QueryPage& receipts = AddPage(T(u"销售单查询"), QStringLiteral("DBGridEh1"), T(u"销售单据表"));
    DataGrid* g = receipts.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"销售日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("C_Name"), T(u"会员"), 100);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    g->AddColumn(QStringLiteral("u_name"), T(u"收银员"), 70);
    // Each field must come back from the receipts query in PreparePage; lr is no stored column
    // there but is computed under that name.
    for (auto [field, title] : {std::pair{"YS_je", u"应收金额"}, std::pair{"SS_je", u"实收金额"},
                                std::pair{"YH_je", u"优惠金额"}, std::pair{"FK_Xj", u"现金"},
                                std::pair{"FK_Czk", u"储值卡"}, std::pair{"FK_Xyk", u"信用卡"},
                                std::pair{"FK_Djq", u"代金券"}, std::pair{"fk_jf", u"积分付款"},
                                std::pair{"lr", u"利润"}})
        g->AddColumn(QLatin1String(field), T(title), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);
    AddDetail(receipts, QStringLiteral("DBGridEh3"), T(u"该单据商品明细"));
    AddMovementColumns(receipts.detail, false);

    QueryPage& movements = AddPage(T(u"销售流水查询"), QStringLiteral("DBGridEh2"), T(u"销售流水表"));
    movements.computedWhenShown = true;
    AddMovementColumns(movements.grid, true);

    QueryPage& cashiers = AddPage(T(u"收银员收款统计"), QStringLiteral("DBGridEh4"), T(u"收银员收款统计"));
    cashiers.computedWhenShown = true;
    g = cashiers.grid;
    g->AddColumn(QStringLiteral("u_name"), T(u"收银员"), 90);
    for (auto [field, title] : {std::pair{"ys", u"应收金额"}, std::pair{"ss", u"实收金额"}, std::pair{"yh", u"优惠金额"},
                                std::pair{"xj", u"现金"}, std::pair{"czk", u"储值卡"}, std::pair{"xyk", u"信用卡"},
                                std::pair{"djq", u"代金券"}, std::pair{"jf", u"积分付款"}})
        g->AddColumn(QLatin1String(field), T(title), 80, ColumnKind::Money).FooterSum();
    // "打印" previews a view without rows too (its empty grid under the title); "导出" needs rows.
    receipts.printEmpty = movements.printEmpty = cashiers.printEmpty = true;

    for (QueryPage* p : {&receipts, &movements, &cashiers})
        p->menu = ExportPrintMenu();

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::FromFirstOfJanuary;
    // Entry 0 stands for all operators, and Cashier() depends on it being first. The names are
    // read once, when the window is built.
    o.kinds = QStringList{T(u"所有操作员")} + counterOperators();
    o.kindLabel = T(u"收银员：");
    o.warehouses = false;
    o.searchLabel = T(u"查询条件：");
    o.searchHint = T(u"也可以输入相关信息进行查询");
    o.toolbar = {{"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportPageClick(); }},
                 {"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintPageClick(); }},
                 {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }}};
    o.status = T(u"  F2-导出 F3-打印 Esc-退出");
    BuildQuery(o);

    // The cashier's movements under the totals, re-read whenever the current cashier changes.
    DBGridEh5 = new DataGrid(cashiers.widget);
    DBGridEh5->setObjectName(QStringLiteral("DBGridEh5"));
    DBGridEh5->SetReadOnly(true);
    AddMovementColumns(DBGridEh5, false);
    // The model reads from CashierRows by pointer, so it has to be reloaded each time that query
    // is closed or opened again.
    m_cashierModel = new TDataSetModel(&CashierRows, this);
    DBGridEh5->SetDataModel(m_cashierModel);
    CashierName = new QLabel(cashiers.widget);
    CashierName->setObjectName(QStringLiteral("CashierName"));
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(T(u"该收银员收银明细"), cashiers.widget));
    head->addWidget(new QLabel(T(u"收银员："), cashiers.widget));
    head->addWidget(CashierName);
    head->addStretch();
    // The lower grid can be placed only if the page has a vertical box layout; its stretch of 1
    // lets it share the spare height.
    if (auto* l = qobject_cast<QVBoxLayout*>(cashiers.widget->layout())) {
        l->addLayout(head);
        l->addWidget(DBGridEh5, 1);
    }
    connect(cashiers.grid, &DataGrid::currentSourceRowChanged, this, [this] { ReloadCashierRows(); });
}

// The flag is set for the movements page only. A receipt's goods and a cashier's rows belong to
// one cashier already, and their queries select no lr, so the profit column would have no field to
// show.
void TF_POS_xscx::AddMovementColumns(DataGrid* g, bool withCashierAndProfit)
{
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("DW_ID"), T(u"会员编号"), 90);
    g->AddColumn(QStringLiteral("DW_Name"), T(u"会员姓名"), 90);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    if (withCashierAndProfit) g->AddColumn(QStringLiteral("U_Name"), T(u"收银员"), 70);
    g->AddColumn(QStringLiteral("P_ID"), T(u"商品编码"), 90);
    g->AddColumn(QStringLiteral("P_Name"), T(u"商品名称"), 140);
    g->AddColumn(QStringLiteral("Dj"), T(u"售价"), 70, ColumnKind::Money);
    // The rate of a receipt's goods and of a cashier's rows shows its four decimals.
    DataGrid::ColumnRef rate = g->AddColumn(QStringLiteral("dzl"), T(u"折扣率"), 60, ColumnKind::Number);
    if (!withCashierAndProfit) rate.Decimals(4);
    g->AddColumn(QStringLiteral("sl"), T(u"销售数量"), 70, ColumnKind::Number).FooterSum();
    g->AddColumn(QStringLiteral("zje"), T(u"总金额"), 80, ColumnKind::Money).FooterSum();
    if (withCashierAndProfit) g->AddColumn(QStringLiteral("lr"), T(u"利润"), 80, ColumnKind::Money).FooterSum();
}

// Empty means no restriction, which PreparePage tests before it adds the cashier condition.
QString TF_POS_xscx::Cashier() const
{
    return KindIndex() > 0 ? AdvComboBox1->currentText() : QString();
}

// Each base query already has a where clause, so the optional conditions can simply be appended
// with "and"; grouping and ordering must come last. A parameter is bound only when its placeholder
// is in the text.
void TF_POS_xscx::PreparePage(int page, TMyADOQuery& q)
{
    const QString search = SearchFilter();
    const QString employee = EmployeeFilter();
    const QString cashier = Cashier();
    // The movements query joins two tables and names StockChange s, while the other two read PJ_CK
    // without an alias. The shared conditions thus become s.U_Name on one page and U_Name on the
    // others.
    const char* prefix = page == Movements ? "s." : "";
    switch (page) {
    case Receipts:
        // Profit is the amount due less cost and discount, with nulls taken as 0: 100 due, 60 cost
        // and 5 off give 35.
        q.SQL.Add(QStringLiteral(
            "select id, Date_Time, C_id, C_Name, W_Name, coalesce(YS_je, 0) - coalesce(XS_CB, 0) - coalesce(YH_je, 0) as lr,"
            " YS_je, SS_je, YH_je, Personnel_Name, bz, Dj_zt, FK_Xj, FK_Czk, FK_Xyk, FK_Djq, fk_jf, U_Name"
            " from PJ_CK where Dj_zt = 1 and id like 'LS%' and Date_Time >= :d1 and Date_Time < :d2"));
        if (!search.isEmpty()) q.SQL.Add(QStringLiteral(" and (C_id ilike :pat or id ilike :pat or C_Name ilike :pat)"));
        break;
    case Movements:
        // Profit is the discounted amount less quantity times cost: price 10, quantity 3, rate 0.9
        // and cost 6 give 27 - 18 = 9. A null rate counts as 1 and a null cost as 0. The inner
        // join leaves out movements whose goods have no row in PartBasic.
        q.SQL.Add(QString::fromLatin1(kMovementColumns) +
                  QStringLiteral(", s.Dj * s.Sl * coalesce(s.dzl, 1) - s.Sl * coalesce(s.Cb, 0) as lr"
                                 " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                 " where s.Zt = 4 and s.id like 'LS%' and s.Date_Time >= :d1 and s.Date_Time < :d2"));
        if (!search.isEmpty())
            q.SQL.Add(QStringLiteral(" and (s.P_ID ilike :pat or p.P_Name ilike :pat or p.P_NameShort ilike :pat"
                                     " or s.id ilike :pat or p.P_Tm ilike :pat or s.DW_ID ilike :pat"
                                     " or s.DW_Name ilike :pat)"));
        break;
    case Cashiers:
        q.SQL.Add(QStringLiteral(
            "select U_Name as u_name, sum(YS_je) as ys, sum(SS_je) as ss, sum(YH_je) as yh, sum(FK_Xj) as xj,"
            " sum(FK_Czk) as czk, sum(FK_Xyk) as xyk, sum(FK_Djq) as djq, sum(fk_jf) as jf"
            " from PJ_CK where id like 'LS%' and Date_Time >= :d1 and Date_Time < :d2"));
        break;
    }
    q.Param(QStringLiteral("d1"), dayStart(DateFrom()));
    q.Param(QStringLiteral("d2"), dayStart(DateTo().addDays(1)));
    // The totals query has no :pat, so the search text has no effect on that page and must not be
    // bound there.
    if (!search.isEmpty() && page != Cashiers) q.Param(QStringLiteral("pat"), ContainsPattern(search));
    if (!employee.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and %1Personnel_Name = :e").arg(QLatin1String(prefix)));
        q.Param(QStringLiteral("e"), employee);
    }
    if (!cashier.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and %1U_Name = :c").arg(QLatin1String(prefix)));
        q.Param(QStringLiteral("c"), cashier);
    }
    // The totals are one row per cashier, by name. In the other two views the newest come first,
    // with Auto_ID or id settling the order of rows that share a time.
    if (page == Cashiers)
        q.SQL.Add(QStringLiteral(" group by U_Name order by U_Name"));
    else
        q.SQL.Add(page == Movements ? QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc")
                                    : QStringLiteral(" order by Date_Time desc, id desc"));
}

// The receipt's id alone selects the rows, so no date range is needed, and Auto_ID keeps them in
// ascending order.
void TF_POS_xscx::PrepareDetail(TMyADOQuery& master, TMyADOQuery& detail)
{
    detail.SQL.Add(QString::fromLatin1(kMovementColumns) +
                   QStringLiteral(" from StockChange s join PartBasic p on p.P_ID = s.P_ID where s.id = :id"
                                  " order by s.Auto_ID"));
    detail.Param(QStringLiteral("id"), master.FieldByName("id").AsString());
}

// The grid's signal covers a move to another cashier; this call covers totals that have just been
// read again.
void TF_POS_xscx::AfterViews()
{
    ReloadCashierRows();
}

// The cashier comes from the current record of the totals query, so that record has to follow the
// grid's current row. The old rows are closed and the SQL cleared first, since the text is built
// anew each time.
void TF_POS_xscx::ReloadCashierRows()
{
    TMyADOQuery& totals = *Page(Cashiers).query;
    CashierRows.Close();
    CashierRows.SQL.Clear();
    // Without totals there is no cashier: CashierRows stays closed, and the reload empties the
    // grid instead of leaving the previous cashier's rows in it.
    if (!totals.Active() || totals.IsEmpty()) {
        CashierName->clear();
        m_cashierModel->Reload();
        return;
    }
    const QString cashier = totals.FieldByName("u_name").AsString();
    CashierName->setText(cashier);
    CashierRows.SQL.Add(QString::fromLatin1(kMovementColumns) +
                        QStringLiteral(" from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                       " where s.U_Name = :c and s.id like 'LS%' and s.Date_Time >= :d1"
                                       " and s.Date_Time < :d2 order by s.Date_Time desc, s.Auto_ID desc"));
    CashierRows.Param(QStringLiteral("c"), cashier);
    CashierRows.Param(QStringLiteral("d1"), dayStart(DateFrom()));
    CashierRows.Param(QStringLiteral("d2"), dayStart(DateTo().addDays(1)));
    // A failed read closes the query and reports the error, then goes on to the reload below, so
    // the grid matches the query in either case.
    try {
        CashierRows.Open();
    } catch (const EDatabaseError& e) {
        CashierRows.Close();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    m_cashierModel->Reload();
}
