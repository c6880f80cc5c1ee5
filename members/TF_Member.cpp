/*
 * Runs the docked member window: a searchable member list, the pages around it, and the commands
 * that change members and their types. The list base builds grid, toolbar and status line, and the
 * constructor then moves that layout into the first tab. Commands on one member take its number
 * from CurrentId, check a right, run a dialog or store call and have the list read again.
 * PrepareQuery turns the search boxes into SQL, and AfterQuery picks the row to land on from
 * m_locate or m_current. Type changes are carried to the types grid, the points scheme page and
 * the type filter.
 */
#include "members/TF_Member.h"

#include "appkit/FormServices.h"
#include "appkit/GridFilterRow.h"
#include "appkit/auth/CheckRight.h"
#include "core/cards/CardSettings.h"
#include "core/db/DataSetModel.h"
#include "core/dm/PartyQueries.h"
#include "members/DialogParts.h"
#include "members/MemberPages.h"
#include "members/MemberStore.h"
#include "members/points/PointsSchemePage.h"
#include "members/stored/BonusRulesPanel.h"
#include "members/MemberTypeStore.h"
#include "members/TF_MemberBasic.h"
#include "members/TF_M_Change.h"
#include "members/TF_M_InputMerber_New.h"
#include "members/TF_M_TypeBasic.h"
#include "members/cards/TF_ic.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

// First entry of the type filter. The code recognises it by index 0 and not by its text, so it has
// to stay first.
const QString kAllTypes = QStringLiteral("所有类型");

} // namespace

// The order matters: the columns and options come before Build, the pages take over what Build
// laid out, and the queries run last because they read ComboBox1 and reload m_typeModel, which the
// earlier steps create.
TF_Member::TF_Member(QWidget* parent) : ListWindow(QStringLiteral("F_Member"), QStringLiteral("会员信息"), parent)
{
    AddMemberFigureColumns(Grid);
    Grid->AddColumn(QStringLiteral("M_State"), QStringLiteral("会员状态"), 60, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("Add_RQ"), QStringLiteral("加入日期"), 80, ColumnKind::Date);
    Grid->AddColumn(QStringLiteral("M_Sex"), QStringLiteral("性别"), 40);
    Grid->AddColumn(QStringLiteral("M_Birthday"), QStringLiteral("会员生日"), 60);
    Grid->AddColumn(QStringLiteral("End_Data"), QStringLiteral("到期日期"), 80, ColumnKind::Date);
    AddMemberContactColumns(Grid);

    Options o;
    o.dates = false;
    o.queryButton = false;
    o.toolbar = {
        {"ToolButton1", u"添加会员", Qt::Key_F2, [this] { AddClick(); }},
        {"ToolButton2", u"修改会员", Qt::Key_F3, [this] { EditClick(); }},
        {"ToolButton3", u"删除会员", Qt::Key_F4, [this] { DeleteClick(); }},
        {"ToolButton4", u"会员交费", Qt::Key_F5, [this] { TopUpClick(); }},
        {"ToolButton5", u"导出会员", Qt::Key_F6, [this] { ExportMembers(); }},
        {"ToolButton6", u"导入会员", Qt::Key_F7, [this] { ImportClick(); }},
        {"ToolButton7", u"打印", Qt::Key_F8, [this] { PrintMembers(); }},
        // Esc reaches the window's key handler (TDockForm).
        {"ToolButton8", u"退出", {}, [this] { close(); }},
    };
    // The card setting changes the hint text alone; the F12 shortcut below is made in both cases.
    o.status = cards::ReadCardSettings().enabled
                   ? QStringLiteral("  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印  F12-读IC卡 Esc-退出")
                   : QStringLiteral("  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印 Esc-退出");
    o.printTitle = QStringLiteral("会员信息");
    o.exportName = QStringLiteral("会员信息");
    o.rereadOn = {DataKind::Members};
    o.filterRow = true; // above the list, kept across queries
    Build(o);
    FilterRow->setObjectName(QStringLiteral("FilterRow1"));
    Toolbar.Button(QStringLiteral("ToolButton8"))->setToolTip(ShortcutTip(Qt::Key_Escape));
    buildSearchBar();
    connect(Grid, &DataGrid::rowActivated, this, &TF_Member::EditClick);
    // Remembers the last member the user stood on, so that a later re-read can return to it. An
    // empty number is ignored, or a moment without a current row would wipe that memory.
    connect(Grid, &DataGrid::currentSourceRowChanged, this, [this] {
        const QString id = CurrentId();
        if (!id.isEmpty()) m_current = id;
    });
    // The grid's menu is the window's own: every entry behind its right.
    for (QWidget* source : {static_cast<QWidget*>(Grid), static_cast<QWidget*>(Grid->View())}) {
        // Drops what was connected from this signal to the window, so one right click opens one
        // menu. It must run before the connect below, which it would otherwise undo.
        disconnect(source, &QWidget::customContextMenuRequested, this, nullptr);
        connect(source, &QWidget::customContextMenuRequested, this, [this, source](const QPoint& pos) {
            // Qt reports the position for a scroll area in viewport coordinates, so the view's
            // click has to be mapped from its viewport; the grid's own click is mapped from the
            // grid.
            QWidget* at = source == Grid ? source : Grid->View()->viewport();
            ShowGridMenu(at->mapToGlobal(pos));
        });
    }

    // The list page takes what the list base built; the pages follow it.
    auto* listPage = new QWidget;
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // Empties the base layout from the front, which keeps the order of the parts. takeAt hands
    // over ownership of the item, so each branch must either pass the item on or delete it.
    while (MainLayout->count() > 0) {
        QLayoutItem* item = MainLayout->takeAt(0);
        if (QWidget* w = item->widget()) {
            listLayout->addWidget(w, w == Grid ? 1 : 0);
            // This item was just a wrapper around the widget, and addWidget has made a new one. In
            // the layout branch the item is the layout itself and must live on.
            delete item;
        } else if (QLayout* l = item->layout()) {
            // addLayout refuses a layout that still has a parent, so it is detached first.
            l->setParent(nullptr);
            listLayout->addLayout(l);
        } else {
            listLayout->addItem(item);
        }
    }
    // The order of the addTab calls fixes the page numbers. ReadCardKey switches on 0, 1 and 2, so
    // a page inserted before the journals would send a card to the wrong search box.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(listPage, QStringLiteral("会员信息"));
    MemberJournal::Setup topUps;
    topUps.kind = MemberJournal::Kind::TopUp;
    topUps.columnChooser = false; // its menu: 导出, 打印, 补打小票
    // The journal is a page here, so its close command is passed on and closes the whole window.
    topUps.close = [this] { close(); };
    TopUpJournal = new MemberJournal(topUps, PageControl1);
    PageControl1->addTab(TopUpJournal, QStringLiteral("会员交费记录"));
    MemberJournal::Setup points;
    points.kind = MemberJournal::Kind::Points;
    points.week = PeriodRules::Week::SixDaysBack;
    points.reprint = false;
    points.close = [this] { close(); };
    PointsJournal = new MemberJournal(points, PageControl1);
    PageControl1->addTab(PointsJournal, QStringLiteral("会员积分记录"));
    PageControl1->addTab(buildTypesPage(), QStringLiteral("会员类型及储值优惠"));
    Scheme = new PointsSchemePage(true, [this] { close(); }, PageControl1);
    // QueryTypes also calls Scheme->QueryTypes, so the page that sent the signal is read again
    // too. That call must not emit TypesChanged itself, or the two would call each other without
    // end.
    connect(Scheme, &PointsSchemePage::TypesChanged, this, [this] {
        QueryTypes();
        fillTypeFilter();
    });
    PageControl1->addTab(Scheme, QStringLiteral("会员积分方案"));
    PageControl1->addTab(buildCardPage(), QStringLiteral("会员IC卡设置"));
    MainLayout->addWidget(PageControl1);

    auto* readCard = new QShortcut(QKeySequence(Qt::Key_F12), this);
    // F12 works wherever the focus is inside this window, and does not fire for a focus outside
    // it.
    readCard->setContext(Qt::WidgetWithChildrenShortcut);
    connect(readCard, &QShortcut::activated, this, &TF_Member::ReadCardKey);

    // The filter is filled before the first RunQuery because PrepareQuery reads its index.
    fillTypeFilter();
    QueryTypes();
    RunQuery();
}

// Returns a page even when the settings box is not embedded, so the tab is there in either case.
QWidget* TF_Member::buildCardPage()
{
    auto* page = new QWidget(PageControl1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // One settings box at a time: none here while the menu's is open.
    if (!FindFormWidget(QStringLiteral("F_ic"))) {
        CardSettings = new TF_ic(page);
        CardSettings->Embed();
        layout->addWidget(CardSettings, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    layout->addStretch();
    return page;
}

// Reads a card into the search box of the page shown and queries that page if the read succeeded.
// On the other pages the key does nothing.
void TF_Member::ReadCardKey()
{
    // The search boxes of the list and the two journals take a card.
    switch (PageControl1->currentIndex()) {
    case 0:
        if (Read_IC(Edit1)) Requery();
        break;
    case 1:
        if (Read_IC(TopUpJournal->SearchBox())) TopUpJournal->RunQuery();
        break;
    case 2:
        if (Read_IC(PointsJournal->SearchBox())) PointsJournal->RunQuery();
        break;
    default:
        break;
    }
}

TF_Member::~TF_Member()
{
    // The grid outlives this window's members (its model is freed with the children): its row
    // changes must not reach the window any more.
    if (Grid) disconnect(Grid, nullptr, this, nullptr);
}

// Puts the search controls at positions 0 to 5 of the criteria bar, ahead of anything already in
// it.
void TF_Member::buildSearchBar()
{
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(100);
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用会员"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = DialogButton(this, "BitBtn1", QStringLiteral("查询"));
    int at = 0;
    CriteriaBar->insertWidget(at++, new QLabel(QStringLiteral("会员编号或姓名："), this));
    CriteriaBar->insertWidget(at++, Edit1);
    CriteriaBar->insertWidget(at++, new QLabel(QStringLiteral("会员类型："), this));
    CriteriaBar->insertWidget(at++, ComboBox1);
    CriteriaBar->insertWidget(at++, CheckBox1);
    CriteriaBar->insertWidget(at++, BitBtn1);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Requery(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Requery(); });
    // clicked here and activated below are sent for user actions, not for changes made by code.
    // Code that alters the filter must therefore call Requery itself when the list has to follow.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Requery(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { Requery(); });
}

QWidget* TF_Member::buildTypesPage()
{
    auto* page = new QWidget(PageControl1);
    auto* types = new QGroupBox(QStringLiteral("会员类型设置"), page);
    types->setObjectName(QStringLiteral("GroupBox1"));
    Button5 = DialogButton(types, "Button5", QStringLiteral("添加"));
    Button6 = DialogButton(types, "Button6", QStringLiteral("修改"));
    Button7 = DialogButton(types, "Button7", QStringLiteral("删除"));
    connect(Button5, &QPushButton::clicked, this, &TF_Member::TypeAddClick);
    connect(Button6, &QPushButton::clicked, this, &TF_Member::TypeEditClick);
    connect(Button7, &QPushButton::clicked, this, &TF_Member::TypeDeleteClick);
    TypeGrid = new DataGrid(types);
    TypeGrid->setObjectName(QStringLiteral("DBGridEh3"));
    TypeGrid->SetReadOnly(true);
    AddMemberTypeColumns(TypeGrid);
    TypeGrid->AddColumn(QStringLiteral("xx"), QStringLiteral("会员升级下限(元)"), 80, ColumnKind::Money).Hidden();
    TypeGrid->AddColumn(QStringLiteral("sx"), QStringLiteral("会员升级上限(元)"), 80, ColumnKind::Money).Hidden();
    // The model works on TypeQuery in place, so each Close or Open of the query has to be followed
    // by a Reload.
    m_typeModel = new TDataSetModel(&TypeQuery, this);
    TypeGrid->SetDataModel(m_typeModel);
    connect(TypeGrid, &DataGrid::rowActivated, this, &TF_Member::TypeEditClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button5);
    buttons->addWidget(Button6);
    buttons->addWidget(Button7);
    buttons->addStretch();
    auto* typesLayout = new QVBoxLayout(types);
    typesLayout->addLayout(buttons);
    typesLayout->addWidget(TypeGrid, 1);

    BonusRules = new BonusRulesPanel(page);
    auto* bonus = BonusRules;

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(types, 1);
    layout->addWidget(bonus, 1);
    return page;
}

// Rebuilds the filter and keeps the user's choice by its text, since the index may have shifted.
// If the names cannot be read, just the first entry remains and is chosen.
void TF_Member::fillTypeFilter()
{
    const QString current = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItem(kAllTypes);
    try {
        ComboBox1->addItems(MemberTypeStore::Names());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // findText gives -1 for a name that is gone, and on the first call for the empty text; qMax
    // turns that into 0, the entry for every type.
    ComboBox1->setCurrentIndex(qMax(0, ComboBox1->findText(current)));
}

void TF_Member::QueryTypes()
{
    if (Scheme) Scheme->QueryTypes();
    try {
        TypeQuery.Close();
        TypeQuery.SQL.Clear();
        TypeQuery.SQL.Add(MemberTypeStore::ListSQL());
        TypeQuery.Open();
    } catch (const EDatabaseError& e) {
        // After a failure the query is left closed, and the Reload below then clears the grid in
        // place of showing old rows.
        TypeQuery.Close();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    m_typeModel->Reload();
}

// Each parameter is bound under the same condition that is passed to ListSQL. The flags and the
// Param calls must stay in step, or the SQL and its parameters no longer match.
void TF_Member::PrepareQuery(TMyADOQuery& q)
{
    const QString text = Edit1->text().trimmed();
    // Index 0 is the entry for every type, so a real type starts at 1.
    const bool oneType = ComboBox1->currentIndex() > 0;
    q.SQL.Add(MemberStore::ListSQL(!text.isEmpty(), oneType, CheckBox1->isChecked()));
    if (!text.isEmpty()) q.Param(QStringLiteral("pat"), ContainsPattern(text));
    if (oneType) q.Param(QStringLiteral("type"), ComboBox1->currentText());
}

// Chooses the row after a query. A target that is not in the result, such as a member just deleted
// or filtered out, leaves row 0.
void TF_Member::AfterQuery()
{
    if (Query.IsEmpty()) return;
    int row = 0;
    // The member asked for, else the one that was current (a re-read after a change elsewhere).
    const QString target = m_locate.isEmpty() ? m_current : m_locate;
    // RecNo counts from 1 and grid rows from 0: a member found at RecNo 5 becomes row 4, and
    // SetRecNo below gets 5 again, so query and grid stand on the same record.
    if (!target.isEmpty() && Query.Locate(QStringLiteral("M_ID"), target)) row = Query.RecNo() - 1;
    Grid->SetCurrentSourceRow(row);
    Query.SetRecNo(row + 1);
}

// Without a current grid row it falls back to the query's own position, at least row 0. The
// visible row is turned into a raw index before reading, because the two can differ.
QString TF_Member::CurrentId() const
{
    if (!Query.Active() || Query.IsEmpty()) return {};
    int row = Grid->CurrentSourceRow();
    if (row < 0) row = qMax(0, Query.RecNo() - 1);
    const int raw = Query.VisibleToRaw(row);
    const int column = Query.FieldIndex("M_ID");
    return raw >= 0 && column >= 0 ? Query.RawValue(raw, column).toString() : QString();
}

void TF_Member::Requery(const QString& locateId)
{
    // m_locate holds for this one query. Once it is cleared, a re-read triggered by a data notice
    // goes back to m_current.
    m_locate = locateId;
    RunQuery();
    m_locate.clear();
}

// Takes ownership of the editor and frees it on return; having the window as parent alone would
// keep each dialog until the window goes.
void TF_Member::runEditor(TF_MemberBasic* editor)
{
    std::unique_ptr<TF_MemberBasic> owner(editor);
    // Sent for each member saved while the dialog stays open for the next one. That is why a
    // dialog closed without a final save needs no query below.
    connect(editor, &TF_MemberBasic::Saved, this, [this](const QString& id) { Requery(id); });
    connect(editor, &TF_MemberBasic::TypeAdded, this, [this](const QString& name) {
        QueryTypes();
        // Appending the name keeps the present filter choice, which a refill would have to
        // restore.
        ComboBox1->addItem(name);
    });
    if (editor->exec() != QDialog::Accepted) return;
    Requery(editor->MemberId());
}

void TF_Member::AddClick()
{
    if (!CheckRight(Right::Member_Add, this)) return;
    runEditor(new TF_MemberBasic(this));
}

void TF_Member::EditClick()
{
    const QString id = CurrentId();
    if (id.isEmpty() || !CheckRight(Right::Member_Edit, this)) return;
    auto editor = std::make_unique<TF_MemberBasic>(this);
    // EditMember returns false when the member cannot be loaded. The editor is then freed here;
    // otherwise release hands it to runEditor, which frees it.
    if (!Tried(this, [&] { return editor->EditMember(id); })) return;
    runEditor(editor.release());
}

void TF_Member::DeleteClick()
{
    const QString id = CurrentId();
    if (id.isEmpty() || !CheckRight(Right::Member_Delete, this)) return;
    const bool deleted = AskAndDelete(
        this,
        [&]() -> std::optional<QString> {
            // A returned text is the reason for refusing; nullopt lets the deletion go ahead.
            if (MemberStore::HasCounterBusiness(id)) return QStringLiteral("该会员已经发生过业务，不能删除！");
            return std::nullopt;
        },
        QStringLiteral("是否要删除该会员信息?"), [&] { return MemberStore::Delete(id); });
    if (deleted) AnnounceDataChange(DataKind::Members, id); // the list re-reads on the notice
}

void TF_Member::ExportMembers()
{
    if (!CheckRight(Right::Member_ImportExportPrint, this)) return;
    // With no open query or no rows there is nothing to export, so the command ends without a
    // message.
    if (!Query.Active() || Query.IsEmpty()) return;
    ExportClick();
}

void TF_Member::ImportClick()
{
    if (!CheckRight(Right::Member_ImportExportPrint, this)) return;
    TF_M_InputMerber_New dialog(this);
    dialog.exec();
}

void TF_Member::PrintMembers()
{
    if (!CheckRight(Right::Member_ImportExportPrint, this)) return;
    PrintClick();
}

void TF_Member::TopUpClick()
{
    const QString id = CurrentId();
    if (id.isEmpty() || !CheckRight(Right::Member_StoredValue, this)) return;
    // Returning to the same number keeps the user on the member whose balance has just changed.
    if (RunTopUp(this, id)) Requery(id);
}

void TF_Member::PointsClick(bool increase)
{
    const QString id = CurrentId();
    if (id.isEmpty() || !CheckRight(Right::Member_Points, this)) return;
    if (RunPointsChange(this, id, increase)) Requery(id);
}

void TF_Member::CardChangeClick()
{
    const QString id = CurrentId();
    if (id.isEmpty() || !CheckRight(Right::Member_CardChange, this)) return;
    TF_M_Change dialog(this);
    if (!Tried(this, [&] { return dialog.LoadMember(id); })) return;
    if (dialog.exec() != QDialog::Accepted) return;
    // The change gives the member another number, so the list has to look for the new one; the old
    // id would not be found.
    Requery(dialog.NewId());
}

// An open grid without a current row counts as standing on its first row; -1 is kept for no rows
// at all.
int TF_Member::currentTypeRow() const
{
    if (!TypeQuery.Active() || TypeQuery.IsEmpty()) return -1;
    return qMax(0, TypeGrid->CurrentSourceRow());
}

// row is a visible row and is mapped to the raw record first. Call it with a row from
// currentTypeRow that is not -1.
QVariant TF_Member::typeValue(int row, const char* field) const
{
    return TypeQuery.RawValue(TypeQuery.VisibleToRaw(row), TypeQuery.FieldIndex(field));
}

void TF_Member::TypeAddClick()
{
    if (!CheckRight(Right::Member_Types, this)) return;
    TF_M_TypeBasic editor(this);
    if (editor.exec() != QDialog::Accepted) return;
    QueryTypes();
    ComboBox1->addItem(editor.SavedName());
}

void TF_Member::TypeEditClick()
{
    const int row = currentTypeRow();
    if (row < 0 || !CheckRight(Right::Member_Types, this)) return;
    const int id = typeValue(row, "id").toInt();
    TF_M_TypeBasic editor(this);
    if (!Tried(this, [&] { return editor.EditType(id); })) return;
    if (editor.exec() != QDialog::Accepted) return;
    QueryTypes();
    // The reload may lose the grid's position, so it is put back by row number.
    TypeGrid->SetCurrentSourceRow(row);
    if (editor.SavedName() != editor.OldName()) {
        const int old = ComboBox1->findText(editor.OldName());
        // The choice must be noted before removeItem, which moves the current index by itself.
        // With entries all, A, B and A chosen, renaming A to C gives all, B, C, and index 2 is
        // then chosen.
        const bool wasChosen = old >= 0 && old == ComboBox1->currentIndex();
        // Tests for more than 0, which leaves out both -1 for not found and the first entry.
        if (old > 0) ComboBox1->removeItem(old);
        ComboBox1->addItem(editor.SavedName());
        if (wasChosen) ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
        // setCurrentIndex does not send activated, so the list is queried here to follow the new
        // type name.
        Requery(CurrentId());
    }
}

void TF_Member::TypeDeleteClick()
{
    const int row = currentTypeRow();
    if (row < 0 || !CheckRight(Right::Member_Types, this)) return;
    const int id = typeValue(row, "id").toInt();
    // The name is read before the deletion, because the filter entry is found by name and the row
    // is gone afterwards.
    const QString name = typeValue(row, "M_T_Name").toString();
    if (!AskAndDelete(
            this, [&] { return MemberTypeStore::DeleteRefusal(id); }, QStringLiteral("是否要删除该会员类型?"),
            [&] { return MemberTypeStore::Delete(id); }))
        return;
    const int item = ComboBox1->findText(name);
    if (item > 0) {
        // Moves a filter set to the deleted type to the first entry, before removeItem could pick
        // a neighbouring type.
        if (ComboBox1->currentIndex() == item) ComboBox1->setCurrentIndex(0);
        ComboBox1->removeItem(item);
    }
    QueryTypes();
}

void TF_Member::ShowGridMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GridMenu"));
    FillGridMenu(&menu);
    menu.exec(globalPos);
}

// The entries are added without looking at rights; each member command checks its own right when
// it runs, just as it does from the toolbar.
void TF_Member::FillGridMenu(QMenu* menu)
{
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(Grid); });
    menu->addAction(QStringLiteral("添加会员"), this, [this] { AddClick(); });
    menu->addAction(QStringLiteral("修改会员"), this, [this] { EditClick(); });
    menu->addAction(QStringLiteral("删除会员"), this, [this] { DeleteClick(); });
    menu->addAction(QStringLiteral("会员交费"), this, [this] { TopUpClick(); });
    menu->addAction(QStringLiteral("会员换卡"), this, [this] { CardChangeClick(); });
    menu->addAction(QStringLiteral("积分增加"), this, [this] { PointsClick(true); });
    menu->addAction(QStringLiteral("积分减少"), this, [this] { PointsClick(false); });
    menu->addAction(QStringLiteral("导出会员"), this, [this] { ExportMembers(); });
    menu->addAction(QStringLiteral("导入会员"), this, [this] { ImportClick(); });
    menu->addAction(QStringLiteral("打    印"), this, [this] { PrintMembers(); });
}

void TF_Member::FormClose()
{
    TypeQuery.Close();
    // Lets the model drop its rows once the query is closed, before the base does its own closing.
    m_typeModel->Reload();
    ListWindow::FormClose();
}
