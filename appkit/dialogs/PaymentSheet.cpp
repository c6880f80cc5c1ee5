/*
 * Runs the dialog that settles a partner's open documents, worded by the Setup it is given. The
 * constructor builds the widgets and restores the remembered choices; SelectParty then loads one
 * partner's totals and open documents. From there m_allocation holds the ticks and the shares of
 * the payment: edits in the grid or the amount fields change it first, and ShowList redraws the
 * grid from it. SaveClick checks the entries, asks for confirmation, stores the payment and only
 * then announces the change, prints and closes.
 */
#include "appkit/dialogs/PaymentSheet.h"

#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"
#include "core/dm/Globals.h"
#include "core/docs/SheetClaim.h"
#include "core/docs/PartyPayment.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"

#include <algorithm>
#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A text an amount edit may hold: an amount, or the start of one ("", "-", ".").
bool AmountText(const QString& input)
{
    const QString text = input.trimmed();
    if (text == QLatin1String("-") || text == QLatin1String(".") || text == QLatin1String("-.")) return true;
    TypedNumber::Rule rule;
    // A cleared field counts as an amount, so deleting the last digit raises no message.
    rule.emptyIsZero = true;
    return TypedNumber::Read(text, rule).has_value();
}

// Text that Parse cannot read counts as zero, so a half-typed amount can be used without a
// separate check.
Currency Typed(const QLineEdit* e)
{
    return Currency::Parse(e->text().trimmed()).value_or(Currency()).Rounded(2);
}

// The main Enter key and the one on the keypad have different codes.
bool IsEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// The list's fields, in the model's column order.
const char* const kFields[] = {"fk_zt", "id", "Date_Time", "due", "T_paid", "T_YH_je", "yfk_je", "T_QK_je",
                               "Settlement", "bz", "qk"};

} // namespace

// The signals are connected near the end, after the lists are filled and the saved choices
// restored, so building the dialog triggers none of the handlers. No partner is chosen yet;
// m_setup is kept because the later methods take the side, captions and kinds from it.
TPaymentSheet::TPaymentSheet(const Setup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    const QString kSection = setup.formName;
    setObjectName(setup.formName);
    setWindowTitle(setup.caption);
    auto* main = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    // The partner's fields and the sheet's own, each in its group when the side titles them.
    QGridLayout* content = head;
    // Rows 0 and 1 of the head grid hold the partner and the totals, so the sheet's own fields
    // start at row 2 when they share that grid. With a content group they get a grid of their own
    // and start at row 0.
    int row = 2;
    // setLayout hands the grid and the widgets in it to the new box. A grid can have one owner
    // only, so each goes either through this helper or straight into main, not both.
    auto group = [this, main](const QString& title, QGridLayout* grid) {
        auto* box = new QGroupBox(title, this);
        box->setLayout(grid);
        main->addWidget(box);
    };
    if (!setup.contentGroup.isEmpty()) {
        content = new QGridLayout;
        row = 0;
    }
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto value = [this](const char* name) {
        auto* l = new QLabel(QStringLiteral("0.00"), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    AdvEdit1 = edit("AdvEdit1", true);
    KeepTextWhole(AdvEdit1, BoxSample::Name()); // the party's name is seen whole
    auto* find = new QPushButton(setup.findCaption, this);
    find->setToolTip(setup.findHint);
    find->setObjectName(QStringLiteral("SpeedButton1"));
    find->setAutoDefault(false);
    AdvEdit2 = edit("AdvEdit2", true);
    AdvEdit3 = edit("AdvEdit3", true);
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(AdvEdit1, 1);
    supplier->addWidget(find);
    head->addWidget(label(setup.partyLabel), 0, 0);
    head->addLayout(supplier, 0, 1);
    head->addWidget(label(QStringLiteral("联系电话：")), 0, 2);
    head->addWidget(AdvEdit2, 0, 3);
    head->addWidget(label(QStringLiteral("联系人：")), 0, 4);
    head->addWidget(AdvEdit3, 0, 5);
    DueValue = value("DueValue");
    PaidValue = value("PaidValue");
    DiscountValue = value("DiscountValue");
    DeductedValue = value("DeductedValue");
    BalanceLabel = label(setup.owedLabel);
    BalanceLabel->setObjectName(QStringLiteral("BalanceLabel"));
    BalanceValue = value("BalanceValue");
    auto* totals = new QHBoxLayout;
    for (auto [caption, v] : {std::pair{setup.dueLabel, DueValue}, std::pair{setup.paidLabel, PaidValue},
                              std::pair{QStringLiteral("优惠金额："), DiscountValue},
                              std::pair{QStringLiteral("预付款扣除："), DeductedValue}}) {
        totals->addWidget(label(caption));
        totals->addWidget(v);
    }
    totals->addWidget(BalanceLabel);
    totals->addWidget(BalanceValue);
    totals->addStretch();
    // Spans all six columns, the width of the three label and field pairs above it.
    head->addLayout(totals, 1, 0, 1, 6);

    AdvEdit4 = edit("AdvEdit4", false);
    AdvEdit5 = edit("AdvEdit5", false);
    // A number: digits, one leading sign, one decimal point, at most two decimals.
    for (QLineEdit* e : {AdvEdit4, AdvEdit5}) {
        // Takes "-12.50" but not the third decimal of "12.345". The minus sign is let through here
        // so that saving can refuse a negative amount with a message. The number of digits before
        // the point is not limited by the pattern; AmountTyped deals with that.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]*\\.?[0-9]{0,2}")), e));
        e->setText(QStringLiteral("0"));
        e->setAlignment(Qt::AlignRight);
    }
    AdvComboBox3 = new QComboBox(this);
    AdvComboBox3->setObjectName(QStringLiteral("AdvComboBox3"));
    AdvComboBox2 = new QComboBox(this);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    AdvEdit6 = edit("AdvEdit6", false);
    AdvEdit6->setMaxLength(1000); // the remark, bz varchar(1000)
    DateTimePicker1 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    content->addWidget(label(setup.amountLabel), row, 0);
    content->addWidget(AdvEdit4, row, 1);
    content->addWidget(label(QStringLiteral("付款方式：")), row, 2);
    content->addWidget(AdvComboBox3, row, 3);
    content->addWidget(label(QStringLiteral("经办人：")), row, 4);
    content->addWidget(AdvComboBox2, row, 5);
    content->addWidget(label(QStringLiteral("优惠金额：")), row + 1, 0);
    content->addWidget(AdvEdit5, row + 1, 1);
    content->addWidget(label(QStringLiteral("附加内容：")), row + 1, 2);
    content->addWidget(AdvEdit6, row + 1, 3);
    content->addWidget(label(setup.dateLabel), row + 1, 4);
    content->addWidget(DateTimePicker1, row + 1, 5);
    // Both grids are complete by now. The partner's part is added before the content so that it
    // stands above it.
    if (setup.partyGroup.isEmpty()) main->addLayout(head);
    else group(setup.partyGroup, head);
    if (content != head) group(setup.contentGroup, content);

    auto* ticks = new QHBoxLayout;
    CheckBox2 = new QCheckBox(QStringLiteral("选择全部欠款单据"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    SelectedLabel = label(QString());
    SelectedLabel->setObjectName(QStringLiteral("SelectedLabel"));
    ticks->addWidget(CheckBox2);
    ticks->addWidget(SelectedLabel, 1);
    main->addLayout(ticks);
    if (!setup.listCaption.isEmpty()) main->addWidget(label(setup.listCaption));

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DataGrid* g = DBGridEh1;
    // The tick is the one editable column; the rest show what the allocation holds.
    g->AddColumn(QStringLiteral("fk_zt"), QStringLiteral("状态"), 40, ColumnKind::Check).Editable();
    g->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 150).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 150).FooterCount();
    g->AddColumn(QStringLiteral("due"), setup.dueTitle, 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("T_paid"), setup.paidTitle, 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("T_YH_je"), QStringLiteral("优惠金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("yfk_je"), QStringLiteral("预付款扣除"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("T_QK_je"), QStringLiteral("欠款金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("Settlement"), QStringLiteral("结算方式"), 80);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 120);
    g->AddColumn(QStringLiteral("qk"), QStringLiteral("qk"), 80, ColumnKind::Money).FooterSum();
    // The column stays in the grid with its data and is only hidden from view.
    g->SetColumnVisible(g->ColumnOfField(QStringLiteral("qk")), false);
    // The model has one column for each entry of kFields, and ShowList fills them by position. A
    // field added to or moved in kFields needs the same change in the values array there.
    m_model = new QStandardItemModel(0, int(std::size(kFields)), this);
    for (int c = 0; c < int(std::size(kFields)); ++c)
        m_model->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kFields[c]));
    g->SetDataModel(m_model);
    g->SetEditHandler([this](const DataGrid::Edit& e) { return GridEdited(e.sourceRow, e.fieldName, e.value); });
    main->addWidget(g, 1);

    auto* bottom = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("保存后打印付款单"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(setup.designCaption, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Keeps QDialog from pressing a button on Enter, because eventFilter uses that key to move
    // from field to field.
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setAutoDefault(false);
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    main->addLayout(bottom);

    // Opening: the remembered print box and lists, today, no supplier.
    IniFile ini(AppHome::SysSetupFile());
    // The form name serves as the section, so sheets with different form names remember their
    // choices separately. Without a stored value the print box starts ticked.
    CheckBox1->setChecked(ini.ReadBool(kSection, QStringLiteral("CheckBox1"), true));
    QStringList employees;
    TMyADOQuery q;
    // The coalesce lets an employee with a null Personnel_Stop count as active; a plain comparison
    // with 0 would drop the row.
    q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"
                             " order by Personnel_Name"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        employees << q.FieldByName("Personnel_Name").AsString();
    AdvComboBox2->addItems(employees);
    QStringList accounts;
    TMyADOQuery s;
    s.SQL.Add(QStringLiteral("select Settlement from Settlement order by Settlement"));
    s.Open();
    for (s.First(); !s.Eof(); s.Next())
        accounts << s.FieldByName("Settlement").AsString();
    AdvComboBox3->addItems(accounts);
    for (auto [box, key] : {std::pair{AdvComboBox2, "AdvComboBox2"}, std::pair{AdvComboBox3, "AdvComboBox3"}}) {
        // Filling a box selects its first entry, and this replaces that selection. A remembered
        // name that is no longer in the list gives index -1, so the box is shown empty instead of
        // offering someone else's name.
        box->setCurrentIndex(box->findText(ini.ReadString(kSection, QLatin1String(key))));
        const QString k = QLatin1String(key);
        // Connected only after the remembered entry is set, so restoring it writes nothing back to
        // the ini file.
        connect(box, &QComboBox::currentTextChanged, this,
                [k, kSection](const QString& t) { IniFile(AppHome::SysSetupFile()).WriteString(kSection, k, t); });
    }
    // clicked reports the operator's clicks only, so the setChecked above is not written back.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [kSection](bool on) { IniFile(AppHome::SysSetupFile()).WriteBool(kSection, QStringLiteral("CheckBox1"), on); });
    // With clicked, the setChecked(false) in SelectParty does not come through here; with toggled
    // it would run TickAll in the middle of loading a partner.
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        m_allocation.TickAll(on);
        ShowList(DBGridEh1->CurrentSourceRow());
    });
    for (QLineEdit* e : {AdvEdit4, AdvEdit5}) {
        // The last text that was an amount, for a refused key to go back to.
        connect(e, &QLineEdit::textChanged, this, [e](const QString& t) {
            if (AmountText(t)) e->setProperty("acceptedText", t);
        });
        // textEdited is not emitted by setText. The zeros set by SelectParty and the text put back
        // by AmountTyped therefore do not call the handler again.
        connect(e, &QLineEdit::textEdited, this, [this, e] { AmountTyped(e); });
    }
    connect(find, &QPushButton::clicked, this, &TPaymentSheet::ChoosePartyClick);
    connect(Button1, &QPushButton::clicked, this, &TPaymentSheet::SaveClick);
    connect(Button2, &QPushButton::clicked, this, &TPaymentSheet::DesignClick);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    // These are the stops of the Enter order in eventFilter, together with AdvEdit1, which is
    // read-only but still receives the keys and the double click that open the partner choice.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvEdit4),
                       static_cast<QWidget*>(AdvComboBox3), static_cast<QWidget*>(AdvComboBox2),
                       static_cast<QWidget*>(AdvEdit5), static_cast<QWidget*>(AdvEdit6),
                       static_cast<QWidget*>(Button1)})
        w->installEventFilter(this);
    ShowSelection();
    resize(980, 520);
}

// Replaces everything shown for the former partner. The documents go into the allocation before
// ShowList reads them, and both amounts and the select-all tick are reset so that nothing typed
// for one partner is carried over to the next.
void TPaymentSheet::SelectParty(const QString& partyId)
{
    m_partyId = partyId;
    const Contact contact = ReadParty(partyId);
    AdvEdit1->setText(contact.name);
    AdvEdit2->setText(contact.tel);
    AdvEdit3->setText(contact.linkman);
    const docs::PartyTotals t = docs::ReadPartyTotals(*m_setup.side, partyId);
    DueValue->setText(t.due.ToString(2));
    PaidValue->setText(t.paid.ToString(2));
    DiscountValue->setText(t.discount.ToString(2));
    DeductedValue->setText(t.deducted.ToString(2));
    const Currency b = t.Balance();
    // A balance below zero is shown as a positive prepaid sum: -35.50 appears as 35.50 beside
    // prepaidLabel. Zero keeps the owed wording.
    BalanceLabel->setText(b < Currency() ? m_setup.prepaidLabel : m_setup.owedLabel);
    BalanceValue->setText((b < Currency() ? -b : b).ToString(2));
    m_allocation.SetDocuments(docs::OpenDocuments(*m_setup.side, partyId));
    AdvEdit4->setText(QStringLiteral("0"));
    AdvEdit5->setText(QStringLiteral("0"));
    CheckBox2->setChecked(false);
    ShowList(0);
    AdvEdit4->setFocus();
    AdvEdit4->selectAll();
}

void TPaymentSheet::ChoosePartyClick()
{
    const QString chosen = PickParty();
    // An empty id leaves the current partner and the amounts already typed untouched.
    if (!chosen.isEmpty()) SelectParty(chosen);
}

// Redraws all rows, because one tick or one digit can change the shares of several documents. The
// rebuild discards the grid's old rows, so callers read the current row beforehand and pass it in.
void TPaymentSheet::ShowList(int currentRow)
{
    const QList<docs::OpenDocument>& docs = m_allocation.Documents();
    m_model->setRowCount(0);
    m_model->setRowCount(int(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const docs::OpenDocument& d = docs[r];
        // The order is that of kFields. The paid and discount columns add this payment's share to
        // what is already stored: a document with 30 paid and a share of 20 shows 50 before
        // anything is saved.
        const QVariant values[] = {d.ticked,
                                   d.id,
                                   d.Date_Time,
                                   d.due.ToString(4),
                                   (d.paid + d.sharePaid).ToString(4),
                                   (d.discount + d.shareDiscount).ToString(4),
                                   d.deducted.ToString(4),
                                   d.Left().ToString(4),
                                   d.Settlement,
                                   d.bz,
                                   d.Open().ToString(4)};
        for (int c = 0; c < int(std::size(values)); ++c)
            m_model->setData(m_model->index(r, c), values[c], Qt::EditRole);
    }
    // The clamp turns -1 into row 0 and, with three documents, row 7 into row 2. An empty list is
    // skipped, since its upper bound of -1 would lie below the lower one.
    if (!docs.isEmpty()) DBGridEh1->SetCurrentSourceRow(std::clamp(currentRow, 0, int(docs.size()) - 1));
    ShowSelection();
}

// Takes count and total from the allocation and not from the grid, so it is correct before any
// partner is loaded as well.
void TPaymentSheet::ShowSelection()
{
    SelectedLabel->setText(QStringLiteral("共选择了") + QString::number(m_allocation.SelectedCount()) +
                           QStringLiteral("个单据    需要还款的金额合计：") + m_allocation.SelectedTotal().ToString(2) +
                           QStringLiteral("元"));
}

void TPaymentSheet::AllocateToDocument(bool tick)
{
    // The source row can serve as the index into the allocation because ShowList writes the
    // documents in their own order. A negative row means that none is current.
    const int row = DBGridEh1->CurrentSourceRow();
    if (row < 0) return;
    m_allocation.AllocateToDocument(row, tick);
    ShowList(row);
}

bool TPaymentSheet::GridEdited(int sourceRow, const QString& field, const QVariant& value)
{
    // Edits of other fields are turned down; the name is compared without regard to case.
    if (field.compare(QLatin1String("fk_zt"), Qt::CaseInsensitive) != 0) return false;
    // The allocation decides what the tick leads to, and the redraw then shows its result in the
    // other columns too.
    m_allocation.AllocateToDocument(sourceRow, value.toBool());
    ShowList(sourceRow);
    return true;
}

void TPaymentSheet::AmountTyped(QLineEdit* edit)
{
    // A text that is no amount (letters, more digits than an amount has) is refused where it is
    // typed and the field goes back to what it held; a minus sign or a point on the way to a
    // number waits for the next key.
    if (!AmountText(edit->text())) {
        // The property holds the last text that passed AmountText, recorded by the textChanged
        // handler; a refused text is not stored there, so it cannot overwrite the one to go back
        // to.
        edit->setText(edit->property("acceptedText").toString());
        MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
        edit->setFocus();
        return;
    }
    // The amount spreads again over the ticked receipts at once; a negative one is refused on saving.
    if (edit == AdvEdit4)
        m_allocation.SetPayment(Typed(edit));
    else
        m_allocation.SetDiscount(Typed(edit));
    // Stays on the document the operator was looking at while the amounts change.
    ShowList(DBGridEh1->CurrentSourceRow());
}

// Each early return leaves the dialog open with its entries, so the operator can correct them and
// try again. The document id is known only once SavePayment has returned, which is why everything
// that uses m_savedId comes after it.
void TPaymentSheet::SaveClick()
{
    const docs::PartySide& side = *m_setup.side;
    docs::PaymentHeader h;
    h.PartyId = m_partyId;
    h.Settlement = AdvComboBox3->currentText();
    h.Personnel_Name = AdvComboBox2->currentText();
    h.bz = AdvEdit6->text();
    h.date = DateTimePicker1->date();
    h.paymentText = AdvEdit4->text();
    h.discountText = AdvEdit5->text();
    // Created on the first attempt and kept afterwards, so a second try after a failed save hands
    // SavePayment the same identity.
    if (m_sheet.isEmpty()) m_sheet = docs::NewSheetIdentity();
    h.sheet = m_sheet;
    // The amounts as typed.
    const Currency payment = Typed(AdvEdit4);
    const Currency discount = Typed(AdvEdit5);
    // The choices first, then the amounts as typed (the allocation holds a negative one as 0).
    QString refusal = docs::CheckPaymentHeader(side, h);
    // Read from the fields, because the allocation no longer shows that an amount was negative.
    // The first refusal found wins: each later check runs only while the text is still empty.
    if (refusal.isEmpty()) refusal = docs::NegativeAmount(payment, discount, side.paymentCaption);
    if (refusal.isEmpty()) refusal = docs::CheckPayment(side, h, m_allocation);
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        // Leads the operator to the field to correct: the first missing choice, then a negative
        // discount. Whatever is left concerns the payment amount.
        if (h.PartyId.isEmpty()) AdvEdit1->setFocus();
        else if (h.Settlement.isEmpty()) AdvComboBox3->setFocus();
        else if (h.Personnel_Name.isEmpty()) AdvComboBox2->setFocus();
        else if (discount < Currency()) AdvEdit5->setFocus();
        else AdvEdit4->setFocus();
        return;
    }
    // The partner's name as stored now.
    const Contact now = ReadParty(m_partyId);
    // The name may have been changed since the partner was chosen. If none comes back, the one on
    // screen is kept.
    if (!now.name.isEmpty()) AdvEdit1->setText(now.name);
    h.PartyName = AdvEdit1->text();
    // Asked after the name is refreshed, so the header handed to ConfirmText is the same one that
    // is saved.
    if (!MsgBox::YesNo(docs::ConfirmText(side, h, m_allocation), QStringLiteral("系统提示"), this)) return;
    try {
        // Lives inside the try block, so it is gone before the handler opens its message box. It
        // also covers the save alone and not the question before it.
        WaitCursor wait;
        m_savedId = docs::SavePayment(side, h, m_allocation);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    // Announced only after a successful save: first the partner, then the new document.
    AnnounceDataChange(m_setup.partyKind, m_partyId);
    AnnounceDataChange(DataKind::Documents, m_savedId);
    // Printing works from the stored document, so it needs the id from the save. It runs before
    // accept() while this dialog can still serve as the parent window.
    if (CheckBox1->isChecked()) PrintDocument(m_setup.printKind, m_savedId, PrintMode::Print, this);
    accept();
}

void TPaymentSheet::DesignClick()
{
    OpenReportDesigner(m_setup.reportName, this);
}

bool TPaymentSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Checked ahead of the key test below, which passes on every event that is not a key press.
    if (event->type() == QEvent::MouseButtonDblClick && watched == AdvEdit1) {
        ChoosePartyClick();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // The field is read-only, so Space has no typing to do there and can open the choice like
    // Enter.
    if (watched == AdvEdit1 && (IsEnter(k) || k->key() == Qt::Key_Space)) {
        ChoosePartyClick();
        return true;
    }
    if (!IsEnter(k)) return QDialog::eventFilter(watched, event);
    // Enter does not press a focused push button by itself here, as auto-default is off, so the
    // save is started directly.
    if (watched == Button1) {
        SaveClick();
        return true;
    }
    // Enter moves on: payment -> settlement -> employee -> discount -> remark -> save.
    QWidget* next = nullptr;
    if (watched == AdvEdit4) next = AdvComboBox3;
    else if (watched == AdvComboBox3) next = AdvComboBox2;
    else if (watched == AdvComboBox2) next = AdvEdit5;
    else if (watched == AdvEdit5) next = AdvEdit6;
    else if (watched == AdvEdit6) next = Button1;
    // Enter in a watched widget without a successor takes the normal route.
    if (!next) return QDialog::eventFilter(watched, event);
    next->setFocus();
    // Selecting the text lets the next key replace the old amount or remark. The combo boxes and
    // the button only receive the focus, so reaching the button takes one more Enter to save.
    if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
    return true;
}

void TPaymentSheet::keyPressEvent(QKeyEvent* event)
{
    // F5 without modifiers moves the focus to Button1; Enter there runs SaveClick through
    // eventFilter. Leaving the field this way does not alter the amounts, which were already
    // passed on as they were typed.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Button1->setFocus();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}
