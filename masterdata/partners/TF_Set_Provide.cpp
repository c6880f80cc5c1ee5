/*
 * Lists the suppliers on top of PartyList: the constructor names the editor, the delete functions
 * and the columns, and PrepareQuery supplies the query for the text and the box for disabled
 * suppliers.
 */
#include "masterdata/partners/TF_Set_Provide.h"

#include "masterdata/partners/PartyStore.h"
#include "masterdata/partners/TF_Set_ProvideAdd.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QLineEdit>

TF_Set_Provide::TF_Set_Provide(QWidget* parent)
    : PartyList({"F_Set_Provide", u"供货商设置", u"供货商编号或名称：", u"显示禁用供货商", u"供货商信息表",
                 u"是否要删除该供货商信息吗?", u"供货商", "Provide_id", DataKind::Suppliers,
                 [](QWidget* p) -> PartyEditor* { return new TF_Set_ProvideAdd(p); }, &SupplierStore::DeleteRefusal,
                 &SupplierStore::Delete, false},
                parent)
{
    Grid->AddColumn(QStringLiteral("Provide_id"), QStringLiteral("供货商编号"), 90)
        .FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称"), 180).FooterCount();
    Grid->AddColumn(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人"), 80);
    Grid->AddColumn(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话"), 100);
    Grid->AddColumn(QStringLiteral("Provide_Address"), QStringLiteral("联系地址"), 160);
    Grid->AddColumn(QStringLiteral("mr"), QStringLiteral("默认供货商"), 70, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用"), 60, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("Provide_BZ"), QStringLiteral("备注"), 120);
    BuildList();
    // Comes after BuildList because PrepareQuery reads Edit1 and CheckBox1.
    Requery();
}

void TF_Set_Provide::PrepareQuery(TMyADOQuery& q)
{
    // Trimmed, so a box holding just blanks counts as empty and does not filter.
    const QString text = Edit1->text().trimmed();
    q.SQL.Add(SupplierStore::ListSQL(!text.isEmpty(), CheckBox1->isChecked()));
    // The same test decides the first argument of ListSQL and the binding of pat; the two have to
    // agree, or the query would have a parameter without a value or a value without a parameter.
    if (!text.isEmpty()) q.Param(QStringLiteral("pat"), ContainsPattern(text));
}
