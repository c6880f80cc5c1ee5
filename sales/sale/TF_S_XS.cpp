/*
 * Builds the sale window on top of the shared customer document window. The constructor lays out
 * the grid, the menu and the repayment date, then hands the filled options to Build; the overrides
 * supply what is particular to a sale. When the sheet is saved, SheetForPosting gathers the
 * header, the amounts and the edits into one SaleSheet, and PostSheet runs a SalePosting on it.
 * PrintValues and SheetPosted read the same live edits and amounts, so they need the sheet as it
 * was posted, before NextSheet starts the next sale.
 */
#include "sales/sale/TF_S_XS.h"

#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/dialogs/TF_Send_SMS.h"
#include "appkit/dialogs/TF_bdzk.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/partners/TF_SelectKh.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Conversions.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/sms/AutoSms.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "sales/sale/SalePosting.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_S_XS::TF_S_XS(QWidget* parent)
    : TCustomerDocumentWindow(QStringLiteral("F_S_XS"), QStringLiteral("药品销售"), Right::Sale_SheetPrice,
                              QStringLiteral("AdvEdit18"), parent)
{
    DataGrid* g = DBGridEh1;
    // The footer text here is the caption for the row count that the next column shows, so the two
    // columns belong side by side.
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    // Of the money columns only the price is typed; zje is shown and summed but takes no input.
    // The button in the cell is a second way to set the price.
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable().Button([this] {
        PriceChooserClick();
    });
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number).Editable();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    // AdvEdit18 is a second pointer to the base window's salesman edit, not a widget of its own,
    // so a change through either name shows in both.
    AdvEdit18 = SalesmanEdit;
    // The filter makes eventFilter see a key in the barcode edit before the edit itself handles
    // it.
    AdvEdit16->installEventFilter(this);

    // Beside the whole-sheet discount: the repayment date.
    CheckBox5 = new QCheckBox(QStringLiteral("还款日期"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    DateTimePicker1 = new DateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    HeaderGrid->addWidget(CheckBox5, 3, 2);
    HeaderGrid->addWidget(DateTimePicker1, 3, 3);

    // The grid menu: the line commands, save and open first.
    {
        // On an empty menu value(0) gives a null pointer, and inserting before null appends, so
        // the loop below works in both cases.
        QAction* first = GridMenu->actions().value(0);
        const struct {
            const char16_t* caption;
            void (TDocumentWindow::*run)();
        } items[] = {{u"添加商品", &TDocumentWindow::AddClick},  {u"修改商品", &TDocumentWindow::EditClick},
                     {u"删除商品", &TDocumentWindow::DeleteClick}, {u"保    存", &TDocumentWindow::SaveClick},
                     {u"打    开", &TDocumentWindow::OpenClick}};
        // Each action goes in before the same first one, which keeps the order of the array: the
        // earliest entry ends up on top.
        for (const auto& item : items) {
            auto* a = new QAction(QString::fromUtf16(item.caption), GridMenu);
            connect(a, &QAction::triggered, this, item.run);
            GridMenu->insertAction(first, a);
        }
        GridMenu->insertSeparator(first);
    }
    // "单据设置" of this window drops the customer's menu down (the templates have their own list).
    for (QAction* a : GridMenu->actions())
        if (a->text() == QStringLiteral("单据设置")) {
            disconnect(a, &QAction::triggered, this, nullptr); // the menu keeps its own connection
            // Connected after the disconnect on purpose: the lambda has this window as its
            // receiver too, so the other order would cut it off again.
            connect(a, &QAction::triggered, this, [this] {
                CustomerMenu->popup(DetailsButton->mapToGlobal(QPoint(0, DetailsButton->height())));
            });
        }

    connect(CheckBox5, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);

    Options o;
    o.kind.prefix = DocPrefix::Sale;
    o.kind.numberKind = 4;
    o.kind.sheetKind = int(SheetKind::PendingSale);
    o.kind.orderKind = int(SheetKind::SalesOrder);
    o.partyCaption = QStringLiteral("客户名称：");
    o.debtCaption = QStringLiteral("客户欠款：");
    o.prepaidCaption = QStringLiteral("客户预付：");
    o.dueCaption = QStringLiteral("应收金额：");
    o.paidCaption = QStringLiteral("实收金额：");
    o.discountCaption = QStringLiteral("优惠金额：");
    o.owedCaption = QStringLiteral("欠款金额：");
    o.priceRight = Right::Sale_SheetPrice;
    // Discounts hang on the same right as prices, because a lower rate changes what the customer
    // pays just as a lower price does.
    o.discountRight = Right::Sale_SheetPrice;
    o.dateRight = Right::Sale_DateChange;
    o.postRight = Right::Sale_SheetSave;
    o.openSheetRight = Right::Sale_SheetPendingOpen;
    o.orderRight = Right::Sale_OrderImport;
    o.keepsLineDiscount = true;
    o.closeQuestion = QStringLiteral("有商品正在销售是否确认要退出?");
    o.noWarehouseText = QStringLiteral("请选择出货仓库！");
    o.noPartyText = QStringLiteral("请选择客户！");
    o.partySetupKey = QStringLiteral("KH");
    o.hintCaptions = true;
    o.printKind = DocPrefix::Sale;
    o.sheetReport = QStringLiteral("xsd");
    o.printDirect = true;
    o.labels = false;
    // The options are a local that is complete at this point; a new setting has to be filled in
    // above this call.
    Build(o);
    Button3->setToolTip(QStringLiteral("打开临时保存的单据、销售订单"));
    ResetRepaymentDate();
}

// ---- Customer ---------------------------------------------------------------------------------

void TF_S_XS::CustomerLoaded()
{
    // A sale starts without the prepayment deducted; the operator ticks it.
    SetDeductionTicked(false);
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_S_XS::AddGoods()
{
    // The picker works on one warehouse. Without one the method stops before it touches the
    // datasets and puts the focus where the choice is made.
    const QString warehouse = AdvComboBox1->currentText();
    if (warehouse.isEmpty()) {
        MsgBox::Info(QStringLiteral("请先选择仓库！"), QStringLiteral("系统信息"), this);
        AdvComboBox1->setFocus();
        return;
    }
    WaitCursor wait;
    // These datasets hang on the global DM and are shared, so whatever an earlier use left open is
    // closed before the picker is prepared.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSPck picker(this);
    // For warehouse A and customer B the title reads "选择药品 当前仓库(A) 客户：B"; with no customer the
    // last part is left out.
    QString caption = QStringLiteral("选择药品 当前仓库(") + warehouse + QLatin1Char(')');
    if (!AdvEdit1->text().isEmpty()) caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    PrepareGoodsPicker(picker, warehouse, int(StockMovementKind::Sale));
    // exec() blocks until the dialog closes, so the wait cursor has to go first or it would stay
    // over the picker the whole time.
    wait.Restore();
    picker.exec();
}

void TF_S_XS::ShowLineLots(TF_Temp_Sl_1& dialog, const QString& pId) const
{
    // Set before the lots are shown, so that the dialog already carries its tag when ShowOpenLots
    // works with it.
    dialog.Tag = 11;
    ShowOpenLots(dialog, pId, AdvComboBox1->currentText());
}

// ---- Keys -------------------------------------------------------------------------------------

bool TF_S_XS::eventFilter(QObject* watched, QEvent* event)
{
    // A barcode needs the warehouse first.
    if (watched == AdvEdit16 && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Qt reports the main Enter key and the one on the keypad as two different keys, and a
        // scanner or an operator may send either.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && AdvComboBox1->currentText().isEmpty()) {
            MsgBox::Info(QStringLiteral("请先选择仓库！"), QStringLiteral("系统信息"), this);
            // Emptied so that the next scan does not append its code to this one.
            AdvEdit16->clear();
            AdvComboBox1->setFocus();
            // True swallows the key: neither the edit nor the base window gets this Enter, so no
            // line is looked up without a warehouse. With a warehouse chosen the key falls through
            // to the base below.
            return true;
        }
    }
    return TCustomerDocumentWindow::eventFilter(watched, event);
}

// ---- Save -------------------------------------------------------------------------------------

sale::SaleSheet TF_S_XS::SheetForPosting() const
{
    // The sheet is filled by value from the window's current state, so the posting works on a
    // snapshot that later typing does not alter.
    const docs::SheetAmounts& a = Amounts();
    const docs::SheetHeader h = Header();
    sale::SaleSheet s;
    s.id = Sheet().Number();
    s.date = Sheet().Date();
    s.customerId = h.partyId;
    s.customerName = h.partyName;
    s.warehouse = h.warehouse;
    s.employee = h.employee;
    s.settlement = h.settlement;
    s.invoice = h.invoice;
    s.remark = h.remark;
    s.due = a.due;
    s.received = a.paid;
    s.discount = a.discount;
    s.owed = a.owed;
    s.prepaymentDeducted = a.deduction;
    // The three amounts travel twice, as numbers above and here as the text standing in the edits,
    // with only the outer blanks removed.
    s.dueText = AdvEdit8->text().trimmed();
    s.receivedText = AdvEdit9->text().trimmed();
    s.discountText = AdvEdit10->text().trimmed();
    s.deductionAvailable = a.deductionAvailable;
    s.deductionTicked = a.deductionTicked;
    // The date edit holds a date even when the box is unticked, so the tick has to travel along to
    // tell whether the date counts.
    s.repaymentTicked = CheckBox5->isChecked();
    s.repaymentDate = DateTimePicker1->date();
    s.pendingSheetId = Sheet().TempId();
    s.salesOrderId = Sheet().OrderId();
    s.userName = CurrentUserName;
    s.chainId = CurrentChainID;
    return s;
}

bool TF_S_XS::PostSheet()
{
    // The settings are fetched anew for each posting, so a changed setting applies from the next
    // save. The callback lets the posting put its questions to the operator through this window;
    // it captures this, which outlives the local posting.
    sale::SalePosting posting(SheetForPosting(), sale::SaleSettings::Current(),
                              [this](const QString& text) { return AskDuringPosting(text); });
    return RunPosting(posting);
}

QVariantMap TF_S_XS::PrintValues() const
{
    // The base values come first, since insert replaces an entry that has the same key; the
    // entries below therefore win.
    QVariantMap v = TCustomerDocumentWindow::PrintValues();
    // The amounts serve the deduction line and the customer's balance below. The balance moves by
    // owed plus deduction, because prepayment used up raises what the customer owes on balance
    // just as new debt does: 30 owed and 20 deducted move it by 50.
    const docs::SheetAmounts& a = Amounts();
    v.insert(QStringLiteral("客户"), AdvEdit1->text());
    v.insert(QStringLiteral("联系人"), AdvEdit3->text());
    v.insert(QStringLiteral("联系电话"), AdvEdit2->text());
    v.insert(QStringLiteral("联系地址"), CustomerAddress);
    v.insert(QStringLiteral("出货仓库"), AdvComboBox1->currentText());
    v.insert(QStringLiteral("应收金额"), AdvEdit8->text());
    v.insert(QStringLiteral("实收金额"), AdvEdit9->text());
    v.insert(QStringLiteral("应收金额大写"), DXRmb(AdvEdit8->text()));
    v.insert(QStringLiteral("实收金额大写"), DXRmb(AdvEdit9->text()));
    v.insert(QStringLiteral("优惠金额"), AdvEdit10->text());
    v.insert(QStringLiteral("欠款金额"), AdvEdit11->text());
    v.insert(QStringLiteral("发票号"), AdvEdit7->text());
    // The caption is part of the value, so a sale without a deduction prints nothing at all
    // instead of a caption with a zero.
    v.insert(QStringLiteral("预付款扣除"),
             a.deduction.IsZero() ? QString() : QString(QStringLiteral("预付款扣除：") + AdvEdit13->text()));
    // The customer's balance after this sale.
    v.insert(QStringLiteral("客户欠款"), BalanceText(PrintedBalance(ShownBalance(), a.owed + a.deduction)));
    v.insert(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    return v;
}

void TF_S_XS::SheetPosted(const QString&)
{
    // The customer's purchase SMS; the sale stands whatever the gateway says (its answer is recorded).
    const QString phone = AdvEdit2->text().trimmed();
    // No message goes out when the SMS is switched off, when the phone edit is blank or when the
    // SMS service cannot be used. The phone is the one on the sheet, so a number corrected there
    // is the one that gets the text.
    if (!SmsCustomerSpendOn || phone.isEmpty() || !AutoSms::Usable()) return;
    const docs::SheetAmounts& a = Amounts();
    const QString name = AdvEdit1->text().trimmed();
    AutomaticSms sms;
    sms.groupCaption = QStringLiteral("客户信息");
    sms.idCaption = QStringLiteral("客户编号：");
    sms.id = PartyId;
    sms.nameCaption = QStringLiteral("客户名称：");
    sms.name = name;
    sms.phone = phone;
    // The template gets this sale's amounts and the moment of sending, which can differ from the
    // sheet's date.
    sms.text = AutoSms::FillTemplate(
        SmsCustomerSpendText,
        AutoSms::CustomerSpendValues(name, a.due, a.paid, a.discount, a.owed, QDateTime::currentDateTime()));
    sms.kind = QStringLiteral("客户消费");
    SendAutomaticSms(sms, this);
}

void TF_S_XS::NextSheet(bool numberUsed)
{
    // The base starts the new sheet first; the repayment date is this window's own field, so it is
    // put back here or the last sale's date would carry over.
    TCustomerDocumentWindow::NextSheet(numberUsed);
    ResetRepaymentDate();
}

void TF_S_XS::ResetRepaymentDate()
{
    CheckBox5->setChecked(false);
    // addMonths stays within the target month: from 31 January it gives the last day of February.
    DateTimePicker1->setDate(QDate::currentDate().addMonths(1));
    // toggled fires only when the state changes. A box that was already unticked, as in a new
    // window, sends nothing, so the date edit is disabled explicitly.
    DateTimePicker1->setEnabled(false);
}
