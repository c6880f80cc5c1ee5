/*
 * Supplies the shared payment sheet with the customer side's texts, document prefix and settings
 * section, and with the two steps that differ by party: picking one and reading its contact data.
 */
#include "sales/TF_SK_SKD.h"

#include "appkit/partners/TF_SelectKh.h"
#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"

TF_SK_SKD::TF_SK_SKD(QWidget* parent)
    : TPaymentSheet({&docs::PartySide::Customer(), QStringLiteral("F_SK_SKD"), QStringLiteral("收款单"),
                     QStringLiteral("客户名称："), QStringLiteral("查找客户"),
                     QStringLiteral("可以输入客户编号、名称或名称简拼查询"), QStringLiteral("应收金额："),
                     QStringLiteral("实收金额："), QStringLiteral("客户欠款："), QStringLiteral("客户预付："),
                     QStringLiteral("收款金额："), QStringLiteral("收款日期："), QStringLiteral("该客户有欠款的单据"),
                     QStringLiteral("应收金额"), QStringLiteral("实收金额"), QStringLiteral("设计收款单"),
                     DocPrefix::CustomerReceipt, QStringLiteral("skd"), DataKind::Customers,
                     QStringLiteral("客户信息"), QStringLiteral("收款单内容")},
                    parent)
{
}

QString TF_SK_SKD::PickParty()
{
    // The picker hands its choice over as the current row of the shared ADOQuery1, so C_ID must be
    // read before the second Close, which leaves the query closed for its next user. A cancelled
    // picker returns an empty string.
    DM->ADOQuery1->Close();
    QString chosen;
    {
        TF_SelectKh picker(this);
        picker.SpeedButton6Click();
        if (picker.exec() == QDialog::Accepted) chosen = DM->ADOQuery1->FieldByName("C_ID").AsString();
    }
    DM->ADOQuery1->Close();
    return chosen;
}

TPaymentSheet::Contact TF_SK_SKD::ReadParty(const QString& partyId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select C_Name, C_Tel, C_Linkman from CustomerBasic where C_ID = :id"));
    q.Param(QStringLiteral("id"), partyId);
    q.Open();
    // An unknown C_ID gives an empty Contact. The values below fill Contact by position: name,
    // telephone, contact person.
    if (q.IsEmpty()) return {};
    return {q.FieldByName("C_Name").AsString(), q.FieldByName("C_Tel").AsString(),
            q.FieldByName("C_Linkman").AsString()};
}
