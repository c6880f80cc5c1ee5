/*
 * Lists saved quotations and offers the commands that work on them: view, turn into a repair
 * order, delete, export and print. The constructor describes the columns, menus and search
 * options, lets BuildQuery create the controls, and runs the first query. PreparePage turns the
 * search controls into a filter for each run, and CurrentId links the grid's row to the query's
 * record for the commands on a single quotation. Commands that change data run the query again
 * afterwards, so the list follows the stored quotations.
 */
#include "repair/TF_wx_QuotationsCX.h"

#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/QuotationList.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "repair/QuotationStore.h"
#include "repair/RepairOrder.h"
#include "repair/TF_wx_wxd.h"

#include <QAbstractButton>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace {

// A failed query is swallowed: the names only serve as typing suggestions, so the window opens
// with fewer of them or none.
QStringList RepairCustomerNames()
{
    QStringList names;
    try {
        TMyADOQuery q;
        // coalesce turns a null name into an empty one, so a single comparison drops both.
        q.SQL.Add(QStringLiteral("select C_Name from CustomerBasic where C_ZT = :zt and coalesce(C_Name, '') <> ''"
                                 " order by C_Name"));
        q.Param(QStringLiteral("zt"), QStringLiteral("维修客户"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            names << q.FieldByName("C_Name").AsString();
    } catch (const EDatabaseError&) {
    }
    return names;
}

} // namespace

TF_wx_QuotationsCX::TF_wx_QuotationsCX(QWidget* parent)
    : TQueryWindow(QStringLiteral("F_wx_QuotationsCX"), QStringLiteral("估价单查询"), parent)
{
    resize(960, 560);
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };
    QueryPage& list = AddPage(T(u"估价单查询"), QStringLiteral("DBGridEh1"), T(u"估价单查询"));
    DataGrid* g = list.grid;
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    // The count stands under the date, next to the caption in the number column's footer.
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140).FooterCount();
    g->AddColumn(QStringLiteral("C_Name"), T(u"客户名称"), 120);
    g->AddColumn(QStringLiteral("CarNO"), T(u"车牌号码"), 90);
    g->AddColumn(QStringLiteral("C_Type"), T(u"车型"), 90);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    for (auto [field, title] : {std::pair{"PJ_je", u"配件估价"}, std::pair{"WX_je", u"维修估价"},
                                std::pair{"Other_je", u"其它费用"}, std::pair{"zje", u"费用合计"}})
        g->AddColumn(QLatin1String(field), T(title), 80, ColumnKind::Money).FooterSum();

    list.menu = {{T(u"查看单据"), [this] { ViewDocumentClick(); }},
                 {T(u"生成维修单"), [this] { MakeRepairOrderClick(); }},
                 {T(u"删除当前选中的估价单"), [this] { DeleteCurrentClick(); }, true, T(u"删除估价单")},
                 {T(u"删除当前查询到的估价单"), [this] { DeleteListedClick(); }, true, T(u"删除估价单")},
                 {T(u"删除所有的估价单"), [this] { DeleteAllClick(); }, true, T(u"删除估价单")}};
    list.menu += ExportPrintMenu();

    // The same three deletions as in the grid's menu, here for the drop-down of the toolbar
    // button.
    DeleteMenu = new QMenu(this);
    DeleteMenu->setObjectName(QStringLiteral("PopupMenu2"));
    DeleteMenu->addAction(T(u"删除当前选中的估价单"), this, &TF_wx_QuotationsCX::DeleteCurrentClick);
    DeleteMenu->addAction(T(u"删除当前查询到的估价单"), this, &TF_wx_QuotationsCX::DeleteListedClick);
    DeleteMenu->addAction(T(u"删除所有的估价单"), this, &TF_wx_QuotationsCX::DeleteAllClick);

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::Days365Back;
    o.warehouses = false;
    o.searchLabel = T(u"客户名称：");
    o.searchHint = T(u"可以输入客户编号、名称、车牌号码进行查询");
    o.toolbar = {{"SpeedButton3", u"查看单据", Qt::Key_F4, [this] { ViewDocumentClick(); }},
                 {"SpeedButton6", u"删除单据", QKeySequence(),
                  [this] {
                      // The button is looked up by name at the click because BuildQuery creates it
                      // only after this handler has been written down. The point (0, height) is
                      // its lower left corner, so the menu opens directly below it.
                      if (QWidget* b = findChild<QAbstractButton*>(QStringLiteral("SpeedButton6")))
                          DeleteMenu->popup(b->mapToGlobal(QPoint(0, b->height())));
                  }},
                 {"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportPageClick(); }},
                 {"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintPageClick(); }},
                 {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }}};
    o.status = T(u"  F2-导出 F3-打印 F4-查看单据 Esc-退出");
    BuildQuery(o);

    // AdvEdit1 is used only after BuildQuery. The names are read once, so a customer added later
    // is not suggested until the window is opened anew; a match may lie anywhere in the name, in
    // either case.
    auto* completer = new QCompleter(RepairCustomerNames(), AdvEdit1);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    AdvEdit1->setCompleter(completer);

    // Last, because the query reads the search controls and fills the grid set up above.
    RunQuery();
}

void TF_wx_QuotationsCX::PreparePage(int page, TMyADOQuery& q)
{
    Q_UNUSED(page);
    QuotationListFilter f;
    f.from = DateFrom();
    f.to = DateTo();
    f.text = SearchFilter();
    f.handler = EmployeeFilter();
    PrepareQuotationList(q, f);
}

TQueryWindow::DocumentRef TF_wx_QuotationsCX::DocumentOfRow(int page)
{
    Q_UNUSED(page);
    return {DocPrefix::Quotation, CurrentId()};
}

// Besides returning the number, this moves the query to the grid's row, so fields read afterwards
// belong to that quotation.
QString TF_wx_QuotationsCX::CurrentId()
{
    if (!Query.Active() || Query.IsEmpty()) return QString();
    // The grid's current row; the first one while the grid has none.
    const int row = std::max(0, Grid->CurrentSourceRow());
    // Grid rows count from 0 and records from 1: row 2 is record 3. A row beyond the last record
    // leaves the query where it stands.
    if (row < Query.RecordCount()) Query.SetRecNo(row + 1);
    return Query.FieldByName("id").AsString();
}

// Works from the stored quotation, not from the listed row: header and lines are read by number
// and copied under the number of the new order.
void TF_wx_QuotationsCX::MakeRepairOrderClick()
{
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!MsgBox::YesNo(QStringLiteral("确认要生成维修单吗?"), QStringLiteral("系统提示"), this)) return;
    DM->ADOWX1->Close();
    DM->ADOWX2->Close();
    std::unique_ptr<TF_wx_wxd> order = TF_wx_wxd::FromRegistry(this);
    if (!order) return;
    try {
        const auto quotation = repair::ReadQuotation(id);
        // The quotation may have been deleted since it was listed. Throwing here sends that case
        // through the same handler as a database failure, so the order window is closed in both.
        if (!quotation) throw EDatabaseError(QStringLiteral("单据[%1]不存在！").arg(id));
        const QString number = order->Sheet().Number();
        repair::CopyQuotationLines(number, number, id, CurrentUserName);
        order->TakeQuotation(quotation->header);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        order->CloseWithoutQuery();
        return;
    }
    order->ShowModal();
    order.reset();
    RunQuery();
}

void TF_wx_QuotationsCX::DeleteCurrentClick()
{
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除当前选中的估价单?"), QStringLiteral("系统提示"), this)) return;
    try {
        WaitCursor wait;
        repair::DeleteQuotations({id});
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Run after a failure too, so the list shows what is really stored.
    RunQuery();
}

void TF_wx_QuotationsCX::DeleteListedClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    if (!CheckRight(Right::Kc_QuotationDelete, this)) return;
    QStringList ids;
    // The numbers are collected before the question, so the count the user confirms is the count
    // of the list passed on: 12 rows ask about 12 quotations and delete those 12.
    const int col = Query.FieldIndex("id");
    for (int r = 0; r < Query.RawRowCount(); ++r)
        ids << Query.RawValue(r, col).toString();
    if (!MsgBox::YesNo(QStringLiteral("是否要删除当前查询到的%1条估价单?").arg(ids.size()), QStringLiteral("系统提示"),
                       this))
        return;
    try {
        WaitCursor wait;
        repair::DeleteQuotations(ids);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    RunQuery();
}

void TF_wx_QuotationsCX::DeleteAllClick()
{
    // No test for an empty list here, unlike the other two deletions: this one does not depend on
    // the rows shown.
    if (!CheckRight(Right::Kc_QuotationDelete, this)) return;
    // Every quotation, the unlisted ones of service lines only too.
    if (!MsgBox::YesNo(QStringLiteral("是否要删除所有的估价单?"), QStringLiteral("系统提示"), this)) return;
    try {
        WaitCursor wait;
        repair::DeleteAllQuotations();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    RunQuery();
}
