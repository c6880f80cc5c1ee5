/*
 * Lets the operator search service items, stage them with hours and rate, and save them as lines
 * of the caller's sheet. Two queries feed the two pages: m_items holds the search result and
 * m_basket the staged lines of SheetId. A choice runs from ChooseClick, which fills the line
 * panel, to ConfirmClick, which checks the figures and stages the line, and then to OpenBasket,
 * which re-reads the page. The basket lives in the database and not in the dialog, so SheetId must
 * be set before the basket is opened, added to or saved.
 */
#include "repair/TF_SelectItems.h"

#include "appkit/ButtonRow.h"
#include "appkit/FormServices.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "repair/ServiceItems.h"
#include "repair/SheetParts.h"
#include "repair/TF_SetItemsAdd.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using repair::Amount;

// Only builds and connects the controls; no query is opened here, since the caller sets SheetId
// afterwards. The two queries are created in the initializer list because the grid models below
// are given pointers to them.
TF_SelectItems::TF_SelectItems(QWidget* parent)
    : QDialog(parent), m_items(std::make_unique<TMyADOQuery>()), m_basket(std::make_unique<TMyADOQuery>())
{
    setObjectName(QStringLiteral("F_SelectItems"));
    setWindowTitle(QStringLiteral("选择维修项目"));
    resize(760, 520);
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setPlaceholderText(QStringLiteral("可以输入维修编号、名称或名称简拼查询"));
    AdvEdit1->setToolTip(AdvEdit1->placeholderText());
    AdvEdit1->installEventFilter(this);
    search->addWidget(AdvEdit1, 1);
    ButtonRow searchRow = BuildButtonRow(this, {{"SpeedButton6", u"查询", {}, [this] { SpeedButton6Click(); }}});
    search->addLayout(searchRow.layout);
    top->addLayout(search);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("R_ID"), QStringLiteral("维修项目代码"), 90);
    DBGridEh1->AddColumn(QStringLiteral("R_Name"), QStringLiteral("维修项目名称"), 160);
    DBGridEh1->AddColumn(QStringLiteral("R_NameShort"), QStringLiteral("维修简拼"), 80);
    DBGridEh1->AddColumn(QStringLiteral("Man_Haur"), QStringLiteral("标准工时"), 70, ColumnKind::Number);
    DBGridEh1->AddColumn(QStringLiteral("R_Expense"), QStringLiteral("每工时收费"), 80, ColumnKind::Money);
    DBGridEh1->AddColumn(QStringLiteral("R_BZ"), QStringLiteral("备注"), 160);
    m_itemModel = new TDataSetModel(m_items.get(), this);
    DBGridEh1->SetDataModel(m_itemModel);
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this](int) { ChooseClick(); });
    // Each list's menu offers the column chooser.
    auto* itemMenu = new QMenu(DBGridEh1);
    itemMenu->setObjectName(QStringLiteral("PopupMenu1"));
    itemMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh1); });
    // With this policy Qt only emits a signal on a right click, so the menu is opened by hand. The
    // point arrives in the grid's coordinates and has to be mapped to the screen.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, itemMenu,
            [this, itemMenu](const QPoint& p) { itemMenu->popup(DBGridEh1->mapToGlobal(p)); });
    PageControl1->addTab(DBGridEh1, QStringLiteral("维修项目"));

    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->AddColumn(QStringLiteral("P_ID"), QStringLiteral("维修项目代码"), 90).FooterCount();
    DBGridEh2->AddColumn(QStringLiteral("R_Name"), QStringLiteral("维修项目名称"), 160);
    // The columns marked editable are sl, ze and bz, the same three fields BasketEdited accepts. A
    // further editable column needs its own branch there, or its edits are turned down.
    DBGridEh2->AddColumn(QStringLiteral("sl"), QStringLiteral("标准工时"), 70, ColumnKind::Number).Editable().FooterSum();
    DBGridEh2->AddColumn(QStringLiteral("ze"), QStringLiteral("工时费"), 80, ColumnKind::Money).Editable().FooterSum();
    DBGridEh2->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160).Editable();
    m_basketModel = new TDataSetModel(m_basket.get(), this);
    DBGridEh2->SetDataModel(m_basketModel);
    DBGridEh2->SetEditHandler(
        [this](const DataGrid::Edit& e) { return BasketEdited(e.sourceRow, e.fieldName, e.value); });
    auto* menu = new QMenu(DBGridEh2);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* del = menu->addAction(QStringLiteral("删除该项目"));
    del->setObjectName(QStringLiteral("N1"));
    connect(del, &QAction::triggered, this, [this] { DeleteBasketClick(); });
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh2); });
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh2->mapToGlobal(p)); });
    PageControl1->addTab(DBGridEh2, QStringLiteral("已选择的维修项目"));
    top->addWidget(PageControl1, 1);

    Panel1 = new QGroupBox(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    // Adds a caption and its box to the panel. Each box gets the event filter, which is what lets
    // Enter move on from it.
    auto edit = [&](const char* name, const char16_t* caption) {
        panel->addWidget(new QLabel(QString::fromUtf16(caption), Panel1));
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QLatin1String(name));
        e->installEventFilter(this);
        panel->addWidget(e);
        return e;
    };
    AdvEdit2 = edit("AdvEdit2", u"标准工时：");
    AdvEdit3 = edit("AdvEdit3", u"每工时收费：");
    AdvEdit4 = edit("AdvEdit4", u"工时费：");
    // The fee shown here is worked out by ShowFee and is not read back: the staged fee is computed
    // again from hours and rate.
    AdvEdit4->setReadOnly(true);
    connect(AdvEdit2, &QLineEdit::textEdited, this, [this] { ShowFee(); });
    connect(AdvEdit3, &QLineEdit::textEdited, this, [this] { ShowFee(); });
    auto* ok = new QPushButton(QStringLiteral("确定"), Panel1);
    ok->setObjectName(QStringLiteral("Button3"));
    connect(ok, &QPushButton::clicked, this, [this] { ConfirmClick(); });
    auto* cancel = new QPushButton(QStringLiteral("取消"), Panel1);
    cancel->setObjectName(QStringLiteral("Button4"));
    connect(cancel, &QPushButton::clicked, this, [this] { CancelPanel(); });
    panel->addWidget(ok);
    panel->addWidget(cancel);
    Panel1->hide();
    // The panel closes by itself when the focus moves to another control of the dialog, so
    // whatever shows it must also put the focus inside it, as ChooseClick does.
    repair::HideWhenLeft(Panel1);
    top->addWidget(Panel1);

    ButtonRow row = BuildButtonRow(this, {{"Button5", u"选中", Qt::Key_F8, [this] { ChooseClick(); }},
                                          {"Button6", u"新增", {}, [this] { AddItemClick(); }},
                                          {"Button1", u"保存", Qt::Key_F5, [this] { SaveClick(); }},
                                          {"Button2", u"退出", Qt::Key_Escape, [this] { reject(); }}});
    // The stretch goes in at position 0, before the buttons, and so pushes them to the right edge.
    row.layout->insertStretch(0);
    top->addLayout(row.layout);
    AdvEdit1->setFocus();
}

// Defined here because the header only declares TMyADOQuery, and std::unique_ptr needs the
// complete type to delete it.
TF_SelectItems::~TF_SelectItems() = default;

// The enabled state of AdvEdit3 is more than looks: ConfirmClick reads it to decide whether the
// rate comes from the box or from the item, and eventFilter to decide where Enter goes. The
// basket's fee column is switched along with it, so the fee cannot be changed there instead.
void TF_SelectItems::SetFeeReadOnly(bool readOnly)
{
    m_feeReadOnly = readOnly;
    AdvEdit3->setEnabled(!readOnly);
    const int fee = DBGridEh2->ColumnOfField(QStringLiteral("ze"));
    if (fee >= 0) DataGrid::ColumnRef(DBGridEh2, fee).Editable(!readOnly);
}

// Runs the search again with the text now in the box and reloads the model, as the grid shows the
// query through it. The first hit becomes the current row, so Space can choose it straight from
// the search box.
void TF_SelectItems::SpeedButton6Click()
{
    repair::SearchServiceItems(*m_items, AdvEdit1->text().trimmed());
    m_itemModel->Reload();
    if (!m_items->IsEmpty()) DBGridEh1->SetCurrentSourceRow(0);
}

// Opens the line panel with the current item's hours and rate as a proposal. Nothing is staged
// until ConfirmClick.
void TF_SelectItems::ChooseClick()
{
    const int row = DBGridEh1->CurrentSourceRow();
    if (m_items->IsEmpty() || row < 0) return;
    // Grid rows count from 0 and records from 1, so row 0 is record 1. The same step is made
    // wherever a row is turned into a record.
    m_items->SetRecNo(row + 1);
    AdvEdit2->setText(m_items->FieldByName("Man_Haur").AsCurrency().ToString(2));
    AdvEdit3->setText(m_items->FieldByName("R_Expense").AsCurrency().ToString(2));
    // Setting a text by code does not emit textEdited, so the fee has to be refreshed by hand
    // here.
    ShowFee();
    Panel1->show();
    AdvEdit2->setFocus();
    AdvEdit2->selectAll();
}

// Uses the lenient Amount, so a half-typed text simply counts as 0 and raises no message: hours 2
// with an empty rate show 0.00. ConfirmClick reads the boxes again strictly.
void TF_SelectItems::ShowFee()
{
    AdvEdit4->setText(repair::LabourFee(Amount(AdvEdit2), Amount(AdvEdit3)).ToString(2));
}

// Stages the current item with the panel's figures. Each refusal returns early with nothing staged
// and the panel not closed here, so the operator can correct the figure and confirm again.
void TF_SelectItems::ConfirmClick()
{
    const int row = DBGridEh1->CurrentSourceRow();
    if (m_items->IsEmpty() || row < 0) return;
    m_items->SetRecNo(row + 1);
    // The hours and the rate as typed, or refused on their box: never a line of 0 hours for a text
    // that is no figure. The rate is in cents, as the item editor keeps it. Without the fee right the
    // rate is the item's own.
    const std::optional<Currency> hours = repair::TypedFigure(AdvEdit2);
    if (!hours) return;
    // A typed rate may have two decimals, so 25.005 is refused, while the hours above may have
    // four, such as 1.125.
    const std::optional<Currency> rate =
        AdvEdit3->isEnabled() ? repair::TypedFigure(AdvEdit3, false, {}, 2) : m_items->FieldByName("R_Expense").AsCurrency();
    if (!rate) return;
    // AddToBasket makes the same test and throws, but it knows no box. Testing here first lets the
    // focus go to the figure that has to change.
    if (!TypedNumber::ProductFits(*hours, *rate)) {
        // A fee no figure can hold: refused on the box the operator may change.
        QLineEdit* box = AdvEdit3->isEnabled() ? AdvEdit3 : AdvEdit2;
        MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
        box->setFocus();
        box->selectAll();
        return;
    }
    try {
        repair::AddToBasket(SheetId, m_items->FieldByName("R_ID").AsString(), *hours, *rate, CurrentUserName);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // The basket is ordered by Auto_ID and -1 selects its last line, which puts the cursor on the
    // line just staged.
    OpenBasket(-1);
    Panel1->hide();
    AdvEdit1->setFocus();
}

void TF_SelectItems::CancelPanel()
{
    Panel1->hide();
    AdvEdit1->setFocus();
}

// Needs the right to maintain service items. The editor's Saved callback refreshes the list and
// notes the code, and after the editor closes the list is searched once more and the cursor put on
// the last code noted.
void TF_SelectItems::AddItemClick()
{
    if (!CheckRight(Right::Setup_ServiceItems, this)) return;
    TF_SetItemsAdd editor(this);
    QString last;
    // Capturing last by reference is sound because the editor is a local too and is destroyed
    // before last goes out of scope.
    editor.Saved = [this, &last](const QString& code) {
        last = code;
        SpeedButton6Click();
        m_items->Locate(QStringLiteral("R_ID"), code);
        DBGridEh1->SetCurrentSourceRow(m_items->RecNo() - 1);
    };
    editor.exec();
    if (last.isEmpty()) return;
    SpeedButton6Click();
    // The search still uses the text in the search box, so an item that does not match it is not
    // in the list. The cursor then stays where the search put it.
    if (m_items->Locate(QStringLiteral("R_ID"), last)) DBGridEh1->SetCurrentSourceRow(m_items->RecNo() - 1);
}

// Called after each change to the basket, since the grid shows what the query last read. A
// positive autoId returns the cursor to that line if it is still there; 0 leaves the cursor alone.
void TF_SelectItems::OpenBasket(int autoId)
{
    repair::OpenBasket(*m_basket, SheetId);
    m_basketModel->Reload();
    if (m_basket->IsEmpty()) return;
    if (autoId == -1) {
        DBGridEh2->SetCurrentSourceRow(m_basket->RecordCount() - 1);
    } else if (autoId > 0 && m_basket->Locate(QStringLiteral("Auto_ID"), autoId)) {
        DBGridEh2->SetCurrentSourceRow(m_basket->RecNo() - 1);
    }
}

// Writes one edited cell to the database. False means the edit was not taken, either because the
// field is not one of the three or because the database function threw, in which case its message
// is shown.
bool TF_SelectItems::BasketEdited(int sourceRow, const QString& field, const QVariant& value)
{
    m_basket->SetRecNo(sourceRow + 1);
    const int id = m_basket->FieldByName("Auto_ID").AsInteger();
    try {
        if (field == QLatin1String("sl"))
            repair::SetBasketHours(id, Currency::FromVariant(value));
        else if (field == QLatin1String("ze"))
            repair::SetBasketFee(id, Currency::FromVariant(value));
        else if (field == QLatin1String("bz"))
            repair::SetBasketRemark(id, value.toString());
        else
            return false;
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    // The whole basket is read again because new hours also change the fee. The id was taken
    // before the reload, so the cursor can return to the same line.
    OpenBasket(id);
    return true;
}

// The line goes from the database at once, after the question, and does not wait for a save.
// Leaving the dialog does not bring it back.
void TF_SelectItems::DeleteBasketClick()
{
    const int row = DBGridEh2->CurrentSourceRow();
    if (m_basket->IsEmpty() || row < 0) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该维修项目?"), QStringLiteral("系统提示"), this)) return;
    m_basket->SetRecNo(row + 1);
    try {
        repair::DeleteBasketLine(m_basket->FieldByName("Auto_ID").AsInteger());
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    OpenBasket();
}

// The dialog closes with OK only when lines were moved. A database error or a refusal shows its
// message, returns false and keeps the dialog open.
bool TF_SelectItems::SaveClick()
{
    std::optional<QString> refusal;
    try {
        refusal = repair::SaveBasket(SheetId);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return false;
    }
    if (refusal) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        // Page 1 is the basket, so the operator sees that it holds no service item; the focus goes
        // to the search box for choosing one.
        PageControl1->setCurrentIndex(1);
        AdvEdit1->setFocus();
        return false;
    }
    accept();
    return true;
}

// Steers the keys of the search box and the line panel. Returning true stops a key here, and for
// Enter this matters: passed on, it would reach QDialog, which may press a default button.
bool TF_SelectItems::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == AdvEdit1) {
        if (enter) {
            SpeedButton6Click();
            return true;
        }
        // Space chooses the current item, so it cannot be typed as part of a search text.
        if (key == Qt::Key_Space) {
            ChooseClick();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && !m_items->IsEmpty()) {
            // The clamp keeps the cursor in the list: with 5 items, Down on row 4 gives 5 and is
            // held at 4, and Up on row 0 stays at 0.
            const int row = std::clamp(DBGridEh1->CurrentSourceRow() + (key == Qt::Key_Up ? -1 : 1), 0,
                                       m_items->RecordCount() - 1);
            DBGridEh1->SetCurrentSourceRow(row);
            return true;
        }
    } else if (watched == AdvEdit2 && enter) {
        // With the rate box disabled the hours are the last figure to type, so Enter confirms at
        // once.
        if (AdvEdit3->isEnabled())
            AdvEdit3->setFocus();
        else
            ConfirmClick();
        return true;
    } else if (watched == AdvEdit3 && enter) {
        ConfirmClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
