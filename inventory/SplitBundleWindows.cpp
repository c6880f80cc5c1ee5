/*
 * Builds and runs the window that turns one goods into several or several into one; the kind given
 * at construction picks captions, columns, pick functions and posting. A search fills a pick list,
 * and the chosen row becomes either the lead goods, held in the m_lead members, or a line staged
 * in the database under the sheet's number. LoadLines shows the staged lines again after each
 * change, with totals for m_quantity. PostClick checks the input, hands a copy of it to a posting
 * object, saves the recipe if wanted and starts the next sheet. The number must exist before lines
 * are loaded or staged.
 */
#include "inventory/SplitBundleWindows.h"

#include "appkit/WaitCursor.h"
#include "appkit/dialogs/LotDialogs.h"
#include "core/Kinds.h"
#include "core/db/DataSetModel.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "inventory/SplitBundlePosting.h"
#include "inventory/TF_cfsl.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using inventory::RecipeKind;

namespace {

// Qt reports the main key as Key_Return and the keypad's as Key_Enter; both count.
bool IsEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

QString SettingsFile()
{
    return AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni));
}

QLabel* Caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// The minimum width holds the label's place in the grid while it has no text.
QLabel* Value(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(80);
    return l;
}

const QString kFindHint = QStringLiteral("可以输入药品编号、名称、名称简码、条码查询");

} // namespace

// ---- Pick list --------------------------------------------------------------------------------

TConversionPickList::TConversionPickList(const QString& name, QWidget* parent) : QFrame(parent)
{
    // The frame serves lead and lines alike; its name prefixes the children's object names, which
    // keeps the two lists apart.
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    Grid = new DataGrid(this);
    Grid->setObjectName(name + QStringLiteral("Grid"));
    Grid->SetReadOnly(true);
    Grid->SetRowSelect(true);
    ChooseButton = new QPushButton(QStringLiteral("选中"), this);
    ChooseButton->setObjectName(name + QStringLiteral("Choose"));
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(name + QStringLiteral("Cancel"));
    // In a dialog Qt lets an auto-default button take Enter; switching it off leaves the key to
    // the grid and the boxes.
    for (QPushButton* b : {ChooseButton, CancelButton})
        b->setAutoDefault(false);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    col->addWidget(Grid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ChooseButton);
    row->addWidget(CancelButton);
    col->addLayout(row);
    // The model works on Data through its address, so reopening Data must be followed by Reload,
    // as Fill does.
    m_model = new TDataSetModel(&Data, this);
    Grid->SetDataModel(m_model);
    // The signal carries no row: the receiver calls ToCurrent and reads Data. The list stays open
    // here, so a refused pick can be followed by another; the window hides it once the pick holds.
    connect(Grid, &DataGrid::rowActivated, this, [this] { emit chosen(); });
    connect(ChooseButton, &QPushButton::clicked, this, [this] { emit chosen(); });
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::hide);
    // Starts hidden; Find shows it when a search has more than one match.
    hide();
}

void TConversionPickList::Fill(const QString& proc, const QString& warehouse, const QString& text)
{
    // Kept so that typing in the search box can refill the list from the same function through
    // Proc().
    m_proc = proc;
    Data.Close();
    Data.SQL.Clear();
    // proc is one of the two pick-list functions named by the window, never typed text.
    Data.SQL.Add(QStringLiteral("select * from %1(:w, :t)").arg(proc));
    Data.Param(QStringLiteral("w"), warehouse).Param(QStringLiteral("t"), text.trimmed());
    Data.Open();
    m_model->Reload();
    // Marks the first match, so choosing without moving takes row 0. An empty result has no row to
    // mark.
    if (Data.RecordCount() > 0) Grid->SetCurrentSourceRow(0);
}

// Moves Data to the row marked in the grid. Grid rows count from 0 and record numbers from 1: row
// 2 becomes record 3, and no marked row (-1) becomes record 1. Returns false when there is nothing
// to choose.
bool TConversionPickList::ToCurrent()
{
    if (Data.RecordCount() == 0) return false;
    const int r = Grid->CurrentSourceRow();
    Data.SetRecNo(r < 0 ? 1 : r + 1);
    return true;
}

// ---- The window -------------------------------------------------------------------------------

TConversionWindow::TConversionWindow(RecipeKind kind, QWidget* parent)
    : TDockForm(kind == RecipeKind::Split ? QStringLiteral("F_KC_Cf") : QStringLiteral("F_KC_Kb"),
                kind == RecipeKind::Split ? QStringLiteral("药品拆分") : QStringLiteral("药品捆绑"), parent),
      Kind(kind),
      m_sheet([kind] {
          // Reads the constructor's parameter, not the member Kind, so the result does not depend
          // on the order in which members are initialised.
          docs::SheetKind k;
          k.prefix = kind == RecipeKind::Split ? DocPrefix::Split : DocPrefix::Bundle;
          // The number is counted under the movement of the lead goods: out for a split's source,
          // in for a bundle's product.
          k.numberKind = int(kind == RecipeKind::Split ? StockMovementKind::SplitOut : StockMovementKind::BundleIn);
          k.numbering = kind == RecipeKind::Split ? &inventory::NextSplitNo : &inventory::NextBundleNo;
          return k;
      }())
{
    const bool split = Split();
    auto* main = new QVBoxLayout(this);

    // Heading: the caption and the number.
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    heading->addWidget(title);
    heading->addStretch();
    NumberLabel = Value("NumberLabel", this);
    heading->addWidget(NumberLabel);
    main->addLayout(heading);

    // The lead goods.
    GroupBox1 = new QGroupBox(split ? QStringLiteral("选择要拆分的药品") : QStringLiteral("选择捆绑成的药品"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QGridLayout(GroupBox1);
    AdvEdit1 = new QLineEdit(GroupBox1);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(kFindHint);
    AdvEdit1->setPlaceholderText(kFindHint);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("查找商品"));
    AdvEdit2 = new QLineEdit(QStringLiteral("1"), GroupBox1);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    // The upper bound still fits an int. 0 and an empty box can be typed, so QuantityLeft has to
    // refuse them.
    AdvEdit2->setValidator(new QIntValidator(0, 999999999, AdvEdit2));
    // This box holds the lead's warehouse in both kinds: the source leaves it, the product enters
    // it. AdvComboBox2 is the warehouse of the lines.
    AdvComboBox1 = new QComboBox(GroupBox1);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    g1->addWidget(Caption(QStringLiteral("药品编码："), GroupBox1), 0, 0);
    g1->addWidget(AdvEdit1, 0, 1);
    g1->addWidget(SpeedButton1, 0, 2);
    g1->addWidget(Caption(split ? QStringLiteral("拆分数量：") : QStringLiteral("捆绑数量："), GroupBox1), 0, 3);
    g1->addWidget(AdvEdit2, 0, 4);
    g1->addWidget(Caption(split ? QStringLiteral("拆分仓库：") : QStringLiteral("存放仓库："), GroupBox1), 0, 5);
    g1->addWidget(AdvComboBox1, 0, 6);
    auto* note = new QLabel(split ? QStringLiteral("拆分数量是要用多少药品来拆分")
                                  : QStringLiteral("捆绑数量是打算捆绑成多少个药品"),
                            GroupBox1);
    note->setObjectName(QStringLiteral("NoteLabel"));
    g1->addWidget(note, 1, 0, 1, 7);
    NameLabel = Value("NameLabel", GroupBox1);
    UnitLabel = Value("UnitLabel", GroupBox1);
    TypeLabel = Value("TypeLabel", GroupBox1);
    StockLabel = Value("StockLabel", GroupBox1);
    PriceLabel = Value("PriceLabel", GroupBox1);
    QList<QPair<QString, QLabel*>> info{{QStringLiteral("药品名称："), NameLabel},
                                        {QStringLiteral("单位："), UnitLabel},
                                        {QStringLiteral("药品规格："), TypeLabel},
                                        {QStringLiteral("库存数量："), StockLabel},
                                        {QStringLiteral("销售单价："), PriceLabel}};
    // These three labels exist for a split only; other code must test Split() or the pointer
    // before using them, as PickLead and ForgetLead do.
    if (split) {
        AddressLabel = Value("AddressLabel", GroupBox1);
        BatchLabel = Value("BatchLabel", GroupBox1);
        ExpiryLabel = Value("ExpiryLabel", GroupBox1);
        info << qMakePair(QStringLiteral("生产厂商："), AddressLabel) << qMakePair(QStringLiteral("批号："), BatchLabel)
             << qMakePair(QStringLiteral("有效期至："), ExpiryLabel);
    }
    // Four caption and value pairs fill a row, starting at grid row 2 under the note. The sixth
    // pair (i = 5) lands in row 3, columns 2 and 3.
    for (int i = 0; i < info.size(); ++i) {
        g1->addWidget(Caption(info[i].first, GroupBox1), 2 + i / 4, (i % 4) * 2);
        g1->addWidget(info[i].second, 2 + i / 4, (i % 4) * 2 + 1);
    }
    main->addWidget(GroupBox1);
    LeadList = new TConversionPickList(QStringLiteral("LeadList"), this);
    main->addWidget(LeadList, 1);

    // The line goods.
    GroupBox2 = new QGroupBox(split ? QStringLiteral("选择拆分成的药品") : QStringLiteral("选择要捆绑的药品"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QVBoxLayout(GroupBox2);
    auto* bar = new QHBoxLayout;
    AdvEdit3 = new QLineEdit(GroupBox2);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    AdvEdit3->setToolTip(kFindHint);
    AdvEdit3->setPlaceholderText(kFindHint);
    SpeedButton2 = new QToolButton(GroupBox2);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    SpeedButton2->setToolTip(QStringLiteral("查找商品"));
    AdvComboBox2 = new QComboBox(GroupBox2);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    SpeedButton3 = new QToolButton(GroupBox2);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("修改药品"));
    SpeedButton4 = new QToolButton(GroupBox2);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("删除药品"));
    bar->addWidget(Caption(QStringLiteral("药品编码："), GroupBox2));
    bar->addWidget(AdvEdit3, 1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(Caption(split ? QStringLiteral("存放仓库：") : QStringLiteral("捆绑仓库："), GroupBox2));
    bar->addWidget(AdvComboBox2);
    bar->addWidget(SpeedButton3);
    bar->addWidget(SpeedButton4);
    g2->addLayout(bar);
    DBGridEh1 = new DataGrid(GroupBox2);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetRowSelect(true);
    DBGridEh1->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    // Both kinds show sl, the factor, and zsl, the total. zsl comes with the query of OpenLines
    // and is not computed in the grid, so a new quantity shows only after LoadLines.
    if (split) {
        DBGridEh1->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
        DBGridEh1->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
        DBGridEh1->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
        DBGridEh1->AddColumn(QStringLiteral("sl"), QStringLiteral("拆分系数"), 70, ColumnKind::Number).Decimals(3);
        DBGridEh1->AddColumn(QStringLiteral("zsl"), QStringLiteral("拆分总数"), 70, ColumnKind::Number)
            .Decimals(3)
            .FooterSum();
    } else {
        DBGridEh1->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
        DBGridEh1->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
        DBGridEh1->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
        DBGridEh1->AddColumn(QStringLiteral("sl"), QStringLiteral("捆绑系数"), 70, ColumnKind::Number).Decimals(3);
        DBGridEh1->AddColumn(QStringLiteral("zsl"), QStringLiteral("所需数量"), 70, ColumnKind::Number)
            .Decimals(3)
            .FooterSum();
    }
    // Bound once to m_lines; LoadLines reopens the query and reloads this model.
    m_linesModel = new TDataSetModel(&m_lines, this);
    DBGridEh1->SetDataModel(m_linesModel);
    g2->addWidget(DBGridEh1, 1);
    main->addWidget(GroupBox2, 2);
    LineList = new TConversionPickList(QStringLiteral("LineList"), this);
    main->addWidget(LineList, 1);

    // The pick lists' columns.
    auto goodsColumns = [](DataGrid* g, bool codeAsGoods, bool address) {
        // The first flag changes captions only; the field names stay the same for both wordings,
        // as the pick code reads them by name.
        g->AddColumn(QStringLiteral("P_ID"), codeAsGoods ? QStringLiteral("商品编码") : QStringLiteral("药品编码"), 90);
        g->AddColumn(QStringLiteral("P_Name"), codeAsGoods ? QStringLiteral("商品名称") : QStringLiteral("药品名称"), 150);
        g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
        g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
        if (address) g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
        g->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("销售价格"), 70, ColumnKind::Money);
        g->AddColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 70, ColumnKind::Number);
    };
    // Batch and expiry columns go to the list of the goods that leave stock: the lead list of a
    // split, the line list of a bundle. These are the lists filled from p_SelectCFsp.
    if (split) {
        goodsColumns(LeadList->Grid, false, true);
        LeadList->Grid->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
        LeadList->Grid->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期至"), 90);
        goodsColumns(LineList->Grid, false, true);
    } else {
        goodsColumns(LeadList->Grid, false, false);
        goodsColumns(LineList->Grid, true, false);
        LineList->Grid->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
        LineList->Grid->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    }

    // Buttons.
    auto* buttons = new QHBoxLayout;
    CheckBox2 = new QCheckBox(split ? QStringLiteral("自动保存拆分关系和拆分系数")
                                    : QStringLiteral("自动保存捆绑关系和捆绑系数"),
                              this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = new QPushButton(split ? QStringLiteral("拆分(F5)") : QStringLiteral("捆绑(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    buttons->addWidget(CheckBox2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    main->addLayout(buttons);

    // Behaviour.
    connect(SpeedButton1, &QToolButton::clicked, this, &TConversionWindow::FindLead);
    connect(SpeedButton2, &QToolButton::clicked, this, &TConversionWindow::FindLine);
    connect(SpeedButton3, &QToolButton::clicked, this, &TConversionWindow::EditLineClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TConversionWindow::DeleteLineClick);
    connect(Button1, &QPushButton::clicked, this, &TConversionWindow::PostClick);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    connect(LeadList, &TConversionPickList::chosen, this, &TConversionWindow::PickLead);
    connect(LineList, &TConversionPickList::chosen, this, &TConversionWindow::PickLine);
    // In a bundle, activating a line does nothing; its factor is changed with SpeedButton3.
    if (split) connect(DBGridEh1, &DataGrid::rowActivated, this, [this] { EditLineClick(); });
    // While a list is shown, the text refills it.
    connect(AdvEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (LeadList->isVisible()) LeadList->Fill(LeadList->Proc(), AdvComboBox1->currentText(), t);
    });
    connect(AdvEdit3, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (LineList->isVisible()) LineList->Fill(LineList->Proc(), AdvComboBox2->currentText(), t);
    });
    // The filter sees these boxes' keys and focus changes before they do; eventFilter turns Enter
    // into a search or a quantity check.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvEdit2),
                       static_cast<QWidget*>(AdvEdit3)})
        w->installEventFilter(this);

    // Opening: the recipe box, the warehouses, the number, the lines.
    CheckBox2->setChecked(IniFile(SettingsFile()).ReadBool(objectName(), QStringLiteral("CheckBox2"), true));
    connect(CheckBox2, &QCheckBox::toggled, this,
            [this](bool on) { IniFile(SettingsFile()).WriteBool(objectName(), QStringLiteral("CheckBox2"), on); });
    // An operator without warehouses gets index -1 and thus an empty text, which PostClick
    // refuses.
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2}) {
        box->addItems(UserWareList);
        box->setCurrentIndex(UserWareList.isEmpty() ? -1 : 0);
    }
    // A database failure here is reported, but the window still opens. Start comes first because
    // LoadLines asks for the lines of the number it sets.
    try {
        m_sheet.Start(QDate::currentDate());
        NumberLabel->setText(m_sheet.Number());
        LoadLines();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    AdvEdit1->setFocus();
}

TConversionWindow::~TConversionWindow() = default;

// A closed query counts as no lines, so the callers need no check of their own before the first
// load or after a failed one.
int TConversionWindow::LineCount() const
{
    return m_lines.Active() ? m_lines.RecordCount() : 0;
}

// Goods that leave stock are looked up with p_SelectCFsp, goods that arrive with p_SelectCFsp1.
// The lead leaves in a split and arrives in a bundle, so LineProc returns the opposite function.
QString TConversionWindow::LeadProc() const
{
    return Split() ? QStringLiteral("p_SelectCFsp") : QStringLiteral("p_SelectCFsp1");
}

QString TConversionWindow::LineProc() const
{
    return Split() ? QStringLiteral("p_SelectCFsp1") : QStringLiteral("p_SelectCFsp");
}

// Reopens the staged lines for the accepted m_quantity, not for the text in the box, and keeps the
// marked row where it can. After deleting the last of 5 rows, row 4 is bounded to 3.
void TConversionWindow::LoadLines()
{
    const int keep = DBGridEh1->CurrentSourceRow();
    inventory::OpenLines(m_lines, m_sheet.Number(), m_quantity);
    m_linesModel->Reload();
    // The test for rows is needed: with none, the upper bound would be -1, below the lower one,
    // which qBound does not allow.
    if (m_lines.RecordCount() > 0) DBGridEh1->SetCurrentSourceRow(qBound(0, keep, m_lines.RecordCount() - 1));
}

// The focus moves only after the message is closed. The result is a constant false; the callers
// here drop it.
bool TConversionWindow::Refuse(const QString& text, QWidget* focus)
{
    MsgBox::Info(text, QStringLiteral("系统信息"), this);
    if (focus) focus->setFocus();
    return false;
}

// Runs one search and acts on the number of matches: none puts the cursor back in the box, one is
// picked at once, several are shown for choosing.
void TConversionWindow::Find(TConversionPickList* list, QLineEdit* box, const QString& proc, QComboBox* warehouse,
                             bool lead)
{
    try {
        list->Fill(proc, warehouse->currentText(), box->text());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    const int n = list->Data.RecordCount();
    if (n == 0) {
        list->hide();
        box->setFocus();
        return;
    }
    if (n == 1) {
        // Hidden before the pick, because PickLead and PickLine take a visible list as a sign to
        // use the grid's marked row. A hidden one leaves Data where First puts it.
        list->hide();
        list->Data.First();
        lead ? PickLead() : PickLine();
        return;
    }
    list->show();
    // The table view inside the grid gets the focus, so the arrow keys move through the matches at
    // once.
    list->Grid->View()->setFocus();
}

void TConversionWindow::FindLead()
{
    Find(LeadList, AdvEdit1, LeadProc(), AdvComboBox1, true);
}

void TConversionWindow::FindLine()
{
    Find(LineList, AdvEdit3, LineProc(), AdvComboBox2, false);
}

// Makes the chosen row the lead goods. The checks and the recipe call come before any m_lead
// member changes, so a refusal or a database error leaves the former lead in place.
void TConversionWindow::PickLead()
{
    TConversionPickList* list = LeadList;
    if (list->isVisible() && !list->ToCurrent()) return;
    const TMyADOQuery& row = list->Data;
    if (row.RecordCount() == 0) return;
    // A split may draw on one lot and is measured by what that lot holds; a bundle's product
    // arrives, so its warehouse stock is only shown.
    const Currency available = Split() ? inventory::PickedQuantity(row) : row.FieldByName("Part_SL").AsCurrency();
    // A product with no stock is a normal lead for a bundle, hence the check for a split alone.
    if (Split()) {
        const QString refusal = inventory::SourcePickRefusal(available);
        if (!refusal.isEmpty()) {
            // An open list keeps the focus for another choice; after a direct single match the
            // cursor returns to the search box.
            Refuse(refusal, list->isVisible() ? static_cast<QWidget*>(list->Grid->View()) : AdvEdit1);
            return;
        }
    }
    const QString pId = row.FieldByName("P_ID").AsString();
    try {
        // Works on the staged lines of the current number, which is why LoadLines has to follow
        // below.
        inventory::OpenRecipe(pId, m_sheet.Number(), CurrentUserName, Kind);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    list->hide();
    m_lead = pId;
    m_leadStock = available;
    m_leadCost = row.FieldByName("Part_CB").AsCurrency();
    // Lot, batch and expiry go into the SplitOrder on posting. A bundle takes its product from no
    // lot, so they stay 0 and empty.
    m_leadLot = Split() ? row.FieldByName("Auto_ID").AsInteger() : 0;
    m_leadBatch = Split() ? row.FieldByName("ph").AsString() : QString();
    m_leadExpiry = Split() ? row.FieldByName("Useful_Life").AsString() : QString();
    AdvEdit1->setText(pId);
    NameLabel->setText(row.FieldByName("P_Name").AsString());
    UnitLabel->setText(row.FieldByName("P_Unit").AsString());
    // A bundle shows brand and type together, joined by a space.
    TypeLabel->setText(Split() ? row.FieldByName("P_Type").AsString()
                               : row.FieldByName("P_Brand").AsString() + QLatin1Char(' ') +
                                     row.FieldByName("P_Type").AsString());
    StockLabel->setText(docs::PlainNumber(available));
    PriceLabel->setText(row.FieldByName("P_RetailPrice").AsCurrency().ToString(2));
    if (Split()) {
        AddressLabel->setText(row.FieldByName("P_Address").AsString());
        BatchLabel->setText(m_leadBatch);
        ExpiryLabel->setText(m_leadExpiry);
    }
    LoadLines();
    AdvEdit2->setFocus();
    // Selected, so that typing replaces the old quantity.
    AdvEdit2->selectAll();
}

// Stages the chosen row as a line once the factor dialog is accepted. Cancelling it stages nothing
// and leaves a visible list open for another choice.
void TConversionWindow::PickLine()
{
    TConversionPickList* list = LineList;
    if (list->isVisible() && !list->ToCurrent()) return;
    const TMyADOQuery& row = list->Data;
    if (row.RecordCount() == 0) return;
    const QString pId = row.FieldByName("P_ID").AsString();
    // Without a lead there is nothing to compare with yet, so lines may be picked first.
    if (!m_lead.isEmpty() && pId == m_lead) {
        Refuse(inventory::SameGoodsRefusal(Kind), AdvEdit3);
        return;
    }
    TF_cfsl dialog(Kind, this);
    dialog.SetGoods(pId, row.FieldByName("P_Name").AsString(), row.FieldByName("P_Type").AsString(),
                    row.FieldByName("P_Address").AsString());
    const Currency shown = inventory::PickedQuantity(row);
    // The stock is given to the dialog for a bundle's component, which leaves stock. A split
    // result arrives, so its stock sets no limit.
    if (!Split()) dialog.Stock = shown;
    if (dialog.exec() != QDialog::Accepted) return;
    try {
        if (Split()) {
            inventory::StageSplitLine(m_sheet.Number(), CurrentUserName, pId, dialog.Factor());
        } else {
            inventory::ComponentPick p;
            p.P_ID = pId;
            p.cost = row.FieldByName("Part_CB").AsCurrency();
            p.shown = shown;
            p.usefulLife = row.FieldByName("Useful_Life").AsString();
            p.ph = row.FieldByName("ph").AsString();
            // The lot is staged with the line, so each picked batch of a component becomes a line
            // of its own lot; 0 stands for no lot.
            p.lotId = row.FieldByName("Auto_ID").AsInteger();
            inventory::StageBundleLine(m_sheet.Number(), CurrentUserName, p, dialog.Factor());
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    list->hide();
    LoadLines();
    // LoadLines keeps the former row marked; the new line is the last in staging order, so it is
    // marked here instead.
    DBGridEh1->SetCurrentSourceRow(m_lines.RecordCount() - 1);
    AdvEdit3->setFocus();
    AdvEdit3->selectAll();
}

void TConversionWindow::EditLineClick()
{
    if (LineCount() == 0) return;
    const int r = DBGridEh1->CurrentSourceRow();
    // The same step from grid row to record number as in ToCurrent: the fields below are read from
    // this record.
    m_lines.SetRecNo(r < 0 ? 1 : r + 1);
    TF_cfsl dialog(Kind, this);
    dialog.SetGoods(m_lines.FieldByName("P_ID").AsString(), m_lines.FieldByName("P_Name").AsString(),
                    m_lines.FieldByName("P_Type").AsString(), m_lines.FieldByName("P_Address").AsString());
    dialog.SetFactor(m_lines.FieldByName("sl").AsCurrency());
    // A line loaded from a recipe knows no stock.
    if (!Split() && !m_lines.FieldByName("Part_SL").IsNull()) dialog.Stock = m_lines.FieldByName("Part_SL").AsCurrency();
    // Read before the dialog runs its own event loop, so the change goes to the line shown in it
    // wherever m_lines stands afterwards.
    const int autoId = m_lines.FieldByName("Auto_ID").AsInteger();
    if (dialog.exec() != QDialog::Accepted) return;
    try {
        inventory::ChangeFactor(autoId, dialog.Factor());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    LoadLines();
}

void TConversionWindow::DeleteLineClick()
{
    if (LineCount() == 0) return;
    const int r = DBGridEh1->CurrentSourceRow();
    m_lines.SetRecNo(r < 0 ? 1 : r + 1);
    // Taken before the question for the same reason as in EditLineClick: the answer applies to the
    // line marked when it was asked.
    const int autoId = m_lines.FieldByName("Auto_ID").AsInteger();
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该商品信息?"), QStringLiteral("系统提示"), this)) return;
    try {
        inventory::DeleteLine(autoId);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    LoadLines();
}

// Accepts the typed quantity into m_quantity or puts the last accepted one back, and tells the
// caller which. With 3 accepted and 0 typed, the operator sees the refusal and the box returns to
// 3.
bool TConversionWindow::QuantityLeft()
{
    bool ok = false;
    const int q = AdvEdit2->text().trimmed().toInt(&ok);
    // Text that is no whole number counts as 0 and gets the same refusal.
    QString refusal = inventory::QuantityRefusal(Kind, ok ? q : 0);
    // Compares with the stock noted when the source was picked; it is not read again here. A
    // bundle's components are not checked at this point.
    if (refusal.isEmpty() && Split() && !m_lead.isEmpty()) refusal = inventory::SplitQuantityRefusal(q, m_leadStock);
    if (!refusal.isEmpty()) {
        // The message takes the focus from the box; the flag keeps eventFilter from queueing
        // another check for that.
        m_checkingQuantity = true;
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        AdvEdit2->setText(QString::number(m_quantity));
        AdvEdit2->setFocus();
        AdvEdit2->selectAll();
        m_checkingQuantity = false;
        return false;
    }
    // The totals depend on the quantity, so m_quantity is set before the reload. An unchanged
    // quantity saves the query.
    const bool changed = q != m_quantity;
    m_quantity = q;
    if (changed && LineCount() > 0) LoadLines();
    return true;
}

// Clears the lead in memory and on screen; number and staged lines are NextSplit's part.
void TConversionWindow::ForgetLead()
{
    m_lead.clear();
    m_leadStock = Currency();
    m_leadCost = Currency();
    m_leadLot = 0;
    m_leadBatch.clear();
    m_leadExpiry.clear();
    AdvEdit1->clear();
    // For a bundle the last three pointers have no label behind them.
    for (QLabel* l : {NameLabel, UnitLabel, TypeLabel, StockLabel, PriceLabel, AddressLabel, BatchLabel, ExpiryLabel})
        if (l) l->clear();
    // Member and box change together, so the next QuantityLeft finds no difference.
    m_quantity = 1;
    AdvEdit2->setText(QStringLiteral("1"));
}

// Starts an empty sheet after a posting, for bundles as well. ForgetLead runs first so that the
// lines of the new number load with quantity 1.
void TConversionWindow::NextSplit()
{
    ForgetLead();
    try {
        m_sheet.NextSheet(QDate::currentDate(), true);
        NumberLabel->setText(m_sheet.Number());
        LoadLines();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    AdvEdit1->setFocus();
}

// Checks, posts and moves on to the next sheet. Any return before the end keeps number, lead and
// lines, so the operator can correct the input and post again.
void TConversionWindow::PostClick()
{
    // F5 calls this directly, so a disabled button alone would not stop a second start while the
    // cost dialog handles events during a posting.
    if (!Button1->isEnabled()) return; // a posting is running
    // F5 leaves the cursor in the quantity box, so a number typed there may not have been checked
    // yet.
    if (!QuantityLeft()) return;
    // Lead warehouse first, line warehouse second; the messages below name them according to the
    // kind.
    const QString first = AdvComboBox1->currentText();
    const QString second = AdvComboBox2->currentText();
    if (Split()) {
        if (first.isEmpty()) return void(Refuse(QStringLiteral("请选择拆分仓库！"), AdvComboBox1));
        if (second.isEmpty()) return void(Refuse(QStringLiteral("请选择存放仓库！"), AdvComboBox2));
        if (m_lead.isEmpty()) return void(Refuse(QStringLiteral("请选择要拆分的药品！"), AdvEdit1));
        if (LineCount() == 0) return void(Refuse(QStringLiteral("请选择拆分成的药品！"), AdvEdit3));
    } else {
        if (first.isEmpty()) return void(Refuse(QStringLiteral("请选择存放仓库！"), AdvComboBox1));
        if (second.isEmpty()) return void(Refuse(QStringLiteral("请选择捆绑仓库！"), AdvComboBox2));
        if (m_lead.isEmpty()) return void(Refuse(QStringLiteral("请选择捆绑成的药品！"), AdvEdit1));
        if (LineCount() == 0) return void(Refuse(QStringLiteral("请选择要捆绑的药品！"), AdvEdit3));
    }

    std::unique_ptr<docs::DocumentPosting> posting;
    // The orders are filled by position: the two warehouses are neighbouring strings, and swapping
    // them would still compile. For a split they are the split and the storage warehouse, for a
    // bundle the storage and the bundle warehouse.
    if (Split())
        posting = std::make_unique<inventory::SplitPosting>(inventory::SplitOrder{
            m_sheet.Number(), QDate::currentDate(), first, second, m_lead, m_quantity, m_leadLot, m_leadBatch,
            m_leadExpiry});
    else
        posting = std::make_unique<inventory::BundlePosting>(
            inventory::BundleOrder{m_sheet.Number(), QDate::currentDate(), first, second, m_lead, m_quantity});
    posting->SetManualCostCallback([this](const docs::ManualCostRequest& r) {
        // Lays an arrow over the wait cursor while the operator types a cost. Override cursors
        // form a stack, so the restore below must match this call to bring the wait cursor back.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const std::optional<Currency> cost = TF_Cbj::Ask(r.P_ID, r.P_Name, r.P_Unit, r.P_Type, r.preset, this);
        QApplication::restoreOverrideCursor();
        return cost;
    });
    docs::PostingOutcome out;
    {
        // The block ends the wait cursor before any message about the outcome appears.
        WaitCursor wait;
        // Also the mark that the test at the top of this method looks at.
        Button1->setEnabled(false);
        out = posting->Post();
        Button1->setEnabled(true);
    }
    switch (out.kind) {
    case docs::PostingOutcome::Refused:
        MsgBox::Info(out.message, out.Title(), this);
        return;
    case docs::PostingOutcome::Cancelled:
        return; // the operator cancelled the cost: nothing was posted, nothing to say
    case docs::PostingOutcome::Failed:
        MsgBox::Error(out.message, out.Title(), this);
        return;
    case docs::PostingOutcome::Posted:
        break;
    }
    // Comes before NextSplit, which clears m_lead and replaces the number that SaveRecipe needs.
    if (CheckBox2->isChecked()) {
        // The posting stands whatever happens to the recipe.
        try {
            inventory::SaveRecipe(m_lead, Kind, m_sheet.Number());
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("保存失败"), this);
        }
    }
    NextSplit();
}

// F5 posts from anywhere in the window. With Ctrl, Shift or Alt held it goes on to the base class.
bool TConversionWindow::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    if ((event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) &&
        event->key() == Qt::Key_F5) {
        PostClick();
        return true;
    }
    return TDockForm::FormKeyDown(sender, event);
}

bool TConversionWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows Enter, so the box does not handle it a second time.
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == AdvEdit1) {
            FindLead();
            return true;
        }
        if (watched == AdvEdit3) {
            FindLine();
            return true;
        }
        if (watched == AdvEdit2) {
            // After a refusal the cursor stays in the quantity box.
            if (QuantityLeft()) AdvEdit3->setFocus();
            return true;
        }
    }
    // Leaving the quantity box checks it, except while QuantityLeft shows its own message.
    if (event->type() == QEvent::FocusOut && watched == AdvEdit2 && !m_checkingQuantity) {
        // Switching to another program or opening a menu has a different reason and checks
        // nothing. setFocus from code gives OtherFocusReason, so after Enter the check runs again
        // and finds the quantity unchanged.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason ||
            why == Qt::OtherFocusReason)
            QTimer::singleShot(0, this, [this] {
                // Runs once the focus change is complete, so the message does not open in the
                // middle of it. If the cursor is back in the box by then, the entry is not
                // finished and is left alone.
                if (!AdvEdit2->hasFocus()) QuantityLeft();
            });
    }
    return TDockForm::eventFilter(watched, event);
}

bool TConversionWindow::FormCloseQuery()
{
    // Asked while the account set is still the window's (the program's own closing of its work
    // windows after a switch asks nothing and deletes nothing).
    try {
        m_sheet.DiscardLines();
        LoadLines(); // a window kept open by a later refusal shows what is staged
    } catch (const EDatabaseError&) {
    }
    // The answer is yes even after a database error above, so a lost connection cannot keep the
    // window open.
    return true;
}

// Closing m_lines makes LineCount return 0 from here on.
void TConversionWindow::FormClose()
{
    LeadList->hide();
    LineList->hide();
    m_lines.Close();
}

// This class and TF_KC_Kb pass on their kind; the differences in behaviour are decided in
// TConversionWindow.
TF_KC_Cf::TF_KC_Cf(QWidget* parent) : TConversionWindow(RecipeKind::Split, parent) {}

TF_KC_Kb::TF_KC_Kb(QWidget* parent) : TConversionWindow(RecipeKind::Bundle, parent) {}
