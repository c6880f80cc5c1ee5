/*
 * Lists business documents on two tabs, the live ones and those reversed red, and opens or
 * reverses the current one. The constructor adds both pages with the same columns, hands the
 * filters and commands to the base window through BuildQuery, and then adds the payment combo to
 * the finished criteria row. A query reaches PreparePage, which collects the controls with Filter
 * and lets finance::PrepareHistory write the statement, for the archive on the second tab. Viewing
 * a document goes through DocumentOfRow, and a reversal through RedReversalClick, which queries
 * again unless the operator cancelled.
 */
#include "finance/TFzhcx.h"

#include "appkit/PrintDispatch.h"
#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"
#include "finance/reversal/RedReversal.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridLayoutKeep.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

namespace {

// Both tabs share these columns; archive changes nothing but the caption of the Settlement column.
// The footer label under id and the count under Date_Time read together as one text across the two
// frozen columns.
void historyColumns(DataGrid* g, bool archive)
{
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };
    g->AddColumn(QStringLiteral("id"), T(u"单据号"), 150).FooterText(T(u"记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), T(u"日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("DW_Name"), T(u"往来单位"), 140);
    g->AddColumn(QStringLiteral("ztsm"), T(u"单据说明"), 90);
    g->AddColumn(QStringLiteral("W_Name"), T(u"仓库名称"), 80);
    g->AddColumn(QStringLiteral("Personnel_Name"), T(u"经办人"), 70);
    g->AddColumn(QStringLiteral("ys"), T(u"应收/应付"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("ss"), T(u"实收/实付"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("yh_je"), T(u"优惠金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("qkje"), T(u"欠款金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Settlement"), archive ? T(u"付款方式") : T(u"结算方式"), 80);
    g->AddColumn(QStringLiteral("bz"), T(u"备注"), 150);
    g->SetFrozenColumns(2);
}

// The print kind of a movement kind (the prefix of that kind's numbers); empty: none.
QString PrintKindOf(int zt)
{
    // Kinds 1 and 2 share one prefix, as do 7 and 8, so the prefix cannot be turned back into the
    // kind. A kind outside 1 to 10 gives an empty string.
    switch (zt) {
    case 1: case 2: return DocPrefix::PurchaseReceipt;
    case 3: return DocPrefix::PurchaseReturn;
    case 4: return DocPrefix::Sale;
    case 5: return DocPrefix::SalesReturn;
    case 6: return DocPrefix::RepairOrder;
    case 7: case 8: return DocPrefix::Transfer;
    case 9: return DocPrefix::Loss;
    case 10: return DocPrefix::Overflow;
    default: return QString();
    }
}

} // namespace

TFzhcx::TFzhcx(QWidget* parent) : TQueryWindow(QStringLiteral("Fzhcx"), QStringLiteral("经营历程"), parent)
{
    const auto T = [](const char16_t* s) { return QString::fromUtf16(s); };

    // The reference is used again after the second AddPage call, so adding a page must leave the
    // earlier ones where they are.
    QueryPage& all = AddPage(T(u"所有单据查询"), QStringLiteral("DBGridEh1"), T(u"经营历程查询"));
    historyColumns(all.grid, false);
    QueryPage& reversed = AddPage(T(u"红冲单据查询"), QStringLiteral("DBGridEh2"), T(u"红冲单据查询"));
    historyColumns(reversed.grid, true);
    SetGridLayoutKept(reversed.grid, false); // only the first tab's layout is kept

    LookupGrid->AddColumn(QStringLiteral("id"), T(u"编号"), 90);
    LookupGrid->AddColumn(QStringLiteral("mc"), T(u"名称"), 160).FooterCount();
    LookupGrid->AddColumn(QStringLiteral("lx"), T(u"类型"), 60);
    LookupGrid->AddColumn(QStringLiteral("dh"), T(u"联系电话"), 100);
    LookupGrid->AddColumn(QStringLiteral("dz"), T(u"联系地址"), 160);

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::Days365Back;
    // The position in this list is what KindIndex returns; Filter passes it on as a number and
    // AfterViews looks the caption up in the same list.
    o.kinds = finance::HistoryKinds();
    o.searchLabel = T(u"单据号码：");
    o.searchHint = T(u"也可以输入单号、发票号、备注查询");
    o.party = true;
    o.partyLabel = T(u"往来单位：");
    o.partyHint = T(u"可以输入供货商、客户、会员编号、名称、简码查询");
    o.toolbar = StandardTools(false);
    // Index 3 makes this the fourth tool, so StandardTools must supply at least three entries
    // before it. pageShown finds the button again by this object name.
    o.toolbar.insert(3, {"SpeedButton5", u"红冲单据", Qt::Key_F5, [this] { RedReversalClick(); }});
    o.status = T(u"  F2-导出 F3-打印 F4-查看单据 F5-红冲单据 Esc-退出");

    all.menu = ExportPrintMenu();
    all.menu << MenuEntry{T(u"查看单据"), [this] { ViewDocumentClick(); }}
             << MenuEntry{T(u"红冲单据"), [this] { RedReversalClick(); }};
    // Both lists narrow their loaded rows through a filter row; an empty list prints an empty grid
    // under its titles (export and 查看单据 need rows).
    all.filterRow = reversed.filterRow = true;
    all.printEmpty = reversed.printEmpty = true;
    // The reversed tab shows the reversal entry disabled, with an empty action, so both menus keep
    // the same shape.
    reversed.menu = ExportPrintMenu();
    reversed.menu << MenuEntry{T(u"查看单据"), [this] { ViewDocumentClick(); }}
                  << MenuEntry{T(u"红冲单据"), [] {}, false};

    // CriteriaBar is used below, after this call. AdvComboBox3 is still null while it runs, which
    // is why Filter tests the pointer.
    BuildQuery(o);

    // "付款方式：": every settlement account.
    AdvComboBox3 = new QComboBox(this);
    AdvComboBox3->setObjectName(QStringLiteral("AdvComboBox3"));
    // Entry 0 stands for no restriction: Filter turns it into an empty settlement.
    AdvComboBox3->addItem(T(u"所有付款"));
    try {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select Settlement from Settlement order by Settlement"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            AdvComboBox3->addItem(q.FieldByName("Settlement").AsString());
    } catch (const EDatabaseError& e) {
        // A failed read is reported and the window still opens; the combo then holds the first
        // entry and whatever was added before the error.
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    CriteriaBar->addWidget(new QLabel(T(u"付款方式："), this));
    CriteriaBar->addWidget(AdvComboBox3);
    // The activated signal comes from a choice by the user, not from a change made in code, so
    // filling the combo starts no query.
    connect(AdvComboBox3, &QComboBox::activated, this, [this] { RunQuery(); });

    // A double click views the document on either tab; the red reversal works on tab 1 only.
    connect(reversed.grid, &DataGrid::rowActivated, this, [this] { ViewDocumentClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { pageShown(page); });
    // currentChanged reports later changes only, so the state for the first tab is set by hand.
    pageShown(AllDocuments);
    // Nothing is listed until the operator queries.
}

finance::HistoryFilter TFzhcx::Filter() const
{
    finance::HistoryFilter f;
    f.from = DateFrom();
    f.to = DateTo();
    f.kind = KindIndex();
    f.number = SearchFilter();
    f.warehouse = WarehouseFilter();
    f.employee = EmployeeFilter();
    // The text is passed on only for an entry after the first; a missing combo, no selection (-1)
    // and entry 0 all give an empty string.
    f.settlement = AdvComboBox3 && AdvComboBox3->currentIndex() > 0 ? AdvComboBox3->currentText() : QString();
    f.party = PartyFilter();
    return f;
}

void TFzhcx::PreparePage(int page, TMyADOQuery& q)
{
    // The filters are read from the controls at this moment, and the page number alone decides
    // between the live documents and the archive.
    finance::PrepareHistory(Filter(), page == Reversed, q);
}

void TFzhcx::AfterViews()
{
    const QStringList& kinds = finance::HistoryKinds();
    // The chosen kind becomes the second line of the first tab's print title. value() returns an
    // empty string for an index outside the list, so no selection leaves that line without a kind.
    Page(AllDocuments).printTitle = QStringLiteral("经营历程查询\n单据类型：") + kinds.value(KindIndex());
}

void TFzhcx::pageShown(int page)
{
    if (QAbstractButton* b = Toolbar.Button(QStringLiteral("SpeedButton5"))) b->setEnabled(page == AllDocuments);
}

TQueryWindow::DocumentRef TFzhcx::DocumentOfRow(int page)
{
    // The reversed documents print from the archive.
    TMyADOQuery& q = *Page(page).query;
    // Reads the record the page's query stands on, so there must be a current row. For example, Zt
    // 4 gives the sale prefix, and a kind unknown to PrintKindOf gives an empty one.
    return {PrintKindOf(q.FieldByName("Zt").AsInteger()), q.FieldByName("id").AsString(), page == Reversed};
}

void TFzhcx::PrepareLookup(TMyADOQuery& query, const QString& text)
{
    PreparePartnerLookup(query, text, true);
}

QString TFzhcx::LookupName(TMyADOQuery& lookup)
{
    // mc is the name column of the lookup grid set up in the constructor.
    return lookup.FieldByName("mc").AsString();
}

void TFzhcx::RedReversalClick()
{
    // The reversed tab disables the button, but the method is public and can be called directly,
    // so the tab is tested here too.
    if (CurrentPage() != AllDocuments) return;
    finance::RedRow row;
    if (!Query.Active() || Query.IsEmpty()) {
        // The right is tested first, as for every command behind one; then nothing happens.
        finance::RedReverse(row, this);
        return;
    }
    // The row is copied into plain values before the reversal, so nothing below depends on the
    // query keeping its position.
    row.id = Query.FieldByName("id").AsString();
    row.zt = Query.FieldByName("Zt").AsInteger();
    row.date = Query.FieldByName("Date_Time").AsString();
    row.party = Query.FieldByName("DW_Name").AsString();
    row.description = Query.FieldByName("ztsm").AsString();
    // Every outcome except Cancelled reloads the list, so it shows the state after the attempt.
    if (finance::RedReverse(row, this) != finance::RedOutcome::Cancelled) RunQuery();
}
