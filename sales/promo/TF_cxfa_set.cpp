/*
 * Collects one buy-and-gift scheme from the form, checks it and stores it through SaveScheme. A
 * goods number that is typed or browsed for goes through showPickList, which loads matches into
 * m_pick, and then through takePick, which copies the chosen row to the buy or the gift side as
 * m_pickFor says. Gift lines live in m_gifts, and the gift grid shows a copy that reloadGifts
 * rebuilds after a change. The saved goods ids come from a pick or from Fill, not from the text in
 * the goods fields. To edit a scheme, call Fill before the user starts typing, since it overwrites
 * the input.
 */
#include "sales/promo/TF_cxfa_set.h"

#include "appkit/ButtonRow.h"
#include "appkit/SaveAction.h"
#include "appkit/WaitCursor.h"
#include "core/db/DataSetModel.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "sales/promo/PromoForms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Promo;

namespace {

// Starting quantity for both quantity boxes, also put back after a gift line is added or the form
// is cleared for another scheme.
const QString kOneText = QStringLiteral("1.000");

// The minimum width keeps room for the value while the label is still empty, before any goods are
// picked.
QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(80);
    return l;
}

// For display only. The added unit is why the gift price is also kept as a number in
// GiftRetailPrice instead of being read back from its label.
QString PriceText(Currency price)
{
    return MoneyText(price) + QStringLiteral("元");
}

} // namespace

TF_cxfa_set::TF_cxfa_set(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_cxfa_set"));
    setWindowTitle(QStringLiteral("买一送一设置"));
    auto* main = new QVBoxLayout(this);

    // The goods to buy.
    auto* buy = new QGroupBox(QStringLiteral("选要择购买的商品"), this);
    auto* bv = new QVBoxLayout(buy);
    bv->addWidget(new QLabel(QStringLiteral("请选择要购买的商品，并输入购买数量、有效日期、是否启用、备注信息。"), buy));
    auto* b1 = new QHBoxLayout;
    Edit1 = new QLineEdit(buy);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* pick1 = new QToolButton(buy);
    pick1->setObjectName(QStringLiteral("SpeedButton1"));
    pick1->setText(QStringLiteral(">"));
    LabelName1 = ValueLabel(buy, "LabelName1");
    LabelUnit1 = ValueLabel(buy, "LabelUnit1");
    LabelPrice1 = ValueLabel(buy, "LabelPrice1");
    b1->addWidget(new QLabel(QStringLiteral("商品编号："), buy));
    b1->addWidget(Edit1);
    b1->addWidget(pick1);
    b1->addWidget(new QLabel(QStringLiteral("商品名称："), buy));
    b1->addWidget(LabelName1);
    b1->addWidget(new QLabel(QStringLiteral("单位："), buy));
    b1->addWidget(LabelUnit1);
    b1->addWidget(new QLabel(QStringLiteral("零售价："), buy));
    b1->addWidget(LabelPrice1);
    b1->addStretch();
    bv->addLayout(b1);
    auto* b2 = new QHBoxLayout;
    Edit2 = NumberEdit(buy, "Edit2", 3);
    Edit2->setText(kOneText);
    CheckBox1 = new QCheckBox(QStringLiteral("有效日期"), buy);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    DateTimePicker1 = new DateEdit(QDate::currentDate(), buy);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new DateEdit(QDate::currentDate(), buy);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // toggled fires only on a change. The box starts ticked and the date fields start enabled,
        // so both agree without a first call; later changes, including those made by Fill and
        // readyForNext, arrive through this connection.
        connect(CheckBox1, &QCheckBox::toggled, d, &QWidget::setEnabled);
    }
    CheckBox2 = new QCheckBox(QStringLiteral("是否启用"), buy);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    b2->addWidget(new QLabel(QStringLiteral("购买数量："), buy));
    b2->addWidget(Edit2);
    b2->addWidget(CheckBox1);
    b2->addWidget(DateTimePicker1);
    b2->addWidget(new QLabel(QStringLiteral("至"), buy));
    b2->addWidget(DateTimePicker2);
    b2->addWidget(CheckBox2);
    b2->addStretch();
    bv->addLayout(b2);
    auto* b3 = new QHBoxLayout;
    Edit3 = new QLineEdit(buy);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // Longer text is cut to 300 characters, whether it is typed, pasted or set by Fill.
    Edit3->setMaxLength(300);
    b3->addWidget(new QLabel(QStringLiteral("备注信息："), buy));
    b3->addWidget(Edit3);
    bv->addLayout(b3);
    main->addWidget(buy);

    // The gift goods.
    auto* gift = new QGroupBox(QStringLiteral("选择要赠送的商品"), this);
    auto* gv = new QVBoxLayout(gift);
    auto* g1 = new QHBoxLayout;
    Edit4 = new QLineEdit(gift);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    auto* pick2 = new QToolButton(gift);
    pick2->setObjectName(QStringLiteral("SpeedButton2"));
    pick2->setText(QStringLiteral(">"));
    LabelName2 = ValueLabel(gift, "LabelName2");
    LabelUnit2 = ValueLabel(gift, "LabelUnit2");
    LabelPrice2 = ValueLabel(gift, "LabelPrice2");
    g1->addWidget(new QLabel(QStringLiteral("商品编号："), gift));
    g1->addWidget(Edit4);
    g1->addWidget(pick2);
    g1->addWidget(new QLabel(QStringLiteral("商品名称："), gift));
    g1->addWidget(LabelName2);
    g1->addWidget(new QLabel(QStringLiteral("单位："), gift));
    g1->addWidget(LabelUnit2);
    g1->addWidget(new QLabel(QStringLiteral("零售价："), gift));
    g1->addWidget(LabelPrice2);
    g1->addStretch();
    gv->addLayout(g1);
    auto* g2 = new QHBoxLayout;
    Edit5 = NumberEdit(gift, "Edit5", 3);
    Edit5->setText(kOneText);
    Edit6 = new QLineEdit(gift);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setMaxLength(300);
    auto* addButton = new QPushButton(QStringLiteral("添加"), gift);
    addButton->setObjectName(QStringLiteral("Button1"));
    auto* deleteButton = new QPushButton(QStringLiteral("删除"), gift);
    deleteButton->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would click one. Here
    // Enter searches, moves on or adds a line, so that has to be off.
    for (QPushButton* b : {addButton, deleteButton})
        b->setAutoDefault(false);
    g2->addWidget(new QLabel(QStringLiteral("赠送数量："), gift));
    g2->addWidget(Edit5);
    g2->addWidget(new QLabel(QStringLiteral("备注信息："), gift));
    g2->addWidget(Edit6, 1);
    g2->addWidget(addButton);
    g2->addWidget(deleteButton);
    gv->addLayout(g2);
    gv->addWidget(new QLabel(QStringLiteral("修改信息时可以直接在表格中修改。"), gift));
    DBGridEh1 = new DataGrid(gift);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The footer caption here and the count under the next column read together as one record
    // count.
    DBGridEh1->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编号"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    DBGridEh1->AddColumn(QStringLiteral("sj"), QStringLiteral("零售价"), 70, ColumnKind::Money);
    DBGridEh1->AddColumn(QStringLiteral("zssl"), QStringLiteral("赠送数量"), 70, ColumnKind::Money)
        .Decimals(3)
        .Editable()
        .FooterSum();
    DBGridEh1->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160).Editable();
    // The six columns must stay in the order in which reloadGifts appends its items; the header
    // texts repeat the field names given to the grid columns.
    m_giftModel = new QStandardItemModel(0, 6, this);
    m_giftModel->setHorizontalHeaderLabels({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_Unit"),
                                            QStringLiteral("sj"), QStringLiteral("zssl"), QStringLiteral("bz")});
    DBGridEh1->SetDataModel(m_giftModel);
    // An edit is written to m_gifts and the model is then rebuilt from it. sourceRow can index
    // m_gifts directly because reloadGifts adds one row per line in list order. A row outside the
    // list or a refused quantity returns false and leaves m_gifts as it was.
    DBGridEh1->SetEditHandler([this](const DataGrid::Edit& e) {
        if (e.sourceRow < 0 || e.sourceRow >= m_gifts.size()) return false;
        // Only zssl and bz are editable, so the else branch can take any other field as the
        // remark. A further editable column would need its own branch here.
        if (e.fieldName.compare(QLatin1String("zssl"), Qt::CaseInsensitive) == 0) {
            const Currency quantity = e.value.value<Currency>();
            // The same check guards AddLineClick and SaveClick, so a quantity cannot get into a
            // line through the grid that the entry box would refuse.
            if (const auto refusal = GiftQuantityRefusal(quantity)) {
                MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
                return false;
            }
            m_gifts[e.sourceRow].quantity = quantity;
        } else
            m_gifts[e.sourceRow].remark = e.value.toString();
        reloadGifts();
        return true;
    });
    gv->addWidget(DBGridEh1, 1);
    main->addWidget(gift, 1);

    // The goods pick list, hidden until used.
    PickPanel = new QGroupBox(QStringLiteral("选择商品"), this);
    PickPanel->setObjectName(QStringLiteral("PickPanel"));
    auto* pv = new QVBoxLayout(PickPanel);
    DBGridEh2 = new DataGrid(PickPanel);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->SetReadOnly(true);
    DBGridEh2->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编号"), 90);
    DBGridEh2->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150);
    DBGridEh2->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    DBGridEh2->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    DBGridEh2->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 70, ColumnKind::Money);
    // The model reads from m_pick, so it has to be reloaded whenever the query is opened or
    // closed; showPickList does this on both its paths.
    m_pickModel = new TDataSetModel(&m_pick, this);
    DBGridEh2->SetDataModel(m_pickModel);
    // Activating a row does the same as the button that takes the selected goods.
    connect(DBGridEh2, &DataGrid::rowActivated, this, &TF_cxfa_set::takePick);
    auto* pb = new QHBoxLayout;
    auto* takeButton = new QPushButton(QStringLiteral("选中"), PickPanel);
    takeButton->setObjectName(QStringLiteral("Button3"));
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), PickPanel);
    cancelButton->setObjectName(QStringLiteral("Button4"));
    for (QPushButton* b : {takeButton, cancelButton})
        b->setAutoDefault(false);
    pb->addStretch();
    pb->addWidget(takeButton);
    pb->addWidget(cancelButton);
    pv->addWidget(DBGridEh2, 1);
    pv->addLayout(pb);
    PickPanel->hide();
    main->addWidget(PickPanel, 1);
    connect(takeButton, &QPushButton::clicked, this, &TF_cxfa_set::takePick);
    // Cancelling only hides the panel. The goods fields keep their values and m_pick stays open
    // until the next showPickList closes it.
    connect(cancelButton, &QPushButton::clicked, PickPanel, &QWidget::hide);

    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    ButtonRow buttons = BuildButtonRow(this, {
                                                 {"SaveButton", u"保存(F5)", Qt::Key_F5, [this] { SaveClick(); }},
                                                 {"ExitButton", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }},
                                             });
    // Index 0 puts the box to the left of the buttons.
    buttons.layout->insertWidget(0, CheckBox3);
    main->addLayout(buttons.layout);

    // The two pick buttons list the goods without using the typed text, while Enter in a goods
    // field searches by that text.
    connect(pick1, &QToolButton::clicked, this, [this] { showPickList(PickFor::Buy, true); });
    connect(pick2, &QToolButton::clicked, this, [this] { showPickList(PickFor::Gift, true); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { searchGoods(PickFor::Buy); });
    connect(Edit4, &QLineEdit::returnPressed, this, [this] { searchGoods(PickFor::Gift); });
    connect(Edit2, &QLineEdit::returnPressed, Edit3, [this] { Edit3->setFocus(); });
    connect(Edit5, &QLineEdit::returnPressed, Edit6, [this] { Edit6->setFocus(); });
    // Closes a loop for entry by keyboard: Enter in Edit4 searches, a pick moves to Edit5, Enter
    // goes on to Edit6, and Enter there adds the line and returns to Edit4.
    connect(Edit6, &QLineEdit::returnPressed, this, &TF_cxfa_set::AddLineClick);
    connect(addButton, &QPushButton::clicked, this, &TF_cxfa_set::AddLineClick);
    connect(deleteButton, &QPushButton::clicked, this, &TF_cxfa_set::DeleteLineClick);
    // Lets the arrow keys move through the pick list while the focus stays in the goods field; see
    // eventFilter.
    Edit1->installEventFilter(this);
    Edit4->installEventFilter(this);
    resize(760, 600);
}

TF_cxfa_set::~TF_cxfa_set() = default;

// Sets SchemeId and BuyGoodsId directly from the row, so Input carries both even if the user never
// opens the pick list. The pointer of the query must already be on the wanted row, as nothing here
// moves it.
void TF_cxfa_set::Fill(const TMyADOQuery& scheme, const QList<GiftLine>& gifts)
{
    SchemeId = scheme.FieldByName("id").AsString();
    BuyGoodsId = scheme.FieldByName("P_ID").AsString();
    Edit1->setText(BuyGoodsId);
    LabelName1->setText(scheme.FieldByName("P_Name").AsString());
    LabelUnit1->setText(scheme.FieldByName("P_Unit").AsString());
    LabelPrice1->setText(PriceText(scheme.FieldByName("P_RetailPrice").AsCurrency()));
    Edit2->setText(RateText(scheme.FieldByName("xssl").AsCurrency()));
    const QString ksrq = scheme.FieldByName("ksrq").AsString();
    // An empty start date stands for a scheme without a period. Unticking the box also disables
    // both date fields, which then keep the dates they had.
    CheckBox1->setChecked(!ksrq.isEmpty());
    if (!ksrq.isEmpty()) {
        const QDate d1 = QDate::fromString(ksrq, QStringLiteral("yyyy-MM-dd"));
        const QDate d2 = QDate::fromString(scheme.FieldByName("jzrq").AsString(), QStringLiteral("yyyy-MM-dd"));
        // A date that does not parse as yyyy-MM-dd leaves its field unchanged; each end is judged
        // on its own.
        if (d1.isValid()) DateTimePicker1->setDate(d1);
        if (d2.isValid()) DateTimePicker2->setDate(d2);
    }
    CheckBox2->setChecked(scheme.FieldByName("zt").AsInteger() != 0);
    Edit3->setText(scheme.FieldByName("bz").AsString());
    m_gifts = gifts;
    reloadGifts();
    // An edited scheme closes the dialog once saved. SaveClick looks at both the hidden state and
    // the tick, so the box cannot start another round here.
    CheckBox3->setChecked(false);
    CheckBox3->hide();
}

// Reads the form without checking it; SaveClick passes the result to CheckScheme.
Scheme TF_cxfa_set::Input() const
{
    Scheme s;
    s.id = SchemeId;
    s.buyGoodsId = BuyGoodsId;
    // Text that Parse cannot read becomes zero, which SaveClick treats like a missing quantity
    // when it chooses the field to focus.
    s.buyQuantity = Currency::Parse(Edit2->text()).value_or(Currency());
    s.limited = CheckBox1->isChecked();
    // Both dates are filled in even when the period is off, so a reader of the Scheme has to look
    // at limited first.
    s.from = DateTimePicker1->date();
    s.to = DateTimePicker2->date();
    s.enabled = CheckBox2->isChecked();
    s.remark = Edit3->text();
    s.gifts = m_gifts;
    return s;
}

// Rebuilds all rows, so the current row of the grid has to be set again by a caller that needs it,
// as AddLineClick does.
void TF_cxfa_set::reloadGifts()
{
    m_giftModel->setRowCount(0);
    for (const GiftLine& g : m_gifts) {
        QList<QStandardItem*> items;
        items << new QStandardItem(g.goodsId) << new QStandardItem(g.name) << new QStandardItem(g.unit)
              << new QStandardItem(g.price.ToSqlText()) << new QStandardItem(g.quantity.ToSqlText())
              << new QStandardItem(g.remark);
        // The model takes ownership of the items and deletes them when setRowCount(0) drops the
        // rows.
        m_giftModel->appendRow(items);
    }
}

// Runs the goods query for one side and opens the panel. With all set the filter is empty,
// otherwise it is the text of that side's field. After a failure m_pick is closed, which is how
// searchGoods notices it.
void TF_cxfa_set::showPickList(PickFor target, bool all)
{
    m_pickFor = target;
    QLineEdit* field = target == PickFor::Buy ? Edit1 : Edit4;
    // Declared outside the try block so that the handler can restore the pointer before the
    // message box opens.
    WaitCursor wait;
    try {
        // The one query object is reused for each search, so the statement and parameters of the
        // last run are removed before PreparePickList fills it again.
        m_pick.Close();
        m_pick.SQL.Clear();
        m_pick.Parameters.Clear();
        PreparePickList(m_pick, all ? QString() : field->text());
        m_pick.Open();
    } catch (const EDatabaseError& e) {
        // Closing and reloading clears the grid, so no rows of an earlier search stay on offer
        // after an error.
        m_pick.Close();
        m_pickModel->Reload();
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    m_pickModel->Reload();
    // Gives takePick and the arrow keys a row to start from.
    if (DBGridEh2->RowCount() > 0) DBGridEh2->SetCurrentSourceRow(0);
    PickPanel->show();
}

// Enter acts in two stages. With the panel closed, a single hit is taken at once; otherwise the
// panel opens and the focus stays in the field. With the panel already open, no hit returns to the
// field, one hit is taken, and several move the focus into the list. With three matches, the first
// Enter shows them and the second enters the list.
void TF_cxfa_set::searchGoods(PickFor target)
{
    // Must be read before showPickList, which makes the panel visible.
    const bool wasShowing = PickPanel->isVisible();
    QLineEdit* field = target == PickFor::Buy ? Edit1 : Edit4;
    showPickList(target, false);
    // The query is inactive only when showPickList failed, and it has then already told the user.
    if (!m_pick.Active()) return;
    const int hits = m_pick.RecordCount();
    if (wasShowing) {
        if (hits == 0)
            field->setFocus();
        else if (hits == 1)
            takePick();
        else
            DBGridEh2->View()->setFocus();
    } else if (hits == 1) {
        takePick();
    }
}

// Copies the current row of the pick list to the side recorded in m_pickFor. It serves the button,
// row activation and the single hit of searchGoods, so it checks for an empty or closed query
// itself.
void TF_cxfa_set::takePick()
{
    if (!m_pick.Active() || m_pick.IsEmpty()) return;
    const int row = DBGridEh2->CurrentSourceRow();
    // Grid rows count from 0 and records from 1, so row 2 is record 3. Without a current row the
    // query stays on the record it is at.
    if (row >= 0) m_pick.SetRecNo(row + 1);
    const QString id = m_pick.FieldByName("P_ID").AsString();
    const QString name = m_pick.FieldByName("P_Name").AsString();
    const QString unit = m_pick.FieldByName("P_Unit").AsString();
    const Currency price = m_pick.FieldByName("P_RetailPrice").AsCurrency();
    if (m_pickFor == PickFor::Buy) {
        Edit1->setText(id);
        // Kept apart from Edit1, because the user can go on typing there without making a new
        // pick.
        BuyGoodsId = id;
        LabelName1->setText(name);
        LabelUnit1->setText(unit);
        LabelPrice1->setText(PriceText(price));
        Edit2->setFocus();
        Edit2->selectAll();
    } else {
        Edit4->setText(id);
        m_giftGoodsId = id;
        LabelName2->setText(name);
        LabelUnit2->setText(unit);
        LabelPrice2->setText(PriceText(price));
        GiftRetailPrice = price;
        Edit5->setFocus();
        Edit5->selectAll();
    }
    // The focus has already moved to the quantity box, so hiding the panel does not send it
    // elsewhere.
    PickPanel->hide();
}

// Steers the pick list from Edit1 and Edit4. Up and Down are consumed while the panel shows rows;
// other keys and events go on to the base class.
bool TF_cxfa_set::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Edit1 || watched == Edit4) && event->type() == QEvent::KeyPress && PickPanel->isVisible() &&
        DBGridEh2->RowCount() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int row = std::max(0, DBGridEh2->CurrentSourceRow());
            // Stops at both ends of the list. With 5 rows, Down on row 4 gives min(4, 5) = 4, and
            // Up on row 0 gives max(0, -1) = 0.
            const int next = key == Qt::Key_Up ? std::max(0, row - 1) : std::min(DBGridEh2->RowCount() - 1, row + 1);
            DBGridEh2->SetCurrentSourceRow(next);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Appends the picked gift to m_gifts and empties the entry fields. Nothing is stored until
// SaveClick. The same goods added twice make two lines.
void TF_cxfa_set::AddLineClick()
{
    // The name label serves as the sign that a gift was picked: takePick fills it and a successful
    // add clears it.
    if (LabelName2->text().isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择赠送的商品！"), QStringLiteral("系统信息"), this);
        Edit4->setFocus();
        return;
    }
    const Currency quantity = Currency::Parse(Edit5->text()).value_or(Currency());
    if (const auto refusal = GiftQuantityRefusal(quantity)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        Edit5->setFocus();
        return;
    }
    // The line holds the goods picked, whatever the field shows now.
    m_gifts.append({m_giftGoodsId, LabelName2->text(), LabelUnit2->text(), GiftRetailPrice, quantity, Edit6->text()});
    reloadGifts();
    // The new line is the last one, so with 3 lines row 2 becomes current.
    DBGridEh1->SetCurrentSourceRow(int(m_gifts.size()) - 1);
    Edit4->clear();
    LabelName2->clear();
    LabelUnit2->clear();
    LabelPrice2->clear();
    Edit6->clear();
    m_giftGoodsId.clear();
    GiftRetailPrice = Currency();
    // SaveClick checks this box as well, so it goes back to a quantity instead of being left
    // empty.
    Edit5->setText(kOneText);
    Edit4->setFocus();
}

void TF_cxfa_set::DeleteLineClick()
{
    const int row = DBGridEh1->CurrentSourceRow();
    // Covers both an empty grid, where no row is current, and an index past the end of the list.
    if (row < 0 || row >= m_gifts.size()) return;
    m_gifts.removeAt(row);
    reloadGifts();
}

// Clears the buy side and the gift lines for another new scheme. The dates, the enabled tick and
// the tick for continuing are left as they are. SchemeId needs no reset, since this is reached
// only when Fill has not hidden CheckBox3.
void TF_cxfa_set::readyForNext()
{
    Edit1->clear();
    LabelName1->clear();
    LabelUnit1->clear();
    LabelPrice1->clear();
    BuyGoodsId.clear();
    Edit2->setText(kOneText);
    CheckBox1->setChecked(true);
    Edit3->clear();
    m_gifts.clear();
    reloadGifts();
    Edit1->setFocus();
}

void TF_cxfa_set::SaveClick()
{
    // The gift quantity box holds the quantity of the next gift line: a text there that is no
    // quantity is told, not passed over.
    if (const auto refusal = GiftQuantityRefusal(TypedNumber::Read(Edit5->text()).value_or(Currency()))) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        Edit5->setFocus();
        Edit5->selectAll();
        return;
    }
    // Taken once, so the check and the save work on the same values.
    const Scheme s = Input();
    if (const auto refusal = CheckScheme(s)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        // Focuses the first thing missing, in form order: goods, quantity, gifts. If all three are
        // there, the dates get the focus. Goods picked with quantity 0, for instance, lead to
        // Edit2.
        if (s.buyGoodsId.isEmpty())
            Edit1->setFocus();
        else if (s.buyQuantity <= Currency())
            Edit2->setFocus();
        else if (s.gifts.isEmpty())
            Edit4->setFocus();
        else
            DateTimePicker1->setFocus();
        return;
    }
    SaveMessages messages;
    messages.done.clear();
    QString id;
    if (!SaveWithWait(this, [&] { id = SaveScheme(s); }, messages)) return; // keeps the input
    m_savedId = id;
    // isHidden reports the explicit hide() from Fill and does not depend on whether the dialog
    // itself is on screen, as isVisible would.
    if (!CheckBox3->isHidden() && CheckBox3->isChecked()) {
        // The dialog stays open. If the user then leaves with Esc the result is a rejection
        // although schemes were saved, so a caller can tell from SavedId.
        readyForNext();
        return;
    }
    accept();
}
