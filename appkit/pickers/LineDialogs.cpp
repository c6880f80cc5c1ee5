/*
 * Builds the modal dialogs in which the operator enters price, quantity, batch and remark of one
 * goods line, and the small list for picking a price. TLineDialog supplies the common fields and
 * sends keys to the subclass through EnterIn and KeyIn; the save button and F5 both end in the
 * subclass's Save, which closes the dialog once its checks pass. TF_Temp_Sl takes an expiry date
 * for incoming goods, while TF_Temp_Sl_1 ties the line to a stock lot. The lots come from the
 * shared query DM->ADOTemp, which the opener fills before ShowLots and which done closes again.
 * Results are therefore read from the edits, labels and lot members, which stay valid after exec.
 */
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/LineValues.h"
#include "appkit/TypedField.h"

#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/DocumentSheet.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* NumberEdit(const QString& name, const QString& text, QWidget* parent, int decimals)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // No key filter: a filter would drop the "e" of "1e308" or the "," of "1,5" and leave another
    // figure than the one typed. What is typed stays as typed, and the shared reading refuses it on
    // save with its message; a figure it reads shows in the field's format once left.
    TypedField::ShowDecimalsWhenLeft(e, decimals);
    return e;
}

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The reading of the dialogs' number edits: empty counts as 0, more than four decimals round.
std::optional<Currency> Read(const QLineEdit* e)
{
    TypedNumber::Rule rule;
    rule.emptyIsZero = true;
    return TypedNumber::Read(e->text(), rule);
}

// Text that cannot be read gives 0 here, the same as an empty field. Save therefore runs
// NumbersAccepted first; otherwise a mistyped price would pass as a free line.
Currency Typed(const QLineEdit* e)
{
    return Read(e).value_or(Currency());
}

// Refuses with the message and puts the focus on the field.
bool Refuse(QWidget* dialog, QLineEdit* field, const QString& message)
{
    MsgBox::Info(message, QStringLiteral("系统信息"), dialog);
    field->setFocus();
    field->selectAll();
    return false;
}

// An edit the operator can type into (enabled and not read-only).
bool Typable(const QLineEdit* e)
{
    return e->isEnabled() && !e->isReadOnly();
}

// The number checks of both line dialogs, in this order: price, quantity and the edits `more` hold
// numbers the program takes ("请输入有效的数值！"); a price the operator typed is not below 0
// ("单价不能小于0！"; 0 stays allowed, a gift line; a preset the operator could not change is the
// opener's to answer for). A refusal shows its message and focuses the edit.
bool NumbersAccepted(TLineDialog& d, std::initializer_list<QLineEdit*> more = {})
{
    for (QLineEdit* e : {d.PriceEdit, d.QuantityEdit})
        if (!Read(e)) return Refuse(&d, e, TypedNumber::InvalidMessage());
    for (QLineEdit* e : more)
        if (!Read(e)) return Refuse(&d, e, TypedNumber::InvalidMessage());
    if (Typable(d.PriceEdit)) {
        const QString refusal = LineValueRefusal(QStringLiteral("dj"), Typed(d.PriceEdit));
        if (!refusal.isEmpty()) return Refuse(&d, d.PriceEdit, refusal);
    }
    return true;
}

// The line amount price × rate × quantity stays within what a typed number may be.
bool AmountAccepted(TLineDialog& d, Currency rate)
{
    const Currency price = Typed(d.PriceEdit);
    const Currency quantity = Typed(d.QuantityEdit);
    // The second test multiplies price by rate, which is allowed only because the first has shown
    // that this product fits; && keeps that order. A price of 12.5 at rate 0.8 gives 10, and the
    // second test then checks 10 times the quantity.
    if (TypedNumber::ProductFits(price, rate) && TypedNumber::ProductFits(price * rate, quantity)) return true;
    // Whichever factor is too large, the focus goes to the quantity.
    return Refuse(&d, d.QuantityEdit, TypedNumber::InvalidMessage());
}

} // namespace

// An empty result means the value is accepted. The discount dzl follows the rule for a whole
// sheet's rate, and other fields follow the basket's rule, so the dialogs and the basket refuse
// the same values. zeroQuantity has no effect on dzl.
QString LineValueRefusal(const QString& field, Currency value, bool zeroQuantity)
{
    if (field.compare(QLatin1String("dzl"), Qt::CaseInsensitive) == 0) return docs::WholeSheetRateRefusal(value);
    return GoodsPicking::BasketValueRefusal(field, value, zeroQuantity);
}

QString LineRemarkRefusal(const QString& remark)
{
    // size() counts UTF-16 units, as the maximum length of RemarkEdit does, so a character outside
    // the basic plane counts as two. A remark of exactly kLineRemarkLength passes.
    if (remark.size() > kLineRemarkLength) return QStringLiteral("备注不能超过%1个字符！").arg(kLineRemarkLength);
    return QString();
}

// ---- TLineDialog --------------------------------------------------------------------------------

TLineDialog::TLineDialog(const QString& formName, const QString& groupCaption, QWidget* parent) : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(QStringLiteral("药品信息"));

    // The group caption also decides the wording of the field captions, by exact comparison.
    // Changing the text that TF_Temp_Sl_1 passes in would silently switch its captions to the
    // other set.
    const bool outgoing = groupCaption == QStringLiteral("商品信息");
    GroupBox1 = new QGroupBox(groupCaption, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* info = new QGridLayout(GroupBox1);
    const QStringList captions = outgoing ? QStringList{QStringLiteral("商品编码："), QStringLiteral("商品名称："),
                                                       QStringLiteral("规    格："), QStringLiteral("生产厂商：")}
                                          : QStringList{QStringLiteral("药品编码："), QStringLiteral("药品名称："),
                                                        QStringLiteral("规    格："), QStringLiteral("生产厂商：")};
    // Pointers to the four label members, so the loop can both create and assign them. Index 3,
    // for example, lands in grid row 1, with caption Label4 in column 2 and value Label8 in column
    // 3.
    QLabel** values[] = {&Label5, &Label6, &Label7, &Label8};
    for (int i = 0; i < 4; ++i) {
        info->addWidget(NamedLabel(QStringLiteral("Label%1").arg(i + 1), captions[i], GroupBox1), i / 2, (i % 2) * 2);
        *values[i] = NamedLabel(QStringLiteral("Label%1").arg(i + 5), QString(), GroupBox1);
        info->addWidget(*values[i], i / 2, (i % 2) * 2 + 1);
    }

    PriceLabel = NamedLabel(QStringLiteral("PriceLabel"), QStringLiteral("进货单价："), this);
    // The setting is held between 0 and 4, the decimals a typed number keeps: a setting of 6 shows
    // four. SetPrice applies the same limits, so preset and typed prices look alike.
    PriceEdit = NumberEdit(QStringLiteral("PriceEdit"), QString(), this, std::clamp(AmountDecimals, 0, 4));
    SetPrice(Currency());
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("选择其它价格"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { PopupMenu1->popup(SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()))); });
    QuantityLabel = NamedLabel(QStringLiteral("QuantityLabel"), QStringLiteral("进货数量："), this);
    QuantityEdit = NumberEdit(QStringLiteral("QuantityEdit"), QStringLiteral("1.000"), this, 3);
    BatchLabel = NamedLabel(QStringLiteral("BatchLabel"), QStringLiteral("药品批号："), this);
    BatchEdit = new QLineEdit(this);
    BatchEdit->setObjectName(QStringLiteral("BatchEdit"));
    RemarkLabel = NamedLabel(QStringLiteral("RemarkLabel"), QStringLiteral("备注信息："), this);
    RemarkEdit = new QLineEdit(this);
    RemarkEdit->setObjectName(QStringLiteral("RemarkEdit"));
    // What the line's columns hold (ph varchar(50), bz varchar(1000)): longer text cannot be typed.
    BatchEdit->setMaxLength(kBatchLength);
    RemarkEdit->setMaxLength(kLineRemarkLength);
    // Lets eventFilter see Enter and the arrow keys before the edits do. Fields that a subclass
    // creates later have to install the filter themselves.
    for (QLineEdit* e : {PriceEdit, QuantityEdit, BatchEdit, RemarkEdit})
        e->installEventFilter(this);

    Body = new QVBoxLayout(this);
    Body->addWidget(GroupBox1);
    Rows = new QGridLayout;
    Body->addLayout(Rows);
}

// Called by the subclass constructor after it has added its own parts to Body, so that the buttons
// end up at the bottom. Button1 exists only from here on, and F5 and the Enter handling click it.
void TLineDialog::AddButtons()
{
    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Buttons in a dialog are auto-default otherwise, and Enter on one of them would press it
    // instead of following the field order.
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    // The lambda calls the virtual Save, so each dialog runs its own checks from the shared
    // button.
    connect(Button1, &QPushButton::clicked, this, [this] { Save(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    Body->addLayout(buttons);
}

void TLineDialog::SetGoods(const QString& code, const QString& name, const QString& packSize, const QString& maker)
{
    Label5->setText(code);
    Label6->setText(name);
    Label7->setText(packSize);
    Label8->setText(maker);
}

void TLineDialog::AddPriceItem(const QString& caption, Currency price)
{
    const QString text = price.ToString(2);
    QAction* item = PopupMenu1->addAction(caption + text);
    item->setToolTip(text);
    // The text is captured by value, since the item fires long after this call has ended. What
    // lands in PriceEdit is exactly what the menu showed, with two decimals.
    connect(item, &QAction::triggered, this, [this, text] { PriceEdit->setText(text); });
}

void TLineDialog::SetPrice(Currency price)
{
    PriceEdit->setText(price.ToString(std::clamp(AmountDecimals, 0, 4)));
}

void TLineDialog::SetQuantity(Currency quantity)
{
    QuantityEdit->setText(quantity.ToString(3));
}

Currency TLineDialog::Price() const
{
    return Typed(PriceEdit);
}

Currency TLineDialog::Quantity() const
{
    return Typed(QuantityEdit);
}

QString TLineDialog::Batch() const
{
    // Trimmed, because the result is compared with the stored batch of a lot and a stray space
    // would make the lot unfindable. The remark below is passed on as typed.
    return BatchEdit->text().trimmed();
}

QString TLineDialog::Remark() const
{
    return RemarkEdit->text();
}

void TLineDialog::FocusFirstEnabled(std::initializer_list<QWidget*> fields)
{
    for (QWidget* w : fields)
        if (w->isEnabled() && w->isVisibleTo(w->window())) {
            w->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
            return;
        }
}

// zeroAllowed lets exactly 0 through; a negative quantity is refused either way. An unreadable
// quantity reads as 0 here, so NumbersAccepted has to come first.
bool TLineDialog::QuantityAccepted(bool zeroAllowed)
{
    const Currency q = Quantity();
    if (q > Currency() || (zeroAllowed && q == Currency())) return true;
    MsgBox::Info(QStringLiteral("数量必须大于0！"), QStringLiteral("系统信息"), this);
    QuantityEdit->setFocus();
    QuantityEdit->selectAll();
    return false;
}

bool TLineDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Returning true consumes the key. Enter would otherwise travel on from the edit to the
        // dialog. Fields that EnterIn does not know fall through to KeyIn and then to Qt's own
        // handling.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && EnterIn(watched)) return true;
        if (KeyIn(watched, k)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TLineDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        // Clicking the button, not calling Save directly, means that F5 does nothing while the
        // button is disabled.
        Button1->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return; // no default button
    QDialog::keyPressEvent(event);
}

// ---- TF_Temp_Sl_1 -------------------------------------------------------------------------------

TF_Temp_Sl_1::TF_Temp_Sl_1(QWidget* parent) : TLineDialog(QStringLiteral("F_Temp_Sl_1"), QStringLiteral("商品信息"), parent)
{
    DiscountLabel = NamedLabel(QStringLiteral("DiscountLabel"), QStringLiteral("销售折扣："), this);
    DiscountEdit = NumberEdit(QStringLiteral("DiscountEdit"), QStringLiteral("1.000"), this, 3);
    // The base constructor installed its filter before this edit existed; without this line Enter
    // in the discount would not move on.
    DiscountEdit->installEventFilter(this);

    auto* price = new QHBoxLayout;
    price->addWidget(PriceEdit, 1);
    price->addWidget(SpeedButton1);
    Rows->addWidget(PriceLabel, 0, 0);
    Rows->addLayout(price, 0, 1);
    Rows->addWidget(DiscountLabel, 0, 2);
    Rows->addWidget(DiscountEdit, 0, 3);
    Rows->addWidget(QuantityLabel, 1, 0);
    Rows->addWidget(QuantityEdit, 1, 1);
    Rows->addWidget(BatchLabel, 1, 2);
    Rows->addWidget(BatchEdit, 1, 3);
    Rows->addWidget(RemarkLabel, 2, 0);
    Rows->addWidget(RemarkEdit, 2, 1, 1, 3);

    // Everything about lots sits in this one widget, so that hiding it removes the whole part and
    // its state can answer LotsShown.
    LotPart = new QWidget(this);
    LotPart->setObjectName(QStringLiteral("LotPart"));
    LotCaption = NamedLabel(QStringLiteral("LotCaption"), QStringLiteral("该商品库存情况"), LotPart);
    ExpiryLabel = NamedLabel(QStringLiteral("ExpiryLabel"), QStringLiteral("有效期至："), LotPart);
    ExpiryValue = NamedLabel(QStringLiteral("ExpiryValue"), QString(), LotPart);
    LotQtyLabel = NamedLabel(QStringLiteral("LotQtyLabel"), QStringLiteral("当前数量："), LotPart);
    LotQtyValue = NamedLabel(QStringLiteral("LotQtyValue"), QString(), LotPart);
    DBGridEh1 = new DataGrid(LotPart);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("进货日期"), 130).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("ph"), QStringLiteral("药品批号"), 100).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期至"), 90);
    DBGridEh1->AddColumn(QStringLiteral("t_sl"), QStringLiteral("当前数量"), 80, ColumnKind::Number).Decimals(3).FooterSum();
    // Source rows and shown rows stay in the same order this way. KeyIn relies on it when it moves
    // the source row by one for an arrow key.
    DBGridEh1->SetSortable(false);
    auto* lotHead = new QHBoxLayout;
    lotHead->addWidget(LotCaption, 1);
    lotHead->addWidget(ExpiryLabel);
    lotHead->addWidget(ExpiryValue);
    lotHead->addWidget(LotQtyLabel);
    lotHead->addWidget(LotQtyValue);
    auto* lotLayout = new QVBoxLayout(LotPart);
    lotLayout->setContentsMargins(0, 0, 0, 0);
    lotLayout->addLayout(lotHead);
    lotLayout->addWidget(DBGridEh1, 1);
    Body->addWidget(LotPart, 1);
    AddButtons();

    // textEdited fires for typing but not for setText, so the batch that TakeLot writes into the
    // edit does not start another search.
    connect(BatchEdit, &QLineEdit::textEdited, this, &TF_Temp_Sl_1::BatchTyped);
    connect(DBGridEh1, &DataGrid::currentSourceRowChanged, this, &TF_Temp_Sl_1::LotChanged);
    resize(560, 420);
}

TF_Temp_Sl_1::~TF_Temp_Sl_1() = default;

void TF_Temp_Sl_1::SetDiscount(Currency rate)
{
    DiscountEdit->setText(rate.ToString(3));
}

Currency TF_Temp_Sl_1::DiscountRate() const
{
    return Typed(DiscountEdit);
}

QString TF_Temp_Sl_1::ExpiryText() const
{
    // The label doubles as storage: TakeLot writes the lot's date there as text, and it is empty
    // until a lot was taken.
    return ExpiryValue->text();
}

// Expects DM->ADOTemp to be open with the lots of the goods. The model is created on the first
// call and reloaded on later ones, so the opener may refill the query and call again.
void TF_Temp_Sl_1::ShowLots()
{
    if (!m_lots) {
        m_lots = new TDataSetModel(&*DM->ADOTemp, this);
        DBGridEh1->SetDataModel(m_lots);
    }
    m_lots->Reload();
    LotPart->show();
    BatchEdit->setEnabled(true);
    if (DM->ADOTemp->RecordCount() > 0) {
        DBGridEh1->SetCurrentSourceRow(0);
        // Taken explicitly, so the first lot's values are filled in even if the grid reports no
        // change of row.
        TakeLot(0);
    }
}

void TF_Temp_Sl_1::HideLots()
{
    // With the batch edit disabled and the lot part hidden, Save skips the search for a lot.
    BatchEdit->setEnabled(false);
    LotPart->hide();
    adjustSize();
}

bool TF_Temp_Sl_1::LotsShown() const
{
    // Not isVisible, which is false until the dialog is on screen and again after it closes.
    // SelectLot needs the answer before exec, and LineOf needs it afterwards.
    return !LotPart->isHidden();
}

// A lot with the given id wins; failing that, the first lot with the same batch. With lots 7 (A),
// 9 (B) and 12 (B), asking for 12 and B gives the third row, while asking for 30 and B gives the
// second. With no match the current row stays.
void TF_Temp_Sl_1::SelectLot(int lotAutoId, const QString& batch)
{
    if (!LotsShown()) return;
    TMyADOQuery& lots = *DM->ADOTemp;
    const int id = lots.FieldIndex("Auto_ID");
    const int ph = lots.FieldIndex("ph");
    int row = -1;
    for (int r = 0; r < lots.RawRowCount(); ++r) {
        if (id >= 0 && lots.RawValue(r, id).toInt() == lotAutoId) {
            row = r;
            break;
        }
        if (row < 0 && ph >= 0 && lots.RawValue(r, ph).toString() == batch) row = r;
    }
    // The change of row reaches TakeLot through LotChanged, which fills in batch, stock and dates.
    if (row >= 0) DBGridEh1->SetCurrentSourceRow(row);
}

void TF_Temp_Sl_1::TakeLotInto(docs::LineChange& change) const
{
    // Without lots the change keeps its batch and lot fields as they were.
    if (!LotsShown()) return;
    change.usefulLife = ExpiryText();
    change.ph = Batch();
    change.lotId = LotAutoId;
    change.scDate = LotProductionDate;
}

// Brings an existing line back into the dialog. Call it after ShowLots, because SelectLot does
// nothing while the lots are hidden. With withDiscount false, dzl is not read, so the row need not
// have that field.
void TF_Temp_Sl_1::LoadLine(const TMyADOQuery& line, bool withDiscount)
{
    SetPrice(line.FieldByName("dj").AsCurrency());
    SetQuantity(line.FieldByName("sl").AsCurrency());
    if (withDiscount) SetDiscount(line.FieldByName("dzl").AsCurrency());
    RemarkEdit->setText(line.FieldByName("bz").AsString());
    SelectLot(line.FieldByName("t_id").AsInteger(), line.FieldByName("ph").AsString());
}

// The discount is not copied here; a caller that needs it reads DiscountRate.
docs::LineChange TF_Temp_Sl_1::ChangeOf() const
{
    docs::LineChange c;
    c.dj = Price();
    c.sl = Quantity();
    c.bz = Remark();
    TakeLotInto(c);
    return c;
}

std::optional<docs::DocLine> TF_Temp_Sl_1::AskLine(const TMyADOQuery& goods)
{
    if (exec() != QDialog::Accepted) return std::nullopt;
    // By now done has closed DM->ADOTemp, so LineOf must not touch the lots query; it works from
    // the edits and the values TakeLot left in the members.
    return LineOf(goods);
}

docs::DocLine TF_Temp_Sl_1::LineOf(const TMyADOQuery& goods) const
{
    docs::DocLine l;
    l.P_ID = goods.FieldByName("P_ID").AsString();
    l.sl = Quantity();
    l.dj = Price();
    l.dzl = DiscountRate();
    l.bz = Remark();
    l.T_P_Unit = goods.FieldByName("P_Unit").AsString();
    l.T_P_Tm = goods.FieldByName("P_Tm").AsString();
    l.ph = Batch();
    if (LotsShown()) {
        l.Useful_Life = ExpiryText();
        l.SC_Date = LotProductionDate;
        l.t_id = LotAutoId;
    }
    return l;
}

// Makes the given lot the line's lot. A row outside the list changes nothing, and a column the
// query lacks reads as empty or 0.
void TF_Temp_Sl_1::TakeLot(int sourceRow)
{
    TMyADOQuery& lots = *DM->ADOTemp;
    if (sourceRow < 0 || sourceRow >= lots.RawRowCount()) return;
    auto cell = [&](const char* name) {
        const int c = lots.FieldIndex(name);
        return c < 0 ? QVariant() : lots.RawValue(sourceRow, c);
    };
    const QString ph = cell("ph").toString();
    // Rewriting an equal batch would move the cursor while the operator types, since BatchTyped
    // can lead back here.
    if (BatchEdit->text().trimmed() != ph) BatchEdit->setText(ph);
    const Currency left = Currency::FromVariant(cell("t_sl"));
    LotQtyValue->setText(left.ToString(3));
    LotAutoId = cell("Auto_ID").toInt();
    LotProductionDate = cell("SC_Date").toString();
    ExpiryValue->setText(cell("Useful_Life").toString());
    // Tag 4 starts the quantity at what the lot holds: a lot of 12 puts 12.000 into the edit. This
    // overwrites a typed figure, which Save has to allow for.
    if (Tag == 4) SetQuantity(left);
}

void TF_Temp_Sl_1::LotChanged(int sourceRow)
{
    // Save clears m_follow while it sets the row itself, so the lot is not taken twice.
    if (m_follow) TakeLot(sourceRow);
}

void TF_Temp_Sl_1::BatchTyped(const QString& text)
{
    // Follows the typing to the first lot whose batch equals the whole text. Until there is such a
    // lot, the row and its details stay on the previous lot; Save settles the matter.
    if (!LotsShown() || !m_lots) return;
    TMyADOQuery& lots = *DM->ADOTemp;
    const int ph = lots.FieldIndex("ph");
    if (ph < 0) return;
    const QString wanted = text.trimmed();
    for (int r = 0; r < lots.RawRowCount(); ++r)
        if (lots.RawValue(r, ph).toString() == wanted) {
            if (DBGridEh1->CurrentSourceRow() != r) DBGridEh1->SetCurrentSourceRow(r);
            return;
        }
}

// Enter leads from price through discount and quantity to the remark, where it saves. The batch
// leads back to the price. A disabled price or discount is skipped by going on to the next field
// in the list.
bool TF_Temp_Sl_1::EnterIn(QObject* field)
{
    if (field == PriceEdit)
        FocusFirstEnabled({DiscountEdit, QuantityEdit});
    else if (field == DiscountEdit)
        FocusFirstEnabled({QuantityEdit});
    else if (field == QuantityEdit)
        FocusFirstEnabled({RemarkEdit});
    else if (field == BatchEdit)
        FocusFirstEnabled({PriceEdit, QuantityEdit});
    else if (field == RemarkEdit)
        Button1->click();
    else
        return false;
    return true;
}

// Up and Down in the batch edit walk through the lots without leaving the field. The row stops at
// both ends: with three lots, Down on row 2 stays on 2. With no current row (-1), either key goes
// to row 0. The keys are consumed even when there are no lots.
bool TF_Temp_Sl_1::KeyIn(QObject* field, QKeyEvent* event)
{
    if (field != BatchEdit || !LotsShown() || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down))
        return false;
    const int rows = DBGridEh1->RowCount();
    if (rows > 0) {
        const int row = DBGridEh1->CurrentSourceRow();
        DBGridEh1->SetCurrentSourceRow(event->key() == Qt::Key_Up ? std::max(0, row - 1) : std::min(rows - 1, row + 1));
    }
    return true;
}

void TF_Temp_Sl_1::Save()
{
    // Comes before the other checks, which read unreadable text as 0 and would give the wrong
    // message.
    if (!NumbersAccepted(*this, {DiscountEdit})) return;
    const QString rateRefusal = LineValueRefusal(QStringLiteral("dzl"), DiscountRate()); // a rate from 0 to 1
    // As with the price, a preset rate that the operator cannot change is not held against him.
    if (Typable(DiscountEdit) && !rateRefusal.isEmpty()) {
        Refuse(this, DiscountEdit, rateRefusal);
        return;
    }
    // With Tag 4 a quantity of 0 is a valid entry; for other tags it is refused.
    if (!QuantityAccepted(Tag == 4)) return;
    if (!AmountAccepted(*this, DiscountRate())) return;
    if (BatchEdit->isEnabled() && LotsShown()) {
        // The lot of the typed batch: the current lot when it has that batch (several lots may
        // share one), else the first lot that has it.
        TMyADOQuery& lots = *DM->ADOTemp;
        const int ph = lots.FieldIndex("ph");
        const QString wanted = Batch();
        int row = DBGridEh1->CurrentSourceRow();
        // The tests before RawValue keep it from being called with a missing column or a row
        // outside the list; their order matters.
        if (ph < 0 || row < 0 || row >= lots.RawRowCount() || lots.RawValue(row, ph).toString() != wanted) {
            row = -1;
            for (int r = 0; ph >= 0 && r < lots.RawRowCount(); ++r)
                if (lots.RawValue(r, ph).toString() == wanted) {
                    row = r;
                    break;
                }
        }
        // A batch that no lot has is refused, and the dialog stays open on the batch edit.
        if (row < 0) {
            MsgBox::Info(QStringLiteral("药品批号不存在，请重新输入！"), QStringLiteral("系统信息"), this);
            BatchEdit->setFocus();
            return;
        }
        // Keeps LotChanged quiet while the row moves. TakeLot is called directly below, which also
        // covers the case that the row was already the right one.
        m_follow = false;
        if (DBGridEh1->CurrentSourceRow() != row) DBGridEh1->SetCurrentSourceRow(row);
        // Read before TakeLot, which replaces the edit's text under Tag 4. With 10 typed and a lot
        // of 12, TakeLot writes 12.000 and the line after it puts 10.000 back.
        const Currency quantity = Quantity();
        const Currency keptQuantity = quantity;
        TakeLot(row);
        if (Tag == 4) SetQuantity(keptQuantity); // the counted quantity stays as typed
        m_follow = true;
        const Currency left = Currency::FromVariant(lots.RawValue(row, lots.FieldIndex("t_sl")));
        // Tag 11 asks before it takes more than the lot holds: 8 from a lot of 5 brings up the
        // question, while exactly 5 does not. Answering no returns to the quantity; yes goes on to
        // accept.
        if (Tag == 11 && quantity > left) {
            if (!MsgBox::YesNo(QStringLiteral("该药品本批次库存存不足，请更换批次或修改销售数量。\r"
                                              "如果确定要保存会导致负库存，确定是否继续保存？"),
                               QStringLiteral("系统提示"), this)) {
                QuantityEdit->setFocus();
                return;
            }
        }
    }
    accept();
}

// Both accept and reject pass through here, so the lots are released however the dialog ends. The
// grid lets go of the model before it is deleted, and the query closes after that. Clearing m_lots
// makes a later ShowLots build a new model.
void TF_Temp_Sl_1::done(int result)
{
    if (m_lots) DBGridEh1->SetDataModel(nullptr);
    delete m_lots;
    m_lots = nullptr;
    DM->ADOTemp->Close();
    QDialog::done(result);
}

// ---- TF_Temp_Sl ---------------------------------------------------------------------------------

TF_Temp_Sl::TF_Temp_Sl(QWidget* parent) : TLineDialog(QStringLiteral("F_Temp_Sl"), QStringLiteral("药品信息"), parent)
{
    ExpiryLabel = NamedLabel(QStringLiteral("ExpiryLabel"), QStringLiteral("有效期至："), this);
    DateTimePicker1 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    // Needed for Enter in the date field, which EnterIn answers by saving.
    DateTimePicker1->installEventFilter(this);

    auto* price = new QHBoxLayout;
    price->addWidget(PriceEdit, 1);
    price->addWidget(SpeedButton1);
    Rows->addWidget(PriceLabel, 0, 0);
    Rows->addLayout(price, 0, 1);
    Rows->addWidget(QuantityLabel, 1, 0);
    Rows->addWidget(QuantityEdit, 1, 1);
    Rows->addWidget(BatchLabel, 2, 0);
    Rows->addWidget(BatchEdit, 2, 1);
    Rows->addWidget(ExpiryLabel, 3, 0);
    Rows->addWidget(DateTimePicker1, 3, 1);
    Rows->addWidget(RemarkLabel, 4, 0);
    Rows->addWidget(RemarkEdit, 4, 1);
    AddButtons();
    resize(420, 300);
}

// Batch goods start with an expiry of today plus the shelf life: on 2025-03-01 with 365 days that
// is 2026-03-01. For other goods date and batch are locked and the date is today, which says
// nothing about the goods; AskIncomingLine reads it for batch goods alone.
void TF_Temp_Sl::SetBatchGoods(bool batchGoods, int shelfLifeDays)
{
    DateTimePicker1->setDate(batchGoods ? QDate::currentDate().addDays(shelfLifeDays) : QDate::currentDate());
    DateTimePicker1->setEnabled(batchGoods);
    BatchEdit->setEnabled(batchGoods);
}

QDate TF_Temp_Sl::Expiry() const
{
    return DateTimePicker1->date();
}

// Enter leads from price to quantity, then for batch goods through batch and expiry to saving;
// without batches it saves right from the quantity. The remark is not on this path, but Enter in
// it saves too.
bool TF_Temp_Sl::EnterIn(QObject* field)
{
    if (field == PriceEdit)
        FocusFirstEnabled({QuantityEdit});
    else if (field == QuantityEdit) {
        if (BatchEdit->isEnabled())
            FocusFirstEnabled({BatchEdit});
        else
            Button1->click();
    } else if (field == BatchEdit)
        FocusFirstEnabled({DateTimePicker1});
    else if (field == DateTimePicker1 || field == RemarkEdit)
        Button1->click();
    else
        return false;
    return true;
}

void TF_Temp_Sl::Save()
{
    if (!NumbersAccepted(*this)) return;
    if (!QuantityAccepted(false)) return;
    // There is no discount in this dialog, so the rate is 1 and the check covers price times
    // quantity.
    if (!AmountAccepted(*this, Currency::FromInt(1))) return;
    accept();
}

// ---- TF_SelectPrice -----------------------------------------------------------------------------

TF_SelectPrice::TF_SelectPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectPrice"));
    setWindowTitle(QStringLiteral("选择价格"));
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 118);
    StringGrid1->setColumnWidth(1, 105);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Leaves 确定 as the button that Enter presses.
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);
    resize(260, 230);
}

void TF_SelectPrice::SetRows(const QString& kindTitle, const QString& priceTitle,
                             const QList<QPair<QString, Currency>>& rows)
{
    StringGrid1->setHorizontalHeaderLabels({kindTitle, priceTitle});
    StringGrid1->setRowCount(int(rows.size()));
    m_prices.clear();
    for (int i = 0; i < rows.size(); ++i) {
        StringGrid1->setItem(i, 0, new QTableWidgetItem(rows[i].first));
        auto* price = new QTableWidgetItem(rows[i].second.ToString(2));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StringGrid1->setItem(i, 1, price);
        // Keeps the price itself beside the two-decimal text in the grid, so a price of 3.4567 is
        // handed back with all its decimals. The index equals the grid row, and the clear above
        // keeps that true when the rows are set again.
        m_prices << rows[i].second;
    }
    // 确定 without a click then takes the first price. An empty list has no current row.
    if (!rows.isEmpty()) StringGrid1->setCurrentCell(0, 0);
}

int TF_SelectPrice::SelectedRow() const
{
    const int r = StringGrid1->currentRow();
    // Counts from 1, so that 0 can mean no row is selected.
    return r < 0 ? 0 : r + 1;
}

std::optional<Currency> TF_SelectPrice::Choose(const QList<QPair<QString, Currency>>& rows, QWidget* parent)
{
    TF_SelectPrice dialog(parent);
    dialog.SetRows(QStringLiteral("价格类型"), QStringLiteral("价格"), rows);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const int row = dialog.SelectedRow();
    // An empty list confirmed with 确定 gives row 0 and is answered like a cancel. Otherwise row 2,
    // for example, returns m_prices[1].
    if (row < 1 || row > dialog.m_prices.size()) return std::nullopt;
    return dialog.m_prices[row - 1];
}
