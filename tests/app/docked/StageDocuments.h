#pragma once
// The document windows of a shop as its operator finds them, for the box check: sheets parked and
// orders, a quotation, a pending repair order and a count sheet saved through the windows' own
// code, so that "打开单据" and "打开盘点单" list them; and each document window (and the receipt,
// payment and service dialogs its controls open) with a line of the shop's goods, its party chosen.
// A sale on credit, a receipt left owing and a count are posted too, through their own postings.
// The shop is shoprun::Shop's: goods "F1", the service item "R01", customer "K1", supplier "S1".
//
//     yytest::ParkShopSheets(form);       // once, after the shop is posted
//     yytest::StageDocument(window);      // a document window or dialog before it is looked at

#include "ShopStaging.h"
#include "StageGoodsRows.h"

#include "appkit/OrderWindow.h"
#include "appkit/partners/PartyPicker.h"
#include "repair/RepairSheetWindow.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/Documents.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Orders.h"
#include "core/docs/PartyPayment.h"
#include "purchasing/ReceiptPosting.h"
#include "purchasing/ReturnPosting.h"
#include "sales/sale/SalePosting.h"
#include "inventory/CountSheet.h"
#include "inventory/SplitBundleWindows.h"
#include "inventory/StocktakePosting.h"
#include "inventory/TF_KcPd.h"
#include "repair/QuotationStore.h"
#include "repair/RepairOrder.h"
#include "repair/TF_wx_Quotations.h"
#include "repair/TF_wx_wxd.h"
#include "shell/mainwin/TForm1.h"
#include "tests/app/ProgramWindow.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QPointer>
#include <memory>
#include <optional>

namespace yytest {

inline StageParts ShopParts()
{
    StageParts p;
    p.goods = QStringLiteral("F1");
    p.service = QStringLiteral("R01");
    p.parties = {QStringLiteral("K1"), QStringLiteral("S1")};
    return p;
}

namespace docstaging {
// The name a party of the shop goes by.
inline QString PartyName(bool supplier, const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(supplier ? QStringLiteral("select Provide_Name as n from ProvideBasic where Provide_ID = :id")
                       : QStringLiteral("select C_Name as n from CustomerBasic where C_ID = :id"));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName("n").AsString();
}

// The first entry of a box the window left empty (an employee, an account).
inline QString Chosen(QComboBox* box)
{
    if (box && box->currentText().isEmpty() && box->count() > 0) box->setCurrentIndex(0);
    return box ? box->currentText() : QString();
}

// An employee of the shop.
inline QString AnEmployee()
{
    TMyADOQuery e;
    e.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic order by Personnel_Name limit 1"));
    e.Open();
    return e.IsEmpty() ? CurrentUserName : e.FieldByName("Personnel_Name").AsString();
}

inline bool SupplierSide(const QString& cls)
{
    return cls == QLatin1String("TF_P_Purchase") || cls == QLatin1String("TF_P_TH") || cls == QLatin1String("TF_p_DD");
}
} // namespace docstaging

// A payment (a receipt) of the party against one of its documents, saved through the payment
// sheet's own save: `paid` of it allocated to the document (part of it, or all of it with the rest
// kept as the party's prepayment), so that the document's "付款过程" ("收款过程") lists it, and the
// payment's own too when a rest is left. `at`: when it is made (the newest of the ledger, its top row).
inline void SettlePart(const docs::PartySide& side, const QString& partyId, const QString& documentId, Currency paid,
                       const QDateTime& at = QDateTime::currentDateTime())
{
    docs::PaymentAllocation a;
    a.SetDocuments(docs::OpenDocuments(side, partyId));
    a.SetPayment(paid);
    for (int i = 0; i < a.Documents().size(); ++i)
        if (a.Documents()[i].id == documentId) a.AllocateToDocument(i, true);
    ASSERT_EQ(a.SelectedCount(), 1) << "not open: " << documentId.toStdString();
    docs::PaymentHeader h;
    h.PartyId = partyId;
    h.PartyName = docstaging::PartyName(&side == &docs::PartySide::Supplier(), partyId);
    h.Settlement = QStringLiteral("现金");
    h.Personnel_Name = docstaging::AnEmployee();
    h.date = QDate::currentDate();
    const QString no = docs::CheckPayment(side, h, a);
    ASSERT_TRUE(no.isEmpty()) << no.toStdString();
    docs::SavePayment(side, h, a, at);
}

// Parks (or saves) one sheet of each document window of the shop, its goods line staged, its party,
// warehouse and employee chosen, through the window's own sheet; the window is closed again.
inline void PostReceiptOwing();
inline void PostSaleOnCredit();
inline void PostCount();
inline void PostReturnToSupplier();
inline void ParkShopSheets(TForm1& form)
{
    PostReceiptOwing();
    PostReturnToSupplier();
    PostSaleOnCredit();
    PostCount();
    const StageParts parts = ShopParts();
    MsgBoxScript boxes;
    for (int i = 0; i < 20; ++i)
        boxes.answer(QMessageBox::Ok);
    // The count sheet first: its warehouse is chosen in the dialog its "新建" opens (the staging's).
    std::optional<ModalScript> modals;
    for (const char* c : {"TF_KcPd", "TF_P_Purchase", "TF_P_TH", "TF_S_XS", "TF_S_XSTH", "TF_S_HH", "TF_p_DD", "TF_S_DD",
                          "TF_wx_wxd", "TF_wx_Quotations"}) {
        if (!modals && QLatin1String(c) != QLatin1String("TF_KcPd")) modals.emplace(ModalScript::CloseAll);
        const QString cls = QString::fromLatin1(c);
        std::unique_ptr<QDialog> frame;
        QPointer<QWidget> w = ShowRegisteredWindow(form, cls, frame);
        ASSERT_TRUE(w) << c;
        QApplication::processEvents();
        const bool supplier = docstaging::SupplierSide(cls);
        const QString partyId = supplier ? parts.parties[1] : parts.parties[0];
        const QString partyName = docstaging::PartyName(supplier, partyId);
        try {
            if (auto* k = dynamic_cast<TF_KcPd*>(w.data())) {
                StageWhatItAsksFor(k, parts);
                k->SaveSheet();
            } else if (auto* d = dynamic_cast<TDocumentWindow*>(w.data())) {
                StageWhatItAsksFor(d, parts);
                ASSERT_GT(d->LineCount(), 0) << c;
                docs::SheetHeader h = d->Header();
                h.partyId = partyId;
                h.partyName = partyName;
                h.warehouse = docstaging::Chosen(d->AdvComboBox1);
                h.employee = docstaging::Chosen(d->AdvComboBox2);
                h.settlement = docstaging::Chosen(d->AdvComboBox3);
                h.remark = QStringLiteral("下午到店自提，顾客已电话确认");
                if (auto* q = dynamic_cast<TF_wx_Quotations*>(d)) {
                    repair::QuotationHeader qh = q->QuotationHeader();
                    qh.customerId = partyId;
                    qh.customerName = partyName;
                    qh.handler = h.employee;
                    qh.fault = QStringLiteral("发动机异响并伴有冷却液渗漏");
                    qh.remark = h.remark;
                    repair::SaveQuotation(qh);
                } else if (auto* r = dynamic_cast<TF_wx_wxd*>(d)) {
                    repair::RepairOrderHeader rh = r->OrderHeader();
                    rh.customerId = partyId;
                    rh.customerName = partyName;
                    rh.warehouse = h.warehouse;
                    rh.employee = h.employee;
                    rh.settlement = h.settlement;
                    repair::SaveRepairOrderTemp(rh);
                } else if (auto* o = dynamic_cast<TOrderWindow*>(d)) {
                    docs::OrderHeader oh = o->OrderHeaderNow();
                    oh.partyId = partyId;
                    oh.partyName = partyName;
                    oh.warehouse = h.warehouse;
                    oh.employee = h.employee;
                    oh.settlement = h.settlement;
                    oh.remark = h.remark;
                    docs::SaveOrder(d->Sheet().Number(), int(supplier ? SheetKind::PurchaseOrder : SheetKind::SalesOrder), oh);
                } else {
                    d->Sheet().Park(h);
                }
                d->NextSheet(false);
            }
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "parking in " << c << ": " << e.Message().toStdString();
        }
        QApplication::processEvents();
        if (w) {
            if (frame)
                frame.reset();
            else
                w->close();
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The goods a supplier's sheet of the staging takes: the shop's goods F1 and the goods the operator
// looks into (StageGoodsRows.h), which the return picker's goods list stands on.
inline QStringList SupplierSheetGoods()
{
    QStringList goods{ShopParts().goods};
    if (!GoodsLookedInto().isEmpty() && !goods.contains(GoodsLookedInto())) goods << GoodsLookedInto();
    return goods;
}

// A supplier's sheet of today in the first warehouse: each of SupplierSheetGoods staged at 4.00 in
// the quantity given, for the supplier S1, paid in cash.
template <typename Header>
Header SupplierSheet(DocumentSeries series, int quantity)
{
    const StageParts parts = ShopParts();
    Header h;
    h.id = NextDocumentNumber(series, QDate::currentDate());
    for (const QString& goods : SupplierSheetGoods()) {
        docs::DocLine l;
        l.P_ID = goods;
        l.sl = Currency::FromInt(quantity);
        l.dj = Currency::FromInt(4);
        docs::StageLine(h.id, CurrentUserName, l);
    }
    h.date = QDate::currentDate();
    h.SupplierId = parts.parties[1];
    h.SupplierName = docstaging::PartyName(true, h.SupplierId);
    h.W_Name = UserWareList.value(0);
    h.Personnel_Name = docstaging::AnEmployee();
    h.Settlement = QStringLiteral("现金");
    return h;
}

// A receipt of the supplier S1 left owing, posted through the receipt's own posting: the payment
// sheet lists it among the supplier's open documents (a payment settles part of it). It brings the
// goods the return below sends back into the first warehouse: a first-in-first-out goods is returned
// only from what the warehouse holds.
inline void PostReceiptOwing()
{
    auto h = SupplierSheet<purchasing::ReceiptHeader>(DocumentSeries::Receipt, 3);
    h.due = Currency::FromInt(12 * int(SupplierSheetGoods().size()));
    h.paid = Currency();
    purchasing::ReceiptPosting post(h);
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const docs::PostingOutcome o = post.Post();
    EXPECT_TRUE(o.Ok()) << "the receipt owing: " << o.message.toStdString();
    if (o.Ok()) SettlePart(docs::PartySide::Supplier(), h.SupplierId, h.id, Currency::FromInt(5));
}

// One of each goods received from the supplier S1 into the first warehouse sent back to it, posted
// through the return's own posting: the return picker's history of the goods looked into lists it
// (the shop's own returns may all have been refused, and are of other goods).
inline void PostReturnToSupplier()
{
    auto h = SupplierSheet<purchasing::ReturnHeader>(DocumentSeries::PurchaseReturn, 1);
    h.total = Currency::FromInt(4 * int(SupplierSheetGoods().size()));
    purchasing::ReturnSettings settings;
    settings.allowNegativeStock = true; // whatever the warehouse holds of it
    purchasing::ReturnPosting post(h, settings, [](const QString&) { return true; });
    const docs::PostingOutcome o = post.Post();
    EXPECT_TRUE(o.Ok()) << "the return to the supplier: " << o.message.toStdString();
    if (!o.Ok()) docs::ClearStagedLines(h.id);
}

// A sale to the customer K1 on credit, posted through the sale's own posting: the sales return
// takes goods back from it; a receipt then settles it (see SettlePart).
inline void PostSaleOnCredit()
{
    const StageParts parts = ShopParts();
    sale::SaleSheet s;
    s.id = NextDocumentNumber(DocumentSeries::Sale, QDate::currentDate());
    docs::DocLine l;
    l.P_ID = parts.goods;
    l.sl = Currency::FromInt(1);
    l.dj = Currency::FromInt(15);
    docs::StageLine(s.id, CurrentUserName, l);
    s.date = QDate::currentDate();
    s.customerId = parts.parties[0];
    s.customerName = docstaging::PartyName(false, s.customerId);
    s.warehouse = UserWareList.value(0);
    s.employee = docstaging::AnEmployee();
    s.settlement = QStringLiteral("现金");
    s.due = s.owed = Currency::FromInt(15);
    s.userName = CurrentUserName;
    sale::SaleSettings settings;
    settings.allowNegativeStock = true; // whatever the warehouse holds of it
    sale::SalePosting post(s, settings, [](const QString&) { return true; });
    post.SetManualCostCallback([](const docs::ManualCostRequest& r) -> std::optional<Currency> { return r.preset; });
    const docs::PostingOutcome o = post.Post();
    EXPECT_TRUE(o.Ok()) << "the sale on credit: " << o.message.toStdString();
    // Received in full with some over: the receipt, the ledger's top row, has a history of its own.
    if (o.Ok())
        SettlePart(docs::PartySide::Customer(), s.customerId, s.id, Currency::FromInt(20),
                   QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
}

// A count of the first warehouse posted through the stocktake's own posting, one goods counted one
// over its book: the stocktaking window's history lists it.
inline void PostCount()
{
    const QString w = UserWareList.value(0);
    inventory::CountFilter f;
    f.W_Name = w;
    f.category = inventory::kRootCategory;
    f.countAsBook = true;
    inventory::CountLinesModel m;
    m.SetWarehouse(w);
    m.SetLines(inventory::BuildCountLines(f));
    ASSERT_GT(m.Count(), 0) << "no goods to count in " << w.toStdString();
    m.SetCount(0, m.Line(0).kcsl + Currency::FromInt(1));
    const inventory::CountHeader h{w, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                   StampDocumentNumber(DocPrefix::Stocktake), docstaging::AnEmployee()};
    inventory::StocktakePosting post(h, m.Lines(), inventory::StocktakeMode::CountedOnly);
    const docs::PostingOutcome o = post.Post();
    EXPECT_TRUE(o.Ok()) << "the count: " << o.message.toStdString();
}

// A document window (or a dialog its controls open) with what its grids show once the operator has
// worked in it: a goods line added, an exchange's two sides, a repair order's service, a count sheet
// built, a split's or bundle's lead goods typed, the party of a receipt or payment chosen, a service
// in the service picker's basket. Answers what was staged.
inline QString StageDocument(QWidget* w)
{
    if (!w) return {};
    QWidget* inner = w;
    if (typeid(*w) == typeid(QDialog))
        for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->isWindow()) inner = c;
    const StageParts parts = ShopParts();
    if (auto* k = dynamic_cast<TConversionWindow*>(inner)) {
        QStringList staged;
        if (k->LeadGoods().isEmpty()) {
            // The lead goods: the bundle T1 (its recipe the shop's bundle saved), the goods F1 split.
            staging::Type(k->AdvEdit1, k->Kind == inventory::RecipeKind::Bundle ? QStringLiteral("T1") : parts.goods);
            if (k->LeadGoods().isEmpty() && k->LeadList->isVisible()) k->PickLead();
            staged << QStringLiteral("lead goods");
        }
        if (k->LineCount() == 0) {
            // No recipe: a line goods found by its code (one the lines' warehouse holds), two of it
            // to one of the lead, typed in the quantity dialog its pick opens.
            QTimer factor;
            QObject::connect(&factor, &QTimer::timeout, [] {
                QWidget* d = QApplication::activeModalWidget();
                if (!d || d->objectName() != QLatin1String("F_cfsl")) return;
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) e->setText(QStringLiteral("2"));
                if (auto* b = d->findChild<QPushButton*>(QStringLiteral("Button1"))) b->click();
            });
            factor.start(5);
            for (const char* goods : {"A1", "F1", "F2", "B1", "B2"}) {
                if (k->LineCount() > 0) break;
                staging::Type(k->AdvEdit3, QString::fromLatin1(goods));
                if (k->LineCount() == 0 && k->LineList->isVisible()) k->PickLine();
            }
            factor.stop();
            staged << QStringLiteral("a line");
        }
        return staged.join(QStringLiteral(", "));
    }
    if (auto* y = dynamic_cast<TPaymentSheet*>(inner); y && y->DBGridEh1->RowCount() == 0) {
        // A partner with open documents (the sheet opens with the first partner of its list).
        for (const QString& party : {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("S1"), QStringLiteral("S2")}) {
            y->SelectParty(party);
            if (y->DBGridEh1->RowCount() > 0) return QStringLiteral("a partner with open documents");
        }
        return {};
    }
    if (auto* r = dynamic_cast<repair::RepairSheetWindow*>(inner); r && r->CustomerId.isEmpty() && r->AdvEdit1->text().isEmpty()) {
        // The customer: the shop's usual one, found by its name and taken in the customer picker.
        const QString name = docstaging::PartyName(false, UsualCustomer());
        QTimer take;
        QObject::connect(&take, &QTimer::timeout, [] {
            if (auto* p = dynamic_cast<PartyPicker*>(QApplication::activeModalWidget()); p && p->DBGridEh1->RowCount() > 0)
                p->SpeedButton1Click();
        });
        take.start(5);
        r->AdvEdit1->setText(name);
        r->LookupCustomer(name);
        take.stop();
    }
    if (auto* si = dynamic_cast<TF_SelectItems*>(inner); si && !si->Basket().Active()) {
        // Opened by itself: the basket of a repair order of the shop's.
        si->SheetId = QStringLiteral("WX-%1").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        si->OpenBasket();
    }
    if (dynamic_cast<TDocumentWindow*>(inner) || dynamic_cast<TF_KcPd*>(inner) || dynamic_cast<TPaymentSheet*>(inner) ||
        dynamic_cast<TF_SelectItems*>(inner))
        return StageWhatItAsksFor(w, parts);
    return {};
}

// Before the window closes: the lines staged in it go, so that it closes without asking.
inline void LeaveDocument(QWidget* w)
{
    auto* d = dynamic_cast<TDocumentWindow*>(w);
    if (!d || d->LineCount() == 0) return;
    try {
        docs::ClearStagedLines(d->Sheet().Number());
        d->OpenLines();
        if (auto* hh = dynamic_cast<TF_S_HH*>(w)) hh->LoadExchangeLines();
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "clearing " << w->objectName().toStdString() << ": " << e.Message().toStdString();
    }
}

} // namespace yytest
