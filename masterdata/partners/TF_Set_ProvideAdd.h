#pragma once
// "添加供货商" / "修改供货商": the supplier editor, opened by the supplier window and the supplier
// picker (see PartyEditor for the protocol). Enter in the remark saves.

#include "masterdata/partners/PartyEditor.h"
#include "masterdata/partners/PartyStore.h"

class TF_Set_ProvideAdd : public PartyEditor {
    Q_OBJECT
public:
    explicit TF_Set_ProvideAdd(QWidget* parent = nullptr);

    Q_INVOKABLE bool EditRecord(const QString& code) override;

protected:
    std::optional<Outcome> Validate() override;
    std::optional<QString> Save() override;
    QString NextCode() override;

private:
    SupplierInput Gather() const;
};
