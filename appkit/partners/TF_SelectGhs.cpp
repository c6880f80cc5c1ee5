/*
 * Sets up the supplier variant of the party picker. The constructor hands the base class its
 * texts, editor class, guarding right and code field, adds the columns and only then finishes the
 * layout; searches go to PrepareSupplierPicker.
 */
#include "appkit/partners/TF_SelectGhs.h"

#include "core/dm/PartyQueries.h"
#include "platform/widgets/DataGrid.h"

TF_SelectGhs::TF_SelectGhs(QWidget* parent)
    : PartyPicker({"F_SelectGhs", u"选择供货商", u"供货商编号或名称：",
                   u"可以输入供货商编号、名称或名称简拼查询。快捷键是：F2",
                   u"  F2-输入供货商编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出", "TF_Set_ProvideAdd",
                   Right::Setup_Suppliers, "Provide_id", false},
                  parent)
{
    // The footer reads as one phrase across two columns: the label here, the row count under the
    // name.
    DBGridEh1->AddColumn(QStringLiteral("Provide_id"), QStringLiteral("供货商编号"), 90)
        .FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称"), 180).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人"), 80);
    DBGridEh1->AddColumn(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh1->AddColumn(QStringLiteral("Provide_Address"), QStringLiteral("联系地址"), 160);
    DBGridEh1->AddColumn(QStringLiteral("Provide_BZ"), QStringLiteral("备注"), 120);
    FinishLayout();
}

void TF_SelectGhs::PrepareSearch(TMyADOQuery& q, const QString& text)
{
    PrepareSupplierPicker(q, text);
}
