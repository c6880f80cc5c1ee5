#include "purchasing/TF_P_Purchase.h"

#include "appkit/partners/TF_SelectGhs.h"
#include "appkit/pickers/IncomingPicker.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

TF_P_Purchase::Posting& InstalledPosting()
{
    static TF_P_Purchase::Posting posting;
    return posting;
}

} // namespace

void TF_P_Purchase::SetPosting(Posting posting)
{
    InstalledPosting() = std::move(posting);
}

TF_P_Purchase::TF_P_Purchase(QWidget* parent)
    : TDocumentWindow(QStringLiteral("F_P_Purchase"), QStringLiteral("药品入库单"), parent)
{
    DataGrid* g = DBGridEh1;
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    Options o;
    o.kind.prefix = DocPrefix::PurchaseReceipt;
    o.kind.numberKind = 2;
    o.kind.sheetKind = 2;
    o.kind.orderKind = 22;
    o.priceRight = Right::Purchase_ReceiptPrice;
    o.dateRight = Right::Purchase_DateChange;
    o.postRight = Right::Purchase_ReceiptSave;
    o.openSheetRight = Right::Purchase_ReceiptPendingOpen;
    o.orderRight = Right::Purchase_OrderImport;
    o.printKind = DocPrefix::PurchaseReceipt;
    o.sheetReport = QStringLiteral("rkd");
    Build(o);
}

void TF_P_Purchase::LoadSupplier(const QString& id)
{
    TMyADOQuery q;
    if (id.isEmpty()) {
        q.SQL.Add(QStringLiteral("select * from ProvideBasic where coalesce(mr, 0) <> 0 order by Provide_ID limit 1"));
    } else {
        q.SQL.Add(QStringLiteral("select * from ProvideBasic where Provide_ID = :id"));
        q.Param(QStringLiteral("id"), id);
    }
    q.Open();
    if (q.IsEmpty()) {
        TDocumentWindow::LoadParty(QString());
        return;
    }
    PartyId = q.FieldByName("Provide_ID").AsString();
    AdvEdit1->setText(q.FieldByName("Provide_Name").AsString());
    AdvEdit3->setText(q.FieldByName("Provide_Linkman").AsString());
    AdvEdit2->setText(q.FieldByName("Provide_Tel").AsString());
    AdvEdit14->setText(q.FieldByName("Provide_Address").AsString());
    ShowPartyBalance(q.FieldByName("Provide_Money").AsCurrency());
}

void TF_P_Purchase::ChooseParty()
{
    DM->ADOQuery1->Close();
    QString chosen;
    {
        TF_SelectGhs picker(this);
        picker.SpeedButton6Click();
        if (picker.exec() == QDialog::Accepted) chosen = DM->ADOQuery1->FieldByName("Provide_ID").AsString();
    }
    DM->ADOQuery1->Close();
    if (chosen.isEmpty()) return;
    LoadSupplier(chosen);
    AdvComboBox1->setFocus();
}

void TF_P_Purchase::AddGoods()
{
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOSpmx})
        (*d)->Close();
    TF_SelectSP picker(this);
    picker.SheetId = Sheet().Number();
    picker.SupplierId = PartyId;
    if (!AdvEdit1->text().isEmpty())
        picker.setWindowTitle(picker.windowTitle() + QStringLiteral("(供货商：") + AdvEdit1->text() + QLatin1Char(')'));
    picker.SetPriceReadOnly(!HasRight(Right::Purchase_ReceiptPrice));
    picker.SpeedButton6Click();
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    TMyADOQuery& history = *DM->ADOQuery3;
    history.SQL.Clear();
    history.SQL.Add(QStringLiteral("select * from p_S_GHSSP(:dw_name, :zt)"));
    history.Param(QStringLiteral("dw_name"), AdvEdit1->text()).Param(QStringLiteral("zt"), 2);
    history.Open();
    picker.PartnerHistoryOpened();
    picker.exec();
}

bool TF_P_Purchase::CheckSheet()
{
    // The supplier's name as it is stored now.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Provide_Name from ProvideBasic where Provide_ID = :id"));
    q.Param(QStringLiteral("id"), PartyId);
    q.Open();
    if (!q.IsEmpty()) AdvEdit1->setText(q.FieldByName("Provide_Name").AsString());
    return true;
}

bool TF_P_Purchase::PostSheet()
{
    if (!InstalledPosting()) {
        MsgBox::Info(QStringLiteral("进货单暂时只能临时保存！"), QStringLiteral("保存失败"), this);
        return false;
    }
    return InstalledPosting()(*this);
}

QVariantMap TF_P_Purchase::PrintValues() const
{
    QVariantMap v = TDocumentWindow::PrintValues();
    const docs::SheetAmounts& a = Amounts();
    v.insert(QStringLiteral("供货商"), AdvEdit1->text());
    v.insert(QStringLiteral("联系人"), AdvEdit3->text());
    v.insert(QStringLiteral("联系电话"), AdvEdit2->text());
    v.insert(QStringLiteral("联系地址"), AdvEdit14->text());
    v.insert(QStringLiteral("收货仓库"), AdvComboBox1->currentText());
    v.insert(QStringLiteral("应付金额"), AdvEdit8->text());
    v.insert(QStringLiteral("实付金额"), AdvEdit9->text());
    v.insert(QStringLiteral("优惠金额"), AdvEdit10->text());
    v.insert(QStringLiteral("欠款金额"), AdvEdit11->text());
    v.insert(QStringLiteral("发票号"), AdvEdit7->text());
    v.insert(QStringLiteral("预付款扣除"),
             a.deduction != Currency() ? QString(QStringLiteral("预付款扣除：") + AdvEdit13->text()) : QString());
    // The supplier's balance after this receipt.
    Currency b = Currency::Parse(AdvEdit4->text()).value_or(Currency());
    if (BalanceLabel->text() != QStringLiteral("我方欠款：")) b = -b;
    b += a.owed;
    b += a.deduction;
    const QString balance = b > Currency() ? QString(QStringLiteral("我方欠款：") + b.ToString(2))
                                           : QString(QStringLiteral("我方预付：") + (-b).ToString(2));
    v.insert(QStringLiteral("供货商欠款"), balance);
    v.insert(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    return v;
}
