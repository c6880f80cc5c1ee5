#include "masterdata/partners/TF_Set_ProvideAdd.h"

#include "core/db/TMyADOQuery.h"

#include <QCheckBox>
#include <QLineEdit>

TF_Set_ProvideAdd::TF_Set_ProvideAdd(QWidget* parent)
    : PartyEditor({"F_Set_ProvideAdd", u"供货商编号：", u"供货商名称：", u"期初欠款：", u"禁用该供货商", u"默认供货商"},
                  parent)
{
    setWindowTitle(QStringLiteral("添加供货商"));
    SetEnterOrder({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7});
    OnEnter(AdvEdit7, [this] { Button1Click(); });
    FinishLayout();
}

QString TF_Set_ProvideAdd::NextCode()
{
    return SupplierStore::NextCode();
}

bool TF_Set_ProvideAdd::EditRecord(const QString& code)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from ProvideBasic where Provide_id = :v0"));
    q.Param(QStringLiteral("v0"), code);
    q.Open();
    if (q.IsEmpty()) return false;
    AdvEdit1->setText(q.FieldByName("Provide_id").AsString());
    AdvEdit2->setText(q.FieldByName("Provide_Name").AsString());
    AdvEdit3->setText(q.FieldByName("Provide_Linkman").AsString());
    AdvEdit4->setText(q.FieldByName("Provide_Tel").AsString());
    AdvEdit5->setText(q.FieldByName("Provide_Address").AsString());
    AdvEdit7->setText(q.FieldByName("Provide_BZ").AsString());
    CheckBox1->setChecked(q.FieldByName("Provide_Stop").AsInteger() != 0);
    CheckBox2->setChecked(q.FieldByName("mr").AsInteger() != 0);
    SetOpening(q.FieldByName("Provide_Qcje").AsCurrency(),
               q.FieldByName("Provide_Qcje").AsCurrency() == q.FieldByName("Provide_Money").AsCurrency());
    SetEditMode(QStringLiteral("修改供货商"), q.FieldByName("Provide_Name").AsString());
    return true;
}

SupplierInput TF_Set_ProvideAdd::Gather() const
{
    SupplierInput in;
    in.isNew = IsNew();
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    in.oldName = OldName();
    in.linkman = AdvEdit3->text();
    in.tel = AdvEdit4->text();
    in.address = AdvEdit5->text();
    in.remark = AdvEdit7->text();
    in.stopped = CheckBox1->isChecked();
    in.isDefault = CheckBox2->isChecked();
    in.opening = Opening();
    in.openingEditable = OpeningEditable();
    return in;
}

std::optional<PartyEditor::Outcome> TF_Set_ProvideAdd::Validate()
{
    if (const auto p = SupplierStore::Validate(Gather()))
        return Outcome{p->message, p->focus == PartyField::Code ? AdvEdit1 : AdvEdit2};
    return std::nullopt;
}

std::optional<QString> TF_Set_ProvideAdd::Save()
{
    return SupplierStore::Save(Gather());
}
