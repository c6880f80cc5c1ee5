/*
 * Fits the shared payment sheet to suppliers: the constructor passes the captions and kinds,
 * PickParty returns a chosen id and ReadParty turns an id into contact details.
 */
#include "purchasing/TF_FK_FKD.h"

#include "appkit/partners/TF_SelectGhs.h"
#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"

// These values are matched by position, and neighbouring captions share a type, so two swapped
// strings would still compile.
TF_FK_FKD::TF_FK_FKD(QWidget* parent)
    : TPaymentSheet({&docs::PartySide::Supplier(), QStringLiteral("F_FK_FKD"), QStringLiteral("付款单"),
                     QStringLiteral("供货商名称："), QStringLiteral("查找供货商"),
                     QStringLiteral("可以输入供货商编号、名称或名称简拼查询"), QStringLiteral("应付金额："),
                     QStringLiteral("实付金额："), QStringLiteral("我方欠款："), QStringLiteral("我方预付："),
                     QStringLiteral("付款金额："), QStringLiteral("付款日期："), QString(), QStringLiteral("应付金额"),
                     QStringLiteral("实付金额"), QStringLiteral("设计付款单"), DocPrefix::SupplierPayment,
                     QStringLiteral("fkd"), DataKind::Suppliers},
                    parent)
{
}

QString TF_FK_FKD::PickParty()
{
    DM->ADOQuery1->Close();
    QString chosen;
    {
        TF_SelectGhs picker(this);
        picker.SpeedButton6Click();
        // A cancelled dialog leaves the id empty; an accepted one must be read before the shared
        // query is closed below.
        if (picker.exec() == QDialog::Accepted) chosen = DM->ADOQuery1->FieldByName("Provide_ID").AsString();
    }
    DM->ADOQuery1->Close();
    return chosen;
}

TPaymentSheet::Contact TF_FK_FKD::ReadParty(const QString& partyId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Provide_Name, Provide_Tel, Provide_Linkman from ProvideBasic where Provide_id = :id"));
    q.Param(QStringLiteral("id"), partyId);
    q.Open();
    if (q.IsEmpty()) return {};
    // Also matched by position: name, then phone, then contact person.
    return {q.FieldByName("Provide_Name").AsString(), q.FieldByName("Provide_Tel").AsString(),
            q.FieldByName("Provide_Linkman").AsString()};
}
