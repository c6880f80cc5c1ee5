/*
 * Shows the entries of one money kind, expense or other income, as totals per item and as single
 * entries, both under the same period and item filter. PreparePage reads that filter from the
 * controls when a page's query is built, so a changed choice counts from the next RunQuery on.
 * Adding and modifying share runEntryDialog, where id 0 means a new entry and another id means the
 * current row of the entries page. After a save the item list is rebuilt first and the query runs
 * second, so the query already uses the choice that survived.
 */
#include "finance/TF_Money_Out.h"

#include "finance/TF_Money_OutAdd.h"

#include "appkit/auth/CheckRight.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>

using namespace finance;

// Dropping the first three characters of the class name gives the form name: "TF_Money_Out"
// becomes "F_" + "Money_Out".
TF_Money_Out::TF_Money_Out(QWidget* parent, MoneyKind kind)
    : TQueryWindow(QStringLiteral("F_") + KindTexts(kind).listClass.mid(3), KindTexts(kind).listCaption, parent), m_kind(kind)
{
    const MoneyKindTexts& t = KindTexts(kind);
    const bool expense = kind == MoneyKind::Expense;

    // The pages are added in the order of the enum Summary = 0, Entries = 1; Page() and
    // PreparePage rely on these indexes.
    QueryPage& summary = AddPage(t.summaryTab, QStringLiteral("DBGridEh1"), t.summaryTitle);
    summary.grid->AddColumn(QStringLiteral("mc"), t.itemColumn, 160).FooterCount(QStringLiteral("记录数："));
    summary.grid->AddColumn(QStringLiteral("zje"), QStringLiteral("发生金额"), 110, ColumnKind::Money).FooterSum();

    QueryPage& entries = AddPage(t.entriesTab, QStringLiteral("DBGridEh2"), t.entriesTitle);
    DataGrid* g = entries.grid;
    g->AddColumn(QStringLiteral("mc"), t.itemColumn, 140).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("rq"), QStringLiteral("日期"), 140, ColumnKind::Date).FooterCount();
    g->AddColumn(QStringLiteral("je"), t.amountColumn, 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 80);
    g->AddColumn(QStringLiteral("Settlement"), t.accountColumn, 90);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 180);

    QueryOptions o;
    o.periods.week = PeriodRules::Week::FromMonday;
    o.periods.year = PeriodRules::Year::FromFirstOfJanuary;
    // "所有" must stay at index 0, because ItemChoice and ChooseItem treat that index as no
    // restriction.
    o.kinds = QStringList{QStringLiteral("所有")} + ItemNames(kind);
    o.kindLabel = t.itemLabel;
    o.warehouses = false;
    o.employees = false;
    o.search = false;
    o.toolbar = {
        {"SpeedButton1", expense ? u"添加支出" : u"添加收入", Qt::Key_F2, [this] { AddClick(); }},
        {"SpeedButton2", u"导出", Qt::Key_F3, [this] { ExportPageClick(); }},
        {"SpeedButton3", u"打印", Qt::Key_F4, [this] { PrintPageClick(); }},
        {"SpeedButton4", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = t.status;
    for (QueryPage* p : {&summary, &entries}) {
        p->filterRow = true;
        p->printEmpty = true;
    }
    summary.columnChooser = false; // the column chooser belongs to the entries only
    summary.menu = {
        {t.addCommand, [this] { AddClick(); }},
        {QStringLiteral("导    出"), [this] { ExportPageClick(); }},
        {QStringLiteral("打    印"), [this] { PrintPageClick(); }},
        {QStringLiteral("查看明细"), [this] { ShowItemEntries(); }},
    };
    // The rights are checked in these handlers and in the double click below, not inside
    // ModifyClick and DeleteClick, so a new caller has to check first.
    entries.menu = {
        {t.addCommand, [this] { AddClick(); }},
        {QStringLiteral("导    出"), [this] { ExportPageClick(); }},
        {QStringLiteral("打    印"), [this] { PrintPageClick(); }},
        {t.modifyCommand, [this] { if (CheckRight(KindTexts(m_kind).modifyRight, this)) ModifyClick(); }},
        {t.deleteCommand, [this] { if (CheckRight(KindTexts(m_kind).deleteRight, this)) DeleteClick(); }},
    };
    // The calls on AdvComboBox1 come after BuildQuery, since disconnect can only remove a
    // connection that already exists.
    BuildQuery(o);
    // The item names added while the window is open (behind its entry dialog) are shown whole.
    AdvComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The income window waits for "查询" after a change of the item.
    if (!expense) disconnect(AdvComboBox1, &QComboBox::activated, this, nullptr);

    connect(summary.grid, &DataGrid::rowActivated, this, [this] { ShowItemEntries(); });
    connect(entries.grid, &DataGrid::rowActivated, this, [this] {
        if (CheckRight(KindTexts(m_kind).modifyRight, this)) ModifyClick();
    });
    // The first query runs here because a virtual call made during the base constructor would not
    // reach this class's PreparePage.
    RunQuery();
}

// Index -1, nothing chosen, counts as "所有" too.
QString TF_Money_Out::ItemChoice() const
{
    return AdvComboBox1->currentIndex() <= 0 ? QString() : AdvComboBox1->currentText();
}

// A name that is not found gives -1 and falls back to index 0, "所有". Setting the index in code
// does not emit activated, so callers that want new rows call RunQuery themselves.
void TF_Money_Out::ChooseItem(const QString& item)
{
    const int at = AdvComboBox1->findText(item);
    AdvComboBox1->setCurrentIndex(at > 0 ? at : 0);
}

EntryFilter TF_Money_Out::Filter() const
{
    return EntryFilter{DateFrom(), DateTo(), ItemChoice()};
}

void TF_Money_Out::PreparePage(int page, TMyADOQuery& q)
{
    if (page == Summary)
        PrepareEntrySummary(m_kind, Filter(), q);
    else
        PrepareEntryList(m_kind, Filter(), q);
}

// The chosen text is saved before clear() discards it, and signals are blocked because clearing
// and refilling move the current index. An item that no longer exists ends as "所有".
void TF_Money_Out::refreshItems(const QStringList& names)
{
    const QString chosen = AdvComboBox1->currentText();
    const QSignalBlocker block(AdvComboBox1);
    AdvComboBox1->clear();
    AdvComboBox1->addItem(QStringLiteral("所有"));
    AdvComboBox1->addItems(names);
    ChooseItem(chosen);
}

// For a modification the fields come from the current row of the entries page and are not looked
// up by id, so id must belong to that row.
bool TF_Money_Out::runEntryDialog(int id)
{
    TF_Money_OutAdd dialog(this, m_kind);
    if (id != 0) {
        TMyADOQuery& q = *Page(Entries).query;
        MoneyEntry e;
        e.id = id;
        e.item = q.FieldByName("mc").AsString();
        e.amount = q.FieldByName("je").AsCurrency();
        e.handler = q.FieldByName("Personnel_Name").AsString();
        e.account = q.FieldByName("Settlement").AsString();
        e.remark = q.FieldByName("bz").AsString();
        // Only the date part is parsed: "2024-03-05 14:30:00" is cut to "2024-03-05". Text that
        // does not parse gives an invalid date, and Load then leaves the picker at today.
        e.date = QDate::fromString(q.FieldByName("rq").AsString().left(10), QStringLiteral("yyyy-MM-dd"));
        dialog.setWindowTitle(KindTexts(m_kind).modifyCaption);
        dialog.Load(e);
    }
    const bool saved = dialog.exec() == QDialog::Accepted;
    if (saved) {
        refreshItems(dialog.Items());
        RunQuery();
    }
    return saved;
}

void TF_Money_Out::AddClick()
{
    runEntryDialog(0);
}

void TF_Money_Out::ModifyClick()
{
    TMyADOQuery& q = *Page(Entries).query;
    if (!q.Active() || q.IsEmpty()) return;
    runEntryDialog(q.FieldByName("id").AsInteger());
}

void TF_Money_Out::DeleteClick()
{
    TMyADOQuery& q = *Page(Entries).query;
    if (!q.Active() || q.IsEmpty()) return;
    if (!MsgBox::YesNo(KindTexts(m_kind).deleteQuestion, QStringLiteral("系统提示"), this)) return;
    try {
        DeleteEntry(m_kind, q.FieldByName("id").AsInteger());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("删除失败"), this);
    }
    // Runs after a failed deletion as well, so the grid shows what is stored now.
    RunQuery();
}

// The item stays chosen in the filter afterwards, so later queries remain limited to it until the
// choice changes.
void TF_Money_Out::ShowItemEntries()
{
    TMyADOQuery& q = *Page(Summary).query;
    if (!q.Active() || q.IsEmpty()) return;
    ChooseItem(q.FieldByName("mc").AsString());
    RunQuery();
    ShowPage(Entries);
}
