/*
 * Builds the two embedded member list pages and opens the two dialogs that change a member's
 * stored value and points. Each page's constructor lays out the grid columns, hands its Options to
 * Build and then adjusts the controls. A query goes through PrepareQuery, which chooses the SQL
 * text and binds the parameters that text needs; export, print, reprint and Current then work on
 * the resulting Query and Grid, and do nothing or return an empty value while there is no row.
 * RunTopUp and RunPointsChange load the member again before opening, so their dialogs start from
 * stored figures and not from the list.
 */
#include "members/MemberPages.h"

#include "appkit/FormServices.h"
#include "appkit/PrintDispatch.h"
#include "core/dm/PartyQueries.h"
#include "members/DialogParts.h"
#include "members/MemberStore.h"
#include "members/MemberTypeStore.h"
#include "members/points/Points.h"
#include "members/points/TF_Integral.h"
#include "members/stored/TF_M_Money.h"
#include "members/stored/StoredValue.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace {

// The grid's menu is the page's own.
template <typename F>
void OwnMenu(DataGrid* grid, QObject* owner, F show)
{
    // Both the grid and its inner view can raise the menu signal, so each gets the same treatment.
    for (QWidget* source : {static_cast<QWidget*>(grid), static_cast<QWidget*>(grid->View())}) {
        // Drops the handlers that owner already has on this signal; left connected, they would run
        // beside the new one for the same click.
        QObject::disconnect(source, &QWidget::customContextMenuRequested, owner, nullptr);
        QObject::connect(source, &QWidget::customContextMenuRequested, owner, [grid, source, show](const QPoint& pos) {
            // The view is a scroll area and reports the position relative to its viewport, so the
            // mapping starts there; mapped from the view itself, the menu would be off by the
            // headers.
            QWidget* at = source == grid ? source : grid->View()->viewport();
            show(at->mapToGlobal(pos));
        });
    }
}

} // namespace

// The base class is constructed before m_setup, so its arguments must read the setup parameter and
// not the member.
MemberJournal::MemberJournal(const Setup& setup, QWidget* parent)
    : ListWindow(setup.kind == Kind::TopUp ? QStringLiteral("TopUpJournal") : QStringLiteral("PointsJournal"),
                 setup.kind == Kind::TopUp ? QStringLiteral("会员交费记录") : QStringLiteral("会员积分记录"), parent),
      m_setup(setup)
{
    if (setup.kind == Kind::TopUp) {
        Grid->setObjectName(QStringLiteral("DBGridEh2"));
        // The label stands under the first column and the count under the second, so together they
        // read as one phrase.
        Grid->AddColumn(QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90).FooterText(QStringLiteral("记录数："));
        Grid->AddColumn(QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80).FooterCount();
        Grid->AddColumn(QStringLiteral("M_DataTime"), QStringLiteral("交费日期"), 140);
        Grid->AddColumn(QStringLiteral("M_M_Money"), QStringLiteral("交费金额"), 80, ColumnKind::Money).FooterSum();
        Grid->AddColumn(QStringLiteral("M_Yh_Money"), QStringLiteral("优惠金额"), 80, ColumnKind::Money).FooterSum();
        Grid->AddColumn(QStringLiteral("zje"), QStringLiteral("实际存入"), 80, ColumnKind::Money).FooterSum();
        Grid->AddColumn(QStringLiteral("Settlement"), QStringLiteral("收款账户"), 90);
        Grid->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员"), 70);
        Grid->AddColumn(QStringLiteral("M_M_bz"), QStringLiteral("备注"), 150);
    } else {
        Grid->setObjectName(QStringLiteral("DBGridEh4"));
        Grid->AddColumn(QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90).FooterText(QStringLiteral("记录数："));
        Grid->AddColumn(QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80).FooterCount();
        Grid->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 140);
        Grid->AddColumn(QStringLiteral("Integral"), QStringLiteral("积分变动"), 80, ColumnKind::Integer).FooterSum();
        Grid->AddColumn(QStringLiteral("U_name"), QStringLiteral("操作员"), 70);
        Grid->AddColumn(QStringLiteral("Integral_bz"), QStringLiteral("备注"), 150);
    }
    Options o;
    o.dateLabel = QStringLiteral("查询日期：");
    o.periods.week = setup.week;
    o.search = true;
    o.searchLabel = QStringLiteral("会员编号或姓名：");
    // The two journals share the member window with its list: their controls have names of their own.
    const bool topUp = setup.kind == Kind::TopUp;
    // The owner may leave close empty, and calling an empty std::function throws, so the exit
    // button tests it first.
    o.toolbar = {
        {topUp ? "ToolButton9" : "ToolButton12", u"导出", {}, [this] { ExportJournal(); }},
        {topUp ? "ToolButton10" : "ToolButton13", u"打印", {}, [this] { PrintJournal(); }},
        {topUp ? "ToolButton11" : "ToolButton14", u"退出", {}, [this] { if (m_setup.close) m_setup.close(); }},
    };
    o.status = QStringLiteral(" ");
    // The code that touches SearchEdit, QueryButton and the date pickers stays below Build, which
    // receives the options for them.
    Build(o);
    SearchEdit->setToolTip(QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询"));
    QueryButton->setObjectName(topUp ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn3"));
    SearchEdit->setObjectName(topUp ? QStringLiteral("Edit2") : QStringLiteral("Edit3"));
    // Only the points journal renames its date controls; the top-up journal keeps the names they
    // already have, which is enough to tell the two sets apart.
    if (!topUp) {
        DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker3"));
        DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker4"));
        if (PeriodButton) PeriodButton->setObjectName(QStringLiteral("SpeedButton2"));
    }
    StatusBar1->hide();
    // OwnMenu removes only handlers that are connected by now, so it comes last.
    OwnMenu(Grid, this, [this](const QPoint& at) { showMenu(at); });
}

void MemberJournal::PrepareQuery(TMyADOQuery& q)
{
    const QString text = SearchText();
    // The flag puts the search condition into the SQL, and the same test below binds its pattern;
    // the two must agree, or a parameter is left unbound or has no place in the text.
    q.SQL.Add(m_setup.kind == Kind::TopUp ? StoredValue::JournalSQL(!text.isEmpty()) : Points::JournalSQL(!text.isEmpty()));
    q.Param(QStringLiteral("d1"), DayStart(DateFrom()));
    q.Param(QStringLiteral("d2"), DayAfter(DateTo()));
    if (!text.isEmpty()) q.Param(QStringLiteral("pat"), ContainsPattern(text));
}

void MemberJournal::ExportJournal()
{
    // Before the first query, and after one that found nothing, the call ends without a message.
    if (!Query.Active() || Query.IsEmpty()) return;
    ExportClick();
}

void MemberJournal::PrintJournal()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    GridPrintOptions o;
    o.title = windowTitle();
    if (m_setup.periodInPrint)
        o.pageHeader = QStringLiteral("查询时间：") + DateFrom().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至")
            + DateTo().toString(QStringLiteral("yyyy-MM-dd"));
    PreviewGrid(Grid, o, this);
}

void MemberJournal::ReprintSlip()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    // Without a current row the first one is taken. Grid rows count from 0 and records from 1, so
    // grid row 4 becomes record 5.
    int row = Grid->CurrentSourceRow();
    if (row < 0) row = 0;
    // The FieldByName calls below read the query's current record, so the move has to come first.
    Query.SetRecNo(row + 1);
    const QString id = Query.FieldByName("M_ID").AsString();
    Tried(this, [&] {
        // Names, amounts and account come from the journal row, but the balance is the one
        // BalanceOf gives at the time of the reprint.
        const auto slip = StoredValue::Slip(
            id, Query.FieldByName("M_Name").AsString(), Query.FieldByName("M_DataTime").AsString(),
            StoredValue::BalanceOf(id), Query.FieldByName("M_M_Money").AsCurrency(),
            Query.FieldByName("M_Yh_Money").AsCurrency(), Query.FieldByName("U_Name").AsString(),
            Query.FieldByName("Settlement").AsString(), Query.FieldByName("M_M_bz").AsString());
        PrintTopUpTicket(slip, this);
        return true;
    });
}

void MemberJournal::showMenu(const QPoint& globalPos)
{
    // exec blocks until the menu closes, so the menu can live on the stack.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GridMenu"));
    if (m_setup.columnChooser) menu.addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(Grid); });
    menu.addAction(QStringLiteral("导出"), this, [this] { ExportJournal(); });
    menu.addAction(QStringLiteral("打印"), this, [this] { PrintJournal(); });
    // The kind is tested as well as the flag, which is true by default: the slip reads columns
    // such as M_M_Money that the points grid does not have.
    if (m_setup.kind == Kind::TopUp && m_setup.reprint)
        menu.addAction(QStringLiteral("补打小票"), this, [this] { ReprintSlip(); });
    menu.exec(globalPos);
}

// The field names here must be among the columns MemberStore::ListSQL selects, because
// MemberPickList fills its grid from that query.
void AddMemberFigureColumns(DataGrid* grid)
{
    grid->AddColumn(QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90).FooterText(QStringLiteral("记录数："));
    grid->AddColumn(QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80).FooterCount();
    grid->AddColumn(QStringLiteral("M_Type"), QStringLiteral("会员类型"), 80);
    grid->AddColumn(QStringLiteral("M_Integral"), QStringLiteral("会员积分"), 70, ColumnKind::Integer);
    grid->AddColumn(QStringLiteral("M_Money"), QStringLiteral("卡内金额"), 80, ColumnKind::Money).FooterSum();
    grid->AddColumn(QStringLiteral("M_Consume"), QStringLiteral("累计消费"), 80, ColumnKind::Money).FooterSum();
}

// ListSQL also returns joining date, sex, birthday and expiry; a list that wants them adds them
// before calling this.
void AddMemberContactColumns(DataGrid* grid)
{
    grid->AddColumn(QStringLiteral("M_Tel"), QStringLiteral("联系电话"), 100);
    grid->AddColumn(QStringLiteral("M_Credentials"), QStringLiteral("证件号码"), 130);
    grid->AddColumn(QStringLiteral("M_Address"), QStringLiteral("联系地址"), 150);
    grid->AddColumn(QStringLiteral("M_Bz"), QStringLiteral("备注"), 150);
}

MemberPickList::MemberPickList(const QString& name, const QList<ButtonDef>& tools, const QString& printTitle,
                               QWidget* parent)
    : ListWindow(name, QStringLiteral("会员信息"), parent)
{
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    AddMemberFigureColumns(Grid);
    AddMemberContactColumns(Grid);
    Options o;
    // The base window's dates and query button are switched off, because this page puts its own
    // search box, type filter and button into the bar below.
    o.dates = false;
    o.queryButton = false;
    o.toolbar = tools;
    o.status = QStringLiteral(" ");
    o.printTitle = printTitle;
    Build(o);
    StatusBar1->hide();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(100);
    // This entry has to stay at index 0: PrepareQuery takes any higher index as a real type and
    // filters by its text.
    ComboBox1->addItem(QStringLiteral("所有类型"));
    Tried(this, [&] {
        ComboBox1->addItems(MemberTypeStore::Names());
        return true;
    });
    BitBtn1 = DialogButton(this, "BitBtn1", QStringLiteral("查询"));
    // Inserting at 0 to 4 keeps the five widgets in this order, ahead of whatever the bar already
    // holds.
    int at = 0;
    CriteriaBar->insertWidget(at++, new QLabel(QStringLiteral("会员编号或姓名："), this));
    CriteriaBar->insertWidget(at++, Edit1);
    CriteriaBar->insertWidget(at++, new QLabel(QStringLiteral("会员类型："), this));
    CriteriaBar->insertWidget(at++, ComboBox1);
    CriteriaBar->insertWidget(at++, BitBtn1);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { RunQuery(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunQuery(); });
    // activated fires only on the operator's choice, so filling the box or setting its index in
    // code starts no query.
    connect(ComboBox1, &QComboBox::activated, this, [this] { RunQuery(); });
}

void MemberPickList::PrepareQuery(TMyADOQuery& q)
{
    const QString text = Edit1->text().trimmed();
    const bool oneType = ComboBox1->currentIndex() > 0;
    // Disabled members are never listed here.
    q.SQL.Add(MemberStore::ListSQL(!text.isEmpty(), oneType, false));
    // Each parameter is bound under the same flag that made ListSQL write it into the text.
    if (!text.isEmpty()) q.Param(QStringLiteral("pat"), ContainsPattern(text));
    if (oneType) q.Param(QStringLiteral("type"), ComboBox1->currentText());
}

void MemberPickList::AfterQuery()
{
    // m_locate is set only while Requery runs, so an ordinary query leaves the selection alone.
    if (Query.IsEmpty() || m_locate.isEmpty()) return;
    // A member that the current search or type filter excludes is not found, and the grid keeps
    // its position. A hit on record 5 selects grid row 4.
    if (Query.Locate(QStringLiteral("M_ID"), m_locate)) {
        const int row = Query.RecNo() - 1;
        Grid->SetCurrentSourceRow(row);
    }
}

QVariant MemberPickList::Current(const char* field) const
{
    if (!Query.Active() || Query.IsEmpty()) return {};
    // As in ReprintSlip, no current row means the first one, so a filled list yields a member even
    // before the operator clicks.
    int row = Grid->CurrentSourceRow();
    if (row < 0) row = 0;
    // The grid's row number refers to the visible order; it is translated to the raw row before
    // the value is read, and the query's current record does not move. An unknown field gives an
    // empty QVariant.
    const int raw = Query.VisibleToRaw(row);
    const int column = Query.FieldIndex(field);
    return raw >= 0 && column >= 0 ? Query.RawValue(raw, column) : QVariant();
}

QString MemberPickList::CurrentId() const
{
    // An empty QVariant turns into an empty string, which RunTopUp and RunPointsChange refuse
    // without opening a dialog.
    return Current("M_ID").toString();
}

void MemberPickList::Requery(const QString& locateId)
{
    // Relies on RunQuery reaching AfterQuery before it returns. Clearing the number afterwards
    // keeps later queries from jumping back to this member.
    m_locate = locateId;
    RunQuery();
    m_locate.clear();
}

bool RunTopUp(QWidget* parent, const QString& id)
{
    if (id.isEmpty()) return false;
    std::optional<MemberRecord> member;
    // A failed load and a member that no longer exists both leave here, so the member dereferenced
    // below has a value.
    if (!Tried(parent, [&] {
            member = MemberStore::Load(id);
            return member.has_value();
        }))
        return false;
    TF_M_Money dialog(parent);
    const MemberInput& m = member->input;
    dialog.SetMember(m.id, m.name, m.type, m.storedValue, m.tel);
    return dialog.exec() == QDialog::Accepted;
}

bool RunPointsChange(QWidget* parent, const QString& id, bool increase)
{
    if (id.isEmpty()) return false;
    std::optional<MemberRecord> member;
    if (!Tried(parent, [&] {
            member = MemberStore::Load(id);
            return member.has_value();
        }))
        return false;
    // Both dialogs share the base TF_IntegralChange, so only the construction depends on the
    // direction; the setup and the result are handled once.
    std::unique_ptr<TF_IntegralChange> dialog;
    if (increase)
        dialog = std::make_unique<TF_Integral_Add>(parent);
    else
        dialog = std::make_unique<TF_Integral_Dec>(parent);
    const MemberInput& m = member->input;
    dialog->SetMember(m.id, m.name, m.consume.ToString(2), m.points);
    return dialog->exec() == QDialog::Accepted;
}
