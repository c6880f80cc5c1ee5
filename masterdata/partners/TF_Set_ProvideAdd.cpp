/*
 * Edits one supplier with the common party fields alone. EditRecord loads the row into them, and
 * Validate and Save both read them back through Gather, so the checked and the stored values come
 * from the same reading.
 */
#include "masterdata/partners/TF_Set_ProvideAdd.h"

#include "core/db/TMyADOQuery.h"

#include <QCheckBox>
#include <QLineEdit>

TF_Set_ProvideAdd::TF_Set_ProvideAdd(QWidget* parent)
    : PartyEditor({"F_Set_ProvideAdd", u"供货商编号：", u"供货商名称：", u"期初欠款：", u"禁用该供货商", u"默认供货商",
                   DataKind::Suppliers},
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

// An unknown code returns false and leaves the form as it was.
bool TF_Set_ProvideAdd::EditRecord(const QString& code)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from ProvideBasic where Provide_id = :v0"));
    q.Param(QStringLiteral("v0"), code);
    q.Open();
    if (q.IsEmpty()) return false;
    // Passed by position: texts, flags and amounts of the same type could be swapped unnoticed, so
    // the order has to match the record LoadForEdit takes.
    LoadForEdit({q.FieldByName("Provide_id").AsString(), q.FieldByName("Provide_Name").AsString(),
                 q.FieldByName("Provide_Linkman").AsString(), q.FieldByName("Provide_Tel").AsString(),
                 q.FieldByName("Provide_Address").AsString(), q.FieldByName("Provide_BZ").AsString(),
                 q.FieldByName("Provide_Stop").AsInteger() != 0, q.FieldByName("mr").AsInteger() != 0,
                 q.FieldByName("Provide_Qcje").AsCurrency(), q.FieldByName("Provide_Money").AsCurrency()},
                QStringLiteral("修改供货商"));
    return true;
}

SupplierInput TF_Set_ProvideAdd::Gather() const
{
    SupplierInput in;
    FillInput(in);
    return in;
}

std::optional<PartyEditor::Outcome> TF_Set_ProvideAdd::Validate()
{
    // Any problem that is not about the code puts the focus on the name.
    if (const auto p = SupplierStore::Validate(Gather()))
        return Outcome{p->message, p->focus == PartyField::Code ? AdvEdit1 : AdvEdit2};
    return std::nullopt;
}

std::optional<QString> TF_Set_ProvideAdd::Save()
{
    return SupplierStore::Save(Gather());
}
